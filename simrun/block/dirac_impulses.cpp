/*
 * Applies impulses to the states of a simulation model as jumps found numerically: an impulse
 * answers an evaluation with a small probe value, and differences of the model's derivatives give
 * its effect. The model-side calls leave kinds and values in a per-context store; diracHandle then
 * reads them, re-evaluates the model through the callback and changes x. Edge impulses are
 * integrated first, then positive and symmetric ones are resolved through M, N1 and N2. diracInit
 * must have laid the store over the caller's arrays beforehand. The callback gets no state vector,
 * so it must read the same x array that the handler changes.
 */
#include "simrun/block/dirac_impulses.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "simrun/block/block_state.h"
#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"
#include "simrun/model_routines.h"

extern "C" {
void dgetrf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* ipiv, int32_t* info);
// Matrices are column-major and arguments go by address; the last one is the hidden length of the
// character argument trans, passed by value.
void dgetrs_(const char* trans, const int32_t* n, const int32_t* nrhs, const double* a, const int32_t* lda,
             const int32_t* ipiv, double* b, const int32_t* ldb, int32_t* info, int32_t transLength);
}

namespace {

enum DiracKind : int32_t { dkInactive = 0, dkPositive = 1, dkSymmetric = 2, dkLeaving = 3, dkEntering = 4 };

// The probe step: a probed impulse answers this, and differences divide by it.
constexpr double kProbe = 0.001;

// State shared by the model-side calls and the handler. The arrays are views into memory owned by
// the caller of diracInit, which must outlive their use. v1, v2, kind and previous are indexed by
// impulse number; cv1, cv2, lambda and symmetric by compact index. The two indexes coincide while
// all impulses are active, so mixing them up can go unnoticed.
struct DiracStore {
    int32_t nImp = 0, nx = 0;
    int32_t initialisations = 0;
    // -1 matches no impulse number, so reportImpulse answers 0 outside a probe.
    int32_t probed = -1;
    int32_t probeHit = 0;
    int32_t computingN = 0;
    int32_t integrating = 0;
    // Share of the edge jump already applied: k/n during the sub-steps, set back to 0 by
    // DiracUpdateState.
    double fraction = 0;
    int32_t debug = 0;
    // Views into the model's blocks.
    double *v1 = nullptr, *v2 = nullptr, *cv1 = nullptr, *cv2 = nullptr, *lambda = nullptr;
    // xd0 holds derivatives taken without a probe, the reference that probed ones are compared
    // with; xprev holds the estimate of the previous pass.
    double *xd0 = nullptr, *dxd = nullptr, *xprev = nullptr, *x0 = nullptr;
    double *M = nullptr, *N1 = nullptr, *N2 = nullptr, *N1M = nullptr, *N2M = nullptr;
    int32_t *kind = nullptr, *previous = nullptr, *symmetric = nullptr, *pivot = nullptr;
    int32_t nCompact = 0;
    std::vector<int32_t> compact; // the impulse of each compact index
};

DiracStore& store() { return contextArea<DiracStore>(getRuntimeContext()->diracState); }

// Gate of the model-side calls: outside start or event handling they report no impulse and leave
// the store's kinds alone.
bool insideHandling() { return blockState().inStartOrEvent != 0; }

void debugLine(const std::string& text)
{
    if (store().debug != 0)
        callModelMessage(text.c_str());
}

void debugVector(const char* label, const double* v, int32_t n)
{
    if (store().debug != 0)
        msgvec_(label, v, &n);
}

// The checks of the interface: the number in range, the store initialised.
void checkImpulse(int32_t impulse)
{
    DiracStore& s = store();
    callModelAssert(impulse >= 0 && impulse < s.nImp,
                    "Assertion failed: impulseNr>=0 && impulseNr<Verdal_totalImpulses", "Legal impulseNr");
    callModelAssert(s.kind != nullptr, "Assertion failed: condv!=0", "Initialized Impulses");
}

// Column-major access: with 3 rows, i = 1 and j = 2 give element 2 * 3 + 1 = 7. The row count must
// be the allocated one, nx for M and nImp for the N matrices, not the number of compact impulses.
double& at(double* m, int32_t rows, int32_t i, int32_t j) { return m[static_cast<size_t>(j) * rows + i]; }

int32_t edgeOf(int32_t entering) { return entering != 0 ? dkEntering : dkLeaving; }

// The value of an edge request and the kind update of diracEdgeValue and
// diracIntegral; `result` was computed from the previous kind before.
double edgeResult(int32_t entering, int32_t impulse, double result)
{
    if (!insideHandling())
        return result;
    checkImpulse(impulse);
    DiracStore& s = store();
    const int32_t edge = edgeOf(entering);
    // previous stays untouched here, so repeated evaluations of one event keep seeing the edge as
    // new until DiracUpdateState runs.
    if (edge != s.previous[impulse])
        s.kind[impulse] = edge;
    return result;
}

// True when the edge asked for differs from the impulse's previous kind, for
// a known impulse of an existing store.
bool newEdge(int32_t entering, int32_t impulse)
{
    // The range is tested here because previous is indexed before edgeResult reaches checkImpulse,
    // and outside handling that check is not reached at all.
    const DiracStore& s = store();
    return s.kind != nullptr && impulse >= 0 && impulse < s.nImp && edgeOf(entering) != s.previous[impulse];
}

// M: the change of the derivatives per active impulse, probed one at a time.
bool computeM(const DiracDerivatives& derivatives, bool accumulate, double scale, std::vector<double>& xd)
{
    // s.xd0 must hold the derivatives at the current x with no probe active, otherwise the
    // differences below contain more than the impulse's effect.
    DiracStore& s = store();
    int32_t column = 0;
    for (int32_t i = 0; i < s.nImp; ++i) {
        if (s.kind[i] != dkPositive && s.kind[i] != dkSymmetric)
            continue;
        s.probed = i;
        s.probeHit = 0;
        const bool ok = derivatives(xd.data());
        s.probed = -1;
        if (!ok)
            return false;
        if (s.probeHit == 0)
            continue;
        for (int32_t j = 0; j < s.nx; ++j) {
            double& m = at(s.M, s.nx, j, column);
            // With accumulate and a scale of 1/n, M becomes the mean over n sub-steps: for n = 2,
            // probed slopes of 4 and 6 give 2 after the first sub-step and 5 after the second.
            m = (accumulate ? m : 0.0) + (xd[j] - s.xd0[j]) * scale / kProbe;
            debugLine(formatC("M[%d,%d]=%g", j, column, m));
        }
        ++column;
    }
    return true;
}

// N1 (and N2): the change of v1 (and v2) of the compact impulses per state.
bool computeN(const DiracDerivatives& derivatives, double* x, bool withN2, std::vector<double>& xd)
{
    DiracStore& s = store();
    // Freezes the kinds: a shifted state could switch an impulse's condition off, and its v1 and
    // v2 would then no longer be reported for the difference.
    s.computingN = 1;
    bool ok = true;
    for (int32_t l = 0; l < s.nx && ok; ++l) {
        const double saved = x[l];
        x[l] = saved + kProbe;
        ok = derivatives(xd.data());
        // Restored from the copy, since subtracting the step could leave a rounding error, and
        // before ok is looked at, so a failed evaluation leaves x unchanged.
        x[l] = saved;
        for (int32_t w = 0; w < s.nCompact && ok; ++w) {
            const int32_t i = s.compact[static_cast<size_t>(w)];
            at(s.N1, s.nImp, w, l) = (s.v1[i] - s.cv1[w]) / kProbe;
            debugLine(formatC("N1[%d,%d]=%g", w, l, at(s.N1, s.nImp, w, l)));
            if (withN2) {
                at(s.N2, s.nImp, w, l) = (s.v2[i] - s.cv2[w]) / kProbe;
                debugLine(formatC("N2[%d,%d]=%g", w, l, at(s.N2, s.nImp, w, l)));
            }
        }
    }
    s.computingN = 0;
    return ok;
}

// product = N (nc x nx, leading dimension nImp) times M (nx x nc).
void multiply(const double* n, double* product, bool print)
{
    // Chain rule: M gives states per multiplier and N gives values per state, so entry (i, k) is
    // the change of impulse i's value per unit of multiplier k.
    DiracStore& s = store();
    for (int32_t i = 0; i < s.nCompact; ++i)
        for (int32_t k = 0; k < s.nCompact; ++k) {
            double sum = 0;
            for (int32_t j = 0; j < s.nx; ++j)
                sum += n[static_cast<size_t>(j) * s.nImp + i] * at(s.M, s.nx, j, k);
            at(product, s.nImp, i, k) = sum;
            if (print)
                debugLine(formatC("N1M[%d,%d]=%g", i, k, sum));
        }
}

// Solves N1M y = rhs (nc values) in place.
void solveN1M(double* rhs)
{
    DiracStore& s = store();
    const int32_t n = s.nCompact, lda = s.nImp, one = 1;
    if (n <= 0)
        return;
    // Factorised in a copy because dgetrf overwrites its matrix; N1M itself stays intact.
    std::vector<double> lu(static_cast<size_t>(lda) * n);
    for (int32_t k = 0; k < n; ++k)
        for (int32_t i = 0; i < n; ++i)
            lu[static_cast<size_t>(k) * lda + i] = at(s.N1M, s.nImp, i, k);
    int32_t info = 0;
    dgetrf_(&n, &n, lu.data(), &lda, s.pivot, &info);
    // A positive info from the factorisation means an exactly singular matrix; the solve is then
    // skipped and rhs keeps its input values.
    if (info == 0)
        dgetrs_("N", &n, &one, lu.data(), &lda, s.pivot, rhs, &n, &info, 1);
    if (info != 0) {
        const double code = info;
        msgdbl_(" Error solving Impulse-System!", &code, 30);
    }
}

double absoluteDifference(const double* a, const double* b, int32_t n)
{
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += std::fabs(a[i] - b[i]);
    return sum;
}

// Step 2: the edge impulses of an event integrated in sub-steps until two
// passes agree, then extrapolated.
int32_t integrateEdges(double* x, const DiracDerivatives& derivatives, std::vector<double>& xd)
{
    // Sub-step counts run 2, 4, 8 and so on. If an evaluation fails, the return value is the count
    // of the last completed pass, 0 if there was none, and x stays at the sub-step reached.
    DiracStore& s = store();
    const int32_t nx = s.nx;
    std::vector<double> jump(static_cast<size_t>(nx)), with(static_cast<size_t>(nx)),
        result(static_cast<size_t>(nx));
    for (int32_t j = 0; j < nx; ++j)
        s.x0[j] = x[j];
    if (!derivatives(s.xd0))
        return 0;
    // Second evaluation at the same state, now with the edge impulses answering value * kProbe.
    // The difference divided by kProbe is their joint jump; a value of 5 answers 0.005 and comes
    // back as 5.
    s.integrating = 1;
    const bool ok = derivatives(with.data());
    s.integrating = 0;
    if (!ok)
        return 0;
    for (int32_t j = 0; j < nx; ++j) {
        jump[j] = (with[j] - s.xd0[j]) / kProbe;
        s.xprev[j] = s.x0[j] + jump[j];
    }
    int32_t n = 2, steps = 0;
    for (;;) {
        // The first sub-step reuses the jump already known at x0, which is why the loop below
        // starts at k = 1.
        for (int32_t j = 0; j < nx; ++j)
            x[j] = s.x0[j] + jump[j] / n;
        for (int32_t k = 1; k < n; ++k) {
            // Must be set before both evaluations, because diracEdgeValue and diracIntegral blend
            // their results by it.
            s.fraction = static_cast<double>(k) / n;
            if (!derivatives(xd.data()))
                return steps;
            s.integrating = 1;
            const bool hit = derivatives(with.data());
            s.integrating = 0;
            if (!hit)
                return steps;
            for (int32_t j = 0; j < nx; ++j)
                x[j] += (with[j] - xd[j]) / (n * kProbe);
        }
        steps = n;
        for (int32_t j = 0; j < nx; ++j)
            result[j] = x[j];
        // The limit is tested after a pass, so the pass with 32 sub-steps may still be followed by
        // one with 64, the last.
        if (absoluteDifference(result.data(), s.xprev, nx) < 0.001 || n > 32)
            break;
        for (int32_t j = 0; j < nx; ++j)
            s.xprev[j] = result[j];
        n *= 2;
    }
    // The error of such first-order steps roughly halves when their number doubles, so the last
    // difference is added once more: passes of 1.10 and 1.05 give 1.00.
    for (int32_t j = 0; j < nx; ++j)
        x[j] = 2 * result[j] - s.xprev[j];
    debugLine(formatC("Handled dirac impulses by %d steps", steps));
    return steps;
}

// Step 6: positive impulses (and symmetric ones beside them) by sweeps.
void resolvePositive(double* x)
{
    // Works on the linearised values cv1 and cv2 without evaluating the model again. Each
    // multiplier brings its own v1 to the current v2, which may disturb the other impulses, hence
    // the repeated sweeps.
    DiracStore& s = store();
    const int32_t nc = s.nCompact;
    bool allChanged = true;
    for (int32_t sweep = 0; sweep < 2 * nc; ++sweep) {
        bool changed = false;
        for (int32_t step = 0; step < nc; ++step) {
            // Odd sweeps run backwards, so with 3 impulses the order is 0, 1, 2 and then 2, 1, 0.
            const int32_t k = sweep % 2 == 0 ? step : nc - 1 - step;
            const double diagonal = at(s.N1M, s.nImp, k, k);
            // A zero diagonal gives the impulse no multiplier in a sweep.
            if (diagonal == 0 || !std::isfinite(diagonal))
                continue;
            // Example: v1 = -2, v2 = 1 and a diagonal of 0.5 give 6, which lifts v1 by 3 to 1.
            // With v1 = 3 the result is -4, which is cut to 0 unless the impulse is symmetric.
            double lambda = -(s.cv1[k] - s.cv2[k]) / diagonal;
            if (lambda < 0 && s.symmetric[k] == 0)
                lambda = 0;
            if (lambda == 0 || !std::isfinite(lambda))
                continue;
            changed = true;
            for (int32_t j = 0; j < s.nx; ++j)
                x[j] += at(s.M, s.nx, j, k) * lambda;
            for (int32_t i = 0; i < nc; ++i) {
                s.cv1[i] += at(s.N1M, s.nImp, i, k) * lambda;
                s.cv2[i] += at(s.N2M, s.nImp, i, k) * lambda;
            }
        }
        if (!changed) {
            allChanged = false;
            break;
        }
    }
    // A sweep without any change means the impulses are settled. Otherwise the differences left
    // after 2 * nc sweeps are solved for all impulses at once, on top of what x already received.
    if (!allChanged)
        return;
    for (int32_t k = 0; k < nc; ++k)
        s.lambda[k] = s.cv2[k] - s.cv1[k];
    debugVector("v2-v1", s.lambda, nc);
    solveN1M(s.lambda);
    debugVector("Lambda", s.lambda, nc);
    for (int32_t k = 0; k < nc; ++k) {
        // Written as a negated comparison so that a NaN multiplier is ignored too.
        if (s.symmetric[k] == 0 && !(s.lambda[k] > 0)) {
            debugLine("Negative Impulses ignored!");
            continue;
        }
        for (int32_t j = 0; j < s.nx; ++j)
            x[j] += at(s.M, s.nx, j, k) * s.lambda[k];
    }
    debugVector("X___", x, s.nx);
}

// Step 7: symmetric impulses only, refined in sub-steps.
int32_t resolveSymmetric(double* x, const DiracDerivatives& derivatives, std::vector<double>& xd)
{
    // Seeks multipliers that bring every v1 to zero: a linear first guess, then passes with
    // doubled sub-steps, each followed by a correction of the multipliers.
    DiracStore& s = store();
    const int32_t nc = s.nCompact, nx = s.nx;
    for (int32_t k = 0; k < nc; ++k)
        s.lambda[k] = -s.cv1[k];
    debugVector("-v1", s.lambda, nc);
    solveN1M(s.lambda);
    std::vector<double> saved(x, x + nx);
    // Starts from the saved states each time because M already sums the earlier sub-steps; adding
    // to the current x would count them twice.
    const auto moveStates = [&] {
        for (int32_t j = 0; j < nx; ++j) {
            double sum = saved[j];
            for (int32_t k = 0; k < nc; ++k)
                sum += at(s.M, nx, j, k) * s.lambda[k];
            x[j] = sum;
        }
    };
    moveStates();
    for (int32_t j = 0; j < nx; ++j)
        s.xprev[j] = x[j];
    int32_t n = 2, steps = 0;
    for (;;) {
        debugLine(formatC("Integrating symmetric with #steps= %d", n));
        for (int32_t j = 0; j < nx; ++j)
            x[j] = saved[j];
        for (int32_t step = 0; step < n; ++step) {
            // The reference derivatives are renewed in every sub-step since x has moved; step 0
            // overwrites M and later steps add to it.
            if (!derivatives(s.xd0) || !computeM(derivatives, step > 0, 1.0 / n, xd))
                return steps;
            moveStates();
        }
        if (!derivatives(xd.data()))
            return steps;
        steps = n;
        double residual = 0;
        // Uses the v1 values reported by the evaluation just made at the final x of this pass.
        for (int32_t w = 0; w < nc; ++w)
            residual += std::fabs(s.v1[s.compact[static_cast<size_t>(w)]]);
        const double change = absoluteDifference(x, s.xprev, nx);
        debugLine(formatC("Residual: %g", residual));
        debugVector("X+", x, nx);
        debugLine(formatC("Error: %g", residual + change));
        for (int32_t j = 0; j < nx; ++j)
            s.xprev[j] = x[j];
        if (residual + change < 0.001 || n > 32)
            break;
        // Copied before computeN, whose shifted evaluations overwrite v1 and which needs these
        // values as its reference.
        for (int32_t w = 0; w < nc; ++w)
            s.cv1[w] = s.v1[s.compact[static_cast<size_t>(w)]];
        if (!computeN(derivatives, x, false, xd))
            return steps;
        multiply(s.N1, s.N1M, false);
        std::vector<double> delta(static_cast<size_t>(nc));
        for (int32_t w = 0; w < nc; ++w)
            delta[w] = s.cv1[w];
        solveN1M(delta.data());
        // Newton step: delta is the multiplier change that accounts for the remaining v1, so it is
        // subtracted.
        for (int32_t w = 0; w < nc; ++w)
            s.lambda[w] -= delta[w];
        n *= 2;
    }
    return steps;
}

} // namespace

