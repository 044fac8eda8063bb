// The control of a stage-order entry: its condition, verified once as a
// boolean expression.
#include "level1/check/tlm_stage_verify.h"

#include "level1/check/tlm1_environment.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/tlm_stage.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// Puts the condition of one stage-order entry through env.verify_expression and marks the entry as
// controlled whether or not errors were found, so the work is done once.
uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM_STAGE& stage)
{
    // Cleared before the state is tested: a second call returns 0 and leaves 0 in the entry, so
    // the errors must be taken from the first call.
    stage.error_count = 0;
    if (stage.state == STAGE_CONTROLLED)
        return 0;
    const FILE_READ_ELT& position = stage.position;
    DEFERRED_EXPRESSION& condition = stage.condition;
    if (condition.read != 0) {
        const SYMBOL_TAB& names = *env.name_table;
        const char* owner = stage.first_name() != 0 ? names.text(stage.first_name()) : "";
        const MESSAGE_CONTEXT_GUARD context(main_catalogue,
                                            position.file != 0 ? names.text(position.file) : "",
                                            position.line, msg::VER_in_stage_control, owner);
        // verify_expression replaces the node it is given, so it works on the verified stage and
        // the node read stays as it was.
        condition.verified = condition.read;
        stage.error_count += env.verify_expression(owner, position, condition.verified,
                                                   msg::INST_condition_keyword, DOMAIN_BOOLEAN, 0);
    }
    stage.state = STAGE_CONTROLLED;
    return stage.error_count;
}
