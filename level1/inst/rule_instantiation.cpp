// The instantiation of rules and transitions for one object: each part of a
// copy is resolved from its verified stage (the stage read for a part built
// already in verified form, such as the rules of a configuration) into its
// resolved stage, in the instantiation environment whose current object is
// the object being instantiated.  Interaction rules enumerate the values
// their GIVEN part binds and give one copy per combination; occurrence rules
// are resolved in place, their failure and repair transitions adding their
// tests to the rule's condition and their assignments to their actions.
#include <optional>
#include <vector>

#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/transition_verify.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/rule_instantiation.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm1_rule.h"
#include "operators/expression_list.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The node a part is resolved from: its verified stage, else the node read.
void begin_resolution(DEFERRED_EXPRESSION& part)
{
    if (part.resolved == 0)
        part.resolved = part.verified != 0 ? part.verified : part.read;
}

// A part of a copy that is resolved: kept in its resolved stage, or cleared.
bool resolved(const DEFERRED_EXPRESSION& part) { return part.resolved != 0; }

// Reduces a resolved part without message context (folded when the
// environment folds constants).  Returns the errors.
uint32_t reduce_part(TLM0_INST_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& part)
{
    begin_resolution(part);
    if (part.resolved == 0)
        return 0;
    const uint32_t errors = env.reduce_node(part.resolved);
    if (env.reduce && part.resolved != 0)
        fold_deferred(env, part);
    return errors;
}

// Reduces a part under the context of its keyword and of the rule.
uint32_t instantiate_part(TLM0_INST_ENVIRONNEMENT& env, const char* owner, const FILE_READ_ELT& position,
                          DEFERRED_EXPRESSION& part, MESSAGE_NAME keyword_key)
{
    begin_resolution(part);
    return part.resolved != 0 ? env.instantiate_expression(owner, position, part.resolved, keyword_key) : 0;
}

// Gives the environment back at a binding level on every path out.
class BINDING_LEVEL_GUARD {
public:
    BINDING_LEVEL_GUARD(TLM0_INST_ENVIRONNEMENT& env, uint32_t level) : env_(env), level_(level) {}
    ~BINDING_LEVEL_GUARD() { env_.pop_to_level(level_); }
    BINDING_LEVEL_GUARD(const BINDING_LEVEL_GUARD&) = delete;
    BINDING_LEVEL_GUARD& operator=(const BINDING_LEVEL_GUARD&) = delete;

private:
    TLM0_INST_ENVIRONNEMENT& env_;
    uint32_t level_;
};

// The node builders of the failure and repair rewritings, in the
// environment's table.
struct REWRITER {
    TLM1_EXPRESSION_TAB& table;

    uint32_t binary(const TLM1_OPERATOR& op, uint32_t left, uint32_t right)
    {
        return table.make_binary(&op, table.node(left), table.node(right)).index();
    }
    // `part` when there is no `rest`, else op(part, rest).
    uint32_t join(const TLM1_OPERATOR& op, uint32_t part, uint32_t rest)
    {
        return rest != 0 ? binary(op, part, rest) : part;
    }
    uint32_t access(uint32_t variable) { return table.find_variable_access(variable, 0); }
    uint32_t equals(uint32_t access, bool value)
    {
        return binary(qop_boolean_equal, access,
                      value ? table.true_node().index() : table.false_node().index());
    }
    uint32_t assigns(uint32_t access, bool value)
    {
        return binary(qop_assignation, access,
                      value ? table.true_node().index() : table.false_node().index());
    }
};

// The law parameter values that are known, by domain, for the law's checks.
uint32_t check_law_parameters(TLM0_INST_ENVIRONNEMENT& env, uint32_t law_code, uint32_t parameters)
{
    std::vector<TLM1_LIST_ENTRY> entries;
    evaluate_expression_list(env.expression_table->node(parameters), entries, env);
    std::vector<LAW_VALUE> values;
    values.reserve(entries.size());
    for (const TLM1_LIST_ENTRY& entry : entries) {
        if (entry.kind == TLM1_LIST_ENTRY::INTEGER)
            values.push_back({TLM1_LIST_ENTRY::INTEGER, static_cast<double>(entry.integer)});
        else if (entry.kind == TLM1_LIST_ENTRY::REAL)
            values.push_back({TLM1_LIST_ENTRY::REAL, entry.real});
        else
            values.push_back({0, 0.0});
    }
    return check_law_values(law_code, values.data(), static_cast<uint32_t>(values.size()));
}

} // namespace

// ---------------------------------------------------------------- transitions

uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_TRANSITION& transition, uint32_t& condition)
{
    const SYMBOL_TAB& names = *env.name_table;
    const uint32_t name = transition.name_id();
    MESSAGE_CONTEXT_GUARD context(main_catalogue, msg::INST_in_transition_instanciation, names.text(name));
    DEFERRED_EXPRESSION& law_parameter = transition.law_parameter_stages();
    DEFERRED_EXPRESSION& action = transition.action_stages();
    uint32_t errors = reduce_part(env, law_parameter);
    if (resolved(law_parameter))
        errors += check_law_parameters(env, transition.law_code(), law_parameter.resolved);

    begin_resolution(action);
    REWRITER make{*env.expression_table};
    if (transition.kind() == TRANSITION_UNAVAILABILITY)
        transition.set_kind(TRANSITION_FAILURE);
    const TLM_NAME_LIST& repaired = transition.repaired();
    if (transition.kind() == TRANSITION_FAILURE && is_failure_variable(env, name)) {
        const uint32_t failure = make.access(name);
        condition = make.join(qop_boolean_and, make.equals(failure, false), condition);
        action.resolved = make.join(qop_action_separation, make.assigns(failure, true), action.resolved);
    } else if (transition.kind() == TRANSITION_REPAIR && repaired.nb_cur() != 0) {
        uint32_t repairs = 0;
        uint32_t test = 0;
        for (uint32_t i = 1; i <= repaired.nb_cur(); ++i) {
            const uint32_t failure = make.access(*repaired.element(i));
            repairs = make.join(qop_action_separation, make.assigns(failure, false), repairs);
            test = make.join(qop_boolean_or, make.equals(failure, true), test);
        }
        condition = make.join(qop_boolean_and, test, condition);
        action.resolved = make.join(qop_action_separation, repairs, action.resolved);
    }

    errors += reduce_part(env, action);
    if (!resolved(action))
        main_catalogue.report(msg::VER_no_action, names.text(name));
    transition.error_count += errors;
    return errors;
}

