// "constrained": the "timed" dynamics as a higher-index DAE: two states
// x' = -k x (k = 0.5, doubled at the time event at t = 1; x0 = 1, 2) with
// the position-level constraint x2 - 2 x1 = 0 declared as its F_5 part, an
// indicator pair x1 - 0.5 (state event at t = 1/2 + ln 2) and step events
// (one asked for in the first evaluation of the derivatives at t >= 1.5).
// Output y = x1 + x2; auxiliary w = the event iterations after the start.
#include "tests/models/test_models.h"

namespace {

double factor = 1;
int32_t events = 0;
bool asked = false;
double startTime = 0;

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* start, double* x0, double* xd0,
            double* dp, int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        factor = 1;
        events = 0;
        asked = false;
        startTime = *start;
        const int32_t s[8] = {2, 0, 1, 1, 1, 1, 0, 0};
        for (int k = 0; k < 8; ++k)
            sig[k] = s[k];
        dim[0] = 2; // states
        dim[2] = 1; // outputs
        dim[3] = 2; // indicator elements
        dim[4] = 1; // auxiliaries
        dim[5] = 1; // double parameters
        dim[8] = 2 + 1 + 2 + 1 + 4;
        dim[11] = 2; // F_1: the ODE part
        dim[15] = 1; // F_5: the constraint
        info[0] = 2; // HDAE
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
        if (xd0 != nullptr) {
            xd0[0] = -0.5;
            xd0[1] = -1;
        }
        dp[0] = 0.5;
        setPartitions(iuser, 3, 1, 1, 2); // F: the ODE part and the constraint
    } else if (iopt == 4) {
        setPartitions(iuser, 3, 1, 1, 2); // F: the ODE part and the constraint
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
    c.f[2] = c.x[1] - 2 * c.x[0];
    c.y[0] = c.x[0] + c.x[1];
    c.w[0] = events;
    c.z[0] = c.x[0] - 0.5;
    c.z[1] = c.x[0] - 0.5;
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = c.t < 1.0 ? 1.0 : 1e37;
    return 0;
}

} // namespace

extern const TestModel kConstrainedModel = {"constrained", define, evaluate, nullptr};
