// DEABM driven directly: accuracy on orbits (the two-body problem at several
// eccentricities, the Arenstorf orbit) with interpolated output, the output
// modes with and without a stop time (the extrapolation next to TSTOP), the
// work limit and the stiffness code, the step-event queries, model values
// that are not numbers, and the refusal and no-progress protocol.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "integrators/deabm/deabm_impl.h"
#include "tests/integrators/deabm_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace deabm_test;
using namespace integrator_test;

namespace {

class Deabm : public ::testing::Test {
protected:
    void SetUp() override { clearServices(); }
    void TearDown() override { clearServices(); }
};

double maxAbsDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}

// ---------------------------------------------------------------------------
// Accuracy and interpolated output
// ---------------------------------------------------------------------------

// One period of the two-body problem with 40 output points between the step
// ends: every point within a small multiple of the tolerance of the exact
// orbit, the derivative returned with it equal to f there, and far fewer
// evaluations than a method without interpolation would need.
TEST_F(Deabm, KeplerOrbitsAtSeveralEccentricities)
{
    struct Case {
        double e, tol, allowed; // allowed absolute error over the period
    };
    std::vector<double> worstErrors;
    for (const Case c : {Case{0.0, 1e-6, 5e-4}, Case{0.0, 1e-10, 2e-8}, Case{0.5, 1e-6, 5e-4},
                         Case{0.5, 1e-10, 3e-8}, Case{0.9, 1e-6, 3e-2}, Case{0.9, 1e-10, 3e-8}}) {
        SCOPED_TRACE("e = " + std::to_string(c.e) + ", tolerance " + std::to_string(c.tol));
        clearServices();
        const OdeProblem p = keplerProblem(c.e, 2 * M_PI);
        DeabmRunner r(p, c.tol, c.tol);
        double worst = 0;
        for (int32_t k = 1; k <= 40; ++k) {
            const double tout = p.tend * k / 40;
            const int32_t idid = r.integrateTo(tout);
            ASSERT_TRUE(idid == 3 || idid == 2) << idid << " " << messageNumbers();
            ASSERT_EQ(r.t, tout);
            worst = std::fmax(worst, maxAbsDifference(r.y, keplerExact(c.e, tout)));
            std::vector<double> fy(4);
            kepler(nullptr, &tout, r.y.data(), fy.data(), nullptr, nullptr);
            EXPECT_LT(maxAbsDifference(r.derivative(), fy), 1e-3 * std::sqrt(c.tol) + 100 * c.tol) << tout;
            slot(r.info, infoStart) = 1;
        }
        EXPECT_LT(worst, c.allowed);
        worstErrors.push_back(worst);
        EXPECT_LT(r.evaluations(), c.tol < 1e-8 ? 1000 : 500);
        EXPECT_GT(slot(r.rinfo, rinfoTime), p.tend - 1e-12); // the last step ends at or after the last output
        EXPECT_LE(slot(r.istat, istatOrderUsed), deabm::kMaxOrder);
        EXPECT_GE(slot(r.istat, istatOrderUsed), c.tol < 1e-8 ? 6 : 3); // high orders on a smooth problem
        EXPECT_TRUE(messages().empty()) << messageNumbers();
    }
    // Four orders of magnitude of tolerance buy at least three of error.
    for (size_t k = 0; k < worstErrors.size(); k += 2)
        EXPECT_LT(worstErrors[k + 1], 1e-3 * worstErrors[k]) << k;
}

// The errors shrink with the tolerance: the observed error of the periodic
// Arenstorf orbit falls by orders of magnitude from 1e-5 to 1e-11.
TEST_F(Deabm, ArenstorfOrbitClosesAsTheToleranceShrinks)
{
    const OdeProblem p = arenstorfProblem();
    double previous = HUGE_VAL;
    int32_t previousEvaluations = 0;
    for (const double tol : {1e-5, 1e-7, 1e-9, 1e-11}) {
        DeabmRunner r(p, tol, tol);
        ASSERT_EQ(r.integrateTo(p.tend), 3) << tol;
        const double error = maxAbsDifference(r.y, p.yend);
        EXPECT_LT(error, previous / 10) << tol;
        EXPECT_LT(error, 1e5 * tol) << tol;
        EXPECT_GT(r.evaluations(), previousEvaluations) << tol;
        previous = error;
        previousEvaluations = r.evaluations();
    }
    EXPECT_LT(previous, 1e-5);
}

