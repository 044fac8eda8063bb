// The loop's calls of DOPRI5, DOPRI8 and the fixed-step methods.
#include "simrun/integration/explicit_runs.h"

#include <algorithm>

#include "integrators/dopri/dopri.h"
#include "integrators/fixedstep/fixed_step.h"
#include "simrun/block/block_state.h"
#include "simrun/integration/adapters.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"

namespace {

typedef int32_t (*PairEntry)(RhsFunction, const IntegratorCall&);

int32_t runPair(PairEntry entry, double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    const int32_t rc = entry(AAQXFF, loopIntegratorCall(t, tout, idid));
    // The pairs have a fixed order; the loop reads the order used here.
    slot(c.ISTAT, istatOrderUsed) = c.methodOrder;
    return rc;
}

} // namespace

int32_t runDopri5(double* t, const double* tout, int32_t* idid) { return runPair(RPDOL1, t, tout, idid); }
int32_t runDopri8(double* t, const double* tout, int32_t* idid) { return runPair(RPDOM1, t, tout, idid); }

int32_t runFixedStep(double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    // The indicator values in the result row and the left-limit vector (the
    // two share their layout up to the indicators).
    const int64_t offset = c.yIndex + c.ny - c.resultRowIndex;
    double* gnew = workDoubles(c.yIndex + c.ny);
    double* gold = workDoubles(blockState().leftLimit + offset);
    const IntegratorCall call = loopIntegratorCall(t, tout, idid);
    double* y = call.y;
    if (slot(c.INFO, infoStart) == 0 && c.nz > 0) {
        if (AAQXFH(nullptr, t, y, gnew, nullptr, nullptr) != 0)
            return 1;
        ++slot(c.ISTAT, istatIndicatorCalls);
    }
    if (c.nz > 0)
        std::copy(gnew, gnew + c.nz, gold);
    return RPDOF1(AAQXFF, call, gnew, gold, &c.nz, &slot(c.ISTAT, istatIndicatorCalls), AAQXFH);
}
