// The stages of a study: the condition of each stage-order entry reduced for
// the study, and the entry's level-0 stage record.
#include "level1/inst/stage_instantiation.h"
#include "level0/engine/tlm_compiled.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/inst_members.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/tlm_stage.h"
#include "operators/op_compilation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// The stage's own condition is worked on in place: instantiate_deferred receives the
// DEFERRED_EXPRESSION, and its errors are added to error_count. A stage without a read condition
// skips all of this and only changes state.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM_STAGE& stage)
{
    // Starting again from zero keeps a second instantiation of the same stage from adding to the
    // errors of the first.
    stage.error_count = 0;
    if (stage.condition.read != 0) {
        const SYMBOL_TAB& names = *env.name_table;
        const char* owner = stage.first_name() != 0 ? names.text(stage.first_name()) : "";
        const MESSAGE_CONTEXT_GUARD context(main_catalogue,
                                            stage.position.file != 0 ? names.text(stage.position.file) : "",
                                            stage.position.line, msg::INST_in_stage_instanciation, owner);
        stage.error_count += instantiate_item(env, [&] {
            return instantiate_deferred(env, stage.condition, owner, stage.position,
                                        msg::INST_condition_keyword);
        });
    }
    // The state moves on even when the condition gave errors, so a caller has to look at the
    // returned count, not at the state, to know whether the reduction succeeded.
    stage.state = STAGE_INSTANTIATED;
    return stage.error_count;
}

uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM_STAGE& stage)
{
    if (env.level0_tables == nullptr)
        return 0;
    const uint32_t before = main_catalogue.error_count;
    TLM0_STAGE record;
    // Tables of this kind count from 1, and nb_cur() is itself a valid index.
    for (uint32_t i = 1; i <= stage.names.nb_cur(); ++i)
        record.names.push_back(*stage.names.element(i));
    record.label = stage.label;
    // Only the resolved condition is compiled, with no fallback to an earlier stage, so an entry
    // emitted before its instantiation gets a record without condition.
    if (stage.condition.resolved != 0)
        record.condition = expression_to_level0(env.expression_table->node(stage.condition.resolved), env);
    env.level0_tables->stages.push_back(std::move(record));
    return errors_since(before);
}
