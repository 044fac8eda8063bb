// The construction equations of OD algorithms in the equation systems they
// build (level1/algo/equation_system.cpp).  The building and the solving of a
// system are declared with the records (level1/kb/od_records.h), for the
// action that solves one.
#pragma once

#include <cstdint>

struct OD_EQUATION;
class TLM0_INST_ENVIRONNEMENT;

// The condition and the formula instantiated for the environment's current
// object, the formula decomposed into the coefficients of the term list;
// `condition_out` receives the instantiated condition (0: none; the false
// node for an equation left out).  Returns the errors.
uint32_t instantiate_parts(TLM0_INST_ENVIRONNEMENT& env, OD_EQUATION& equation, uint32_t& condition_out);
