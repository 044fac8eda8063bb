// "impulse": three states whose derivatives are zero but for Dirac impulses
// (see test_models.h).  The model declares its impulses at every evaluation
// and reports them; the runtime moves the states after the start and after
// the time event at t = 1.
#include "simrun/block/dirac_impulses.h"
#include "tests/models/test_models.h"

#include <vector>

namespace {

constexpr int32_t kImpulses = 3, kStates = 3;
std::vector<double> doubles(static_cast<size_t>(diracDoubleCount(kImpulses, kStates)));
std::vector<int32_t> integers(static_cast<size_t>(diracIntegerCount(kImpulses)));

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double*, double* x0, double*, double*,
            int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        const int32_t s[8] = {3, 0, 1, 0, 0, 0, 0, 0};
        for (int k = 0; k < 8; ++k)
            sig[k] = s[k];
        dim[0] = 3; // states
        dim[2] = 1; // outputs
        dim[8] = 3 + 1 + 4;
        dim[11] = 3; // named states
        info[0] = 0;
    } else if (iopt == 3) {
        BLO3SX("x1", "pushed up to 1", 0, 0);
        BLO3SD("der(x1)", "derivative of x1", 0, 0);
        BLO3SX("x2", "moved to 3", 0, 0);
        BLO3SD("der(x2)", "derivative of x2", 0, 0);
        BLO3SX("x3", "jumps by 5 at t = 1", 0, 0);
        BLO3SD("der(x3)", "derivative of x3", 0, 0);
        BLO3SY("y", "x1 + x2 + x3", 0, 0);
        x0[0] = x0[1] = x0[2] = 0;
        setPartitions(iuser, 3, 1, 0, 0);
    } else if (iopt == 4) {
        setPartitions(iuser, 3, 1, 0, 0);
    }
}

int32_t evaluate(const ModelCall& c)
{
    diracInit(kImpulses, 0, doubles.data(), integers.data());
    c.f[0] = diracPositive(1, c.x[0], 1.0, 0);
    c.f[1] = diracSymmetric(1, c.x[1] - 3.0, 1);
    c.f[2] = diracEdge(c.t >= 1.0 ? 1 : 0, 5.0, 0.0, 2);
    c.y[0] = c.x[0] + c.x[1] + c.x[2];
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = c.t < 1.0 ? 1.0 : 1e37;
    return 0;
}

} // namespace

extern const TestModel kImpulseModel = {"impulse", define, evaluate, nullptr, kStates};
