// The instance interface of the runtime.
#include "simrun/driver/instance.h"

#include <algorithm>
#include <cmath>

#include "simrun/driver/driver.h"
#include "simrun/inputfile/input_file.h"
#include "simrun/inputfile/input_record.h"
#include "simrun/integration/block_setup.h"
#include "simrun/integration/initial_values.h"
#include "simrun/integration/integration_loop.h"
#include "simrun/integration/integrator_catalogue.h"
#include "simrun/integration/result_file.h"
#include "simrun/integration/settings_checks.h"
#include "simrun/integrator_services.h"
#include "simrun/linearize/linearize.h"
#include "simrun/messages/message_catalogue.h"

namespace {

// Its single null entry ends the list at once, so an instance starts without external libraries.
const char* const kNoLibraries[] = {nullptr};

// Makes an instance current for the scope of one operation.
class CurrentInstance {
public:
    explicit CurrentInstance(RuntimeInstance* instance) { setCurrentContext(&instance->context); }
    // Clears the current context instead of restoring an earlier one, so scopes must not nest:
    // when an inner one ended, the outer operation would go on with no context.
    ~CurrentInstance() { clearCurrentContext(); }
    CurrentInstance(const CurrentInstance&) = delete;
    CurrentInstance& operator=(const CurrentInstance&) = delete;
};

} // namespace

RuntimeInstance* createInstance(const HostSettings* settings, const char* logFile, const char* resultFile,
                                const char* programName, FILE* messageStream, FILE* errorStream,
                                MessageHook hook, int32_t runControlFlag)
{
    auto* instance = new RuntimeInstance;
    {
        // The inner block ends this scope before the delete below, so the context is no longer
        // current when its memory goes.
        CurrentInstance scope(instance);
        initRuntimeState();
        installRuntimeIntegratorServices();
        RuntimeContext& c = instance->context;
        c.externalLibraries = kNoLibraries;
        if (settings != nullptr)
            c.host = *settings;
        instance->resultFile = resultFile != nullptr ? resultFile : "";
        c.messageHook = hook;
        openLog(programName != nullptr ? programName : "????", logFile);
        // A program name selects prefixed output and the caller's two streams are then ignored;
        // without a name the streams are taken as given, null included.
        if (programName != nullptr) {
            c.prefixOutput = 1;
        } else {
            c.messageStream = messageStream;
            c.errorStream = errorStream;
        }
        c.runControlFlag = runControlFlag;
        if (programName != nullptr)
            printMessageF(msgPlain, "%s started\n", baseName(programName));
        loadExternalLibraries(c.externalLibraries, &c.libraryHandles, 1);
        int32_t status = 0;
        blockSetup(1, "++++", &status, 4);
        if (status == 0) {
            // From here on the record mirrors the context after block set-up, which gives the
            // getters, the setters and loadInputFile values to work on.
            contextToInputRecord(&c.input);
            return instance;
        }
        closeLog(0);
        freeRuntimeResources();
    }
    delete instance;
    return nullptr;
}

int32_t loadInputFile(RuntimeInstance* instance, const char* file)
{
    if (instance == nullptr)
        return 0;
    CurrentInstance scope(instance);
    printMessageF(msgPlain, "... \"%s\" loading (mevrun input file)\n", file != nullptr ? file : "");
    RuntimeContext& c = instance->context;
    // Passing the instance's own record makes the reader merge by name into the existing rows
    // instead of building new tables. After a failure the record may already hold part of the
    // file's values.
    if (amevrunRead(file, &c.input) == nullptr) {
        printMessage(msgError, globalMessageBuffer);
        return 0;
    }
    // The hook sees the record before it goes into the context, so its changes take effect too.
    if (c.host.inputHook != nullptr)
        c.host.inputHook(&c, &c.input);
    inputRecordToContext(&c.input);
    return 1;
}

namespace {

// Once per instance: the record into the context, the checks, the initial
// values, the result file and the grid, then the start banner.  1 on success.
int32_t startSimulation(RuntimeInstance* instance)
{
    if (instance->started != 0)
        return 1;
    RuntimeContext& c = instance->context;
    // The setters change only the record, so this copy is what makes their values count for the
    // run.
    inputRecordToContext(&c.input);
    int32_t status = 0;
    checkSettings(&status);
    if (status != 0)
        return 0;
    // Only a positive result is a failure here; zero and negative results let the start go on.
    if (computeInitialValues(&c.input, 0) > 0)
        return 0;
    if (instance->resultFile.empty()) {
        printMessage(msgPlain, "results will NOT be written since no file given.\n");
    } else if (resultFileOpen(instance->resultFile.c_str(), 0) != 0) {
        return 0;
    }
    prepareIntegration(&status);
    if (status != 0)
        return 0;
    printRunBanner(0);
    c.runStarted = 1;
    // Set after every step has succeeded, so a failed start leaves the flag at 0 and the next call
    // runs all the steps again.
    instance->started = 1;
    return 1;
}

} // namespace

int32_t startInstance(RuntimeInstance* instance)
{
    if (instance == nullptr)
        return 0;
    CurrentInstance scope(instance);
    return startSimulation(instance);
}

int32_t simulateFor(RuntimeInstance* instance, double dt)
{
    if (instance == nullptr)
        return 0;
    // The step counts from getInstanceTime, which is the record's StartTime before the start. At
    // time 2 a dt of 0.5 gives the target 2.5.
    return simulateUntil(instance, getInstanceTime(instance) + dt);
}

