// The verification of OD algorithms and of the construction rules that types
// carry for them: an algorithm against the types of the knowledge base, a
// type's rules for an algorithm in the type's control, with the algorithm as
// the environment's current one.
#pragma once

#include <cstdint>

struct ALGORITHME_OD;
struct OD_EQUATION;
struct OD_RULE;
struct OD_TYPE_RULES;
class TLM1_VERIF_ENVIRONNEMENT;

// The name, built types and loop algorithm, and for the block-building
// form the shape of the block, component and naming interfaces.  May set
// the component type and the naming interface; empties the built objects.
// Returns the error count.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, ALGORITHME_OD& algorithm);

// The equations and rules of the environment's current type for the
// algorithm named; adds the errors to the record's count and returns it.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, OD_TYPE_RULES& od_rules);

// The parts against the environment's current algorithm; an equation
// whose precompilation condition is false is left out.  Returns the errors.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, OD_EQUATION& equation);

// The parts, the names the given part binds local to the rule; a rule
// whose precompilation condition is false is left out.  `list_word`
// names the rule's list in the messages.  Returns the errors.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, OD_RULE& rule, const char* list_word);
