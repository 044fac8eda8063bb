// The table of the runtime's services as the integrators see it, and the
// defaults that answer while no program has installed its own: silent
// messages, hooks that do nothing, and records and areas of this library, so
// that an integrator runs without the runtime (a benchmark, a test).
#include "integrators/integrator_interface.h"

namespace {

int32_t silentMessage(IntegratorMessage, const double*, const int32_t*) { return 1; }
int32_t droppedOptimizerError(OptimizerError, const char*, int32_t) { return 1; }
int32_t noTrace(const char*, int32_t) { return 0; }
int32_t noStopHook(const int32_t*) { return 0; }
int32_t noErrorStatistics(const int32_t*, const double*, const double*, const double*, const double*,
                          const int32_t*)
{
    return 0;
}
int32_t noStepAccepted(const double*) { return 0; }
void noJacobianColumn(int32_t) {}
int32_t noStepEvent(IntegratorControl* control)
{
    // On entry this word may still hold the 1 that asked for the query; left in place, it would
    // read as a pending event.
    control->stepEventQuery = 0;
    return 0;
}
void silentModelMessage(const char*) {}

int32_t* ownModelInfoRecord()
{
    // Static storage keeps the record alive after the return, and each call hands out the same
    // writable words, so a value stored by one caller is seen by the next.
    static int32_t record[11] = {};
    return record;
}

double* ownTimeEventRecord()
{
    static double record[4] = {0, 0, 1e37, 0};
    return record;
}

ContextArea& ownArea(int32_t number)
{
    // Element 0 is a spare that catches numbers out of range: 8 gives areas[8], while 0 and 9 both
    // give areas[0], so two such callers would share one record.
    static ContextArea areas[kIntegratorAreaLimit + 1];
    return areas[number >= 1 && number <= kIntegratorAreaLimit ? number : 0];
}

int32_t& ownCount(int32_t number)
{
    static int32_t counts[kIntegratorCountLimit + 1] = {};
    return counts[number >= 1 && number <= kIntegratorCountLimit ? number : 0];
}

// The initialisers are positional and must follow the member order of IntegratorServices; a member
// left without one would be null here, and take() would have no fallback for it.
constexpr IntegratorServices kDefaults = {
    silentMessage,      droppedOptimizerError, noTrace,
    noStopHook,         noErrorStatistics,     noStepAccepted,
    noJacobianColumn,   noStepEvent,           silentModelMessage,
    ownModelInfoRecord, ownTimeEventRecord,    ownArea,
    ownCount,
};

// Copied from a constant, so the table is filled before dynamic initialisation runs and a static
// constructor elsewhere can already call the services.
IntegratorServices installed = kDefaults;

template <typename F> void take(F& entry, F given, F fallback)
{
    entry = given != nullptr ? given : fallback;
}

} // namespace

const IntegratorServices& integratorServices() { return installed; }

// A null entry goes back to the default, not to the routine installed before. A service added to
// the struct needs its own line here, or the installed table keeps the default whatever the caller
// passes.
void setIntegratorServices(const IntegratorServices& s)
{
    take(installed.message, s.message, kDefaults.message);
    take(installed.optimizerError, s.optimizerError, kDefaults.optimizerError);
    take(installed.trace, s.trace, kDefaults.trace);
    take(installed.stopHook, s.stopHook, kDefaults.stopHook);
    take(installed.errorStatistics, s.errorStatistics, kDefaults.errorStatistics);
    take(installed.stepAccepted, s.stepAccepted, kDefaults.stepAccepted);
    take(installed.jacobianColumn, s.jacobianColumn, kDefaults.jacobianColumn);
    take(installed.stepEvent, s.stepEvent, kDefaults.stepEvent);
    take(installed.modelMessage, s.modelMessage, kDefaults.modelMessage);
    take(installed.modelInfoRecord, s.modelInfoRecord, kDefaults.modelInfoRecord);
    take(installed.timeEventRecord, s.timeEventRecord, kDefaults.timeEventRecord);
    take(installed.area, s.area, kDefaults.area);
    take(installed.count, s.count, kDefaults.count);
}
