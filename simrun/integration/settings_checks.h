// The checks of the experiment, method and settings values that the input
// file put into the run-time context, run before anything is computed.  They
// stop at the first failure; some adjust values (the communication grid,
// hmin, fexcep, shared, jac, grid) and print notes.  Messages go through the
// simulator catalogue (qxerrs_) or as plain note lines.
#pragma once

#include <cstdint>

// All checks in their order; status 0 passed, 1 after the first failure.
void checkSettings(int32_t* status);
// Experiment check 1..5, the method-versus-model check 7 or the method notes
// 0; status 0 or 2.
void checkExperiment(int32_t index, int32_t* status);
// The check of method setting `index` (1..27, kMethodSettings[index - 1]);
// status 0 or 2.
void checkMethodParameter(int32_t index, int32_t* status);
// The communication-grid vector and grid 2; never fails.
void checkGrid();
// Setting `index` (1..13, lprec .. lform) must be 0 or 1; status 0 or 2.
void checkSettingFlag(int32_t index, int32_t* status);
