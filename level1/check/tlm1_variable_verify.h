// The verification of a variable: its domain, its value in the verification
// environment of its owner, its reinitialisation, its characteristics and
// the instantiated copy of its reliability data.
#pragma once

#include <cstdint>

struct DEFERRED_EXPRESSION;
class TLM1_VARIABLE;
class TLM1_VERIF_ENVIRONNEMENT;

// Verification, once per owner: the domain, the value, the
// reinitialisation, the characteristics' defaults, the role and the
// instantiated copy of the reliability data.  A variable verified without
// errors (or instantiated) is not verified again.  Returns the variable's
// error count; its state tells whether errors were found.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_VARIABLE& variable);

// Verifies the source stage of `values` into its verified stage (when
// `verify_source` is set and there is no verified stage yet, or the
// variable is defined where it stands), then checks the result's domain
// against the variable's, converting a built-in one up to it, and the
// constancy that the role, the kind and the reinitialisation require.
// Returns the errors reported.
uint32_t verify_values(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_VARIABLE& variable, DEFERRED_EXPRESSION& values,
                       bool verify_source);
