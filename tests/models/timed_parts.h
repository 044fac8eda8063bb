// What the "timed" model and its higher-index and inline forms share: the
// signals, the counts of the block definition, the event bookkeeping (the
// rate doubles at the time event at t = 1; one step event asked for at
// t >= 1.5) and the outputs.
#pragma once

#include <cstdint>

#include "tests/models/test_models.h"

struct TimedDynamics {
    double factor = 1;    // the rate multiplier: 1 before the time event, 2 after
    int32_t events = 0;   // event iterations after the start
    bool asked = false;   // the step event has been asked for
    double startTime = 0; // the start time of the run

    // A new run from `start`.
    void reset(double start) { *this = TimedDynamics{1, 0, false, start}; }
    // The event bookkeeping of one evaluation; the decay rate in force.
    double rate(const ModelCall& c);
    // x' = -k x into F(1..2), y = x1 + x2, w = the events, the next time event.
    void outputs(const ModelCall& c, double k) const;
};

// The answer to IOPT 2: two states, one output, one auxiliary, one double
// parameter, step events; the model kind in INFO(1).
void defineTimedCounts(int32_t kind, int32_t* info, int32_t* sig, int32_t* dim);
// The answer to IOPT 3: the signals x1, x2 (with their derivatives), y, w
// and the parameter k; x0 = (1, 2), xd0 = (-0.5, -1) when asked, k = 0.5.
void defineTimedSignals(double* x0, double* xd0, double* dp);
