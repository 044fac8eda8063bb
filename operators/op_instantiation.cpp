// Instantiation of expression nodes, enumeration of bindings and list reduction.
//
// Instantiation rebuilds a verified node for the objects of the environment:
// aliases become the objects bound to them, interface accesses the one object
// they reach, variable accesses name the object that holds the variable,
// quantifiers and failure tests are expanded over objects and failures, and
// inclusion tests and cardinals become literals.  Every result is a node of
// the environment's expression table; an operand that gives no node counts as
// 0 in the node remade from it.
//
// Expansions over many objects build chains of one operator thousands deep.
// The two-operand family walks the nodes of its own operator below a node with
// a stack of its own, so that the depth of such a chain costs no native stack;
// every other descent goes through instantiate_operand, which counts the
// nesting and refuses it past max_instantiation_depth
// (INST_expression_too_deep).
//
// What instantiation changes in the environment -- the current object, the
// defining_access flag, the binding level, the product flag, the message
// contexts and the variable being replaced -- is put back by guards, also
// when the access to the one object of an interface abandons the work by an
// exception (TLM1_OBJECT_ABANDONED), which TLM0_INST_ENVIRONNEMENT::reduce_node
// turns into one error of the expression.
#include "operators/operator_classes.h"

#include <string>
#include <vector>

#include "level1/check/object_control_messages.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/graphic_messages.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "operators/access_messages.h"
#include "operators/evaluation_messages.h"
#include "operators/expression_chain.h"
#include "operators/expression_list.h"
#include "operators/instantiation_messages.h"
#include "operators/op_verification.h"
#include "operators/op_verify_access.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

using TAB = TLM1_EXPRESSION_TAB;

// Native nesting allowed below one instantiation: far above what a written
// expression needs, far below what the stack holds.
constexpr uint32_t max_instantiation_depth = 1000;
uint32_t instantiation_depth = 0;

// The failure whose replacement expression is being instantiated, and the
// name of the object (or reliability model) that holds it.
struct REPLACED_VARIABLE {
    const TLM1_VARIABLE* variable = nullptr;
    uint32_t holder = 0;
};
REPLACED_VARIABLE variable_being_replaced;

std::string node_text(const TLM1_ENVIRONNEMENT& env, const TLM1_EXPRESSION& node)
{
    if (!node)
        return std::string();
    const ZSTRING text = TAB::expression_text(node, env.name_table);
    return text.text() != nullptr ? std::string(text.text()) : std::string();
}

const char* name_text(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    const char* text = env.name_table != nullptr && name != 0 ? env.name_table->text(name) : nullptr;
    return text != nullptr ? text : "";
}

// Reports a key of the main catalogue: 1 when it counts as an error, else 0.
constexpr auto report = verification_report;

// {operator, word 1, 0}: an access that keeps only its first word.
uint32_t first_word_access(const TLM1_OPERATOR* op, const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                           TLM1_EXPRESSION& out)
{
    out = env.expression_table->make_access(op, node.key().w1, 0);
    return 0;
}

// Counts one level of native nesting for its lifetime.
class NESTING {
public:
    NESTING() { ++instantiation_depth; }
    NESTING(const NESTING&) = delete;
    NESTING& operator=(const NESTING&) = delete;
    ~NESTING() { --instantiation_depth; }
};

// Instantiates an operand into `out` (left as it is when the operand makes no
// node); no node gives nothing.  Returns the errors.
uint32_t instantiate_operand(const TLM1_EXPRESSION& operand, TLM0_INST_ENVIRONNEMENT& env,
                             TLM1_EXPRESSION& out)
{
    if (!operand)
        return 0;
    if (instantiation_depth >= max_instantiation_depth)
        return report(msg::INST_expression_too_deep, static_cast<int>(max_instantiation_depth));
    const NESTING nesting;
    return operand.instantiate(env, out);
}