// Output at many points inside the steps: interpolated (IDID 3), every one
// close to sin t, cos t, with the evaluations set by the steps alone.
TEST_F(Deabm, InterpolatedOutputCostsNoEvaluations)
{
    const OdeProblem p = lsode_test::oscillatorProblem();
    DeabmRunner dense(p, 1e-9, 1e-9), sparse(p, 1e-9, 1e-9);
    for (int32_t k = 1; k <= 1000; ++k) {
        const double tout = 0.01 * k;
        const int32_t idid = dense.integrateTo(tout);
        ASSERT_TRUE(idid == 3 || idid == 2) << k;
        EXPECT_NEAR(dense.y[0], std::sin(tout), 2e-7) << tout;
        EXPECT_NEAR(dense.y[1], std::cos(tout), 2e-7) << tout;
        EXPECT_NEAR(dense.derivative()[0], std::cos(tout), 2e-7) << tout;
        EXPECT_NEAR(dense.derivative()[1], -std::sin(tout), 2e-7) << tout;
        slot(dense.info, infoStart) = 1;
    }
    ASSERT_EQ(sparse.integrateTo(10), 3);
    EXPECT_LT(dense.steps(), 200);
    EXPECT_EQ(dense.t, 10);
    EXPECT_NEAR(dense.evaluations(), sparse.evaluations(), sparse.evaluations() / 5);
    EXPECT_LT(maxAbsDifference(dense.y, sparse.y), 1e-7);
}

// infoEveryStep = 1: one step per call (IDID 1, T = the point reached), then TOUT.
TEST_F(Deabm, IntermediateOutputReturnsAfterEveryStep)
{
    const OdeProblem p = lsode_test::linearProblem();
    DeabmRunner r(p, 1e-6, 1e-9);
    slot(r.info, infoEveryStep) = 1;
    double previous = 0;
    int32_t stepReturns = 0;
    for (;;) {
        ASSERT_EQ(r.call(1.0), 0);
        if (r.idid != 1)
            break;
        ++stepReturns;
        EXPECT_GT(r.t, previous);
        EXPECT_LT(r.t, 1.0);
        EXPECT_EQ(r.t, slot(r.rinfo, rinfoTime));
        EXPECT_LT(maxAbsDifference(r.y, lsode_test::linear2Exact(r.t)), 1e-5);
        previous = r.t;
    }
    EXPECT_TRUE(r.idid == 3 || r.idid == 2) << r.idid;
    EXPECT_EQ(r.t, 1.0);
    EXPECT_GT(stepReturns, 5);
}

// ---------------------------------------------------------------------------
// TSTOP
// ---------------------------------------------------------------------------

double gLatest = -HUGE_VAL;
int32_t gEvaluations = 0;
int32_t watchedLinear(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                      int32_t* ip)
{
    gLatest = std::fmax(gLatest, *t);
    ++gEvaluations;
    return lsode_test::linear2(c, t, y, yd, rp, ip);
}

// With infoStopTime = 1 no evaluation lies beyond TSTOP: the steps are cut at it,
// and TOUT = TSTOP is reached exactly.
TEST_F(Deabm, NoEvaluationBeyondTstop)
{
    OdeProblem p = lsode_test::linearProblem();
    p.f = watchedLinear;
    DeabmRunner r(p, 1e-6, 1e-9);
    slot(r.info, infoStopTime) = 1;
    gLatest = -HUGE_VAL;
    for (const double tout : {0.3, 0.6}) {
        slot(r.rinfo, rinfoTstop) = 0.6;
        ASSERT_EQ(r.integrateTo(tout), tout == 0.6 ? 2 : 3) << messageNumbers();
        slot(r.info, infoStart) = 1;
    }
    EXPECT_LE(gLatest, 0.6);
    EXPECT_EQ(r.t, 0.6);
    EXPECT_EQ(slot(r.rinfo, rinfoTime), 0.6);
    EXPECT_LT(maxAbsDifference(r.y, lsode_test::linear2Exact(0.6)), 1e-5);
}

