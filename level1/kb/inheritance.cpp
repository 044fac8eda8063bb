// Inheritance of types and the redefinition (overloading) of members.
//
// The two passes walk up the parent chains without native recursion: a walk
// is a stack of the types being resolved, the first being the one the pass
// started from and each next one a parent that the type below waits for.  A
// type waits in state 5 (first pass) while its parent is resolved, then picks
// up the parent's result where the recursion would have returned.  The walk
// holds at most INHERITANCE_DEPTH_LIMIT types: a type that would need one more
// is reported as lying on a loop, like the types that waited for it.  Only
// the type being worked on has its context on the message stack, so that a
// report names it whatever the depth of the walk.
//
// The overload operations bring the members of a source (a parent's, or the
// type's own definitions, or an object's) into a receiver.  They are also
// what builds an object from its type, with the restriction that the object
// may not redefine what the type defines.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "level1/kb/held_elements.h"
#include "level1/kb/inheritance_messages.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm_domain_tab.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Whether a redefinition's domain dv fits the inherited de (both set).
bool compatible_domains(uint32_t de, uint32_t dv, const TLM_DOMAIN_TAB& domains)
{
    if (dv < DOMAIN_FIRST_ENUMERATED)
        return dv == de;
    return domains.intersects(de, dv);
}

// A member copied into a receiver: owned by it and, when inherited, naming
// the type that defined it (an origin already set stays, so that a member
// inherited over several generations names its first definer).
template <class MEMBER> void adopt(MEMBER& copy, const MEMBER& source, uint32_t receiver, bool own)
{
    copy.owner = receiver;
    if (!own && source.origin == 0)
        copy.origin = source.owner;
}

// Each record of a source list into the receiver's list, in list order: the
// receiver's first record of the name takes it over (`held`, then, with own,
// it becomes the receiver's own), else a copy is appended.  The first record
// of each name is indexed once, so that a long list is not searched again
// for every record of the source.
template <class T, class HELD>
void overload_list(BLOCTAB<T>& list, const BLOCTAB<T>& source, uint32_t receiver, bool own, HELD held)
{
    if (source.nb_cur() == 0)
        return;
    std::unordered_map<uint32_t, uint32_t> first; // name -> index in the list
    first.reserve(list.nb_cur() + source.nb_cur());
    for (uint32_t i = list.nb_cur(); i >= 1; --i)
        first[list.element(i)->name] = i;
    for (uint32_t k = 1; k <= source.nb_cur(); ++k) {
        const T& s = *source.element(k);
        const auto [at, absent] = first.try_emplace(s.name, 0);
        if (absent) {
            at->second = list.add(s);
            adopt(*list.element(at->second), s, receiver, own);
            continue;
        }
        T& e = *list.element(at->second);
        held(e, s);
        if (own)
            e.origin = 0;
    }
}

// The errors of a graphic variant or connection point taking over what it
// names from another type.  Records that cannot inherit yet add none.
template <class RECORD>
uint32_t inherit_graphic(RECORD& record, TLM1_TYPE_TAB& types, const SYMBOL_TAB& names)
{
    if constexpr (requires { record.inherit(types, names); })
        return record.inherit(types, names);
    else
        return 0;
}

template <class RECORD>
uint32_t inherit_graphic_list(BLOCTAB<RECORD>& list, TLM1_TYPE_TAB& types, const SYMBOL_TAB& names)
{
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        errors += inherit_graphic(*list.element(i), types, names);
    return errors;
}

void add_once(TLM_HNAME_TAB& set, uint32_t name)
{
    if (!set.find(name))
        set.add(name);
}

// The index of the next parent at or after `next` that is not released, 0 when none.
uint32_t next_parent(const TLM1_TYPE& type, uint32_t next)
{
    for (; next <= type.parents.nb_cur(); ++next)
        if (type.parents.entry(next)->state != HENTRY_RELEASED)
            return next;
    return 0;
}