// Instantiates a two-operand node and every node of the same operator below
// it on either side (fold_operator_chain); `join`(node, new operand 1, new
// operand 2) makes the result of one node.  Returns the errors.
template <class JOIN>
uint32_t instantiate_chain(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env, TLM1_EXPRESSION& out,
                           JOIN join)
{
    uint32_t errors = 0;
    out = fold_operator_chain<TLM1_EXPRESSION>(
        node,
        [&](const TLM1_EXPRESSION& operand) {
            TLM1_EXPRESSION result;
            errors += instantiate_operand(operand, env, result);
            return result;
        },
        join);
    return errors;
}

// The object of a name in the environment's object table; null when none.
TLM1_OBJECT* object_named(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    return environment_object(env, name);
}

// The variable of an access and the name of what holds it (an object or the
// current reliability model); null after the report (added to `errors`) when
// there is none.
TLM1_VARIABLE* find_variable_and_holder(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                        uint32_t& holder, uint32_t& errors)
{
    const uint32_t name = node.key().w1;
    TLM1_VARIABLE* variable = nullptr;
    holder = 0;
    if (node.key().w2 != 0) {
        // An access that names its object never falls back to the reliability model.
        if (const TLM1_OBJECT* object = object_named(env, node.operand2().object_value(env))) {
            variable = object->variables.find(name);
            holder = object->name;
        }
    } else {
        if (env.current_object != nullptr) {
            variable = env.current_object->variables.find(name);
            holder = env.current_object->name;
        }
        if (variable == nullptr && env.current_fiab_model != nullptr) {
            variable = env.current_fiab_model->variables.find(name);
            holder = env.current_fiab_model->name;
        }
    }
    if (variable == nullptr)
        errors += report(msg::VER_access_to_global_vars_no_more_allowed, node_text(env, node).c_str());
    return variable;
}

// The access to the failure that replaces the variable: that of its
// instantiated reliability data when it has some, else of its declared data.
uint32_t replaced_failure(const TLM1_VARIABLE& variable)
{
    if (const TLM0_FIAB_DATA* data = variable.instantiated_fiab_data())
        return data->replaced_failure;
    const TLM_FIAB_DATA* data = variable.fiab_data();
    return data != nullptr ? data->replaced_failure : 0;
}

// The one-operand minimum or maximum that wraps the list of a quantified
// maximum or minimum; null for the other quantifiers.
const TLM1_OPERATOR* list_extremum(uint32_t quantifier)
{
    switch (quantifier) {
    case qop_integer_maximum_id:
        return &qop_integer_max;
    case qop_real_maximum_id:
        return &qop_real_max;
    case qop_integer_minimum_id:
        return &qop_integer_min;
    case qop_real_minimum_id:
        return &qop_real_min;
    default:
        return nullptr;
    }
}

} // namespace

TLM0_INTERFACE* reached_contents(const TLM1_EXPRESSION& access, TLM1_ENVIRONNEMENT& env, uint32_t& errors)
{
    if (TLM0_INTERFACE* contents = interface_contents(access, env))
        return contents;
    const TLM1_EXPRESSION owner = access.operand2();
    const uint32_t owner_name = owner ? owner.object_value(env) : 0;
    const TLM1_OBJECT* object = owner ? object_named(env, owner_name) : env.current_object;
    if (object == nullptr)
        errors += report(msg::VER_object_not_defined,
                         owner_name != 0 ? name_text(env, owner_name) : node_text(env, access).c_str());
    else
        errors += report(msg::VER_interface_not_defined, name_text(env, access.key().w1));
    return nullptr;
}

// ---------------------------------------------------------------- accesses

uint32_t QOP_ACCESS::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                 TLM1_EXPRESSION& out) const
{
    return first_word_access(this, node, env, out);
}

// The two words of the double.
uint32_t QOP_REAL_ACCESS::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                      TLM1_EXPRESSION& out) const
{
    out = env.expression_table->insert_node(node.key());
    return 0;
}

// The object bound to the alias; an alias bound to nothing stays as it is.
uint32_t QOP_ALIAS_ACCESS::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                       TLM1_EXPRESSION& out) const
{
    if (const uint32_t object = object_value(node, env))
        out = env.expression_table->make_leaf(&qop_object_access, object);
    return 0;
}

// The name alone: the prefix is dropped.
uint32_t QOP_SYMBOL_AND_EXPR_ACCESS::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                                 TLM1_EXPRESSION& out) const
{
    return first_word_access(this, node, env, out);
}

