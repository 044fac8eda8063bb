// What an integrator and the runtime exchange, and nothing else: the control
// record and the callback types of the model functions, the IDID and result
// codes, and the table of the few services of the runtime an integrator calls
// (messages, trace, step bookkeeping, the integrators' own areas of the run).
//
// Integrators include this header and their own, never a header of the
// runtime, and reach the runtime only through the table of services declared
// here, which the runtime fills (simrun/integrator_services.h): no integrator
// names a routine of the runtime, so a program may link the integrators alone.
//
// Conventions: Fortran-style routines take every argument by reference, use
// 1-based arrays and 32-bit integers, and have C linkage.
#pragma once

#include <cstdint>

// =========================================================================
// Control record and callbacks
// =========================================================================

extern "C" {

// First argument of every model callback of an integrator.
struct IntegratorControl {
    int32_t level;          // computed level at the current point
    int32_t callerFlag;     // the integrator's own bookkeeping
    int32_t stepEventQuery; // 1 asks for the step-event state only
};

// MEXX request vector: which parts the constrained right-hand side computes.
struct MexxJob {
    int32_t derivatives;
    int32_t velocityConstraints;
    int32_t positionConstraints;
};

// The model functions as the integrators take them.  Each returns 1 when the
// model call failed (already reported), 0 otherwise.
// ODE right-hand side ydot = f(t, y).
typedef int32_t (*RhsFunction)(IntegratorControl*, const double*, const double*, double*, double*, int32_t*);
// Constrained right-hand side of MEXX, parts chosen by the job.
typedef int32_t (*MexxRhsFunction)(IntegratorControl*, const MexxJob*, const double*, const double*, double*,
                                   double*, int32_t*);
// DAE residual delta = G(t, y, y'); IRES < 0 asks for a smaller step.
typedef int32_t (*ResidualFunction)(IntegratorControl*, const double*, const double*, const double*, double*,
                                    int32_t*, double*, int32_t*);
// Inline-DAE residual with the integrator's work area.
typedef int32_t (*InlineResidualFunction)(IntegratorControl*, const double*, const double*, double*, double*,
                                          const int32_t*, int32_t*, double*, int32_t*);
// Indicator (root) functions g(t, y).
typedef int32_t (*IndicatorFunction)(IntegratorControl*, const double*, const double*, double*, double*,
                                     int32_t*);
// Jacobians: ODE form (dense pd(nrowpd, n)) and DAE form (dG/dY + CJ dG/dYPRIME).
typedef int32_t (*OdeJacobianFunction)(IntegratorControl*, const double*, const double*, double*,
                                       const int32_t*, double*, int32_t*);
typedef int32_t (*DaeJacobianFunction)(IntegratorControl*, const double*, const double*, const double*,
                                       double*, const int32_t*, const double*, double*, int32_t*);

} // extern "C"

// =========================================================================
// Result codes
// =========================================================================

// What an integrator entry returns.
enum IntegratorResult : int32_t {
    irNormal = 0,   // any IDID
    irErrorExit = 1 // illegal input (message printed) or a failed callback
};

// IDID: the outcome of one integrator call.
enum IntegratorIdid : int32_t {
    ididNone = 0,         // after an error exit
    ididStepTaken = 1,    // one step towards TOUT (intermediate output)
    ididTstopReached = 2, // exactly at TSTOP
    ididToutReached = 3,  // at TOUT
    ididRoot = 4,         // a zero crossing of an indicator function
    ididStepEvent = 5,    // a step event is pending
    // Failures; the run may continue after -1, -2, -4 and -5.
    ididTooMuchWork = -1,             // the step limit of one call (about 500 steps)
    ididTolerancesTooSmall = -2,      // tolerances raised to appropriate values
    ididErrorTestImpossible = -3,     // a zero error weight
    ididTooMuchWorkNonStiff = -4,     // many steps of a non-stiff method
    ididInefficient = -5,             // output interval too small for the method
    ididErrorTestFailures = -6,       // repeated error test failures
    ididCorrectorFailures = -7,       // repeated corrector convergence failures
    ididSingularMatrix = -8,          // singular iteration matrix
    ididCorrectorAfterErrorTest = -9, // convergence failures after error test failures
    ididResidualMinusOne = -10,       // the corrector failed with IRES = -1
    ididResidualMinusTwo = -11,       // IRES = -2
    ididInitialDerivatives = -12,     // no consistent initial derivatives
    ididStepSizeTooSmall = -13        // the next step size (rinfoNextStep) no longer changes T
};

