// LSODE driven directly: accuracy of Adams and BDF against known solutions
// for every method flag, banded against dense, the output modes with and
// without a stop time, the interpolation routine, step-event queries, the
// rules for rebuilding the iteration matrix, and the refusal and warning
// protocol.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "integrators/odepack/odepack_impl.h"
#include "tests/integrators/lsode_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace lsode_test;
using namespace integrator_test;

namespace {

// Runs LSODE on small problems with known solutions and compares the end values, return codes,
// counters and recorded messages with what is expected. A test builds an OdeRunner, sets slots of
// its info, istat and rinfo arrays, and then advances with integrateTo or with single calls; a
// start flag of 0 begins a new problem and 1 continues the old one. Messages and the solver state
// live outside the runner, so the fixture clears the recorded services on both sides of a test.
// The right-hand sides report through globals, which a test must reset before its run.
class Lsode : public ::testing::Test {
protected:
    void SetUp() override { clearServices(); }
    void TearDown() override { clearServices(); }
};

// ---------------------------------------------------------------------------
// Accuracy
// ---------------------------------------------------------------------------

struct AccuracyCase {
    // A function rather than a finished problem, so that the problem is built inside the test body
    // and not while the parameter list is being set up.
    OdeProblem (*make)();
    // The tens digit picks the method, 1 for Adams and 2 for BDF. The units digit picks the
    // iteration: 0 is functional iteration without a matrix, 1 and 2 use a dense matrix (supplied
    // or by differences), 4 and 5 the same two in band form.
    int32_t mf;
    double rtol, atol;
    double allowed; // allowed scaled error at the end point
};

class LsodeAccuracy : public Lsode, public ::testing::WithParamInterface<AccuracyCase> {};

TEST_P(LsodeAccuracy, EndPointWithinTolerance)
{
    const AccuracyCase& c = GetParam();
    const OdeProblem p = c.make();
    OdeRunner r(p, c.rtol, c.atol);
    r.method(c.mf, p);
    // Integer work space is 20 fixed entries plus N pivots when a matrix is factored. Functional
    // iteration factors nothing, so the bare 20 must be accepted.
    if (c.mf == 10)
        r.lidum = 20; // no pivots needed
    ASSERT_EQ(r.integrateTo(p.tend), 3) << p.name << " MF " << c.mf << " " << messageNumbers();
    EXPECT_EQ(r.t, p.tend);
    // The tolerances bound the error of a single step, and these errors add up over the interval.
    // The end point is therefore allowed a multiple of the tolerance, 20 or 50, instead of 1.
    EXPECT_LT(scaledError(r.y, p.yend, c.rtol, c.atol), c.allowed) << p.name << " MF " << c.mf;
    EXPECT_GT(r.steps(), 0);
    if (c.mf == 10)
        EXPECT_EQ(r.jacobians(), 0);
    else
        EXPECT_GT(r.jacobians(), 0);
    EXPECT_TRUE(messages().empty()) << messageNumbers();
}

// Functional iteration is paired with the linear and oscillator problems; on a stiff one it would
// converge only with tiny steps. The heat problem has a tridiagonal matrix, so it can run in dense
// form (21) as well as in band form (24, 25).
INSTANTIATE_TEST_SUITE_P(Problems, LsodeAccuracy,
                         ::testing::Values(AccuracyCase{linearProblem, 10, 1e-6, 1e-9, 20},
                                           AccuracyCase{linearProblem, 21, 1e-6, 1e-9, 20},
                                           AccuracyCase{linearProblem, 22, 1e-8, 1e-11, 20},
                                           AccuracyCase{oscillatorProblem, 10, 1e-8, 1e-10, 50},
                                           AccuracyCase{robertsonProblem, 21, 1e-6, 1e-10, 20},
                                           AccuracyCase{robertsonProblem, 22, 1e-6, 1e-10, 20},
                                           AccuracyCase{heatProblem, 21, 1e-6, 1e-9, 20},
                                           AccuracyCase{heatProblem, 24, 1e-6, 1e-9, 20},
                                           AccuracyCase{heatProblem, 25, 1e-6, 1e-9, 20}));

// Counts the calls of the heat right-hand side.
int32_t gCalls = 0;
int32_t countedHeat(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                    int32_t* ip)
{
    ++gCalls;
    return heat(c, t, y, yd, rp, ip);
}

// The banded variants give the dense answers; differences cost N (dense) or
// ML + MU + 1 (banded) counted evaluations per matrix, plus one uncounted
// evaluation at the unperturbed point.
TEST_F(Lsode, BandedAgainstDense)
{
    const OdeProblem p = heatProblem();
    std::vector<double> ends[4];
    const int32_t flags[4] = {21, 22, 24, 25};
    for (int32_t k = 0; k < 4; ++k) {
        OdeProblem q = p;
        q.f = countedHeat;
        OdeRunner r(q, 1e-7, 1e-10);
        r.method(flags[k], q);
        // The counter is shared by the four runs, so it must start from zero for each flag or the
        // comparison below would include earlier runs.
        gCalls = 0;
        ASSERT_EQ(r.integrateTo(p.tend), 3) << flags[k] << messageNumbers();
        ends[k] = r.y;
        const int32_t differences = flags[k] == 22 ? kHeatN : flags[k] == 25 ? 3 : 0;
        // The difference columns are already in the solver's own count, so just the base
        // evaluation of each matrix is added here. With flag 25 and 10 matrices the function must
        // have been entered evaluations() + 10 times; with 21 or 24 the two counts must be equal.
        const int32_t extra = differences > 0 ? r.jacobians() : 0;
        EXPECT_EQ(gCalls, r.evaluations() + extra) << flags[k];
        // The solver reports the integer length it needs, 20 + N, in its own work array. The
        // lsLENIW index counts from 1, hence the subtraction.
        EXPECT_EQ(r.idum[lsLENIW - 1], 20 + kHeatN);
        (void)differences;
    }
    // The runs used 1e-7 and 1e-10, and the comparison is ten times looser. A scaled error below 1
    // thus means that a variant agrees with the supplied dense matrix to within ten times the run
    // tolerance.
    for (int32_t k = 1; k < 4; ++k)
        EXPECT_LT(scaledError(ends[k], ends[0], 1e-6, 1e-9), 1) << flags[k];
}

// ---------------------------------------------------------------------------
// Output modes and the stop time
// ---------------------------------------------------------------------------

TEST_F(Lsode, ToutModeReturnsAtEveryOutputPoint)
{
    const OdeProblem p = linearProblem();
    OdeRunner r(p, 1e-7, 1e-10);
    r.method(22, p);
    for (int32_t i = 1; i <= 50; ++i) {
        // Computed from the index instead of by repeated addition, so rounding does not build up
        // over the 50 points.
        const double tout = 0.1 * i;
        ASSERT_EQ(r.integrateTo(tout), 3);
        // Exact equality is intended: in this mode the solver steps to or past TOUT, interpolates
        // back and returns TOUT itself, not the internal time TN.
        EXPECT_EQ(r.t, tout);
        EXPECT_GE(slot(r.rinfo, rinfoTime), tout); // TN never behind the output point
        EXPECT_LT(scaledError(r.y, linear2Exact(tout), 1e-7, 1e-10), 20) << tout;
        slot(r.info, infoStart) = 1;
    }
}

// Records the largest time at which f was evaluated.
double gLatest = -1;
int32_t watchedLinear(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                      int32_t* ip)
{
    gLatest = std::max(gLatest, *t);
    return linear2(c, t, y, yd, rp, ip);
}

// TOUT = 5 merely gives the direction and a distant goal here. IDID 1 means that a step was taken
// and the goal is not reached yet, and T must then be TN itself, with no interpolation. The step
// counter runs on across continuation calls, so it must grow by exactly one per call.
TEST_F(Lsode, OneStepModeTakesOneStepPerCall)
{
    OdeProblem p = linearProblem();
    for (const int32_t mf : {10, 21}) {
        OdeRunner r(p, 1e-6, 1e-9);
        r.method(mf, p);
        slot(r.info, infoEveryStep) = 1;
        int32_t last = 0;
        for (int32_t i = 0; i < 30; ++i) {
            ASSERT_EQ(r.call(5), 0) << messageNumbers();
            ASSERT_EQ(r.idid, 1);
            EXPECT_EQ(r.steps(), last + 1);
            EXPECT_EQ(r.t, slot(r.rinfo, rinfoTime));
            EXPECT_LT(scaledError(r.y, linear2Exact(r.t), 1e-6, 1e-9), 20);
            last = r.steps();
            slot(r.info, infoStart) = 1;
        }
    }
}

TEST_F(Lsode, OneStepModeStopsExactlyAtTstop)
{
    OdeProblem p = linearProblem();
    p.f = watchedLinear;
    OdeRunner r(p, 1e-6, 1e-9);
    r.method(10, p);
    slot(r.info, infoEveryStep) = 1;
    // With a stop time the solver may not evaluate the function beyond it, for instance because
    // the model is undefined there. It has to shorten its last step to land on 0.7 instead of
    // stepping over and interpolating, which gLatest reveals.
    slot(r.info, infoStopTime) = 1;
    slot(r.rinfo, rinfoTstop) = 0.7;
    gLatest = -1;
    int32_t calls = 0;
    // The bound keeps a solver that creeps towards the stop time without reaching it from hanging
    // the test; the IDID check after the loop tells the two ways out apart.
    while (calls++ < 500) {
        ASSERT_EQ(r.call(0.7), 0) << messageNumbers();
        ASSERT_TRUE(r.idid == 1 || r.idid == 2) << r.idid;
        EXPECT_LE(r.t, 0.7);
        if (r.idid == 2)
            break;
        slot(r.info, infoStart) = 1;
    }
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(r.t, 0.7);
    EXPECT_LE(gLatest, 0.7);
    EXPECT_LT(scaledError(r.y, linear2Exact(0.7), 1e-6, 1e-9), 20);
}

TEST_F(Lsode, ToutModeWithTstopAtTout)
{
    OdeProblem p = linearProblem();
    p.f = watchedLinear;
    OdeRunner r(p, 1e-6, 1e-9);
    r.method(21, p);
    slot(r.info, infoStopTime) = 1;
    slot(r.rinfo, rinfoTstop) = 1.5;
    gLatest = -1;
    // Reaching a stop time that coincides with TOUT is reported as 2, not as the 3 of an ordinary
    // interpolated return.
    ASSERT_EQ(r.integrateTo(1.5), 2) << messageNumbers();
    EXPECT_EQ(r.t, 1.5);
    EXPECT_LE(gLatest, 1.5);
    EXPECT_LT(scaledError(r.y, linear2Exact(1.5), 1e-6, 1e-9), 20);
    // Beyond: a stop time already passed, and one before TOUT.
    slot(r.info, infoStart) = 1;
    // The integration already stands at 1.5, so a stop time of 1.0 lies behind it and the
    // continuation must be refused.
    slot(r.rinfo, rinfoTstop) = 1.0;
    EXPECT_EQ(r.call(2), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 15);
    EXPECT_EQ(messages()[0].reals[0], 1.0);
    // A refusal leaves the start flag at -1. Calling again without setting it anew is itself
    // refused, as the first refusal case further down shows.
    EXPECT_EQ(slot(r.info, infoStart), -1);
}

// ---------------------------------------------------------------------------
// Interpolation
// ---------------------------------------------------------------------------

TEST_F(Lsode, InterpolationOfTheHistory)
{
    const OdeProblem p = oscillatorProblem();
    OdeRunner r(p, 1e-9, 1e-12);
    r.method(10, p);
    ASSERT_EQ(r.integrateTo(3), 3);
    const LsodeState& s = lsodeState();
    // LYH is a position counted from 1 inside the real work array, so one is subtracted. The
    // history array starts there, with NYH entries per column.
    const double* yh = r.dum.data() + s.lyh - 1;
    const int32_t nyh = s.nyh;
    double dky[2];
    // y and y' at a point inside the last step.
    const double tt = s.tn - 0.5 * s.hu;
    // K is the order of the derivative and may not exceed the current order NQ, so the loop relies
    // on order 2 or more at t = 3. The first component is sin t, which gives sin, cos and -sin.
    // Derivatives divide by powers of the step size and lose digits, hence the wider 1e-4.
    for (int32_t k = 0; k <= 2; ++k) {
        ASSERT_EQ(RPDOZ3(&tt, &k, yh, &nyh, dky), 0);
        const double d0 = k == 0 ? std::sin(tt) : k == 1 ? std::cos(tt) : -std::sin(tt);
        EXPECT_NEAR(dky[0], d0, k == 0 ? 1e-7 : 1e-4) << k;
    }
    EXPECT_TRUE(messages().empty());
    const int32_t tooHigh = s.nq + 1;
    EXPECT_EQ(RPDOZ3(&tt, &tooHigh, yh, &nyh, dky), 1);
    // The history covers the last step, from TN - HU to TN. One whole step beyond TN is outside
    // it.
    const double outside = s.tn + s.hu;
    const int32_t zero = 0;
    EXPECT_EQ(RPDOZ3(&outside, &zero, yh, &nyh, dky), 1);
    ASSERT_EQ(messages().size(), 2u) << messageNumbers();
    EXPECT_EQ(messages()[0].number, 48);
    EXPECT_EQ(messages()[0].integers[0], tooHigh);
    EXPECT_EQ(messages()[1].number, 49);
    EXPECT_EQ(messages()[1].reals[0], outside);
    EXPECT_EQ(messages()[1].reals[2], s.tn);
    // The reported lower end lies slightly below TN - HU because the range check leaves a margin
    // for rounding.
    EXPECT_LT(messages()[1].reals[1], s.tn - s.hu);
}

TEST_F(Lsode, CoefficientsOfOrderOne)
{
    // The first index is the order minus one. The same arrays are filled again for method 2, so
    // the BDF values must replace the Adams ones: at order 2 the leading entry goes from 1/2 to
    // 2/3.
    double elco[12][13] = {}, tesco[12][3] = {};
    lsCoefficients(1, elco, tesco);
    EXPECT_EQ(elco[0][0], 1);
    EXPECT_EQ(tesco[0][1], 2);
    EXPECT_NEAR(elco[1][0], 0.5, 1e-15); // trapezoidal rule
    lsCoefficients(2, elco, tesco);
    EXPECT_EQ(elco[0][0], 1); // implicit Euler
    EXPECT_NEAR(elco[1][0], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(elco[1][2], 1.0 / 3.0, 1e-15);
}

// Comparisons with NaN are false, so a plain running maximum would drop the NaN in the middle and
// return 3. An error test would then see a harmless norm and accept a bad step. The finite vector
// gives max(1, 4, 3) = 4 and sqrt((1 + 16 + 9) / 3).
TEST_F(Lsode, NormsLetNaNThrough)
{
    const double nan = std::nan("");
    const double v[3] = {1, nan, 3}, w[3] = {1, 1, 1};
    EXPECT_TRUE(std::isnan(lsMaxNorm(3, v, w)));
    EXPECT_TRUE(std::isnan(lsRmsNorm(3, v, w)));
    const double u[3] = {1, -4, 3};
    EXPECT_EQ(lsMaxNorm(3, u, w), 4);
    EXPECT_NEAR(lsRmsNorm(3, u, w), std::sqrt(26.0 / 3), 1e-15);
}

// ---------------------------------------------------------------------------
// The iteration matrix
// ---------------------------------------------------------------------------

struct MatrixCall {
    // Ratio of the current H*EL0 to the one the matrix was built with; 1 means that the matrix
    // still fits.
    double rc;
    int32_t sinceLast, icf, kflag, jstart, nst;
};
std::vector<MatrixCall> gMatrixCalls;
int32_t recordedHeatJac(IntegratorControl* c, const double* t, const double* y, double* pd,
                        const int32_t* nrow, double* rp, int32_t* ip)
{
    // Read from inside the Jacobian callback, while the state still holds the values that led to
    // the new matrix.
    const LsodeState& s = lsodeState();
    gMatrixCalls.push_back({s.rc, s.nst - s.nslp, s.icf, s.kflag, s.jstart, s.nst});
    return heatDenseJac(c, t, y, pd, nrow, rp, ip);
}

// Every new matrix has its reason (first step, H*EL0 moved by more than 30%,
// 20 steps with the old one, a convergence or repeated error-test failure),
// and no matrix is older than 20 steps.
TEST_F(Lsode, MatrixRebuiltOnlyByTheRules)
{
    OdeProblem p = heatProblem();
    p.jac = recordedHeatJac;
    p.tend = 3;
    OdeRunner r(p, 1e-6, 1e-9);
    r.method(21, p);
    gMatrixCalls.clear();
    ASSERT_EQ(r.integrateTo(p.tend), 3) << messageNumbers();
    ASSERT_EQ(static_cast<int32_t>(gMatrixCalls.size()), r.jacobians());
    // The run must be longer than two full 20-step periods, otherwise the age limit might not come
    // into play.
    ASSERT_GT(r.steps(), 40);
    int32_t previous = -1;
    for (const MatrixCall& m : gMatrixCalls) {
        // A ratio of 1.4 is off by 0.4 and justifies a new matrix, while 0.8 is off by 0.2 and
        // does not. A single failed error test is no reason either; KFLAG has to reach -3.
        const bool reason =
            m.jstart == 0 || std::fabs(m.rc - 1) > 0.3 || m.sinceLast >= 20 || m.icf != 0 || m.kflag <= -3;
        EXPECT_TRUE(reason) << "a new matrix at step " << m.nst << " without a reason";
        if (previous >= 0) {
            EXPECT_LE(m.nst - previous, 20);
        }
        previous = m.nst;
    }
    EXPECT_LT(r.jacobians(), r.steps() / 2);
}

// ---------------------------------------------------------------------------
// Step events
// ---------------------------------------------------------------------------

int32_t gRealCalls = 0, gQueries = 0;
// 1e30 stands for no event, since no test time gets there.
double gEventAfter = 1e30;
int32_t eventLinear(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                    int32_t* ip)
{
    // A query arrives through the same function with the flag set to 1. The answer goes back in
    // the flag, 1 for an event and 0 for none, and yd is left alone. The event time is then moved
    // out of reach, so one event is reported once and the later restart can run to TOUT.
    if (c->stepEventQuery == 1) {
        ++gQueries;
        c->stepEventQuery = *t >= gEventAfter ? 1 : 0;
        if (*t >= gEventAfter)
            gEventAfter = 1e30;
        return 0;
    }
    ++gRealCalls;
    return linear2(c, t, y, yd, rp, ip);
}

TEST_F(Lsode, StepEventQueries)
{
    OdeProblem p = linearProblem();
    p.f = eventLinear;
    OdeRunner r(p, 1e-6, 1e-9);
    r.method(22, p);
    slot(r.info, infoStepEvents) = 1;
    gRealCalls = gQueries = 0;
    gEventAfter = 0.3;
    ASSERT_EQ(r.integrateTo(2), 5) << messageNumbers();
    // Found before a further step, at the point reached.
    EXPECT_EQ(r.t, slot(r.rinfo, rinfoTime));
    // The event is not located within a step. T is the end of a step at or beyond 0.3, where the
    // query was answered.
    EXPECT_GE(r.t, 0.3);
    EXPECT_LT(r.t, 2);
    EXPECT_EQ(slot(r.info, infoStart), 1);
    EXPECT_LT(scaledError(r.y, linear2Exact(r.t), 1e-6, 1e-9), 20);
    EXPECT_GT(gQueries, 0);
    // Queries are not evaluations; the matrix's base evaluation is not counted.
    EXPECT_EQ(gRealCalls, r.evaluations() + r.jacobians());
    // No further event: the next start goes to TOUT.
    slot(r.info, infoStart) = 0;
    ASSERT_EQ(r.integrateTo(2), 3);
    EXPECT_EQ(r.t, 2);
}

// ---------------------------------------------------------------------------
// Failures without a message
// ---------------------------------------------------------------------------

TEST_F(Lsode, ExcessAccuracyOnTheFirstStep)
{
    // Tolerances of 1e-300 are far below rounding error. This is no refusal: the call returns 0
    // without a message, IDID is -2, T has not moved, and rinfo offers a factor above 1 by which
    // the tolerances would have to grow.
    const OdeProblem p = linearProblem();
    OdeRunner r(p, 1e-300, 1e-300);
    r.method(10, p);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, -2);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_GT(slot(r.rinfo, rinfoToleranceScale), 1);
    EXPECT_EQ(r.t, 0);
    EXPECT_TRUE(messages().empty()) << messageNumbers();
}

// NaN from the model (from the first point beyond 0.5 on): the call fails
// with a failure IDID, H and Y stay finite.
bool gBroken = false;
int32_t nanAfterHalf(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                     int32_t* ip)
{
    linear2(c, t, y, yd, rp, ip);
    // Sticky on purpose: after one evaluation beyond 0.5 the function stays broken at earlier
    // times too. Otherwise the solver could recover by retrying with shorter steps and creep up to
    // 0.5.
    gBroken = gBroken || *t > 0.5;
    if (gBroken)
        yd[1] = std::nan("");
    return 0;
}

TEST_F(Lsode, NaNFromTheModelNeverReachesTheHistory)
{
    OdeProblem p = linearProblem();
    p.f = nanAfterHalf;
    for (const int32_t mf : {10, 22}) {
        OdeRunner r(p, 1e-6, 1e-9);
        r.method(mf, p);
        gBroken = false;
        ASSERT_EQ(r.integrateTo(2), -7) << mf << messageNumbers();
        EXPECT_TRUE(std::isfinite(slot(r.rinfo, rinfoNextStep))) << mf;
        EXPECT_TRUE(std::isfinite(r.y[0]) && std::isfinite(r.y[1])) << mf;
        // Steps that met NaN must not be accepted, so T stays at the last good point and Y must
        // still match the exact solution there.
        EXPECT_LE(r.t, 0.5 + 1e-9);
        EXPECT_LT(scaledError(r.y, linear2Exact(r.t), 1e-6, 1e-9), 20);
    }
}

// ---------------------------------------------------------------------------
// The refusal and warning protocol
// ---------------------------------------------------------------------------

struct RefusalCase {
    const char* what;
    std::function<void(OdeRunner&)> setUp;
    int32_t message;
    // Left empty when the values are not to be compared, as in the NaN cases, because NaN does not
    // equal itself.
    std::vector<double> reals;
    std::vector<int32_t> integers;
};

// Each case spoils one setting of an otherwise valid call from T = 0 to 1 with N = 2. The real
// work length shows how expected numbers arise: 20 fixed entries, 2 * 13 for the history at Adams
// order 12 and 3 * 2 for other vectors make 52, so 40 is too short.
TEST_F(Lsode, RefusalsAndWarnings)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<RefusalCase> cases = {
        {"infoStart = -1", [](OdeRunner& r) { slot(r.info, infoStart) = -1; }, 21, {0}, {}},
        {"infoEveryStep = 2", [](OdeRunner& r) { slot(r.info, infoEveryStep) = 2; }, 1, {}, {}},
        {"infoOtherIteration = 7", [](OdeRunner& r) { slot(r.info, infoOtherIteration) = 7; }, 1, {}, {}},
        {"NEQ = 0", [](OdeRunner& r) { r.neq = 0; }, 2, {}, {0}},
        {"MAXORD < 0",
         [](OdeRunner& r) {
             slot(r.info, infoMaxOrder) = 1;
             slot(r.istat, istatMaxOrder) = -1;
         },
         3,
         {},
         {-1}},
        {"LDUM short", [](OdeRunner& r) { r.ldum = 40; }, 4, {}, {20 + 2 * 13 + 6, 40}},
        {"LIDUM short",
         [](OdeRunner& r) {
             // BDF needs pivots, so 20 + 2 = 22 entries are required and 21 is one short.
             slot(r.info, infoBdf) = 1;
             r.lidum = 21;
         },
         5,
         {},
         {22, 21}},
        {"RTOL < 0", [](OdeRunner& r) { r.rtol[1] = -1; }, 6, {}, {}},
        {"ATOL < 0", [](OdeRunner& r) { r.atol[1] = -1; }, 7, {}, {}},
        {"TSTOP before TOUT",
         [](OdeRunner& r) {
             slot(r.info, infoStopTime) = 1;
             slot(r.rinfo, rinfoTstop) = 0.5;
         },
         9,
         {0.5, 1},
         {}},
        {"TSTOP NaN",
         [&](OdeRunner& r) {
             // A test of the form TSTOP < TOUT is false for NaN and would let it through; the
             // check has to refuse whatever is not properly ordered.
             slot(r.info, infoStopTime) = 1;
             slot(r.rinfo, rinfoTstop) = nan;
         },
         9,
         {},
         {}},
        {"HMAX < 0",
         [](OdeRunner& r) {
             slot(r.info, infoMaxStep) = 1;
             slot(r.rinfo, rinfoMaxStep) = -1;
         },
         10,
         {-1},
         {}},
        {"HMAX infinite",
         [&](OdeRunner& r) {
             slot(r.info, infoMaxStep) = 1;
             slot(r.rinfo, rinfoMaxStep) = inf;
         },
         10,
         {inf},
         {}},
        {"H0 backwards",
         [](OdeRunner& r) {
             // TOUT = 1 lies ahead of T = 0, so a negative first step points away from it. The
             // message carries TOUT and T.
             slot(r.info, infoInitialStep) = 1;
             slot(r.rinfo, rinfoInitialStep) = -0.1;
         },
         11,
         {1, 0},
         {}},
        {"H0 NaN",
         [&](OdeRunner& r) {
             slot(r.info, infoInitialStep) = 1;
             slot(r.rinfo, rinfoInitialStep) = nan;
         },
         11,
         {},
         {}},
        {"T NaN", [&](OdeRunner& r) { r.t = nan; }, 11, {}, {}},
        {"TOUT too close", [](OdeRunner& r) { r.t = 1 - 1e-15; }, 14, {1, 1 - 1e-15}, {}},
        {"ML out of range",
         [](OdeRunner& r) {
             // The bandwidths matter just when a matrix is used, hence BDF. They must lie in
             // 0..N-1, so 2 is too large for N = 2.
             slot(r.info, infoBdf) = 1;
             slot(r.info, infoBanded) = 1;
             slot(r.istat, istatLowerBand) = 2;
         },
         16,
         {},
         {2}},
        {"MU out of range",
         [](OdeRunner& r) {
             slot(r.info, infoBdf) = 1;
             slot(r.info, infoBanded) = 1;
             slot(r.istat, istatUpperBand) = -1;
         },
         17,
         {},
         {-1}},
        {"HMIN < 0",
         [](OdeRunner& r) {
             slot(r.info, infoMinStep) = 1;
             slot(r.rinfo, rinfoMinStep) = -1e-3;
         },
         42,
         {-1e-3},
         {}},
        {"HMIN NaN",
         [&](OdeRunner& r) {
             slot(r.info, infoMinStep) = 1;
             slot(r.rinfo, rinfoMinStep) = nan;
         },
         42,
         {},
         {}},
        {"zero initial weight",
         [](OdeRunner& r) {
             // The weight is RTOL*|Y| + ATOL. It is 0*1 + 1 = 1 for the first component but 0*0 +
             // 0 = 0 for the second, and errors are divided by it. The message names component 2.
             r.y = {1, 0};
             r.rtol = {0, 0};
             r.atol = {1, 0};
         },
         43,
         {0},
         {2}},
        {"step too small for T",
         [](OdeRunner& r) {
             slot(r.info, infoInitialStep) = 1;
             slot(r.rinfo, rinfoInitialStep) = 1e-30;
         },
         36,
         {0, 1e-30},
         {}},
    };
    for (const RefusalCase& c : cases) {
        clearServices();
        const OdeProblem p = linearProblem();
        OdeRunner r(p, 1e-6, 1e-9);
        r.lidum = 22;
        // A marker value, to prove that a refused call leaves IDID untouched.
        r.idid = 77;
        c.setUp(r);
        // At T = 0 a step of 1e-30 would still change T, but 1 + 1e-30 rounds to 1. T is therefore
        // moved to 1, and TOUT to 2 so that it stays ahead.
        if (c.message == 36)
            r.t = 1, slot(r.rinfo, rinfoInitialStep) = 1e-30; // T + H = T at T = 1
        const double tout = c.message == 36 ? 2 : 1;
        EXPECT_EQ(r.call(tout), 1) << c.what;
        EXPECT_EQ(slot(r.info, infoStart), -1) << c.what;
        EXPECT_EQ(r.idid, 77) << c.what;
        ASSERT_EQ(messages().size(), 1u) << c.what << ": " << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.message) << c.what;
        for (size_t k = 0; k < c.reals.size() && c.message != 36; ++k)
            EXPECT_EQ(messages()[0].reals[k], c.reals[k]) << c.what << " real " << k;
        for (size_t k = 0; k < c.integers.size(); ++k)
            EXPECT_EQ(messages()[0].integers[k], c.integers[k]) << c.what << " integer " << k;
    }
}

