// The DASSL entries RPDAA1 and RPDAB1 and the small routines that DASSL,
// ODASSL and inline DASSL share.
//
// Both entries run one driver (DasslDriver): input checks, initialisation of
// a problem, the loop over steps with its stop tests, output by interpolation
// and the step-event queries.  RPDAB1 gives it the indicator functions; the
// driver then uses the longer work-array layout, calls the root check at its
// three places and returns IDID 4 at a root.  The entries of ODASSL and
// inline DASSL run the same driver through daRunEntry with a variant
// (DaEntryVariant): its step, its words of IDUM, and the few checks, lengths
// and stop rules in which those methods differ.  The work lengths are
// computed in 64 bits, so that no size overflows before it is compared with
// LDUM.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <initializer_list>

#include "integrators/dassl/dassl_impl.h"
#include "integrators/linalg/linpack.h"

namespace {

// True when some V(i)/WT(i) is NaN.
bool hasNanRatio(int32_t n, const double* v, const double* wt)
{
    // A ratio is NaN for a NaN operand, for 0/0 and for infinity over infinity, so the quotient is
    // tested and not V and WT apart. With N of 0 or less the answer is false.
    for (int32_t i = 0; i < n; ++i)
        if (std::isnan(v[i] / wt[i]))
            return true;
    return false;
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Shared routines
// ---------------------------------------------------------------------------

int32_t daErrorWeights(const int32_t* neq, const int32_t* iwt, const double* rtol, const double* atol,
                       const double* y, double* wt, double*, int32_t*)
{
    // The scalar tolerances are loaded once. With IWT zero the loop does not index RTOL and ATOL
    // again, so one element of each is enough.
    double rtoli = rtol[0], atoli = atol[0];
    for (int32_t i = 0; i < *neq; ++i) {
        if (*iwt != 0) {
            rtoli = rtol[i];
            atoli = atol[i];
        }
        // With RTOL 1e-3, ATOL 1e-6 and Y -2 the weight is 0.002001. It is 0 where Y and ATOL are
        // both 0; nothing is refused here, so the driver tests the weights after each call.
        wt[i] = rtoli * std::fabs(y[i]) + atoli;
    }
    return 0;
}

// Root mean square of V(i)/WT(i), taken relative to the largest ratio. For V = (3, 4) and weights
// of 1, vmax is 4, the sum is 0.5625 + 1 = 1.5625, and the result is 4 * sqrt(1.5625 / 2), about
// 3.536, which equals sqrt(12.5).
double daWeightedNorm(const int32_t* neq, const double* v, const double* wt, double*, int32_t*)
{
    const int32_t n = *neq;
    double vmax = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double r = std::fabs(v[i] / wt[i]);
        if (r > vmax)
            vmax = r;
    }
    // A NaN ratio never raises vmax.  Where vmax alone gives the result the
    // ratios are searched for one; otherwise it makes the sum NaN, which no
    // other ratio can (each scaled one lies in [-1, 1]).
    if (vmax <= 0 || std::isinf(vmax))
        return hasNanRatio(n, v, wt) ? std::nan("") : vmax;
    // Squaring the scaled ratios keeps each term at most 1, so large ratios cannot overflow and
    // small ones do not all vanish. A vmax of 0 or infinity has returned above, so the division is
    // defined.
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double r = (v[i] / wt[i]) / vmax;
        sum += r * r;
    }
    if (std::isnan(sum))
        return std::nan("");
    return vmax * std::sqrt(sum / n);
}

// Evaluates the interpolating polynomial of order KOLD and its derivative at XOUT from the
// difference columns in PHI and the step sums in PSI. With KOLD 1 and PSI(1) = h this gives phi1 +
// (xout - x)/h * phi2 for Y and phi2/h for YPRIME. PHI holds KOLD + 1 columns of NEQ values, one
// after another.
int32_t daInterpolate(const double* x, const double* xout, double* yout, double* ypout, const int32_t* neq,
                      const int32_t* kold, const double* phi, const double* psi)
{
    const int32_t n = *neq;
    const double temp1 = *xout - *x;
    for (int32_t i = 0; i < n; ++i) {
        yout[i] = phi[i];
        ypout[i] = 0;
    }
    double c = 1, d = 0, gamma = temp1 / psi[0];
    for (int32_t j = 2; j <= *kold + 1; ++j) {
        // c is a product of the gammas and d its derivative by XOUT, formed with the product rule.
        // d must be updated first, because it needs the c of the previous column.
        d = d * gamma + c / psi[j - 2];
        c = c * gamma;
        // This prepares the factor of the next column. The last pass reads PSI(KOLD + 1) although
        // its result is not used, so that word has to be readable too.
        gamma = (temp1 + psi[j - 2]) / psi[j - 1];
        const double* pj = phi + static_cast<int64_t>(j - 1) * n;
        for (int32_t i = 0; i < n; ++i) {
            yout[i] += c * pj[i];
            ypout[i] += d * pj[i];
        }
    }
    return 0;
}

// DELTA goes in as the right-hand side and comes out as the solution. WM and the pivots must
// already hold the LINPACK factors of the iteration matrix, since nothing is factored here.
int32_t daSolveLinear(const int32_t* neq, double* delta, const double* wm, const int32_t* iwm)
{
    static const int32_t job = 0;
    const int32_t* pivots = iwm + (daPivots - 1);
    switch (iwm[daMTYPE - 1]) {
    case 1:
    case 2:
        dgesl_(wm, neq, neq, pivots, delta, &job);
        break;
    case 4:
    case 5: {
        const int32_t ml = iwm[daML - 1], mu = iwm[daMU - 1];
        // The LINPACK band format needs ML extra rows for the fill-in of pivoting. With ML 1 and
        // MU 2 a column takes 5 words, the same size per column that sizeChecks reserves.
        const int32_t lda = 2 * ml + mu + 1;
        dgbsl_(wm, &lda, neq, &ml, &mu, pivots, delta, &job);
        break;
    }
    default: // 3: no matrix
        break;
    }
    return 0;
}

} // extern "C"