// The one object of the contents the access reaches; any other count is
// reported and leaves the node out as it was.
uint32_t QOP_INTERFACE_ACCESS::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                           TLM1_EXPRESSION& out) const
{
    uint32_t errors = 0;
    const TLM0_INTERFACE* contents = reached_contents(node, env, errors);
    if (contents == nullptr)
        return errors;
    const uint32_t count = contents->objects().nb_cur();
    if (count == 1) {
        out = env.expression_table->make_leaf(&qop_object_access, *contents->objects().element(1));
        return 0;
    }
    const std::string text = node_text(env, node);
    return report(count > 1 ? msg::VER_cardinality_too_high : msg::VER_cardinality_too_small,
                  cardinality_text(static_cast<int32_t>(count)).c_str(), text.c_str(), 1);
}

TLM1_VARIABLE* QOP_VARIABLE_ACCESS::find_object_variable(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env)
{
    uint32_t holder = 0, errors = 0;
    return find_variable_and_holder(node, env, holder, errors);
}

// A failure replaced in its reliability data stands for its replacement
// expression, instantiated for the object of the access -- unless the access
// is the target being defined, or the failure is the one being replaced.
// Otherwise the access names the holder of the variable; the parameters of a
// reliability model become parameter accesses, and its attributes stay as
// they are.
uint32_t QOP_VARIABLE_ACCESS::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                          TLM1_EXPRESSION& out) const
{
    uint32_t holder = 0, errors = 0;
    const TLM1_VARIABLE* variable = find_variable_and_holder(node, env, holder, errors);
    if (variable == nullptr)
        return errors + report(msg::VER_not_a_variable_access, node_text(env, node).c_str());
    TAB& table = *env.expression_table;
    const uint32_t replacement = replaced_failure(*variable);
    if (replacement != 0 && variable != variable_being_replaced.variable && !env.defining_access) {
        if (variable_being_replaced.variable != nullptr)
            return report(msg::INST_replace_a_replacement_var, name_text(env, variable->name),
                          name_text(env, holder), name_text(env, variable_being_replaced.variable->name),
                          name_text(env, variable_being_replaced.holder));
        const SCOPED_VALUE<REPLACED_VARIABLE> replacing(variable_being_replaced, {variable, holder});
        const SCOPED_VALUE<TLM1_OBJECT*> current(env.current_object);
        if (node.key().w2 != 0)
            env.current_object = object_named(env, holder);
        return instantiate_operand(table.node(replacement), env, out);
    }
    switch (variable->role) {
    case ROLE_FIAB_MODEL_BUILT_IN:
        out = table.make_leaf(&qop_param_access,
                              fiab_parameter_code(name_text(env, variable->name), !env.defining_access));
        return 0;
    case ROLE_FIAB_MODEL_ATTRIBUTE:
        out = node;
        return 0;
    default:
        out = table.make_access(this, variable->name, table.make_leaf(&qop_object_access, holder).index());
        return 0;
    }
}

// The unknown of an equation: its variable instantiated as a target, then
// entered once in the environment's term list.
uint32_t QOP_UNKNOWN_ACCESS::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                         TLM1_EXPRESSION& out) const
{
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, msg::INST_in_unknown_instanciation,
                                        node_text(env, node).c_str());
    uint32_t errors = 0;
    {
        const SCOPED_VALUE<uint8_t> defining(env.defining_access, 1);
        errors = QOP_WITH_ONE_EXPR::instantiate(node, env, out);
    }
    if (errors != 0 || !out)
        return errors;
    const uint32_t unknown = env.expression_table->index_of(out);
    for (uint32_t i = 1; i <= env.terms.nb_cur(); ++i)
        if (env.terms.element(i)->unknown == unknown)
            return 0;
    env.terms.add(TLM1_LINEAR_TERM{unknown, 0, 0});
    return 0;
}

// ---------------------------------------------------------------- one operand

uint32_t QOP_WITH_ONE_EXPR::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                        TLM1_EXPRESSION& out) const
{
    TLM1_EXPRESSION operand;
    const uint32_t errors = instantiate_operand(node.operand1(), env, operand);
    out = env.expression_table->make_unary(this, operand);
    return errors;
}

