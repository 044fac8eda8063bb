// The controls of a type once it holds all its members: its interface
// definitions first, then its variables, equations, rules, graphic variants,
// connection points and OD rule sets.
#pragma once

#include <cstdint>

class TLM1_TYPE;
class TLM1_VERIF_ENVIRONNEMENT;

// The controls, in a verification environment: the interface definitions
// (state 4 without error), then everything else (state 7 without error);
// with an error, or errors counted before, state 0.  Every member is
// verified, in the order of the tables.  Each returns the type's error count.
uint32_t control_interfaces(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type);
uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type);
