// The parts of the "timed" model that its other forms share.
#include "tests/models/timed_parts.h"

// Keeps the bookkeeping of a decaying two-state model from one evaluation to the next. rate()
// updates the event count, the rate factor and the step-event flag and returns the rate in force;
// outputs() only reads that state, so it must run after rate() for w to include the present event
// iteration. The two define functions fill the caller's arrays and touch none of this state.
double TimedDynamics::rate(const ModelCall& c)
{
    if (c.request == mrEvent && c.t > startTime) {
        ++events;
        if (c.t >= 1.0)
            factor = 2;
    }
    if (!asked && c.request == mrDerivatives && c.t >= 1.5) {
        asked = true;
        c.info[miStepEvent - 1] = 1;
    }
    return factor * c.dp[0];
}

void TimedDynamics::outputs(const ModelCall& c, double k) const
{
    c.f[0] = -k * c.x[0];
    c.f[1] = -k * c.x[1];
    c.y[0] = c.x[0] + c.x[1];
    c.w[0] = events;
    // At t = 1 itself the test t < 1 already fails, so 1e37 is stored and the same event is not
    // announced twice.
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = c.t < 1.0 ? 1.0 : 1e37;
}

void defineTimedCounts(int32_t kind, int32_t* info, int32_t* sig, int32_t* dim)
{
    const int32_t s[8] = {2, 0, 1, 0, 1, 1, 0, 0};
    for (int k = 0; k < 8; ++k)
        sig[k] = s[k];
    dim[0] = 2; // states
    dim[2] = 1; // outputs
    dim[4] = 1; // auxiliaries
    dim[5] = 1; // double parameters
    dim[8] = 2 + 1 + 1 + 4;
    dim[11] = 2; // named states
    info[0] = kind;
    info[1] = 1; // step events
}

void defineTimedSignals(double* x0, double* xd0, double* dp)
{
    BLO3SX("x1", "first state", 0, 0);
    BLO3SD("der(x1)", "derivative of x1", 0, 0);
    BLO3SX("x2", "second state", 0, 0);
    BLO3SD("der(x2)", "derivative of x2", 0, 0);
    BLO3SY("y", "x1 + x2", 0, 0);
    BLO3SW("w", "event iterations after the start", 0, 0);
    BLO3PD("k", "decay rate before t = 1", 0, 0);
    x0[0] = 1;
    x0[1] = 2;
    if (xd0 != nullptr) {
        xd0[0] = -0.5;
        xd0[1] = -1;
    }
    dp[0] = 0.5;
}
