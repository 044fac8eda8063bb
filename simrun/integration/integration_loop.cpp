// The communication-grid check and the integration loop.
#include "simrun/integration/integration_loop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "simrun/block/block_interface.h"
#include "simrun/block/block_options.h"
#include "simrun/block/block_state.h"
#include "simrun/control/error_statistics.h"
#include "simrun/integration/input_signals.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"
#include "simrun/integration/result_file.h"
#include "simrun/integrator_services.h"
#include "simrun/messages/message_catalogue.h"

namespace {

// The block calls take their arguments by address, so the block number needs storage of its own.
const int32_t kBlock = 1;
// Lies above the 1e36 limit that takeModelEvent and takeInputEvent test against, so "no event" can
// never count as a pending event.
const double kNoEvent = 1e37;

// Everything the loop keeps between two calls of aaqxbs. prepareIntegration replaces it as a
// whole, so nothing of an earlier run leaks into the next.
struct LoopState {
    // Where aaqxbs resumes: 1 deliver the start point, 2 begin integrating, 3 go on after an
    // output point, 4 go on after an event.
    int32_t action = 0;
    // guardedEnd lies a few roundoffs before gridEnd, so a time that misses the end by rounding
    // still counts as the end.
    double dt = 0, gridStart = 0, gridEnd = 0, guardedEnd = 0;
    // Multiplies dt on an equidistant grid and indexes the grid vector with grid 2; with grid 4 it
    // restarts at 1 whenever the model changes its increment.
    int64_t gridIndex = 0;
    // nextGrid is the next communication point. tout is what the integrator is asked for, which
    // may be an earlier event, and tstop is the time it must not step beyond.
    double nextGrid = 0, lastTout = 0, tout = 0, tstop = 0;
    double increment = 0, countStart = 0; // grid 4: the increment in force, start of its counting
    int32_t gridVectorPosition = 0;
    int32_t priority = 0; // of the last event
    // Time events: the model's (value from the time-event record) and the
    // inputs' next discontinuity.
    bool modelEventPending = false, inputEventPending = false;
    double modelEvent = kNoEvent, inputEvent = kNoEvent;
    int32_t order = 0; // which of the two comes first (see mergeTimeEvents)
    double eventTime = kNoEvent, eventEnd = kNoEvent;
    // Set by callIntegrator: 0 no time event pending, 1 the event lies behind the grid point, 2
    // before it, 3 both are handled as one target.
    int32_t timeEventState = 0;
    // What the last integrator return amounts to. Several flags can hold at one point;
    // afterIntegratorReturn clears the event flags after handling, while outputDue stays set until
    // integrateOn advances the grid.
    bool outputDue = false, eventPending = false, stateEvent = false, timeEvent = false,
         inputEventFlag = false, stepEvent = false;
    int32_t outputStatus = 0;
    int32_t idid = 0;
    // Indexed by the failure kind, the negated IDID, which starts at 1.
    int32_t iddCounts[14] = {};
    // The evaluation count at which the run stops. It grows by fmax each time it is hit, so a run
    // that is continued gets a fresh allowance.
    int64_t fLimit = 0;
    // lastStateEventTime tells a new state event from a repeated one at the same T; lastInputTime
    // saves evaluating the inputs twice at one time.
    double lastStateEventTime = 0, lastInputTime = 0;
    // Totals of the integrator's run statistics over the runs before the
    // current one (the integrator counts from 0 again after each restart).
    int64_t totalSteps = 0, totalH = 0, totalJacobians = 0;
    LoopStatistics stats;
    double startClock = 0;
    bool inFinalEvaluation = false;
};

// The one loop state of the process, so two runs cannot be interleaved.
LoopState loop;
EventAnswerHook eventAnswerHook = nullptr;

RuntimeContext& ctx() { return *getRuntimeContext(); }

double teps() { return ctx().method.teps; }

// Two times are equal when they differ by at most factor × teps × the
// smaller of their magnitudes (near) or × the magnitude of the current time
// t (closeTo).
bool near(double a, double b, double factor)
{
    // The tolerance is relative to the smaller magnitude. When one of the times is 0 it shrinks to
    // 0, and only an exact match counts as near.
    return std::fabs(a - b) <= factor * teps() * std::min(std::fabs(a), std::fabs(b));
}
// At t = 0 the tolerance vanishes as well, and only b = 0 is close.
bool closeTo(double t, double b, double factor) { return std::fabs(t - b) <= factor * teps() * std::fabs(t); }

void simulatorMessage(int32_t level, int32_t number, std::initializer_list<double> reals,
                      std::initializer_list<int32_t> integers, const char* text = " ")
{
    std::vector<double> r(reals);
    std::vector<int32_t> i(integers);
    // The added zero gives data() a valid element to point at when a message carries no numbers.
    r.push_back(0);
    i.push_back(0);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    qxerrs_(&level, &number, r.data(), i.data(), text, &length);
}

double* yScaled() { return workDoubles(modelLayout().yScaled); }
double* ydotScaled() { return workDoubles(modelLayout().ydotScaled); }

// x := y * xScale and the derivatives xd := ydot * xScale (both copies).
void unscale()
{
    const RuntimeContext& c = ctx();
    const double* xs = stateScales();
    double* x = modelStates();
    // The block calls read derivatives from the argument vector, while a derivative request writes
    // its result to the other one. Both get the same values so that they agree.
    double* xdArg = modelDerivativeArgument();
    double* xd = modelDerivatives();
    for (int32_t i = 0; i < c.nx; ++i) {
        x[i] = yScaled()[i] * xs[i];
        xd[i] = xdArg[i] = ydotScaled()[i] * xs[i];
    }
}

// y := x / xScale, ydot := xd / xScale (from the derivative-argument vector).
void rescale()
{
    const RuntimeContext& c = ctx();
    const double* xs = stateScales();
    for (int32_t i = 0; i < c.nx; ++i) {
        yScaled()[i] = modelStates()[i] / xs[i];
        ydotScaled()[i] = modelDerivativeArgument()[i] / xs[i];
    }
}

// Derivatives of an ODE model at the current point into xd and ydot.
int32_t consistentDerivatives()
{
    RuntimeContext& c = ctx();
    if (c.nx <= 0)
        return 0;
    c.blockRequestState[0] = 0;
    // Entry 2 asks for a step event, which a plain derivative evaluation must not do.
    c.blockRequestState[2] = 0;
    int32_t ierr = 0;
    double* xd = modelDerivatives();
    blockDerivatives(&kBlock, c.blockRequestState, &c.currentTime, modelStates(), modelDerivativeArgument(),
                     modelInputs(), xd, &ierr);
    if (ierr != 0)
        return 1;
    const double* xs = stateScales();
    for (int32_t i = 0; i < c.nx; ++i) {
        modelDerivativeArgument()[i] = xd[i];
        ydotScaled()[i] = xd[i] / xs[i];
    }
    return 0;
}

// Asks the model whether it wants a step event at the current point (the
// derivative request with the step-event entry set); *pending is what the
// model left in that entry.  1 when the evaluation failed.
int32_t stepEventQuery(int32_t* pending)
{
    RuntimeContext& c = ctx();
    c.blockRequestState[0] = 0;
    c.blockRequestState[2] = 1;
    int32_t ierr = 0;
    blockDerivatives(&kBlock, c.blockRequestState, &c.currentTime, modelStates(), modelDerivativeArgument(),
                     modelInputs(), modelDerivatives(), &ierr);
    *pending = c.blockRequestState[2];
    // Cleared again so that later requests do not repeat the question by accident.
    c.blockRequestState[2] = 0;
    return ierr != 0 ? 1 : 0;
}

// The next time event: the model's and the inputs' discontinuity, merged.
void mergeTimeEvents()
{
    LoopState& l = loop;
    const double a = l.modelEvent, b = l.inputEvent;
    double a2 = a;
    // Without an input event the model's value is taken as it is; if none is pending there either,
    // it is kNoEvent.
    if (!l.inputEventPending) {
        l.order = 0;
        l.eventTime = a;
        l.eventEnd = a2;
        if (!l.modelEventPending)
            l.timeEventState = 0;
        return;
    }
    if (!l.modelEventPending) {
        l.order = 0;
        l.eventTime = l.eventEnd = b;
        return;
    }
    // Two events within one teps of each other are handled as one. eventTime becomes the earlier
    // of the two and eventEnd the model's time, so the interval covers both.
    if (std::fabs(b - a) <= teps() * std::min(std::fabs(a), std::fabs(b))) {
        l.order = 2;
        l.eventTime = b >= a ? a : b;
        l.eventEnd = b >= a ? a2 : std::max(a2, b);
    } else if (a < b) {
        // With the model's event at 1 and the input's at 3, order is 3 and both eventTime and
        // eventEnd are 1.
        l.order = 3;
        l.eventTime = a;
        l.eventEnd = std::min(a2, b);
    } else {
        // The mirrored case: model at 3 and input at 1 gives order 1, with both times at 1.
        l.order = 1;
        l.eventTime = l.eventEnd = b;
    }
}

// The model's next time event from the time-event record.
void takeModelEvent()
{
    const double next = getTimeEventRecord()[teNextEvent - 1];
    // An event at or before the current time is not pending; otherwise the integrator would be
    // asked for a target that does not lie ahead.
    loop.modelEventPending = next < 1e36 && next > ctx().currentTime;
    loop.modelEvent = loop.modelEventPending ? next : kNoEvent;
}

// The inputs' next discontinuity becomes the pending input event when it lies
// ahead; returns it (kNoEvent when there is none).
double takeInputEvent()
{
    double next = kNoEvent;
    // Input events count only with evu = 1; otherwise the order passed on is -1 and the result is
    // never marked pending.
    int32_t order = ctx().method.evu == 1 ? ctx().method.evuord : -1;
    inputNextDiscontinuity(&next, &order);
    loop.inputEventPending = ctx().method.evu == 1 && next < 1e36 && next > ctx().currentTime;
    loop.inputEvent = loop.inputEventPending ? next : kNoEvent;
    // The raw value is returned even when it was not accepted, so that handleEvent can tell a
    // discontinuity in the past from none at all.
    return next;
}

// The run statistics of the integrator (steps, H- and Jacobian
// evaluations) added to the totals and cleared.
void addRunStatistics()
{
    RuntimeContext& c = ctx();
    loop.totalSteps += slot(c.ISTAT, istatSteps);
    loop.totalH += slot(c.ISTAT, istatIndicatorCalls);
    loop.totalJacobians += slot(c.ISTAT, istatJacobians);
    // Cleared so that the same counts are not added again, since printRunBanner sums the totals
    // and the current counters.
    slot(c.ISTAT, istatSteps) = slot(c.ISTAT, istatIndicatorCalls) = slot(c.ISTAT, istatJacobians) = 0;
}

// Makes the integrator begin anew at the current point, which is required once states, inputs or
// dimensions have jumped. The run statistics are saved first because the integrator counts from 0
// afterwards.
void restart()
{
    RuntimeContext& c = ctx();
    addRunStatistics();
    // 0 marks the next call as a first call; integrateOn sets the same entry to 1 when a run
    // continues after a warning.
    slot(c.INFO, infoStart) = 0;
    restartIntegrator();
    c.integratorTime = c.currentTime;
}

// The model's outputs, auxiliaries and indicators at the current point.
int32_t evaluateOutputs()
{
    RuntimeContext& c = ctx();
    int32_t ierr = 0;
    if (c.settings.ly == 1 && c.ny > 0) {
        c.blockRequestState[0] = 0;
        blockOutputs(&kBlock, c.blockRequestState, &c.currentTime, modelStates(), modelDerivativeArgument(),
                     modelInputs(), workDoubles(c.yIndex), &ierr);
        if (ierr != 0)
            return 1;
    }
    if (c.nz > 0) {
        // The indicator values lie directly behind the ny outputs in the work array.
        blockIndicators(&kBlock, c.blockRequestState, &c.currentTime, modelStates(),
                        modelDerivativeArgument(), modelInputs(), workDoubles(c.yIndex + c.ny), &ierr);
        if (ierr != 0)
            return 1;
    }
    return 0;
}

} // namespace

