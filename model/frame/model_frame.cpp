// The evaluation frame of a translated model: event iteration, homotopy
// continuation, relation post-processing and the crossing prediction.
#include "model/frame/model_frame.h"

#include <algorithm>
#include <cmath>

#include "model/delays/delay_buffers.h"
#include "model/delays/time_events.h"
#include "model/messages/model_messages.h"

namespace {

// Request codes that make a call an event besides the initial call.
bool isEventRequest(int32_t request) { return request == mrEvent || request == mrTerminal; }

// Bundles the arguments of one modelEvaluate call. The pointers are the caller's, so writes
// through them, such as to ierr or info, reach the caller even from const methods.
struct EvaluationCall {
    const TranslatedModel& model;
    int32_t* request;
    int32_t* callRecord;
    const double* time;
    double *x, *xd, *u, *dp;
    int32_t *ip, *lp;
    double *f, *y, *w, *z, *duser;
    int32_t* info;
    int32_t* luser;
    int32_t* ierr;
    int32_t extra;

    // Takes the 1-based number of an info word.
    int32_t& word(int32_t w1) const { return info[w1 - 1]; }
    void runEquations() const
    {
        model.equations(request, callRecord, time, x, xd, u, dp, ip, lp, f, y, w, z, duser, info, luser, ierr,
                        extra);
    }
};

// After this, a relation counts as unevaluated until its word is set again; predictCrossingScale
// and postProcessRelations both read these words.
void clearRelationWords(ModelEvaluationState& e)
{
    std::fill(e.relationEvaluated.begin(), e.relationEvaluated.end(), 0);
}

void restartHomotopy(const EvaluationCall& c)
{
    if (c.model.homotopyRestart != nullptr)
        c.model.homotopyRestart();
}

// Runs the equations until they finish, continuing the homotopy while it is
// active and the equations ask for it.
void runWithHomotopy(const EvaluationCall& c)
{
    ModelEvaluationState& e = modelEvaluationState();
    ModelTrapState& t = modelTrapState();
    for (;;) {
        c.runEquations();
        int32_t& err = *c.ierr;
        if (err == -997) { // start from the simplified problem
            // Going back to lambda 0 makes sense only from another lambda. Otherwise the call
            // returns with -997 still in ierr, which also keeps it from restarting endlessly.
            if (!(e.homotopyActive && e.lambda != 0))
                return;
            e.lambda = 0;
            restartHomotopy(c);
            t.terminateCode = 0;
            err = 0;
            continue;
        }
        if (err == -996) { // a continuation step converged
            if (!e.homotopyActive)
                return;
            t.terminateCode = 0;
            err = 0;
            // Converging at lambda 1 means the actual problem is solved, so the continuation is
            // switched off.
            if (!(e.lambda < 1)) {
                e.homotopyActive = false;
                return;
            }
            // Doubles a small step once lambda is more than six steps past the point of the last
            // reduction: with step 0.05, lastLambda 0 and lambda 0.35, 0.35 > 0.3 gives step 0.1
            // and the next lambda 0.45.
            if (e.lambdaStep < 0.08 && e.lambda - e.lastLambda > 6 * e.lambdaStep)
                e.lambdaStep *= 2;
            e.lambda += e.lambdaStep;
            // Cuts off overshoot and absorbs rounding, so the last step lands exactly on 1 and the
            // test above can end the continuation.
            if (e.lambda > 0.999999999)
                e.lambda = 1;
            restartHomotopy(c);
            continue;
        }
        if (err == 0 || !e.homotopyActive)
            return;
        // A failure at lambda 0 leaves no easier problem to fall back on; the error stays in ierr.
        if (!(e.lambda > 0)) {
            modelMessage("Error: could not solve simplified initialization for homotopy method.");
            return;
        }
        if (!(e.lambdaStep > 0.0001)) {
            modelMessage(e.lastLambda > 0
                             ? "Error: adaptive homotopy method got stuck after starting. Turn on the "
                               "homotopy debug setting, simulate again, and open continuation.csv to "
                               "investigate"
                             : "Error: adaptive homotopy method could not start using actual - check "
                               "that actual and simplified arguments are similar.");
            return;
        }
        t.terminateCode = 0;
        err = 0;
        // Takes the failed step back and tries half of it: failing at 0.5 with step 0.1 returns to
        // 0.4, records it as lastLambda and retries at 0.45.
        e.lambda -= e.lambdaStep;
        e.lambdaStep /= 2;
        e.lastLambda = e.lambda;
        e.lambda += e.lambdaStep;
        modelMessage("Error: reducing step size for homotopy.");
        restartHomotopy(c);
    }
}

// After an event: relations not evaluated in this call get indicators 0.1
// when their flag has bit value 2 or their second indicator is 0.
void postProcessRelations(ModelEvaluationState& e, double* z)
{
    const int32_t nrel = static_cast<int32_t>(e.relationEvaluated.size());
    for (int32_t k = 1; k <= nrel; ++k) {
        int32_t& flags = e.relationFlags[k - 1];
        // Relation k owns the indicators z[2k-2] and z[2k-1], so relation 3 has z[4] and z[5]. Bit
        // value 2 of the flags survives only for a relation evaluated in this call.
        if (e.relationEvaluated[k - 1] == 0) {
            if ((flags & 2) != 0 || z[2 * k - 1] == 0)
                z[2 * k - 2] = z[2 * k - 1] = 0.1;
            flags &= 1;
        } else {
            flags &= 3;
        }
    }
}

// Sets up the call's state, repeats the equations until no crossing is reported, then predicts
// crossings and tidies the relations. Early returns leave callRecord[0] without its final 4.
void evaluate(const EvaluationCall& c)
{
    ModelEvaluationState& e = modelEvaluationState();
    ModelTrapState& t = modelTrapState();
    *c.ierr = 0;

    // Time, run counter, new run.
    t.time = *c.time;
    e.initial = *c.request == mrStart;
    if (e.initial) {
        // Resetting the remembered counter while advancing the info word makes the two differ, so
        // a start is also seen as a new run. A caller that changes the word itself gets a new run
        // without a start request.
        e.lastRunCounter = 0;
        ++c.word(miRunCounter);
    }
    e.newRun = e.lastRunCounter != c.word(miRunCounter);
    if (e.newRun)
        c.callRecord[0] = 0;
    e.lastRunCounter = c.word(miRunCounter);

    e.event = e.initial || isEventRequest(*c.request) || e.newRun;
    c.word(miEventIndicator) = e.event ? 1 : 0;
    t.terminateCode = 0;

    if (e.initial) {
        e.startTime = t.time;
        e.firstCall = true;
        c.word(miDiagnosticFlags) = 0;
        // The defaults are in place before the option calls receive the addresses of these
        // variables.
        e.iterationLimit = 25;
        e.eventTolerance = 1e-10;
        int32_t option = 2, error = 0;
        BLO3SII(&option, &c.word(miDiagnosticFlags), &error);
        option = 3;
        BLO3SII(&option, &e.iterationLimit, &error);
        option = 4;
        BLO3SID(&option, &e.eventTolerance, &error);
        option = 5;
        BLO3SID(&option, &e.secondTolerance, &error);
        if (c.model.initialise != nullptr)
            c.model.initialise();
        if (c.model.clearEventStores != nullptr)
            c.model.clearEventStores();
        int32_t* s = e.sizes;
        if (c.model.dimensions != nullptr)
            c.model.dimensions(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7], &s[8], &s[9], &s[10]);
        // Must follow the dimensions call, which supplies the count. A negative count is taken as
        // 0, and an unchanged count keeps the vectors and their flags.
        const size_t nrel = static_cast<size_t>(std::max(0, s[msRelations]));
        if (e.relationEvaluated.size() != nrel) {
            e.relationEvaluated.assign(nrel, 0);
            e.relationFlags.assign(nrel, 0);
        }
    }
    const int32_t nrel = static_cast<int32_t>(e.relationEvaluated.size());