int64_t diracDoubleCount(int32_t impulses, int32_t states)
{
    const int64_t n = impulses, x = states;
    // Must match the views diracInit takes: five vectors per impulse, four per state, three mixed
    // matrices and two square ones. For 2 impulses and 3 states this is 10 + 12 + 18 + 8 = 48. The
    // 64-bit operands keep the products from overflowing 32 bits.
    return 5 * n + 4 * x + 3 * x * n + 2 * n * n;
}

// Four arrays of one entry per impulse: kind, previous, symmetric and pivot.
int64_t diracIntegerCount(int32_t impulses) { return 4 * static_cast<int64_t>(impulses); }

int32_t diracImpulseCount()
{
    const RuntimeContext& c = *getRuntimeContext();
    return c.diracState.data != nullptr ? static_cast<const DiracStore*>(c.diracState.data)->nImp : 0;
}

extern "C" {

void diracInit(int32_t impulses, int32_t debug, double* doubles, int32_t* integers)
{
    if (impulses <= 0)
        return;
    DiracStore& s = store();
    s.debug = debug;
    ++s.initialisations;
    s.nImp = impulses;
    // The views are laid out once, by the first call. Later calls keep them, so they must bring
    // the same impulse count; their array arguments are not looked at.
    if (s.v1 == nullptr) {
        debugLine("Allocating memory for impulse");
        int32_t d[11] = {};
        modelRoutines().dimensions(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9],
                                   &d[10]);
        s.nx = d[0] > 0 ? d[0] : 0;
        callModelAssert(doubles != nullptr, "Assertion failed: Impulsev1!=0", "Memory for Impulses");
        callModelAssert(integers != nullptr, "Assertion failed: condv!=0", "Memory for Impulses");
        const int32_t n = impulses, nx = s.nx;
        double* p = doubles;
        const auto take = [&p](int64_t count) {
            double* at = p;
            p += count;
            return at;
        };
        s.v1 = take(n);
        s.v2 = take(n);
        s.cv1 = take(n);
        s.cv2 = take(n);
        s.lambda = take(n);
        s.xd0 = take(nx);
        s.dxd = take(nx);
        s.xprev = take(nx);
        s.x0 = take(nx);
        s.M = take(static_cast<int64_t>(nx) * n);
        s.N1 = take(static_cast<int64_t>(n) * nx);
        s.N2 = take(static_cast<int64_t>(n) * nx);
        s.N1M = take(static_cast<int64_t>(n) * n);
        s.N2M = take(static_cast<int64_t>(n) * n);
        s.kind = integers;
        s.previous = integers + n;
        s.symmetric = integers + 2 * n;
        s.pivot = integers + 3 * n;
        // Inactive equals neither edge kind, so the first edge request of an impulse counts as
        // new.
        for (int32_t i = 0; i < n; ++i)
            s.previous[i] = dkInactive;
    }
    // Clears the kinds for the reports that follow, except within computeN, where reportImpulse
    // relies on the kinds found before.
    if (s.computingN == 0)
        for (int32_t i = 0; i < s.nImp; ++i)
            s.kind[i] = dkInactive;
}

