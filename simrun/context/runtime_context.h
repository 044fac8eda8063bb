// The one record of the simulation program, RuntimeContext, and the experiment
// record InputRecord that carries the experiment, method, settings and start
// values between the input file, the context and the final states file.
//
// Every routine of the runtime, the integrators and the model reaches the
// context through getRuntimeContext(): the current instance when a host made
// one current, otherwise the static default.  Areas that belong to one module
// only (integrator cores, the optimiser, the delay buffers) are ContextArea
// slots: the owning module creates its own record there on first use with
// contextArea<T>(), and initRuntimeState/freeRuntimeResources release it.
//
// Work vectors of the runtime are named by 64-bit, 1-based element indexes
// from the context's workOrigin (typed storage, see typed_storage.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "integrators/integrator_interface.h"

struct RuntimeContext;

// Experiment block: the input file's matrix "experiment".
struct ExperimentBlock {
    double StartTime = 0, StopTime = 0, Increment = 0;
    int32_t nInterval = 0;
    double Tolerance = 0, MaxFixedStep = 0;
    int32_t Algorithm = 0;
};

// Method block: the input file's matrix "method".
struct MethodBlock {
    int32_t grid = 0, nt = 0, dense = 0, evgrid = 0, evu = 0, evuord = 0, error = 0, jac = 0, xd0c = 0,
            f3 = 0, f4 = 0, f5 = 0, debug = 0, pdebug = 0, fmax = 0, ordmax = 0;
    double hmax = 0, hmin = 0, h0 = 0, teps = 0, eveps = 0;
    int32_t eviter = 0;
    double delaym = 0;
    int32_t fexcep = 0;
    double tscale = 0;
    int32_t shared = 0, memkey = 0;
};

// Settings block: the input file's matrix "settings".
struct SettingsBlock {
    int32_t lprec = 0, lx = 0, lxd = 0, lu = 0, ly = 0, lz = 0, lw = 0, la = 0, lperf = 0, levent = 0,
            lres = 0, lshare = 0, lform = 0;
};

// Categories of a start-value row.
enum StartValueCategory : uint8_t {
    svParameter = 1,
    svState = 2,
    svDerivative = 3,
    svOutput = 4,
    svInput = 5,
    svAuxiliary = 6,
    svString = 8
};

// One row of the start-value table: value, weight, minimum, maximum, nominal,
// then kind, category and data type.
struct StartValueRow {
    double value = 0, weight = 0, minimum = 0, maximum = 0, nominal = 0;
    uint8_t kind = 0, category = 0;
    int16_t dataType = 0;
};

// The experiment of one run (passed by value to the input-file writers and to
// terminateRun).  The tables it points to belong to the variable registry,
// unless ownsTables says they are the record's own (a record the input-file
// reader made); every string of the tables is allocated with malloc.
// The grid values lie in the typed storage.
struct InputRecord {
    ExperimentBlock experiment;
    MethodBlock method;
    SettingsBlock settings;
    int32_t nGrid = 0; // number of communication-grid points
    const double* gridValues = nullptr;
    int32_t nDoubleParams = 0, nIntParams = 0, nLogicalParams = 0;
    int32_t rowsByKind[5] = {}; // start-value rows by kind (InputRowKind)
    int32_t nRows = 0;          // total (the state kind counts twice)
    char** names = nullptr;
    char** descriptions = nullptr;
    StartValueRow* rows = nullptr;
    int32_t nStrings = 0;   // string-valued rows
    int32_t ownsTables = 0; // 1: names, descriptions and rows are the record's own
};

// Order of InputRecord::rowsByKind.
enum InputRowKind : int32_t {
    rkParameters = 0,
    rkStates = 1,
    rkInputs = 2,
    rkOutputs = 3,
    rkAuxiliaries = 4
};

// Words of the model information record, counted from 1 (info[word - 1]).
enum ModelInfoWord : int32_t {
    miPredictionMode = 1,  // 0 none, 1 scale derivatives, other: no scaling
    miDiagnosticFlags = 2, // bit values: see below
    miSecondFlags = 3,     // bit value 1 allows inconsistent singular systems
    miInJacobian = 4,      // non-zero while a Jacobian is computed by differences
    miSkipFailingOutput = 5,
    miFixedStepFlags = 6, // fixed-step indicators; also suppresses the status file
    miStepEvent = 7,      // the model's pending step event (its restart inhibit, cleared
                          // at events); the step-accepted mark only while the model's
                          // accepted-step routine runs
    miChangeCounter = 8,  // raised when a request file changed parameters
    miRunCounter = 9,
    miEventIndicator = 10,
    miIgnoreStartTerminate = 11, // 1: a terminate at the starting point is ignored
    miWordCount = 11
};