// The context under which a type's inheritance is worked on.
void push_context(MESSAGE_CONTEXT_GUARD& context, const TLM1_TYPE& type, const SYMBOL_TAB& names)
{
    context.push(names.text(type.file), type.line, msg::VER_in_inheritance_resolving, names.text(type.name));
}

uint32_t report_loop(TLM1_TYPE& type, const SYMBOL_TAB& names)
{
    type.state = TYPE_IN_LOOP;
    return type.error_count += main_catalogue.report(msg::VER_loop_in_inheritance, names.text(type.name));
}

uint32_t report_missing_parent(TLM1_TYPE& type, uint32_t parent, const SYMBOL_TAB& names)
{
    return type.error_count += main_catalogue.report(msg::VER_type_not_defined, names.text(parent));
}

// ---------------------------------------------------------------- the walk

// One type of a walk: the type, the index of the parent to look at next and,
// in the second pass, the type collecting its inheritance.
struct WALK_STEP {
    TLM1_TYPE* type;
    uint32_t parent_index;
    std::unique_ptr<TLM1_TYPE> accumulator;
    // The parents merged so far, and whether the first one's variables and
    // interaction rules came into the accumulator entry for entry.
    uint32_t merged = 0;
    const TLM1_TYPE* first_parent = nullptr;
    bool entry_for_entry = false;
};

// What a pass does on the walk.  `begin` starts on a type taken into the
// walk; `visit` looks at one of its parents and answers whether the walk
// must resolve that parent first; `resume` takes up the type once a parent
// it waited for is done; `end` finishes the type when its parents are done.
class INHERITANCE_WALK {
public:
    INHERITANCE_WALK(TLM1_TYPE_TAB& types, const SYMBOL_TAB& names) : types_(types), names_(names) {}
    virtual ~INHERITANCE_WALK() = default;

    uint32_t run(TLM1_TYPE& start)
    {
        MESSAGE_CONTEXT_GUARD context(main_catalogue, names_.text(start.file), start.line,
                                      msg::VER_in_inheritance_resolving, names_.text(start.name));
        walk_.push_back(WALK_STEP{&start, 1, nullptr});
        begin(walk_.back());
        while (!walk_.empty()) {
            WALK_STEP& step = walk_.back();
            step.parent_index = next_parent(*step.type, step.parent_index);
            if (step.parent_index != 0) {
                const uint32_t p = *step.type->parents.element(step.parent_index++);
                TLM1_TYPE* parent = types_.find(p);
                if (parent == nullptr) {
                    report_missing_parent(*step.type, p, names_);
                } else if (visit(step, *parent)) {
                    if (walk_.size() >= INHERITANCE_DEPTH_LIMIT) {
                        if (step.type->state != TYPE_IN_LOOP)
                            report_loop(*step.type, names_);
                        continue;
                    }
                    context.pop();
                    walk_.push_back(WALK_STEP{parent, 1, nullptr});
                    push_context(context, *parent, names_);
                    begin(walk_.back());
                }
                continue;
            }
            end(step);
            TLM1_TYPE& done = *step.type;
            walk_.pop_back();
            context.pop();
            if (!walk_.empty()) {
                push_context(context, *walk_.back().type, names_);
                resume(walk_.back(), done);
            }
        }
        return start.error_count;
    }

protected:
    virtual void begin(WALK_STEP& step) = 0;
    virtual bool visit(WALK_STEP& step, TLM1_TYPE& parent) = 0;
    virtual void resume(WALK_STEP& step, TLM1_TYPE& parent) = 0;
    virtual void end(WALK_STEP& step) = 0;

    // After a parent resolved with errors: a parent left on a loop puts its
    // heir on it too; one that failed otherwise is passed over silently.
    void pass_on_loop(TLM1_TYPE& type, const TLM1_TYPE& parent)
    {
        if (parent.state == TYPE_IN_LOOP)
            report_loop(type, names_);
    }