// Fills the result row for the current time. Request 2 first converts the integrator's states,
// while request 1 takes the model vectors as they stand, as at the start or after an event.
// *result is 0 for a finished row, 1 for a skipped point and 2 for a failure.
void outputPoint(int32_t request, int32_t* result, int32_t* status)
{
    RuntimeContext& c = ctx();
    *result = 0;
    *status = 0;
    // The first entry of a result row is the time; the stored values follow at offsets from it.
    resultRowVector()[0] = c.currentTime;
    bool failed = false;
    if (request == 2 && c.nx > 0) {
        unscale();
        // Stored derivatives of an ODE model are the model's own at T (the
        // integrator's are those of its interpolation); a DAE model's are the
        // integrator's.
        if (c.settings.lxd == 1 && c.modelKind == 0) {
            int64_t index = 0;
            int32_t ierr = 0;
            // Yields the work-array index of the derivatives, still scaled, hence the
            // multiplication below.
            outputDerivatives(&index, &ierr);
            if (ierr != 0) {
                failed = true;
            } else {
                const double* scaled = workDoubles(index);
                const double* xs = stateScales();
                double* xd = modelDerivatives();
                for (int32_t i = 0; i < c.nx; ++i)
                    xd[i] = modelDerivativeArgument()[i] = scaled[i] * xs[i];
            }
        }
    }
    // The inputs must belong to the current time before outputs, indicators and auxiliaries are
    // computed from them.
    evaluateInputs(c.currentTime, modelInputs());
    if (!failed && evaluateOutputs() != 0)
        failed = true;
    if (!failed) {
        int32_t ierr = 0;
        // Entry 1 tells the block whether the auxiliaries are stored; it is reset straight after
        // the call so that other requests do not see it.
        c.blockRequestState[1] = c.settings.lw;
        blockAuxiliaries(&kBlock, c.blockRequestState, &c.currentTime, modelStates(),
                         modelDerivativeArgument(), modelInputs(), workDoubles(c.wIndex), &ierr);
        c.blockRequestState[1] = 0;
        if (c.settings.lperf == 1)
            recordPerformance();
        // The point is counted and marked for writing before the error of the auxiliaries is
        // looked at; such an error still gives result 2.
        ++loop.stats.resultPoints;
        c.resultRowPending = 1;
        if (ierr != 0) {
            *result = 2;
            *status = 2;
        }
        return;
    }
    // A model may ask for failing output points to be left out. The point then gives result 1, and
    // afterIntegratorReturn integrates on unless the end is reached.
    if (getModelInfoRecord()[miSkipFailingOutput - 1] != 0) {
        if ((getModelInfoRecord()[miDiagnosticFlags - 1] & mdQuiet) == 0)
            printMessage(msgPlain, "Skipping output point due to failure to evaluate model.\n");
        *result = 1;
        return;
    }
    *result = 2;
    *status = 2;
}

