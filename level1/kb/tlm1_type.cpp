/*
 * Fills the holders of a knowledge base, types and objects, with variables, equations, interfaces
 * and rules, and checks their names. A declaration first looks for the name among the held
 * elements; a match is merged or reported with the file and line of the held one, and a new
 * element is added and stamped with the holder's name as owner. As owners are stored as name ids,
 * renaming a holder has to go through set_owner_name, which rewrites them all. Some methods return
 * the holder's running error count, others only the result of the call.
 */
#include "level1/kb/tlm1_type.h"

#include "level1/kb/held_elements.h"
#include "level1/kb/model_messages.h"
#include "level1/kb/tlm_domain_tab.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// Reports a name clashing with a held element: (name, file, line of the element).
bool report_clash(MESSAGE_NAME key, uint32_t name, const FILE_READ_ELT& held, const SYMBOL_TAB& names)
{
    // The conversion to bool makes a clash count as 1 in the callers that return or add it as a
    // number.
    return main_catalogue.report(MESSAGE_KEY(key), names.text(name), names.text(held.file),
                                 static_cast<int>(held.line));
}

template <class T> void set_owners(BLOCTAB<T>& list, uint32_t owner)
{
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        list.element(i)->owner = owner;
}

template <class T> void set_owners(HTABLE<T>& table, uint32_t owner)
{
    // The owner can be changed in place because the rule tables are keyed by the rule's name, not
    // by its owner.
    for_each_held(table, [owner](T& element) { element.owner = owner; });
}

bool is_empty_rule(const TLM1_INTER_RULE& r)
{
    // The name and the groups do not count: a rule with only these is empty, while a single stage
    // is enough to make it non-empty.
    return r.condition() == 0 && r.then_part() == 0 && r.else_part() == 0 && r.stages().nb() == 0 &&
           r.given() == 0;
}

bool is_empty_rule(const TLM1_OCCUR_RULE& r) { return r.condition() == 0 && r.transitions().nb_cur() == 0; }

// declare_inter_rule and declare_occ_rule.
template <class RULE, class TABLE>
uint32_t declare_rule(TLM_TYPOBJ& item, TABLE& table, const RULE& rule, bool occurrence,
                      const SYMBOL_TAB& names)
{
    // The name check comes before the test for emptiness, so even an empty rule can be reported as
    // a clash or merged into a held one.
    item.error_count += item.check_rule_name(rule, occurrence, names);
    const bool empty = is_empty_rule(rule);
    // An empty rule is reported and not added to the table, but the report is left out of
    // error_count.
    if (empty)
        main_catalogue.report(msg::SCAN_rule_empty);
    item.error_count += item.check_system_object(rule, names);
    if (!empty)
        table.element(table.add(rule))->owner = item.name;
    return item.error_count;
}

} // namespace

// ---------------------------------------------------------------- TLM_TYPOBJ

TLM_TYPOBJ::TLM_TYPOBJ(uint32_t name_id) : name(name_id) {}

TLM_TYPOBJ::TLM_TYPOBJ(const FILE_READ_ELT& position, uint32_t name_id)
    : FILE_READ_ELT(position), name(name_id)
{
}

void TLM_TYPOBJ::set_owner_name(uint32_t name_id)
{
    set_owners(variables, name_id);
    set_owners(occurrence_rules, name_id);
    set_owners(interaction_rules, name_id);
    set_owners(equations, name_id);
    name = name_id;
}

uint32_t TLM_TYPOBJ::set_description(uint32_t description_symbol, const SYMBOL_TAB& names)
{
    if (description != 0)
        error_count += main_catalogue.report(msg::SCAN_label_defined_twice, names.text(name));
    description = description_symbol;
    return error_count;
}

uint32_t TLM_TYPOBJ::declare_variable(const TLM1_VARIABLE& v, const SYMBOL_TAB& names)
{
    TLM1_VARIABLE* e = variables.find(v.name);
    if (e == nullptr) {
        // Only a name new to the variables is compared with the interfaces; declare_interface
        // makes the opposite check, so the order of declaration does not matter.
        if (const TLM_INTER* i = find_interface(v.name))
            return report_clash(msg::VER_same_name_for_variable_and_interface, v.name, *i, names);
        variables.element(variables.add(v))->owner = name;
        return 0;
    }
    // A new variable without domain fits a held one of the same kind whatever its domain. The
    // reverse does not hold: a held variable without domain and a new integer one are a clash.
    if (e->kind == v.kind && (v.domain_code == DOMAIN_NONE || e->domain_code == v.domain_code)) {
        e->merge(v);
        e->origin = name;
        return 0;
    }
    return report_clash(msg::SCAN_variable_name_used_twice, v.name, *e, names);
}

uint32_t TLM_TYPOBJ::declare_equation(const TLM1_EQUATION& q, const SYMBOL_TAB& names)
{
    // The first equation of a name stays; a later one is reported and dropped. The system object
    // check runs in both cases.
    if (const TLM1_EQUATION* held = find_equation(equations, q.name))
        error_count += report_clash(msg::SCAN_equation_name_used_twice, q.name, *held, names);
    else
        equations.element(equations.add(q))->owner = name;
    error_count += check_system_object(q, names);
    return error_count;
}

uint32_t TLM_TYPOBJ::declare_inter_rule(const TLM1_INTER_RULE& rule, const SYMBOL_TAB& names)
{
    return declare_rule(*this, interaction_rules, rule, false, names);
}