    TLM1_TYPE_TAB& types_;
    const SYMBOL_TAB& names_;

private:
    std::vector<WALK_STEP> walk_;
};

// The first pass: ancestors, sub-types and descendants.
class PARENT_WALK : public INHERITANCE_WALK {
public:
    using INHERITANCE_WALK::INHERITANCE_WALK;

protected:
    void begin(WALK_STEP& step) override
    {
        step.type->ancestors.clear();
        // Waiting from the start: a type naming itself as parent meets itself on the walk.
        step.type->state = TYPE_RESOLVING_PARENTS;
    }

    bool visit(WALK_STEP& step, TLM1_TYPE& parent) override
    {
        switch (parent.state) {
        case TYPE_DECLARED:
            return true;
        case TYPE_PARENTS_RESOLVED:
            take_ancestry(*step.type, parent);
            break;
        case TYPE_RESOLVING_PARENTS: // the parent waits for this type: a loop
            report_loop(*step.type, names_);
            break;
        default: // failed, on a loop or further on: passed over
            break;
        }
        return false;
    }

    void resume(WALK_STEP& step, TLM1_TYPE& parent) override
    {
        if (parent.error_count == 0)
            take_ancestry(*step.type, parent);
        else
            pass_on_loop(*step.type, parent);
    }

    void end(WALK_STEP& step) override
    {
        TLM1_TYPE& type = *step.type;
        if (type.state != TYPE_IN_LOOP)
            type.state = type.error_count == 0 ? TYPE_PARENTS_RESOLVED : TYPE_FAILED;
    }

private:
    // The parent and its ancestors become the type's ancestors, each holding
    // the type among its descendants once; the type is a sub-type of the parent.
    void take_ancestry(TLM1_TYPE& type, TLM1_TYPE& parent)
    {
        for_each_held(parent.ancestors, [&](unsigned a) {
            if (type.ancestors.find(a))
                return;
            type.ancestors.add(a);
            if (TLM1_TYPE* ancestor = types_.find(a))
                add_once(ancestor->descendants, type.name);
        });
        add_once(type.ancestors, parent.name);
        add_once(parent.sub_types, type.name);
        add_once(parent.descendants, type.name);
    }
};

// The second pass: the members.
class MEMBER_WALK : public INHERITANCE_WALK {
public:
    MEMBER_WALK(TLM1_TYPE_TAB& types, const SYMBOL_TAB& names, const TLM_DOMAIN_TAB& domains)
        : INHERITANCE_WALK(types, names), domains_(domains)
    {
    }

protected:
    void begin(WALK_STEP& step) override
    {
        const TLM1_TYPE& type = *step.type;
        // The accumulator collects members only: the overloads never look at
        // its name sets, so they are not copied into it.
        step.accumulator = std::make_unique<TLM1_TYPE>(type.position(), type.name);
        step.type->copied_parent = 0;
    }

    bool visit(WALK_STEP& step, TLM1_TYPE& parent) override
    {
        switch (parent.state) {
        case TYPE_PARENTS_RESOLVED:
            return true;
        case TYPE_MEMBERS_INHERITED:
        case TYPE_CONTROLLED:
            take_members(step, parent);
            break;
        default:
            break;
        }
        return false;
    }

    void resume(WALK_STEP& step, TLM1_TYPE& parent) override
    {
        if (parent.error_count == 0)
            take_members(step, parent);
        else
            pass_on_loop(*step.type, parent);
    }

