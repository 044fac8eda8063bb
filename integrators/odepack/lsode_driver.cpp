// The entries RPDOB1 (LSODE) and RPDOC1 (LSODAR): one driver for both.
//
// A call checks its options, starts a problem (first call) or takes up the
// history where the last call left it (continuation), steps until TOUT, the
// stop time TCRIT, a single step, a root or a step event ends it, and leaves
// through one of three exits: a normal return (statistics written, IDID
// >= 1), a failure return (IDID < 0, T and Y at the point reached) or the
// error exit (message printed, infoStart = -1, result 1; after a warning of
// the step loop T, Y and the statistics are those of the last step).
//
// LSODAR runs the same driver with its own step routine, the longer work
// layout, the root check at the start of each call and after every step,
// and step-event queries through the step-event service in place of a call of F.
// Work lengths are computed in 64 bits: a length that does not fit the
// caller's 32-bit count is refused, never wrapped.
#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

#include "integrators/odepack/odepack_impl.h"

namespace {

enum class Variant { Lsode, Lsodar };

// Borrowed from the RPDOC1 entry for the length of one call. LSODE passes a null pointer in its
// place, which ng() reads as zero functions.
struct RootArgs {
    IndicatorFunction g;
    const int32_t* ng;
    const int32_t* jcross;
    int32_t* jroot;
};

// One object serves one call. What has to survive until the next call lives in lsodeState() or in
// the caller's DUM and IDUM, so a continuation must bring the same arrays, and starting another
// problem overwrites the state that a continuation of the earlier one would need.
class OdepackDriver {
public:
    OdepackDriver(Variant v, RhsFunction f, const IntegratorCall& c, OdeJacobianFunction jac,
                  const RootArgs* roots)
        : v_(v), f_(f), call_(c), jac_(jac), roots_(roots), s_(lsodeState())
    {
    }

    int32_t run();

private:
    // How a stage of the call ends.
    enum class End {
        Step,    // go on stepping
        Return,  // ISTATE 2: T and Y set
        Root,    // ISTATE 3 (LSODAR): T at the root, Y there, JROOT set
        Event,   // a step event found before a further step: T = TN
        Failure, // ISTATE < 0 in istate_
        Error    // error exit, reported (or a callback failed)
    };

    bool lsodar() const { return v_ == Variant::Lsodar; }
    const char* name() const { return lsodar() ? "RPDOC1" : "RPDOB1"; }
    // Returns Error when the message routine answers 1 and Step otherwise, so callers can hand the
    // result straight on as the end of their stage.
    End report(IntegratorMessage number, std::initializer_list<double> reals = {},
               std::initializer_list<int32_t> ints = {});
    End firstCall();
    End firstCallChecks(int32_t* jt);
    End layout(int32_t jt);
    End continuation();
    End stepLoop(bool fromFirstCall);
    End afterStep();
    End tcritApproach();
    End failure(int32_t istate);
    End warningEnd();
    End interpolateReturn(double tt);
    End historyReturn(double tt);
    End rootCheck(int32_t job);
    bool stepEventQuery(double t, bool* event);
    End queryBeforeStep();
    int32_t finish(End end);
    void writeOutputs();
    LsProblem problem();

    // LYH, LEWT and LACOR are 1-based positions in DUM, hence the minus one. They are set by
    // layout() on the first call and reused unchanged by continuations.
    double* yh() const { return call_.dum + (s_.lyh - 1); }
    double* ewt() const { return call_.dum + (s_.lewt - 1); }
    double* acor() const { return call_.dum + (s_.lacor - 1); }
    int32_t& iw(int32_t k) { return call_.idum[k - 1]; }
    double& dw(int32_t k) { return call_.dum[k - 1]; }
    // Reads the caller's current count. The layout uses the copy in s_.ngc instead, which is fixed
    // on the first call because the lengths depend on it.
    int32_t ng() const { return roots_ != nullptr ? *roots_->ng : 0; }

    const Variant v_;
    RhsFunction f_;
    const IntegratorCall call_;
    OdeJacobianFunction jac_;
    const RootArgs* roots_;
    LsodeState& s_;

