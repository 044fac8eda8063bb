// The control of a stage-order entry: its condition, verified once as a
// boolean expression.
#pragma once

#include <cstdint>

struct TLM_STAGE;
class TLM1_VERIF_ENVIRONNEMENT;

// Verifies the condition, when there is one, as a boolean expression; an
// entry controlled already is not controlled again.  Returns the entry's
// error count.
uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM_STAGE& stage);
