// The instantiation of a failure's reliability data for a study: its
// condition and the parameters of its model uses, reduced in the
// instantiation environment of the failure's object.
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/fiab_instantiation.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/variable_messages.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM_FIAB_MODEL_USE& use)
{
    const MESSAGE_CONTEXT_GUARD context(
        main_catalogue, use.position.file != 0 ? env.name_table->text(use.position.file) : "",
        use.position.line, msg::INST_in_model_instanciation, fiab_model_keyword(use.kind));
    uint32_t errors = 0;
    for (uint32_t code = 1; code <= FIAB_LAST_PARAMETER; ++code) {
        uint32_t& parameter = use.parameters[code];
        if (parameter == 0)
            continue;
        errors += env.reduce_node(parameter);
        if (errors == 0 && parameter != 0) {
            uint32_t literal = parameter;
            if (env.expression_table->node(parameter).constant_value(env, literal) && literal != 0)
                parameter = literal;
        }
    }
    return errors;
}

uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM_FIAB_DATA& data, uint32_t failure_name)
{
    uint32_t errors = 0;
    // The condition is resolved from its verified stage (the node read when
    // it was not verified).
    DEFERRED_EXPRESSION& condition = data.condition_stages();
    if (condition.resolved == 0)
        condition.resolved = condition.verified != 0 ? condition.verified : condition.read;
    if (condition.resolved != 0) {
        errors +=
            env.instantiate_expression(failure_name != 0 ? env.name_table->text(failure_name) : "",
                                       data.position(), condition.resolved, msg::INST_op_name_condition);
        if (env.reduce && condition.resolved == env.expression_table->false_node().index())
            data.model_uses.truncate(0);
    }
    for (uint32_t i = 1; i <= data.model_uses.nb_cur(); ++i)
        errors += instantiate(env, *data.model_uses.element(i));
    return errors;
}