    if (e.event)
        c.word(miStepEvent) = 0;
    // Two indicators per relation, both positive until the equations supply values.
    if (e.initial)
        for (int32_t k = 0; k < 2 * nrel; ++k)
            c.z[k] = 1.0;

    e.iteration = 0;
    // Moved far ahead before the equations run; predictCrossingScale later reads this element as
    // the time of the next event.
    if (e.event)
        c.duser[2] = 1e100;
    // In other calls the words keep their values from earlier evaluations.
    if (*c.request == mrIndicators || e.event)
        clearRelationWords(e);
    if (e.event && c.model.eventPrologue != nullptr)
        c.model.eventPrologue();

    for (;;) {
        do {
            // Clears the words again before runs 11, 22 and so on of a long iteration.
            if (e.iteration % 11 == 10)
                clearRelationWords(e);
            e.reiterate = false;
            ++e.iteration;
            e.crossing = false;
            runWithHomotopy(c);
        } while (e.reiterate);

        // A start with relations gets at least a second pass, as initial is still true after the
        // first. With limit 25, a crossing in run 25 still allows run 26, whose count then leads
        // to the error below.
        const bool again = ((e.initial && nrel > 0) || e.crossing) && e.iteration <= e.iterationLimit;
        if (!again)
            break;
        if (t.terminateCode != 0) {
            if (*c.ierr == 0)
                *c.ierr = t.terminateCode;
            return;
        }
        int32_t& flags = c.word(miDiagnosticFlags);
        if ((flags & mdEventStatus) != 0) {
            modelMessage("Iterating to find consistent restart conditions.");
        } else if (e.iteration == e.iterationLimit && (flags & mdQuiet) == 0) {
            modelMessage("");
            modelMessage("On the final iteration for restart conditions we get:");
            // Setting the flag here makes the following run and the closing message report the
            // event.
            flags |= mdEventStatus;
        }
        // The passes that follow run as plain event iterations; firstCall keeps the fact that this
        // was a start.
        e.initial = false;
        e.newRun = false;
        e.event = true;
        c.callRecord[0] = 0;
    }