// A step end within 4e-14 |X| before TSTOP = TOUT: the result at TOUT comes
// from the extrapolation along the derivative, with one more evaluation.
TEST_F(Deabm, ExtrapolationNextToTstop)
{
    OdeProblem p = lsode_test::linearProblem();
    p.f = watchedLinear;
    p.t0 = 1000; // the linear system is autonomous: start anywhere
    DeabmRunner r(p, 1e-6, 1e-9);
    ASSERT_EQ(r.call(1000.5), 0);
    ASSERT_EQ(r.idid, 3);
    const double x = slot(r.rinfo, rinfoTime);
    ASSERT_GT(x, 1000.5);
    const double target = x + 1e-11; // 4e-14 |X| is 4e-11
    const std::vector<double> atX = [&] {
        DeabmRunner copy = r;
        EXPECT_EQ(copy.integrateTo(x), 2);
        return copy.y;
    }();
    const int32_t before = r.evaluations();
    gEvaluations = 0;
    slot(r.info, infoStart) = 1;
    slot(r.info, infoStopTime) = 1;
    slot(r.rinfo, rinfoTstop) = target;
    ASSERT_EQ(r.call(target), 0) << messageNumbers();
    EXPECT_EQ(r.idid, 3);
    EXPECT_EQ(r.t, target);
    EXPECT_EQ(r.evaluations(), before + 1);
    EXPECT_EQ(gEvaluations, 1);
    EXPECT_EQ(slot(r.rinfo, rinfoTime), x); // no step taken
    std::vector<double> fx(2);
    lsode_test::linear2(nullptr, &x, atX.data(), fx.data(), nullptr, nullptr);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(r.y[i], atX[i] + (target - x) * fx[i]);
}

// ---------------------------------------------------------------------------
// Work limit and stiffness
// ---------------------------------------------------------------------------

// y' = -1000 (y - cos t) - sin t: y = cos t, stable only for small steps.
int32_t stiffCosine(IntegratorControl*, const double* t, const double* y, double* yd, double*, int32_t*)
{
    yd[0] = -1000 * (y[0] - std::cos(*t)) - std::sin(*t);
    return 0;
}

// On a stiff problem the steps stay at low orders: the 500-step return says
// so (IDID -4, infoStart = -1); the caller continues with infoStart = 1 and the
// solution stays accurate.  On a smooth problem the same limit gives -1.
TEST_F(Deabm, WorkLimitAndStiffnessCode)
{
    const OdeProblem stiff{"stiff-cosine", 1, 0, 20, {1}, stiffCosine, nullptr, {std::cos(20.0)}};
    DeabmRunner r(stiff, 1e-6, 1e-6);
    ASSERT_EQ(r.call(20), 0);
    EXPECT_EQ(r.idid, -4);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_EQ(r.steps(), 0); // counted anew after the limit
    EXPECT_LT(r.t, 20);
    EXPECT_EQ(r.t, slot(r.rinfo, rinfoTime));
    EXPECT_LE(slot(r.istat, istatOrderUsed), 4);
    EXPECT_NEAR(r.y[0], std::cos(r.t), 1e-5);
    int32_t stiffReturns = 1, calls = 0;
    slot(r.info, infoStart) = 1;
    for (; calls < 1000 && r.idid != 3; ++calls) {
        ASSERT_EQ(r.call(20), 0);
        ASSERT_TRUE(r.idid == -4 || r.idid == -1 || r.idid == 3) << r.idid;
        stiffReturns += r.idid == -4;
        slot(r.info, infoStart) = 1;
    }
    EXPECT_EQ(r.idid, 3);
    EXPECT_GT(stiffReturns, 5);
    EXPECT_NEAR(r.y[0], std::cos(20.0), 1e-5);
    EXPECT_TRUE(messages().empty()) << messageNumbers();

    // Many periods of a circular orbit at a tight tolerance: high orders, so
    // the limit is not taken for stiffness.
    const OdeProblem orbit = keplerProblem(0, 400 * M_PI);
    DeabmRunner o(orbit, 1e-12, 1e-12);
    ASSERT_EQ(o.call(orbit.tend), 0);
    EXPECT_EQ(o.idid, -1);
    EXPECT_EQ(slot(o.info, infoStart), -1);
    EXPECT_GT(slot(o.istat, istatOrderUsed), 4);
    EXPECT_EQ(o.steps(), 0);
}

// ---------------------------------------------------------------------------
// Step events
// ---------------------------------------------------------------------------

struct EventModel {
    bool pending = false; // the model leaves word 3 at 1
    int32_t queries = 0, evaluations = 0;
    double lastQuery = 0;
} gEvent;

