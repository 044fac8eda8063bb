// The controls of a type once it holds all its members: its interface
// definitions first, then its variables, equations, rules, graphic variants,
// connection points and OD rule sets, each verified by its own operation in
// a verification environment.  The controls report nothing themselves; every
// message comes from a member, under the context of the type.
//
// Along a chain of types each type holds a copy of every member of its
// ancestors.  The control pass over the types (TYPE_CONTROL_PASS) keeps, for
// each type it controlled, which variables and interaction rules it verified
// without any message; a type that still holds such a member as its single
// parent's copy, and in which nothing the member reads can mean something
// else, takes the parent's verified record (keeping its own owner and
// origin): verifying the copy again would give the same record and no
// message.  Every other member is verified, in the same order as ever.
#include "level1/check/type_control.h"

#include <unordered_map>
#include <vector>

#include "level1/check/member_verify.h"
#include "level1/check/tlm1_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/inheritance_messages.h"
#include "level1/kb/tlm1_type.h"
#include "operators/operator_table.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// How the pass verified a variable or interaction rule of a type, by entry index.
constexpr uint8_t MEMBER_NOT_REUSABLE = 0; // verified with a message, or not verified
constexpr uint8_t MEMBER_VERIFIED_QUIETLY = 1;
constexpr uint8_t MEMBER_TAKEN_FROM_PARENT = 2;

struct MEMBER_MARKS {
    std::vector<uint8_t> variables;
    std::vector<uint8_t> inter_rules;
};

// A type being controlled with what the pass knows of its parent's members.
struct CONTROLLED_TYPE {
    TLM1_TYPE& type;
    MEMBER_MARKS* marks = nullptr;              // this type's, filled as it is controlled
    const TLM1_TYPE* parent = nullptr;          // the single parent its copies come from
    const MEMBER_MARKS* parent_marks = nullptr; // how the pass verified the parent's members
    // Neither the type nor its parent holds an interface, and the type
    // redefines none of the variables it copied: a name that means a copied
    // variable in the parent means its copy in the type.
    bool names_unchanged = false;
};

// Whether a name read without prefix means, in the type and in its parent,
// the same copied variable, taken over already by the type: no interface of
// the name in either, and the type's variable of the name a copy of the
// parent's that took the parent's verified record.
bool same_variable_in_both(const CONTROLLED_TYPE& c, uint32_t name)
{
    if (c.type.find_interface(name) != nullptr || c.parent->find_interface(name) != nullptr)
        return false;
    static TLM1_VARIABLE probe;
    probe.name = name;
    const uint32_t index = c.type.variables.HTABLE<TLM1_VARIABLE>::find_index(&probe);
    if (index == 0 || c.type.variables.element(index)->origin == 0)
        return false;
    return index <= c.type.copied_variables && index < c.marks->variables.size() &&
           c.marks->variables[index] == MEMBER_TAKEN_FROM_PARENT;
}

// Whether the expression read as `node` verifies the same in the type as in
// its parent: its nodes are literals, computations, comparisons, logical
// operations, assignments and lists, whose verification looks at nothing but
// their operands, and names without prefix that mean the same variable in
// both.  Any other node (a quantifier, an access with a prefix, an object,
// a function that looks at the holder...) answers false.
bool verifies_the_same(const TLM1_EXPRESSION_TAB& table, uint32_t node, const CONTROLLED_TYPE& c)
{
    std::vector<uint32_t> pending;
    if (node != 0)
        pending.push_back(node);
    while (!pending.empty()) {
        const TLM1_EXPRESSION_KEY key = table.node(pending.back()).key();
        pending.pop_back();
        switch (key.op) {
        case qop_boolean_access_id:
        case qop_integer_access_id:
        case qop_real_access_id:
            break;
        case unresolved_name_access_id:
            if (key.w2 != 0 || !same_variable_in_both(c, key.w1))
                return false;
            break;
        case qop_boolean_not_id:
        case qop_gen_unary_minus_id:
        case qop_integer_unary_minus_id:
        case qop_real_unary_minus_id:
            if (key.w1 == 0)
                return false;
            pending.push_back(key.w1);
            break;
        case qop_gen_plus_id:
        case qop_integer_plus_id:
        case qop_real_plus_id:
        case qop_gen_minus_id:
        case qop_integer_minus_id:
        case qop_real_minus_id:
        case qop_gen_mul_id:
        case qop_integer_mul_id:
        case qop_real_mul_id:
        case qop_boolean_or_id:
        case qop_boolean_and_id:
        case qop_gen_equal_id:
        case qop_boolean_equal_id:
        case qop_integer_equal_id:
        case qop_real_equal_id:
        case qop_gen_not_equal_id:
        case qop_boolean_not_equal_id:
        case qop_integer_not_equal_id:
        case qop_real_not_equal_id:
        case qop_gen_greater_id:
        case qop_integer_greater_id:
        case qop_real_greater_id:
        case qop_gen_greater_or_eq_id:
        case qop_integer_greater_or_eq_id:
        case qop_real_greater_or_eq_id:
        case qop_gen_less_id:
        case qop_integer_less_id:
        case qop_real_less_id:
        case qop_gen_less_or_eq_id:
        case qop_integer_less_or_eq_id:
        case qop_real_less_or_eq_id:
        case qop_assignation_id:
        case qop_separation_id:
        case qop_action_separation_id:
            if (key.w1 == 0 || key.w2 == 0)
                return false;
            pending.push_back(key.w1);
            pending.push_back(key.w2);
            break;
        default:
            return false;
        }
    }
    return true;
}

