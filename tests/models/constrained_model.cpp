// "constrained": the "timed" dynamics as a higher-index DAE: two states
// x' = -k x (k = 0.5, doubled at the time event at t = 1; x0 = 1, 2) with
// the position-level constraint x2 - 2 x1 = 0 declared as its F_5 part, an
// indicator pair x1 - 0.5 (state event at t = 1/2 + ln 2) and the step event
// of "timed".  Output y = x1 + x2; auxiliary w = the event iterations after
// the start.
#include "tests/models/timed_parts.h"

namespace {

TimedDynamics dynamics;

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* start, double* x0, double* xd0,
            double* dp, int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        dynamics.reset(*start);
        defineTimedCounts(2, info, sig, dim);
        sig[3] = 1; // one indicator signal of two elements
        dim[3] = 2;
        dim[8] += 3;
        dim[15] = 1; // F_5: the constraint
    } else if (iopt == 3) {
        defineTimedSignals(x0, xd0, dp);
        setPartitions(iuser, 3, 1, 1, 2); // F: the ODE part and the constraint
    } else if (iopt == 4) {
        setPartitions(iuser, 3, 1, 1, 2);
    }
}

int32_t evaluate(const ModelCall& c)
{
    dynamics.outputs(c, dynamics.rate(c));
    c.f[2] = c.x[1] - 2 * c.x[0];
    c.z[0] = c.x[0] - 0.5;
    c.z[1] = c.x[0] - 0.5;
    return 0;
}

} // namespace

extern const TestModel kConstrainedModel = {"constrained", define, evaluate, nullptr};
