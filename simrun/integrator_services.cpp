// The table of the runtime's services that the integrators call: the
// runtime's own routines, with the model's records and areas of the current
// context.
#include "simrun/integrator_services.h"

#include <cstring>

#include "simrun/context/runtime_context.h"
#include "simrun/messages/message_output.h"

namespace {

// A plain message of the model's output: at most 998 characters and a line
// feed, as the model's own messages.
void plainModelMessage(const char* text)
{
    const char* t = text != nullptr ? text : "";
    const size_t n = std::strlen(t);
    printTextN(t, static_cast<int32_t>(n < 998 ? n : 998));
}

} // namespace

void installRuntimeIntegratorServices()
{
    IntegratorServices s{};
    s.message = rpderr_;
    s.optimizerError = RPERRT;
    s.trace = traceRoutine;
    s.stopHook = defaultStopHook;
    s.errorStatistics = stepErrorStatistics;
    s.stepAccepted = notifyStepAccepted;
    s.jacobianColumn = markJacobianColumn;
    s.stepEvent = checkStepEvent;
    s.modelMessage = plainModelMessage;
    s.modelInfoRecord = getModelInfoRecord;
    s.timeEventRecord = getTimeEventRecord;
    s.area = integratorArea;
    s.deabmNoProgressCount = deabmNoProgressCount;
    setIntegratorServices(s);
}
