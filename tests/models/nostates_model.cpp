// "nostates": no states of its own (the runtime defines "_dummy"), one
// parameter p = 3 and one output y = p.
#include "tests/models/test_models.h"

namespace {

void define(int32_t iopt, int32_t*, int32_t* sig, int32_t* dim, double*, double*, double*, double* dp,
            int32_t* iuser, int32_t*)
{
    if (iopt == 2) {
        sig[0] = 1; // the dummy state
        sig[2] = 1;
        sig[5] = 1;
        dim[0] = 1;
        dim[2] = 1;
        dim[5] = 1;
        dim[8] = 1 + 1 + 4;
    } else if (iopt == 3) {
        BLO3SY("y", "the parameter", 0, 0);
        BLO3PD("p", "a parameter", 0, 0);
        dp[0] = 3;
        setPartitions(iuser, 1, 1, 0, 0);
    }
}

int32_t evaluate(const ModelCall& c)
{
    c.f[0] = 0;
    c.y[0] = c.dp[0];
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = 1e37;
    return 0;
}

} // namespace

extern const TestModel kNoStatesModel = {"nostates", define, evaluate, nullptr};
