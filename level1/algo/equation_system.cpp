// The equation systems of OD algorithms: built from the construction
// equations of the study's objects, solved into their variables.
#include "level1/check/tlm0_inst_environment.h"
#include "level1/kb/od_records.h"

uint32_t TLM_EQUATION_SYSTEM::build(TLM0_INST_ENVIRONNEMENT& env)
{
    (void)env;
    return 0;
}

uint32_t TLM_EQUATION_SYSTEM::solve(TLM0_INST_ENVIRONNEMENT& env)
{
    (void)env;
    return 0;
}

void TLM_EQUATION_SYSTEM::clear_solution()
{
    rows.clear();
    unknowns.clear();
}

uint32_t OD_EQUATION::instantiate_parts(TLM0_INST_ENVIRONNEMENT& env, uint32_t& condition_out)
{
    (void)env;
    condition_out = 0;
    return 0;
}