// Sets up a run: method, communication step, start state, work arrays, tolerances and first
// events. *status stays 1 until the last statement, so every early return reports a failure.
void prepareIntegration(int32_t* status)
{
    RuntimeContext& c = ctx();
    ExperimentBlock& e = c.experiment;
    MethodBlock& m = c.method;
    ModelLayout& layout = modelLayout();
    *status = 1;
    // Must come first, as the later steps write into the fresh state.
    loop = LoopState{};
    loop.action = 1;
    char name[8];
    const int32_t byNumber = 0;
    int32_t ierr = 0;
    setMethod(&e.Algorithm, name, &byNumber, &ierr, 8);
    if (ierr != 0) {
        freeIntegratorWork();
        return;
    }
    // Communication step.
    double dt = 0;
    // When both an interval count and an increment are given, the smaller step wins. From 0 to 10
    // with 5 intervals the quotient is 2: an increment of 3 is cut to 2, an increment of 1 stays.
    // The cut also changes the experiment settings.
    if (e.nInterval > 0 && e.Increment > 0) {
        const double quotient = (e.StopTime - e.StartTime) / e.nInterval;
        if (e.Increment > quotient) {
            const double before = e.Increment;
            e.Increment = quotient;
            // A change that is mere rounding is made without a message.
            if (std::fabs(before - quotient) > 100 * c.unitRoundoff)
                printMessageF(msgPlain, "... communication stepsize DT changed to %11.4e\n", quotient);
        }
        dt = e.Increment;
    } else if (e.nInterval > 0) {
        dt = (e.StopTime - e.StartTime) / e.nInterval;
    } else {
        dt = e.Increment;
        // Written as a negation so that a NaN is refused together with zero and negative values.
        if (!(dt > 0)) {
            simulatorMessage(msgError, simMsgNoIncrementNorIntervals, {}, {});
            freeIntegratorWork();
            return;
        }
    }
    // A fixed-step method reaches grid points only at its step ends, so the communication step is
    // made a whole multiple of the fixed step.
    if (c.methodFixedStep != 0 && e.MaxFixedStep != 0 && e.MaxFixedStep != dt) {
        if (e.MaxFixedStep > dt) {
            printMessageF(msgPlain,
                          "NOTE: Increasing communication step-size\n from %g to fixed step-size %g.\n", dt,
                          e.MaxFixedStep);
            dt = e.MaxFixedStep;
        } else {
            // A communication step of 0.32 with a fixed step of 0.1 gives a ratio of 3.2, k = 3
            // and a new step of 0.3. The message is left out when the ratio was whole to within
            // 1e-6.
            const double k = std::round(dt / e.MaxFixedStep);
            if (std::fabs(dt / e.MaxFixedStep - k) > 1e-6)
                printMessageF(msgPlain,
                              "NOTE: Adjusting communication step-size\n from %g to %g which is closest "
                              "multiple of fixed step-size\n",
                              dt, k * e.MaxFixedStep);
            dt = k * e.MaxFixedStep;
        }
    }
    loop.dt = dt;
    // With a grid vector, its first and last entries bound the run instead of StartTime and
    // StopTime.
    if (m.grid == 2 && c.gridCount > 0) {
        loop.gridStart = workDoubles(c.gridIndex)[0];
        loop.gridEnd = workDoubles(c.gridIndex)[c.gridCount - 1];
    } else {
        loop.gridStart = e.StartTime;
        loop.gridEnd = e.StopTime;
    }
    // Start state.
    const int32_t n = layout.nxDeclared;
    for (int32_t i = 0; i < n; ++i) {
        yScaled()[i] = ydotScaled()[i] = 0;
        modelStates()[i] = workDoubles(c.startStatesIndex)[i];
        modelDerivativeArgument()[i] = workDoubles(c.startDerivativesIndex)[i];
    }
    // The work of an earlier run is released before the new one is allocated.
    freeIntegratorWork();
    allocateIntegratorWork(&ierr);
    if (ierr == 0)
        initIntegratorInfo(&ierr);
    if (ierr != 0) {
        freeIntegratorWork();
        return;
    }
    // Set before the events are looked up, since these are compared with the current time.
    c.currentTime = loop.gridStart;
    resultRowVector()[0] = loop.gridStart;
    workDoubles(blockState().leftLimit)[0] = loop.gridStart;
    for (int32_t i = 0; i < c.nx; ++i) {
        workDoubles(layout.relTol)[i] = e.Tolerance;
        workDoubles(layout.absTol)[i] = e.Tolerance;
    }
    // The multipliers of velocity-level constraints (F_4 without F_3) are
    // index-2 unknowns: a DAE method leaves them out of its error test.
    if (c.modelKind == 2 && m.f3 == 0 && m.f4 == 1 && c.experiment.Algorithm != imMEXX) {
        // The multipliers lie behind the first two groups of unknowns. With declared sizes 2, 2, 0
        // and 1 the affected index is 4; the upper bound is clipped to the current number of
        // states.
        const int32_t first = layout.nfDeclared[0] + layout.nfDeclared[1];
        const int32_t last = std::min(first + layout.nfDeclared[3], c.nx);
        for (int32_t i = first; i < last; ++i)
            workDoubles(layout.relTol)[i] = e.Tolerance * 1e8;
    }
    // Any value other than the start time would do: an event at the very start then still counts
    // as new.
    loop.lastStateEventTime = loop.gridStart - 1;
    integrationState().catalogue.lastIndicatorTime = loop.gridStart - 1;
    // Indicator functions need a method that can locate their roots; without one the run is
    // refused rather than passing over state events.
    if (c.nz > 0 && c.methodEvents == 0) {
        const int32_t nz = c.nz;
        // The method name is a fixed field of 8 characters, so it is copied to get a terminated
        // string.
        simulatorMessage(msgError, simMsgMethodWithoutRootFinder, {}, {nz},
                         std::string(c.methodName, 8).c_str());
        freeIntegratorWork();
        return;
    }
    loop.timeEventState = 2;
    takeModelEvent();
    takeInputEvent();
    // Needs both events taken first.
    mergeTimeEvents();
    const double* xs = stateScales();
    for (int32_t i = 0; i < c.nx; ++i) {
        // Scaled from the start values, for the current states only; entries up to the declared
        // number keep the 0 set above.
        yScaled()[i] = workDoubles(c.startStatesIndex)[i] / xs[i];
        ydotScaled()[i] = workDoubles(c.startDerivativesIndex)[i] / xs[i];
    }
    if (m.grid == 4) {
        int32_t flag = 0;
        double increment = 0;
        // With grid 4 the model sets the communication step itself. If it offers no positive
        // increment, the run falls back to the equidistant grid with the step found above.
        getModelIncrement(&flag, &increment);
        if (flag != 0 && increment > 0) {
            loop.dt = loop.increment = increment;
        } else {
            simulatorMessage(msgWarning, simMsgModelGridWithoutStep, {}, {});
            m.grid = 1;
        }
    }
    // Each run counts its own evaluations against its own limit (the rows of
    // a multi-simulation are runs of their own).
    loop.fLimit = m.fmax;
    c.nFEvaluations = 0;
    // Starts at the whole span so that the first real step lowers it; printRunBanner shows 0 if
    // nothing did.
    loop.stats.minStep = loop.gridEnd - loop.gridStart;
    // The margin is relative to the end time: an end of 10 is lowered by 100 unit roundoffs, an
    // end of 0 not at all.
    loop.guardedEnd = loop.gridEnd - std::fabs(loop.gridEnd) * 10 * c.unitRoundoff;
    loop.lastInputTime = c.currentTime;
    *status = 0;
}

