// The verification of a transition, within the verification of its
// occurrence rule, and the failure-variable test it shares with the
// instantiation of transitions.
#pragma once

#include <cstdint>

class TLM1_ENVIRONNEMENT;
class TLM1_TRANSITION;
class TLM1_VERIF_ENVIRONNEMENT;

// Whether the name is a failure variable of the item in the environment (its
// current type, else its current object, else its current reliability model).
bool is_failure_variable(const TLM1_ENVIRONNEMENT& env, uint32_t name);

// Checks the parts its kind needs (failure and repaired names are failure
// variables of the current holder), then verifies the law parameters
// against the law's domains and the action.  Returns the transition's error count.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TRANSITION& transition);
