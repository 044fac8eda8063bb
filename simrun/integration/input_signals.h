// The model's input signals u: read from a trajectory file (by default
// "qxu.txt") whose signal names are matched with the model's input names,
// evaluated at every model evaluation, with the discontinuities of the file
// as time events.  Inputs the file does not define, or all inputs when it
// cannot be read, are zero.  Real time (grid 5) is not available in this
// program: its interface answers with fixed values.
#pragma once

#include <cstdint>

// Reads the input file for the model's `count` inputs named `names`, builds
// the evaluation at `time`.  status: 0 read, -1 not readable (inputs zero);
// indexFlag 1 when the file's first signal is "Index".  Messages are printed
// as warnings when `print` is non-zero.  Returns 0; 1 without status or
// indexFlag.
int32_t readInputSignals(const char* fileName, double time, int32_t* status, int32_t print,
                         int32_t* indexFlag, char** names, int32_t count);
// u(1..count) at time t (all zero while no file is in use).
int32_t evaluateInputs(double t, double* u);
// What the adapters call: evaluateInputs into the model's input vector.
void updateInputSignals(double t, double* u);
// The next discontinuity of the inputs at or after the current position;
// left unchanged without a file.  Returns 0.
int32_t inputNextDiscontinuity(double* time, int32_t* order);
// Moves past the pending discontinuity.  Returns 0.
int32_t inputPassDiscontinuity();
// Deletes the trajectory and forgets it.
void freeInputSignals();
// True while the inputs are taken as zero.
bool inputsAreZero();

// Real-time interface of this program: fixed answers.
int32_t realTimeStart(); // prints that real time is not available; 1
int32_t realTimeOutput(const double* row, double* nextPoint);
int32_t realTimeOutputWithParameters(const double* row, const double* parameters, double* nextPoint);
void realTimeEnd();