namespace {

// Step 7 and 8: TOUT and TSTOP, then one integrator call; returns the
// integrator's result (1 on an error exit).
int32_t callIntegrator()
{
    RuntimeContext& c = ctx();
    LoopState& l = loop;
    const double g = l.nextGrid;
    const bool timeEventPending = l.modelEventPending || l.inputEventPending;
    // eventEnd can be below eventTime, so the larger of the two is taken as the end of the event
    // interval.
    const double e = l.eventTime, e2 = std::max(l.eventEnd, l.eventTime);
    const int32_t dense = c.method.dense;
    l.timeEventState = 0;
    if (!timeEventPending) {
        l.tout = g;
        // With dense above 2 the method may step beyond the grid point, up to the end of the grid;
        // otherwise it has to stop at the point itself.
        l.tstop = dense > 2 ? l.gridEnd : g;
    } else if (near(g, e, 2) || (g > e && c.methodFixedStep != 0)) {
        // Grid point and event coincide, or a fixed-step method runs over the event to the grid
        // point. With the grid at 5 and an event at 3, such a method is asked for 5.
        l.timeEventState = 3;
        l.tout = std::max(g, e);
        l.tstop = dense <= 2 ? l.tout : (e2 >= l.gridEnd ? l.gridEnd : e2);
    } else if (g > e) {
        // The event comes first. With the grid at 5 and an event at 3, tout is 3 and tstop also 3,
        // so no step crosses the discontinuity; afterwards the same grid point is still open.
        l.timeEventState = 2;
        l.tout = e;
        l.tstop = dense > 2 ? (e2 >= l.gridEnd ? l.gridEnd : e2) : (g <= e2 ? g : e2);
    } else {
        // The event lies behind the grid point. With the grid at 5 and an event at 8, tout is 5,
        // and a method with dense above 2 may step on to 8 but not past it.
        l.timeEventState = 1;
        l.tout = g;
        l.tstop = dense <= 2 ? g : (e2 >= l.gridEnd ? l.gridEnd : e2);
    }
    // Without states there is nothing to integrate: time jumps to the target, and the integrator's
    // figures stay untouched.
    if (c.nx <= 0) {
        l.idid = ididToutReached;
        c.currentTime = l.tout;
        return 0;
    }
    // Widened by 100 roundoffs so that a tout equal to tstop does not fall beyond the limit
    // through rounding.
    slot(c.RINFO, rinfoTstop) = l.tstop + std::fabs(l.tstop) * 100 * c.unitRoundoff;
    slot(c.RINFO, rinfoMaxStep) = c.maxStep;
    slot(c.RINFO, rinfoInitialStep) = c.initialStep;
    slot(c.ISTAT, istatMaxOrder) = c.maxOrder;
    // What LSODE and LSODAR read besides: the minimum step (with infoMinStep)
    // and LSODAR's second maximum order.
    slot(c.RINFO, rinfoMinStep) = c.minStep;
    slot(c.ISTAT, istatMaxOrderStiff) = c.maxOrder2;
    // The driver refused the methods without a run before the simulation.
    double t = c.currentTime;
    const double tout = l.tout;
    // DEABM is the branch of method 1 and of any number outside 2..15.
    const int32_t method = c.experiment.Algorithm >= 2 && c.experiment.Algorithm <= kMethodCount
                               ? c.experiment.Algorithm
                               : static_cast<int32_t>(imDEABM);
    // The table starts at index 0 and the method numbers at 1, so method 4 is entry 3.
    const int32_t rc = kMethods[method - 1].run(&t, &tout, &l.idid);
    // Taken over on an error exit too, so that messages and statistics refer to the time actually
    // reached.
    c.currentTime = t;
    c.integratorTime = slot(c.RINFO, rinfoTime);
    c.integratorOrder = slot(c.ISTAT, istatOrderUsed);
    c.integratorStep = slot(c.RINFO, rinfoLastStep);
    return rc;
}

// Which of the time events the integrator reached at T: those at T, and
// those a fixed-step method passed before the step end it stopped at.
void takeTimeEventsAt()
{
    LoopState& l = loop;
    const double t = ctx().currentTime;
    // The tolerance here is two teps, while mergeTimeEvents joins events within one.
    const auto reached = [t](double event) { return event <= t || near(t, event, 2); };
    // Two events a little more than one teps apart could both pass as reached; the order keeps the
    // later one out.
    l.timeEvent = l.modelEventPending && reached(l.modelEvent) && l.order != 1;
    l.inputEventFlag = l.inputEventPending && reached(l.inputEvent) && l.order != 3;
    if (l.timeEvent || l.inputEventFlag)
        l.eventPending = true;
}

// The tolerance the integrator raised (IDID -2): the first relative, else
// the first absolute tolerance that differs from Tolerance; 0 when none does.
int32_t raisedTolerance(const char** name, double* value)
{
    const RuntimeContext& c = ctx();
    const double tolerance = c.experiment.Tolerance;
    const struct {
        const char* name;
        const double* values;
    } vectors[] = {{"TolRel", workDoubles(modelLayout().relTol)},
                   {"TolAbs", workDoubles(modelLayout().absTol)}};
    for (const auto& v : vectors)
        for (int32_t i = 0; i < c.nx; ++i)
            if (v.values[i] != tolerance) {
                *name = v.name;
                *value = v.values[i];
                // Counted from 1, so that 0 is free to mean that no tolerance differs.
                return i + 1;
            }
    *name = "TOLABS/TOLREL NOT MODIFIED";
    *value = 0;
    return 0;
}

// The keyed messages of a failing integrator return; true when the run goes
// on.  The warnings (kinds 1, 2, 4, 5; any kind above 13 is kind 1) print
// every time with error 1 or 2, else only the first time of each kind.
bool reportFailure(int32_t idid)
{
    RuntimeContext& c = ctx();
    LoopState& l = loop;
    const int32_t k = -idid;
    // A kind outside the known range is treated as "too much work", which also keeps the index
    // into iddCounts valid.
    const int32_t kind = k >= 1 && k <= -ididStepSizeTooSmall ? k : -ididTooMuchWork;
    // Counted whether or not the message is printed, so that the first occurrence can be
    // recognised.
    ++l.iddCounts[kind];
    const double t = c.currentTime, h = c.integratorStep;
    const int32_t error = c.method.error;
    // With error 2 the warnings are raised to error level, but the run still goes on.
    const int32_t level = error == 2 ? msgError : msgWarning;
    const bool print = error != 0 || l.iddCounts[kind] <= 1;
    switch (kind) {
    case -ididTolerancesTooSmall:
        if (print) {
            const char* name = nullptr;
            double value = 0;
            const int32_t index = raisedTolerance(&name, &value);
            simulatorMessage(level, simMsgTolerancesRaised, {t, value}, {index}, name);
        }
        return true;
    case -ididTooMuchWorkNonStiff:
        if (print)
            simulatorMessage(level, simMsgMuchWorkStiff, {t, l.lastTout, l.tout}, {});
        return true;
    case -ididInefficient:
        if (print)
            simulatorMessage(level, simMsgOutputIntervalTooSmall, {}, {},
                             std::string(c.methodName, 8).c_str());
        return true;
    case -ididErrorTestImpossible:
        // From here to the default case the failures are final: their messages do not depend on
        // the error setting, and false makes integrateOn return 2.
        simulatorMessage(msgError, simMsgErrorTestUnsatisfiable, {t}, {});
        return false;
    case -ididErrorTestFailures:
        simulatorMessage(msgError, simMsgRepeatedErrorTestFailures, {t, h}, {});
        return false;
    case -ididCorrectorFailures:
        simulatorMessage(msgError, simMsgCorrectorFailed, {t, h}, {});
        return false;
    case -ididSingularMatrix:
        simulatorMessage(msgError, simMsgJacobianSingular, {t, h}, {});
        return false;
    case -ididCorrectorAfterErrorTest:
        simulatorMessage(msgError, simMsgConvergenceAndErrorFailures, {t}, {});
        return false;
    case -ididResidualMinusOne:
        simulatorMessage(msgError, simMsgCorrectorIresMinusOne, {t, h}, {});
        return false;
    case -ididResidualMinusTwo:
        simulatorMessage(msgError, simMsgCorrectorIresMinusTwo, {t, h}, {});
        return false;
    case -ididInitialDerivatives:
        simulatorMessage(msgError, simMsgInitialDerivativeFailed, {t, h}, {});
        return false;
    case -ididStepSizeTooSmall:
        simulatorMessage(msgError, simMsgStepSizeTooSmall, {t, slot(c.RINFO, rinfoNextStep)}, {});
        return false;
    default:
        if (print) {
            printErrorStatistics();
            simulatorMessage(level, simMsgMuchWork, {t, l.lastTout, l.tout}, {});
        }
        return true;
    }
}

// Declared ahead because afterIntegratorReturn calls it before its definition.
int32_t handleEvent(int32_t* status);

// The largest order and the smallest and largest step size of the run, from
// the figures of the last integrator call.
void recordStepStatistics()
{
    const RuntimeContext& c = ctx();
    LoopState& l = loop;
    if (c.nx <= 0)
        return;
    l.stats.maxOrder = std::max(l.stats.maxOrder, c.integratorOrder);
    // DASSL and inline DASSL report the smallest and the largest step of the
    // call; the other methods only the last step.
    const bool callExtremes = c.experiment.Algorithm == imDASSL || c.experiment.Algorithm == imIDASSL;
    const double hmin = callExtremes ? slot(c.RINFO, rinfoMinStepUsed) : c.integratorStep;
    const double hmax = callExtremes ? slot(c.RINFO, rinfoMaxStepUsed) : c.integratorStep;
    // A step size of 0 would hold the minimum at 0 for the rest of the run.
    if (hmin > 0)
        l.stats.minStep = std::min(l.stats.minStep, hmin);
    l.stats.maxStep = std::max(l.stats.maxStep, hmax);
}

// Step 5: after an integrator return.
int32_t afterIntegratorReturn(bool* again)
{
    RuntimeContext& c = ctx();
    LoopState& l = loop;
    *again = false;
    if (c.currentTime != l.lastInputTime) {
        evaluateInputs(c.currentTime, modelInputs());
        l.lastInputTime = c.currentTime;
    }
    if (l.eventPending) {
        int32_t status = 0;
        const int32_t r = handleEvent(&status);
        // One point can be several kinds of event at once and is counted under each. The flags are
        // cleared only after handleEvent and the counting have read them.
        if (l.timeEvent)
            ++l.stats.timeEvents;
        if (l.stateEvent)
            ++l.stats.stateEvents;
        if (l.stepEvent)
            ++l.stats.stepEvents;
        if (l.inputEventFlag)
            ++l.stats.inputEvents;
        l.eventPending = l.stateEvent = l.timeEvent = l.inputEventFlag = l.stepEvent = false;
        // The event left nothing for the caller, so integration goes on within the same call.
        if (r == -1) {
            *again = true;
            return 0;
        }
        l.action = 4;
        l.outputStatus = status;
        return r;
    }
    if (!l.outputDue) {
        *again = true;
        return 0;
    }
    // With grid 3 every integrator step is a candidate, and only each nt-th is delivered: nt = 5
    // delivers steps 5, 10 and so on. The last point is delivered regardless, and max keeps an nt
    // of 0 from dividing by zero.
    if (c.method.grid == 3 && l.gridIndex % std::max(c.method.nt, 1) != 0 && c.currentTime < l.guardedEnd) {
        *again = true;
        return 0;
    }
    int32_t r = 0, status = 0;
    outputPoint(2, &r, &status);
    // A skipped point ends the run only at the end of the grid; elsewhere integration moves on to
    // the next point.
    if (r == 1) {
        if (c.currentTime >= l.guardedEnd && c.method.grid <= 3)
            return 1;
        *again = true;
        return 0;
    }
    l.outputStatus = status;
    l.action = 3;
    return r;
}

// Steps 6 to 10: integrate on to the next output point or event.
int32_t integrateOn()
{
    RuntimeContext& c = ctx();
    LoopState& l = loop;
    bool callAgain = false; // after a warning: the same interval once more
    for (;;) {
        // The evaluation limit holds for every call, also for the repeated
        // call after a warning: a method that makes no progress (each call
        // ending with "too much work") cannot pass it by more than one call.
        if (c.method.fmax >= 1 && c.nFEvaluations >= l.fLimit) {
            // Narrowed because the message takes 32-bit integers.
            const int32_t limit = static_cast<int32_t>(l.fLimit),
                          evaluations = static_cast<int32_t>(c.nFEvaluations);
            simulatorMessage(msgError, simMsgFmaxExceeded, {c.currentTime},
                             {limit, evaluations, c.method.fmax});
            l.fLimit += c.method.fmax;
            return 2;
        }
        if (callAgain) {
            // The target of the interrupted call is kept, so the grid does not advance.
            callAgain = false;
        } else if (l.outputDue) {
            // The grid advances only after a grid point was reached. After an event between two
            // grid points, nextGrid stays and is aimed at again.
            l.outputDue = false;
            l.lastTout = l.tout;
            ++l.gridIndex;
            // With dense = 1 the integrator starts afresh at every communication point.
            if (c.method.dense == 1)
                restart();
            switch (c.method.grid) {
            case 2:
                // Past the last entry of the grid vector the target is the end of the grid.
                l.nextGrid = l.gridIndex < c.gridCount ? workDoubles(c.gridIndex)[l.gridIndex] : l.gridEnd;
                break;
            case 3:
                // Every step counts as a grid point here, so the target handed over is simply the
                // end.
                l.nextGrid = l.gridEnd;
                break;
            case 4: {
                // The model controls the grid: the increment it last set.
                int32_t flag = 0;
                double increment = 0;
                getModelIncrement(&flag, &increment);
                // An increment that is not positive is how the model ends the run. The index is
                // taken back because no further grid point was reached.
                if (!(increment > 0)) {
                    --l.gridIndex;
                    return 1;
                }
                // A new increment is counted from the current time: changed to 0.1 at T = 2, the
                // index restarts at 1 and the next point is 2.1.
                if (increment != l.increment) {
                    l.increment = increment;
                    l.countStart = c.currentTime;
                    l.gridIndex = 1;
                }
                l.nextGrid = static_cast<double>(l.gridIndex) * l.increment + l.countStart;
                break;
            }
            default:
                // Computed from the index rather than by adding dt repeatedly, so rounding errors
                // do not build up over a long run.
                l.nextGrid = l.gridStart + static_cast<double>(l.gridIndex) * l.dt;
                // A grid point that practically coincides with the current time is passed over,
                // since an interval of almost no length cannot be integrated.
                if (2 * teps() * std::fabs(c.currentTime) > std::fabs(l.nextGrid - c.currentTime)) {
                    ++l.gridIndex;
                    l.nextGrid = l.gridStart + static_cast<double>(l.gridIndex) * l.dt;
                }
                // Snaps the last point to the exact end.
                if (l.nextGrid >= l.guardedEnd)
                    l.nextGrid = l.gridEnd;
                break;
            }
        }
        const int32_t rc = callIntegrator();
        // Done on an error return too, so the model vectors match the time that was reached.
        unscale();
        if (rc != 0) {
            // An error exit after steps of the call (a warning that ends it)
            // leaves their figures in RINFO and ISTAT.
            recordStepStatistics();
            // A failed call may have left an error code behind; two of its values run the stop
            // hook before the run ends with 2.
            int32_t ask = 1, code = 0;
            char text[8];
            getCommunicatedError(&ask, &code, text, 8);
            const int32_t level = 2;
            if (code == 12345 || code == -99)
                defaultStopHook(&level);
            return 2;
        }
        const int32_t idid = l.idid;
        if (idid < 0) {
            if (!reportFailure(idid))
                return 2;
            // Tells the integrator to continue from where it is instead of starting anew.
            slot(c.INFO, infoStart) = 1;
            // When the warning came at the target itself, the return is handled below like a
            // normal arrival; otherwise the same interval is called again.
            if (!closeTo(c.currentTime, l.tout, 1)) {
                callAgain = true;
                continue;
            }
        }
        recordStepStatistics();
        if (idid == ididStepTaken) {
            // An integrator step that ended without an event is an output candidate;
            // afterIntegratorReturn thins these out with nt.
            l.outputDue = true;
            l.stateEvent = l.stepEvent = false;
        } else if (idid == ididRoot) {
            l.stateEvent = true;
            l.eventPending = true;
            // One-sided on purpose in its effect: a root at the grid point or beyond it also makes
            // the grid output due, so the point is not lost.
            if (l.nextGrid - c.currentTime <= 2 * teps() * std::fabs(c.currentTime))
                l.outputDue = true;
            takeTimeEventsAt();
            // A return for a root does not say whether the model wants a step event at the same
            // point too, so it is asked separately.
            if (modelLayout().stepEvents != 0) {
                int32_t query = 0;
                if (stepEventQuery(&query) != 0)
                    return 2;
                if (query == 1)
                    l.stepEvent = true;
            }
        } else if (idid == ididStepEvent) {
            l.stepEvent = true;
            l.eventPending = true;
            if (closeTo(c.currentTime, l.nextGrid, 1)) {
                l.outputDue = true;
                // The step end is taken as the grid point itself, removing the small difference in
                // time.
                l.nextGrid = c.currentTime;
            }
            takeTimeEventsAt();
        } else {
            switch (l.timeEventState) {
            case 2:
                // The target was the event, so output is due only if the grid point happens to lie
                // there as well.
                l.outputDue = closeTo(c.currentTime, l.nextGrid, 2);
                break;
            case 3:
                // A fixed-step method stops at the first step end after the
                // event, which may come before the grid time.
                l.outputDue = c.methodFixedStep == 0 || closeTo(c.currentTime, l.nextGrid, 2);
                break;
            default:
                l.outputDue = true;
                break;
            }
            if (l.timeEventState >= 2)
                takeTimeEventsAt();
        }
        bool again = false;
        const int32_t r = afterIntegratorReturn(&again);
        if (!again)
            return r;
    }
}

// The event iteration of an event point: the block's event request and the
// checks of what the model answered.  Returns the result of handleEvent when
// the model asked to stop, else -1; *failed when the event failed.
int32_t eventIteration(int32_t* priority, bool* restartDue, bool* afterRowNeeded, bool* failed,
                       int32_t* status)
{
    RuntimeContext& c = ctx();
    const ModelLayout& layout = modelLayout();
    const double t = c.currentTime;
    *priority = 50;
    // A model that leaves this value alone has no further time event.
    double tnext = kNoEvent;
    // Preset with the current numbers, so a model that does not touch them asks for no change.
    EventAnswer reply{0, c.nx, c.nz, *priority};
    c.blockRequestState[0] = 0;
    blockV(&kBlock, c.blockRequestState, nullptr, &c.currentTime, modelStates(), modelDerivativeArgument(),
           modelInputs(), workDoubles(c.wIndex), nullptr, &tnext, &reply.states, &reply.indicators,
           &reply.priority, &reply.answer);
    // Called before the checks, so whatever the hook puts into the answer is checked like the
    // model's own.
    if (eventAnswerHook != nullptr)
        eventAnswerHook(&reply);
    int32_t answer = reply.answer;
    const int32_t newNx = reply.states, newNz = reply.indicators;
    *priority = reply.priority;
    if (answer == 2) {
        *failed = true;
        return -1;
    }
    // The model asks to end the run. Its new states are still passed on, with evgrid 1 a last row
    // is filled after the event, and status 2 is set.
    if (answer == 3) {
        rescale();
        if (c.method.evgrid == 1) {
            int32_t r = 0, s = 0;
            outputPoint(1, &r, &s);
        }
        *status = 2;
        return 1;
    }
    if (answer < 0 || answer > 3) {
        simulatorMessage(msgError, simMsgBlockVInfoRange, {t}, {answer});
        *failed = true;
        return -1;
    }
    // The new numbers of states and of indicator functions: each within the
    // declared one, and a change forces a restart.
    const struct {
        int32_t value, declared, current, refused, changed;
    } counts[] = {
        {newNx, layout.nxDeclared, c.nx, simMsgBlockVStatesExceeded, simMsgBlockVStatesChanged},
        {newNz, layout.nzDeclared, c.nz, simMsgBlockVIndicatorsExceeded, simMsgBlockVIndicatorsChanged}};
    for (const auto& k : counts) {
        // Checked before nx and nz are changed, because the arrays are laid out for the declared
        // numbers: with 5 states declared, a request for 6 fails the event.
        if (k.value < 0 || k.value > k.declared) {
            simulatorMessage(msgError, k.refused, {t}, {k.value, k.declared});
            *failed = true;
            return -1;
        }
        // A model going from 4 to 3 states with answer 0 gets a warning, and its answer is raised
        // to 1, which makes the restart due.
        if (reply.answer == 0 && k.value != k.current) {
            simulatorMessage(msgWarning, k.changed, {t}, {k.current, k.value});
            answer = 1;
        }
    }
    if (*priority < 1 || *priority > 100) {
        simulatorMessage(msgWarning, simMsgBlockVPriorityRange, {t}, {*priority});
        *priority = 50;
    }
    if (answer == 1)
        *restartDue = true;
    // Stored first, because takeModelEvent reads the next event from this record.
    getTimeEventRecord()[teNextEvent - 1] = tnext;
    takeModelEvent();
    if (newNx != c.nx) {
        c.nx = newNx;
        if (c.settings.lx == 1)
            *afterRowNeeded = true;
    }
    c.nz = newNz;
    // Comes after nx is updated, so that the scaling covers the new number of states.
    rescale();
    return -1;
}

// Whether the event changed a value that the result rows store: the states
// (lx), derivatives (lxd), outputs (ly) or auxiliaries (lw) of the row
// `before` against the current result row.
bool storedValuesChanged(const double* before)
{
    const RuntimeContext& c = ctx();
    const double* now = resultRowVector();
    const struct {
        int32_t flag;
        int64_t index;
        int32_t count;
    } parts[] = {{c.settings.lx, c.xIndex, c.nx},
                 {c.settings.lxd, derivativeArgumentIndex(), c.nx},
                 {c.settings.ly, c.yIndex, c.ny},
                 {c.settings.lw, c.wIndex, c.nw}};
    for (const auto& p : parts) {
        if (p.flag != 1 || p.count <= 0 || p.index == 0)
            continue;
        // Turns a work-array index into a position in the row: index 101 in a row that begins at
        // 100 is entry 1, right behind the time.
        const int64_t offset = p.index - c.resultRowIndex;
        // Compared exactly, without a tolerance: any change in a stored value justifies a second
        // row.
        if (!std::equal(before + offset, before + offset + p.count, now + offset))
            return true;
    }
    return false;
}

// Handles one event point: the row before it, the event itself, then the row after it. Returns -1
// when the loop may integrate on at once; otherwise the value goes to the caller, and *status
// decides how the next aaqxbs call goes on.
int32_t handleEvent(int32_t* status)
{
    RuntimeContext& c = ctx();
    LoopState& l = loop;
    int32_t result = -1;
    *status = 0;
    int32_t priority = 1;
    c.resultRowPending = 1;
    // 2 when a grid point is due here as well, 1 when events have rows of their own, 0 when the
    // event leaves no row.
    const int32_t mode = l.outputDue ? 2 : c.method.evgrid != 0 ? 1 : 0;
    if (mode == 0)
        c.resultRowPending = 0;
    if (mode > 0) {
        // The row before the event is the result of this call: the program
        // writes it before the loop integrates on.
        int32_t s = 0;
        outputPoint(2, &result, &s);
        if (result != 0) {
            *status = 2;
            return result;
        }
    }
    // An event at the end of the run is not carried out. If a row was filled, 0 lets the caller
    // write it and status 1 ends the run on the next call; without a row the run ends immediately.
    if (c.currentTime >= l.guardedEnd && c.method.grid <= 3) {
        *status = 1;
        return result == -1 ? 1 : result;
    }
    // The values before the event, for the left-limit row.
    double* left = workDoubles(blockState().leftLimit);
    const int32_t copyLength = blockState().leftLimitLength;
    // Kept locally because the row is overwritten while the event is handled; it serves the
    // left-limit row, the comparison and the restoring after a failure.
    std::vector<double> before(resultRowVector(), resultRowVector() + copyLength);
    bool restartDue = false, afterRowNeeded = false, failed = false;
    // A new state event: the model sees its indicator functions at T.
    if (l.stateEvent && c.currentTime != l.lastStateEventTime) {
        int32_t ierr = 0;
        blockIndicators(&kBlock, c.blockRequestState, &c.currentTime, modelStates(),
                        modelDerivativeArgument(), modelInputs(), workDoubles(c.yIndex + c.ny), &ierr);
        failed = ierr != 0;
    }
    if (!failed && l.inputEventFlag) {
        // The discontinuity must be passed before the next one is looked up and the inputs are
        // evaluated, so that they give the values behind the jump.
        inputPassDiscontinuity();
        const double next = takeInputEvent();
        // The next discontinuity must lie ahead, or the loop would not get past this point.
        if (next < 1e36 && next <= c.currentTime) {
            simulatorMessage(msgError, simMsgNextInputDiscontinuityPast, {next, c.currentTime}, {});
            failed = true;
        } else {
            std::vector<double> old(modelInputs(), modelInputs() + c.nu);
            evaluateInputs(c.currentTime, modelInputs());
            // Inputs that come out unchanged need no restart, and without another event the model
            // is not called either.
            if (!std::equal(old.begin(), old.end(), modelInputs())) {
                restartDue = true;
                if (c.method.evgrid > 0 && c.settings.lu == 1)
                    afterRowNeeded = true;
            }
            priority = 100;
        }
    }
    if (!failed && (l.timeEvent || l.stateEvent || l.stepEvent || restartDue)) {
        const int32_t r = eventIteration(&priority, &restartDue, &afterRowNeeded, &failed, status);
        if (r >= 0)
            return r;
    }
    l.priority = priority;
    if (!failed) {
        // Both sources may have new event times by now, so they are merged again before the next
        // integrator call.
        mergeTimeEvents();
        if (restartDue) {
            restart();
            // Set off the current time so that a state event found at this same T after the
            // restart counts as new.
            l.lastStateEventTime = c.currentTime - 1;
            // The jump changed the right-hand side, so the derivatives of an ODE model are
            // computed anew where they are stored or the method starts from them.
            if (c.modelKind == 0 && (c.settings.lxd == 1 || c.methodNeedsXd0 != 0) &&
                consistentDerivatives() != 0)
                failed = true;
        }
    }
    if (failed) {
        // The caller still writes the row before the event; status 2 makes the next aaqxbs call
        // end the run with 2.
        std::copy(before.begin(), before.end(), resultRowVector());
        *status = 2;
        return 0;
    }
    if (c.method.evgrid != 1) {
        if (mode == 2)
            return result;
        // The row was filled for the event only and is not written, so its count is taken back.
        if (mode == 1)
            --l.stats.resultPoints;
        c.resultRowPending = 0;
        // With levent = 1 the caller gets control at every event even though no row is pending.
        return c.settings.levent == 1 ? 0 : -1;
    }
    // The row before the event goes to the left-limit vector, the row after it
    // is the result row; both are written when something changed.
    std::copy(before.begin(), before.end(), left);
    int32_t r = 0, s = 0;
    // Request 1, because the model vectors already hold the state after the event and must not be
    // replaced by the integrator's.
    outputPoint(1, &r, &s);
    if (r != 0) {
        std::copy(before.begin(), before.end(), resultRowVector());
        *status = 2;
        return 0;
    }
    if (afterRowNeeded || storedValuesChanged(before.data())) {
        // Two rows to write, the left limit and the one after the event.
        c.resultRowPending = 2;
    } else {
        // Nothing stored has changed, so one row is enough and the second count from outputPoint
        // is taken back.
        --l.stats.resultPoints;
        c.resultRowPending = 1;
    }
    return 0;
}

} // namespace

