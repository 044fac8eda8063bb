// "slow": the "decay" model, each evaluation of its equations taking a
// millisecond, so that a run lasts long enough to be watched from outside.
#include <chrono>
#include <thread>

#include "tests/models/test_models.h"

extern const TestModel kDecayModel;

namespace {

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* startTime, double* x0,
            double* xd0, double* dp, int32_t* iuser, int32_t* ierr)
{
    kDecayModel.define(iopt, info, sig, dim, startTime, x0, xd0, dp, iuser, ierr);
}

int32_t evaluate(const ModelCall& c)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return kDecayModel.evaluate(c);
}

} // namespace

extern const TestModel kSlowModel = {"slow", define, evaluate, nullptr};