// ---------------------------------------------------------------------------
// The driver of both entries
// ---------------------------------------------------------------------------

namespace {

// The limit counts steps since NSTL, which run sets to the current NST on a continuation. A
// problem that enters with NST 120 may therefore go on to 620 before IDID reports too much work.
constexpr int32_t kMaxStepsPerCall = 500;
// ODASSL keeps the type of its iteration matrix here (stored, never used).
constexpr int32_t kOdasslJacobianType = 6;

// Carries out one call of an entry and is then discarded. What must survive to the next call lives
// in the caller's DUM, IDUM, INFO and RINFO; the members are set up again each time. run chooses
// the start, stepLoop advances, and the results Step, Output, Done, Failure and Error travel back
// to finish, which alone sets the return code.
class DasslDriver {
public:
    explicit DasslDriver(const DaEntryArgs& a)
        : a_(a), ny_(a.variant != nullptr && a.variant->kind == DaEntryVariant::Kind::Odassl ? a.variant->ny
                                                                                             : *a.neq)
    {
    }

    int32_t run();

private:
    // How a stage of the call ends.
    enum class Next {
        Step,    // go on stepping
        Output,  // normal return with IDID 1, 2 or 3 (step-event query first)
        Done,    // normal return with IDID 4 or 5
        Failure, // failure return, IDID < 0
        Error    // error exit (message printed, if any)
    };

    Next firstCallChecks();
    Next checkTolerances();
    Next firstCallStart();
    Next continuationStart();
    Next stepLoop();
    Next stopTests();
    Next rootCheck(int32_t job);
    Next message(IntegratorMessage number, std::initializer_list<double> reals = {},
                 std::initializer_list<int32_t> ints = {});
    Next sizeChecks(int32_t* mtype, int64_t* lenpd, int64_t* extra);
    int32_t step(double* hused, const double* hmin);
    void cutToTstop(double tn, double tstop, double& h) const;
    DaStepCall makeCall(double* h, double* hused, const double* hmin, double* s, const int32_t* ntemp);
    bool stepEventQuery(bool* pending);
    int32_t finish(Next next);
    void interpolate(double target);
    void writeOutputs();
    void locateVectors();

    // The word constants count from 1, so both accessors subtract 1. They return references into
    // the caller's arrays, which lets a local alias such as tn or h change the stored word.
    int32_t& iw(int32_t k) { return a_.idum[k - 1]; }
    double& dw(int32_t k) { return a_.dum[k - 1]; }
    // This tells which entry was called, not whether there are indicator functions. With NG 0 the
    // longer layout still applies, while the callers of rootCheck test ng() as well.
    bool hasRoots() const { return a_.roots != nullptr; }
    int32_t ng() const { return a_.roots ? *a_.roots->ng : 0; }
    bool odassl() const { return a_.variant != nullptr && a_.variant->kind == DaEntryVariant::Kind::Odassl; }
    bool isInline() const
    {
        return a_.variant != nullptr && a_.variant->kind == DaEntryVariant::Kind::Inline;
    }
    int32_t lenpdWord() const
    {
        // A variant may give 0 here, which means that it keeps no LENPD word. Every use of the
        // word has to test for that before it indexes IDUM.
        if (a_.variant != nullptr)
            return a_.variant->lenpdWord;
        return hasRoots() ? daLENPDRoots : daLENPD;
    }
    int32_t iphaseWord() const { return a_.variant != nullptr ? a_.variant->iphaseWord : daIPHASE; }
    int32_t jcalcWord() const { return a_.variant != nullptr ? a_.variant->jcalcWord : daJCALC; }
    // LENPD: kept in IDUM, or (RPDAC1) the ODASSL matrix size.
    int64_t lenpd() { return lenpdWord() != 0 ? iw(lenpdWord()) : int64_t{*a_.neq} * (*a_.neq + 2); }

    // The copy is const but its pointers are not: T, Y, IDID, INFO, the tolerances and the work
    // arrays are written through it.
    const DaEntryArgs a_; // the calling sequence
    const int32_t ny_;    // the unknowns: NY of ODASSL, else NEQ

