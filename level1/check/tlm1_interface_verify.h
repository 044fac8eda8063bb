// The verification of an interface definition: its kind, its name against
// the model's types, and its characteristics.
#pragma once

#include <cstdint>

class TLM1_INTERFACE;
class TLM1_VERIF_ENVIRONNEMENT;

// A definition declared here needs a kind naming a type of the model, and a
// type of the interface's own name is warned about; every definition gets
// its characteristics' defaults and may not have the design role.  Returns
// the definition's error count.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_INTERFACE& definition);