    if (e.iteration > e.iterationLimit) {
        modelMessage("");
        modelMessageReal("ERROR: Finding consistent restart conditions failed at time: ", t.time);
        modelMessage("");
        *c.ierr = 1;
        t.terminateCode = tcError;
        return;
    }

    // Restores the start status the iteration cleared. firstCall is reset only here, so after an
    // early return the next call that gets this far still counts as initial.
    e.initial = e.firstCall;
    e.firstCall = false;
    if (e.initial)
        delayResetCounters();
    if (((e.initial && nrel > 0) || e.crossing || e.iteration > 1) &&
        (c.word(miDiagnosticFlags) & mdEventStatus) != 0)
        modelMessageReal("      during event at Time : ", t.time);
    const int32_t mode = c.word(miPredictionMode);
    // Mode 1 also scales the derivatives in f; other nonzero modes pass a count of 0 and only set
    // duser[1].
    if (mode != 0)
        predictCrossingScale(t.time, e.initial, e.event, c.z, e.sizes[msPredictedRelations], c.f,
                             mode == 1 ? e.sizes[msScaledDerivatives] : 0, c.duser, c.info);
    // Has to come after the prediction, which reads the indicators that this may overwrite with
    // 0.1.
    if (e.event)
        postProcessRelations(e, c.z);
    c.callRecord[0] = 4;
    if (t.terminateCode != 0 && *c.ierr == 0)
        *c.ierr = t.terminateCode;
}

} // namespace

ModelEvaluationState& modelEvaluationState()
{
    // One state for the whole process, so evaluations of different models share it and must not
    // overlap.
    static ModelEvaluationState state;
    return state;
}