namespace {

double reportImpulse(int32_t flag, double v1, double v2, int32_t impulse, int32_t kind)
{
    if (!insideHandling())
        return 0;
    checkImpulse(impulse);
    DiracStore& s = store();
    // Outside computeN the flag decides anew whether the impulse is active; within it, the flag is
    // ignored and the earlier kind holds.
    if (s.computingN == 0)
        s.kind[impulse] = flag != 0 ? kind : dkInactive;
    if (s.kind[impulse] == dkInactive)
        return 0;
    s.previous[impulse] = kind;
    s.v1[impulse] = v1;
    s.v2[impulse] = v2;
    // One impulse at a time gets the probe answer, so a difference of derivatives belongs to that
    // impulse alone.
    if (s.probed == impulse) {
        s.probeHit = 1;
        return kProbe;
    }
    return 0;
}

} // namespace

double diracPositive(int32_t flag, double v1, double v2, int32_t impulse)
{
    return reportImpulse(flag, v1, v2, impulse, dkPositive);
}

double diracSymmetric(int32_t flag, double v1, int32_t impulse)
{
    return reportImpulse(flag, v1, 0.0, impulse, dkSymmetric);
}

double diracEdge(int32_t entering, double enteringValue, double leavingValue, int32_t impulse)
{
    if (!insideHandling())
        return 0;
    checkImpulse(impulse);
    DiracStore& s = store();
    const int32_t edge = edgeOf(entering);
    // An edge already taken over gives no second impulse.
    if (s.previous[impulse] == edge)
        return 0;
    s.kind[impulse] = edge;
    const double value = entering != 0 ? enteringValue : leavingValue;
    s.v2[impulse] = value;
    if (s.integrating != 0) {
        s.probeHit = 1;
        return value * kProbe;
    }
    return 0;
}