// Bit values of the diagnostic flag word.
enum ModelDiagnosticBits : int32_t {
    mdEventStatus = 2,
    mdNonlinearResults = 64,
    mdNonlinearIterations = 128,
    mdNonlinearDebug = 256,
    mdQuiet = 0x400,
    mdErrorStatistics = 0x8000
};

// Elements of the time-event record (four doubles, counted from 1).
enum TimeEventElement : int32_t {
    teFirst = 1,         // first value (inline step of the fixed-step methods)
    teEulerFactor = 2,   // factor the fixed-step Euler method applies
    teNextEvent = 3,     // next time event (1e37 when there is none)
    teTimeMagnitude = 4, // largest time magnitude, scales time tolerances
    teCount = 4
};

// Record of the host's settings (instance interface); version word first.
struct HostSettings {
    int32_t version = 0;
    const char* modelName = nullptr;
    int (*endCallback)(RuntimeContext*) = nullptr;
    int (*stepEvent)(RuntimeContext*) = nullptr;
    void (*inputHook)(RuntimeContext*, InputRecord*) = nullptr;
};

// Hook that sees every text that the runtime prints (level, text).
using MessageHook = void (*)(int32_t level, const char* text);

// Run-control request-line handler (see run_control.h).
using RequestLineHandler = int (*)(const char* line, int vectorsPresent, double* parameters, double* second,
                                   void* data, double* third);

struct RuntimeContext {
    // 1. Output
    FILE* messageStream = nullptr; // plain messages
    FILE* errorStream = nullptr;   // warnings and errors
    FILE* logFile = nullptr;       // the open log, or none
    std::string logFileName;
    std::string programName;
    int32_t prefixOutput = 0;
    int32_t instanceWord = 0;

    // 2. Experiment, method and settings values, as in the input file
    ExperimentBlock experiment;
    MethodBlock method;
    SettingsBlock settings;
    int64_t gridIndex = 0; // tgrid work vector (doubles)
    int32_t gridCount = 0;
    int64_t startStatesIndex = 0, startDerivativesIndex = 0, stateScalesIndex = 0;

    // 3. Simulation state
    double currentTime = 0;
    double integrationSeconds = 0;
    double loopTimes[8] = {}; // further times of the integration loop
    int32_t nx = 0, nu = 0, ny = 0, nz = 0, np = 0, nyTerminal = 0, nf2 = 0, nf3 = 0, nf4 = 0;
    int32_t nw = 0; // auxiliary variables
    int64_t xIndex = 0, uIndex = 0, yIndex = 0, wIndex = 0, xdIndex = 0, resultRowIndex = 0,
            parameterIndex = 0;
    int64_t nSteps = 0, nFEvaluations = 0, nHEvaluations = 0, nJacobianEvaluations = 0, nTimeEvents = 0,
            nInputEvents = 0, nStateEvents = 0, nStepEvents = 0;
    int32_t resultRowPending = 0;
    double unitRoundoff = 0;
    int32_t methodForm = 0, methodEvents = 0, methodUsesH0 = 0, methodUsesHmin = 0, methodUsesJacobian = 0,
            methodNeedsXd0 = 0, methodOrder = 0, methodFixedStep = 0;
    int32_t blockNumber = 0;
    int32_t modelKind = 0; // 0 ODE, 1 DAE, 2 HDAE, 3 inline DAE
    int32_t endStatus = 0;
    char nodeName[8] = {};            // blank-padded
    char methodName[8] = {};          // blank-padded
    char methodDescription[132] = {}; // blank-padded
    int32_t nDoubleParams = 0, nIntParams = 0, nLogicalParams = 0;
    int32_t blockIntOptions[4] = {};   // read by the model through BLO3SII
    double blockDoubleOptions[5] = {}; // read by the model through BLO3SID

    // Integrator control and the vectors handed to the integrators
    int32_t INFO[kInfoLength] = {};
    double RINFO[kRinfoLength] = {};
    int32_t ISTAT[kIstatLength] = {};
    int64_t dumIndex = 0, idumIndex = 0; // real and integer work arrays
    int32_t LRW = 0, LIW = 0;
    double maxStep = 0, initialStep = 0, minStep = 0;
    int32_t maxOrder = 0, maxOrder2 = 0;
    double integratorTime = 0, integratorStep = 0;
    int32_t integratorOrder = 0;
    int32_t blockRequestState[3] = {};
    ContextArea integrationState; // vector layout, catalogue and loop bookkeeping

