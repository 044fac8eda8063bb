// The verification of rules: the group-and-condition head shared with
// reliability data, interaction rules and occurrence rules.  Each part is
// verified under the context of its rule from the node it was read as, and
// the verified node goes into the part's verified stage: a rule verified
// again meets the nodes it was read as, and the instantiation finds the
// verified ones.  What a rule changes in the environment is given back on
// every path out of its verification.
#include "level1/check/rule_verify.h"

#include <utility>

#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/check/transition_verify.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm1_rule.h"
#include "operators/tlm1_operator.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

const char* file_of(const SYMBOL_TAB& names, const FILE_READ_ELT& position)
{
    return position.file != 0 ? names.text(position.file) : nullptr;
}

// A part of a rule (none when nothing was read), verified from the node read
// into its verified stage.
uint32_t verify_part(TLM1_VERIF_ENVIRONNEMENT& env, const char* owner, const FILE_READ_ELT& position,
                     DEFERRED_EXPRESSION& part, MESSAGE_NAME keyword_key, uint32_t expected_domain = 0)
{
    part.verified = 0;
    return part.read != 0 ? verify_deferred(env, part, owner, position, keyword_key, expected_domain, 1) : 0;
}

// Whether the law parameter is the literal 1, integer or real.
bool is_literal_one(const TLM1_EXPRESSION_TAB& expressions, uint32_t node)
{
    return node != 0 &&
           (node == expressions.integer_one_node().index() || node == expressions.real_one_node().index());
}

} // namespace

uint32_t verify_head(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_GROUP_COND& head)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* owner = names.text(head.name());
    uint32_t errors = 0;
    if (env.groups_used != 0 && std::as_const(head).groups().nb_cur() == 0)
        errors += main_catalogue.report(msg::VER_group_not_written, owner);
    errors += verify_part(env, owner, head.position(), head.condition_stages(), msg::INST_op_name_condition,
                          DOMAIN_BOOLEAN);
    return errors;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_INTER_RULE& r)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule = names.text(r.name_id());
    MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(names, r), r.line, msg::VER_in_verify_inter_rule,
                                  rule);
    if (env.stages_used != 0 && r.stages().nb() == 0)
        r.error_count += main_catalogue.report(msg::VER_stage_not_written, rule);

    r.set_saved_level(env.level);
    const TLM1_ENVIRONMENT_GUARD restore(env); // the names bound by GIVEN end with the rule
    env.next_level();
    DEFERRED_EXPRESSION& given = r.given_stages();
    given.verified = given.read;
    if (given.read != 0)
        r.error_count += env.verify_binding_part(rule, r, given.verified, msg::INST_op_name_given, 1);
    r.error_count += verify_head(env, r);
    r.error_count += verify_part(env, rule, r, r.then_stages(), msg::INST_op_name_then);
    if (r.then_part() == 0)
        r.error_count += main_catalogue.report(msg::VER_interaction_rule_empty, rule);
    r.error_count += verify_part(env, rule, r, r.else_stages(), msg::INST_op_name_else);
    return r.error_count;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_OCCUR_RULE& r)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule = names.text(r.name_id());
    MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(names, r), r.line, msg::VER_in_verify_occur_rule,
                                  r.name_id() != 0 ? rule : "\"\"");
    const SCOPED_VALUE<uint8_t> inside(env.in_occurrence_rule, 1);
    uint32_t& error_count = r.error_count;
    error_count += verify_head(env, r);

    BLOCTAB<TLM1_TRANSITION>& transitions = r.transitions();
    const uint32_t count = transitions.nb_cur();
    const uint32_t law_kind = count != 0 ? transitions.element(1)->law_code() : LAW_NONE;
    if (count == 0)
        error_count += main_catalogue.report(msg::VER_occurrence_rule_empty, rule);
    else if (law_kind == LAW_INSTANTANEOUS && count == 1 &&
             !TLM1_OCCUR_RULE::single_instantaneous_transition) {
        if (!is_literal_one(*env.expression_table, transitions.element(1)->law_parameter()))
            error_count += main_catalogue.report(msg::VER_not_enough_transitions, rule);
    } else if (law_kind != LAW_NONE && law_kind != LAW_INSTANTANEOUS && count > 1)
        error_count += main_catalogue.report(msg::VER_too_much_transitions, rule);

    r.set_complement(0);
    for (uint32_t p = 1; p <= count; ++p) {
        TLM1_TRANSITION& transition = *transitions.element(p);
        const char* transition_name = names.text(transition.name_id());
        if (transition.law_parameter() == 0) {
            if (law_kind == LAW_INSTANTANEOUS && p == count)
                r.set_complement(1); // given one minus the others' probabilities when instantiated
            else
                error_count += main_catalogue.report(msg::VER_law_not_defined, transition_name, rule);
        } else if (transition.law_code() != LAW_NONE && transition.law_code() != law_kind) {
            error_count +=
                main_catalogue.report(msg::VER_transitions_has_not_the_same_type, transition_name, rule,
                                      law_keyword(transition.law_code()), law_keyword(law_kind));
        }
        error_count += verify(env, transition);
    }
    return error_count;
}
