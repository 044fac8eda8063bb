// The runtime services of the integrator interface for the integrator tests,
// which link no runtime: the table installed before the tests run (and again
// by clearServices) records the messages and optimiser errors instead of
// printing them and keeps the Jacobian column; the integrators' areas (and
// DEABM's count) live here; the other services keep the integrators' defaults,
// which do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "integrators/integrator_interface.h"

namespace integrator_test {

// One call of the message service: the number and the first four reals and integers (the
// integrators always pass four of each).
struct RecordedMessage {
    int32_t number;
    double reals[4];
    int32_t integers[4];
};

// The message calls since the last clearServices.
const std::vector<RecordedMessage>& messages();
// The numbers of those calls, for failure output ("" when none).
std::string messageNumbers();

// The last optimiser error: its number (0: none) and its text.
int32_t optimizerError();
const std::string& optimizerText();

// The column the Jacobian-column service was last given.
int32_t jacobianColumn();

// The block's pending step event that the step-event service reports (and clears),
// and the number of its calls.
void setStepEventPending(bool pending);
int32_t stepEventChecks();

// The routine names the trace service was given since the last clearServices.
const std::vector<std::string>& traces();

// What the model-message service printed, concatenated.
const std::string& modelMessages();

// The model's information record (11 words, zero) and time-event record
// ({0, 0, 1e37, 0}: no time event) that the services return, for a test to set.
int32_t* modelInfoRecord();
double* timeEventRecord();

// DEABM's no-progress count that the integrator reads and updates.
int32_t& deabmNoProgressCount();

// Forgets the messages, the optimiser error, the traces and the step-event
// state, resets the two records, releases the areas, clears DEABM's
// no-progress count and installs the recorded services again.
void clearServices();

} // namespace integrator_test
