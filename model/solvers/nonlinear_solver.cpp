// The hybrid nonlinear solver as a reverse-communication state machine.
//
// Every call rebuilds a `Hybrid` view over the caller's arrays, resumes at the
// phase saved in iwork, and either returns with a request (ido > 0) or ends
// (ido = 0).  fvec always holds the caller's unscaled residuals at x; the row
// scale lives in work and is applied where a scaled quantity is needed.
//
// work (doubles): 20 saved scalars, then diag, row scale, Q'F and four work
// vectors (n each), then the packed factor R (n(n + 1)/2): n(n + 15)/2 + 20.
// iwork: 40 saved integers, then the column permutation of the QR (n).
// The typical magnitudes are read from the caller's array at every call.
#include "model/solvers/nonlinear_solver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "integrators/linalg/scaled_norm.h"
#include "model/solvers/hybrid_kernels.h"
#include "simrun/model_interface.h"

namespace {

// Spacing of doubles at 1.0. Its square root, about 1.5e-8, is the relative step of the forward
// differences and the default tolerance, and onTrial compares the step bound with it directly.
constexpr double kEpsilon = 2.220446049250313e-16;
// Stands in for the norm of a point that failed or gave a non-finite result. Later code recognises
// such a point by comparing for equality with this value, so it must be passed on unchanged.
constexpr double kLargest = DBL_MAX;

// What the solver waits for: the phase saved between calls.
enum Phase : int32_t {
    // Zero, so that a cleared or finished iwork leads resume into its default branch instead of
    // some handler.
    phNone = 0,
    phStart,         // residuals at the start point
    phJacSupplied,   // the caller's Jacobian
    phJacColumn,     // forward point of a numeric Jacobian column
    phJacColumnBack, // backward point of a central column
    phTrial,         // residuals at a trial point
    phExplore,       // a point of the failure exploration
    phSignSearch,    // a point of the sign-change search
    phPerturbEval,   // residuals after a perturbation move
    phPerturbBack,   // residuals after a move was partly taken back
    phRestart,       // residuals at x after a restart code
    phJacCompare     // the caller's Jacobian, to compare with the numeric one
};

// Saved integers (iwork).
enum IntSlot : int32_t {
    iwPhase,
    iwNfev,
    iwNjev,
    iwIter,
    iwNcsuc,
    iwNcfail,
    // Consecutive iterations in which the squared residual norm fell by less than 0.1 percent; 45
    // of them end the run, and 5 start the sign search of a scalar equation without a bracket.
    iwNslow1,
    // Iterations on a new Jacobian since the squared norm last fell by 10 percent. Above 5 it
    // turns on central differences and makes the variable scales non-increasing; at 10 the run
    // ends.
    iwNslow2,
    // Set by afterJacobian and cleared at the end of onTrial, so it marks the first trial made on
    // a new factorisation.
    iwFresh,
    iwPerturbK, // 0 not started, 1..n the moved variable, -1 search finished
    iwBracket,  // BracketFlag bits
    iwColumn,
    iwStartTries,
    iwHaveFactor,
    // Accepted steps still allowed after a restart; 0 means no such limit.
    iwStepsLeft,
    iwMaxfev,
    // Tells perturb that x still contains wPMove and has to be moved back first. An accepted step
    // clears it, since x has then moved on for another reason.
    iwMoved,
    iwExplorePoints,
    iwFromPrompt,
    iwFirstJacUsed,
    iwCentral,
    iwType,
    iwRestartCode,
    // Nonzero while fjac still holds the caller's values in the columns that the numeric Jacobian
    // has not reached yet.
    iwCompare,
    iwSlots = 40
};

// Saved doubles (work).
enum RealSlot : int32_t {
    wActred,
    // Bound on the norm of diag .* p, so it is measured relative to the size of the variables and
    // not in their units.
    wDelta,
    wFnorm,
    wFnorm1,
    wPnorm,
    wPrered,
    wRatio,
    wSum,
    wNorm,
    wXtol,
    wFtol,
    wPStep,
    wPRef,
    wPMove,
    // Abscissa with a negative residual, while wHi has a positive one. For a falling function wLo
    // is the larger of the two, so code that needs an interval must sort them.
    wLo,
    wHi,
    // Unmoved value of the variable being displaced. Jacobian columns and the sign search share
    // it, together with wStep, which works because the one has finished before the other begins.
    wSave,
    wStep,
    wExploreRef,
    wSlots = 20
};

// Bracket flags of a scalar equation.
enum BracketFlag : int32_t {
    kNegativeSeen = 1,
    kPositiveSeen = 2,
    kBisection = 4,
    kDerivativePositive = 8,
    kDerivativeNegative = 16,
    // Lets iterate try an end point of a tiny bracket just once. It stays set until start clears
    // the flags, so later steps outside the bracket go to the midpoint.
    kEndPointTaken = 64
};

// Plain messages of the solver.  They belong to the model's message output;
// until that exists they go to the runtime's plain message stream.
void solverMessage(const std::string& text) { printMessageF(msgPlain, "%s\n", text.c_str()); }

void solverMessageReal(const char* text, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %g", value);
    solverMessage(std::string(text) + buffer);
}

std::string formatG(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The runtime's CTRL-C prompt; the reference is weak until every program
// links the runtime's interrupt handling.
#pragma weak pollInterruptPrompt
bool userStoppedSolver(int32_t evaluations, const int32_t* n, const double* x, const char* const* names)
{
    // An unresolved weak reference has a null address, so this test must come before the call.
    // Without the runtime's handler the solver never sees a stop request.
    if (&pollInterruptPrompt == nullptr)
        return false;
    return pollInterruptPrompt(&evaluations, n, x, names) != 0;
}

// Maps NaN, infinity and negative values to kLargest. Norms that pass through here can be compared
// without NaN making a test silently false.
double finiteOrLargest(double v) { return (std::isfinite(v) && v >= 0.0) ? v : kLargest; }

// Holds nothing but the caller's pointers and is rebuilt at every call. Whatever must survive a
// request therefore has to be in w, iw or the caller's arrays; a new member variable here would
// lose its value between calls.
struct Hybrid {
    int32_t* ido;
    int32_t type;
    int32_t n;
    double* x;
    double* fvec;
    double* fjac;
    int32_t* info;
    double* w;
    int32_t* iw;
    const double* typx;
    const char* const* names;
    int32_t flags;

    // The accessors lay out work in sequence: 20 scalars, seven vectors of n, then R. For n = 3
    // the vectors take slots 20 to 40 and R the six slots from 41, which gives the 47 of
    // nonlinearWorkLength.
    double* diag() const { return w + wSlots; }
    double* rscale() const { return w + wSlots + n; }
    double* qtf() const { return w + wSlots + 2 * static_cast<int64_t>(n); }
    double* wa1() const { return w + wSlots + 3 * static_cast<int64_t>(n); }
    double* wa2() const { return w + wSlots + 4 * static_cast<int64_t>(n); }
    double* wa3() const { return w + wSlots + 5 * static_cast<int64_t>(n); }
    double* wa4() const { return w + wSlots + 6 * static_cast<int64_t>(n); }
    double* r() const { return w + wSlots + 7 * static_cast<int64_t>(n); }
    int32_t* ipvt() const { return iw + iwSlots; }
    // Element of row i and column j, both counted from 1, in column-major order. The index is
    // widened first so that n * n cannot overflow 32 bits. After afterJacobian the same storage
    // holds Q and no longer the Jacobian.
    double& J(int32_t i, int32_t j) const { return fjac[(static_cast<int64_t>(j) - 1) * n + (i - 1)]; }

    double typ(int32_t j) const { return typx ? typx[j - 1] : 1.0; }
    bool details() const { return (flags & nlDetailsFlag) != 0; }
    bool trace() const { return details() && (flags & nlTraceFlag) != 0; }
    const char* name(int32_t j) const { return names ? names[j - 1] : "?"; }

    // Norm of the scaled residuals rscale .* f.
    double scaledNorm(const double* f) const
    {
        // wa3 is overwritten here, so a caller must not keep anything in it across this call.
        // onTrial therefore builds its predicted residuals in wa3 only after the norm has been
        // taken.
        double* t = wa3();
        for (int32_t i = 0; i < n; ++i)
            t[i] = rscale()[i] * f[i];
        return finiteOrLargest(scaled_norm2_unit(n, t));
    }

    // Stores the reason for the return and the place to resume together; if the two disagreed, the
    // next call would hand the caller's results to the wrong handler.
    void request(int32_t code, Phase phase)
    {
        *ido = code;
        iw[iwPhase] = phase;
    }

    void end()
    {
        *ido = nlFinished;
        iw[iwPhase] = phNone;
    }

    // ---------------------------------------------------------------- start
    void start(double xtol, double ftol, int32_t maxfev)
    {
        // Clearing the saved state also drops the bracket, the perturbation search and the mark of
        // a kept factorisation, so nothing of an earlier run on the same arrays is used.
        std::fill(iw, iw + iwSlots, 0);
        std::fill(w, w + wSlots, 0.0);
        // Written so that a NaN tolerance or a NaN typical magnitude fails the test as well.
        // Rejected input ends with info = 0 before any residual is requested.
        bool ok = n > 0 && xtol >= 0.0 && maxfev > 0;
        for (int32_t j = 1; ok && j <= n; ++j)
            ok = typ(j) > 0.0;
        if (!ok) {
            *info = 0;
            end();
            return;
        }
        iw[iwType] = type;
        iw[iwMaxfev] = maxfev;
        w[wXtol] = xtol;
        w[wFtol] = ftol;
        // While the count is 1, iterate cuts the step bound to the length of the step it has just
        // found. The count rises only on accepted steps.
        iw[iwIter] = 1;
        *info = 10;
        request(nlResiduals, phStart);
    }

    // The restart codes: -20..-30 continue on the kept factorisation (-20
    // with a new Jacobian), -11..-19 allow up to nine further steps (-11 with
    // a new Jacobian).
    void restart(int32_t code)
    {
        // A restart needs the work arrays of an earlier run that got as far as a factorisation.
        // The tolerances and the evaluation limit saved by that run stay in force.
        if (iw[iwHaveFactor] == 0) {
            *info = 0;
            end();
            return;
        }
        iw[iwRestartCode] = code;
        // Code -11 gives 1 step, -15 gives 5 and -19 gives 9; from -20 downwards the value is 0,
        // which means unlimited.
        iw[iwStepsLeft] = (code >= -19) ? -code - 10 : 0;
        // The evaluation count starts again, so the full limit is available once more. The step
        // bound, the variable scales and the bracket are kept.
        iw[iwNfev] = iw[iwNslow1] = iw[iwNslow2] = iw[iwNcfail] = iw[iwNcsuc] = 0;
        *info = 10;
        request(nlResiduals, phRestart);
    }

    // ------------------------------------------------------------- dispatch
    void resume()
    {
        // The caller reports that an evaluation failed through a code above nlFailedOffset; the
        // phase to resume comes from iwork and not from this code.
        const bool failed = *ido > nlFailedOffset;
        const int32_t phase = iw[iwPhase];
        // The prompt is skipped during the exploration, because a stop leads into that exploration
        // and would otherwise start it again at each point.
        if (phase != phExplore) {
            if (userStoppedSolver(iw[iwNfev], &n, x, names)) {
                *info = 5;
                startExploration(true);
                return;
            }
        }
        switch (phase) {
        case phStart:
            return onStart(failed);
        case phJacSupplied:
            return onJacobianSupplied(failed);
        case phJacColumn:
            return onJacobianColumn(failed);
        case phJacColumnBack:
            return onJacobianColumnBack(failed);
        case phTrial:
            return onTrial(failed);
        case phExplore:
            return onExplore(failed);
        case phSignSearch:
            return onSignSearch(failed);
        case phPerturbEval:
            return onPerturbEval(failed);
        case phPerturbBack:
            return onPerturbBack(failed);
        case phRestart:
            return onRestart(failed);
        case phJacCompare:
            return onJacobianCompare(failed);
        default:
            // Called again after the end, or with a foreign work array.
            *info = 0;
            end();
        }
    }

    // Sets info before the exploration begins, as the exploration takes many calls and its final
    // end() leaves info alone. Success, or a run without details, ends at once.
    void finishWith(int32_t code)
    {
        *info = code;
        if (code != 1 && details()) {
            startExploration(false);
            return;
        }
        end();
    }

    // Failed trial points do not raise the count, whereas a Jacobian adds its columns in one go,
    // so the count can pass the limit before this is tested.
    bool evaluationsExhausted() const { return iw[iwNfev] >= iw[iwMaxfev]; }

    // Records the abscissa of a scalar equation by the sign of its residual.
    void recordBracket()
    {
        // Applies to a single equation. A non-finite residual has no usable sign, and a zero
        // residual sets neither flag.
        if (n != 1 || !std::isfinite(fvec[0]))
            return;
        if (fvec[0] < 0.0) {
            // The newest point of each sign replaces the older one. With f(1) = -2 and then f(1.5)
            // = -0.5, wLo becomes 1.5.
            w[wLo] = x[0];
            iw[iwBracket] |= kNegativeSeen;
        } else if (fvec[0] > 0.0) {
            w[wHi] = x[0];
            iw[iwBracket] |= kPositiveSeen;
        }
    }
    bool bracketComplete() const
    {
        return (iw[iwBracket] & (kNegativeSeen | kPositiveSeen)) == (kNegativeSeen | kPositiveSeen);
    }

    void onStart(bool failed)
    {
        if (failed) {
            // The first failure shifts each variable slightly and asks again; x = 2 with typical
            // magnitude 1 moves by 3e-8. This can leave a point where the functions are undefined,
            // such as a division by zero.
            if (iw[iwStartTries] == 0) {
                if (trace())
                    solverMessage("Trying to modify values.");
                iw[iwStartTries] = 1;
                for (int32_t j = 1; j <= n; ++j)
                    x[j - 1] += (std::fabs(x[j - 1]) + typ(j)) * 1e-8;
                request(nlResiduals, phStart);
                return;
            }
            // After the second failure fvec has no meaningful residuals, so it is filled with the
            // largest double and the run ends without an exploration.
            std::fill(fvec, fvec + n, kLargest);
            *info = 5;
            end();
            return;
        }
        ++iw[iwNfev];
        recordBracket();
        beginJacobian(false);
    }

    // Either builds a new Jacobian or reuses the kept one. In the second case R, the permutation
    // and the scales are still valid in work, and only Q'F and the norm must be renewed for the
    // residuals just supplied.
    void onRestart(bool failed)
    {
        if (failed) {
            *info = 5;
            end();
            return;
        }
        ++iw[iwNfev];
        recordBracket();
        const int32_t code = iw[iwRestartCode];
        if (code == -11 || code == -20) {
            beginJacobian(false);
            return;
        }
        // Q'F of the new residuals on the kept factorisation (Q is in fjac).
        double* sf = wa4();
        for (int32_t i = 0; i < n; ++i)
            sf[i] = rscale()[i] * fvec[i];
        for (int32_t j = 1; j <= n; ++j) {
            double sum = 0.0;
            for (int32_t i = 1; i <= n; ++i)
                sum += J(i, j) * sf[i - 1];
            qtf()[j - 1] = sum;
        }
        w[wFnorm] = scaledNorm(fvec);
        iterate();
    }

    // ------------------------------------------------------------- Jacobian
    void beginJacobian(bool forceNumeric)
    {
        // Type 2 is numeric from the start, and type 3 after its one supplied matrix has been
        // used. The value -1 of iwPerturbK switches the other types over for the rest of the run.
        const bool numeric =
            forceNumeric || type == 2 || iw[iwPerturbK] == -1 || (type == 3 && iw[iwFirstJacUsed] != 0);
        // Cleared on each path, since a flag left from an earlier comparison would make
        // onJacobianColumn report old contents of fjac as the caller's values.
        iw[iwCompare] = 0;
        if (numeric && !forceNumeric && type == 1 && details()) {
            // The numeric Jacobian replaces the supplied one: fetch that one
            // to report where the two disagree.
            request(nlJacobian, phJacCompare);
            return;
        }
        if (!numeric && type == 1) {
            request(nlJacobian, phJacSupplied);
            return;
        }
        if (!numeric && type == 3) {
            // The matrix is taken from fjac as it stands, without a request. The factorisation
            // then overwrites it with Q, so it cannot serve a second time.
            iw[iwFirstJacUsed] = 1;
            ++iw[iwNjev];
            afterJacobian();
            return;
        }
        startNumericJacobian();
    }

    // The supplied matrix is wanted only for the report, so a failure merely drops the comparison
    // and the numeric Jacobian goes ahead.
    void onJacobianCompare(bool failed)
    {
        iw[iwCompare] = failed ? 0 : 1;
        startNumericJacobian();
    }

    void onJacobianSupplied(bool failed)
    {
        // A supplied Jacobian that fails is replaced by differences for this one time; the next
        // beginJacobian asks the caller again.
        if (failed) {
            startNumericJacobian();
            return;
        }
        ++iw[iwNjev];
        afterJacobian();
    }

    double columnStep(int32_t j) const
    {
        // Central differences use the larger relative step 1e-6, because their truncation error
        // falls with the square of the step and rounding then matters more. For x = 200 and
        // typical magnitude 1 the forward step is about 3e-6 and the central one 2e-4.
        const double h = iw[iwCentral] ? 1e-6 : std::sqrt(kEpsilon);
        const double step = h * std::max(std::fabs(x[j - 1]), typ(j));
        return step == 0.0 ? h : step;
    }

    void startNumericJacobian()
    {
        if (trace())
            solverMessage("Compute numeric Jacobian");
        // Decided once per Jacobian, so all its columns use the same formula. Central differences
        // need two evaluations a column and are kept for slow progress.
        iw[iwCentral] = iw[iwNslow2] > 5 ? 1 : 0;
        // Each request lets the caller overwrite fvec. The copy in wa4 is the base of all
        // quotients and is put back by nextColumn or abortJacobian, so wa4 must stay untouched in
        // between.
        std::copy(fvec, fvec + n, wa4()); // residuals at the base point
        displaceColumn(1);
    }

    void displaceColumn(int32_t j)
    {
        iw[iwColumn] = j;
        // The exact value is saved because adding the step and subtracting it again could leave a
        // rounding error in x.
        w[wSave] = x[j - 1];
        w[wStep] = columnStep(j);
        x[j - 1] = w[wSave] + w[wStep];
        request(nlJacobianColumn, phJacColumn);
    }

    void onJacobianColumn(bool failed)
    {
        if (failed)
            return abortJacobian();
        const int32_t j = iw[iwColumn];
        const double h = w[wStep];
        // Must come before the quotients are stored, as they replace the caller's values in this
        // column.
        if (iw[iwCompare])
            reportSuppliedColumn(j, h);
        for (int32_t i = 1; i <= n; ++i)
            J(i, j) = (fvec[i - 1] - wa4()[i - 1]) / h;
        if (iw[iwCentral]) {
            // The forward quotients wait in column j of fjac until the backward point arrives; the
            // same step is then used on the other side of the saved value.
            x[j - 1] = w[wSave] - h;
            request(nlJacobianColumn, phJacColumnBack);
            return;
        }
        nextColumn();
    }

    // Column j of fjac still holds the caller's values: report the elements
    // that differ from the forward quotient.
    void reportSuppliedColumn(int32_t j, double h)
    {
        // The threshold is relative to the whole column: with an absolute sum of 10, differences
        // above 0.01 are reported. The message gives the variable first and the equation second.
        double sum = 0.0;
        for (int32_t i = 1; i <= n; ++i)
            sum += std::fabs(J(i, j));
        for (int32_t i = 1; i <= n; ++i) {
            const double forward = (fvec[i - 1] - wa4()[i - 1]) / h;
            if (std::fabs(J(i, j) - forward) > 0.001 * sum) {
                char line[700];
                std::snprintf(line, sizeof line,
                              "Jacobian element(%d %.400s,%d)= is %g [analytic] or %g [sum=%g]", j,
                              names ? names[j - 1] : "", i, J(i, j), forward, sum);
                solverMessage(line);
            }
        }
    }

    void onJacobianColumnBack(bool failed)
    {
        if (failed)
            return abortJacobian();
        const int32_t j = iw[iwColumn];
        const double h = w[wStep];
        // The sum is taken over the forward quotients before the next loop replaces them by the
        // means.
        double sum = 0.0;
        for (int32_t i = 1; i <= n; ++i)
            sum += std::fabs(J(i, j));
        for (int32_t i = 1; i <= n; ++i) {
            const double forward = J(i, j);
            const double backward = (wa4()[i - 1] - fvec[i - 1]) / h;
            if (details() && std::fabs(forward - backward) > 0.001 * sum) {
                char line[700];
                std::snprintf(line, sizeof line, "Jacobian element(%d %.400s,%d)= is %g or %g [sum=%g]", j,
                              names ? names[j - 1] : "", i, forward, backward, sum);
                solverMessage(line);
            }
            // The mean of both quotients is the central difference. For f = x * x at x = 1 they
            // are 2 + h and 2 - h, and the mean is 2 without the error of order h.
            J(i, j) = 0.5 * (forward + backward);
        }
        nextColumn();
    }

    void nextColumn()
    {
        const int32_t j = iw[iwColumn];
        // Column j + 1 must be formed with variable j back at its base value, or its quotients
        // would mix two displacements.
        x[j - 1] = w[wSave];
        if (j < n) {
            displaceColumn(j + 1);
            return;
        }
        // From here on fvec again belongs to x, which afterJacobian relies on for the norm and for
        // Q'F.
        std::copy(wa4(), wa4() + n, fvec);
        iw[iwNfev] += n;
        ++iw[iwNjev];
        afterJacobian();
    }

    // A column could not be evaluated: reject like a failed trial point.
    void abortJacobian()
    {
        const int32_t j = iw[iwColumn];
        x[j - 1] = w[wSave];
        std::copy(wa4(), wa4() + n, fvec);
        iw[iwNfev] += j;
        if (trace())
            solverMessage("Error for numeric Jacobian");
        // Without an earlier factorisation there is no other step to try, so the run must end
        // here; info tells an exhausted limit (2) from a failed evaluation.
        if (iw[iwHaveFactor] == 0 || evaluationsExhausted()) {
            finishWith(evaluationsExhausted() ? 2 : 5);
            return;
        }
        if (trace())
            solverMessage("Handled error by setting error to max");
        w[wDelta] *= 0.5;
        ++iw[iwNcfail];
        iw[iwNcsuc] = 0;
        iterate();
    }

    // Scaling, factorisation and the decision between the perturbation
    // search, the sign-change search and the iteration.
    void afterJacobian()
    {
        // Turns the raw Jacobian in fjac into row scales, R, Q, Q'F and the permutation. The row
        // scales must exist before the norm and the QR, and both must be done before Q takes the
        // place of the matrix.
        iw[iwFresh] = 1;
        const bool first = iw[iwHaveFactor] == 0;

        // Sign of the derivative of a scalar equation, before any scaling.
        bool derivativeFlipped = false;
        if (n == 1 && J(1, 1) != 0.0) {
            const int32_t sign = J(1, 1) > 0.0 ? kDerivativePositive : kDerivativeNegative;
            const int32_t previous = iw[iwBracket] & (kDerivativePositive | kDerivativeNegative);
            // The first Jacobian has no earlier sign to compare with and never counts as a flip. A
            // zero derivative leaves the stored sign as it was.
            derivativeFlipped = previous != 0 && previous != sign;
            iw[iwBracket] = (iw[iwBracket] & ~(kDerivativePositive | kDerivativeNegative)) | sign;
        }

        // Row scaling.
        int32_t zeroRows = 0;
        bool mismatch = false;
        for (int32_t i = 1; i <= n; ++i) {
            double s = 0.0;
            // Estimates how much the residual changes when each variable moves by its own size.
            // For the row (2, -3), x = (1, 0) and typical magnitudes 1, s is 2 * 2 + 3 * 1 = 7 and
            // the scale 1/8.
            for (int32_t j = 1; j <= n; ++j)
                s += std::fabs(J(i, j)) * (std::fabs(x[j - 1]) + typ(j));
            if (!std::isfinite(s))
                s = kLargest;
            if (trace()) {
                char line[96];
                std::snprintf(line, sizeof line, "Residual scale row %d, J_sum=%g", i, s);
                solverMessage(line);
            }
            if (s == 0.0) {
                if (details() && !trace())
                    solverMessage("Row " + std::to_string(i) + " of Jacobian is zero");
                // A zero row with a zero residual is an equation already met and may be left
                // alone. With a nonzero residual no step from this Jacobian can reduce it, so the
                // matrix counts as harmfully singular.
                if (fvec[i - 1] == 0.0)
                    ++zeroRows;
                else
                    mismatch = true;
            }
            // The added 1 keeps the scale finite for a zero row, which gets the scale 1.
            const double scale = 1.0 / (s + 1.0);
            rscale()[i - 1] = scale;
            for (int32_t j = 1; j <= n; ++j)
                J(i, j) *= scale;
        }
        // Needs the new row scales, so a norm from before this Jacobian is not comparable and is
        // replaced even though x has not changed.
        w[wFnorm] = scaledNorm(fvec);

        // QR with column pivoting: rdiag in wa1, column norms in wa2.
        qrPivotFactor(n, n, fjac, n, ipvt(), wa1(), wa2(), wa3());
        int32_t zeroDiag = 0;
        for (int32_t j = 0; j < n; ++j)
            if (wa1()[j] == 0.0)
                ++zeroDiag;
        if (details())
            reportSmallPivots();

        // Variable scaling.
        for (int32_t j = 1; j <= n; ++j) {
            // With x = 9 and typical magnitude 1 the factor is 0.1, so a step of 1 counts as 0.1
            // against the step bound.
            const double d = 1.0 / (std::fabs(x[j - 1]) + typ(j));
            if (first || iw[iwNslow2] < 6)
                diag()[j - 1] = d;
            else
                diag()[j - 1] = std::min(diag()[j - 1], d);
        }
        if (first)
            w[wDelta] = 100.0;

        // Q'F (scaled), then pack R and form Q in fjac.
        double* sf = wa4();
        // Applies the Householder reflections of the QR to the scaled residuals one after another,
        // which gives Q'F without forming Q. A zero J(j, j) marks a column without a reflection
        // and would also be a division by zero.
        for (int32_t i = 0; i < n; ++i)
            sf[i] = rscale()[i] * fvec[i];
        for (int32_t j = 1; j <= n; ++j) {
            if (J(j, j) != 0.0) {
                double sum = 0.0;
                for (int32_t i = j; i <= n; ++i)
                    sum += J(i, j) * sf[i - 1];
                const double temp = -sum / J(j, j);
                for (int32_t i = j; i <= n; ++i)
                    sf[i - 1] += J(i, j) * temp;
            }
            qtf()[j - 1] = sf[j - 1];
        }
        // The part above the diagonal comes from fjac and the diagonal from wa1. Both must be
        // copied before formQ, which turns fjac into Q and is handed wa1 as well.
        for (int32_t j = 1; j <= n; ++j) {
            for (int32_t i = 1; i < j; ++i)
                r()[packedIndex(n, i, j)] = J(i, j);
            r()[packedIndex(n, j, j)] = wa1()[j - 1];
        }
        formQ(n, n, fjac, n, wa1());
        iw[iwHaveFactor] = 1;

        if (zeroDiag > 0) {
            if (details())
                solverMessage("Singular Jacobian matrix");
        } else if (trace()) {
            // The ratio of the largest to the smallest diagonal element of R is a cheap estimate.
            // The division is possible because this branch has no zero diagonal element.
            double big = 0.0, small = kLargest;
            for (int32_t j = 1; j <= n; ++j) {
                const double d = std::fabs(r()[packedIndex(n, j, j)]);
                big = std::max(big, d);
                small = std::min(small, d);
            }
            solverMessageReal("Condition estimate of Jacobian matrix", big / small);
        }

        // Moves x off a singular point, unless the residuals are zero, the search is over or a
        // scalar bracket can steer the step. If n = 3 has one zero pivot from one zero row with
        // zero residual, the iteration goes on; a second zero pivot would start the search.
        if (zeroDiag > 0 && w[wFnorm] != 0.0 && (zeroDiag != zeroRows || mismatch) && iw[iwPerturbK] != -1 &&
            (n != 1 || !bracketComplete())) {
            perturb();
            return;
        }
        // A derivative that changed its sign suggests an extremum between the points, where steps
        // could swing back and forth without a root; a bracket is looked for first.
        if (n == 1 && derivativeFlipped && !bracketComplete()) {
            startSignSearch();
            return;
        }
        iterate();
    }

    // Must run between the QR and formQ, while wa1 and wa2 still hold the pivots and the column
    // norms. The last small pivot is found first, as it decides whether to report at all and where
    // the list ends with a full stop.
    void reportSmallPivots()
    {
        const double* rdiag = wa1();
        const double* acnorm = wa2();
        int32_t last = 0;
        for (int32_t j = 1; j <= n; ++j)
            if (std::fabs(rdiag[j - 1]) < 1e-9)
                last = j;
        if (last == 0)
            return;
        solverMessage("The non-linear system is difficult to solve, this could either be\n"
                      "due to a dependency between equations, or due to bad start-values.");
        bool anySmall = false;
        for (int32_t j = 0; j < n; ++j)
            anySmall = anySmall || acnorm[j] < 1e-9;
        if (!anySmall)
            solverMessage("Note: None of the columns are small on their own - the problem only "
                          "occurred after eliminating other dependencies between variables.");
        for (int32_t j = 1; j <= n; ++j) {
            if (std::fabs(rdiag[j - 1]) >= 1e-9)
                continue;
            // Pivot j belongs to the variable that the column exchange brought to position j, so
            // the name and value are looked up through the permutation.
            const int32_t v = ipvt()[j - 1];
            char line[700];
            std::snprintf(line, sizeof line,
                          "Variable %d(%.400s)=%g has small pivot %g and is hard to solve%s", v, name(v),
                          x[v - 1], std::fabs(rdiag[j - 1]), j < last ? "," : ".");
            solverMessage(line);
        }
    }

    // ------------------------------------------------------ perturbation
    void perturb()
    {
        int32_t k = iw[iwPerturbK];
        if (k == 0) {
            w[wPRef] = w[wFnorm];
            w[wPStep] = 1e-5;
        } else if (iw[iwMoved]) {
            // Only one variable is displaced at a time, so the previous move is undone before the
            // next variable is taken.
            x[k - 1] -= w[wPMove];
        }
        iw[iwMoved] = 0;
        ++k;
        if (k > n || iw[iwPerturbK] == 0) {
            if (k > n) {
                k = 1;
                // After each round the sign flips, and after the negative round the size grows:
                // 1e-5, -1e-5, 1e-4, -1e-4, 1e-3, -1e-3, 2e-3, -2e-3 and so on. The factor is 10
                // up to 1e-4 and 2 from there.
                if (w[wPStep] < 0.0) {
                    const double magnitude = -w[wPStep];
                    w[wPStep] = magnitude * (magnitude < 0.00015 ? 10.0 : 2.0);
                } else {
                    w[wPStep] = -w[wPStep];
                }
            }
        }
        // The last size tried is 0.128; doubling it gives 0.256, which ends the search.
        if (std::fabs(w[wPStep]) > 0.2) {
            finishPerturbation();
            return;
        }
        iw[iwPerturbK] = k;
        // Relative for large variables and absolute below 1: x = 50 with step 1e-5 moves by 5e-4,
        // x = 0 by 1e-5.
        w[wPMove] = std::max(std::fabs(x[k - 1]), 1.0) * w[wPStep];
        x[k - 1] += w[wPMove];
        iw[iwMoved] = 1;
        if (evaluationsExhausted()) {
            x[k - 1] -= w[wPMove];
            iw[iwMoved] = 0;
            finishWith(2);
            return;
        }
        request(nlResiduals, phPerturbEval);
    }

    // The search gave up: numeric Jacobians from now on, at the unmoved point.
    void finishPerturbation()
    {
        // This value also keeps afterJacobian from calling perturb again, so a matrix that remains
        // singular goes on to iterate.
        iw[iwPerturbK] = -1;
        if (details() && type != 2)
            solverMessage("Using Numeric Jacobian");
        beginJacobian(false); // numeric from now on
    }

    // A move is kept only if the scaled norm does not exceed the one at the start of the search; a
    // failed evaluation counts as the largest norm. The Jacobian at the kept point then shows
    // whether it is still singular.
    void onPerturbEval(bool failed)
    {
        double norm = kLargest;
        if (!failed) {
            ++iw[iwNfev];
            norm = scaledNorm(fvec);
        }
        if (norm > w[wPRef]) {
            if (details())
                solverMessage("Have found non-singular matrix, but larger error");
            takeBackHalf();
            return;
        }
        recordBracket();
        beginJacobian(false);
    }

    void takeBackHalf()
    {
        const int32_t k = iw[iwPerturbK];
        // After the halving wPMove is again exactly the displacement left in x. A move of 0.08
        // leaves 0.04, then 0.02, so subtracting wPMove at any time leads back to the unmoved
        // value.
        w[wPMove] *= 0.5;
        x[k - 1] -= w[wPMove];
        request(nlPerturbBack, phPerturbBack);
    }

    void onPerturbBack(bool failed)
    {
        const int32_t k = iw[iwPerturbK];
        double norm = kLargest;
        if (!failed) {
            ++iw[iwNfev];
            norm = scaledNorm(fvec);
        }
        if (norm > w[wPRef]) {
            // Halving goes on until the displacement is lost in the rounding of x or the
            // evaluation limit is reached, so the loop of requests is finite.
            if (std::fabs(w[wPMove]) > 1e-14 * std::max(1.0, x[k - 1]) && !evaluationsExhausted()) {
                takeBackHalf();
                return;
            }
            // The move vanished: back to the unmoved point, search over.
            x[k - 1] -= w[wPMove];
            iw[iwMoved] = 0;
            iw[iwPerturbK] = -1;
            if (details() && type != 2)
                solverMessage("Using Numeric Jacobian");
            // fvec still belongs to the displaced point, so the residuals are requested anew. With
            // the start try marked as used, a failure there ends the run instead of shifting x.
            request(nlResiduals, phStart);
            iw[iwStartTries] = 1;
            return;
        }
        recordBracket();
        beginJacobian(false);
    }

    // ----------------------------------------------------------- iteration
    void iterate()
    {
        double* p = wa1();
        double* diagp = wa4();
        // The columns of R are in pivot order, so the scales must be brought into that order for
        // the dogleg step, and its result back afterwards.
        for (int32_t j = 0; j < n; ++j)
            diagp[j] = diag()[ipvt()[j] - 1];
        doglegStep(n, r(), diagp, qtf(), w[wDelta], p, wa2(), wa3());
        // Back to the original order, negated: the trial point is x + p.
        for (int32_t j = 0; j < n; ++j)
            wa2()[ipvt()[j] - 1] = p[j];
        for (int32_t j = 0; j < n; ++j)
            p[j] = -wa2()[j];

        iw[iwBracket] &= ~kBisection;
        if (n == 1 && bracketComplete()) {
            // A step that leaves the bracket is replaced. With the bracket [1, 3] and a trial at
            // 5, the target becomes 2.
            const double lo = std::min(w[wLo], w[wHi]);
            const double hi = std::max(w[wLo], w[wHi]);
            const double trial = x[0] + p[0];
            if (trial < lo || trial > hi) {
                double target;
                // Below a width of 1e-13 the midpoint hardly differs from the ends, so the end
                // nearer to the trial is tried once.
                if (hi - lo >= 1e-13 || (iw[iwBracket] & kEndPointTaken)) {
                    target = 0.5 * (lo + hi);
                } else {
                    target = std::fabs(trial - lo) <= std::fabs(trial - hi) ? lo : hi;
                    iw[iwBracket] |= kEndPointTaken;
                }
                // Changing p itself, and not just x, keeps the step norm, the predicted reduction
                // and the update consistent with the point really evaluated.
                p[0] = target - x[0];
                iw[iwBracket] |= kBisection;
                if (trace())
                    solverMessage("Using bisection");
            }
        }

        std::copy(x, x + n, wa2()); // the current point
        for (int32_t j = 0; j < n; ++j) {
            x[j] += p[j];
            wa3()[j] = diag()[j] * p[j];
        }
        w[wPnorm] = finiteOrLargest(scaled_norm2_unit(n, wa3()));
        // The initial bound of 100 is only a placeholder; the first step sets the real size, for
        // example 0.5 if its scaled norm is 0.5.
        if (iw[iwIter] == 1)
            w[wDelta] = std::min(w[wDelta], w[wPnorm]);
        std::copy(fvec, fvec + n, wa4()); // the residuals at the current point
        request(nlTrialPoint, phTrial);
    }

    // Judges the trial point by comparing the real with the predicted reduction, adapts the step
    // bound, keeps or restores x, tests for the end and then picks the next move: new Jacobian,
    // sign search, or an updated or unchanged factorisation.
    void onTrial(bool failed)
    {
        double fnorm1 = kLargest;
        if (failed) {
            std::copy(wa4(), wa4() + n, fvec);
            if (trace())
                solverMessage("Handled error by setting error to max");
        } else {
            ++iw[iwNfev];
            // The sign is recorded even if the step is rejected later, since a rejected point can
            // still close the bracket.
            recordBracket();
            fnorm1 = scaledNorm(fvec);
            if (trace())
                solverMessageReal("Scaled residual", fnorm1);
        }
        w[wFnorm1] = fnorm1;
        const double fnorm = w[wFnorm];
        const double pnorm = w[wPnorm];

        // Predicted reduction from R (P'p) + Q'F.
        double* rp = wa3();
        for (int32_t j = 0; j < n; ++j)
            rp[j] = wa1()[ipvt()[j] - 1];
        // Works in place: row i needs only elements i to n, and element i is replaced after its
        // sum is complete. Running the loop backwards would read values already overwritten.
        for (int32_t i = 1; i <= n; ++i) {
            double sum = 0.0;
            for (int32_t j = i; j <= n; ++j)
                sum += r()[packedIndex(n, i, j)] * rp[j - 1];
            rp[i - 1] = sum + qtf()[i - 1];
        }
        const double temp = finiteOrLargest(scaled_norm2_unit(n, rp));
        // Both reductions are in squared norms. With norm 2 before, 1 after and 0.5 predicted,
        // actred is 0.75, prered 0.9375 and the ratio 0.8. A zero current norm never reaches the
        // division, as no norm is below it.
        const double actred = fnorm1 < fnorm ? 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm) : -1.0;
        const double prered = temp < fnorm ? 1.0 - (temp / fnorm) * (temp / fnorm) : 0.0;
        const double ratio = prered > 0.0 ? actred / prered : 0.0;
        w[wActred] = actred;
        w[wPrered] = prered;
        w[wRatio] = ratio;
        if (trace() && prered > 0.0) {
            solverMessageReal("Old Residual", fnorm);
            solverMessageReal("Predicted relative decrease", 1.0 - std::sqrt(1.0 - prered));
            if (fnorm1 == kLargest)
                solverMessage("Failed to evaluate");
            else
                solverMessageReal("Actual relative decrease", 1.0 - fnorm1 / fnorm);
        }
        // When a bisection point gave no lower norm, the bound is cut to the width of the bracket,
        // converted into scaled units by diag.
        if (n == 1 && (iw[iwBracket] & kBisection) && fnorm1 != kLargest && fnorm1 >= fnorm)
            w[wDelta] = std::min(w[wDelta], std::fabs(w[wHi] - w[wLo]) * diag()[0]);

        // Step bound.
        if (ratio < 0.1) {
            ++iw[iwNcfail];
            w[wDelta] *= 0.5;
            iw[iwNcsuc] = 0;
        } else {
            iw[iwNcfail] = 0;
            ++iw[iwNcsuc];
            // One good ratio or two successes in a row may widen the bound. In the next test a
            // prediction within 10 percent sets it to twice the step, which can also shrink it.
            if (ratio > 0.5 || iw[iwNcsuc] > 1)
                w[wDelta] = std::max(w[wDelta], 2.0 * pnorm);
            if (std::fabs(ratio - 1.0) <= 0.1)
                w[wDelta] = 2.0 * pnorm;
        }

        // A non-finite residual norm or step never passes.
        const bool accepted = ratio >= 1e-4 && fnorm1 != kLargest && pnorm != kLargest;
        if (accepted) {
            w[wFnorm] = fnorm1;
            ++iw[iwIter];
            iw[iwMoved] = 0;
        } else {
            std::copy(wa2(), wa2() + n, x);
            // Afterwards fvec belongs to the restored x and wa4 holds the trial residuals, which
            // the update can still learn from. After a failure fvec was already restored and there
            // are no trial residuals.
            if (!failed)
                std::swap_ranges(fvec, fvec + n, wa4()); // wa4: trial residuals
        }

        // Progress counters.
        if (actred >= 0.001)
            iw[iwNslow1] = 0;
        else
            ++iw[iwNslow1];
        // Only trials on a new Jacobian count here, so iterations on updated factors do not bring
        // the limit of 10 closer.
        if (iw[iwFresh])
            ++iw[iwNslow2];
        if (actred >= 0.1)
            iw[iwNslow2] = 0;

        // Tests.
        const double fnormNow = w[wFnorm];
        int32_t result = 0;
        // Success needs both a small scaled step and a small scaled residual norm; a short step
        // alone may only mean a small bound.
        if (pnorm <= w[wFtol] && fnormNow <= w[wFtol]) {
            result = 1;
        } else if (evaluationsExhausted()) {
            result = 2;
        } else if (0.1 * std::max(pnorm, 0.1 * w[wDelta]) <= kEpsilon) {
            // True when the step norm is at most about 2.2e-15 and the bound at most 2.2e-14,
            // where x can hardly change any more.
            result = 3;
            if (details())
                solverMessageReal("Cannot reach precision since step bound is", w[wDelta]);
        } else if (iw[iwNslow2] == 10) {
            result = 4;
            if (details())
                solverMessage("Too many Jacobian evaluations due to slow iterations");
        } else if (iw[iwNslow1] == 45) {
            result = 5;
            if (details())
                solverMessage("Too many slow iterations with no progress");
        }
        // A stop for another reason still counts as success if the wider tolerance is met; ftol is
        // never larger than xtol.
        if (result >= 2 && pnorm <= w[wXtol] && fnormNow < w[wXtol])
            result = 1;
        // The counter falls only on accepted steps. After restart code -13 the third accepted step
        // ends the run with info 1, whether or not the tolerances are met.
        if (result == 0 && accepted && iw[iwStepsLeft] > 0 && --iw[iwStepsLeft] == 0)
            result = 1;
        if (result != 0) {
            finishWith(result);
            return;
        }
        iw[iwFresh] = 0;

        // Tested for equality: a new Jacobian does not clear the count, so a fourth failure does
        // not ask for another one but tries a shorter step.
        if (iw[iwNcfail] == 3) {
            beginJacobian(false);
            return;
        }
        if (n == 1 && !bracketComplete() && iw[iwNslow1] >= 5) {
            startSignSearch();
            return;
        }
        // A failed point has no residuals to learn from, and a rejected one with ten times the
        // norm is too far from linear for a useful update.
        if (!failed && (accepted || fnorm1 < 10.0 * fnorm) && fnormNow > 5e-12) {
            if (updateFactorisation(accepted)) {
                beginJacobian(false);
                return;
            }
        }
        iterate();
    }

    // Broyden update of Q, R and Q'F with the trial residuals (in fvec when
    // the point was accepted, else in wa4); true when R became singular.
    bool updateFactorisation(bool accepted)
    {
        const double* ftrial = accepted ? fvec : wa4();
        const double pnorm = w[wPnorm];
        double* v = wa2();
        const double* rpq = wa3(); // R P'p + Q'F
        for (int32_t j = 1; j <= n; ++j) {
            // Q' times the scaled trial residuals. For an accepted point this is also the new Q'F,
            // while a rejected one leaves Q'F at the current point.
            double sum = 0.0;
            for (int32_t i = 1; i <= n; ++i)
                sum += J(i, j) * rscale()[i - 1] * ftrial[i - 1];
            v[j - 1] = (sum - rpq[j - 1]) / pnorm;
            if (accepted)
                qtf()[j - 1] = sum;
        }
        // wa4 may be the source of the trial residuals, so it can be reused only after the loop
        // above. wa2, the old point, is free because x has already been restored or accepted.
        double* u = wa4();
        for (int32_t j = 0; j < n; ++j) {
            const int32_t k = ipvt()[j] - 1;
            u[j] = diag()[k] * ((diag()[k] * wa1()[k]) / pnorm);
        }
        const bool singular = rankOneUpdate(n, r(), u, v, wa3());
        // The rotations that made R triangular again must also go to Q in fjac and to Q'F, or the
        // three would no longer belong to one factorisation.
        applyRotations(n, n, fjac, n, v, wa3());
        applyRotations(1, n, qtf(), 1, v, wa3());
        return singular;
    }

    // ------------------------------------------------- sign-change search
    void startSignSearch()
    {
        if (trace())
            solverMessage("Line search to find interval with sign change");
        // The base point and its residual are kept so that a search without success can give them
        // back.
        w[wSave] = x[0];
        wa4()[0] = fvec[0];
        w[wStep] = 0.001 * (std::fabs(x[0]) + typ(1));
        x[0] = w[wSave] + w[wStep];
        request(nlSignSearch, phSignSearch);
    }

    // A failed evaluation does not end the search; the next point is tried. Once both signs are
    // known, the iteration resumes from the current point with a new Jacobian, and the bracket
    // then limits its steps.
    void onSignSearch(bool failed)
    {
        if (!failed) {
            ++iw[iwNfev];
            recordBracket();
            if (bracketComplete()) {
                beginJacobian(false);
                return;
            }
        }
        // Points alternate between the two sides and move outwards. From x = 1 with typical
        // magnitude 1 they are 1.002, 0.9976, 1.00288 and so on.
        w[wStep] *= -1.2;
        if (std::fabs(w[wStep]) > 1e30 * typ(1) || evaluationsExhausted()) {
            x[0] = w[wSave];
            fvec[0] = wa4()[0];
            wa1()[0] = std::fabs(x[0]) + typ(1); // the exploration takes 0.001 of it
            finishWith(evaluationsExhausted() ? 2 : 5);
            return;
        }
        x[0] = w[wSave] + w[wStep];
        request(nlSignSearch, phSignSearch);
    }

    // --------------------------------------------------- failure exploration
    // One row of the printed table: step norm, scaled residual norm, then the
    // unscaled residuals, five a line.
    void printExplorationRow(double dnorm, double residualNorm, bool last)
    {
        std::string line = "{ " + formatG("%.16g", dnorm) + ", " + formatG("%.16g", residualNorm);
        for (int32_t i = 1; i <= n; ++i) {
            line += ", " + formatG("%.16g", fvec[i - 1]);
            // The break is left out after the last residual, so the closing braces always follow
            // on the line with the final number.
            if (i % 5 == 0 && i < n) {
                solverMessage(line);
                line.clear();
            }
        }
        solverMessage(line + (last ? "}};" : "},"));
    }

    // Samples the residuals along one direction and prints them as a table. The direction is the
    // content of wa1, normally the last step; x and fvec are saved and put back by onExplore when
    // the table is complete.
    void startExploration(bool fromPrompt)
    {
        iw[iwFromPrompt] = fromPrompt ? 1 : 0;
        double* d = wa1();
        bool zero = true;
        for (int32_t j = 0; j < n; ++j)
            zero = zero && !(d[j] != 0.0 && std::isfinite(d[j]));
        // Before the first factorisation wa1 holds no step, and a zero or non-finite direction
        // would show nothing, so the size of the variables is used instead.
        if (iw[iwHaveFactor] == 0 || zero) {
            for (int32_t j = 1; j <= n; ++j)
                d[j - 1] = std::fabs(x[j - 1]) + typ(j);
        }
        for (int32_t j = 0; j < n; ++j)
            d[j] *= 0.001;
        solverMessage("Line search: DX-norm scaled-residua-norm residual (unscaled)");
        if (n == 1 && bracketComplete()) {
            solverMessage("Had interval with sign-change and still failed");
            char line[96];
            std::snprintf(line, sizeof line, "Interval: [%g %g]", w[wLo], w[wHi]);
            solverMessage(line);
        }
        msgvec_("Search direction ", d, &n);
        solverMessage("To investigate the properties of the function, you can plot the ");
        solverMessage("function in the search direction by pasting the following ");
        solverMessage("commands in the Verdal command window:");
        solverMessage("  Amat={<...>};");
        solverMessage("  plot(Amat[:,1],Amat[:,2]);");
        solverMessage("If the graph has discontinuities, local minima above zero,");
        solverMessage(" and/or knees this explains the problem.");
        solverMessage("");
        solverMessage("Amat={");
        std::copy(x, x + n, wa2());
        std::copy(fvec, fvec + n, wa4());
        // The row scales are first set by afterJacobian, so without a factorisation no scaled norm
        // can be formed for the reference.
        w[wExploreRef] = iw[iwHaveFactor] ? scaledNorm(fvec) : kLargest;
        iw[iwExplorePoints] = 0;
        if (!fromPrompt)
            printExplorationRow(0.0, w[wExploreRef], false);
        stepExploration();
    }

    void stepExploration()
    {
        for (int32_t j = 0; j < n; ++j)
            x[j] = wa2()[j] + wa1()[j];
        request(nlLineSearch, phExplore);
    }

    void onExplore(bool failed)
    {
        ++iw[iwExplorePoints];
        const double norm = failed ? kLargest : scaledNorm(fvec);
        const double dnorm = scaled_norm2_unit(n, wa1());
        const double ref = w[wExploreRef];
        // Prints at least 20 points, then goes on until the norm is 10 percent above the
        // reference, or 1000 times it for a scalar equation. The limit on the displacement ends
        // the table when the residuals never grow.
        const bool last =
            (iw[iwExplorePoints] > 19 && norm >= 1.1 * ref && (n != 1 || norm >= 1000.0 * ref)) ||
            dnorm * 1.1 >= 1e100;
        printExplorationRow(dnorm, norm, last);
        if (!last) {
            // Alternates the side and widens the distance. The 20th point is 1.1 to the power 19,
            // about 6.1 times, as far out as the first.
            for (int32_t j = 0; j < n; ++j)
                wa1()[j] *= -1.1;
            stepExploration();
            return;
        }
        solverMessage("plot(Amat[:,1],Amat[:,2]);");
        solverMessage("");
        // The caller gets back the point at which the exploration began, with its residuals; info
        // still holds the code set before it.
        std::copy(wa2(), wa2() + n, x);
        std::copy(wa4(), wa4() + n, fvec);
        end();
    }
};

} // namespace

