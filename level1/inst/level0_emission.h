// The values that the items of a study hand to the level-0 tables: one
// expression node compiled into the instructions of the tables being
// filled.  The emission context (the tables, the level-0 object being
// emitted, where action records go) is the instantiation environment's.
#pragma once

#include <cstdint>

class TLM0_INST_ENVIRONNEMENT;
struct TLM_COMPILED_STAGE;

// The level-0 stage record of a stage-order entry: its names in order, the
// number of its compiled condition (0 = none), a reserved word, its label
// and the numbers of the level-0 interaction rules that run in it.
using TLM0_STAGE = TLM_COMPILED_STAGE;

// The number of the instruction that computes the node of the environment's
// expression table, appended to the environment's level-0 tables with the
// instructions it uses.
uint32_t level0_instruction(TLM0_INST_ENVIRONNEMENT& env, uint32_t node);