// The parent's verified record in place of the copy, which stays the type's.
template <class MEMBER> void take_verified(MEMBER& copy, const MEMBER& verified)
{
    const uint32_t owner = copy.owner;
    const uint32_t origin = copy.origin;
    copy = verified;
    copy.owner = owner;
    copy.origin = origin;
}

// Whether entry `index` of the type is still the parent's copy and the
// parent verified its own entry without a message.
uint8_t parent_mark(const CONTROLLED_TYPE& c, uint32_t index, uint32_t copied, uint32_t origin,
                    std::vector<uint8_t> MEMBER_MARKS::*kind)
{
    if (c.parent == nullptr || c.parent_marks == nullptr || origin == 0 || index > copied)
        return MEMBER_NOT_REUSABLE;
    const std::vector<uint8_t>& marks = c.parent_marks->*kind;
    return index < marks.size() ? marks[index] : MEMBER_NOT_REUSABLE;
}

// Whether the expressions of a copy verify in the type as in the parent.
// The parent took its own entry from its parent after finding that the
// names it reads mean there copied variables that took their parent's
// records; where the type changes no name, they mean the same copies here,
// which took the same records (they come before in storage order, and
// were taken by the same rule).
template <class READS> bool same_in_type(const CONTROLLED_TYPE& c, uint8_t mark, READS reads_the_same)
{
    if (mark == MEMBER_TAKEN_FROM_PARENT && c.names_unchanged)
        return true;
    return reads_the_same();
}

uint32_t control_variables(TLM1_VERIF_ENVIRONNEMENT& env, const CONTROLLED_TYPE& c)
{
    TLM1_TYPE& type = c.type;
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_VARIABLE> it(&type.variables);
    for (uint32_t i = it.next(); i != 0; i = it.next()) {
        TLM1_VARIABLE& v = *it.current();
        if (c.marks == nullptr) {
            errors += verify_member(env, v);
            continue;
        }
        // Verified before the copy (value.verified set) or holding
        // reliability data, a variable is verified in its own holder.
        const uint8_t mark = parent_mark(c, i, type.copied_variables, v.origin, &MEMBER_MARKS::variables);
        if (mark != MEMBER_NOT_REUSABLE && v.value.verified == 0 && v.fiab_data() == nullptr &&
            same_in_type(c, mark,
                         [&] { return verifies_the_same(*env.expression_table, v.value.read, c); })) {
            take_verified(v, *c.parent->variables.element(i));
            c.marks->variables[i] = MEMBER_TAKEN_FROM_PARENT;
            errors += v.error_count;
            continue;
        }
        const uint32_t messages = main_catalogue.output_count;
        errors += verify_member(env, v);
        if (main_catalogue.output_count == messages)
            c.marks->variables[i] = MEMBER_VERIFIED_QUIETLY;
    }
    return errors;
}