int32_t eventLinear(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                    int32_t* ip)
{
    if (c->stepEventQuery == 1) {
        ++gEvent.queries;
        gEvent.lastQuery = *t;
        c->stepEventQuery = gEvent.pending ? 1 : 0;
        return 0;
    }
    ++gEvent.evaluations;
    return lsode_test::linear2(c, t, y, yd, rp, ip);
}

// infoStepEvents = 1: a pending step event ends the call at the end of the first
// accepted step (IDID 5, T = X); without one the queries after every step
// and at exact output points change nothing and count no evaluation.
TEST_F(Deabm, StepEventQueries)
{
    OdeProblem p = lsode_test::linearProblem();
    p.f = eventLinear;
    gEvent = {};
    gEvent.pending = true;
    DeabmRunner r(p, 1e-6, 1e-9);
    slot(r.info, infoStepEvents) = 1;
    ASSERT_EQ(r.call(2.0), 0);
    EXPECT_EQ(r.idid, 5);
    EXPECT_GT(r.t, 0);
    EXPECT_LT(r.t, 2.0);
    EXPECT_EQ(r.t, slot(r.rinfo, rinfoTime));
    EXPECT_EQ(gEvent.queries, 1);
    EXPECT_EQ(gEvent.lastQuery, r.t);
    EXPECT_EQ(r.evaluations(), gEvent.evaluations);
    EXPECT_LT(maxAbsDifference(r.y, lsode_test::linear2Exact(r.t)), 1e-6);

    gEvent = {};
    DeabmRunner q(p, 1e-6, 1e-9);
    slot(q.info, infoStepEvents) = 1;
    ASSERT_EQ(q.call(2.0), 0);
    EXPECT_EQ(q.idid, 3);
    EXPECT_EQ(q.t, 2.0);
    EXPECT_GT(gEvent.queries, 5);
    EXPECT_EQ(q.evaluations(), gEvent.evaluations);
    // The step past TOUT is queried on the next call, before the next step.
    const int32_t queries = gEvent.queries;
    gEvent.pending = true;
    slot(q.info, infoStart) = 1;
    const double x = slot(q.rinfo, rinfoTime);
    ASSERT_EQ(q.call(5.0), 0);
    EXPECT_EQ(q.idid, 5);
    EXPECT_EQ(q.t, x);
    EXPECT_EQ(gEvent.queries, queries + 1);
    EXPECT_LT(maxAbsDifference(q.y, lsode_test::linear2Exact(x)), 1e-6);
}

// ---------------------------------------------------------------------------
// Model values that are not numbers, and failed calls
// ---------------------------------------------------------------------------

double gBadFrom = 0.5;
double gBadValue = NAN;
int32_t badAfter(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp, int32_t* ip)
{
    lsode_test::linear2(c, t, y, yd, rp, ip);
    if (*t >= gBadFrom)
        yd[1] = gBadValue;
    return 0;
}

// NaN or infinity from the model never passes the error test: the call ends
// with IDID -3 at the last good point (never -2, whose raised tolerances the
// loop would answer by calling again for ever), from the start or later.
TEST_F(Deabm, ValuesThatAreNotNumbersEndWithIdidMinus3)
{
    OdeProblem p = lsode_test::linearProblem();
    p.f = badAfter;
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        for (const double from : {0.0, 0.5}) {
            SCOPED_TRACE(std::to_string(bad) + " from " + std::to_string(from));
            clearServices();
            gBadValue = bad;
            gBadFrom = from;
            DeabmRunner r(p, 1e-6, 1e-9);
            const std::vector<double> rtol = r.rtol;
            int32_t calls = 0;
            const int32_t idid = r.integrateTo(2.0, &calls);
            EXPECT_EQ(idid, -3);
            EXPECT_EQ(r.rtol, rtol);
            EXPECT_EQ(slot(r.info, infoStart), -1);
            EXPECT_TRUE(std::isfinite(r.t));
            EXPECT_LE(r.t, from);
            EXPECT_TRUE(std::isfinite(r.y[0]) && std::isfinite(r.y[1]));
            EXPECT_TRUE(std::isfinite(slot(r.rinfo, rinfoNextStep)));
            EXPECT_LT(r.evaluations(), 400);
            EXPECT_TRUE(messages().empty()) << messageNumbers();
        }
    }
    // A start value that is not a number: no error test is possible.
    gBadFrom = HUGE_VAL;
    DeabmRunner r(lsode_test::linearProblem(), 1e-6, 1e-9);
    r.y[0] = NAN;
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, -3);
    EXPECT_EQ(r.t, 0);
}

