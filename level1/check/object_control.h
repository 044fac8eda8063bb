// The control of an object built from its type: its own members, its
// interface contents and, on a system object, all its rules and equations.
#pragma once

#include <cstdint>

class TLM1_OBJECT;
class TLM1_VERIF_ENVIRONNEMENT;

// Verifies the object against its type.  The first control after the
// build verifies every variable, the contents, and the equations and rules
// the object defines (all of them on a system object); a later one only
// the variables the object defines.  A faulty equation or rule is fatal
// and stays so (state 1); otherwise state 4, or 0 with errors.  Returns
// the error count (the build's too on the first control).
uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_OBJECT& object);
