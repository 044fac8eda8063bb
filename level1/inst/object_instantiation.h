// The objects of a study: their instantiation for a treatment, the reset
// before the next one, and their emission into the level-0 tables
// (level1/inst/object_instantiation.cpp).
#pragma once

#include <cstdint>

class TLM0_INST_ENVIRONNEMENT;
class TLM1_OBJECT;
class TLM_HNAME_TAB;

// Instantiation for a treatment.  With variable flags, the variables but the
// constants are instantiated (reliability data keeps the selected groups and
// goes without one, unless the flags have bit 4); with selected groups, the
// equations and the rules of the selected groups are instantiated into the
// object's instantiated tables, each rule with the groups selected of its
// own.  The selection holds the name id 0 to select the rules without groups.
// State 6 (5 when no group is selected), 0 with errors.  Returns the error
// count.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_OBJECT& object, uint32_t variable_flags,
                     const TLM_HNAME_TAB& selected);
// Back to the controlled state for the next treatment: variables reset,
// instantiated equations and rules dropped.
void reset_instantiation(TLM1_OBJECT& object);
// The object in the environment's level-0 tables, as the current object of
// the emission.  The declaration pass appends the object's record and its
// variables' attribute records; the definition pass (once every object is
// declared) gives the attributes their values and emits the instantiated
// equations and rules.  Returns the errors reported meanwhile.
uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, TLM1_OBJECT& object, bool declaration);
