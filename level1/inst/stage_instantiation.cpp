// The stages of a study: the condition of each stage-order entry reduced for
// the study, and the entry's level-0 stage record.
#include "level0/engine/tlm_compiled.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/inst_members.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm_stage.h"
#include "operators/op_compilation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The messages reported here are registered by the unit of their table:
// this reference links it into every program that links this unit.
__attribute__((used)) const MESSAGE_ROW* const messages_of_this_unit = rule_message_rows;

} // namespace

uint32_t TLM_STAGE::instantiate(TLM0_INST_ENVIRONNEMENT& env)
{
    error_count = 0;
    if (condition.read != 0) {
        const SYMBOL_TAB& names = *env.name_table;
        const char* owner = first_name() != 0 ? names.text(first_name()) : "";
        const MESSAGE_CONTEXT_GUARD context(main_catalogue,
                                            position.file != 0 ? names.text(position.file) : "",
                                            position.line, MESSAGE_KEY("INST_in_stage_instanciation"), owner);
        error_count += instantiate_item(env, [&] {
            return instantiate_deferred(env, condition, owner, position, "INST_condition_keyword");
        });
    }
    state = STAGE_INSTANTIATED;
    return error_count;
}

uint32_t TLM_STAGE::emit_level0(TLM0_INST_ENVIRONNEMENT& env) const
{
    if (env.level0_tables == nullptr)
        return 0;
    const uint32_t before = main_catalogue.error_count;
    TLM0_STAGE record;
    for (uint32_t i = 1; i <= names.nb_cur(); ++i)
        record.names.push_back(*names.element(i));
    record.label = label;
    if (condition.resolved != 0)
        record.condition = expression_to_level0(env.expression_table->node(condition.resolved), env);
    env.level0_tables->stages.push_back(std::move(record));
    return errors_since(before);
}
