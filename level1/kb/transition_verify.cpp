// The verification of a transition, within the verification of its
// occurrence rule: the parts its kind needs, then its law parameters and its
// action, each verified under the context of the transition from the node
// read into the part's verified stage.
#include "level1/check/tlm1_environment.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm1_transition.h"
#include "level1/kb/tlm1_variable.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The unit that registers the messages reported here is linked with this one.
__attribute__((used)) const MESSAGE_ROW* const registered_rows = rule_message_rows;

} // namespace

bool is_failure_variable(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    const TLM1_VARIABLE* variable = env.find_variable(name);
    return variable != nullptr && variable->kind == VARIABLE_FAILURE;
}

uint32_t TLM1_TRANSITION::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* transition = names.text(name);
    MESSAGE_CONTEXT_GUARD context(main_catalogue, file != 0 ? names.text(file) : nullptr, line,
                                  MESSAGE_KEY("VER_in_verify_transition"), transition);
    // A missing INDUCING part is a warning: its report counts no error.
    bool action_needed = false;
    switch (kind_) {
    case TRANSITION_PLAIN:
        action_needed = true;
        break;
    case TRANSITION_FAILURE:
    case TRANSITION_UNAVAILABILITY:
        action_needed = !is_failure_variable(env, name);
        break;
    case TRANSITION_REPAIR:
        action_needed = repaired_.nb_cur() == 0;
        for (uint32_t i = 1; i <= repaired_.nb_cur(); ++i)
            if (!is_failure_variable(env, *repaired_.element(i)))
                error_count += main_catalogue.report(MESSAGE_KEY("VER_not_a_failure"),
                                                     names.text(*repaired_.element(i)), transition);
        break;
    default:
        break;
    }
    if (action_needed && action_.read == 0)
        error_count += main_catalogue.report(MESSAGE_KEY("VER_action_forgotten"), transition);
    if (kind_ == TRANSITION_UNAVAILABILITY && law_code_ != LAW_INSTANTANEOUS)
        error_count += main_catalogue.report(MESSAGE_KEY("VER_indispo_not_instaneous"), transition);

    law_parameter_.verified = law_parameter_.read;
    if (law_parameter_.read != 0) {
        DYNTAB<uint32_t> law_domains;
        const bool repeat = law_parameter_domains(law_code_, law_domains);
        BLOCTAB<uint32_t> domains(law_domains.nb() != 0 ? law_domains.nb() : 1);
        for (uint32_t i = 1; i <= law_domains.nb(); ++i)
            domains.add(law_domains.item(i));
        error_count += verify_function_call(env, transition, *this, law_parameter_.verified,
                                            "INST_op_name_law", domains, repeat, 1);
    }
    action_.verified = 0;
    if (action_.read != 0)
        error_count += action_.verify(env, transition, *this, "INST_op_name_action", 0, 1);
    return error_count;
}

void TLM1_TRANSITION::take_verification(const TLM1_TRANSITION& verified)
{
    take_verified_stage(law_parameter_, verified.law_parameter_);
    take_verified_stage(action_, verified.action_);
}
