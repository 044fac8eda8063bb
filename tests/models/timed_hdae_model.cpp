// "timed_hdae": the "timed" model declared as an HDAE (model form 2) whose
// only part is the ODE part of its two states, for the HDAE methods that
// take no algebraic part.  Its time event, step event and solution are
// those of "timed".
#include "tests/models/test_models.h"

extern const TestModel kTimedModel;

namespace {

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* start, double* x0, double* xd0,
            double* dp, int32_t* iuser, int32_t* ierr)
{
    kTimedModel.define(iopt, info, sig, dim, start, x0, xd0, dp, iuser, ierr);
    if (iopt == 2)
        info[0] = 2; // HDAE; DIM(12) = 2 equations of the ODE part
}

int32_t evaluate(const ModelCall& c) { return kTimedModel.evaluate(c); }

} // namespace

extern const TestModel kTimedHdaeModel = {"timed_hdae", define, evaluate, nullptr};
