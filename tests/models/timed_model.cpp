// "timed": two decaying states and no indicator functions, for the methods
// that locate no state events.  The decay rate doubles at the time event at
// t = 1 (the model switches it in its event iteration, so an integrator that
// stepped over the event would miss the switch); the model declares step
// events and asks for one, once, in its first evaluation of the derivatives
// at t >= 1.5.  The auxiliary w counts the event iterations after the start.
#include "tests/models/timed_parts.h"

namespace {

TimedDynamics dynamics;

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* start, double* x0, double*,
            double* dp, int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        dynamics.reset(*start);
        defineTimedCounts(0, info, sig, dim);
    } else if (iopt == 3) {
        defineTimedSignals(x0, nullptr, dp);
        setPartitions(iuser, 2, 1, 1, 0);
    } else if (iopt == 4) {
        setPartitions(iuser, 2, 1, 1, 0);
    }
}

int32_t evaluate(const ModelCall& c)
{
    dynamics.outputs(c, dynamics.rate(c));
    return 0;
}

} // namespace

extern const TestModel kTimedModel = {"timed", define, evaluate, nullptr};
