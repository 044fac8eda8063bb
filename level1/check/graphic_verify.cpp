// The checks of the graphic descriptions: variants, connection points with
// their accepted connections and filling rules, filters and processing
// models.  A filling rule is checked against the type of the other end and,
// where that type does not take the connection back, against its sub-types,
// depth first.
#include "level1/check/graphic_verify.h"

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
#include "support/messages/message_names.h"

namespace {

bool report(MESSAGE_NAME key, const char* text) { return main_catalogue.report(MESSAGE_KEY(key), text); }

// Whether a point of that kind may carry filling rules of that kind.
bool rule_suits_point(uint32_t point_kind, uint32_t rule_kind)
{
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

struct FILL_RULE_ENDS {
    uint32_t point_kind;
    uint32_t rule_kind;
    FILL_END holder;
    FILL_END admitted;
};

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
    return nullptr;
}

// Whether one of the point's accepted connections takes the controlled type
// back from the point `from`.
bool accepts_back(const GR_CONNECTION_POINT& point, const GR_CONNECTION_POINT& from,
                  const TLM1_TYPE* controlled)
{
    for (uint32_t i = 1; controlled != nullptr && i <= point.accepted_connections.nb_cur(); ++i) {
        const ACCEPTED_CONNECTION& c = *point.accepted_connections.element(i);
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
    const TLM1_TYPE* type;
    uint32_t name;
    bool any;
    uint32_t depth;
};

// The filling rules between the type under control and that type, which
// takes the connection back.  Returns the errors found.
uint32_t check_fill_rules(TLM1_VERIF_ENVIRONNEMENT& env, const ACCEPTED_CONNECTION& connection,
                          const GR_CONNECTION_POINT& point, const TLM1_TYPE& other_end)
{
    const SYMBOL_TAB& names = *env.name_table;
    const TLM1_TYPE* ends[] = {nullptr, env.current_type, &other_end};
    uint32_t errors = 0;
    for (uint32_t k = 0; k <= GR_RULE_LAST; ++k) {
        if (connection.fill_rules[k].nb_cur() == 0)
            continue;
        const GR_CONTEXT context(connection, names, msg::VER_in_verify_int_fill, graphic_rule_keyword(k),
                                 names.text(other_end.name));
        const FILL_RULE_ENDS* e = ends_of(point.point_kind, k);
        if (e == nullptr)
            continue;
        const TLM1_TYPE* holder = ends[e->holder];
        const TLM1_TYPE* admitted = ends[e->admitted];
        for (uint32_t i = 1; i <= connection.fill_rules[k].nb_cur(); ++i) {
            const uint32_t n = *connection.fill_rules[k].element(i);
            const TLM1_INTERFACE* interface = holder->interface_table().find(n);
            if (interface == nullptr)
                errors += report(msg::VER_interface_not_defined, names.text(n));
            else if (admitted != nullptr && !admitted->is_a(interface->kind))
                errors += main_catalogue.report(msg::VER_not_a_sub_type, names.text(admitted->name),
                                                names.text(interface->kind));
        }
    }
    return errors;
}

// The filling rules against the type of the other end (its sub-types
// when it does not take this connection back, or is not in the palette).
uint32_t verify_fill_rules(TLM1_VERIF_ENVIRONNEMENT& env, const ACCEPTED_CONNECTION& connection,
                           const GR_CONNECTION_POINT& point, const TLM1_TYPE& other_end)
{
    const uint32_t name = connection.name;
    const SYMBOL_TAB& names = *env.name_table;
    const TLM1_TYPE* controlled = env.current_type;
    uint32_t errors = 0;
    bool too_deep = false;
    // Depth first, in the order of the points and then of the sub-types.
    std::vector<FILL_CHECK> pending{{&other_end, name, name == 0, 0}};
    std::vector<FILL_CHECK> next;
    while (!pending.empty()) {
        const FILL_CHECK check = pending.back();
        pending.pop_back();
        const TLM1_TYPE& type = *check.type;
        next.clear();
        bool to_sub_types = true;
        if (type.palette_presence != 0 && check.any) {
            for (uint32_t i = 1; i <= type.connection_points.nb_cur(); ++i)
                next.push_back({&type, type.connection_points.element(i)->name, false, check.depth});
        } else if (type.palette_presence != 0) {
            const GR_CONNECTION_POINT* target = gr_member_named(type.connection_points, check.name);
            if (target != nullptr && accepts_back(*target, point, controlled)) {
                errors += check_fill_rules(env, connection, point, type);
                to_sub_types = false;
            }
        }
        if (to_sub_types && check.depth >= max_sub_type_depth) {
            if (!too_deep)
                errors += report(msg::VER_loop_in_inheritance,
                                 names.text(controlled ? controlled->name : type.name));
            too_deep = true;
        } else if (to_sub_types) {
            for_each_held(type.sub_types, [&](const unsigned& sub_type) {
                if (const TLM1_TYPE* s = env.type_table != nullptr ? env.type_table->find(sub_type) : nullptr)
                    next.push_back({s, check.name, check.any, check.depth + 1});
            });
        }
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
    return errors;
}

} // namespace

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, GR_VARIANT& variant)
{
    const SYMBOL_TAB& names = *env.name_table;
    const GR_CONTEXT context(variant, names, msg::VER_in_verify_gr_variant, names.text(variant.name));
    if (variant.visualisation != 0 &&
        (env.visualisation_set == nullptr || !env.visualisation_set->find(variant.visualisation)))
        variant.error_count += report(msg::VER_visualisation_not_defined, names.text(variant.visualisation));
    if (variant.condition != 0) {
        uint32_t verified = variant.condition;
        variant.error_count += env.verify_expression(names.text(variant.name), variant, verified,
                                                     msg::INST_op_name_condition, DOMAIN_BOOLEAN, 1);
    }
    return variant.error_count;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, const ACCEPTED_CONNECTION& connection,
                const GR_CONNECTION_POINT& point)
{
    const SYMBOL_TAB& names = *env.name_table;
    const GR_CONTEXT context(connection, names, msg::VER_in_verify_gr_connection,
                             names.text(connection.name));
    const TLM1_TYPE* other_end =
        env.type_table != nullptr ? env.type_table->find(connection.point_class) : nullptr;
    if (other_end == nullptr)
        return report(msg::VER_type_not_defined, names.text(connection.point_class));
    uint32_t errors = 0;
    for (uint32_t k = 0; k <= GR_RULE_LAST && errors == 0; ++k)
        if (connection.fill_rules[k].nb_cur() != 0 && !rule_suits_point(point.point_kind, k))
            errors = report(msg::VER_incompatible_filling_rule, graphic_rule_keyword(k));
    return errors != 0 ? errors : verify_fill_rules(env, connection, point, *other_end);
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, GR_CONNECTION_POINT& point)
{
    const SYMBOL_TAB& names = *env.name_table;
    const GR_CONTEXT context(point, names, msg::VER_in_verify_gr_connection_pt, names.text(point.name));
    for (uint32_t i = 1; i <= point.accepted_connections.nb_cur(); ++i)
        point.error_count += verify(env, *point.accepted_connections.element(i), point);
    return point.error_count;
}

uint32_t verify(const GR_FILTER& filter, const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names)
{
    const GR_CONTEXT context(filter, names, msg::VER_in_verify_gr_filter, names.text(filter.name));
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= filter.type_names.nb_cur(); ++i)
        if (types.find(*filter.type_names.element(i)) == nullptr)
            errors += report(msg::VER_type_not_defined, names.text(*filter.type_names.element(i)));
    return errors;
}

uint32_t verify(const GR_PROCESSING_MODEL& model, const TLM_NAME_ENTRY_LIST& groups,
                const TLM_HNAME_TAB& visualisations, const SYMBOL_TAB& names)
{
    const GR_CONTEXT context(model, names, msg::VER_in_verify_gr_processing, names.text(model.name));
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= model.rule_groups.nb_cur(); ++i)
        if (groups.find(*model.rule_groups.element(i)) == nullptr)
            errors += report(msg::VER_group_not_defined, names.text(*model.rule_groups.element(i)));
    for (uint32_t i = 1; i <= model.display_modes.nb_cur(); ++i)
        if (!visualisations.find(*model.display_modes.element(i)))
            errors += report(msg::VER_visualisation_not_defined, names.text(*model.display_modes.element(i)));
    return errors;
}