// One of n and n + 15 is even, so the division is exact. For n = 3 the result is 47.
int64_t nonlinearWorkLength(int64_t n) { return n * (n + 15) / 2 + 20; }
int64_t nonlinearIworkLength(int64_t n) { return n + iwSlots; }
int32_t nonlinearEvaluationCount(const int32_t* iwork) { return iwork[iwNfev]; }

// Single entry for starting, restarting and resuming. The caller repeats the call with the same
// arrays until ido is nlFinished, supplying after each return what ido asks for. The length of
// iwork is not passed, so the caller must provide nonlinearIworkLength(n) integers.
int32_t nonlinearSolverSetup(int32_t* ido, int32_t type, int32_t n, double* x, double* fvec, double* fjac,
                             double tol, double tol2, int32_t* info, double* work, int64_t workLength,
                             int32_t* iwork, const double* typx, const char* const* names, int32_t flags)
{
    if (type < 1 || type > 3 || n <= 0 || workLength < nonlinearWorkLength(n)) {
        *info = 0;
        *ido = nlFinished;
        return 0;
    }
    Hybrid h{ido, type, n, x, fvec, fjac, info, work, iwork, typx, names, flags};
    const int32_t code = *ido;
    if (code <= 0) {
        // Codes from -30 to -11 restart; zero and any other negative value begin a new run.
        if (code >= -30 && code <= -11) {
            h.restart(code);
        } else {
            // The tolerances are meant per variable and are applied to norms, hence the square
            // root of n: n = 4 with tol = 1e-6 gives 2e-6. A zero, negative or NaN tol falls back
            // to about 1.5e-8.
            const double sqrtN = std::sqrt(static_cast<double>(n));
            double xtol = sqrtN * tol;
            if (!(xtol > 0.0))
                xtol = std::sqrt(kEpsilon);
            const double ftol = std::min(xtol, sqrtN * tol2);
            // For n = 4 the limit is 1000 evaluations with numeric Jacobians and 500 otherwise.
            // The product is formed in 64 bits and capped to fit the saved 32-bit integer.
            const int64_t maxfev = (type == 2 ? 200 : 100) * (static_cast<int64_t>(n) + 1);
            h.start(xtol, ftol, static_cast<int32_t>(std::min<int64_t>(maxfev, INT32_MAX)));
        }
    } else {
        h.resume();
    }
    // Code 5 is reported as 4, but only at the end; while an exploration is still making requests,
    // info reads 5.
    if (*ido == nlFinished && *info == 5)
        *info = 4;
    return 0;
}

// The same solver without names and flags: messages that depend on the details flag are off, and a
// failure ends directly without an exploration. Only a stop at the prompt still prints the table.
int32_t vrdnlValue(int32_t* ido, int32_t type, int32_t n, double* x, double* fvec, double* fjac, double tol,
                   double tol2, int32_t* info, double* work, int32_t workLength, int32_t* iwork,
                   const double* typx)
{
    return nonlinearSolverSetup(ido, type, n, x, fvec, fjac, tol, tol2, info, work, workLength, iwork, typx,
                                nullptr, 0);
}