// =========================================================================
// Slots of INFO, ISTAT and RINFO
// =========================================================================

// The lengths of the vectors the runtime keeps for every method; a method
// reads and writes only the slots it names below.
enum IntegratorVectorLength : int32_t { kInfoLength = 25, kIstatLength = 32, kRinfoLength = 32 };

// INFO, the options of a call (the value is the slot, counted from 1); each
// is 0 or 1 unless said otherwise.  Slots that mean different things to two
// methods have a name for each.
enum InfoSlot : int32_t {
    infoStart = 1,               // 0 start anew, 1 continue; -1 after a failure
    infoVectorTolerances = 2,    // RTOL and ATOL are vectors
    infoEveryStep = 3,           // return after every step
    infoStopTime = 4,            // do not step past TSTOP = rinfoTstop
    infoJacobian = 5,            // the model's Jacobian routine
    infoBanded = 6,              // banded matrix, ML and MU in istatLowerBand, istatUpperBand
    infoMaxStep = 7,             // maximum step size in rinfoMaxStep
    infoInitialStep = 8,         // initial step size in rinfoInitialStep
    infoMaxOrder = 9,            // maximum order in istatMaxOrder
    infoNonNegative = 10,        // DASSL: non-negative solution components
    infoInitialDerivatives = 11, // DASSL: consistent initial derivatives first
    infoRootAtStart = 11,        // ODASSL: one root check at the initial point
    infoImplicitResidual = 12,   // DASSL: the residual is any G(t, y, y'), not f - y'
    infoEquilibrate = 12,        // ODASSL: equilibrate rows istatEquilibrateFirst to istatEquilibrateLast
    infoBdf = 16,                // LSODE: 0 Adams, 1 BDF
    infoOtherIteration = 17,     // LSODE: the other corrector iteration
    infoStepEvents = 18,         // step-event queries
    infoMinStep = 19,            // LSODE: minimum step size in rinfoMinStep
    infoInline = 20,             // the model's inline form (inline DASSL: the model corrects)
};

// ISTAT, integer settings (in) and statistics (out), counted from 1.
enum IstatSlot : int32_t {
    istatLowerBand = 1,          // in: ML
    istatUpperBand = 2,          // in: MU
    istatEquilibrateFirst = 1,   // ODASSL in: first row to equilibrate
    istatEquilibrateLast = 2,    // ODASSL in: last row to equilibrate
    istatMaxOrder = 3,           // in: maximum order
    istatMaxOrderStiff = 4,      // LSODAR in: maximum order of the stiff method
    istatOrderUsed = 5,          // out: order of the last step
    istatNextOrder = 6,          // out: order for the next step
    istatFunctionCalls = 7,      // out: right-hand side or residual evaluations
    istatIndicatorCalls = 8,     // out: indicator-function evaluations
    istatJacobians = 9,          // out: Jacobian or iteration-matrix evaluations
    istatFactorisations = 10,    // GRK4T out: matrix factorisations
    istatSteps = 11,             // out: steps
    istatLargestError = 12,      // out: component with the largest weighted error
    istatErrorTestFailures = 13, // out: rejected steps (error-test failures)
    istatCorrectorFailures = 14, // out: corrector (MEXX: multiplier) failures
    istatMethodUsed = 15,        // LSODAR out: method of the last step (1 Adams, 2 BDF)
    istatMethodNext = 16,        // LSODAR out: method for the next step
};

// RINFO, real settings (in) and results (out), counted from 1.
enum RinfoSlot : int32_t {
    rinfoTstop = 1,          // in: TSTOP
    rinfoMaxStep = 2,        // in: HMAX
    rinfoInitialStep = 3,    // in: H0
    rinfoLastStep = 4,       // out: step size of the last step
    rinfoNextStep = 5,       // out: step size for the next step
    rinfoToleranceScale = 6, // out: factor of raised tolerances (IDID -2)
    rinfoTime = 7,           // out: time reached by the integration
    rinfoSwitchTime = 8,     // LSODAR out: time of the last method switch
    rinfoMinStepUsed = 9,    // out: smallest step size of the call
    rinfoMaxStepUsed = 10,   // out: largest step size of the call
    rinfoMinStep = 15,       // LSODE in: HMIN
};