// The laws keep the one-operand form: their law is their operator.
TLM1_INHERITED(QOP_REAL_RND_FCT, QOP_UNARY_COMPUTATION, instantiate)

// FAILURE(o): (f = true) joined by OR over the failures f of o, WORKING(o):
// (f = false) joined by AND; the last failure of the table leftmost.
uint32_t QOP_EXPAND_ON_OBJECT_FAILURE::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                                   TLM1_EXPRESSION& out) const
{
    TAB& table = *env.expression_table;
    const TLM1_EXPRESSION operand = node.operand1();
    const uint32_t owner_name = operand ? operand.object_value(env) : 0;
    const TLM1_OBJECT* owner = operand ? object_named(env, owner_name) : env.current_object;
    if (owner == nullptr)
        return report(msg::VER_object_not_defined,
                      owner_name != 0 ? name_text(env, owner_name) : node_text(env, node).c_str());
    const uint32_t owner_access =
        owner->name != 0 ? table.make_leaf(&qop_object_access, owner->name).index() : 0;
    const TLM1_EXPRESSION as_failed = table.make_boolean_constant(negated() ? 1 : 0);
    uint32_t errors = 0;
    TLM1_EXPRESSION accumulated;
    HTABLE_ITERATOR<TLM1_VARIABLE> it(&owner->variables);
    while (it.next() != 0) {
        const TLM1_VARIABLE* failure = it.current();
        if (failure->kind != VARIABLE_FAILURE)
            continue;
        const TLM1_EXPRESSION access = table.make_access(&qop_variable_access, failure->name, owner_access);
        TLM1_EXPRESSION instantiated;
        errors += instantiate_operand(access, env, instantiated);
        const TLM1_EXPRESSION term = table.make_binary(&qop_boolean_equal, instantiated, as_failed);
        accumulated = accumulated ? table.make_binary(combining_operator(), term, accumulated) : term;
    }
    out = accumulated ? accumulated : table.make_boolean_constant(negated() ? 0 : 1);
    return errors;
}

// The number of objects of the interface contents.
uint32_t QOP_CARDINAL::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                   TLM1_EXPRESSION& out) const
{
    uint32_t errors = 0;
    const TLM1_EXPRESSION access = node.operand1();
    if (const TLM0_INTERFACE* contents = access ? reached_contents(access, env, errors) : nullptr)
        out = env.expression_table->make_integer_constant(static_cast<int32_t>(contents->objects().nb_cur()));
    return errors;
}

// ---------------------------------------------------------------- two operands

uint32_t QOP_WITH_TWO_EXPRS::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                         TLM1_EXPRESSION& out) const
{
    TAB& table = *env.expression_table;
    const QOP_WITH_TWO_EXPRS* view = as_two_operands();
    return instantiate_chain(node, env, out,
                             [&](const TLM1_EXPRESSION&, const TLM1_EXPRESSION& a, const TLM1_EXPRESSION& b) {
                                 return table.make_binary(view, a, b);
                             });
}

uint32_t QOP_BINARY_COMPUTATION::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                             TLM1_EXPRESSION& out) const
{
    return QOP_WITH_TWO_EXPRS::instantiate(node, env, out);
}

// An item that gives no node drops out of the list.
uint32_t QOP_SEPARATION::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                     TLM1_EXPRESSION& out) const
{
    TAB& table = *env.expression_table;
    return instantiate_chain(node, env, out,
                             [&](const TLM1_EXPRESSION&, const TLM1_EXPRESSION& a, const TLM1_EXPRESSION& b) {
                                 return !a ? b : !b ? a : table.make_binary(this, a, b);
                             });
}

// The target is instantiated as a definition: a replaced failure stays itself there.
uint32_t QOP_ASSIGNATION::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                      TLM1_EXPRESSION& out) const
{
    TLM1_EXPRESSION target, value;
    uint32_t errors = 0;
    {
        const SCOPED_VALUE<uint8_t> defining(env.defining_access, 1);
        errors += instantiate_operand(node.operand1(), env, target);
    }
    errors += instantiate_operand(node.operand2(), env, value);
    out = env.expression_table->make_binary(this, target, value);
    return errors;
}

