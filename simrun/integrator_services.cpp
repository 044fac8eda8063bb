// The table of the runtime's services that the integrators call: the
// runtime's own routines, with the model's records and areas of the current
// context; the integrators' model messages go to the model's message routine.
#include "simrun/integrator_services.h"

#include "integrators/deabm/deabm.h"
#include "integrators/dopri/dopri.h"
#include "integrators/mexx/mexx.h"
#include "integrators/odassl/inline_dassl.h"
#include "integrators/odassl/odassl.h"
#include "integrators/odepack/lsode.h"
#include "integrators/optim/sqp_optimizer.h"

#include "simrun/context/runtime_context.h"
#include "simrun/messages/message_output.h"
#include "simrun/model_routines.h"

namespace {

// The integrators' areas and counts in the current run's context, by the
// numbers their families give them (the DOPRI area for any other number).
ContextArea& contextIntegratorArea(int32_t number)
{
    RuntimeContext& c = *getRuntimeContext();
    switch (number) {
    case kLsodeArea:
        return c.lsodeState;
    case kOdasslArea:
        return c.odasslState;
    case kInlineDasslArea:
        return c.idasslState;
    case kOptimizerArea:
        return c.optimizerState;
    case kMexxArea:
        return c.mexxState;
    default:
        break;
    }
    return c.dopriState;
}

int32_t& contextIntegratorCount(int32_t number)
{
    RuntimeContext& c = *getRuntimeContext();
    static int32_t unused = 0;
    return number == kDeabmNoProgressCount ? c.deabmNoProgressCount : unused;
}

} // namespace

void installRuntimeIntegratorServices()
{
    IntegratorServices s{};
    s.message = [](IntegratorMessage number, const double* reals, const int32_t* integers) {
        const int32_t n = number;
        return rpderr_(&n, reals, integers);
    };
    s.optimizerError = [](OptimizerError number, const char* text, int32_t width) {
        const int32_t n = number;
        return RPERRT(&n, text, width);
    };
    s.trace = traceRoutine;
    s.stopHook = defaultStopHook;
    s.errorStatistics = stepErrorStatistics;
    s.stepAccepted = notifyStepAccepted;
    s.jacobianColumn = markJacobianColumn;
    s.stepEvent = checkStepEvent;
    s.modelMessage = callModelMessage;
    s.modelInfoRecord = getModelInfoRecord;
    s.timeEventRecord = getTimeEventRecord;
    s.area = contextIntegratorArea;
    s.count = contextIntegratorCount;
    setIntegratorServices(s);
}