// The element of a vector at a named slot.
template <typename V> constexpr auto& slot(V&& vector, InfoSlot s) { return vector[s - 1]; }
template <typename V> constexpr auto& slot(V&& vector, IstatSlot s) { return vector[s - 1]; }
template <typename V> constexpr auto& slot(V&& vector, RinfoSlot s) { return vector[s - 1]; }

// =========================================================================
// Call record
// =========================================================================

// The arguments that every integrator entry shares, by reference and in the
// order of its calling sequence: NEQ, T, Y, YPRIME (DAE methods; null for
// the others), TOUT, INFO, RTOL, ATOL, RINFO, ISTAT, IDID, the caller's work
// arrays DUM and IDUM with their lengths, and RPAR and IPAR, passed through
// to the model routines.  An entry takes its model routines and the
// arguments of its own besides; one that has no use for an element (the
// sizes of MEXX and inline DASSL in place of NEQ, the fixed-step methods'
// tolerances and IDUM) ignores it.
struct IntegratorCall {
    const int32_t* neq;
    double* t;
    double* y;
    double* yprime;
    const double* tout;
    int32_t* info;
    double* rtol;
    double* atol;
    double* rinfo;
    int32_t* istat;
    int32_t* idid;
    double* dum;
    const int32_t* ldum;
    int32_t* idum;
    const int32_t* lidum;
    double* rpar;
    int32_t* ipar;
};

// =========================================================================
// Message names
// =========================================================================

// The integrator messages by number (their texts are the runtime's; 34, 36
// and 50 print as warnings).  The numbers without a text of their own keep
// a name where an integrator prints them.
enum IntegratorMessage : int32_t {
    integMsgInfoNotZeroOrOne = 1,
    integMsgNeqNotPositive = 2,
    integMsgMaxordOutOfRange = 3,
    integMsgRealWorkTooShort = 4,
    integMsgIntegerWorkTooShort = 5,
    integMsgRtolNegative = 6,
    integMsgAtolNegative = 7,
    integMsgTolerancesAllZero = 8,
    integMsgTstopBeforeTout = 9,
    integMsgHmaxNegative = 10,
    integMsgToutBeforeT = 11,
    integMsgH0Zero = 12,
    integMsgWeightNotPositive = 13,
    integMsgToutTooCloseToT = 14,
    integMsgTstopBeforeT = 15,
    integMsgLowerBandOutOfRange = 16,
    integMsgUpperBandOutOfRange = 17,
    integMsgToutEqualsTAtStart = 18,
    integMsgNgNegative = 19,
    integMsgRootNearStart = 20,
    integMsgInfo1MinusOne = 21,
    integMsgRepeatedIllegalInput = 22,
    integMsgJcrossInvalid = 23,
    integMsgInfiniteLoop = 24,
    integMsgToutEqualsTOnContinuation = 25,
    integMsgTChanged = 26,
    integMsgDirectionChanged = 27,
    integMsgNotInitialised = 28,
    integMsgNeqIncreased = 31,
    integMsgRealWorkTooShortAtT = 32,
    integMsgIntegerWorkTooShortAtT = 33,
    integMsgWeightBecameNotPositive = 34,
    integMsgStepSizeTooSmall = 36,
    integMsgEquationCounts = 37, // ODASSL: NEQ < NY, or a count 0 (no text of its own)
    integMsgProjectionSingular = 38,
    integMsgHminNegative = 42,
    integMsgWeightNegative = 43,
    integMsgDerivativeOrderNotAllowed = 48,
    integMsgInterpolationOutsideStep = 49,
    integMsgWarningSuppressed = 50,
};

// The error numbers of the optimiser (1 to 11) and of the least-squares
// routines (12 to 16), reported through the optimizerError service.
enum OptimizerError : int32_t {
    optErrBadMode = 1,
    optErrNoObjective = 2,
    optErrWorkTooSmall = 3,
    optErrIterationLimit = 8,
    optErrPositiveDirectionalDerivative = 10,
    optErrLdlDivisionByZero = 11,
    optErrLsqDimension = 12,
    optErrLsqIterationLimit = 13,
    optErrSingularEqualities = 14,
    optErrLdpDimension = 15,
    optErrIncompatibleInequalities = 16,
};