// The expression instantiated for the object of the context; the context
// itself disappears.
uint32_t QOP_CONTEXT::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                  TLM1_EXPRESSION& out) const
{
    TLM1_EXPRESSION object;
    uint32_t errors = instantiate_operand(node.operand1(), env, object);
    const SCOPED_VALUE<TLM1_OBJECT*> current(env.current_object);
    env.current_object = object ? object_named(env, object.object_value(env)) : nullptr;
    errors += instantiate_operand(node.operand2(), env, out);
    return errors;
}

// Whether the object is of the set's type, or among the objects of the
// interface contents the set reaches.
uint32_t QOP_INCLUDED_IN::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                      TLM1_EXPRESSION& out) const
{
    const TLM1_EXPRESSION element = node.operand1();
    const TLM1_EXPRESSION set = node.operand2();
    const uint32_t name = element.object_value(env);
    const TLM1_OBJECT* object = object_named(env, name);
    if (object == nullptr)
        return report(msg::VER_object_not_defined,
                      name != 0 ? name_text(env, name) : node_text(env, element).c_str());
    bool included = false;
    if (set.op().access_kind() != ACCESS_INTERFACE)
        included = object->is_of_type(env.tables(), set.object_type(env));
    else {
        uint32_t errors = 0;
        const TLM0_INTERFACE* contents = reached_contents(set, env, errors);
        if (contents == nullptr)
            return errors;
        included = contents->holds(name);
    }
    out = env.expression_table->make_boolean_constant(included ? 1 : 0);
    return 0;
}

// ---------------------------------------------------------------- symbol and expression

uint32_t QOP_FORMAT::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                 TLM1_EXPRESSION& out) const
{
    TLM1_EXPRESSION arguments;
    const uint32_t errors = instantiate_operand(node.operand2(), env, arguments);
    out = env.expression_table->make_access(this, node.key().w1, env.expression_table->index_of(arguments));
    return errors;
}

// ---------------------------------------------------------------- quantifiers

// The body instantiated for each combination of the bindings that the prefix
// enumerates, the instances without errors joined from the left; the result
// counts every error reported meanwhile.
uint32_t QOP_ALIAS_AND_EXPR::instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                         TLM1_EXPRESSION& out) const
{
    TAB& table = *env.expression_table;
    const uint32_t errors_before = main_catalogue.error_count;
    TLM1_EXPRESSION accumulated;
    uint32_t at_least = 0;
    {
        const LEVEL_GUARD level(env);
        env.next_level();
        node.operand1().enumerate(env, at_least);
        const TLM1_OPERATOR* combining = at_least != 0 ? &qop_bool_separation : combining_operator();
        // Without a binding of its own level the prefix enumerated nothing:
        // advancing would move the bindings of an enclosing level.
        const TLM1_BINDING* top = env.top_binding();
        const bool bound = top != nullptr && top->level == env.level;
        while (bound && env.next_combination() != 0) {
            TLM1_EXPRESSION body;
            if (instantiate_operand(node.operand2(), env, body) != 0 || !body)
                continue;
            accumulated = accumulated ? table.make_binary(combining, accumulated, body) : body;
        }
        if (!accumulated)
            accumulated = empty_value(env);
    }
    if (at_least != 0) {
        TLM1_EXPRESSION k;
        instantiate_operand(table.node(at_least), env, k);
        out = table.make_binary(&qop_within, k ? k : table.integer_zero_node(), accumulated);
    } else if (const TLM1_OPERATOR* extremum = list_extremum(id());
               extremum != nullptr && accumulated.key().op == qop_free_separation_id) {
        out = table.make_unary(extremum, accumulated);
    } else if (accumulated) {
        out = accumulated;
    }
    return main_catalogue.error_count - errors_before;
}

// ---------------------------------------------------------------- enumeration

// Declares the alias; its candidates are the objects of the set, or, for the
// second set of a product, collected from the set each time the first advances.
uint32_t QOP_ALIAS_CREATION::enumerate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                       uint32_t&) const
{
    env.declare_name(node.key().w1);
    const TLM1_EXPRESSION set = node.operand2();
    if (env.product_flag) {
        if (TLM0_VALUE_RECORD* record = env.current_values())
            record->source = env.expression_table->index_of(set);
        return 0;
    }
    return set ? set.collect_bindings(env) : 0;
}

