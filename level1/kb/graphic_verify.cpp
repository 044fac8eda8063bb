// The inheritance of graphic variants and connection points, and the checks
// of the graphic descriptions: variants, connection points with their
// accepted connections and filling rules, filters and processing models.
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/graphic_messages.h"
#include "level1/kb/graphic_rules.h"
#include "level1/kb/graphic_xml.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/inheritance_messages.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_model.h"
#include "level1/kb/tlm1_type.h"
#include "operators/tlm1_operator.h"

namespace {

// Nothing refers to this array, so the attribute is what makes the compiler keep it. Through it
// the unit refers to both row tables, and a link that takes in this unit must bring them along.
__attribute__((used))
const MESSAGE_ROW* const messages_of_this_unit[] = {graphic_message_rows, inheritance_message_rows};

// The bool result adds 1 or 0 to an error count, so one call counts for one error at most.
bool report(const char* key, const char* text) { return main_catalogue.report(MESSAGE_KEY(key), text); }

// Takes over the member of the same name of the type it inherits from (take
// copies what passes); each report is counted in the member.
template <class T, class TAKE>
uint32_t inherit_member(T& member, const char* context_key, BLOCTAB<T> TLM1_TYPE::*list,
                        const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names, TAKE take)
{
    // Opened before any test, so that each report below is located at the member's own record.
    const GR_CONTEXT context(member, names, context_key, names.text(member.name));
    if (member.inherits_from == 0)
        return member.error_count;
    // The tests go from the type to its member, and only the first that fails is reported. The
    // descendants must already be complete: the parent pass fills them, and the member pass calls
    // inherit afterwards.
    const TLM1_TYPE* source = types.find(member.inherits_from);
    if (source == nullptr)
        member.error_count += report("VER_type_not_defined", names.text(member.inherits_from));
    else if (!source->descendants.find(member.owner))
        member.error_count += main_catalogue.report(MESSAGE_KEY("VER_not_a_sub_type"),
                                                    names.text(member.owner), names.text(source->name));
    else if (const T* held = gr_member_named(source->*list, member.name))
        take(*held);
    else
        member.error_count += main_catalogue.report(MESSAGE_KEY("VER_no_inherited_element"),
                                                    names.text(member.name), names.text(source->name));
    // This is the member's running total, including errors counted before this call, and not just
    // those found here.
    return member.error_count;
}

// Whether a point of that kind may carry filling rules of that kind.
bool rule_suits_point(uint32_t point_kind, uint32_t rule_kind)
{
    // Rule kind 0 suits none of the three named point kinds, so rules stored in slot 0 are refused
    // there. A point of another kind takes every rule kind, but ends_of has no row for it and its
    // interfaces are then not looked up.
    switch (point_kind) {
    case GR_POINT_NODE:
        return rule_kind == GR_RULE_NODE_LINK || rule_kind == GR_RULE_LINK_NODE;
    case GR_POINT_START:
        return rule_kind == GR_RULE_START_LINK || rule_kind == GR_RULE_LINK_START ||
               rule_kind == GR_RULE_TARGET_START || rule_kind == GR_RULE_START_TARGET;
    case GR_POINT_TARGET:
        return rule_kind == GR_RULE_TARGET_LINK || rule_kind == GR_RULE_LINK_TARGET ||
               rule_kind == GR_RULE_TARGET_START || rule_kind == GR_RULE_START_TARGET;
    default:
        return true;
    }
}

// Which end holds the interfaces that a filling rule names, and which end
// their kinds must admit (none: not checked).
enum FILL_END : uint8_t { END_NONE, END_CONTROLLED, END_OTHER };

// The two FILL_END values are used as indexes into the ends array of check_fill_rules, so the
// order of the enumerators and of that array must change together.
struct FILL_RULE_ENDS {
    uint32_t point_kind;
    uint32_t rule_kind;
    FILL_END holder;
    FILL_END admitted;
};

// Read a row from the side of the point being verified. At a node point, GR_RULE_NODE_LINK names
// interfaces of the controlled type, and the type at the other end must be of each interface's
// kind; GR_RULE_LINK_NODE swaps the two roles. A rule between start and target has one row only,
// without a kind to admit: GR_RULE_START_TARGET at the start point and GR_RULE_TARGET_START at the
// target point.
const FILL_RULE_ENDS fill_rule_ends[] = {
    {GR_POINT_NODE, GR_RULE_NODE_LINK, END_CONTROLLED, END_OTHER},
    {GR_POINT_NODE, GR_RULE_LINK_NODE, END_OTHER, END_CONTROLLED},
    {GR_POINT_START, GR_RULE_START_LINK, END_OTHER, END_CONTROLLED},
    {GR_POINT_START, GR_RULE_LINK_START, END_CONTROLLED, END_OTHER},
    {GR_POINT_START, GR_RULE_START_TARGET, END_OTHER, END_NONE},
    {GR_POINT_TARGET, GR_RULE_TARGET_LINK, END_OTHER, END_CONTROLLED},
    {GR_POINT_TARGET, GR_RULE_LINK_TARGET, END_CONTROLLED, END_OTHER},
    {GR_POINT_TARGET, GR_RULE_TARGET_START, END_OTHER, END_NONE},
};

const FILL_RULE_ENDS* ends_of(uint32_t point_kind, uint32_t rule_kind)
{
    for (const FILL_RULE_ENDS& e : fill_rule_ends)
        if (e.point_kind == point_kind && e.rule_kind == rule_kind)
            return &e;
    // Null tells check_fill_rules to pass over this kind of rule at this point.
    return nullptr;
}

// Whether one of the point's accepted connections takes the controlled type
// back from the point `from`.
bool accepts_back(const GR_CONNECTION_POINT& point, const GR_CONNECTION_POINT& from,
                  const TLM1_TYPE* controlled)
{
    // Without a controlled type nothing is accepted back, which also keeps check_fill_rules from
    // being reached with a null current type.
    for (uint32_t i = 1; controlled != nullptr && i <= point.accepted_connections.nb_cur(); ++i) {
        const ACCEPTED_CONNECTION& c = *point.accepted_connections.element(i);
        // A connection with name 0 takes any point of the class; otherwise it must name the point
        // the check started from. The class may be the controlled type's own or one it derives
        // from.
        if ((c.name == 0 || c.name == from.name) && controlled->is_a(c.point_class))
            return true;
    }
    return false;
}

// Sub-type chains longer than this are taken for a loop of inheritance.
constexpr uint32_t max_sub_type_depth = 10000;

// A pending check of the filling rules against one type of the other end:
// against its point of that name, or (any) against each of its points.
struct FILL_CHECK {
    // The type is borrowed from the type table and must outlive the walk. The name is compared
    // only when any is false. The depth counts steps down to sub-types, so going from a type to
    // its own points leaves it unchanged.
    const TLM1_TYPE* type;
    uint32_t name;
    bool any;
    uint32_t depth;
};

} // namespace