int32_t modelEvaluate(const TranslatedModel& model, int32_t* request, int32_t* callRecord, const double* time,
                      double* x, double* xd, double* u, double* dp, int32_t* ip, int32_t* lp, double* f,
                      double* y, double* w, double* z, double* duser, int32_t* modelInfo, int32_t* luser,
                      int32_t* ierr, int32_t extra)
{
    const EvaluationCall call{
        model, request, callRecord, time,
        x,     xd,      u,          dp,
        ip,    lp,      f,          y,
        w,     z,       duser,      modelInfo != nullptr ? modelInfo : getModelInfoRecord(),
        luser, ierr,    extra};
    // A nonzero trap result replaces whatever ierr held with 1. The function itself returns 0
    // either way, so callers have to look at ierr.
    if (runInModelTrap([&] { evaluate(call); }) != 0)
        *ierr = 1;
    return 0;
}

// Estimates, in units of the step h, how far ahead an indicator changes sign or a time event lies,
// then splits two steps into factors s1 and s2 that add up to 2. duser[1] reports the factor in
// force, and the first scaledCount elements of f are multiplied by it.
void predictCrossingScale(double time, bool initial, bool event, const double* z, int32_t predicted,
                          double* f, int32_t scaledCount, double* duser, int32_t*)
{
    CrossingPrediction& p = modelEvaluationState().prediction;
    const std::vector<int32_t>& evaluated = modelEvaluationState().relationEvaluated;
    const int32_t n2 = 2 * std::max(0, predicted);
    for (std::vector<double>& h : p.history)
        if (h.size() != static_cast<size_t>(n2))
            h.assign(static_cast<size_t>(n2), 0.0);
    auto relationEvaluated = [&](int32_t j) {
        // Indicators 2k-1 and 2k belong to relation k: j = 3 and j = 4 both give 2.
        const size_t k = static_cast<size_t>((j + 1) / 2);
        return k <= evaluated.size() && evaluated[k - 1] != 0;
    };
    auto Z = [&](int32_t j) { return z[j - 1]; };
    auto H = [&](int32_t which, int32_t j) { return p.history[which][static_cast<size_t>(j - 1)]; };

    if (initial) {
        p.h = 0;
        // The extreme values stand for no event, no window and no earlier sample, so the first
        // call passes the tests on p.tp and p.hi.
        p.te = 1e30;
        p.lo = p.hi = p.tp = -1e30;
        p.tb = time;
        p.savedTp = p.savedTb = time;
        p.savedR = 1;
        p.r = 1;
        p.s1 = p.s2 = 1;
    }
    // The step is measured once, as the time from an event to the first later call, and kept until
    // the next initial call.
    if (p.h == 0 && p.te < time)
        p.h = time - p.te;
    if (event)
        p.te = time;
    // Only an advance in time shifts the history, oldest first; a repeated time just replaces the
    // current sample. r is the distance to the previous sample in steps of h, measured to lo while
    // time is inside [lo, hi).
    if (time > p.tp) {
        p.savedTb = p.tb;
        p.savedTp = p.tp;
        p.savedR = p.r;
        if (p.h != 0)
            p.r = (p.lo <= time && time < p.hi ? p.lo - p.tb : time - p.tb) / p.h;
        p.history[3] = p.history[2];
        p.history[2] = p.history[1];
        p.history[1] = p.history[0];
    }
    for (int32_t j = 1; j <= n2; ++j)
        p.history[0][static_cast<size_t>(j - 1)] = relationEvaluated(j) ? Z(j) : 0;

    // A chosen pair of factors stays in force until its window has passed.
    if (p.h != 0 && time >= p.hi) {
        p.s1 = 0;
        // Distance to the next time event in steps: with h = 0.01 and the event 0.006 ahead, g is
        // 0.6, giving the factors 0.6 and 1.4.
        const double g = (duser[2] - time) / p.h;
        if (0 < g && g < 2)
            p.s1 = g;
        for (int32_t j = 1; j <= n2; ++j) {
            const int32_t k = (j + 1) / 2;
            const double y = Z(j), h1 = H(1, j), h2 = H(2, j), h3 = H(3, j);
            const double m = (y - h1) / p.r;
            // Keeps only evaluated relations whose two indicators have the same sign and whose
            // straight-line value 2.4 steps ahead has the opposite one: y = 0.3 with m = -0.5
            // gives -0.9.
            if (!((y + 2 * 1.2 * m) * y < 0 && relationEvaluated(j) && Z(2 * k - 1) * Z(2 * k) > 0))
                continue;
            // The straight-line zero plus about 0.2 of a step, to land just behind the crossing:
            // 0.6 + 0.2 = 0.8 for the same numbers.
            double o = -y / m + 0.19999999999999996;
            const bool approaching = h1 > 0 ? h1 < h2 : h1 > h2;
            if (p.savedTp > -1e30 && approaching) {
                const double d1 = p.r, d2 = p.savedR, s = d1 + d2, den = d1 * s * d2;
                // Fits the parabola y - A * s + B * s^2 through the last three samples, s being
                // steps ahead. Values 3, 2, 1 at unit spacing give A = 1, B = 0 and o2 = 1.04,
                // against 1.2 from the straight line.
                const double A = (s * s * (h1 - y) - d1 * d1 * (h2 - y)) / den;
                const double B = (d1 * (h2 - y) - s * (h1 - y)) / den;
                const double c = (h1 > 0 ? h2 < h3 : h2 > h3) ? 0.4 : 0.7;
                const double K = 4 * y * B;
                // Both cases make the discriminant smaller than the exact A * A - K, which moves a
                // root being approached later. A negative D keeps the straight-line estimate.
                const double D = K > 0 ? A * A - (1 + c) * K : A * A - (1 - c) * K;
                if (D >= 0) {
                    const double sg = A > 0 ? 1 : -1;
                    const double o2 = 0.040000000000000036 - 2 * y / (-A - sg * std::sqrt(D));
                    if (-0.5 < o2 && o2 < 2.5)
                        o = o2;
                }
            }
            // The largest distance below 2 wins, not the nearest, and it can also replace the time
            // event's distance.
            if (0 < o && o < 2 && o > p.s1)
                p.s1 = o;
        }
        if (p.s1 != 0 && p.s1 < 1) {
            p.s2 = 2 - p.s1;
            // Factors just under 1 and 2 let a time that is one or two steps on reach the window
            // limits despite rounding.
            p.lo = time + 0.9999999999 * p.h;
            p.hi = time + 1.9999999999 * p.h;
        } else {
            p.s2 = 1;
            // An empty window: neither test below holds, so the factor is 1 and the next call
            // chooses afresh.
            p.lo = p.hi = time;
        }
    }

    p.tp = p.tb = time;
    duser[1] = 1.0;
    if (time < p.lo) {
        duser[1] = p.s1;
        for (int32_t i = 0; i < scaledCount; ++i)
            f[i] *= p.s1;
    } else if (time < p.hi) {
        duser[1] = p.s2;
        for (int32_t i = 0; i < scaledCount; ++i)
            f[i] *= p.s2;
        // The next distance is measured from lo, matching the way r treats times inside the
        // window.
        p.tb = p.lo;
    }
}

void resetModelFrameMemory(const TranslatedModel& model)
{
    ModelEvaluationState& e = modelEvaluationState();
    for (int32_t i = 0; i < model.memoryStoreSize; ++i)
        model.memoryStore[i] = 0;
    resetSampleStores();
    std::fill(e.relationEvaluated.begin(), e.relationEvaluated.end(), 0);
    std::fill(e.relationFlags.begin(), e.relationFlags.end(), 0);
    // Only the samples are cleared; the scalar members of the prediction start over at the next
    // initial call.
    for (std::vector<double>& h : e.prediction.history)
        std::fill(h.begin(), h.end(), 0.0);
    for (int32_t i = 0; i < model.externalObjectCount; ++i) {
        ExternalObjectSlot& slot = model.externalObjects[i];
        if (slot.object != nullptr && slot.destructor != nullptr)
            slot.destructor(slot.object);
        // Emptying the slot keeps a second reset from destroying the same object again.
        slot.object = nullptr;
        slot.destructor = nullptr;
    }
    // All delay buffers go; the slots of the second scheme are made again,
    // in call order, by the first evaluation of the new run.
    delayFreeAll();
    delaySlotsFree();
}