    // 4. Origin of every work array (typed storage)
    char* workOrigin = nullptr;

    // 5. Error hand-over
    int32_t communicatedError = 0;
    int32_t optimizerError = 0; // written by RPERRT

    // 6. Files and run flags
    std::string finalStatesFile;
    int32_t finalStatesBinary = 0;
    int32_t runStarted = 0;
    int32_t oldInputFormat = 0;
    InputRecord input;
    int32_t consoleInterrupts = 0;
    int32_t multiSimulation = 0;
    int32_t runControlFlag = 0;    // status at every serve call
    int64_t highestSetNumber = -1; // highest "set" number seen (-1 none)
    int32_t stopFlag = 0;
    int32_t serveCallCount = 0;
    int32_t statusAllowed = 0; // set by the result file: opened, or a row written
    double fixedStepRate = 0;  // 1 / MaxFixedStep for fixed-step methods
    RequestLineHandler requestHandler = nullptr;

    // 7. Sub-records and hooks
    int32_t* modelInfo = nullptr; // never null after initRuntimeState
    double* timeEvent = nullptr;  // never null after initRuntimeState
    int32_t ownModelInfo[miWordCount] = {};
    double ownTimeEvent[teCount] = {};
    MessageHook messageHook = nullptr;
    HostSettings host;
    const char* const* externalLibraries = nullptr;
    void** libraryHandles = nullptr;
    void* auxiliaryBuffer = nullptr;

    // Areas owned by the integrators, the optimiser and the model library.
    ContextArea lsodeState;
    int32_t deabmNoProgressCount = 0;
    ContextArea odasslState;
    int32_t consecutiveSingularCount = 0;
    ContextArea idasslState;
    ContextArea optimizerState;
    ContextArea delayState;
    ContextArea dopriState;
    ContextArea mexxState;
    ContextArea registryState;
    ContextArea blockState;      // the block's areas, options and texts
    ContextArea definitionState; // the signal and parameter definitions
    ContextArea errorStatistics; // per-state error-test counters
    ContextArea diracState;      // the model's Dirac impulses
    ContextArea extraAreas[4];

    // Services that later modules install (each may be null).
    struct {
        // Fills the record's registry counts, names and descriptions.
        void (*registryToRecord)(InputRecord* record) = nullptr;
        // Stores the string entry of a start-value row (category 8).
        void (*storeStringEntry)(int32_t row, const InputRecord* record) = nullptr;
        // Tells the parameter definitions that the parameter values were replaced.
        void (*parametersReplaced)() = nullptr;
    } services;
};

namespace runtime_context_detail {
// The record getRuntimeContext returns: the current instance, or the static
// default once it was asked for; null before the first call and after the
// current instance was cleared.
extern RuntimeContext* active;
// Makes the static default active (creating it on first use) and returns it.
RuntimeContext* activateDefault();
} // namespace runtime_context_detail

// The current RuntimeContext instance, or the static default.  Every model
// evaluation reaches the context several times, so the usual path is one
// load.
inline RuntimeContext* getRuntimeContext()
{
    RuntimeContext* c = runtime_context_detail::active;
    return c != nullptr ? c : runtime_context_detail::activateDefault();
}
// Makes the record current / returns to the static default.
void setCurrentContext(RuntimeContext* context);
void clearCurrentContext();
// Clears the current record (releasing what it owns) and sets its defaults.
void initRuntimeState();
// Frees the auxiliary buffer, unloads external libraries, releases the areas.
void freeRuntimeResources();
// With load set and a non-empty list: creates the handle list when missing
// and loads every library whose handle is empty.  With load clear: unloads
// every loaded library.  Nothing without a handle list; failures are silent.
void loadExternalLibraries(const char* const* paths, void*** handles, int32_t load);

extern "C" {

// Installs the model's information record (11 words) and time-event record
// (4 doubles) in the context; a null argument keeps the context's own record.
void setInfoRecords(int32_t* modelInfo, double* timeEvent);
// The model information record (32-bit words counted from 1, ModelInfoWord).
int32_t* getModelInfoRecord(void);
// The time-event record of four doubles (TimeEventElement).
double* getTimeEventRecord(void);

} // extern "C"
