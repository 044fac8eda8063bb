// The stages of a study: the condition of a stage-order entry reduced for the
// study, and the entry's level-0 stage record
// (level1/inst/stage_instantiation.cpp).
#pragma once

#include <cstdint>

class TLM0_INST_ENVIRONNEMENT;
struct TLM_STAGE;

// The condition, when there is one, reduced for the study (from the verified
// one when it is not resolved yet); state 3.  Returns the error count.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM_STAGE& stage);
// Appends the entry's level-0 stage record to the environment's level-0
// tables: its names in order, its label and its compiled resolved condition;
// the rule emission then lists the entry's rules in it.  Returns the errors
// reported meanwhile.
uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM_STAGE& stage);
