// The integration loop of a simulation: the communication-grid check that
// prepares a run, and the driver aaqxbs that the program calls until the run
// ends.  Each call continues where the previous one stopped (ACTION): the
// first output point, integration with the chosen method up to the next
// communication point or event, output points and events (time events of the
// model, discontinuities of the inputs, state events located by the
// integrator), and the end of the run.  Between two calls the program writes
// the result row the loop marked pending.
#pragma once

#include <cstdint>

// The communication-grid check: step size, method, integrator work and
// control fields, tolerances, start state and the loop's start values.
// status 0 ok, 1 failure (reported).
void prepareIntegration(int32_t* status);
// One step of the loop: result 0 call again, 1 the run ended successfully,
// 2 it failed, 4 internal state error.
void aaqxbs(int32_t* result);
// The model's final evaluation at the current time (the block's terminal
// request); 1 when the block reports 0 or -999, else 0.
int32_t finalModelCall(double* outputs);
// 0 the start banner; 1, 2 or 3 the end line, event warnings and statistics.
void printRunBanner(int32_t result);
// Closes the run at an orderly end for a signal: the real-time end, the
// block closed (code 3 after a failed end status, else 0), the result file
// closed and, for a started run, the end banner.
void closeRunAtSignal();
// Output point: request 1 first, final or after an event, 2 during the run.
void outputPoint(int32_t request, int32_t* result, int32_t* status);

// What the block's event request answered: 1 restart the integration (0 no
// restart needed), 2 failure, 3 stop; the new numbers of states and of
// indicator functions and the priority of the event.
struct EventAnswer {
    int32_t answer, states, indicators, priority;
};
// Called with the block's answer after every event request, and may change
// it: a stand-in for a block that changes its dimensions at an event (the
// block of a generated program keeps them), for tests.  Null removes it.
using EventAnswerHook = void (*)(EventAnswer* answer);
void setEventAnswerHook(EventAnswerHook hook);

// Statistics of the loop, for the tests and the end banner.
struct LoopStatistics {
    int64_t resultPoints = 0, gridPoints = 0, steps = 0;
    int64_t timeEvents = 0, inputEvents = 0, stateEvents = 0, stepEvents = 0;
    double minStep = 0, maxStep = 0;
    int32_t maxOrder = 0;
};
LoopStatistics loopStatistics();
