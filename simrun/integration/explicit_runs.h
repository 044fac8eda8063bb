// The integration loop's calls of the explicit one-step methods (DOPRI5,
// DOPRI8 and the fixed-step methods) on the context's vectors and controls;
// rows of the method catalogue (MethodRun).
#pragma once

#include <cstdint>

int32_t runDopri5(double* t, const double* tout, int32_t* idid);
int32_t runDopri8(double* t, const double* tout, int32_t* idid);
// Before the first call of a problem (infoStart = 0) the indicator functions
// are evaluated into the indicator values of the result row (one
// H-evaluation), and before every call those values are copied into the
// previous indicator values of the left-limit vector, against which the
// method compares the values at its step ends.
int32_t runFixedStep(double* t, const double* tout, int32_t* idid);
