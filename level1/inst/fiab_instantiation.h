// The reliability data of failures and the reliability-model models: their
// instantiation for a study or for the knowledge base, and the level-0
// emission of a failure's model (level1/inst/fiab_data_instantiation.cpp,
// level1/inst/fiab_model_instantiation.cpp, level1/inst/fiab_model_emission.cpp).
// The instantiation of a set of models is declared with the set
// (level1/kb/fiab_model.h), for the verification of the sets.
#pragma once

#include <cstdint>

#include "level1/kb/group_cond.h"

class TLM0_INST_ENVIRONNEMENT;
class TLM1_FIAB_MODEL_MODEL;
class TLM_FIAB_DATA;
struct TLM_FIAB_MODEL_USE;

// Each given parameter of the use reduced in the environment and, while the
// use counts no error, replaced by the literal of its value when that is
// known.  Returns the errors.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM_FIAB_MODEL_USE& use);
// The instantiation of a failure's data for a study: the condition reduced (a
// condition folded to false removes every use), then each use.  failure_name
// names the failure in the context of the condition.  Returns the errors.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM_FIAB_DATA& data, uint32_t failure_name = 0);
// The level-0 emission of the failure's model: the model of the chosen kind
// among the environment's current models, emitted with the parameter record
// filled for this failure (its use of that kind, its condition, its name) and
// the data's groups, the record cleared after.  Without such a model or use,
// nothing is emitted and nothing reported.
void emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM_FIAB_DATA& data, uint32_t failure_name);

// The instantiation of the model for the whole knowledge base, as the current
// reliability model of the environment: every variable, and the parts of
// every interaction and occurrence rule.  Runs only up to state 2; the state
// becomes 3, or 0 after errors.  Returns the errors.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_MODEL& model);
// The level-0 emission of the model for the failure whose values the
// parameter record holds, into the level-0 object of the environment: an
// attribute named for the failure per model attribute, then their values,
// then every interaction and occurrence rule with the given groups and named
// for the failure.  A variable that is neither built in nor a model attribute
// gets no attribute, so its value is not emitted.  Failures are reported on
// the message catalogue.
void emit_level0(TLM0_INST_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_MODEL& model, const TLM_NAME_LIST& groups);