    IntegratorControl control_{0, 0, 0};
    int32_t itol_ = 1, itask_ = 1, istate_ = 1, mf_ = 10;
    int32_t info1_ = 0;            // infoStart on entry
    bool ihit_ = false;            // the call ends at TCRIT
    bool skipReturnQuery_ = false; // a return interpolated at TOUT before TN
};

OdepackDriver::End OdepackDriver::report(IntegratorMessage number, std::initializer_list<double> reals,
                                         std::initializer_list<int32_t> ints)
{
    // Each list may hold at most four values, since the copies below are not bounded.
    double r[4] = {0, 0, 0, 0};
    int32_t k[4] = {0, 0, 0, 0};
    std::copy(reals.begin(), reals.end(), r);
    std::copy(ints.begin(), ints.end(), k);
    // Counts error reports in a row; finish() clears it on a normal, event or failure return. Four
    // errors raise it to 4 and print their own message, the fifth makes it 5 and prints the
    // repeated-input message instead.
    ++s_.illin;
    if (s_.illin > 4)
        number = integMsgRepeatedIllegalInput;
    // Warnings end the call too when the message routine answers 1 (always).
    if (integratorServices().message(number, r, k) == 1)
        return End::Error;
    // A message that does not end the call must not count as illegal input, so the increment is
    // taken back.
    --s_.illin;
    return End::Step;
}

int32_t OdepackDriver::run()
{
    // Saved because finish() puts this value back when a step event is found at the return point.
    info1_ = slot(call_.info, infoStart);
    // The error and failure exits leave -1 here, so the caller has to set infoStart itself before
    // the integrator will run again.
    if (slot(call_.info, infoStart) == -1)
        return finish(report(integMsgInfo1MinusOne, {*call_.t}));
    const auto flag = [&](int32_t k) { return call_.info[k - 1] == 0 || call_.info[k - 1] == 1; };
    for (int32_t k = infoStart; k <= infoMaxOrder; ++k)
        if (!flag(k))
            return finish(report(integMsgInfoNotZeroOrOne));
    for (int32_t k = lsodar() ? infoStepEvents : infoBdf; k <= infoMinStep; ++k)
        if (!flag(k))
            return finish(report(integMsgInfoNotZeroOrOne));

    const bool band = slot(call_.info, infoBanded) == 1, fromJac = slot(call_.info, infoJacobian) == 1;
    // The tens digit of mf_ is the method (1 Adams, 2 BDF), the units digit the iteration, 0
    // meaning no matrix. infoOtherIteration flips the default: 0 gives Adams without a matrix but
    // BDF with one. BDF with a banded matrix and no Jacobian routine gives 22 + 3 = 25, which
    // firstCall() splits into METH 2 and MITER 5. LSODAR does not use mf_.
    if (slot(call_.info, infoBdf) == 0)
        mf_ = slot(call_.info, infoOtherIteration) == 0 ? 10 : (fromJac ? 11 : 12) + (band ? 3 : 0);
    else
        mf_ = slot(call_.info, infoOtherIteration) == 1 ? 20 : (fromJac ? 21 : 22) + (band ? 3 : 0);
    itol_ = slot(call_.info, infoVectorTolerances) == 0 ? 1 : 4;
    istate_ = slot(call_.info, infoStart) == 0 ? 1 : 2;
    // Task 1 runs to TOUT, 2 takes one step, 4 runs to TOUT without passing TCRIT, and 5 takes one
    // step without passing TCRIT.
    itask_ = slot(call_.info, infoEveryStep) == 1 ? (slot(call_.info, infoStopTime) == 1 ? 5 : 2)
                                                  : (slot(call_.info, infoStopTime) == 1 ? 4 : 1);
    s_.itaskc = itask_;

    if (istate_ == 1) {
        s_.init = 0;
        // A first call with TOUT equal to T returns with nothing done and IDID untouched. The
        // fifth such call in a row is reported, which stops a caller that loops without advancing;
        // a call that gets past these checks resets the count.
        if (*call_.tout == *call_.t) {
            ++s_.ntrep;
            if (s_.ntrep < 5)
                return irNormal;
            return finish(report(integMsgInfiniteLoop, {*call_.t}));
        }
    } else if (s_.init == 0) {
        return finish(report(integMsgNotInitialised));
    }
    s_.ntrep = 0;
    End end = istate_ == 1 ? firstCall() : continuation();
    // After a first call the error weights have just been computed at the starting point, which
    // the argument tells the loop.
    if (end == End::Step)
        end = stepLoop(istate_ == 1);
    return finish(end);
}

// Stores the limits in the state while it checks them. METH and MITER must already be set, because
// the band test and the order limit of LSODE depend on them.
OdepackDriver::End OdepackDriver::firstCallChecks(int32_t* jt)
{
    const int32_t n = *call_.neq;
    if (n <= 0)
        return report(integMsgNeqNotPositive, {}, {n});
    if (!std::isfinite(*call_.t) || !std::isfinite(*call_.tout))
        return report(integMsgToutBeforeT, {*call_.tout, *call_.t});
    *jt = 1 + (slot(call_.info, infoJacobian) == 0 ? 1 : 0) + (slot(call_.info, infoBanded) == 1 ? 3 : 0);
    // jt is 1 or 2 for a full matrix with or without a Jacobian routine, and 4 or 5 for a banded
    // one: no routine and banded gives 1 + 1 + 3 = 5. LSODE without a matrix (MITER 0) skips the
    // band widths, as it never uses them.
    const int32_t banded = lsodar() ? (*jt >= 4) : (s_.miter >= 4);
    if (banded) {
        const int32_t ml = slot(call_.info, infoBanded) == 1 ? slot(call_.istat, istatLowerBand) : 0,
                      mu = slot(call_.info, infoBanded) == 1 ? slot(call_.istat, istatUpperBand) : 0;
        if (ml < 0 || ml >= n)
            return report(integMsgLowerBandOutOfRange, {}, {ml});
        if (mu < 0 || mu >= n)
            return report(integMsgUpperBandOutOfRange, {}, {mu});
    }
    if (lsodar()) {
        if (ng() < 0)
            return report(integMsgNgNegative, {}, {ng()});
        for (int32_t j = 1; j <= ng(); ++j) {
            const int32_t c = roots_->jcross[j - 1];
            if (c < -1 || c > 1)
                return report(integMsgJcrossInvalid, {static_cast<double>(c)}, {j});
        }
        // Taken before layout(), which reserves three vectors of this length ahead of YH.
        s_.ngc = ng();
        const int32_t ordn = slot(call_.info, infoMaxOrder) == 1 ? slot(call_.istat, istatMaxOrder) : 0,
                      ords = slot(call_.info, infoMaxOrder) == 1 ? slot(call_.istat, istatMaxOrderStiff) : 0;
        if (ordn < 0)
            return report(integMsgMaxordOutOfRange, {}, {ordn});
        if (ords < 0)
            return report(integMsgMaxordOutOfRange, {}, {ords});
        // An order of 0 means no limit was given: it becomes 100 and is then cut to the highest
        // order of the method, 12 for Adams and 5 for BDF. A request for 8 stays 8 for Adams and
        // becomes 5 for BDF.
        s_.mxordn = std::min(ordn == 0 ? 100 : ordn, 12);
        s_.mxords = std::min(ords == 0 ? 100 : ords, 5);
        s_.mxhnil = 5;
    } else {
        const int32_t ord = slot(call_.info, infoMaxOrder) == 1 ? slot(call_.istat, istatMaxOrder) : 0;
        if (ord < 0)
            return report(integMsgMaxordOutOfRange, {}, {ord});
        s_.maxord = std::min(ord == 0 ? 100 : ord, s_.meth == 1 ? 12 : 5);
        s_.mxhnil = 10;
    }
    s_.mxstep = 500;
    const double h0 = slot(call_.info, infoInitialStep) == 1 ? slot(call_.rinfo, rinfoInitialStep) : 0;
    // A given first step must point from T towards TOUT: with T = 0 and TOUT = 1, H0 = -0.1 gives
    // a negative product and is refused. Zero passes and asks firstCall() to choose the step.
    if (!std::isfinite(h0) || (*call_.tout - *call_.t) * h0 < 0)
        return report(integMsgToutBeforeT, {*call_.tout, *call_.t});
    const double hmax = slot(call_.info, infoMaxStep) == 1 ? slot(call_.rinfo, rinfoMaxStep) : 0;
    // The negated comparison also catches NaN, which a plain test for a negative value would let
    // through.
    if (!(hmax >= 0) || !std::isfinite(hmax))
        return report(integMsgHmaxNegative, {hmax});
    // Kept as a reciprocal so that 0 stands for no limit: |H| * 0 can never exceed 1.
    s_.hmxi = hmax > 0 ? 1 / hmax : 0;
    const double hmin = slot(call_.info, infoMinStep) == 1 ? slot(call_.rinfo, rinfoMinStep) : 0;
    if (!(hmin >= 0) || !std::isfinite(hmin))
        return report(integMsgHminNegative, {hmin});
    s_.hmin = hmin;
    return End::Step;
}

// The positions in DUM and IDUM and the lengths they need.
OdepackDriver::End OdepackDriver::layout(int32_t jt)
{
    const int64_t n = *call_.neq;
    const int32_t ml = slot(call_.info, infoBanded) == 1 ? slot(call_.istat, istatLowerBand) : 0,
                  mu = slot(call_.info, infoBanded) == 1 ? slot(call_.istat, istatUpperBand) : 0;
    // Factoring a band matrix with row exchanges fills up to ML further diagonals, hence 2 * ML.
    // The 2 extra words precede the matrix, which starts at WM(3). For N = 10 and ML = MU = 1 this
    // gives 4 * 10 + 2 = 42.
    const int64_t bandMatrix = (2 * static_cast<int64_t>(ml) + mu + 1) * n + 2;
    // YH starts after the 20 words of DUM kept for options and results.
    int64_t lyh = 21, lwm = 0, lewt = 0;
    if (lsodar()) {
        const int64_t g3 = 3 * static_cast<int64_t>(s_.ngc);
        const int64_t lmat = jt >= 4 ? bandMatrix : n * n + 2;
        // The three root vectors G0, G1 and GX come first. With two functions they start at 21, 23
        // and 25, and YH at 27.
        lyh = 21 + g3;
        lwm = lyh + n * (s_.mxords + 1);
        // YH and WM share space: WM starts where the columns of the BDF orders end, and the higher
        // Adams columns run across it, since Adams needs no matrix here. The longer of the two
        // layouts decides. For N = 3, no roots, a full matrix and default orders, LWM is 39, the
        // Adams part ends at 59, the BDF part at 49, and EWT starts at 60.
        const int64_t len1n = 20 + g3 + n * (s_.mxordn + 1), len1s = lwm - 1 + lmat;
        lewt = std::max(len1n, len1s) + 1;
        s_.leniw = 20 + n;
        s_.lg0 = 21;
        s_.lg1 = static_cast<int32_t>(21 + s_.ngc);
        s_.lgx = static_cast<int32_t>(21 + 2 * static_cast<int64_t>(s_.ngc));
    } else {
        const int64_t lenwm = s_.miter == 0 ? 0 : (s_.miter <= 2 ? n * n + 2 : bandMatrix);
        lwm = lyh + n * (s_.maxord + 1);
        lewt = lwm + lenwm;
        s_.leniw = s_.miter == 0 ? 20 : 20 + n;
    }
    // EWT, SAVF and ACOR follow one another, N words each. In the example with EWT at 60 and N = 3
    // the total is 60 + 9 - 1 = 68.
    s_.lenrw = lewt + 3 * n - 1;
    // Cuts a length to 32 bits for the message only; the tests compare the full 64-bit value.
    const auto fit = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    if (*call_.ldum < s_.lenrw)
        return report(integMsgRealWorkTooShort, {}, {fit(s_.lenrw), *call_.ldum});
    if (*call_.lidum < s_.leniw)
        return report(integMsgIntegerWorkTooShort, {}, {fit(s_.leniw), *call_.lidum});
    // Every position lies within LDUM now, so it fits 32 bits.
    s_.n = *call_.neq;
    s_.nyh = s_.n;
    s_.lyh = static_cast<int32_t>(lyh);
    s_.lwm = static_cast<int32_t>(lwm);
    s_.lewt = static_cast<int32_t>(lewt);
    s_.lsavf = static_cast<int32_t>(lewt + n);
    s_.lacor = static_cast<int32_t>(lewt + 2 * n);
    // IWM is the start of IDUM itself, so the pivots from IWM(21) on account for the 20 + N words
    // required.
    s_.liwm = 1;
    // First write into IDUM. The required length is at least 20, so these words are known to exist
    // only after the test of LIDUM.
    iw(lsLENRW) = static_cast<int32_t>(s_.lenrw);
    iw(lsLENIW) = static_cast<int32_t>(s_.leniw);
    return End::Step;
}

// The order matters: METH and MITER feed the checks, the checks set the order limits that layout()
// needs, and layout() proves the lengths before the work arrays are written.
OdepackDriver::End OdepackDriver::firstCall()
{
    if (lsodar()) {
        // LSODAR begins with Adams and no matrix; its step routine may switch later, which
        // afterStep() then completes.
        s_.meth = 1;
        s_.miter = 0;
    } else {
        s_.meth = mf_ / 10;
        s_.miter = mf_ - 10 * s_.meth;
    }
    int32_t jt = 0;
    End end = firstCallChecks(&jt);
    if (end != End::Step)
        return end;
    if ((end = layout(jt)) != End::Step)
        return end;
    const int32_t n = s_.n;
    const bool rtolVector = itol_ >= 3, atolVector = itol_ == 2 || itol_ == 4;
    for (int32_t i = 0; i < n; ++i) {
        if (call_.rtol[rtolVector ? i : 0] < 0)
            return report(integMsgRtolNegative);
        if (call_.atol[atolVector ? i : 0] < 0)
            return report(integMsgAtolNegative);
    }
    // The option words of the work arrays.
    iw(lsML) = slot(call_.info, infoBanded) == 1 ? slot(call_.istat, istatLowerBand) : 0;
    iw(lsMU) = slot(call_.info, infoBanded) == 1 ? slot(call_.istat, istatUpperBand) : 0;
    iw(lsMXSTEP) = 0;
    if (lsodar()) {
        iw(lsMAXORD) = 0; // IXPR
        iw(lsMXHNIL) = 5;
        iw(lsMXORDN) = slot(call_.info, infoMaxOrder) == 1 ? slot(call_.istat, istatMaxOrder) : 0;
        iw(lsMXORDS) = slot(call_.info, infoMaxOrder) == 1 ? slot(call_.istat, istatMaxOrderStiff) : 0;
        s_.jtyp = jt;
        // The Adams limit applies until a switch; afterStep() then exchanges it for the limit of
        // the new method.
        s_.maxord = s_.mxordn;
        s_.tsw = *call_.t;
        s_.mused = 0;
        s_.nge = 0;
        s_.ixpr = s_.insufr = s_.insufi = 0;
    } else {
        iw(lsMAXORD) = slot(call_.info, infoMaxOrder) == 1 ? slot(call_.istat, istatMaxOrder) : 0;
        iw(lsMXHNIL) = 0;
    }
    dw(lsTCRIT) = slot(call_.info, infoStopTime) == 1 ? slot(call_.rinfo, rinfoTstop) : 0;
    double h0 = slot(call_.info, infoInitialStep) == 1 ? slot(call_.rinfo, rinfoInitialStep) : 0;
    dw(lsH0) = h0;
    dw(lsHMAX) = slot(call_.info, infoMaxStep) == 1 ? slot(call_.rinfo, rinfoMaxStep) : 0;
    dw(lsHMIN) = s_.hmin;
    dw(lsTOLSF) = 0;
    iw(lsIMXER) = 0;

    s_.uround = lsUnitRoundoff;
    // Kept in IDUM so that a query not yet asked at the end of one call can still be asked in the
    // next. No step has been taken yet, so nothing is pending.
    iw(lsQueryPending) = 0;
    s_.tn = *call_.t;
    if (itask_ == 4 || itask_ == 5) {
        const double tcrit = slot(call_.rinfo, rinfoTstop);
        // TCRIT must not lie before TOUT in the direction of integration: T = 0, TOUT = 1, TCRIT =
        // 0.5 gives -0.5 * 1 and is refused.
        if (!std::isfinite(tcrit) || (tcrit - *call_.tout) * (*call_.tout - *call_.t) < 0)
            return report(integMsgTstopBeforeTout, {tcrit, *call_.tout});
        // Cuts a given first step that would pass TCRIT: T = 0, H0 = 2, TCRIT = 1 gives (0 + 2 -
        // 1) * 2 > 0, and H0 becomes 1.
        if (h0 != 0 && (*call_.t + h0 - tcrit) * h0 > 0)
            h0 = tcrit - *call_.t;
    }
    // Tells the step routine that this is the first step of a problem.
    s_.jstart = 0;
    double* wm = call_.dum + (s_.lwm - 1);
    // LSODAR comes here with MITER 0 and gets this word only when it switches to BDF.
    if (s_.miter > 0)
        wm[0] = std::sqrt(s_.uround);
    s_.nhnil = s_.nst = s_.nje = s_.nslast = s_.nqu = 0;
    s_.hu = 0;
    s_.ccmax = 0.3;
    s_.maxcor = 3;
    s_.msbp = 20;
    s_.mxncf = 10;

    double* yh1 = yh();
    double* yh2 = yh1 + s_.nyh;
    // The derivative goes directly into the second column of YH. That column must hold H * Y', so
    // it is correct for H = 1 for now and is scaled once the real first step is known.
    if (f_(&control_, call_.t, call_.y, yh2, call_.rpar, call_.ipar) == 1)
        return End::Error;
    s_.nfe = 1;
    std::copy_n(call_.y, n, yh1);
    s_.nq = 1;
    s_.h = 1;
    double* w = ewt();
    lsErrorWeights(n, itol_, call_.rtol, call_.atol, call_.y, w);
    for (int32_t i = 0; i < n; ++i) {
        // Written so that NaN fails as well, which the sign tests on the tolerances do not catch.
        // A zero weight arises when ATOL is 0 and the component starts at 0.
        if (!(w[i] > 0))
            return report(integMsgWeightNegative, {w[i]}, {i + 1});
        // From here on EWT holds reciprocals, so the norms multiply by it instead of dividing.
        w[i] = 1 / w[i];
    }
    if (h0 == 0) {
        const double tdist = std::fabs(*call_.tout - *call_.t),
                     w0 = std::max(std::fabs(*call_.t), std::fabs(*call_.tout));
        // The interval must be wide enough to be told apart from rounding: at T = 1 and TOUT = 1 +
        // 1e-14 the width is below 2e-14 and the call is refused.
        if (tdist < 2 * s_.uround * w0)
            return report(integMsgToutTooCloseToT, {*call_.tout, *call_.t});
        double tol = call_.rtol[0];
        if (itol_ >= 3)
            for (int32_t i = 1; i < n; ++i)
                tol = std::max(tol, call_.rtol[i]);
        // With purely absolute tolerances a relative one is derived from ATOL / |Y|, leaving out
        // components that are zero to avoid a division by zero.
        if (tol <= 0) {
            for (int32_t i = 0; i < n; ++i) {
                const double ayi = std::fabs(call_.y[i]);
                if (ayi != 0)
                    tol = std::max(tol, call_.atol[atolVector ? i : 0] / ayi);
            }
        }
        // Keeps the tolerance between 1e-12 and 0.001, so that the step formula never divides by
        // zero.
        tol = std::min(std::max(tol, 100 * s_.uround), 0.001);
        const double fnorm = lsodar() ? lsMaxNorm(n, yh2, w) : lsRmsNorm(n, yh2, w);
        // Balances the length scale of T against the size of the derivative. With TOL = 0.001, W0
        // = 1 and a norm of 10 the sum is 1000 + 0.1, which gives a step of about 0.0316.
        const double sum = 1 / (tol * w0 * w0) + tol * fnorm * fnorm;
        // The order of the arguments matters: std::min returns its first argument when a
        // comparison with NaN is false, so a NaN survives to the test below. Swapped, it would
        // silently turn into the whole interval.
        h0 = std::min(1 / std::sqrt(sum), tdist);
        if (std::isnan(h0)) // f is not a number at the start: size by the interval alone
            h0 = std::min(std::sqrt(tol) * w0, tdist);
        h0 = std::copysign(h0, *call_.tout - *call_.t);
    }
    // Applies HMAX to a given step as well as to a computed one. H0 = 0.5 with HMAX = 0.1 gives RH
    // = 5 and a step of 0.1, sign kept.
    const double rh = std::fabs(h0) * s_.hmxi;
    if (rh > 1)
        h0 /= rh;
    s_.h = h0;
    for (int32_t i = 0; i < n; ++i)
        yh2[i] *= h0;

    if (lsodar()) {
        s_.irfnd = 0;
        s_.toutc = *call_.tout;
        // Runs after YH and H are complete, because the check is handed the history.
        if (s_.ngc > 0)
            return rootCheck(1);
    }
    return End::Step;
}

OdepackDriver::End OdepackDriver::continuation()
{
    if (*call_.ldum < s_.lenrw || *call_.lidum < s_.leniw || *call_.neq != s_.n) {
        // The arrays were changed since the first call.
        const auto fit = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
        if (*call_.ldum < s_.lenrw)
            return report(integMsgRealWorkTooShort, {}, {fit(s_.lenrw), *call_.ldum});
        if (*call_.lidum < s_.leniw)
            return report(integMsgIntegerWorkTooShort, {}, {fit(s_.leniw), *call_.lidum});
        return report(integMsgNeqNotPositive, {}, {*call_.neq});
    }
    if (!std::isfinite(*call_.tout))
        return report(integMsgToutBeforeT, {*call_.tout, *call_.t});
    // The limit on steps counts from here, so each continuation gets a fresh allowance.
    s_.nslast = s_.nst;
    if (lsodar()) {
        // Remembers whether the last call ended at a root, since the check below may set the flag
        // again and it is cleared afterwards.
        const int32_t irfp = s_.irfnd;
        if (s_.ngc > 0) {
            if (itask_ == 1 || itask_ == 4)
                s_.toutc = *call_.tout;
            const End end = rootCheck(2);
            if (end != End::Step)
                return end;
        }
        s_.irfnd = 0;
        // The last call stopped at a root inside a step, so the end of that step was not yet
        // delivered. In single-step mode it is returned now, before a new step is taken.
        if (irfp == 1 && s_.tlast != s_.tn && itask_ == 2)
            return historyReturn(s_.tn);
    }
    End end = End::Step;
    switch (itask_) {
    case 1:
        // The history may already reach past TOUT, and then no step is needed. Multiplying by H
        // makes the test work in both directions: TN = 1.3, H = 0.2 and TOUT = 1.1 give 0.04, so Y
        // is interpolated.
        if ((s_.tn - *call_.tout) * s_.h >= 0)
            return interpolateReturn(*call_.tout);
        break;
    case 4:
    case 5: {
        const double tcrit = slot(call_.rinfo, rinfoTstop);
        dw(lsTCRIT) = tcrit;
        // TCRIT may change between calls, but it must not lie behind the point already reached.
        if (!std::isfinite(tcrit) || (s_.tn - tcrit) * s_.h > 0)
            return report(integMsgTstopBeforeT, {tcrit, s_.tn});
        if (itask_ == 4) {
            if ((tcrit - *call_.tout) * s_.h < 0)
                return report(integMsgTstopBeforeTout, {tcrit, *call_.tout});
            if ((s_.tn - *call_.tout) * s_.h >= 0)
                return interpolateReturn(*call_.tout);
        }
        end = tcritApproach();
        break;
    }
    default:
        break;
    }
    // Drops a query left over from the last call, so that for these tasks LSODAR goes into its
    // next step without asking at TN. LSODE keeps it, and the step loop asks.
    if (end == End::Step && lsodar() && itask_ != 2)
        iw(lsQueryPending) = 0;
    return end;
}

// Ends the call if TN has reached TCRIT, otherwise shortens the next step so that it does not pass
// it. TCRIT is read from DUM, where the first call or the continuation stored it.
OdepackDriver::End OdepackDriver::tcritApproach()
{
    const double tcrit = dw(lsTCRIT);
    // TCRIT counts as reached within 100 roundoffs of the size of TN and H, because stepping onto
    // it exactly cannot be relied on.
    ihit_ = std::fabs(s_.tn - tcrit) <= 100 * s_.uround * (std::fabs(s_.tn) + std::fabs(s_.h));
    if (ihit_)
        return historyReturn(tcrit);
    const double tnext = s_.tn + s_.h * (1 + 4 * s_.uround);
    if ((tnext - tcrit) * s_.h > 0) {
        // The factor slightly below 1 keeps rounding from carrying TN + H beyond TCRIT. With TN =
        // 0.9, H = 0.3 and TCRIT = 1 the step becomes just under 0.1.
        s_.h = (tcrit - s_.tn) * (1 - 4 * s_.uround);
        // Announces that only H was changed, so that the step routine rescales the history to it.
        s_.jstart = -2;
    }
    return End::Step;
}

LsProblem OdepackDriver::problem()
{
    return LsProblem{call_.neq,
                     call_.y,
                     yh(),
                     s_.nyh,
                     ewt(),
                     call_.dum + (s_.lsavf - 1),
                     acor(),
                     call_.dum + (s_.lwm - 1),
                     call_.idum + (s_.liwm - 1),
                     &control_,
                     f_,
                     jac_,
                     call_.rpar,
                     call_.ipar};
}

OdepackDriver::End OdepackDriver::stepLoop(bool fromFirstCall)
{
    const int32_t n = s_.n;
    const LsProblem p = problem();
    // The first pass after a first call skips the event query, the step limit and the weights: no
    // step has been taken and the weights are fresh.
    bool weightsCurrent = fromFirstCall;
    for (;;) {
        if (!weightsCurrent) {
            End end = queryBeforeStep();
            if (end != End::Step)
                return end;
            // Counts the steps of this call only, 500 by default.
            if (s_.nst - s_.nslast >= s_.mxstep)
                return failure(-1);
            double* w = ewt();
            lsErrorWeights(n, itol_, call_.rtol, call_.atol, yh(), w);
            for (int32_t i = 0; i < n; ++i) {
                if (!(w[i] > 0)) {
                    end = report(integMsgWeightBecameNotPositive, {s_.tn, w[i]}, {i + 1});
                    // The weights are taken from the newest Y, so a component that reaches zero
                    // under a purely relative tolerance ends up here.
                    return end == End::Error ? warningEnd() : failure(-6);
                }
            }
            for (int32_t i = 0; i < n; ++i)
                w[i] = 1 / w[i];
        }
        weightsCurrent = false;
        // Tolerances too small for the precision of the machine.
        if (lsodar()) {
            // Estimates the rounding error of Y in units of the tolerance. LSODAR gives up at 0.01
            // and LSODE at 1; the factors 200 and 2 make the suggested scale at least 2 in both.
            // In LSODE a value of 3 asks for tolerances 6 times larger.
            const double tolsf = s_.uround * lsMaxNorm(n, yh(), ewt());
            if (tolsf > 0.01) {
                dw(lsTOLSF) = 200 * tolsf;
                return failure(-2);
            }
        } else {
            const double tolsf = s_.uround * lsRmsNorm(n, yh(), ewt());
            if (tolsf > 1) {
                dw(lsTOLSF) = 2 * tolsf;
                return failure(-2);
            }
        }
        // The step is too small to change TN. This only warns, and stepping goes on; after MXHNIL
        // warnings in one problem a last message says that no more follow.
        if (s_.tn + s_.h == s_.tn) {
            ++s_.nhnil;
            if (s_.nhnil <= s_.mxhnil) {
                if (report(integMsgStepSizeTooSmall, {s_.tn, s_.h}) == End::Error)
                    return warningEnd();
                if (s_.nhnil == s_.mxhnil && report(integMsgWarningSuppressed, {}, {s_.mxhnil}) == End::Error)
                    return warningEnd();
            }
        }
        if ((lsodar() ? lsodarStep(p) : lsStep(p)) == 1)
            return End::Error;
        if (s_.kflag == -1)
            return failure(-4);
        if (s_.kflag == -2)
            return failure(-5);
        const End end = afterStep();
        if (end != End::Step)
            return end;
    }
}

OdepackDriver::End OdepackDriver::afterStep()
{
    // A history now exists, so continuation calls are accepted from here on.
    s_.init = 1;
    iw(lsQueryPending) = 1;
    if (lsodar()) {
        if (s_.meth != s_.mused) {
            // The step routine switched the method.
            s_.tsw = s_.tn;
            s_.maxord = s_.meth == 1 ? s_.mxordn : s_.mxords;
            // The higher Adams columns of YH lay over this word, so it has to be written again
            // before the matrix is built.
            if (s_.meth == 2)
                call_.dum[s_.lwm - 1] = std::sqrt(s_.uround);
            // Tells the step routine that the method and the order limit changed, not just H.
            s_.jstart = -1;
        }
        // Comes before the tests of TOUT and TCRIT, so that a root found in the step ends the call
        // first.
        if (s_.ngc > 0) {
            const End end = rootCheck(3);
            if (end != End::Step)
                return end;
        }
    }
    switch (itask_) {
    case 1:
        if ((s_.tn - *call_.tout) * s_.h < 0)
            return End::Step;
        return interpolateReturn(*call_.tout);
    case 2:
        return historyReturn(s_.tn);
    case 4: {
        // TOUT is tested before TCRIT because TOUT cannot lie beyond it; if both are reached, the
        // return is reported as TOUT.
        if ((s_.tn - *call_.tout) * s_.h >= 0)
            return interpolateReturn(*call_.tout);
        const double tcrit = dw(lsTCRIT);
        ihit_ = std::fabs(s_.tn - tcrit) <= 100 * s_.uround * (std::fabs(s_.tn) + std::fabs(s_.h));
        if (ihit_)
            return historyReturn(tcrit);
        // Asked before H is cut for TCRIT, so an event ends the call with H as the step routine
        // left it. The query is then no longer pending, and the loop does not repeat it.
        const End end = queryBeforeStep();
        if (end != End::Step)
            return end;
        return tcritApproach();
    }
    // Returns after every step. Shortening H for TCRIT is left to tcritApproach() at the start of
    // the next call.
    default: { // 5
        const double tcrit = dw(lsTCRIT);
        ihit_ = std::fabs(s_.tn - tcrit) <= 100 * s_.uround * (std::fabs(s_.tn) + std::fabs(s_.h));
        return historyReturn(ihit_ ? tcrit : s_.tn);
    }
    }
}

OdepackDriver::End OdepackDriver::rootCheck(int32_t job)
{
    int32_t irt = 0;
    if (RPDOC4(&job, &control_, roots_->g, call_.neq, call_.y, yh(), &s_.nyh, call_.dum + (s_.lg0 - 1),
               call_.dum + (s_.lg1 - 1), call_.dum + (s_.lgx - 1), roots_->jcross, roots_->jroot, &irt,
               call_.rpar, call_.ipar) == 1)
        return End::Error;
    // A zero too near the start is reported as an error, not as a root.
    if (irt == -1)
        return report(integMsgRootNearStart);
    if (irt != 1)
        return End::Step;
    // Noted for the next continuation, which may still owe the caller the end of this step.
    s_.irfnd = 1;
    *call_.t = s_.t0;
    return End::Root;
}

OdepackDriver::End OdepackDriver::interpolateReturn(double tt)
{
    // Derivative order 0 asks for the solution itself.
    const int32_t zero = 0;
    if (RPDOZ3(&tt, &zero, yh(), &s_.nyh, call_.y) == 1)
        return End::Error;
    *call_.t = tt;
    // The point returned lies before TN, so the event query for the step is not asked there and
    // stays pending.
    skipReturnQuery_ = itask_ == 1 && tt != s_.tn;
    return End::Return;
}

OdepackDriver::End OdepackDriver::historyReturn(double tt)
{
    // The first column of YH is Y at TN. When the time given is TCRIT, it differs from TN only by
    // the rounding margin of the hit test.
    std::copy_n(yh(), s_.n, call_.y);
    *call_.t = tt;
    return End::Return;
}

// Asks the model whether a step event is pending at (t, Y); false when F
// failed.
bool OdepackDriver::stepEventQuery(double t, bool* event)
{
    // Cleared before asking, so a completed step is queried once even if F fails.
    iw(lsQueryPending) = 0;
    // The same field carries question and answer: it goes out as 1, and an event is pending if it
    // still is 1 afterwards.
    control_.stepEventQuery = 1;
    if (lsodar()) {
        integratorServices().stepEvent(&control_);
    } else if (f_(&control_, &t, call_.y, acor(), call_.rpar, call_.ipar) == 1) {
        // ACOR is scratch between steps: the next step starts it anew.
        return false;
    }
    *event = control_.stepEventQuery == 1;
    return true;
}

// The query at TN before a further step of the call.
OdepackDriver::End OdepackDriver::queryBeforeStep()
{
    if (slot(call_.info, infoStepEvents) != 1 || iw(lsQueryPending) != 1)
        return End::Step;
    // Y may hold values interpolated at TOUT, so it is reset to the solution at TN before the
    // model is asked.
    std::copy_n(yh(), s_.n, call_.y);
    bool event = false;
    if (!stepEventQuery(s_.tn, &event))
        return End::Error;
    if (event) {
        *call_.t = s_.tn;
        return End::Event;
    }
    // Puts the control flags back, so that the calls of F in the next step are ordinary
    // evaluations and not queries.
    control_.callerFlag = 0;
    control_.stepEventQuery = 0;
    return End::Step;
}

OdepackDriver::End OdepackDriver::failure(int32_t istate)
{
    istate_ = istate;
    // Only after these two failures does ACOR describe the failed step, so only then is the
    // component with the largest weighted error sought.
    if (istate == -4 || istate == -5) {
        const double* a = acor();
        const double* w = ewt();
        double big = 0;
        int32_t imxer = 1;
        for (int32_t i = 0; i < s_.n; ++i) {
            const double size = std::fabs(a[i] * w[i]);
            // The strict comparison keeps the first of equal components: sizes 0.2, 3 and 3 give
            // 2. If none exceeds zero, component 1 is named.
            if (size > big) {
                big = size;
                imxer = i + 1;
            }
        }
        iw(lsIMXER) = imxer;
    }
    std::copy_n(yh(), s_.n, call_.y);
    *call_.t = s_.tn;
    return End::Failure;
}

// A warning of the step loop that ends the call: T, Y and the statistics
// are those of the last step (TN, YH), as on a failure return, so that the
// caller reports and keeps the point that was reached.
OdepackDriver::End OdepackDriver::warningEnd()
{
    std::copy_n(yh(), s_.n, call_.y);
    *call_.t = s_.tn;
    writeOutputs();
    return End::Error;
}

// Each result goes both to its word in DUM or IDUM and to the caller's ISTAT or RINFO. The
// largest-error index and the tolerance scale keep the value of the last failure until a new
// problem starts.
void OdepackDriver::writeOutputs()
{
    dw(lsHU) = s_.hu;
    dw(lsH) = s_.h;
    dw(lsTN) = s_.tn;
    iw(lsNST) = s_.nst;
    iw(lsNFE) = s_.nfe;
    iw(lsNJE) = s_.nje;
    iw(lsNQU) = s_.nqu;
    iw(lsNQ) = s_.nq;
    slot(call_.istat, istatOrderUsed) = s_.nqu;
    slot(call_.istat, istatNextOrder) = s_.nq;
    slot(call_.istat, istatFunctionCalls) = s_.nfe;
    slot(call_.istat, istatJacobians) = s_.nje;
    slot(call_.istat, istatSteps) = s_.nst;
    slot(call_.istat, istatLargestError) = iw(lsIMXER);
    slot(call_.rinfo, rinfoLastStep) = s_.hu;
    slot(call_.rinfo, rinfoNextStep) = s_.h;
    slot(call_.rinfo, rinfoToleranceScale) = dw(lsTOLSF);
    slot(call_.rinfo, rinfoTime) = s_.tn;
    if (lsodar()) {
        dw(lsTSW) = s_.tsw;
        iw(lsNGE) = s_.nge;
        iw(lsMUSED) = s_.mused;
        iw(lsMETH) = s_.meth;
        slot(call_.istat, istatIndicatorCalls) = s_.nge;
        slot(call_.istat, istatMethodUsed) = s_.mused;
        slot(call_.istat, istatMethodNext) = s_.meth;
        slot(call_.rinfo, rinfoSwitchTime) = s_.tsw;
    }
}

int32_t OdepackDriver::finish(End end)
{
    switch (end) {
    case End::Return:
    case End::Root: {
        s_.illin = 0;
        writeOutputs();
        bool event = false;
        if (slot(call_.info, infoStepEvents) == 1 && iw(lsQueryPending) == 1 && !skipReturnQuery_) {
            // A failed query turns the return into the error exit, although T, Y and the
            // statistics are already written.
            if (!stepEventQuery(*call_.t, &event))
                break;
        }
        if (lsodar())
            s_.tlast = *call_.t;
        // An event takes precedence over the root, TOUT or TCRIT that ended the call.
        if (event) {
            *call_.idid = ididStepEvent;
            // Restores the value from entry: after a first call it is 0 again, so unless the
            // caller changes it the next call starts a new problem from the T and Y returned here.
            slot(call_.info, infoStart) = info1_;
            return irNormal;
        }
        if (end == End::Root)
            *call_.idid = ididRoot;
        else if (itask_ == 2)
            *call_.idid = ididStepTaken;
        else if (itask_ == 5)
            *call_.idid = ihit_ ? ididTstopReached : ididStepTaken;
        else if (itask_ == 4)
            *call_.idid = ihit_ ? ididTstopReached : ididToutReached;
        else
            *call_.idid = ididToutReached;
        slot(call_.info, infoStart) = 1;
        return irNormal;
    }
    case End::Event:
        s_.illin = 0;
        writeOutputs();
        if (lsodar())
            s_.tlast = *call_.t;
        *call_.idid = ididStepEvent;
        // Unlike an event found at a return, this one always leaves the problem ready to continue
        // from its history.
        slot(call_.info, infoStart) = 1;
        return irNormal;
    case End::Failure:
        s_.illin = 0;
        writeOutputs();
        switch (istate_) {
        case -1:
            *call_.idid = ididTooMuchWork;
            break;
        case -2:
            *call_.idid = ididTolerancesTooSmall;
            break;
        case -4:
            *call_.idid = ididErrorTestFailures;
            break;
        case -5:
            *call_.idid = ididCorrectorFailures;
            break;
        default:
            *call_.idid = ididErrorTestImpossible;
            break;
        }
        // Blocks further calls until the caller has reacted, for instance by loosening the
        // tolerances and setting infoStart to 1 to continue.
        slot(call_.info, infoStart) = -1;
        return irNormal;
    // Step gets here only from the checks in run(), when the message routine did not answer 1; it
    // is treated like an error.
    case End::Step:
    case End::Error:
        break;
    }
    integratorServices().trace(name(), 6);
    slot(call_.info, infoStart) = -1;
    return irErrorExit;
}

} // namespace

