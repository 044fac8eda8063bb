// The verification of a transition, within the verification of its
// occurrence rule: the parts its kind needs, then its law parameters and its
// action, each verified under the context of the transition from the node
// read into the part's verified stage.
#include "level1/check/transition_verify.h"

#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm1_transition.h"
#include "level1/kb/tlm1_variable.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// Decides from the kind of a transition whether it needs an action, then verifies its law
// parameters and its action. The name lookups go through the current holder in env, which the
// caller must have set. Errors are added to the transition's counter, which is not cleared here.
bool is_failure_variable(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    const TLM1_VARIABLE* variable = env.find_variable(name);
    return variable != nullptr && variable->kind == VARIABLE_FAILURE;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TRANSITION& t)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* transition = names.text(t.name_id());
    MESSAGE_CONTEXT_GUARD context(main_catalogue, t.file != 0 ? names.text(t.file) : nullptr, t.line,
                                  msg::VER_in_verify_transition, transition);
    uint32_t& error_count = t.error_count;
    const TLM_NAME_LIST& repaired = t.repaired();
    // A missing INDUCING part is a warning: its report counts no error.
    bool action_needed = false;
    switch (t.kind()) {
    case TRANSITION_PLAIN:
        action_needed = true;
        break;
    case TRANSITION_FAILURE:
    case TRANSITION_UNAVAILABILITY:
        // A name that is a failure variable can do without an action; with another name the action
        // is required.
        action_needed = !is_failure_variable(env, t.name_id());
        break;
    case TRANSITION_REPAIR:
        // A repair needs an action only when it lists nothing to repair. Each listed name is
        // tested, so two wrong names give two reports; elements count from 1.
        action_needed = repaired.nb_cur() == 0;
        for (uint32_t i = 1; i <= repaired.nb_cur(); ++i)
            if (!is_failure_variable(env, *repaired.element(i)))
                error_count += main_catalogue.report(msg::VER_not_a_failure, names.text(*repaired.element(i)),
                                                     transition);
        break;
    default:
        break;
    }
    DEFERRED_EXPRESSION& action = t.action_stages();
    if (action_needed && action.read == 0)
        error_count += main_catalogue.report(msg::VER_action_forgotten, transition);
    if (t.kind() == TRANSITION_UNAVAILABILITY && t.law_code() != LAW_INSTANTANEOUS)
        error_count += main_catalogue.report(msg::VER_indispo_not_instaneous, transition);

    DEFERRED_EXPRESSION& law_parameter = t.law_parameter_stages();
    // Starts again from the node read, so a repeated verification does not work on its own earlier
    // result; without a parameter the verified stage becomes 0.
    law_parameter.verified = law_parameter.read;
    if (law_parameter.read != 0) {
        DYNTAB<uint32_t> law_domains;
        const bool repeat = law_parameter_domains(t.law_code(), law_domains);
        // A law may give no domains, so the table is made for at least one entry and then stays
        // empty.
        BLOCTAB<uint32_t> domains(law_domains.nb() != 0 ? law_domains.nb() : 1);
        for (uint32_t i = 1; i <= law_domains.nb(); ++i)
            domains.add(law_domains.item(i));
        error_count += verify_function_call(env, transition, t, law_parameter.verified, msg::INST_op_name_law,
                                            domains, repeat, 1);
    }
    // Cleared first, so that a transition without an action keeps no verified node from before. An
    // action that is present is verified even when the kind does not need it.
    action.verified = 0;
    if (action.read != 0)
        error_count += verify_deferred(env, action, transition, t, msg::INST_op_name_action, 0, 1);
    return error_count;
}