// =========================================================================
// The integrators' records of the run
// =========================================================================

// One record of an integrator kept by the run: its storage and how to free it.
struct ContextArea {
    void* data = nullptr;
    void (*release)(void*) = nullptr;
};

// The record of type T in the area, created value-initialised on first use.
template <typename T> T& contextArea(ContextArea& area)
{
    if (area.data == nullptr) {
        area.data = new T{};
        area.release = [](void* p) { delete static_cast<T*>(p); };
    }
    return *static_cast<T*>(area.data);
}

// Frees the area's record (idempotent).
inline void releaseContextArea(ContextArea& area)
{
    if (area.data != nullptr && area.release != nullptr)
        area.release(area.data);
    area.data = nullptr;
    area.release = nullptr;
}

// The run keeps numbered areas and counts for the integrators; each family
// names the ones it uses in its own header.  The areas are released when the
// run's state is cleared; the counts last as long as the run.
enum IntegratorRecordLimit : int32_t { kIntegratorAreaLimit = 8, kIntegratorCountLimit = 4 };

// =========================================================================
// Services of the runtime
// =========================================================================

// What an integrator asks of the program that runs it, as a table of
// routines: the runtime installs its own at its start; until then (a program
// or test that runs an integrator alone) the defaults of the integrators'
// library answer, as noted at each entry.
struct IntegratorServices {
    // Integrator message `number` at its fixed level; reals and integers are
    // consumed by the message's %e and %d in order.  Returns 1.  Default:
    // prints nothing.
    int32_t (*message)(IntegratorMessage number, const double* reals, const int32_t* integers);
    // Optimiser error `number` with its text of `width` characters, kept for
    // the caller of the optimiser; prints nothing.  Returns 1.  Default: drops
    // it.
    int32_t (*optimizerError)(OptimizerError number, const char* text, int32_t width);
    // Trace hook: the routine (six-letter name) that fails on the way back;
    // returns 0.  Default: does nothing.
    int32_t (*trace)(const char* name, int32_t length);
    // The user stop routine, called at a failure of the given level; returns
    // 0.  Default: does nothing.
    int32_t (*stopHook)(const int32_t* level);

    // Per-component error statistics of a step's error estimate E against
    // the weights WT (counted only when the run asks for them).  Default:
    // counts nothing.
    int32_t (*errorStatistics)(const int32_t* count, const double* wt, const double* e, const double* err,
                               const double* scale, const int32_t* flag);
    // Accepted DAE step at time t: the model's step-accepted routine, if any.
    // Default: no model to tell.
    int32_t (*stepAccepted)(const double* t);
    // The column of a difference Jacobian being evaluated (from 1; 0 when
    // none), for the model to see.  Default: no model to tell.
    void (*jacobianColumn)(int32_t column);
    // Step-event query without a model evaluation: word 3 of the control
    // record := 1 when a step event is pending, else 0 (the pending flag is
    // cleared).  Returns 0.  Default: never pending.
    int32_t (*stepEvent)(IntegratorControl* control);
    // A plain message of the model's output (at most 998 characters) and a
    // line feed.  Default: prints nothing.
    void (*modelMessage)(const char* text);

    // What the fixed-step methods read of the model: its information record
    // (32-bit words counted from 1; word 1 the prediction mode, word 6 the
    // fixed-step flags) and its time-event record of four doubles (2 the
    // factor of the Euler step, 3 the next time event).  Default: records of
    // the library, 11 zero words and {0, 0, 1e37, 0} (no time event).
    int32_t* (*modelInfoRecord)();
    double* (*timeEventRecord)();
    // Area `number` (1 to kIntegratorAreaLimit) that the run keeps for an
    // integrator.  Default: areas of the library, kept until the program
    // ends.
    ContextArea& (*area)(int32_t number);
    // Count `number` (1 to kIntegratorCountLimit) that the run keeps for an
    // integrator across problems, 0 at the start of the program.  Default:
    // counts of the library.
    int32_t& (*count)(int32_t number);
};

// The services the integrators call: the installed table, or the defaults.
const IntegratorServices& integratorServices();
// Installs a table for every later integrator call; a null entry takes the
// default (so an empty table restores the defaults).
void setIntegratorServices(const IntegratorServices& services);