void take_complement(TLM1_TRANSITION& transition, uint32_t probability)
{
    transition.law_parameter_stages().resolved = probability;
    transition.set_law_code(LAW_INSTANTANEOUS);
}

// ---------------------------------------------------------------- interaction rules

uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_INTER_RULE& rule, TLM1_INTER_RULE_TAB& target)
{
    SYMBOL_TAB& names = *env.name_table;
    const uint32_t errors_before = main_catalogue.error_count;
    MESSAGE_CONTEXT_GUARD context(main_catalogue, msg::INST_in_inter_rule_instanciation,
                                  names.text(rule.name_id()));
    rule.set_saved_level(env.level);
    const BINDING_LEVEL_GUARD restore(env, rule.saved_level());
    env.next_level();

    DEFERRED_EXPRESSION given = rule.given_stages();
    begin_resolution(given);
    bool more = true;
    if (given.resolved != 0) {
        uint32_t at_least = 0;
        env.expression_table->node(given.resolved).enumerate(env, at_least);
        more = env.next_combination() != 0;
    }
    while (more) {
        TLM1_INTER_RULE copy(rule);
        if (given.resolved != 0) {
            copy.make_unique_name(names);
            copy.given_stages() = {};
        }
        instantiate_parts(env, copy, target.nb_cur() + 1);
        if (resolved(copy.then_stages()))
            target.add(copy);
        more = given.resolved != 0 && env.next_combination() != 0;
    }
    return main_catalogue.error_count - errors_before;
}

uint32_t instantiate_parts(TLM0_INST_ENVIRONNEMENT& env, TLM1_INTER_RULE& rule, uint32_t context_pushed)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule_name = names.text(rule.name_id());
    std::optional<MESSAGE_CONTEXT_GUARD> context;
    if (context_pushed == 0)
        context.emplace(main_catalogue, msg::INST_in_inter_rule_instanciation, rule_name);

    DEFERRED_EXPRESSION& condition = rule.condition_stages();
    DEFERRED_EXPRESSION& then_part = rule.then_stages();
    DEFERRED_EXPRESSION& else_part = rule.else_stages();
    // What is known of the condition once reduced.
    enum { NONE, UNKNOWN, FALSE } known = NONE;
    uint32_t errors = instantiate_part(env, rule_name, rule, condition, msg::INST_op_name_condition);
    const TLM1_EXPRESSION_TAB& table = *env.expression_table;
    if (resolved(condition)) {
        if (env.reduce && condition.resolved == table.true_node().index())
            condition = {};
        else
            known = condition.resolved == table.false_node().index() ? FALSE : UNKNOWN;
    }
    if (known != FALSE)
        errors += instantiate_part(env, rule_name, rule, then_part, msg::INST_op_name_then);
    else
        then_part = {};
    if (known != NONE)
        errors += instantiate_part(env, rule_name, rule, else_part, msg::INST_op_name_else);
    else
        else_part = {};
    if (resolved(condition) && !resolved(then_part) && resolved(else_part)) {
        then_part = else_part;
        else_part = {};
        condition = {
            0, 0, env.expression_table->make_unary(&qop_boolean_not, table.node(condition.resolved)).index()};
    }
    return errors;
}

// ---------------------------------------------------------------- occurrence rules

uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_OCCUR_RULE& rule)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule_name = names.text(rule.name_id());
    MESSAGE_CONTEXT_GUARD context(main_catalogue, msg::INST_in_occur_rule_instanciation,
                                  rule.name_id() != 0 ? rule_name : "\"\"");
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    DEFERRED_EXPRESSION& condition = rule.condition_stages();
    BLOCTAB<TLM1_TRANSITION>& transitions = rule.transitions();
    begin_resolution(condition);
    uint32_t sum = 0; // of the probabilities before a complement
    for (uint32_t p = 1; p <= transitions.nb_cur(); ++p) {
        TLM1_TRANSITION& transition = *transitions.element(p);
        const uint32_t errors = instantiate(env, transition, condition.resolved);
        rule.error_count += errors;
        if (errors != 0 || rule.complement() == 0)
            continue;
        const uint32_t probability = transition.law_parameter_stages().resolved;
        if (probability != 0) {
            sum = sum != 0
                      ? table.make_binary(&qop_real_plus, table.node(probability), table.node(sum)).index()
                      : probability;
        } else {
            DEFERRED_EXPRESSION complement{0, 0, table.real_one_node().index()};
            if (sum != 0) {
                complement.resolved =
                    table.make_binary(&qop_real_minus, table.real_one_node(), table.node(sum)).index();
                if (env.reduce)
                    fold_deferred(env, complement);
            }
            take_complement(transition, complement.resolved);
        }
    }
    if (resolved(condition)) {
        rule.error_count +=
            env.instantiate_expression(rule_name, rule, condition.resolved, msg::INST_op_name_condition);
        if (env.reduce && condition.resolved == table.false_node().index())
            transitions.clear();
    }
    return rule.error_count;
}
