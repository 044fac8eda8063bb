// The table of the runtime's services that the integrators call: the
// runtime's own routines, with the model's records and areas of the current
// context; the integrators' model messages go to the model's message routine.
#include "simrun/integrator_services.h"

#include "simrun/context/runtime_context.h"
#include "simrun/messages/message_output.h"
#include "simrun/model_routines.h"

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
    s.area = integratorArea;
    s.deabmNoProgressCount = deabmNoProgressCount;
    setIntegratorServices(s);
}
