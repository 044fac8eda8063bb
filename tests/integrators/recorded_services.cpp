// The recorded runtime services of the integrator tests.
#include "tests/integrators/recorded_services.h"

#include <cstring>

namespace integrator_test {
namespace {

std::vector<RecordedMessage> gMessages;
int32_t gOptimizerError = 0;
std::string gOptimizerText;
int32_t gJacobianColumn = 0;
bool gStepEventPending = false;
int32_t gStepEventChecks = 0;
std::string gModelMessages;
ContextArea gAreas[iaMexx + 1];

} // namespace

const std::vector<RecordedMessage>& messages() { return gMessages; }

std::string messageNumbers()
{
    std::string numbers;
    for (const RecordedMessage& m : gMessages)
        numbers += (numbers.empty() ? "message " : ", ") + std::to_string(m.number);
    return numbers;
}

int32_t optimizerError() { return gOptimizerError; }
const std::string& optimizerText() { return gOptimizerText; }
int32_t jacobianColumn() { return gJacobianColumn; }
void setStepEventPending(bool pending) { gStepEventPending = pending; }
int32_t stepEventChecks() { return gStepEventChecks; }
const std::string& modelMessages() { return gModelMessages; }

void clearServices()
{
    gMessages.clear();
    gOptimizerError = 0;
    gOptimizerText.clear();
    gStepEventPending = false;
    gStepEventChecks = 0;
    gModelMessages.clear();
    for (ContextArea& a : gAreas)
        releaseContextArea(a);
}

} // namespace integrator_test

using namespace integrator_test;

ContextArea& integratorArea(IntegratorArea area) { return gAreas[area]; }

extern "C" {

int32_t rpderr_(const int32_t* number, const double* reals, const int32_t* integers)
{
    RecordedMessage m{*number, {}, {}};
    if (reals != nullptr)
        std::memcpy(m.reals, reals, sizeof m.reals);
    if (integers != nullptr)
        std::memcpy(m.integers, integers, sizeof m.integers);
    gMessages.push_back(m);
    return 1;
}

int32_t RPERRT(const int32_t* number, const char* text, int32_t width)
{
    gOptimizerError = *number;
    gOptimizerText.assign(text, strnlen(text, static_cast<size_t>(width)));
    return 1;
}

int32_t traceRoutine(const char*, int32_t) { return 0; }
int32_t defaultStopHook(const int32_t*) { return 0; }
int32_t stepErrorStatistics(const int32_t*, const double*, const double*, const double*, const double*,
                            const int32_t*)
{
    return 0;
}
int32_t notifyStepAccepted(const double*) { return 0; }
void markJacobianColumn(int32_t column) { gJacobianColumn = column; }
int32_t checkStepEvent(IntegratorControl* control)
{
    control->stepEventQuery = gStepEventPending ? 1 : 0;
    gStepEventPending = false;
    ++gStepEventChecks;
    return 0;
}
void modelMessage(const char* text) { gModelMessages += text; }

} // extern "C"