// One call advances the run to the next point the caller has to deal with. *result 0 means deal
// with it and call again, 1 the run is complete, 2 it failed or was stopped, 4 the action is
// invalid. prepareIntegration must have succeeded before the first call.
void aaqxbs(int32_t* result)
{
    RuntimeContext& c = ctx();
    LoopState& l = loop;
    l.inFinalEvaluation = false;
    *result = 0;
    switch (l.action) {
    case 1: {
        // The start row and the first integrator call need derivatives that fit the start states.
        if (c.nx > 0 && c.modelKind == 0 && (c.method.xd0c == 0 || c.settings.lxd == 1)) {
            if (consistentDerivatives() != 0) {
                freeIntegratorWork();
                *result = 2;
                return;
            }
        }
        int32_t status = 0;
        outputPoint(1, result, &status);
        // Kept for the next call, so that the start row can be written before integration begins.
        l.outputStatus = status;
        l.action = 2;
        return;
    }
    case 2:
        *result = l.outputStatus;
        if (*result != 0)
            return;
        if (c.method.grid == 5) {
            *result = 2;
            return;
        }
        // Grid 4 runs under control of the model and needs no positive time span; for the other
        // grids an empty span ends the run after the start row.
        if (c.method.grid > 3 || c.experiment.StartTime < c.experiment.StopTime) {
            l.countStart = c.experiment.StartTime;
            // Treats the start point as a delivered grid point, so that integrateOn advances the
            // index from 0 to 1 and finds the first target.
            l.outputDue = true;
            *result = integrateOn();
            return;
        }
        *result = 1;
        return;
    case 3:
        if (l.outputStatus == 1 || l.outputStatus == 2) {
            *result = l.outputStatus;
            return;
        }
        // The last row was handed over by the previous call, so the run can end now.
        if (c.currentTime >= l.guardedEnd && c.method.grid <= 3) {
            *result = 1;
            return;
        }
        *result = integrateOn();
        return;
    case 4:
        if (l.outputStatus != 0) {
            *result = l.outputStatus == 1 ? 1 : 2;
            return;
        }
        *result = integrateOn();
        return;
    default:
        simulatorMessage(msgError, simMsgWrongAction, {}, {l.action});
        *result = 4;
        return;
    }
}