    void end(WALK_STEP& step) override
    {
        TLM1_TYPE& type = *step.type;
        TLM1_TYPE& heir = *step.accumulator;
        // The type's own definitions over the inherited ones; those that
        // add no entry redefine an inherited variable.
        const uint32_t inherited_variables = heir.variables.nb_cur();
        const uint32_t own_variables = type.variables.nb_cur() - type.variables.nb_released();
        heir.overload_variables(type.variables, names_, domains_, true, false);
        const uint32_t redefined = own_variables - (heir.variables.nb_cur() - inherited_variables);
        heir.overload_interfaces(type.interfaces, types_, names_, true);
        heir.overload_equations(type.equations, names_, true, false);
        heir.overload_rules(type.interaction_rules, type.occurrence_rules, names_, true, false, true);
        heir.overload_od_rules(type.od_rules, names_, true);
        type.error_count += heir.error_count;

        // The collected tables become the type's: handed over, not copied.
        type.variables.swap(heir.variables);
        type.interfaces.swap(heir.interfaces);
        type.equations.swap(heir.equations);
        type.interaction_rules.swap(heir.interaction_rules);
        type.occurrence_rules.swap(heir.occurrence_rules);
        type.od_rules.swap(heir.od_rules);
        if (step.merged == 1 && step.entry_for_entry) {
            type.copied_parent = step.first_parent->name;
            type.copied_variables = step.first_parent->variables.nb_cur();
            type.copied_inter_rules = step.first_parent->interaction_rules.nb_cur();
            type.copied_redefined = redefined;
        }
        if (heir.gr_kind != GR_KIND_NONE && type.gr_kind != GR_KIND_NONE && heir.gr_kind != type.gr_kind)
            type.error_count += main_catalogue.report(msg::VER_node_link_mix);
        else if (type.gr_kind == GR_KIND_NONE)
            type.gr_kind = heir.gr_kind;
        type.error_count += inherit_graphic_list(type.gr_variants, types_, names_);
        type.error_count += inherit_graphic_list(type.connection_points, types_, names_);
        if (type.state != TYPE_IN_LOOP)
            type.state = type.error_count == 0 ? TYPE_MEMBERS_INHERITED : TYPE_FAILED;
        step.accumulator.reset();
    }

private:
    // The parent's members into the accumulator.  The first parent's come
    // into empty tables: with no released entry and no name held twice on
    // the parent's side, entry i of the accumulator is a copy of the
    // parent's entry i.
    void take_members(WALK_STEP& step, const TLM1_TYPE& parent)
    {
        TLM1_TYPE& heir = *step.accumulator;
        heir.merge_parent(parent, types_, names_, domains_);
        if (++step.merged != 1)
            return;
        step.first_parent = &parent;
        step.entry_for_entry = parent.variables.nb_released() == 0 &&
                               parent.interaction_rules.nb_released() == 0 &&
                               heir.variables.nb_cur() == parent.variables.nb_cur() &&
                               heir.interaction_rules.nb_cur() == parent.interaction_rules.nb_cur();
    }

    const TLM_DOMAIN_TAB& domains_;
};

// The rules of the item held in storage order (released skipped).
template <class RULE, HTABLE_KIND KIND>
std::vector<const RULE*> held_rules(const TLM1_RULE_TAB_OF<RULE, KIND>& table)
{
    std::vector<const RULE*> rules;
    for_each_held(table, [&](const RULE& r) { rules.push_back(&r); });
    return rules;
}

} // namespace

// ---------------------------------------------------------------- the passes

uint32_t TLM1_TYPE::resolve_parents(TLM1_TYPE_TAB& types, const SYMBOL_TAB& names)
{
    return PARENT_WALK(types, names).run(*this);
}

uint32_t TLM1_TYPE::inherit_members(TLM1_TYPE_TAB& types, const SYMBOL_TAB& names,
                                    const TLM_DOMAIN_TAB& domains)
{
    return MEMBER_WALK(types, names, domains).run(*this);
}