double diracEdgeValue(int32_t entering, double enteringValue, double leavingValue, int32_t impulse)
{
    const double value = entering != 0 ? enteringValue : leavingValue;
    // The part of the jump still to come: a value of 8 at fraction 0.25 gives 6. Without a new
    // edge the result is 0.
    const double result = newEdge(entering, impulse) ? value * (1 - store().fraction) : 0.0;
    return edgeResult(entering, impulse, result);
}

double diracIntegral(int32_t entering, double a, double b, int32_t impulse)
{
    if (!newEdge(entering, impulse))
        return edgeResult(entering, impulse, entering != 0 ? a : b);
    const DiracStore& s = store();
    // f is the value of the side being left and g of the side being reached. Entering with a = 10,
    // b = 2 and fraction 0.25 gives 2 * 0.75 + 10 * 0.25 = 4.
    const double f = entering != 0 ? b : a, g = entering != 0 ? a : b;
    debugLine(formatC("Dirac Integral %d PreVal %g fraction %g", impulse, f, 1 - s.fraction));
    return edgeResult(entering, impulse, f * (1 - s.fraction) + g * s.fraction);
}

void DiracUpdateState(void)
{
    // Takes the new edges over as previous, which ends their effect on later evaluations of the
    // same side.
    DiracStore& s = store();
    debugLine("Called DiracUpdateState");
    for (int32_t i = 0; i < s.nImp && s.kind != nullptr; ++i)
        if (s.kind[i] == dkLeaving || s.kind[i] == dkEntering) {
            debugLine(formatC("Updating Dirac %d to %d", i, s.kind[i]));
            s.previous[i] = s.kind[i];
        }
    s.fraction = 0;
}

} // extern "C"

