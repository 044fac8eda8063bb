// "decay": two decaying states with an input, an output, an auxiliary, an
// indicator pair, a time event, two parameters and an alias.
#include <cmath>

#include "tests/models/test_models.h"

namespace {

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double*, double* x0, double*, double* dp,
            int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        const int32_t s[8] = {2, 1, 1, 1, 1, 2, 1, 1};
        for (int k = 0; k < 8; ++k)
            sig[k] = s[k];
        dim[0] = 2; // states
        dim[1] = 1; // inputs
        dim[2] = 1; // outputs
        dim[3] = 2; // indicator elements of the one indicator signal
        dim[4] = 1; // auxiliaries
        dim[5] = 2; // double parameters
        dim[8] = 2 + 1 + 1 + 2 + 4;
        dim[11] = 2; // named states
        info[0] = 0;
    } else if (iopt == 3) {
        BLO3SX("x1", "first state", 0, 0);
        BLO3SD("der(x1)", "derivative of x1", 0, 0);
        BLO3SX("x2", "second state", 0, 0);
        BLO3SD("der(x2)", "derivative of x2", 0, 0);
        BLO3SU("u", "input", 0, 0);
        BLO3SY("y", "gain*x1 + u", 0, 0);
        BLO3SW("w", "x1 + x2", 0, 0);
        BLO3PD("k", "decay rate", 0, 0);
        BLO3PD("gain", "output gain", 0, 0);
        const int32_t sign = -1;
        BLO3SR("minus_y", "minus the output", "y", &sign, 0, 0, 0);
        x0[0] = 1;
        x0[1] = 2;
        dp[0] = 0.5;
        dp[1] = 2;
        setPartitions(iuser, 2, 1, 1, 2);
    } else if (iopt == 4) {
        setPartitions(iuser, 2, 1, 1, 2);
    }
}

int32_t evaluate(const ModelCall& c)
{
    const double k = c.dp[0], gain = c.dp[1];
    c.f[0] = -k * c.x[0];
    c.f[1] = -k * c.x[1];
    c.y[0] = gain * c.x[0] + (c.u != nullptr ? c.u[0] : 0.0);
    c.w[0] = c.x[0] + c.x[1];
    c.z[0] = c.x[0] - 0.5;
    c.z[1] = c.x[0] - 0.5;
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = c.t < 1.0 ? 1.0 : 1e37;
    return 0;
}

} // namespace

extern const TestModel kDecayModel = {"decay", define, evaluate, nullptr};