uint32_t control_inter_rules(TLM1_VERIF_ENVIRONNEMENT& env, const CONTROLLED_TYPE& c)
{
    TLM1_TYPE& type = c.type;
    const TLM1_EXPRESSION_TAB& table = *env.expression_table;
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_INTER_RULE> it(&type.interaction_rules);
    for (uint32_t i = it.next(); i != 0; i = it.next()) {
        TLM1_INTER_RULE& r = *it.current();
        if (c.marks == nullptr) {
            errors += verify_member(env, r);
            continue;
        }
        // A rule binding names (GIVEN) is verified in its own holder.
        const uint8_t mark = parent_mark(c, i, type.copied_inter_rules, r.origin, &MEMBER_MARKS::inter_rules);
        if (mark != MEMBER_NOT_REUSABLE && r.given_stages().read == 0 && same_in_type(c, mark, [&] {
                return verifies_the_same(table, r.condition_stages().read, c) &&
                       verifies_the_same(table, r.then_stages().read, c) &&
                       verifies_the_same(table, r.else_stages().read, c);
            })) {
            take_verified(r, *c.parent->interaction_rules.element(i));
            c.marks->inter_rules[i] = MEMBER_TAKEN_FROM_PARENT;
            errors += r.error_count;
            continue;
        }
        const uint32_t messages = main_catalogue.output_count;
        errors += verify_member(env, r);
        if (main_catalogue.output_count == messages)
            c.marks->inter_rules[i] = MEMBER_VERIFIED_QUIETLY;
    }
    return errors;
}

uint32_t control_type(TLM1_VERIF_ENVIRONNEMENT& env, const CONTROLLED_TYPE& c)
{
    TLM1_TYPE& type = c.type;
    const SYMBOL_TAB& names = *env.name_table;
    {
        MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(type.file), type.line,
                                      msg::VER_in_type_control, names.text(type.name));
        const uint32_t level = env.level;
        env.current_type = &type;
        env.open_scope(type.name, 0); // the member expressions resolve their names in the type
        uint32_t& error_count = type.error_count;
        error_count += control_variables(env, c);
        error_count += verify_all(env, type.equations);
        error_count += control_inter_rules(env, c);
        error_count += verify_all(env, type.occurrence_rules);
        error_count += verify_all(env, type.gr_variants);
        error_count += verify_all(env, type.connection_points);
        error_count += verify_all(env, type.od_rules);
        env.pop_to_level(level);
        type.state = error_count != 0 ? TYPE_FAILED : TYPE_CONTROLLED;
    }
    env.current_type = nullptr;
    return type.error_count;
}

} // namespace

class INHERITED_CONTROLS {
public:
    std::unordered_map<uint32_t, MEMBER_MARKS> marks; // by type name
};

uint32_t control_interfaces(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type)
{
    const SYMBOL_TAB& names = *env.name_table;
    MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(type.file), type.line,
                                  msg::VER_in_interface_control, names.text(type.name));
    type.error_count += verify_all(env, type.interfaces);
    type.state = type.error_count != 0 ? TYPE_FAILED : TYPE_INTERFACES_CONTROLLED;
    return type.error_count;
}

uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type)
{
    return control_type(env, CONTROLLED_TYPE{type});
}

TYPE_CONTROL_PASS::TYPE_CONTROL_PASS() : controls_(new INHERITED_CONTROLS) {}

TYPE_CONTROL_PASS::~TYPE_CONTROL_PASS() { delete controls_; }

uint32_t TYPE_CONTROL_PASS::control(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type)
{
    CONTROLLED_TYPE c{type};
    if (type.copied_parent != 0 && env.type_table != nullptr) {
        const auto found = controls_->marks.find(type.copied_parent);
        if (found != controls_->marks.end()) {
            c.parent = env.type_table->find(type.copied_parent);
            c.parent_marks = &found->second;
        }
    }
    MEMBER_MARKS& marks = controls_->marks[type.name];
    marks.variables.assign(type.variables.nb_cur() + 1, MEMBER_NOT_REUSABLE);
    marks.inter_rules.assign(type.interaction_rules.nb_cur() + 1, MEMBER_NOT_REUSABLE);
    c.marks = &marks;
    if (c.parent == nullptr)
        c.parent_marks = nullptr;
    else
        c.names_unchanged = type.copied_redefined == 0 &&
                            type.interfaces.nb_cur() == type.interfaces.nb_released() &&
                            c.parent->interfaces.nb_cur() == c.parent->interfaces.nb_released();
    return control_type(env, c);
}