int32_t gFailAt = 0, gCalls = 0;
int32_t failingLinear(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                      int32_t* ip)
{
    return ++gCalls == gFailAt ? 1 : lsode_test::linear2(c, t, y, yd, rp, ip);
}

// A failed model call (at the start, in the starting step, in a step) ends
// the call at once with 1 and infoStart = -1, without a message; the routines
// it leaves name themselves to the trace hook, innermost first.
TEST_F(Deabm, FailedModelCallEndsTheCall)
{
    OdeProblem p = lsode_test::linearProblem();
    p.f = failingLinear;
    using Trace = std::vector<std::string>;
    const Trace inDriver = {"RPDOA2", "RPDOA1"}, inStep = {"RPDOA4", "RPDOA2", "RPDOA1"},
                inStart = {"RPDOA5", "RPDOA4", "RPDOA2", "RPDOA1"};
    // Evaluation 1: the derivative at T; 2..5: the starting step (NEQ = 2);
    // then two per step.
    for (const auto& [at, trace] : {std::pair{1, inDriver}, std::pair{2, inStart}, std::pair{5, inStart},
                                    std::pair{6, inStep}, std::pair{7, inStep}, std::pair{20, inStep}}) {
        gCalls = 0;
        gFailAt = at;
        DeabmRunner r(p, 1e-6, 1e-9);
        EXPECT_EQ(r.integrateTo(1.0), -100) << at;
        EXPECT_EQ(slot(r.info, infoStart), -1) << at;
        EXPECT_EQ(gCalls, at);
        EXPECT_EQ(traces(), trace) << at;
        EXPECT_TRUE(messages().empty()) << at;
        EXPECT_EQ(r.call(1.0), 1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].number, 21);
        clearServices();
    }
}

// ---------------------------------------------------------------------------
// Refusals, tolerances and the no-progress count
// ---------------------------------------------------------------------------

struct RefusalCase {
    const char* what;
    std::function<void(DeabmRunner&)> setUp;
    int32_t message;
    std::vector<double> reals;
    std::vector<int32_t> integers;
};