uint32_t TLM_TYPOBJ::declare_occ_rule(const TLM1_OCCUR_RULE& rule, const SYMBOL_TAB& names)
{
    return declare_rule(*this, occurrence_rules, rule, true, names);
}

uint32_t TLM_TYPOBJ::check_rule_name(const TLM1_RULE& rule, bool occurrence, const SYMBOL_TAB& names)
{
    const uint32_t n = rule.name_id();
    if (n == 0)
        return 0;
    // An unnamed holder takes the rule into the held one; a named one refuses the name.
    auto held_rule = [&](auto* e, const auto& r) -> uint32_t {
        if (name != 0)
            return report_clash(msg::SCAN_rule_name_used_twice, n, *e, names);
        // The origin is cleared after the merge, since the merge can bring in the origin of the
        // other rule.
        e->merge(r);
        e->origin = 0;
        return 0;
    };
    // The flag stands for the real type of the rule, and the casts below are unchecked. A caller
    // must pass true for an occurrence rule only, as the two declare methods do.
    if (!occurrence) {
        if (TLM1_INTER_RULE* e = interaction_rules.find(n))
            return held_rule(e, static_cast<const TLM1_INTER_RULE&>(rule));
    } else if (TLM1_OCCUR_RULE* e = occurrence_rules.find(n)) {
        return held_rule(e, static_cast<const TLM1_OCCUR_RULE&>(rule));
    }
    return 0;
}

uint32_t TLM_TYPOBJ::check_system_object(const FILE_READ_ELT& position, const SYMBOL_TAB& names)
{
    if (kind() != OBJECT_SYSTEM)
        return 0;
    return main_catalogue.report_at(names.text(position.file), position.line,
                                    msg::VER_no_overload_on_system_object);
}

uint32_t TLM_TYPOBJ::rename_variable(uint32_t old_name, uint32_t new_name)
{
    TLM1_VARIABLE probe;
    probe.name = old_name;
    if (TLM1_VARIABLE_TAB::ENTRY* entry = variables.find_entry(&probe)) {
        // The name is the hash key, so the entry must be linked again once it changes, or a search
        // for the new name would look in another chain. An unknown old name changes nothing, and
        // the result is 0 either way.
        entry->payload.name = new_name;
        variables.link_entry(entry); // into the chain of the new code
    }
    return 0;
}

void TLM_TYPOBJ::remove_variable(const TLM1_VARIABLE* variable) { remove_held_element(variables, variable); }

// ---------------------------------------------------------------- TLM1_TYPE

void TLM1_TYPE::set_owner_name(uint32_t name_id)
{
    set_owners(interfaces, name_id);
    set_owners(gr_variants, name_id);
    set_owners(connection_points, name_id);
    TLM_TYPOBJ::set_owner_name(name_id);
}

uint32_t TLM1_TYPE::set_parents(const TLM_NAME_LIST& parent_names, const SYMBOL_TAB& names)
{
    for (uint32_t i = 1; i <= parent_names.nb_cur(); ++i) {
        const uint32_t p = *parent_names.element(i);
        if (ancestors.find(p))
            error_count += main_catalogue.report(msg::SCAN_name_used_twice_warning, names.text(p));
        else
            ancestors.add(p);
    }
    // The parents are a copy of the whole ancestor set, so this must run before more distant
    // ancestors are added. The list A, B, A gives one warning and the set A, B.
    parents = ancestors;
    return error_count;
}

uint32_t TLM1_TYPE::declare_interface(const TLM1_INTERFACE& i, const SYMBOL_TAB& names)
{
    if (const TLM1_INTERFACE* held = interfaces.find(i.name))
        return report_clash(msg::SCAN_interface_name_used_twice, i.name, *held, names);
    if (const TLM1_VARIABLE* v = variables.find(i.name))
        return report_clash(msg::VER_same_name_for_interface_and_variable, i.name, *v, names);
    interfaces.element(interfaces.add(i))->owner = name;
    return 0;
}

uint32_t TLM1_TYPE::set_gr_kind(uint32_t kind, const SYMBOL_TAB&)
{
    // Giving the same kind again is accepted without a report; a different one is reported and
    // still replaces the first.
    if (gr_kind != GR_KIND_NONE && gr_kind != kind)
        error_count += main_catalogue.report(msg::SCAN_gr_kind_defined_twice);
    gr_kind = kind;
    return error_count;
}

void TLM1_TYPE::write_class_list_xml(XML_NODE* node, const SYMBOL_TAB& names, int32_t selector) const
{
    if (selector == CLASS_LIST_OWN) {
        node->add_child("CLASS", names.text(name));
        return;
    }
    // Every selector has a set: values from CLASS_LIST_ANCESTORS upwards give the ancestors, and
    // one that matches no test gives the descendants.
    const TLM_HNAME_TAB& set = selector == CLASS_LIST_PARENTS     ? parents
                               : selector >= CLASS_LIST_ANCESTORS ? ancestors
                               : selector == CLASS_LIST_SUB_TYPES ? sub_types
                                                                  : descendants;
    for_each_held(set, [&](unsigned n) { node->add_child("CLASS", names.text(n)); });
}

// ---------------------------------------------------------------- TLM1_TYPE_TAB

TLM1_TYPE* TLM1_TYPE_TAB::find(uint32_t name_id) const
{
    // One probe serves all calls, so a whole type is not built for each search; its name must be
    // set before every find.
    static TLM1_TYPE probe;
    probe.name = name_id;
    return HTABLE<TLM1_TYPE>::find(&probe);
}

void TLM1_TYPE_TAB::remove(const TLM1_TYPE* type) { remove_held_element(*this, type); }
