// The verification of reliability data and of reliability-model models.
//
// A failure's data is verified as the instantiated copy its variable makes;
// a configuration's data against the knowledge base's data it overloads.  A
// model is verified like a type, as the environment's current reliability
// model, with its built-in variables declared first.
#pragma once

#include <cstdint>

struct TLM_FIAB_MODEL_USE;
class TLM_FIAB_DATA;
class TLM1_FIAB_MODEL_MODEL;
struct TLM1_FIAB_MODEL_SET;
class TLM1_VERIF_ENVIRONNEMENT;

// Verifies the value of each parameter of the kind into the use, which a
// design constant of a built-in domain must be; a parameter of another
// kind is refused, a missing one too when required.  Returns the errors.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM_FIAB_MODEL_USE& use, bool required);

// Verifies the data in place: its groups and condition, the replaced
// failure (an access to a failure), the default model (taken from a
// single use) and each use.  base: the knowledge base's data that this
// data (a configuration's) overloads, whose groups and condition stay,
// whose uses the overload must name, and whose parameters it need not
// repeat; null for the knowledge base's own data.  Returns the errors.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM_FIAB_DATA& data, const TLM_FIAB_DATA* base);

// Declares the built-in variables ("NM", "condition" and the parameters
// of the kind), then verifies every variable, equation and rule as the
// current reliability model of the environment; a standard variable
// becomes a model attribute.  Runs only from states 0 and 1; the state
// becomes 2, or 0 after errors.  Returns the errors.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_MODEL& model);

// The errors of the verification of every model, whose rules need name no
// group: the environment's groups_used flag is clear meanwhile and
// restored afterwards.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_SET& set);
