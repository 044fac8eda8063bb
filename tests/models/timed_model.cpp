// "timed": two decaying states and no indicator functions, for the methods
// that locate no state events.  The decay rate doubles at the time event at
// t = 1 (the model switches it in its event iteration, so an integrator that
// stepped over the event would miss the switch); the model declares step
// events and asks for one, once, in its first evaluation of the derivatives
// at t >= 1.5.  The auxiliary w counts the event iterations after the start.
#include "tests/models/test_models.h"

namespace {

double factor = 1;    // the rate multiplier: 1 before the time event, 2 after
int32_t events = 0;   // event iterations after the start
bool asked = false;   // the step event has been asked for
double startTime = 0; // the start time of the run

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* start, double* x0, double*,
            double* dp, int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        factor = 1;
        events = 0;
        asked = false;
        startTime = *start;
        const int32_t s[8] = {2, 0, 1, 0, 1, 1, 0, 0};
        for (int k = 0; k < 8; ++k)
            sig[k] = s[k];
        dim[0] = 2; // states
        dim[2] = 1; // outputs
        dim[4] = 1; // auxiliaries
        dim[5] = 1; // double parameters
        dim[8] = 2 + 1 + 1 + 4;
        dim[11] = 2; // named states
        info[0] = 0;
        info[1] = 1; // step events
    } else if (iopt == 3) {
        BLO3SX("x1", "first state", 0, 0);
        BLO3SD("der(x1)", "derivative of x1", 0, 0);
        BLO3SX("x2", "second state", 0, 0);
        BLO3SD("der(x2)", "derivative of x2", 0, 0);
        BLO3SY("y", "x1 + x2", 0, 0);
        BLO3SW("w", "event iterations after the start", 0, 0);
        BLO3PD("k", "decay rate before t = 1", 0, 0);
        x0[0] = 1;
        x0[1] = 2;
        dp[0] = 0.5;
        setPartitions(iuser, 2, 1, 1, 0);
    } else if (iopt == 4) {
        setPartitions(iuser, 2, 1, 1, 0);
    }
}

int32_t evaluate(const ModelCall& c)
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
    const double k = factor * c.dp[0];
    c.f[0] = -k * c.x[0];
    c.f[1] = -k * c.x[1];
    c.y[0] = c.x[0] + c.x[1];
    c.w[0] = events;
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = c.t < 1.0 ? 1.0 : 1e37;
    return 0;
}

} // namespace

extern const TestModel kTimedModel = {"timed", define, evaluate, nullptr};