// Runs the terminal section of the model and returns 1 on success. A null pointer sends the
// outputs to their normal place in the work array.
int32_t finalModelCall(double* outputs)
{
    RuntimeContext& c = ctx();
    loop.inFinalEvaluation = true;
    const int32_t flag = 1;
    int32_t ierr = 0;
    blockTerminal(&kBlock, &flag, &c.currentTime, modelStates(), modelDerivativeArgument(), modelInputs(),
                  outputs != nullptr ? outputs : workDoubles(c.yIndex), &ierr);
    // The integrator's work is released only once printRunBanner has recorded how the run ended.
    if (c.endStatus != 0)
        freeIntegratorWork();
    // -999 counts as success alongside 0.
    return ierr == 0 || ierr == -999 ? 1 : 0;
}

// Result 0 prints the opening lines and starts the clock, so it must come before the closing
// report. 3 is a status probe during the run, 1 a completed run, and other values an early end.
void printRunBanner(int32_t result)
{
    RuntimeContext& c = ctx();
    LoopState& l = loop;
    // The names are fixed-length fields padded with blanks.
    auto trimmed = [](const char* text, size_t n) {
        std::string s(text, n);
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    if (result == 0) {
        printMessageF(msgPlain, "\nIntegration started at T = %.10g using integration method %s\n(%s)\n",
                      c.experiment.StartTime, trimmed(c.methodName, 8).c_str(),
                      trimmed(c.methodDescription, 132).c_str());
        if (c.method.grid == 4)
            printMessage(msgPlain, "   Integration runs forever under control of model (grid = 4)\n");
        if (c.method.grid == 5) {
            printMessage(msgPlain,
                         "   Integration runs forever under control of\n   realtime interface (grid = 5)\n");
            if (c.method.shared == 0)
                printMessage(msgPlain, "   There is no process communication/shared memory (shared = 0)\n");
            else if (c.method.shared == 1)
                printMessage(msgPlain,
                             "   Using hardware clock, but no process communication (shared = 1)\n");
            else
                printMessageF(msgPlain,
                              "   Process communication takes place via shared memory (memkey = %ld)\n",
                              static_cast<long>(c.method.memkey));
        }
        l.startClock = elapsedClockMs();
        // closeRunAtSignal looks at this mark to decide whether a closing report is due.
        resultFileMarkRun();
        return;
    }
    // A status probe comes in the middle of an integrator run, which goes on
    // counting from where it is: its figures are shown, not added.
    if (result != 3)
        addRunStatistics();
    // Valid in both cases: with totals of 100 and 20 steps in the current run, a probe shows 120
    // and changes nothing, while at the end the 20 are already added and the counter is 0.
    const int64_t steps = l.totalSteps + slot(c.ISTAT, istatSteps),
                  hEvaluations = l.totalH + slot(c.ISTAT, istatIndicatorCalls),
                  jacobians = l.totalJacobians + slot(c.ISTAT, istatJacobians);
    if (result == 3) {
        printMessageF(msgPlain, "Integration status probed at T = %.10g\n", c.currentTime);
    } else if (result == 1 || c.method.grid > 3) {
        // With grid 4 or 5 there is no stop time to miss, so any end counts as successful.
        c.endStatus = 1;
        printMessageF(msgPlain, "Integration terminated successfully at T = %.10g\n", c.currentTime);
    } else {
        c.endStatus = 2;
        printMessageF(msgPlain, "Integration terminated before reaching \"StopTime\" at T = %.3g\n",
                      c.currentTime);
    }
    l.stats.steps = steps;
    const char* hint = result == 3 ? "Enable logging of events by pressing ctrl-c twice and then: "
                                     "log event true\ncontinue"
                                   : "Enable logging of events during simulation in the debug settings";
    // More than one state event per ten steps, judged only above 20 steps: 11 events in 100 steps
    // give the warning, 10 do not.
    if (l.stats.stateEvents > 0.1 * steps && steps > 20) {
        printMessageF(msgPlain,
                      "  WARNING: You have many state events. It might be due to chattering.\n  %s\n", hint);
    } else if (c.methodFixedStep == 0) {
        if (l.stats.timeEvents > 0.091 * steps && steps > 20)
            printMessageF(msgPlain,
                          "  WARNING: You have many time events. This is probably due to fast "
                          "sampling.\n  %s\n",
                          hint);
        else if (l.stats.inputEvents > 0.091 * steps && steps > 20)
            printMessage(msgPlain,
                         "  WARNING: You have many input events. This is probably due to fast sampling "
                         "of input.\n  If you have smooth input please contact Brantek.\n");
    }
    printErrorStatistics();
    const double cpu = (elapsedClockMs() - l.startClock) / 1000;
    const std::string node = trimmed(c.nodeName, 8);
    if (node.empty() || node == "++++")
        printMessageF(msgPlain, "   CPU-time for integration      : %.3g seconds\n", cpu);
    else
        printMessageF(msgPlain, "   CPU-time for integration      : %.3g seconds on node %s\n", cpu,
                      node.c_str());
    // A run that ended before its first interval has no time per interval, and dividing by 0 is
    // avoided.
    if (l.gridIndex > 0)
        printMessageF(msgPlain, "   CPU-time for one GRID interval: %.3g milli-seconds\n",
                      cpu * 1000 / static_cast<double>(l.gridIndex));
    printMessageF(msgPlain, "   Number of result points       : %ld\n",
                  static_cast<long>(l.stats.resultPoints));
    // One more than the intervals, for the start point.
    printMessageF(msgPlain, "   Number of GRID   points       : %ld\n", static_cast<long>(l.gridIndex + 1));
    printMessageF(msgPlain, "   Number of (successful) steps  : %ld\n", static_cast<long>(steps));
    if (modelLayout().nxDeclared > 0)
        printMessageF(msgPlain, "   Number of F-evaluations       : %ld\n",
                      static_cast<long>(c.nFEvaluations));
    if (c.nz > 0)
        printMessageF(msgPlain, "   Number of H-evaluations       : %ld\n", static_cast<long>(hEvaluations));
    if (modelLayout().nxDeclared > 0)
        printMessageF(msgPlain, "   Number of Jacobian-evaluations: %ld\n", static_cast<long>(jacobians));
    printMessageF(msgPlain, "   Number of (model) time events : %ld\n",
                  static_cast<long>(l.stats.timeEvents));
    printMessageF(msgPlain, "   Number of (U) time events     : %ld\n",
                  static_cast<long>(l.stats.inputEvents));
    printMessageF(msgPlain, "   Number of state    events     : %ld\n",
                  static_cast<long>(l.stats.stateEvents));
    printMessageF(msgPlain, "   Number of step     events     : %ld\n",
                  static_cast<long>(l.stats.stepEvents));
    const double span = l.gridEnd - l.gridStart;
    // minStep began at the full span; if no shorter step was recorded, 0 is printed.
    printMessageF(msgPlain, "   Minimum integration stepsize  : %.3g\n",
                  l.stats.minStep < span ? l.stats.minStep : 0.0);
    printMessageF(msgPlain, "   Maximum integration stepsize  : %.3g\n", l.stats.maxStep);
    printMessageF(msgPlain, "   Maximum integration order     : %ld\n", static_cast<long>(l.stats.maxOrder));
}

// Ends a run from outside the loop: the real-time part, the model and the result file are closed
// first, and the closing report comes last.
void closeRunAtSignal()
{
    realTimeEnd();
    // The model is told whether the run had already ended by itself (3) or is being cut short (0).
    const int32_t id = 1, code = getRuntimeContext()->endStatus != 0 ? 3 : 0;
    int32_t ierr = 0;
    blockClose(&id, &code, &ierr);
    // Read before the file is closed, because the report is printed only afterwards.
    const bool started = resultFileRunMarked();
    if (resultFileOpened())
        resultFileClose();
    // Result 2 reports an early end, except with grid 4 or 5.
    if (started)
        printRunBanner(2);
}

// Returns a copy, so a caller keeps the figures even after the next prepareIntegration clears
// them.
LoopStatistics loopStatistics() { return loop.stats; }

// A null pointer switches the hook off.
void setEventAnswerHook(EventAnswerHook hook) { eventAnswerHook = hook; }
