// Objects: their interface contents, the merge of a system object declared
// again, the object table with its renaming, the XML summary and the
// level-1 text.
#include "level1/kb/tlm1_object.h"

#include <cstring>
#include <ostream>
#include <sstream>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/kb_tables.h"
#include "level1/kb/object_messages.h"
#include "level1/text/display_text.h"
#include "level1/text/quoted_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// Indentation of the heading lines of an object's text.
constexpr const char* I0 = "\t";

// Reports a name that the element at `where` holds already: the name, then
// the element's file and line.  Returns the report's result.
uint32_t report_clash(MESSAGE_NAME key, const SYMBOL_TAB& names, uint32_t name, const FILE_READ_ELT& where)
{
    return main_catalogue.report(MESSAGE_KEY(key), names.text(name), names.text(where.file),
                                 static_cast<int>(where.line));
}

// A section of an object's text: its heading line goes before the first
// member that writes something, so that a section never stands empty.
class SECTION {
public:
    SECTION(std::ostream& out, MESSAGE_NAME keyword_key) : out_(out), keyword_key_(keyword_key) {}

    template <class WRITE> void add(WRITE write)
    {
        // The member writes into a buffer of its own first, since only its output tells whether
        // the heading is due. An interaction rule that chooses to write nothing therefore brings
        // no heading with it.
        std::ostringstream member;
        write(member);
        // A fresh stream stands at 0 when nothing was written, and tellp gives -1 on a failed
        // stream; both count as an empty member.
        if (member.tellp() <= 0)
            return;
        if (!open_)
            out_ << I0 << display_word(keyword_key_) << '\n';
        open_ = true;
        out_ << member.str();
    }

private:
    std::ostream& out_;
    MESSAGE_NAME keyword_key_;
    bool open_ = false;
};

} // namespace

// ---------------------------------------------------------------- TLM1_OBJECT

TLM1_OBJECT::TLM1_OBJECT(const FILE_READ_ELT& position, uint32_t name_id, uint32_t type_name_id, bool system)
    : TLM_TYPOBJ(position, name_id), type_name(type_name_id), kind_(system ? OBJECT_SYSTEM : OBJECT_ORDINARY)
{
}

TLM1_OBJECT::TLM1_OBJECT(uint32_t name_id, uint32_t type_name_id, bool system)
    : TLM1_OBJECT(FILE_READ_ELT(), name_id, type_name_id, system)
{
}

TLM_INTER* TLM1_OBJECT::find_interface(uint32_t name_id) const { return interfaces.find(name_id); }

// Contents name their owner by id and are held by this class, out of the base part's reach, so
// they are updated here before the base does the rest. rename_object relies on this one call to
// carry a new name to the object and to everything it owns.
void TLM1_OBJECT::set_owner_name(uint32_t name_id)
{
    for_each_held(interfaces, [&](TLM0_INTERFACE& content) { content.owner = name_id; });
    TLM_TYPOBJ::set_owner_name(name_id);
}

// The comparison runs one way: it walks the other's contents and does not look at those that only
// this object holds. The mask is tested on the other's role alone. With mask 2, contents of roles
// 1 and 2 in the other lead to one comparison, for the second; with mask 0 nothing is compared and
// the result is false.
bool TLM1_OBJECT::same_interfaces(const TLM1_OBJECT& other, uint8_t role_mask) const
{
    if (type_name != other.type_name)
        return false;
    // Contents are paired by name: a removal moves the last entry of a table
    // into the hole, so two objects of one type need not hold their contents
    // at the same positions.
    bool compared = false;
    bool same = true;
    for_each_held(other.interfaces, [&](const TLM0_INTERFACE& theirs) {
        // Once a content has differed, the rest of the walk does nothing, so a later match cannot
        // turn the result back to true.
        if (!same || (theirs.role & role_mask) == 0)
            return;
        const TLM0_INTERFACE* ours = interfaces.find(theirs.name);
        same = ours != nullptr && theirs.objects().same_elements(ours->objects());
        compared = true;
    });
    // When no role meets the mask, same is still true from its initial value; compared turns that
    // case into false.
    return same && compared;
}

// Contents that this object lacks are passed over, not created; merge_interface_contents is the
// variant that copies them in.
void TLM1_OBJECT::assign_interfaces_from(const TLM1_OBJECT& other)
{
    for_each_held(other.interfaces, [&](const TLM0_INTERFACE& theirs) {
        if (TLM0_INTERFACE* ours = interfaces.find(theirs.name))
            ours->assign_elements(&theirs);
    });
}