TEST_F(Deabm, Refusals)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const int32_t needed = 130 + 21 * 2;
    const std::vector<RefusalCase> cases = {
        {"LDUM one short", [](DeabmRunner& r) { r.ldum = 130 + 21 * 2 - 1; }, 4, {}, {needed, needed - 1}},
        {"NEQ beyond 32-bit work", [](DeabmRunner& r) { r.neq = INT32_MAX / 2; }, 4, {}, {INT32_MAX, needed}},
        {"LIDUM 49", [](DeabmRunner& r) { r.lidum = 49; }, 5, {}, {50, 49}},
        {"infoStart = -1", [](DeabmRunner& r) { slot(r.info, infoStart) = -1; }, 21, {}, {}},
        {"infoStart = 2", [](DeabmRunner& r) { slot(r.info, infoStart) = 2; }, 1, {}, {}},
        {"infoVectorTolerances = 2",
         [](DeabmRunner& r) { slot(r.info, infoVectorTolerances) = 2; },
         1,
         {},
         {}},
        {"infoEveryStep = -1", [](DeabmRunner& r) { slot(r.info, infoEveryStep) = -1; }, 1, {}, {}},
        {"infoStopTime = 3", [](DeabmRunner& r) { slot(r.info, infoStopTime) = 3; }, 1, {}, {}},
        {"infoStepEvents = 2", [](DeabmRunner& r) { slot(r.info, infoStepEvents) = 2; }, 1, {}, {}},
        {"NEQ = 0", [](DeabmRunner& r) { r.neq = 0; }, 2, {}, {0}},
        {"NEQ = -3", [](DeabmRunner& r) { r.neq = -3; }, 2, {}, {-3}},
        {"T not a number", [](DeabmRunner& r) { r.t = NAN; }, 11, {1, nan}, {}},
        {"TOUT infinite", [](DeabmRunner& r) { r.t = 0; }, 11, {inf, 0}, {}},
        {"RTOL < 0", [](DeabmRunner& r) { r.rtol[1] = -1; }, 6, {}, {}},
        {"ATOL < 0", [](DeabmRunner& r) { r.atol[1] = -1; }, 7, {}, {}},
        {"RTOL and ATOL < 0",
         [](DeabmRunner& r) {
             r.rtol[0] = -1;
             r.atol[1] = -1;
         },
         6,
         {},
         {}},
        {"TSTOP before TOUT",
         [](DeabmRunner& r) {
             slot(r.info, infoStopTime) = 1;
             slot(r.rinfo, rinfoTstop) = 0.5;
         },
         15,
         {0.5, 0},
         {}},
        {"TSTOP behind T",
         [](DeabmRunner& r) {
             slot(r.info, infoStopTime) = 1;
             slot(r.rinfo, rinfoTstop) = -2;
         },
         15,
         {-2, 0},
         {}},
        {"TSTOP not a number",
         [](DeabmRunner& r) {
             slot(r.info, infoStopTime) = 1;
             slot(r.rinfo, rinfoTstop) = NAN;
         },
         15,
         {nan, 0},
         {}},
    };
    for (const RefusalCase& c : cases) {
        clearServices();
        DeabmRunner r(lsode_test::linearProblem(), 1e-6, 1e-9);
        c.setUp(r);
        const double tout = std::string(c.what) == "TOUT infinite" ? inf : 1.0;
        EXPECT_EQ(r.call(tout), 1) << c.what;
        EXPECT_EQ(slot(r.info, infoStart), -1) << c.what;
        ASSERT_EQ(messages().size(), 1u) << c.what << ": " << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.message) << c.what;
        const std::vector<std::string> byEntry = {"RPDOA1"}, byDriver = {"RPDOA2", "RPDOA1"};
        EXPECT_EQ(traces(), c.message == 4 || c.message == 5 ? byEntry : byDriver) << c.what;
        for (size_t k = 0; k < c.reals.size(); ++k) {
            if (std::isnan(c.reals[k]))
                EXPECT_TRUE(std::isnan(messages()[0].reals[k])) << c.what;
            else
                EXPECT_EQ(messages()[0].reals[k], c.reals[k]) << c.what << " real " << k;
        }
        for (size_t k = 0; k < c.integers.size(); ++k)
            EXPECT_EQ(messages()[0].integers[k], c.integers[k]) << c.what << " integer " << k;
    }
}

// The checks of a continuation, and what passes: LIDUM = 50, and a negative
// RTOL element beyond the first with scalar tolerances (infoVectorTolerances = 0).
TEST_F(Deabm, ContinuationChecks)
{
    DeabmRunner r(lsode_test::linearProblem(), 1e-6, 1e-9);
    slot(r.info, infoVectorTolerances) = 0;
    r.rtol[1] = -1; // unseen
    ASSERT_EQ(r.call(0.5), 0);
    EXPECT_EQ(r.idid, 3);
    EXPECT_EQ(slot(r.info, infoStart), 1);
    struct Case {
        double t, tout;
        int32_t message;
        std::vector<double> reals;
    };
    for (const Case& c :
         {Case{0.5, 0.5, 25, {0.5}}, Case{0.4, 1.0, 26, {0.5, 0.4}}, Case{0.5, 0.2, 27, {0.2}}}) {
        clearServices();
        DeabmRunner q = r;
        q.t = c.t;
        EXPECT_EQ(q.call(c.tout), 1);
        ASSERT_EQ(messages().size(), 1u) << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.message);
        for (size_t k = 0; k < c.reals.size(); ++k)
            EXPECT_EQ(messages()[0].reals[k], c.reals[k]) << c.message;
        EXPECT_EQ(slot(q.info, infoStart), -1);
    }
}

// A first call with T = TOUT evaluates F once and returns IDID 2 with the
// derivative; the next call with T = TOUT is refused.
TEST_F(Deabm, FirstCallAtTout)
{
    OdeProblem p = lsode_test::linearProblem();
    p.f = watchedLinear;
    gEvaluations = 0;
    DeabmRunner r(p, 1e-6, 1e-9);
    ASSERT_EQ(r.call(0), 0);
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(gEvaluations, 1);
    EXPECT_EQ(r.evaluations(), 1);
    EXPECT_EQ(r.derivative(), (std::vector<double>{-4, 2}));
    EXPECT_EQ(slot(r.info, infoStart), 1);
    EXPECT_EQ(r.call(0), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 25);
    // The derivative was computed: the integration starts from it.
    slot(r.info, infoStart) = 1;
    clearServices();
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 3);
}

