// The control of a stage-order entry: its condition, verified once as a
// boolean expression.
#include "level1/check/tlm1_environment.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/tlm_stage.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The messages reported here are registered by the unit of their table:
// this reference links it into every program that links this unit.
__attribute__((used)) const MESSAGE_ROW* const messages_of_this_unit = rule_message_rows;

} // namespace

uint32_t TLM_STAGE::control(TLM1_VERIF_ENVIRONNEMENT& env)
{
    error_count = 0;
    if (state == STAGE_CONTROLLED)
        return 0;
    if (condition.read != 0) {
        const SYMBOL_TAB& names = *env.name_table;
        const char* owner = first_name() != 0 ? names.text(first_name()) : "";
        const MESSAGE_CONTEXT_GUARD context(main_catalogue,
                                            position.file != 0 ? names.text(position.file) : "",
                                            position.line, MESSAGE_KEY("VER_in_stage_control"), owner);
        condition.verified = condition.read;
        error_count += env.verify_expression(owner, position, condition.verified, "INST_condition_keyword",
                                             DOMAIN_BOOLEAN, 0);
    }
    state = STAGE_CONTROLLED;
    return error_count;
}