uint32_t TLM1_OBJECT::add_interface_content(const TLM0_INTERFACE& content, const SYMBOL_TAB& names)
{
    // Contents and variables of an object share one set of names, so both tables are searched
    // before anything is stored. A clash leaves the object unchanged.
    if (const TLM0_INTERFACE* held = interfaces.find(content.name))
        return report_clash(msg::SCAN_interface_name_used_twice, names, content.name, *held);
    if (const TLM1_VARIABLE* variable = variables.find(content.name))
        return report_clash(msg::VER_same_name_for_interface_and_variable, names, content.name, *variable);
    // The owner is set on the stored copy, reached through the index that add returns; the
    // caller's content keeps its own.
    interfaces.element(interfaces.add(content))->owner = name;
    return 0;
}

bool TLM1_OBJECT::add_to_interface(const TLM1_ENVIRONMENT_TABLES& tables, uint32_t interface_name,
                                   uint32_t object_name)
{
    TLM0_INTERFACE* content = interfaces.find(interface_name);
    // add_object returns 0 on success, hence the comparison. A missing content gives false without
    // any report.
    return content != nullptr && content->add_object(object_name, *tables.names) == 0;
}

// Contents are matched to definitions by name, so a second call with the same definitions adds
// nothing. Contents without a definition are left as they are.
uint32_t TLM1_OBJECT::create_interface_contents(const TLM1_INTERFACE_TAB& definitions, const SYMBOL_TAB&)
{
    for_each_held(definitions, [&](const TLM1_INTERFACE& definition) {
        TLM0_INTERFACE* content = interfaces.find(definition.name);
        if (content == nullptr) {
            // A content made here has no place of its own in a source text, so it takes the
            // object's position.
            content = interfaces.element(interfaces.add(TLM0_INTERFACE(position(), definition.name)));
            content->owner = name;
        }
        // The origin is set on contents that were already there as well as on new ones. The role
        // is more careful: a content with role 0 takes a definition's role 2, while one that
        // already has role 1 keeps it.
        content->origin = type_name;
        if (content->role == 0 && definition.role != 0)
            content->set_role(definition.role);
    });
    return 0;
}

uint32_t TLM1_OBJECT::merge_interface_contents(const TLM0_INTERFACE_TAB& contents, const SYMBOL_TAB&)
{
    for_each_held(contents, [&](const TLM0_INTERFACE& theirs) {
        if (TLM0_INTERFACE* ours = interfaces.find(theirs.name)) {
            ours->assign_elements(&theirs);
            // A role of 0 means that the other declaration gave none, and must not wipe out the
            // role held here.
            if (theirs.role != 0)
                ours->set_role(theirs.role);
        } else {
            // The copy arrives with the other object's data, so its owner has to be set to this
            // object.
            interfaces.element(interfaces.add(theirs))->owner = name;
        }
    });
    return 0;
}

uint32_t TLM1_OBJECT::merge_system_object(const TLM1_OBJECT& other, const SYMBOL_TAB& names,
                                          const TLM_DOMAIN_TAB& domains)
{
    // The other declaration's variables are the object's own, and may not
    // change the domains of those it holds.
    uint32_t errors = overload_variables(other.variables, names, domains, /*own=*/true, /*forbid=*/true);
    // The contents are merged even when the variables gave errors. That merge returns 0, so the
    // total is the error count of the variables alone.
    return errors + merge_interface_contents(other.interfaces, names);
}

bool TLM1_OBJECT::is_of_type(const TLM1_ENVIRONMENT_TABLES& tables, uint32_t type) const
{
    // The direct match comes first and needs no type table, so it works when tables.types is null.
    // Beyond it, an absent table or an unknown type gives false.
    if (type_name == type)
        return true;
    const TLM1_TYPE* own_type = tables.types != nullptr ? tables.types->find(type_name) : nullptr;
    return own_type != nullptr && own_type->ancestors.find(type);
}

