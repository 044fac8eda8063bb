// The runtime services of the integrator interface for the integrator tests,
// which link no runtime: the messages and optimiser errors are recorded
// instead of printed, the Jacobian column is kept, the other services do
// nothing, and the integrators' areas (and DEABM's count) live here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "integrators/integrator_interface.h"

namespace integrator_test {

// One rpderr_ call: the number and the first four reals and integers (the
// integrators always pass four of each).
struct RecordedMessage {
    int32_t number;
    double reals[4];
    int32_t integers[4];
};

// The rpderr_ calls since the last clearServices.
const std::vector<RecordedMessage>& messages();
// The numbers of those calls, for failure output ("" when none).
std::string messageNumbers();

// The last RPERRT call: its number (0: none) and its text.
int32_t optimizerError();
const std::string& optimizerText();

// The column the last markJacobianColumn call gave.
int32_t jacobianColumn();

// The block's pending step event that checkStepEvent reports (and clears),
// and the number of checkStepEvent calls.
void setStepEventPending(bool pending);
int32_t stepEventChecks();

// The routine names traceRoutine was given since the last clearServices.
const std::vector<std::string>& traces();

// What modelMessage printed, concatenated.
const std::string& modelMessages();

// The model's information record (11 words, zero) and time-event record
// ({0, 0, 1e37, 0}: no time event) that getModelInfoRecord and
// getTimeEventRecord return, for a test to set.
int32_t* modelInfoRecord();
double* timeEventRecord();

// Forgets the messages, the optimiser error, the traces and the step-event
// state, resets the two records, releases the areas and clears DEABM's
// no-progress count.
void clearServices();

} // namespace integrator_test
