// The recorded runtime services of the integrator tests.
#include "tests/integrators/recorded_services.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "integrators/deabm/deabm.h"

namespace integrator_test {
namespace {

// Stands in for the integrators' runtime in tests: service callbacks write what they are given
// into the variables below, and the accessors let a test read it back. Some state flows the other
// way: a test sets the pending step event, the model records or the DEABM count, and the callbacks
// hand these to the integrator. Everything is plain static state shared by all tests in the
// program, so a test calls clearServices first to be independent of the one before.
std::vector<RecordedMessage> gMessages;
int32_t gOptimizerError = 0;
std::string gOptimizerText;
int32_t gJacobianColumn = 0;
bool gStepEventPending = false;
int32_t gStepEventChecks = 0;
std::string gModelMessages;
std::vector<std::string> gTraces;
// Elements 1 to kIntegratorAreaLimit belong to the numbered areas; element 0 takes every number
// outside that range.
ContextArea gAreas[kIntegratorAreaLimit + 1];
int32_t gDeabmNoProgressCount = 0;
int32_t gModelInfo[11] = {};
double gTimeEvents[4] = {0, 0, 1e37, 0};

void installRecordedServices();

} // namespace

const std::vector<RecordedMessage>& messages() { return gMessages; }

// The prefix appears only before the first number, so messages 21 and 7 give "message 21, 7".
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
const std::vector<std::string>& traces() { return gTraces; }
// Points at the same storage the service hands out, so values a test writes here are what the
// service's caller reads.
int32_t* modelInfoRecord() { return gModelInfo; }
double* timeEventRecord() { return gTimeEvents; }

void clearServices()
{
    gMessages.clear();
    gOptimizerError = 0;
    gOptimizerText.clear();
    gStepEventPending = false;
    gStepEventChecks = 0;
    gModelMessages.clear();
    gTraces.clear();
    std::fill(std::begin(gModelInfo), std::end(gModelInfo), 0);
    // Must match the initial value of gTimeEvents, so that a cleared record equals a fresh one.
    const double noEvents[4] = {0, 0, 1e37, 0};
    std::copy(std::begin(noEvents), std::end(noEvents), gTimeEvents);
    for (ContextArea& a : gAreas)
        releaseContextArea(a);
    gDeabmNoProgressCount = 0;
    installRecordedServices();
}

namespace {

int32_t recordMessage(IntegratorMessage number, const double* reals, const int32_t* integers)
{
    // The empty braces zero both arrays, so a null argument is recorded as four zeros; a non-null
    // one must hold four elements.
    RecordedMessage m{number, {}, {}};
    if (reals != nullptr)
        std::memcpy(m.reals, reals, sizeof m.reals);
    if (integers != nullptr)
        std::memcpy(m.integers, integers, sizeof m.integers);
    gMessages.push_back(m);
    return 1;
}

int32_t recordOptimizerError(OptimizerError number, const char* text, int32_t width)
{
    gOptimizerError = number;
    // Stops at the first NUL or after width characters, so the text needs no terminator.
    gOptimizerText.assign(text, strnlen(text, static_cast<size_t>(width)));
    return 1;
}

int32_t recordTrace(const char* name, int32_t length)
{
    gTraces.emplace_back(name, strnlen(name, static_cast<size_t>(length)));
    return 0;
}

void keepJacobianColumn(int32_t column) { gJacobianColumn = column; }

int32_t takeStepEvent(IntegratorControl* control)
{
    // The pending event is reported once: after setStepEventPending(true) the first query yields
    // 1, the next 0, and both are counted.
    control->stepEventQuery = gStepEventPending ? 1 : 0;
    gStepEventPending = false;
    ++gStepEventChecks;
    return 0;
}

void recordModelMessage(const char* text) { gModelMessages += text; }
int32_t* ownModelInfoRecord() { return gModelInfo; }
double* ownTimeEventRecord() { return gTimeEvents; }
ContextArea& ownArea(int32_t number)
{
    return gAreas[number >= 1 && number <= kIntegratorAreaLimit ? number : 0];
}
int32_t& ownCount(int32_t number)
{
    // One counter serves all numbers other than kDeabmNoProgressCount.
    static int32_t others = 0;
    return number == kDeabmNoProgressCount ? gDeabmNoProgressCount : others;
}

// The services of the tests: the error statistics, the stop hook and the
// step-accepted notice keep the integrators' defaults.
void installRecordedServices()
{
    IntegratorServices s{};
    s.message = recordMessage;
    s.optimizerError = recordOptimizerError;
    s.trace = recordTrace;
    s.jacobianColumn = keepJacobianColumn;
    s.stepEvent = takeStepEvent;
    s.modelMessage = recordModelMessage;
    s.modelInfoRecord = ownModelInfoRecord;
    s.timeEventRecord = ownTimeEventRecord;
    s.area = ownArea;
    s.count = ownCount;
    setIntegratorServices(s);
}

// Installed before any test runs.
[[maybe_unused]] const bool kRecordedServicesInstalled = (installRecordedServices(), true);

} // namespace

int32_t& deabmNoProgressCount() { return gDeabmNoProgressCount; }

} // namespace integrator_test