extern "C" {

int32_t RPDOB1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar,
               OdeJacobianFunction jac)
{
    // The braced list becomes an IntegratorCall, which selects the overload below instead of this
    // function. The pointers are passed on, so results land directly in the caller's variables.
    return RPDOB1(
        f,
        {neq, t, y, nullptr, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum, rpar, ipar},
        jac);
}

int32_t RPDOC1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar,
               OdeJacobianFunction jac, IndicatorFunction g, const int32_t* ng, const int32_t* jcross,
               int32_t* jroot)
{
    return RPDOC1(
        f,
        {neq, t, y, nullptr, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum, rpar, ipar},
        jac, g, ng, jcross, jroot);
}

} // extern "C"

int32_t RPDOB1(RhsFunction f, const IntegratorCall& call, OdeJacobianFunction jac)
{
    OdepackDriver driver(Variant::Lsode, f, call, jac, nullptr);
    return driver.run();
}

int32_t RPDOC1(RhsFunction f, const IntegratorCall& call, OdeJacobianFunction jac, IndicatorFunction g,
               const int32_t* ng, const int32_t* jcross, int32_t* jroot)
{
    // The driver keeps the address of this object, so it must outlive run().
    const RootArgs roots{g, ng, jcross, jroot};
    OdepackDriver driver(Variant::Lsodar, f, call, jac, &roots);
    return driver.run();
}