int32_t simulateUntil(RuntimeInstance* instance, double t)
{
    if (instance == nullptr)
        return 0;
    CurrentInstance scope(instance);
    RuntimeContext& c = instance->context;
    const double from = c.currentTime;
    if (startSimulation(instance) == 0)
        return 0;
    // Once the time is this close to the target it counts as reached, which avoids a last step of
    // rounding size. From 0 to 10 the first term gives 1e-8; the second takes over when the way is
    // short compared with the size of t.
    const double window = std::max(1e-9 * std::fabs(t - from), 10 * c.unitRoundoff * std::fabs(t));
    const double stopTime = c.experiment.StopTime;
    // The target stands in for StopTime only while the loop runs. The loop has no return inside,
    // so the saved value is put back whatever the result.
    c.experiment.StopTime = t;
    int32_t result = 0;
    while (result == 0 && c.currentTime < t - window) {
        aaqxbs(&result);
        // A failed row write becomes result 2, which ends the loop and is returned as 0, like
        // other failures; only result 1 is returned as 1.
        if (resultFileOpened() && resultFileWriteRow() != 0)
            result = 2;
    }
    c.experiment.StopTime = stopTime;
    // Still 0 means that the time condition ended the loop. This also holds when the target was
    // not ahead of the current time and no step was taken.
    if (result == 0)
        return 2;
    return result == 1 ? 1 : 0;
}

int32_t linearizeInstance(RuntimeInstance* instance)
{
    if (instance == nullptr)
        return 0;
    CurrentInstance scope(instance);
    if (startSimulation(instance) == 0)
        return 0;
    RuntimeContext& c = instance->context;
    // linearize works on the record, so the values of the current point must be put there first.
    finalValuesToInputRecord(&c.input);
    return linearize(&c.input, &instance->linear) == 0 ? 1 : 0;
}

int32_t writeInputFile(RuntimeInstance* instance, const char* file, int32_t)
{
    if (instance == nullptr)
        return 0;
    CurrentInstance scope(instance);
    printMessageF(msgPlain, "... \"%s\" creating (mevrun input file).\n", file != nullptr ? file : "");
    RuntimeContext& c = instance->context;
    contextToInputRecord(&c.input);
    if (inputFileWrite(file, 0, &c.input, "Generated by Mevrun") != 0) {
        printMessage(msgError, globalMessageBuffer);
        return 0;
    }
    return 1;
}

void freeInstance(RuntimeInstance* instance, const char* finalStatesFile, int32_t binary)
{
    if (instance == nullptr)
        return;
    {
        CurrentInstance scope(instance);
        RuntimeContext& c = instance->context;
        c.finalStatesFile = finalStatesFile != nullptr ? finalStatesFile : "";
        c.finalStatesBinary = binary;
        // The closing banner is printed only for a run that had its start banner. It and
        // terminateRun need the context, so they come before the resources are freed.
        if (instance->started != 0)
            printRunBanner(1);
        terminateRun(1, c.input, actSimulate, 0, nullptr);
        freeBlockVectors();
        freeRuntimeResources();
    }
    delete instance;
}

void markStartValues(RuntimeInstance* instance, int32_t first, int32_t second)
{
    if (instance == nullptr || instance->started != 0)
        return;
    InputRecord& r = instance->context.input;
    if (r.rows == nullptr)
        return;
    for (int32_t i = 0; i < r.nRows; ++i) {
        StartValueRow& row = r.rows[i];
        // The kinds are those of the input file's type column: 0 fixed, 1 free, 2 desired, 3
        // continue. Parameters and strings stay fixed and inputs become free whatever the flags
        // say.
        switch (row.category) {
        case svParameter:
        case svString:
            row.kind = 0;
            break;
        case svState:
            row.kind = second != 0 ? 3 : 0;
            break;
        case svInput:
            row.kind = 1;
            break;
        default:
            // Derivatives, outputs and auxiliaries continue only when both flags are set, while
            // for states the second flag is enough.
            row.kind = first != 0 && second != 0 ? 3 : 1;
            break;
        }
    }
}

void printForInstance(RuntimeInstance* instance, int32_t level, const char* text)
{
    if (instance == nullptr)
        return;
    CurrentInstance scope(instance);
    printMessage(level, text);
}

// These accessors work on the record without a null check. A value set here reaches the context
// when startSimulation or loadInputFile next copies the record over.
void getExperiment(const RuntimeInstance* i, ExperimentBlock* out) { *out = i->context.input.experiment; }
void setExperiment(RuntimeInstance* i, const ExperimentBlock* in) { i->context.input.experiment = *in; }
void getMethod(const RuntimeInstance* i, MethodBlock* out) { *out = i->context.input.method; }
void setMethod(RuntimeInstance* i, const MethodBlock* in) { i->context.input.method = *in; }
void getSettings(const RuntimeInstance* i, SettingsBlock* out) { *out = i->context.input.settings; }
void setSettings(RuntimeInstance* i, const SettingsBlock* in) { i->context.input.settings = *in; }

int32_t getHostWord(const RuntimeInstance* i, int32_t which)
{
    // Words are numbered from 1; another number reads as 0, and setHostWord ignores it.
    return which >= 1 && which <= 2 ? i->hostWords[which - 1] : 0;
}

void setHostWord(RuntimeInstance* i, int32_t which, int32_t value)
{
    if (which >= 1 && which <= 2)
        i->hostWords[which - 1] = value;
}

double getInstanceTime(const RuntimeInstance* i)
{
    return i->started != 0 ? i->context.currentTime : i->context.input.experiment.StartTime;
}
