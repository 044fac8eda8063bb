// "stepping": the "decay" model that declares step events and asks for one,
// once, in the first evaluation of its indicators with x1 below 0.5, that is
// while the integrator locates its state event.
#include "tests/models/test_models.h"

extern const TestModel kDecayModel;

namespace {

bool asked = false;

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* startTime, double* x0,
            double* xd0, double* dp, int32_t* iuser, int32_t* ierr)
{
    kDecayModel.define(iopt, info, sig, dim, startTime, x0, xd0, dp, iuser, ierr);
    if (iopt == 2)
        info[1] = 1;
}

int32_t evaluate(const ModelCall& c)
{
    if (!asked && c.request == mrIndicators && c.x[0] < 0.5) {
        asked = true;
        c.info[miStepEvent - 1] = 1;
    }
    return kDecayModel.evaluate(c);
}

} // namespace

extern const TestModel kSteppingModel = {"stepping", define, evaluate, nullptr};