    // One block is handed to the residual, the steps and the root check, so a flag set in it stays
    // visible to all of them until it is reset.
    IntegratorControl control_{0, 0, 0};
    bool stepSizesSet_ = false; // rinfoMinStepUsed and rinfoMaxStepUsed set in this call
    // Vectors in DUM (0-based offsets), fixed by the layout of the entry.
    double* delta_ = nullptr;
    double* e_ = nullptr;
    double* wt_ = nullptr;
    double* phi_ = nullptr;
    double* pd_ = nullptr;
    // These three stay null for an entry without roots; rootCheck, which uses them, is not called
    // then.
    double* g0_ = nullptr;
    double* g1_ = nullptr;
    double* gx_ = nullptr;
};

// Lays the vectors out in DUM one after another. It reads MXORD, so on a first call it must follow
// firstCallChecks, and the order must agree with the length computed there. For RPDAA1 with NEQ 3
// and MXORD 5, counted from delta, e starts at 3, wt at 6, phi at 9 and pd at 27.
void DasslDriver::locateVectors()
{
    const int64_t neq = *a_.neq, n = ny_;
    const int64_t base = hasRoots() ? daVectorsRoots - 1 : daVectors - 1;
    const int64_t ngl = ng();
    delta_ = a_.dum + base;
    double* next = delta_ + neq;
    if (isInline()) {
        // The variant receives the address of its own area anew on every call, since the caller
        // may pass DUM at another address.
        a_.variant->area = next;
        next += a_.variant->areaLength;
    }
    if (hasRoots()) {
        g0_ = next;
        g1_ = g0_ + ngl;
        gx_ = g1_ + ngl;
        next = gx_ + ngl;
    }
    e_ = next;
    wt_ = e_ + n;
    phi_ = wt_ + n;
    pd_ = phi_ + (static_cast<int64_t>(iw(daMXORD)) + 1) * n;
}

// Pads the values with zeros to the four reals and four integers that the service takes; longer
// lists would overrun the arrays. It returns Error so that a check can report and leave in one
// statement.
DasslDriver::Next DasslDriver::message(IntegratorMessage number, std::initializer_list<double> reals,
                                       std::initializer_list<int32_t> ints)
{
    double r[4] = {0, 0, 0, 0};
    int32_t k[4] = {0, 0, 0, 0};
    std::copy(reals.begin(), reals.end(), r);
    std::copy(ints.begin(), ints.end(), k);
    integratorServices().message(number, r, k);
    return Next::Error;
}

// INFO's start word selects the path: 0 begins a problem, 1 continues one, and -1 means that a
// failed call was not acknowledged by the caller. Checks that end before locateVectors can still
// go to finish, because its error path touches none of the vectors.
int32_t DasslDriver::run()
{
    *a_.idid = ididNone;
    const int32_t start = slot(a_.info, infoStart);
    bool first = false;
    if (start == 0) {
        first = true;
        if (firstCallChecks() == Next::Error)
            return finish(Next::Error);
    } else if (start == 1) {
        // TSTOP is read again on each continuation, so the caller may move it between calls.
        dw(daTSTOP) = slot(a_.rinfo, rinfoTstop);
        iw(daNSTL) = iw(daNST);
    } else if (start == -1) {
        return finish(message(integMsgInfo1MinusOne, {*a_.t}));
    } else {
        return finish(message(integMsgInfoNotZeroOrOne));
    }
    locateVectors();

    if (hasRoots()) {
        // The crossing directions belong to the caller and are checked on continuations too. Only
        // -1, 0 and 1 pass, and the message carries the offending value with its index counted
        // from 1.
        for (int32_t j = 1; j <= ng(); ++j) {
            const int32_t c = a_.roots->jcross[j - 1];
            if (c < -1 || c > 1)
                return finish(message(integMsgJcrossInvalid, {static_cast<double>(c)}, {j}));
        }
    }
    // The tolerances are checked on every call, as the caller may change them and stepLoop itself
    // may have enlarged them.
    if (checkTolerances() == Next::Error)
        return finish(Next::Error);

    // Either start can finish the call by itself, for example at a root or with output that is
    // already available. Only Step leads into the loop.
    Next next = first ? firstCallStart() : continuationStart();
    if (next == Next::Step)
        next = stepLoop();
    return finish(next);
}

// Checks the arguments of a new problem and then fills the control words. Nothing is stored in DUM
// or IDUM until both lengths have been accepted, so arrays that are too short are refused
// untouched.
DasslDriver::Next DasslDriver::firstCallChecks()
{
    const int32_t maxordIn = slot(a_.istat, istatMaxOrder);
    const int32_t lastOption = isInline() ? infoInitialDerivatives : infoImplicitResidual;
    for (int32_t i = infoVectorTolerances; i <= lastOption; ++i)
        if (a_.info[i - 1] != 0 && a_.info[i - 1] != 1)
            return message(integMsgInfoNotZeroOrOne);
    if (slot(a_.info, infoStepEvents) != 0 && slot(a_.info, infoStepEvents) != 1)
        return message(integMsgInfoNotZeroOrOne);
    if (isInline() && slot(a_.info, infoInline) != 0 && slot(a_.info, infoInline) != 1)
        return message(integMsgInfoNotZeroOrOne);
    const int32_t neq = *a_.neq;
    // ODASSL takes more equations than unknowns: NEQ 5 with NY 3 is accepted, NEQ 2 with NY 3 is
    // not.
    if (odassl()) {
        if (neq < 1 || ny_ < 1 || neq < ny_)
            return message(integMsgEquationCounts, {}, {neq, ny_});
    } else if (neq < 1) {
        return message(integMsgNeqNotPositive, {}, {neq});
    }
    if (hasRoots() && ng() < 0)
        return message(integMsgNgNegative, {}, {ng()});
    // The order also fixes how many columns phi gets, so it enters the work length. The ISTAT
    // value counts only when its option is 1.
    int32_t maxord = 5;
    if (slot(a_.info, infoMaxOrder) == 1) {
        maxord = maxordIn;
        if (maxord < 1 || maxord > 5)
            return message(integMsgMaxordOutOfRange, {}, {maxord});
    }
    int32_t mtype = 0;
    int64_t lenpd = 0, extra = 0;
    if (sizeChecks(&mtype, &lenpd, &extra) == Next::Error)
        return Next::Error;
    const int64_t n = neq, ny = ny_;
    const int64_t base = hasRoots() ? 50 + 3 * static_cast<int64_t>(ng()) : 40;
    // The factor MAXORD + 4 covers delta, e, wt and the MAXORD + 1 columns of phi. A dense RPDAA1
    // problem with NEQ 3 and order 5 needs 40 + 27 + 9 = 76 reals and 23 integers.
    int64_t lenrw = base + (maxord + 4) * n + lenpd + extra, leniw = n + 20;
    if (odassl()) {
        // Here only delta has NEQ elements; e, wt and the columns of phi have NY each, which makes
        // MAXORD + 3 vectors of that length.
        lenrw = base + n + (maxord + 3) * ny + lenpd;
        leniw = n + 22;
    } else if (isInline()) {
        lenrw += a_.variant->areaLength;
    }
    // The message takes 32-bit integers, so a larger length is reported as the largest one. A
    // dense problem with 50000 equations needs over 2.5e9 words and is shown as 2147483647.
    const auto fit = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    if (*a_.ldum < lenrw)
        return message(integMsgRealWorkTooShort, {}, {fit(lenrw), *a_.ldum});
    if (*a_.lidum < leniw)
        return message(integMsgIntegerWorkTooShort, {}, {fit(leniw), *a_.lidum});
    // Comparisons with NaN are false, so without this test a NaN in T or TOUT would slip through
    // the checks that follow.
    if (!std::isfinite(*a_.t) || !std::isfinite(*a_.tout))
        return message(integMsgToutBeforeT, {*a_.tout, *a_.t});
    if (*a_.tout == *a_.t)
        return message(integMsgToutEqualsTAtStart, {*a_.t});
    const double hmax = slot(a_.rinfo, rinfoMaxStep);
    // Written as the negation of what is allowed, so that a NaN is refused along with zero,
    // negative and infinite limits.
    if (slot(a_.info, infoMaxStep) == 1 && !(hmax > 0 && std::isfinite(hmax)))
        return message(integMsgHmaxNegative, {hmax});

    // The arrays are long enough: set up the problem's words.
    iw(daML) = slot(a_.istat, istatLowerBand);
    iw(daMU) = slot(a_.istat, istatUpperBand);
    iw(daMXORD) = maxord;
    iw(odassl() ? kOdasslJacobianType : daMTYPE) = mtype;
    // The narrowing loses nothing: LENPD is part of LENRW, which was found to fit the 32-bit LDUM.
    if (lenpdWord() != 0)
        iw(lenpdWord()) = static_cast<int32_t>(lenpd);
    dw(daTSTOP) = slot(a_.rinfo, rinfoTstop);
    dw(daHMAX) = hmax;
    dw(daH) = slot(a_.rinfo, rinfoInitialStep);
    iw(daNSTL) = 0;
    iw(daNST) = 0;
    iw(daNRE) = 0;
    iw(daNJE) = 0;
    if (hasRoots())
        iw(daNGE) = 0;
    // Also the statistics that the first step resets, so that a failure return
    // before any step reports zeros, not what the arrays held.
    iw(daNETF) = 0;
    iw(daNCFN) = 0;
    dw(daHOLD) = 0;
    // No order yet: marks a problem whose first step has not been started, so
    // that a continuation after a failure return without a step starts it.
    iw(daK) = 0;
    iw(daKOLD) = 0;
    *a_.idid = ididStepTaken;
    return Next::Step;
}

// The matrix type and size: banded or dense for DASSL; for ODASSL always
// dense differences in Y, with the rows to equilibrate checked.
DasslDriver::Next DasslDriver::sizeChecks(int32_t* mtype, int64_t* lenpd, int64_t* extra)
{
    // The same two ISTAT words have two meanings: the half bandwidths ML and MU for DASSL, and the
    // first and last row to equilibrate for ODASSL. Extra is written only for matrix type 5, so
    // the caller must start it at 0.
    const int32_t first = slot(a_.istat, istatLowerBand), second = slot(a_.istat, istatUpperBand);
    const int32_t neq = *a_.neq;
    const int64_t n = neq;
    if (odassl()) {
        if (slot(a_.info, infoEquilibrate) == 1) {
            if (first < 1 || second > neq)
                return message(integMsgLowerBandOutOfRange, {}, {first});
            if (second < first)
                return message(integMsgUpperBandOutOfRange, {}, {second});
        }
        *mtype = slot(a_.info, infoJacobian) == 0 ? 2 : 1;
        // F, Gc, Ht and Sc fill NEQ^2; the perturbed residual and the row
        // norms 2*NEQ.  With no constraint rows Gc takes no room.
        *lenpd = n * (n + 2);
        return Next::Step;
    }
    // A dense matrix has type 2 with the Jacobian option at 0 and type 1 with it at 1, the two
    // cases that daSolveLinear sends to the dense solver.
    if (slot(a_.info, infoBanded) == 0) {
        *mtype = 2 - slot(a_.info, infoJacobian);
        *lenpd = n * n;
        return Next::Step;
    }
    const int32_t ml = first, mu = second;
    if (ml < 0 || ml >= neq)
        return message(integMsgLowerBandOutOfRange, {}, {ml});
    if (mu < 0 || mu >= neq)
        return message(integMsgUpperBandOutOfRange, {}, {mu});
    *mtype = slot(a_.info, infoJacobian) == 0 ? 5 : 4;
    *lenpd = (2 * static_cast<int64_t>(ml) + mu + 1) * n;
    // Type 5 needs working room behind the matrix. With N 10, ML 1 and MU 1 the matrix takes 4 *
    // 10 = 40 words and the extra is 2 * (10 / 3 + 1) = 8.
    if (*mtype == 5)
        *extra = 2 * (n / (static_cast<int64_t>(ml) + mu + 1) + 1);
    return Next::Step;
}

DasslDriver::Next DasslDriver::checkTolerances()
{
    const int32_t count = slot(a_.info, infoVectorTolerances) == 0 ? 1 : ny_;
    bool positive = false;
    for (int32_t i = 0; i < count; ++i) {
        if (a_.rtol[i] < 0)
            return message(integMsgRtolNegative);
        if (a_.atol[i] < 0)
            return message(integMsgAtolNegative);
        // One positive tolerance anywhere is enough to pass. A single component whose weight still
        // comes out as zero is caught by the tests that follow daErrorWeights.
        positive = positive || a_.rtol[i] > 0 || a_.atol[i] > 0;
    }
    if (!positive)
        return message(integMsgTolerancesAllZero);
    return Next::Step;
}

// Prepares the first step: weights, step size and direction, initial derivatives on request, the
// first two columns of phi, and the first root check. The step size passes through several limits,
// and phi may be filled only after the last of them.
DasslDriver::Next DasslDriver::firstCallStart()
{
    const int32_t n = ny_;
    double& tn = dw(daTN);
    tn = *a_.t;
    *a_.idid = ididStepTaken;
    daErrorWeights(&ny_, &slot(a_.info, infoVectorTolerances), a_.rtol, a_.atol, a_.y, wt_, a_.rpar, a_.ipar);
    for (int32_t i = 0; i < n; ++i)
        if (wt_[i] <= 0)
            return message(integMsgWeightNotPositive);
    const double uround = daUnitRoundoff;
    dw(daUROUND) = uround;
    // Below four rounding units of the larger time, T and TOUT cannot be told apart reliably. The
    // exact equality test made earlier does not cover such close values.
    double hmin = 4 * uround * std::max(std::fabs(*a_.t), std::fabs(*a_.tout));
    if (std::fabs(*a_.tout - *a_.t) < hmin)
        return message(integMsgToutTooCloseToT, {*a_.tout, *a_.t});

    double h0;
    if (slot(a_.info, infoInitialStep) == 1) {
        h0 = dw(daH);
        if (!std::isfinite(h0))
            return message(integMsgH0Zero);
        // The sign of the step gives the direction of integration and must point from T to TOUT. A
        // zero passes this product and is refused next.
        if ((*a_.tout - *a_.t) * h0 < 0)
            return message(integMsgToutBeforeT, {*a_.tout, *a_.t});
        if (h0 == 0)
            return message(integMsgH0Zero);
    } else {
        // The default is a thousandth of the interval, reduced so that the step times the norm of
        // YPRIME stays at or below 0.5. For an interval of 10 it is 0.01; with a norm of 200,
        // above 0.5 / 0.01 = 50, it becomes 0.0025.
        h0 = 0.001 * std::fabs(*a_.tout - *a_.t);
        const double ypnorm = daWeightedNorm(&ny_, a_.yprime, wt_, a_.rpar, a_.ipar);
        // A norm that is not finite is ignored, since an infinite one would make the step zero.
        if (std::isfinite(ypnorm) && ypnorm > 0.5 / h0)
            h0 = 0.5 / ypnorm;
        h0 = std::copysign(h0, *a_.tout - *a_.t);
    }
    if (slot(a_.info, infoMaxStep) == 1) {
        // Dividing by the ratio limits the size and keeps the sign: a step of -0.5 with HMAX 0.2
        // gives a ratio of 2.5 and becomes -0.2.
        const double rh = std::fabs(h0) / dw(daHMAX);
        if (rh > 1)
            h0 /= rh;
    }
    if (slot(a_.info, infoStopTime) == 1) {
        const double tstop = dw(daTSTOP);
        // TSTOP equal to T is let through, and the cut below then makes the step zero. That is why
        // the later test against TOUT uses the saved direction.
        if (!std::isfinite(tstop) || (tstop - *a_.t) * h0 < 0)
            return message(integMsgTstopBeforeT, {tstop, *a_.t});
        // Direction of integration, kept when the step is cut to TSTOP = T.
        const double direction = h0;
        if ((*a_.t + h0 - tstop) * h0 > 0)
            h0 = tstop - *a_.t;
        if ((tstop - *a_.tout) * direction < 0)
            return message(integMsgTstopBeforeTout, {tstop, *a_.tout});
    }
    const int32_t ntemp = lenpdWord() != 0 ? iw(lenpdWord()) + 1 : 1;
    if (slot(a_.info, infoInitialDerivatives) == 1 && !odassl()) {
        if (a_.variant != nullptr) {
            double s = 0;
            // A return of 1 is an error exit, whereas trouble reported through a negative IDID is
            // turned into a failure return below. HUSED is null because no integration step is
            // asked for.
            if (a_.variant->initialValues(makeCall(&h0, nullptr, &hmin, &s, &ntemp), &hmin) == 1)
                return Next::Error;
        } else if (daInitialValues(&tn, a_.y, a_.yprime, a_.neq, &control_, a_.res, a_.jac, &h0, wt_, a_.idid,
                                   a_.rpar, a_.ipar, phi_, delta_, e_, pd_, a_.idum, &hmin, &uround,
                                   &slot(a_.info, infoNonNegative), &ntemp, daResidualSystem(a_.info)) == 1) {
            return Next::Error;
        }
        dw(daH) = h0; // possibly reduced
        if (*a_.idid < 0)
            return Next::Failure;
    }
    dw(daH) = h0;
    // The history begins with Y and h * YPRIME. The second column is scaled by the step, so h0
    // must not change between here and its use.
    double* phi2 = phi_ + n;
    for (int32_t i = 0; i < n; ++i) {
        phi_[i] = a_.y[i];
        phi2[i] = h0 * a_.yprime[i];
    }
    // No step has been completed yet, so the loop must not ask for a step event before the first
    // one.
    iw(daStepFlag) = 0;

    if (hasRoots()) {
        dw(daT0) = *a_.t;
        iw(daIRFND) = 0;
        // The root check is handed phi, PSI and KOLD, which no step has set yet. These values
        // describe a history of order 1, in which the solution is the straight line through Y with
        // slope YPRIME.
        dw(daPSI) = h0;
        dw(daPSI + 1) = 2 * h0;
        iw(daKOLD) = 1;
        if (ng() > 0) {
            const Next r = rootCheck(1);
            if (r != Next::Step)
                return r;
            // With computed initial derivatives the check that otherwise follows each step is made
            // once before stepping as well.
            if (slot(a_.info, infoInitialDerivatives) == 1)
                return rootCheck(3);
        }
    }
    return Next::Step;
}

// Resumes from the stored state. TN may already lie beyond the T last returned, so a new TOUT can
// often be served by interpolation without a step; otherwise the next step is limited and stepping
// goes on.
DasslDriver::Next DasslDriver::continuationStart()
{
    const double uround = dw(daUROUND);
    const double tn = dw(daTN);
    double& h = dw(daH);
    if (hasRoots() && ng() > 0) {
        const Next r = rootCheck(2);
        if (r != Next::Step)
            return r;
    }
    if (slot(a_.info, infoMaxStep) == 1) {
        // HMAX is the value that firstCallChecks stored; RINFO is not read again for it.
        const double rh = std::fabs(h) / dw(daHMAX);
        if (rh > 1)
            h /= rh;
    }
    if (!std::isfinite(*a_.t) || !std::isfinite(*a_.tout))
        return message(integMsgToutBeforeT, {*a_.tout, *a_.t});
    if (*a_.t == *a_.tout)
        return message(integMsgToutEqualsTAtStart, {*a_.t});
    // The sign of the stored step is the direction of the problem. With h 0.1, T 2 and TOUT 1 the
    // product is positive and the call is refused.
    if ((*a_.t - *a_.tout) * h > 0)
        return message(integMsgToutBeforeT, {*a_.tout, *a_.t});

    // Returns possible without a step: TOUT (or, with intermediate output, TN)
    // already reached.
    const auto earlyReturn = [&]() {
        // With T 1, TN 1.3 and h positive, intermediate output returns at TOUT when TOUT is 1.2
        // and at TN when TOUT is 2. Once TN has been reported, T equals TN and a new step is
        // needed.
        if (slot(a_.info, infoEveryStep) == 0) {
            if ((tn - *a_.tout) * h >= 0) {
                interpolate(*a_.tout);
                *a_.t = *a_.tout;
                *a_.idid = ididToutReached;
                return true;
            }
        } else if ((tn - *a_.t) * h > 0) {
            if ((tn - *a_.tout) * h > 0) {
                interpolate(*a_.tout);
                *a_.t = *a_.tout;
                *a_.idid = ididToutReached;
            } else {
                interpolate(tn);
                *a_.t = tn;
                *a_.idid = ididStepTaken;
            }
            return true;
        }
        return false;
    };

    if (slot(a_.info, infoStopTime) == 0) {
        if (earlyReturn())
            return Next::Output;
    } else {
        const double tstop = dw(daTSTOP);
        // The solution has already been advanced to TN, so a TSTOP behind it can no longer be
        // respected.
        if (!std::isfinite(tstop) || (tn - tstop) * h > 0)
            return message(integMsgTstopBeforeT, {tstop, *a_.t});
        if ((tstop - *a_.tout) * h < 0)
            return message(integMsgTstopBeforeTout, {tstop, *a_.tout});
        if (earlyReturn())
            return Next::Output;
        // TN counts as being at TSTOP within 100 rounding units. Going on would cut the next step
        // to a length that is only rounding error.
        if (std::fabs(tn - tstop) <= 100 * uround * (std::fabs(tn) + std::fabs(h))) {
            interpolate(tstop);
            *a_.t = tstop;
            *a_.idid = ididTstopReached;
            return Next::Output;
        }
        cutToTstop(tn, tstop, h);
    }
    iw(daStepFlag) = 0;
    // The step routine receives INFO, so a start word of 0 tells it to start afresh. The choice of
    // path in run was made earlier, and the first-call checks are not repeated.
    if (iw(daK) < 1 || iw(daK) > iw(daMXORD))
        slot(a_.info, infoStart) = 0; // first step not yet started
    return Next::Step;
}

// Each pass tests the step budget and any pending event, renews the weights, takes a step, and
// then looks for a root before the stop tests. It is left only through a return.
DasslDriver::Next DasslDriver::stepLoop()
{
    const int32_t n = ny_;
    double& tn = dw(daTN);
    double& h = dw(daH);
    const double uround = dw(daUROUND);
    for (;;) {
        if (iw(daNST) - iw(daNSTL) >= kMaxStepsPerCall) {
            *a_.idid = ididTooMuchWork;
            return Next::Failure;
        }
        // The flag is set after a completed step and cleared by the query, so a step is asked
        // about at most once. An event ends the call as Done, which keeps finish from asking
        // again.
        if (iw(daStepFlag) == 1) {
            if (slot(a_.info, infoStepEvents) == 1) {
                bool pending = false;
                if (!stepEventQuery(&pending))
                    return Next::Error;
                if (pending) {
                    *a_.idid = ididStepEvent;
                    *a_.t = tn;
                    return Next::Done;
                }
            }
            control_.callerFlag = 0;
            control_.stepEventQuery = 0;
        }

        // The weights come from the first column of phi, the solution at TN. Y may hold values
        // interpolated at an earlier output point.
        daErrorWeights(&ny_, &slot(a_.info, infoVectorTolerances), a_.rtol, a_.atol, phi_, wt_, a_.rpar,
                       a_.ipar);
        for (int32_t i = 0; i < n; ++i) {
            if (wt_[i] <= 0) {
                *a_.idid = ididErrorTestImpossible;
                return Next::Failure;
            }
        }
        // Asks whether the tolerances demand more than about 100 rounding units of accuracy. With
        // a rounding unit of 1e-16 and a norm of 1e15, r is 10 and the caller's tolerances are
        // raised tenfold, so a continuation can proceed with them.
        const double r = daWeightedNorm(&ny_, phi_, wt_, a_.rpar, a_.ipar) * 100 * uround;
        if (r > 1) {
            const int32_t count = slot(a_.info, infoVectorTolerances) == 0 ? 1 : n;
            for (int32_t i = 0; i < count; ++i) {
                a_.rtol[i] *= r;
                a_.atol[i] *= r;
            }
            *a_.idid = ididTolerancesTooSmall;
            return Next::Failure;
        }
        const double hmin = 4 * uround * std::max(std::fabs(tn), std::fabs(*a_.tout));

        double hused = 0;
        if (step(&hused, &hmin) == 1)
            return Next::Error;
        if (*a_.idid < 0)
            return Next::Failure;

        // A step that ends within HMIN beyond TSTOP ends at TSTOP (DASSL only).
        const double tstop = dw(daTSTOP);
        if (a_.variant == nullptr && !hasRoots() && slot(a_.info, infoStopTime) == 1 &&
            (tn - tstop) * hused > 0 && std::fabs(tn - tstop) < hmin)
            tn = tstop;
        if (odassl()) {
            // ODASSL keeps no range of step sizes.
        } else if (!stepSizesSet_) {
            slot(a_.rinfo, rinfoMinStepUsed) = hused;
            slot(a_.rinfo, rinfoMaxStepUsed) = hused;
            stepSizesSet_ = true;
        } else {
            slot(a_.rinfo, rinfoMinStepUsed) = std::min(slot(a_.rinfo, rinfoMinStepUsed), hused);
            slot(a_.rinfo, rinfoMaxStepUsed) = std::max(slot(a_.rinfo, rinfoMaxStepUsed), hused);
        }
        // The step has proposed the size of the next one in h; the limit is applied before TSTOP
        // is considered.
        if (slot(a_.info, infoMaxStep) == 1) {
            const double rh = std::fabs(h) / dw(daHMAX);
            if (rh > 1)
                h /= rh;
        }
        iw(daStepFlag) = 1;
        // Roots come before the stop tests: one that lies between the last output and TOUT must be
        // returned before the solution at TOUT.
        if (hasRoots() && ng() > 0) {
            const Next rc = rootCheck(3);
            if (rc != Next::Step)
                return rc;
        }
        const Next next = stopTests();
        if (next != Next::Step)
            return next;
    }
}

DasslDriver::Next DasslDriver::stopTests()
{
    const double tn = dw(daTN);
    double& h = dw(daH);
    // Steps may run past TOUT, and Y is then interpolated back. Multiplying by h makes the
    // comparison hold in both directions of integration.
    if ((tn - *a_.tout) * h >= 0) {
        interpolate(*a_.tout);
        *a_.t = *a_.tout;
        *a_.idid = ididToutReached;
        return Next::Output;
    }
    if (slot(a_.info, infoStopTime) == 1) {
        const double tstop = dw(daTSTOP);
        if (std::fabs(tn - tstop) <= 100 * dw(daUROUND) * (std::fabs(tn) + std::fabs(h))) {
            interpolate(tstop);
            *a_.t = tstop;
            *a_.idid = ididTstopReached;
            return Next::Output;
        }
        // With output at every step the cut is not made here, because the call returns;
        // continuationStart makes it when the caller comes back.
        if (slot(a_.info, infoEveryStep) == 0) {
            cutToTstop(tn, tstop, h);
            return Next::Step;
        }
    } else if (slot(a_.info, infoEveryStep) == 0) {
        return Next::Step;
    }
    // Intermediate output: Y and YPRIME are the step's solution.
    *a_.t = tn;
    *a_.idid = ididStepTaken;
    return Next::Output;
}

// Runs the root check JOB and turns a root into the IDID 4 return.
DasslDriver::Next DasslDriver::rootCheck(int32_t job)
{
    // The check reports through irt, which stays 0 when there is nothing to report. A return value
    // of 1 is an error exit and has nothing to do with a root having been found.
    int32_t irt = 0;
    const int32_t kold = iw(daKOLD);
    if (RPDAB2(&job, &control_, a_.roots->g, a_.roots->ng, &ny_, &dw(daTN), a_.tout, a_.y, e_, phi_,
               &dw(daPSI), &kold, g0_, g1_, gx_, a_.roots->jcross, a_.roots->jroot, &irt,
               &a_.dum[daUROUND - 1], &slot(a_.info, infoEveryStep), a_.dum, a_.idum, a_.rpar, a_.ipar) == 1)
        return Next::Error;
    if (irt == -1)
        return message(integMsgRootNearStart);
    if (irt == 1) {
        // The mark is kept in IDUM, so it is still there when the caller continues. T becomes the
        // root's position and not TN, which may lie further on.
        iw(daIRFND) = 1;
        *a_.t = dw(daT0);
        *a_.idid = ididRoot;
        return Next::Done;
    }
    return Next::Step;
}

// Asks the model whether a step event is pending; false when RES returned 1.
bool DasslDriver::stepEventQuery(bool* pending)
{
    // Clearing the flag marks this step as asked about, so a later call does not repeat the
    // question.
    iw(daStepFlag) = 0;
    int32_t ires = 0;
    // The flag carries both question and answer: it goes out as 1, and an event is pending if it
    // is still 1 afterwards.
    control_.stepEventQuery = 1;
    if (isInline()) {
        // The residual of an inline model does not evaluate: the block is
        // asked directly.
        integratorServices().stepEvent(&control_);
    } else if (a_.res(&control_, a_.t, a_.y, a_.yprime, delta_, &ires, a_.rpar, a_.ipar) == 1) {
        return false;
    }
    *pending = control_.stepEventQuery == 1;
    return true;
}

void DasslDriver::interpolate(double target)
{
    // Writes into the caller's Y and YPRIME. The history in phi is left as it is, so stepping can
    // resume from TN afterwards.
    const int32_t kold = iw(daKOLD);
    daInterpolate(&dw(daTN), &target, a_.y, a_.yprime, &ny_, &kold, phi_, &dw(daPSI));
}

// A step that would pass TSTOP ends there; ODASSL stops a little short, so
// that rounding cannot carry TN past it.
void DasslDriver::cutToTstop(double tn, double tstop, double& h) const
{
    // With TN 1, h 0.3 and TSTOP 1.2 the step would pass by 0.1 and is cut to 0.2. A step that
    // ends before TSTOP is not changed.
    if (!odassl()) {
        if ((tn + h - tstop) * h > 0)
            h = tstop - tn;
        return;
    }
    const double u = a_.dum[daUROUND - 1];
    if ((tn + h * (1 + 4 * u) - tstop) * h > 0)
        h = (tstop - tn) * (1 - 4 * u);
}

// Gathers pointers into DUM and IDUM, so what the method changes is kept for its next step and for
// the next call. The step, rate and NTEMP arguments may point to locals of the caller, and the
// result must not outlive them.
DaStepCall DasslDriver::makeCall(double* h, double* hused, const double* hmin, double* s,
                                 const int32_t* ntemp)
{
    const DaStepArgs a{&dw(daTN),
                       a_.y,
                       a_.yprime,
                       ny_,
                       h,
                       hused,
                       wt_,
                       a_.info,
                       a_.idid,
                       a_.rpar,
                       a_.ipar,
                       phi_,
                       delta_,
                       e_,
                       a_.idum,
                       &dw(daALPHA),
                       &dw(daBETA),
                       &dw(daGAMMA),
                       &dw(daPSI),
                       &dw(daSIGMA),
                       &dw(daCJ),
                       &dw(daCJOLD),
                       &dw(daHOLD),
                       s,
                       hmin,
                       &iw(iphaseWord()),
                       &iw(jcalcWord()),
                       &iw(daK),
                       &iw(daKOLD),
                       &iw(daNS)};
    return DaStepCall{
        a,    &control_, a_.res, a_.jac, pd_, a_.idum, &a_.dum[daUROUND - 1], &slot(a_.info, infoNonNegative),
        ntemp};
}

// One step of the entry's method.
int32_t DasslDriver::step(double* hused, const double* hmin)
{
    // NTEMP is the position, counted from 1, just behind the matrix in pd, where the extra room of
    // type 5 lies. A variant without a LENPD word gets 1.
    const int32_t ntemp = lenpdWord() != 0 ? iw(lenpdWord()) + 1 : 1;
    if (a_.variant == nullptr)
        return RPDAZ5(&dw(daTN), a_.y, a_.yprime, a_.neq, &control_, a_.res, a_.jac, &dw(daH), hused, wt_,
                      a_.info, a_.idid, a_.rpar, a_.ipar, phi_, delta_, e_, pd_, a_.idum, &dw(daALPHA),
                      &dw(daBETA), &dw(daGAMMA), &dw(daPSI), &dw(daSIGMA), &dw(daCJ), &dw(daCJOLD),
                      &dw(daHOLD), &dw(daS), hmin, &a_.dum[daUROUND - 1], &iw(daIPHASE), &iw(daJCALC),
                      &iw(daK), &iw(daKOLD), &iw(daNS), &slot(a_.info, infoNonNegative), &ntemp);
    // ODASSL's corrector keeps its rate factor to itself: DUM(8) stays unused.
    double ownRate = 100;
    double* s = odassl() ? &ownRate : &dw(daS);
    return a_.variant->step(makeCall(&dw(daH), hused, hmin, s, &ntemp));
}

// Copies the counters and step data from the work arrays to ISTAT and RINFO. It runs for normal
// and failure returns; after an error exit the caller's old values remain.
void DasslDriver::writeOutputs()
{
    slot(a_.istat, istatOrderUsed) = iw(daKOLD);
    slot(a_.istat, istatNextOrder) = iw(daK);
    slot(a_.istat, istatFunctionCalls) = iw(daNRE);
    if (hasRoots())
        slot(a_.istat, istatIndicatorCalls) = iw(daNGE);
    slot(a_.istat, istatJacobians) = iw(daNJE);
    slot(a_.istat, istatSteps) = iw(daNST);
    slot(a_.istat, istatErrorTestFailures) = iw(daNETF);
    slot(a_.istat, istatCorrectorFailures) = iw(daNCFN);
    slot(a_.rinfo, rinfoLastStep) = dw(daHOLD);
    slot(a_.rinfo, rinfoNextStep) = dw(daH);
    slot(a_.rinfo, rinfoTime) = dw(daTN);
}

// Every ending passes through here. A failure still returns irNormal, and the caller recognises it
// by the negative IDID; only an error exit returns irErrorExit.
int32_t DasslDriver::finish(Next next)
{
    // Only Output asks for an event, because Done already stands for a root or an event. A pending
    // event replaces IDID but leaves T and Y at the output point.
    if (next == Next::Output && slot(a_.info, infoStepEvents) == 1) {
        bool pending = false;
        if (!stepEventQuery(&pending))
            next = Next::Error;
        else if (pending)
            *a_.idid = ididStepEvent;
    }
    switch (next) {
    case Next::Output:
    case Next::Done:
        // The T handed back is kept in DUM for the root check of the next call.
        if (hasRoots())
            dw(daTLAST) = *a_.t;
        writeOutputs();
        return irNormal;
    case Next::Failure:
        // The caller has to set the start word again before another call is accepted, so a failure
        // cannot be passed over unnoticed.
        slot(a_.info, infoStart) = -1;
        *a_.t = dw(daTN);
        writeOutputs();
        return irNormal;
    case Next::Step:
        // No stage should hand Step to finish. Where assertions are disabled, such a case is
        // treated as an error exit.
        assert(!"the driver ended while still stepping");
        [[fallthrough]];
    case Next::Error:
        break;
    }
    integratorServices().trace(a_.name, 6);
    slot(a_.info, infoStart) = -1;
    *a_.idid = ididNone;
    return irErrorExit;
}

} // namespace