// ---------------------------------------------------------------- inheritance

uint32_t GR_VARIANT::inherit(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names)
{
    return inherit_member(*this, "VER_in_gr_variant_inheritance", &TLM1_TYPE::gr_variants, types, names,
                          [this](const GR_VARIANT& held) {
                              // Both values are overwritten, even when the variant had its own.
                              // Its name, owner and position stay, so later messages still point
                              // at the heir.
                              condition = held.condition;
                              visualisation = held.visualisation;
                          });
}

uint32_t GR_CONNECTION_POINT::inherit(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names)
{
    return inherit_member(*this, "VER_in_gr_cnx_pt_inheritance", &TLM1_TYPE::connection_points, types, names,
                          [this](const GR_CONNECTION_POINT& held) {
                              x = held.x;
                              y = held.y;
                              point_kind = held.point_kind;
                              // The whole list is replaced, not merged, so connections the point
                              // already had are lost.
                              accepted_connections = held.accepted_connections;
                          });
}

// ---------------------------------------------------------------- verification

uint32_t GR_VARIANT::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    const GR_CONTEXT context(*this, names, "VER_in_verify_gr_variant", names.text(name));
    // Visualisation 0 means none is named. Without a set, any named one is reported as undefined.
    if (visualisation != 0 &&
        (env.visualisation_set == nullptr || !env.visualisation_set->find(visualisation)))
        error_count += report("VER_visualisation_not_defined", names.text(visualisation));
    if (condition != 0) {
        // The verification is handed a local copy, so the condition keeps the node index it was
        // read with.
        uint32_t verified = condition;
        error_count += env.verify_expression(names.text(name), *this, verified, "INST_op_name_condition",
                                             DOM_BOOLEAN, 1);
    }
    return error_count;
}

