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
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm1_rule.h"
#include "operators/expression_list.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The unit that registers the messages reported here is linked with this one.
__attribute__((used)) const MESSAGE_ROW* const registered_rows = rule_message_rows;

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
                          DEFERRED_EXPRESSION& part, const char* keyword_key)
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

uint32_t TLM1_TRANSITION::instantiate(TLM0_INST_ENVIRONNEMENT& env, uint32_t& condition)
{
    const SYMBOL_TAB& names = *env.name_table;
    MESSAGE_CONTEXT_GUARD context(main_catalogue, MESSAGE_KEY("INST_in_transition_instanciation"),
                                  names.text(name));
    uint32_t errors = reduce_part(env, law_parameter_);
    if (resolved(law_parameter_))
        errors += check_law_parameters(env, law_code_, law_parameter_.resolved);

    begin_resolution(action_);
    REWRITER make{*env.expression_table};
    if (kind_ == TRANSITION_UNAVAILABILITY)
        kind_ = TRANSITION_FAILURE;
    if (kind_ == TRANSITION_FAILURE && is_failure_variable(env, name)) {
        const uint32_t failure = make.access(name);
        condition = make.join(qop_boolean_and, make.equals(failure, false), condition);
        action_.resolved = make.join(qop_action_separation, make.assigns(failure, true), action_.resolved);
    } else if (kind_ == TRANSITION_REPAIR && repaired_.nb_cur() != 0) {
        uint32_t repairs = 0;
        uint32_t test = 0;
        for (uint32_t i = 1; i <= repaired_.nb_cur(); ++i) {
            const uint32_t failure = make.access(*repaired_.element(i));
            repairs = make.join(qop_action_separation, make.assigns(failure, false), repairs);
            test = make.join(qop_boolean_or, make.equals(failure, true), test);
        }
        condition = make.join(qop_boolean_and, test, condition);
        action_.resolved = make.join(qop_action_separation, repairs, action_.resolved);
    }

    errors += reduce_part(env, action_);
    if (!resolved(action_))
        main_catalogue.report(MESSAGE_KEY("VER_no_action"), names.text(name));
    error_count += errors;
    return errors;
}

void TLM1_TRANSITION::take_complement(uint32_t probability)
{
    law_parameter_.resolved = probability;
    law_code_ = LAW_INSTANTANEOUS;
}

// ---------------------------------------------------------------- interaction rules

uint32_t TLM1_INTER_RULE::instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_INTER_RULE_TAB& target)
{
    SYMBOL_TAB& names = *env.name_table;
    const uint32_t errors_before = main_catalogue.error_count;
    MESSAGE_CONTEXT_GUARD context(main_catalogue, MESSAGE_KEY("INST_in_inter_rule_instanciation"),
                                  names.text(name_id()));
    saved_level_ = env.level;
    const BINDING_LEVEL_GUARD restore(env, saved_level_);
    env.next_level();

    DEFERRED_EXPRESSION given = given_;
    begin_resolution(given);
    bool more = true;
    if (given.resolved != 0) {
        uint32_t at_least = 0;
        env.expression_table->node(given.resolved).enumerate(env, at_least);
        more = env.next_combination() != 0;
    }
    while (more) {
        TLM1_INTER_RULE copy(*this);
        if (given.resolved != 0) {
            copy.make_unique_name(names);
            copy.given_ = {};
        }
        copy.instantiate_parts(env, target.nb_cur() + 1);
        if (resolved(copy.then_))
            target.add(copy);
        more = given.resolved != 0 && env.next_combination() != 0;
    }
    return main_catalogue.error_count - errors_before;
}

uint32_t TLM1_INTER_RULE::instantiate_parts(TLM0_INST_ENVIRONNEMENT& env, uint32_t context_pushed)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule = names.text(name_id());
    std::optional<MESSAGE_CONTEXT_GUARD> context;
    if (context_pushed == 0)
        context.emplace(main_catalogue, MESSAGE_KEY("INST_in_inter_rule_instanciation"), rule);

    // What is known of the condition once reduced.
    enum { NONE, UNKNOWN, FALSE } known = NONE;
    uint32_t errors = instantiate_part(env, rule, *this, condition_, "INST_op_name_condition");
    const TLM1_EXPRESSION_TAB& table = *env.expression_table;
    if (resolved(condition_)) {
        if (env.reduce && condition_.resolved == table.true_node().index())
            condition_ = {};
        else
            known = condition_.resolved == table.false_node().index() ? FALSE : UNKNOWN;
    }
    if (known != FALSE)
        errors += instantiate_part(env, rule, *this, then_, "INST_op_name_then");
    else
        then_ = {};
    if (known != NONE)
        errors += instantiate_part(env, rule, *this, else_, "INST_op_name_else");
    else
        else_ = {};
    if (resolved(condition_) && !resolved(then_) && resolved(else_)) {
        then_ = else_;
        else_ = {};
        condition_ = {
            0, 0,
            env.expression_table->make_unary(&qop_boolean_not, table.node(condition_.resolved)).index()};
    }
    return errors;
}

// ---------------------------------------------------------------- occurrence rules

uint32_t TLM1_OCCUR_RULE::instantiate(TLM0_INST_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule = names.text(name_id());
    MESSAGE_CONTEXT_GUARD context(main_catalogue, MESSAGE_KEY("INST_in_occur_rule_instanciation"),
                                  name_id() != 0 ? rule : "\"\"");
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    begin_resolution(condition_);
    uint32_t sum = 0; // of the probabilities before a complement
    for (uint32_t p = 1; p <= transitions_.nb_cur(); ++p) {
        TLM1_TRANSITION& transition = *transitions_.element(p);
        const uint32_t errors = transition.instantiate(env, condition_.resolved);
        error_count += errors;
        if (errors != 0 || complement_ == 0)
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
            transition.take_complement(complement.resolved);
        }
    }
    if (resolved(condition_)) {
        error_count += env.instantiate_expression(rule, *this, condition_.resolved, "INST_op_name_condition");
        if (env.reduce && condition_.resolved == table.false_node().index())
            transitions_.clear();
    }
    return error_count;
}
