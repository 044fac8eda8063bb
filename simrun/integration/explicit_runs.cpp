// The loop's calls of DOPRI5, DOPRI8 and the fixed-step methods.
#include "simrun/integration/explicit_runs.h"

#include <algorithm>

#include "integrators/dopri/dopri.h"
#include "integrators/fixedstep/fixed_step.h"
#include "simrun/block/block_state.h"
#include "simrun/integration/adapters.h"
#include "simrun/integration/integration_state.h"

namespace {

typedef int32_t (*PairEntry)(RhsFunction, const int32_t*, double*, double*, const double*, int32_t*, double*,
                             const double*, double*, int32_t*, int32_t*, double*, const int32_t*, int32_t*,
                             const int32_t*, double*, int32_t*);

int32_t runPair(PairEntry entry, double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    const ModelLayout& l = modelLayout();
    const int32_t rc = entry(AAQXFF, &c.nx, t, workDoubles(l.yScaled), tout, c.INFO, workDoubles(l.relTol),
                             workDoubles(l.absTol), c.RINFO, c.ISTAT, idid, workDoubles(c.dumIndex), &c.LRW,
                             workIntegers(c.idumIndex), &c.LIW, nullptr, nullptr);
    // The pairs have a fixed order; the loop reads the order used here.
    c.ISTAT[4] = c.methodOrder;
    return rc;
}

} // namespace

int32_t runDopri5(double* t, const double* tout, int32_t* idid) { return runPair(RPDOL1, t, tout, idid); }
int32_t runDopri8(double* t, const double* tout, int32_t* idid) { return runPair(RPDOM1, t, tout, idid); }

int32_t runFixedStep(double* t, const double* tout, int32_t* idid)
{
    RuntimeContext& c = *getRuntimeContext();
    const ModelLayout& l = modelLayout();
    // The indicator values in the result row and the left-limit vector (the
    // two share their layout up to the indicators).
    const int64_t offset = c.yIndex + c.ny - c.resultRowIndex;
    double* gnew = workDoubles(c.yIndex + c.ny);
    double* gold = workDoubles(blockState().leftLimit + offset);
    double* y = workDoubles(l.yScaled);
    if (c.INFO[0] == 0 && c.nz > 0) {
        if (AAQXFH(nullptr, t, y, gnew, nullptr, nullptr) != 0)
            return 1;
        ++c.ISTAT[7];
    }
    if (c.nz > 0)
        std::copy(gnew, gnew + c.nz, gold);
    return RPDOF1(AAQXFF, &c.nx, t, y, tout, c.INFO, c.RINFO, c.ISTAT, idid, workDoubles(c.dumIndex), &c.LRW,
                  nullptr, nullptr, gnew, gold, &c.nz, &c.ISTAT[7], AAQXFH);
}