uint32_t GR_CONNECTION_POINT::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    const GR_CONTEXT context(*this, names, "VER_in_verify_gr_connection_pt", names.text(name));
    // A connection is verified as const and only returns its errors, so the point adds them to its
    // own count.
    for (uint32_t i = 1; i <= accepted_connections.nb_cur(); ++i)
        error_count += accepted_connections.element(i)->verify(env, *this);
    return error_count;
}

uint32_t ACCEPTED_CONNECTION::verify(TLM1_VERIF_ENVIRONNEMENT& env, const GR_CONNECTION_POINT& point) const
{
    const SYMBOL_TAB& names = *env.name_table;
    const GR_CONTEXT context(*this, names, "VER_in_verify_gr_connection", names.text(name));
    const TLM1_TYPE* other_end = env.type_table != nullptr ? env.type_table->find(point_class) : nullptr;
    // The later checks need the type at the other end, so an unknown class ends the verification
    // with this one error.
    if (other_end == nullptr)
        return report("VER_type_not_defined", names.text(point_class));
    uint32_t errors = 0;
    // The loop stops at the first unsuitable kind, so several bad kinds give a single error. The
    // types at the other end are walked only when all the kinds in use suit the point.
    for (uint32_t k = 0; k <= GR_RULE_LAST && errors == 0; ++k)
        if (fill_rules[k].nb_cur() != 0 && !rule_suits_point(point.point_kind, k))
            errors = report("VER_incompatible_filling_rule", graphic_rule_keyword(k));
    return errors != 0 ? errors : verify_fill_rules(env, point, *other_end);
}