// Objects of one type are gathered under one CLASS element, found again by its NAME text at each
// call. Two objects of type PUMP written in turn give one CLASS holding two OBJECT elements, as
// long as both calls get the same root.
void TLM1_OBJECT::write_xml_summary(XML_NODE* root, const TLM1_ENVIRONMENT_TABLES& tables) const
{
    const SYMBOL_TAB& names = *tables.names;
    const char* type_text = names.text(type_name);
    XML_NODE* class_node = nullptr;
    // Children are numbered from 1. The loop condition also ends the search at the first matching
    // class.
    for (uint32_t i = 1; i <= root->nb_children() && class_node == nullptr; ++i) {
        XML_NODE* child = root->child(i);
        // Only CLASS children are asked for a NAME, and one without it is skipped, so strcmp never
        // receives a null from here.
        const char* class_name = child->has_name("CLASS") ? child->child_text("NAME") : nullptr;
        if (class_name != nullptr && std::strcmp(class_name, type_text) == 0)
            class_node = child;
    }
    if (class_node == nullptr) {
        class_node = root->add_child("CLASS");
        class_node->add_child("NAME", type_text);
    }
    XML_NODE* object_node = class_node->add_child("OBJECT", names.text(name));
    if (description != 0)
        object_node->add_attribute("LABEL", names.text(description));
}

void TLM1_OBJECT::write_text(std::ostream& out, const TLM1_ENVIRONMENT_TABLES& tables, bool own_definitions,
                             bool constants_as_attributes) const
{
    const bool D = own_definitions;
    const SYMBOL_TAB& names = *tables.names;
    const TLM1_EXPRESSION_TAB& expressions = *tables.expressions;

    // The system keyword appears only in the declared form; an instantiated system object is
    // headed like an ordinary one.
    out << display_word(kind_ == OBJECT_SYSTEM && D ? msg::INST_sys_object_keyword
                                                    : msg::INST_op_object_keyword)
        << ' ' << names.text(name) << ' ' << display_word(msg::INST_op_is_a_keyword) << ' '
        << names.text(type_name) << ";\n";
    if (description != 0) {
        out << I0 << display_word(msg::INST_description_keyword) << ' ';
        write_quoted_text(out, names.text(description));
        out << ";\n";
    }

    SECTION contents(out, msg::INST_interface_keyword);
    for_each_held(interfaces, [&](const TLM0_INTERFACE& content) {
        contents.add([&](std::ostream& os) { content.write_text(os, names); });
    });

    write_variables_text(out, tables, D, constants_as_attributes);

    SECTION equation_section(out, msg::INST_equation_keyword);
    // The declared form reads the object's own lists and leaves out members whose origin is not 0,
    // which come from the type. The instantiated form reads the inst_ lists and writes them
    // whatever their origin. The two rule sections below follow the same pattern.
    const TLM1_EQUATION_LIST& shown_equations = D ? equations : inst_equations;
    for (uint32_t i = 1; i <= shown_equations.nb_cur(); ++i) {
        const TLM1_EQUATION& equation = *shown_equations.element(i);
        if (!D || equation.origin == 0)
            equation_section.add([&](std::ostream& os) { equation.write_text(os, names, expressions); });
    }

    SECTION interactions(out, msg::INST_interaction_keyword);
    for_each_held(D ? interaction_rules : inst_interaction_rules, [&](const TLM1_INTER_RULE& rule) {
        // D also serves as skip_default_stage: a rule without stages gets its default stage
        // spelled out only in the instantiated form.
        if (!D || rule.origin == 0)
            interactions.add([&](std::ostream& os) { rule.write_text(os, names, expressions, D); });
    });

    SECTION occurrences(out, msg::INST_occurrence_keyword);
    for_each_held(D ? occurrence_rules : inst_occurrence_rules, [&](const TLM1_OCCUR_RULE& rule) {
        if (!D || rule.origin == 0)
            occurrences.add([&](std::ostream& os) { rule.write_text(os, names, expressions); });
    });
}

