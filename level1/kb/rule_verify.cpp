// The verification of rules: the group-and-condition head shared with
// reliability data, interaction rules and occurrence rules.  Each part is
// verified under the context of its rule from the node it was read as, and
// the verified node goes into the part's verified stage: a rule verified
// again meets the nodes it was read as, and the instantiation finds the
// verified ones.  What a rule changes in the environment is given back on
// every path out of its verification.
#include "level1/check/tlm1_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm1_rule.h"
#include "operators/tlm1_operator.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The unit that registers the messages reported here is linked with this one.
__attribute__((used)) const MESSAGE_ROW* const registered_rows = rule_message_rows;

const char* file_of(const SYMBOL_TAB& names, const FILE_READ_ELT& position)
{
    return position.file != 0 ? names.text(position.file) : nullptr;
}

// A part of a rule (none when nothing was read), verified from the node read
// into its verified stage.
uint32_t verify_part(TLM1_VERIF_ENVIRONNEMENT& env, const char* owner, const FILE_READ_ELT& position,
                     DEFERRED_EXPRESSION& part, const char* keyword_key, uint32_t expected_domain = 0)
{
    part.verified = 0;
    return part.read != 0 ? part.verify(env, owner, position, keyword_key, expected_domain, 1) : 0;
}

// Whether the law parameter is the literal 1, integer or real.
bool is_literal_one(const TLM1_EXPRESSION_TAB& expressions, uint32_t node)
{
    return node != 0 &&
           (node == expressions.integer_one_node().index() || node == expressions.real_one_node().index());
}

} // namespace

uint32_t TLM1_GROUP_COND::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* owner = names.text(name());
    uint32_t errors = 0;
    if (env.groups_used != 0 && groups_.nb_cur() == 0)
        errors += main_catalogue.report(MESSAGE_KEY("VER_group_not_written"), owner);
    errors += verify_part(env, owner, position(), condition_, "INST_op_name_condition", DOM_BOOLEAN);
    return errors;
}

uint32_t TLM1_INTER_RULE::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule = names.text(name_id());
    MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(names, *this), line,
                                  MESSAGE_KEY("VER_in_verify_inter_rule"), rule);
    if (env.stages_used != 0 && stages_.nb() == 0)
        error_count += main_catalogue.report(MESSAGE_KEY("VER_stage_not_written"), rule);

    saved_level_ = env.level;
    const TLM1_ENVIRONMENT_GUARD restore(env); // the names bound by GIVEN end with the rule
    env.next_level();
    given_.verified = given_.read;
    if (given_.read != 0)
        error_count += env.verify_binding_part(rule, *this, given_.verified, "INST_op_name_given", 1);
    error_count += TLM1_GROUP_COND::verify(env);
    error_count += verify_part(env, rule, *this, then_, "INST_op_name_then");
    if (then_.read == 0)
        error_count += main_catalogue.report(MESSAGE_KEY("VER_interaction_rule_empty"), rule);
    error_count += verify_part(env, rule, *this, else_, "INST_op_name_else");
    return error_count;
}

uint32_t TLM1_OCCUR_RULE::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule = names.text(name_id());
    MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(names, *this), line,
                                  MESSAGE_KEY("VER_in_verify_occur_rule"), name_id() != 0 ? rule : "\"\"");
    const SCOPED_VALUE<uint8_t> inside(env.in_occurrence_rule, 1);
    error_count += TLM1_GROUP_COND::verify(env);

    const uint32_t count = transitions_.nb_cur();
    const uint32_t law_kind = count != 0 ? transitions_.element(1)->law_code() : LAW_NONE;
    if (count == 0)
        error_count += main_catalogue.report(MESSAGE_KEY("VER_occurrence_rule_empty"), rule);
    else if (law_kind == LAW_INSTANTANEOUS && count == 1 && !single_instantaneous_transition) {
        if (!is_literal_one(*env.expression_table, transitions_.element(1)->law_parameter()))
            error_count += main_catalogue.report(MESSAGE_KEY("VER_not_enough_transitions"), rule);
    } else if (law_kind != LAW_NONE && law_kind != LAW_INSTANTANEOUS && count > 1)
        error_count += main_catalogue.report(MESSAGE_KEY("VER_too_much_transitions"), rule);

    complement_ = 0;
    for (uint32_t p = 1; p <= count; ++p) {
        TLM1_TRANSITION& transition = *transitions_.element(p);
        const char* transition_name = names.text(transition.name_id());
        if (transition.law_parameter() == 0) {
            if (law_kind == LAW_INSTANTANEOUS && p == count)
                complement_ = 1; // given one minus the others' probabilities when instantiated
            else
                error_count +=
                    main_catalogue.report(MESSAGE_KEY("VER_law_not_defined"), transition_name, rule);
        } else if (transition.law_code() != LAW_NONE && transition.law_code() != law_kind) {
            error_count +=
                main_catalogue.report(MESSAGE_KEY("VER_transitions_has_not_the_same_type"), transition_name,
                                      rule, law_keyword(transition.law_code()), law_keyword(law_kind));
        }
        error_count += transition.verify(env);
    }
    return error_count;
}

void TLM1_INTER_RULE::take_verification(const TLM1_INTER_RULE& verified)
{
    take_verified_stage(condition_, verified.condition_);
    take_verified_stage(given_, verified.given_);
    take_verified_stage(then_, verified.then_);
    take_verified_stage(else_, verified.else_);
}

void TLM1_OCCUR_RULE::take_verification(const TLM1_OCCUR_RULE& verified)
{
    take_verified_stage(condition_, verified.condition_);
    complement_ = verified.complement_;
    const uint32_t count = transitions_.nb_cur();
    if (verified.transitions_.nb_cur() == count)
        for (uint32_t p = 1; p <= count; ++p)
            transitions_.element(p)->take_verification(*verified.transitions_.element(p));
}