// RTOL + ATOL <= 0: RTOL becomes 4e-14, IDID -2, infoStart = -1, no message;
// continued with infoStart = 1 the integration asks for that accuracy.
TEST_F(Deabm, ZeroTolerancesAreRaised)
{
    DeabmRunner r(lsode_test::linearProblem(), 0, 0);
    r.rtol[1] = 1e-6;
    r.atol[1] = 1e-9;
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, -2);
    EXPECT_EQ(r.rtol[0], 4e-14);
    EXPECT_EQ(r.rtol[1], 1e-6);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(deabmNoProgressCount(), 0);
    slot(r.info, infoStart) = 1;
    const int32_t idid = r.integrateTo(1);
    // The step routine may raise the tight tolerance once more.
    EXPECT_TRUE(idid == 3 || idid == -2) << idid;
}

// Five calls in a row that end where they started make the sixth such call
// fail with message 24; a call that advances resets the count, a refused
// call leaves it, and a return with IDID -2 does not count.
TEST_F(Deabm, NoProgressProtocol)
{
    const OdeProblem p = lsode_test::linearProblem();
    auto restartAtTout = [&]() {
        DeabmRunner r(p, 1e-6, 1e-9);
        EXPECT_EQ(r.call(0), 0);
        EXPECT_EQ(r.idid, 2);
        return r;
    };
    for (int32_t k = 1; k <= 4; ++k)
        restartAtTout();
    EXPECT_EQ(deabmNoProgressCount(), 4);
    {
        DeabmRunner r(p, 1e-6, 1e-9);
        ASSERT_EQ(r.call(0.5), 0); // advances
    }
    EXPECT_EQ(deabmNoProgressCount(), 0);
    for (int32_t k = 1; k <= 5; ++k)
        restartAtTout();
    {
        DeabmRunner r(p, 1e-6, 1e-9); // refused: the count stays
        slot(r.info, infoVectorTolerances) = 7;
        r.dum[20 + r.neq] = 0.75;
        r.t = 0.25;
        EXPECT_EQ(r.call(1), 1);
        EXPECT_EQ(messages().back().number, 1);
    }
    {
        DeabmRunner r(p, 0, 0); // IDID -2: not counted
        r.t = 0.25;
        r.dum[20 + r.neq] = 0.75;
        ASSERT_EQ(r.call(1), 0);
        EXPECT_EQ(r.idid, -2);
    }
    EXPECT_EQ(deabmNoProgressCount(), 5);
    DeabmRunner r = restartAtTout(); // a fresh DUM holds no previous T: the sixth
    // The seventh: the T at the start of the previous call is in DUM(21+N).
    DeabmRunner again(p, 1e-6, 1e-9);
    again.dum = r.dum;
    const size_t before = messages().size();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again.call(0), 1);
        ASSERT_EQ(messages().size(), before + i + 1);
        EXPECT_EQ(messages().back().number, 24);
        EXPECT_EQ(messages().back().reals[0], 0);
    }
    // Not read where DUM is too short to hold it, nor for NEQ < 1.
    clearServices();
    deabmNoProgressCount() = 5;
    DeabmRunner shortWork(p, 1e-6, 1e-9);
    shortWork.dum[20 + 2] = 0;
    shortWork.ldum = 22;
    EXPECT_EQ(shortWork.call(0), 1);
    EXPECT_EQ(messages().back().number, 4);
    shortWork.ldum = 200;
    shortWork.neq = 0;
    slot(shortWork.info, infoStart) = 0;
    EXPECT_EQ(shortWork.call(0), 1);
    EXPECT_EQ(messages().back().number, 2);
}

TEST(DeabmNorm, MaximumNormShowsNaN)
{
    const double v[] = {1, -3, 2};
    EXPECT_EQ(deabm::RPDOA6(v, 3), 3);
    EXPECT_EQ(deabm::RPDOA6(v, 0), 0);
    const double w[] = {1, NAN, 5};
    EXPECT_TRUE(std::isnan(deabm::RPDOA6(w, 3)));
    const double u[] = {NAN, -HUGE_VAL};
    EXPECT_TRUE(std::isnan(deabm::RPDOA6(u, 2)));
}

} // namespace