extern "C" {

int32_t RPDAA1(ResidualFunction res, const int32_t* neq, double* t, double* y, double* yprime,
               const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
               int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum, const int32_t* lidum,
               double* rpar, int32_t* ipar, DaeJacobianFunction jac)
{
    // The braces build an IntegratorCall, which selects the C++ overload of the same name below
    // and not this function again.
    return RPDAA1(
        res,
        {neq, t, y, yprime, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum, rpar, ipar},
        jac);
}

int32_t RPDAB1(ResidualFunction res, const int32_t* neq, double* t, double* y, double* yprime,
               const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
               int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum, const int32_t* lidum,
               double* rpar, int32_t* ipar, DaeJacobianFunction jac, IndicatorFunction g, const int32_t* ng,
               const int32_t* jcross, int32_t* jroot)
{
    return RPDAB1(
        res,
        {neq, t, y, yprime, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum, rpar, ipar},
        jac, g, ng, jcross, jroot);
}

} // extern "C"

int32_t RPDAA1(ResidualFunction res, const IntegratorCall& call, DaeJacobianFunction jac)
{
    // The two null pointers stand for no indicator functions and no variant, which selects the
    // shorter work layout and the RPDAZ5 step.
    return daRunEntry({call, "RPDAA1", res, jac, nullptr, nullptr});
}

int32_t RPDAB1(ResidualFunction res, const IntegratorCall& call, DaeJacobianFunction jac, IndicatorFunction g,
               const int32_t* ng, const int32_t* jcross, int32_t* jroot)
{
    // This may be a local, because the driver uses it only until daRunEntry returns.
    const DaIndicatorArgs roots{g, ng, jcross, jroot};
    return daRunEntry({call, "RPDAB1", res, jac, &roots, nullptr});
}

int32_t daRunEntry(const DaEntryArgs& args)
{
    DasslDriver driver(args);
    return driver.run();
}
