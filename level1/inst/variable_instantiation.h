// The instantiation of a variable for a study, the value of a constant, the
// reset before the next treatment, and the variable's attribute record in the
// level-0 tables (level1/inst/variable_instantiation.cpp).
#pragma once

#include <cstdint>

class TLM0_INST_ENVIRONNEMENT;
class TLM1_ENVIRONNEMENT;
class TLM1_VARIABLE;

// The value of a constant for a study: the instantiated value becomes the
// literal of its value when that is known (constant: true); a constant
// without one is reported unless its value is supplied elsewhere (constant:
// true too).  object_name names the object in the context, 0 for a global
// value.  Returns the errors reported meanwhile.
uint32_t compute_initial_value(TLM1_ENVIRONNEMENT& env, TLM1_VARIABLE& variable, uint32_t object_name,
                               bool& constant);
// The verified value, unless already instantiated, reduced into the
// instantiated one, and the instantiated reliability data; state 3 when no
// error.  An instantiated variable is not instantiated again.  Returns the
// error count.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_VARIABLE& variable);
// Back to the verified state for the next treatment: no instantiated or
// configured value, no instantiated reliability data, not emitted, flags
// clear; a variable defined where it stands is verified again.
void reset_instantiation(TLM1_VARIABLE& variable);
// The first pass appends the variable's attribute record (its name with "NM"
// expanded) to the level-0 object being emitted; the second finds it and
// gives it the compiled value, then a failure emits its reliability model.
// Returns the errors reported meanwhile.
uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, TLM1_VARIABLE& variable, bool first_pass);