int32_t diracHandle(int32_t start, double* x, const DiracDerivatives& derivatives)
{
    DiracStore& s = store();
    if (s.nImp <= 0 || s.kind == nullptr)
        return 0;
    debugLine(formatC("Called Handle %d", start));
    // At least one element, so that data() is not null for a model without states.
    std::vector<double> xd(static_cast<size_t>(s.nx > 0 ? s.nx : 1));
    int32_t edges = 0, sized = 0;
    for (int32_t i = 0; i < s.nImp; ++i)
        if (s.kind[i] == dkLeaving || s.kind[i] == dkEntering) {
            ++edges;
            if (s.v2[i] != 0)
                ++sized;
            debugLine(formatC("DiracImpulse size=%g edge=%s", s.v2[i],
                              s.kind[i] == dkEntering ? "entering" : "leaving"));
        }
    int32_t steps = 0;
    // A nonzero start skips the integration: the edges are still taken over below, but x gets no
    // jump from them.
    if (start == 0 && sized > 0)
        steps = integrateEdges(x, derivatives, xd);
    // Has to precede the evaluations for M and N, in which the edges would otherwise still count
    // as new.
    if (edges > 0)
        DiracUpdateState();
    s.compact.clear();
    int32_t positive = 0;
    for (int32_t i = 0; i < s.nImp; ++i) {
        if (s.kind[i] != dkPositive && s.kind[i] != dkSymmetric)
            continue;
        const int32_t w = static_cast<int32_t>(s.compact.size());
        s.compact.push_back(i);
        s.cv1[w] = s.v1[i];
        s.cv2[w] = s.v2[i];
        s.symmetric[w] = s.kind[i] == dkSymmetric ? 1 : 0;
        positive += s.kind[i] == dkPositive ? 1 : 0;
        debugLine(formatC("%sImpulse v1=%g v2=%g", s.kind[i] == dkSymmetric ? "Symmetric" : "Positive",
                          s.v1[i], s.v2[i]));
    }
    s.nCompact = static_cast<int32_t>(s.compact.size());
    if (s.nCompact == 0)
        return steps;
    if (!derivatives(s.xd0))
        return steps;
    debugLine("<<<<<<<<<<<<<<<Starting Calculation of M>>>>>>>>>>>>>>>>>>>");
    if (!computeM(derivatives, false, 1.0, xd))
        return steps;
    debugLine("<<<<<<<<<<<<<<<Starting Calculation of N>>>>>>>>>>>>>>>>>>>");
    if (!computeN(derivatives, x, true, xd))
        return steps;
    multiply(s.N1, s.N1M, true);
    multiply(s.N2, s.N2M, false);
    // One positive impulse is enough to send all through the sweeps, symmetric ones included; the
    // returned count is then that of the edge integration. With symmetric impulses alone, their
    // own count replaces it.
    if (positive > 0) {
        resolvePositive(x);
    } else {
        steps = resolveSymmetric(x, derivatives, xd);
        if (steps > 0)
            debugVector("Xnew", x, s.nx);
    }
    return steps;
}