uint32_t TLM1_TYPE::merge_parent(const TLM1_TYPE& parent, const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names,
                                 const TLM_DOMAIN_TAB& domains)
{
    overload_variables(parent.variables, names, domains, false, false);
    overload_interfaces(parent.interfaces, types, names, false);
    overload_equations(parent.equations, names, false, false);
    overload_rules(parent.interaction_rules, parent.occurrence_rules, names, false, false, false);
    overload_od_rules(parent.od_rules, names, false);
    if (parent.gr_kind != GR_KIND_NONE) {
        if (gr_kind != GR_KIND_NONE && gr_kind != parent.gr_kind)
            error_count += main_catalogue.report(msg::VER_node_link_mix);
        else
            gr_kind = parent.gr_kind;
    }
    return error_count;
}

// ---------------------------------------------------------------- overloading

uint32_t TLM_TYPOBJ::overload_variables(const TLM1_VARIABLE_TAB& source, const SYMBOL_TAB& names,
                                        const TLM_DOMAIN_TAB& domains, bool own, bool forbid)
{
    if (name == 0)
        forbid = false;
    for_each_held(source, [&](const TLM1_VARIABLE& v) {
        TLM1_VARIABLE* e = variables.find(v.name);
        if (e == nullptr) {
            adopt(*variables.element(variables.add(v)), v, name, own);
            return;
        }
        if (e->kind != v.kind)
            error_count +=
                main_catalogue.report(msg::VER_types_of_variable_different, names.text(e->name),
                                      characteristic_keyword(e->kind), characteristic_keyword(v.kind));
        if (forbid) {
            MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(v.file), v.line,
                                          msg::VER_in_variable_overload, names.text(v.name));
            error_count += e->overload_by_object(v, names);
        } else {
            const uint32_t de = e->domain_code;
            const uint32_t dv = v.domain_code;
            if (de != DOMAIN_NONE && dv != DOMAIN_NONE && !compatible_domains(de, dv, domains)) {
                const bool enumerated = de >= DOMAIN_FIRST_ENUMERATED && dv >= DOMAIN_FIRST_ENUMERATED;
                error_count += main_catalogue.report(
                    MESSAGE_KEY(enumerated ? msg::VER_enumerated_domain_overload : msg::VER_domain_overload),
                    domains.domain_text(de, nullptr).c_str(), names.text(e->name),
                    domains.domain_text(dv, nullptr).c_str());
            }
            e->merge(v);
        }
        if (own)
            e->origin = 0;
    });
    return error_count;
}

uint32_t TLM1_TYPE::overload_interfaces(const TLM1_INTERFACE_TAB& source, const TLM1_TYPE_TAB& types,
                                        const SYMBOL_TAB& names, bool own)
{
    for_each_held(source, [&](const TLM1_INTERFACE& i) {
        TLM1_INTERFACE* e = interfaces.find(i.name);
        if (e == nullptr) {
            adopt(*interfaces.element(interfaces.add(i)), i, name, own);
            return;
        }
        // A redefinition may narrow the kind to a type derived from the held one.
        const uint32_t ke = e->kind;
        const uint32_t ki = i.kind;
        const TLM1_TYPE* narrowed = ki != 0 && ke != 0 && ki != ke ? types.find(ki) : nullptr;
        if (narrowed != nullptr && !narrowed->ancestors.find(ke)) {
            error_count += main_catalogue.report(msg::VER_interface_overload_error, names.text(ki),
                                                 names.text(ke), names.text(i.name));
            TLM1_INTERFACE without_kind = i;
            without_kind.kind = 0;
            e->merge(without_kind);
        } else {
            e->merge(i);
        }
        if (own)
            e->origin = 0;
    });
    return error_count;
}

uint32_t TLM_TYPOBJ::overload_equations(const TLM1_EQUATION_LIST& source, const SYMBOL_TAB& names, bool own,
                                        bool forbid)
{
    overload_list(equations, source, name, own, [&](TLM1_EQUATION& e, const TLM1_EQUATION& q) {
        if (forbid)
            error_count += main_catalogue.report(msg::VER_equation_overload_forbidden, names.text(q.name));
        else
            e.merge(q);
    });
    return error_count;
}