void TLM1_OBJECT::write_variables_text(std::ostream& out, const TLM1_ENVIRONMENT_TABLES& tables, bool D,
                                       bool constants_as_attributes) const
{
    uint32_t shown_kind = 0; // kind of the last heading written, 0 before the first
    bool after_failure = false;
    bool after_fiab_data = false;
    for_each_held(variables, [&](const TLM1_VARIABLE& variable) {
        // In the declared form a variable that came from the type is left out, unless its flags
        // are set or its instantiated fiab data was modified: then the object has something of its
        // own to state about it.
        if (D && variable.origin != 0 && variable.flags == 0 &&
            (variable.instantiated_fiab_data() == nullptr ||
             variable.instantiated_fiab_data()->modified == 0))
            return;
        // The kind shown can differ from the variable's own. In the instantiated form everything
        // becomes an attribute, except that constants keep their heading when
        // constants_as_attributes is false. The declared form shows the true kind.
        uint32_t kind = variable.kind;
        if (!D && (kind != VARIABLE_CONSTANT || constants_as_attributes))
            kind = VARIABLE_ATTRIBUTE;
        // A heading is written when the kind changes, and again after a variable with fiab data
        // even if the kind is the same. Three attributes of which the second has such data give
        // two headings: before the first and before the third.
        if (kind != shown_kind || after_fiab_data)
            out << I0 << characteristic_keyword(static_cast<int32_t>(kind)) << '\n';
        shown_kind = kind;
        const bool failure = variable.kind == VARIABLE_FAILURE;
        // A failure shown as an attribute would lose its kind, so the failure keyword is added as
        // a comment, once for each run of consecutive failures.
        if (failure && kind == VARIABLE_ATTRIBUTE && !after_failure)
            out << I0 << display_word(msg::INST_begin_comment) << characteristic_keyword(VARIABLE_FAILURE)
                << display_word(msg::INST_end_comment) << '\n';
        after_failure = failure;
        // This must look at the same fiab data as the form being written: the declared data or the
        // instantiated data.
        after_fiab_data = D ? variable.fiab_data() != nullptr : variable.instantiated_fiab_data() != nullptr;
        variable.write_text(out, *tables.names, *tables.expressions, *tables.domains, name, D, false,
                            &tables);
    });
}

// ---------------------------------------------------------------- TLM1_OBJECT_TAB

const TLM1_OBJECT* TLM1_OBJECT_TAB::probe(uint32_t name_id)
{
    // Building an object with all its tables for each lookup would be wasteful, so one is kept and
    // renamed. The pointer returned is good only until the next call, which overwrites the name.
    static TLM1_OBJECT object;
    object.name = name_id;
    return &object;
}

// A destroyed object stays linked under its name, and a later object may take
// that name: the chain is followed past the destroyed ones.
TLM1_OBJECT_TAB::ENTRY* TLM1_OBJECT_TAB::live_entry(uint32_t name_id) const
{
    ENTRY* entry = find_entry(probe(name_id));
    while (entry != nullptr && entry->payload.destroyed()) {
        // One step is taken in any case, to leave the destroyed entry; then entries of other names
        // in the same chain are passed over. For a chain of destroyed A, B, live A, a search for A
        // ends on the third entry.
        do
            entry = entry->next;
        while (entry != nullptr && entry->payload.name != name_id);
    }
    return entry;
}

TLM1_OBJECT* TLM1_OBJECT_TAB::find(uint32_t name_id) const
{
    ENTRY* entry = live_entry(name_id);
    return entry != nullptr ? &entry->payload : nullptr;
}

void TLM1_OBJECT_TAB::remove(TLM1_OBJECT* object) { remove_held_element<TLM1_OBJECT>(*this, object); }

void TLM1_OBJECT_TAB::mark_destroyed(TLM1_OBJECT* object)
{
    if (object != nullptr)
        object->destroyed_ = true;
}

// From the last entry down, so that the entry moved into a hole has been looked at.
uint32_t TLM1_OBJECT_TAB::remove_destroyed()
{
    uint32_t removed = 0;
    // With entries 1 to 5 of which 2 and 4 are destroyed, removing 4 brings 5 into its place, and
    // removing 2 later brings that same entry down again; it was examined at the first step. Going
    // upwards, a moved entry could be missed.
    for (uint32_t i = nb_cur(); i >= 1; --i) {
        ENTRY* e = entry(i);
        if (e->state != HENTRY_RELEASED && e->payload.destroyed()) {
            remove_entry(e);
            ++removed;
        }
    }
    return removed;
}

void TLM1_OBJECT_TAB::rename_object(uint32_t old_name, uint32_t new_name)
{
    // The references change even when no live object bears the old name.
    replace_object_references(old_name, new_name);
    if (ENTRY* entry = live_entry(old_name)) {
        // The table is keyed by the payload's name, so the name has to change before the entry is
        // linked again.
        entry->payload.set_owner_name(new_name);
        link_entry(entry); // into the chain of the new name
    }
}

void TLM1_OBJECT_TAB::replace_object_references(uint32_t old_name, uint32_t new_name)
{
    // Objects marked destroyed are still held, so their contents are updated too; for_each_live
    // would leave them out.
    for_each_held(*this, [&](TLM1_OBJECT& object) {
        for_each_held(object.interfaces,
                      [&](TLM0_INTERFACE& content) { content.replace_name(old_name, new_name); });
    });
}