uint32_t ACCEPTED_CONNECTION::verify_fill_rules(TLM1_VERIF_ENVIRONNEMENT& env,
                                                const GR_CONNECTION_POINT& point,
                                                const TLM1_TYPE& other_end) const
{
    const SYMBOL_TAB& names = *env.name_table;
    const TLM1_TYPE* controlled = env.current_type;
    uint32_t errors = 0;
    bool too_deep = false;
    // Depth first, in the order of the points and then of the sub-types.
    std::vector<FILL_CHECK> pending{{&other_end, name, name == 0, 0}};
    std::vector<FILL_CHECK> next;
    while (!pending.empty()) {
        // Copied before the pop, since the entry in the vector is gone afterwards.
        const FILL_CHECK check = pending.back();
        pending.pop_back();
        const TLM1_TYPE& type = *check.type;
        next.clear();
        bool to_sub_types = true;
        // A type in the palette with no point named is split into one check per point. Its
        // sub-types are still added below, with any kept. For points P and Q and a sub-type B,
        // next becomes P, Q, B.
        if (type.palette_presence != 0 && check.any) {
            for (uint32_t i = 1; i <= type.connection_points.nb_cur(); ++i)
                next.push_back({&type, type.connection_points.element(i)->name, false, check.depth});
        } else if (type.palette_presence != 0) {
            const GR_CONNECTION_POINT* target = gr_member_named(type.connection_points, check.name);
            // The rules are checked only against a point that accepts the controlled type back.
            // This settles the branch, so the sub-types are not visited from here; if the point is
            // absent or refuses, the search goes on in them under the same point name.
            if (target != nullptr && accepts_back(*target, point, controlled)) {
                errors += check_fill_rules(env, point, type);
                to_sub_types = false;
            }
        }
        // Without this bound a loop among the sub-types would keep the walk running for ever. The
        // loop is reported once for the whole walk, and the other pending checks still go on.
        if (to_sub_types && check.depth >= max_sub_type_depth) {
            if (!too_deep)
                errors +=
                    report("VER_loop_in_inheritance", names.text(controlled ? controlled->name : type.name));
            too_deep = true;
        } else if (to_sub_types) {
            for_each_held(type.sub_types, [&](const unsigned& sub_type) {
                // A sub-type that the type table does not hold is passed over without a report.
                if (const TLM1_TYPE* s = env.type_table != nullptr ? env.type_table->find(sub_type) : nullptr)
                    next.push_back({s, check.name, check.any, check.depth + 1});
            });
        }
        // Inserted in reverse because the walk takes from the back: P, Q, B goes in as B, Q, P,
        // and P is popped first.
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
    return errors;
}

uint32_t ACCEPTED_CONNECTION::check_fill_rules(TLM1_VERIF_ENVIRONNEMENT& env,
                                               const GR_CONNECTION_POINT& point,
                                               const TLM1_TYPE& other_end) const
{
    const SYMBOL_TAB& names = *env.name_table;
    // Indexed by FILL_END: none, controlled, other. The current type is not null here, since
    // accepts_back has already refused that case.
    const TLM1_TYPE* ends[] = {nullptr, env.current_type, &other_end};
    uint32_t errors = 0;
    for (uint32_t k = 0; k <= GR_RULE_LAST; ++k) {
        if (fill_rules[k].nb_cur() == 0)
            continue;
        // Opened per rule kind, so a report names both the rule's keyword and the type being
        // checked.
        const GR_CONTEXT context(*this, names, "VER_in_verify_int_fill", graphic_rule_keyword(k),
                                 names.text(other_end.name));
        const FILL_RULE_ENDS* e = ends_of(point.point_kind, k);
        if (e == nullptr)
            continue;
        // The holder is dereferenced below without a test, so no row of fill_rule_ends may have
        // END_NONE as its holder.
        const TLM1_TYPE* holder = ends[e->holder];
        const TLM1_TYPE* admitted = ends[e->admitted];
        for (uint32_t i = 1; i <= fill_rules[k].nb_cur(); ++i) {
            const uint32_t n = *fill_rules[k].element(i);
            const TLM1_INTERFACE* interface = holder->interface_table().find(n);
            if (interface == nullptr)
                errors += report("VER_interface_not_defined", names.text(n));
            else if (admitted != nullptr && !admitted->is_a(interface->kind))
                errors += main_catalogue.report(MESSAGE_KEY("VER_not_a_sub_type"), names.text(admitted->name),
                                                names.text(interface->kind));
        }
    }
    return errors;
}

uint32_t GR_FILTER::verify(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names) const
{
    const GR_CONTEXT context(*this, names, "VER_in_verify_gr_filter", names.text(name));
    uint32_t errors = 0;
    // The filter is const, so errors go to the caller only. A name listed twice and unknown is
    // reported twice.
    for (uint32_t i = 1; i <= type_names.nb_cur(); ++i)
        if (types.find(*type_names.element(i)) == nullptr)
            errors += report("VER_type_not_defined", names.text(*type_names.element(i)));
    return errors;
}

uint32_t GR_PROCESSING_MODEL::verify(const TLM_NAME_ENTRY_LIST& groups, const TLM_HNAME_TAB& visualisations,
                                     const SYMBOL_TAB& names) const
{
    const GR_CONTEXT context(*this, names, "VER_in_verify_gr_processing", names.text(name));
    uint32_t errors = 0;
    // Rule groups and display modes are checked independently, so one unknown group does not hide
    // an unknown visualisation.
    for (uint32_t i = 1; i <= rule_groups.nb_cur(); ++i)
        if (groups.find(*rule_groups.element(i)) == nullptr)
            errors += report("VER_group_not_defined", names.text(*rule_groups.element(i)));
    for (uint32_t i = 1; i <= display_modes.nb_cur(); ++i)
        if (!visualisations.find(*display_modes.element(i)))
            errors += report("VER_visualisation_not_defined", names.text(*display_modes.element(i)));
    return errors;
}