namespace {

// One rule of a source into the receiver's table of its kind.
template <class RULE, class TABLE>
void overload_rule(TLM_TYPOBJ& receiver, TABLE& table, const RULE& r, const SYMBOL_TAB& names, bool own,
                   bool forbid)
{
    RULE* e = table.find(r.name_id());
    if (e == nullptr) {
        adopt(*table.element(table.add(r)), r, receiver.name, own);
        return;
    }
    if (forbid)
        receiver.error_count +=
            main_catalogue.report(msg::VER_rule_overload_forbidden, names.text(r.name_id()));
    else
        e->merge(r);
    if (own)
        e->origin = 0;
}

void report_rule_kinds(TLM_TYPOBJ& receiver, uint32_t rule_name, const SYMBOL_TAB& names)
{
    receiver.error_count += main_catalogue.report(msg::VER_type_of_rules_different, names.text(rule_name));
}

} // namespace

uint32_t TLM_TYPOBJ::overload_rules(const TLM1_INTER_RULE_TAB& interaction_source,
                                    const TLM1_OCCUR_RULE_TAB& occurrence_source, const SYMBOL_TAB& names,
                                    bool own, bool forbid, bool check_transitions)
{
    // A name is warned of once: when an interaction rule of the source meets
    // a held occurrence rule, else when an occurrence rule of the source
    // meets a held interaction rule (inherited, or brought by this source).
    TLM_HNAME_TAB warned;
    for_each_held(interaction_source, [&](const TLM1_INTER_RULE& r) {
        if (occurrence_rules.find(r.name_id()) != nullptr) {
            report_rule_kinds(*this, r.name_id(), names);
            warned.add(r.name_id());
        }
        overload_rule(*this, interaction_rules, r, names, own, forbid);
    });
    for_each_held(occurrence_source, [&](const TLM1_OCCUR_RULE& r) {
        if (!warned.find(r.name_id()) && interaction_rules.find(r.name_id()) != nullptr)
            report_rule_kinds(*this, r.name_id(), names);
        overload_rule(*this, occurrence_rules, r, names, own, forbid);
    });
    if (!check_transitions)
        return error_count;

    // Pairs of two inherited rules are not looked at: for each rule a, the
    // rules b after it are all of them when a is the item's own, else only
    // the item's own ones, in storage order either way.
    const std::vector<const TLM1_OCCUR_RULE*> rules = held_rules(occurrence_rules);
    std::vector<size_t> own_rules;
    for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i]->origin == 0)
            own_rules.push_back(i);
    auto check_pair = [&](const TLM1_OCCUR_RULE& a, const TLM1_OCCUR_RULE& b) {
        for (uint32_t k = 1; k <= b.transitions().nb_cur(); ++k) {
            const uint32_t t = b.transitions().element(k)->name;
            if (a.find_transition(t) != nullptr)
                error_count += main_catalogue.report(msg::VER_same_transitions_name, names.text(t),
                                                     names.text(a.name_id()), static_cast<int>(a.line),
                                                     names.text(b.name_id()), static_cast<int>(b.line));
        }
    };
    for (size_t ia = 0; ia < rules.size(); ++ia) {
        if (rules[ia]->origin == 0) {
            for (size_t ib = ia + 1; ib < rules.size(); ++ib)
                check_pair(*rules[ia], *rules[ib]);
            continue;
        }
        for (auto b = std::upper_bound(own_rules.begin(), own_rules.end(), ia); b != own_rules.end(); ++b)
            check_pair(*rules[ia], *rules[*b]);
    }
    return error_count;
}

uint32_t TLM1_TYPE::overload_od_rules(const BLOCTAB<OD_TYPE_RULES>& source, const SYMBOL_TAB&, bool own)
{
    overload_list(od_rules, source, name, own, [](OD_TYPE_RULES& e, const OD_TYPE_RULES& s) { e.merge(s); });
    return error_count;
}