uint32_t QOP_K_OUT_OF_N::enumerate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                   uint32_t& at_least) const
{
    at_least = node.key().w1;
    return node.operand2().enumerate(env, at_least);
}

uint32_t QOP_GEN_CARTESIAN_PRODUCT::enumerate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                              uint32_t& at_least) const
{
    uint32_t count = node.operand1().enumerate(env, at_least);
    const SCOPED_VALUE<uint8_t> product(env.product_flag, 1);
    count += node.operand2().enumerate(env, at_least);
    return count;
}

// The objects of the contents, when they exist.
uint32_t QOP_INTERFACE_ACCESS::collect_bindings(const TLM1_EXPRESSION& node,
                                                TLM0_INST_ENVIRONNEMENT& env) const
{
    TLM0_VALUE_RECORD* record = env.current_values();
    const TLM0_INTERFACE* contents = interface_objects(node, env);
    if (record == nullptr || contents == nullptr)
        return 0;
    for (uint32_t i = 1; i <= contents->objects().nb_cur(); ++i)
        record->candidates.add(*contents->objects().element(i));
    return 0;
}

// The objects of the type: among the set's candidates, or among every object
// (those destroyed by a running algorithm left out).
uint32_t QOP_OF_TYPE::collect_bindings(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env) const
{
    const TLM1_EXPRESSION set = node.operand1();
    const uint32_t count = set ? set.collect_bindings(env) : 0;
    TLM0_VALUE_RECORD* record = env.current_values();
    if (record == nullptr)
        return count;
    const TLM1_EXPRESSION type_access = node.operand2();
    const uint32_t type = type_access ? type_access.object_type(env) : 0;
    BLOCTAB<uint32_t> kept{4};
    if (!set) {
        if (env.object_table == nullptr)
            return count;
        env.object_table->for_each_live([&](const TLM1_OBJECT& object) {
            if (object.is_of_type(env.tables(), type))
                kept.add(object.name);
        });
    } else if (type_access) {
        for (uint32_t i = 1; i <= record->candidates.nb_cur(); ++i) {
            const uint32_t name = *record->candidates.element(i);
            const TLM1_OBJECT* object = object_named(env, name);
            if (object != nullptr && object->is_of_type(env.tables(), type))
                kept.add(name);
        }
    } else {
        return count;
    }
    record->candidates.truncate(0);
    for (uint32_t i = 1; i <= kept.nb_cur(); ++i)
        record->candidates.add(*kept.element(i));
    return count;
}

// The set's objects, filtered by the condition when the binding advances.
// The condition goes to the binding whose candidates are being collected (the
// one at the enumeration position while a later set is collected again).
uint32_t QOP_VERIFYING::collect_bindings(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env) const
{
    const uint32_t count = node.operand1().collect_bindings(env);
    const uint32_t i = env.enumeration_position != 0 ? env.enumeration_position : env.binding_count();
    if (i >= 1 && i <= env.binding_count())
        env.bindings.element(i)->condition = env.expression_table->index_of(node.operand2());
    return count;
}

// ---------------------------------------------------------------- list reduction

// Every item reduced, from the last to the first; the rebuilt list nests to
// the right.  True when every item has a value.
bool QOP_SEPARATION::reduce_list(TLM1_ENVIRONNEMENT& env, const TLM1_EXPRESSION& node,
                                 TLM1_EXPRESSION& out) const
{
    TAB& table = *env.expression_table;
    std::vector<TLM1_LIST_ENTRY> items;
    flatten_expression_list(node, items);
    bool all = true;
    for (size_t k = items.size(); k-- > 0;) {
        const TLM1_EXPRESSION item = items[k].node;
        uint32_t index = table.index_of(item);
        all = item.constant_value(env, index) && all;
        const TLM1_EXPRESSION reduced = index != 0 ? table.node(index) : item;
        out = k + 1 == items.size() ? reduced : table.make_binary(this, reduced, out);
    }
    return all;
}
