/*
 * Compiles one expression node through its operator: a result of 0 means the first operand already
 * is the instruction's number, while another count appends one load instruction picked by that
 * count.
 */
#include "level1/inst/level0_emission.h"

#include "level0/engine/tlm_compiled.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "operators/tlm1_operator.h"

uint32_t level0_instruction(TLM0_INST_ENVIRONNEMENT& env, uint32_t node)
{
    const TLM1_EXPRESSION expression = env.expression_table->node(node);
    TLM_OPERAND operand;
    const uint32_t loaded = expression.op().compile(expression, env, operand);
    if (loaded == 0)
        return operand.first();
    const uint16_t load = loaded == 1 ? 0 : loaded == 2 ? 11 : loaded == 3 ? 31 : 60;
    return env.level0_tables->instructions.add(TLM_EXPR(load, &operand));
}
