// The verification of a transition, within the verification of its
// occurrence rule: the parts its kind needs, then its law parameters and its
// action, each verified under the context of the transition (the transition
// keeps the nodes it was read as).
#include "level1/check/tlm1_environment.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm1_transition.h"
#include "level1/kb/tlm1_variable.h"
#include "support/message_catalogue.h"
#include "support/tlm_symbol.h"

namespace {

// The unit that registers the messages reported here is linked with this one.
__attribute__((used)) const MESSAGE_ROW* const registered_rows = rule_message_rows;

// Whether the name is a failure variable of the item being verified.
bool is_failure(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    const TLM1_VARIABLE* variable = env.find_variable(name);
    return variable != nullptr && variable->kind == VARIABLE_FAILURE;
}

} // namespace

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
        action_needed = !is_failure(env, name);
        break;
    case TRANSITION_REPAIR:
        action_needed = repaired_.nb_cur() == 0;
        for (uint32_t i = 1; i <= repaired_.nb_cur(); ++i)
            if (!is_failure(env, *repaired_.element(i)))
                error_count += main_catalogue.report(MESSAGE_KEY("VER_not_a_failure"),
                                                     names.text(*repaired_.element(i)), transition);
        break;
    default:
        break;
    }
    if (action_needed && action_ == 0)
        error_count += main_catalogue.report(MESSAGE_KEY("VER_action_forgotten"), transition);
    if (kind_ == TRANSITION_UNAVAILABILITY && law_code_ != LAW_INSTANTANEOUS)
        error_count += main_catalogue.report(MESSAGE_KEY("VER_indispo_not_instaneous"), transition);

    if (uint32_t parameters = law_parameter_; parameters != 0) {
        DYNTAB<uint32_t> law_domains;
        const bool repeat = law_parameter_domains(law_code_, law_domains);
        BLOCTAB<uint32_t> domains(law_domains.nb() != 0 ? law_domains.nb() : 1);
        for (uint32_t i = 1; i <= law_domains.nb(); ++i)
            domains.add(law_domains.item(i));
        error_count +=
            verify_function_call(env, transition, *this, parameters, "INST_op_name_law", domains, repeat, 1);
    }
    if (uint32_t action = action_; action != 0)
        error_count += env.verify_expression(transition, *this, action, "INST_op_name_action", 0, 1);
    return error_count;
}