TEST_F(Lsode, WorkLengthsBeyond32BitsAreRefused)
{
    const OdeProblem p = linearProblem();
    OdeRunner r(p, 1e-6, 1e-9);
    r.method(22, p);
    // N*N is 2.5e9 against a 32-bit limit of 2147483647. The required length must be formed in a
    // wider type and reported capped at INT32_MAX; a wrapped value could look small enough to
    // pass.
    r.neq = 50000; // N*N alone passes 2^31; nothing is read before the check
    EXPECT_EQ(r.call(1), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 4);
    EXPECT_EQ(messages()[0].integers[0], INT32_MAX);
}

TEST_F(Lsode, RepeatedFirstCallsWithToutEqualT)
{
    const OdeProblem p = linearProblem();
    OdeRunner r(p, 1e-6, 1e-9);
    r.idid = 77;
    // Four first calls with TOUT = T are tolerated and do nothing; the fifth in a row is refused.
    // Two rounds of four with a real integration between them pass without a message, which shows
    // that the count was reset.
    for (int32_t round = 0; round < 2; ++round) {
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(r.call(0), 0);
            EXPECT_EQ(r.idid, 77);
            EXPECT_EQ(slot(r.info, infoStart), 0);
            EXPECT_EQ(r.y, p.y0);
        }
        if (round == 0) {
            // A first call with another TOUT resets the count.
            ASSERT_EQ(r.call(0.1), 0);
            EXPECT_EQ(r.idid, 3);
            slot(r.info, infoStart) = 0;
            r.t = 0;
            r.y = p.y0;
            r.idid = 77;
        }
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(r.call(0), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 24);
}

