// The verification of an equation: its condition, its formula, its kind and
// its equation system.
#pragma once

#include <cstdint>

class TLM1_EQUATION;
class TLM1_VERIF_ENVIRONNEMENT;

// Verifies the condition and the formula, both boolean, the formula as
// one that should hold an unknown (a warning otherwise); a missing kind
// becomes linear and a missing system is an error.  Returns the error
// count, which accumulates over the parse and every verification.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_EQUATION& equation);