TEST_F(Lsode, ConsecutiveIllegalCallsAndContinuationWithoutStart)
{
    const OdeProblem p = linearProblem();
    OdeRunner r(p, 1e-6, 1e-9);
    r.rtol[0] = -1;
    for (int32_t i = 1; i <= 6; ++i) {
        slot(r.info, infoStart) = 0;
        EXPECT_EQ(r.call(1), 1);
        // The first four refusals name the real cause, message 6; from the fifth in a row on, 22
        // takes its place. The start flag is set back to 0 before each call because a refusal
        // leaves -1, which would draw a different message.
        EXPECT_EQ(messages().back().number, i < 5 ? 6 : 22) << i;
    }
    // A normal return ends the series.
    r.rtol[0] = 1e-6;
    slot(r.info, infoStart) = 0;
    ASSERT_EQ(r.call(1), 0);
    clearServices();
    r.rtol[0] = -1;
    slot(r.info, infoStart) = 0;
    EXPECT_EQ(r.call(2), 1);
    EXPECT_EQ(messages().back().number, 6);
    // No step since the last first call: a continuation is refused.
    slot(r.info, infoStart) = 1;
    EXPECT_EQ(r.call(2), 1);
    EXPECT_EQ(messages().back().number, 28);
}

TEST_F(Lsode, MaximumOrderSetting)
{
    const OdeProblem p = oscillatorProblem();
    // 0 asks for the default and 20 exceeds what Adams offers, so both must end at 12; 3 is taken
    // as given.
    for (const int32_t order : {0, 20, 3}) {
        clearServices();
        OdeRunner r(p, 1e-10, 1e-12);
        r.method(10, p);
        slot(r.info, infoMaxOrder) = 1;
        slot(r.istat, istatMaxOrder) = order;
        slot(r.info, infoEveryStep) = 1;
        int32_t highest = 0;
        for (int32_t i = 0; i < 200 && r.t < 5; ++i) {
            ASSERT_EQ(r.call(5), 0) << messageNumbers();
            highest = std::max(highest, slot(r.istat, istatOrderUsed));
            slot(r.info, infoStart) = 1;
        }
        EXPECT_EQ(lsodeState().maxord, order == 3 ? 3 : 12);
        EXPECT_LE(highest, order == 3 ? 3 : 12);
        // Runs without the low limit must climb above 3. This shows that the setting, and not the
        // problem, holds the last run at 3.
        EXPECT_GT(highest, order == 3 ? 1 : 3);
    }
}

} // namespace
