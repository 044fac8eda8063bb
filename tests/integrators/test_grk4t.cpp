// GRK4T driven directly: accuracy on stiff and non-stiff problems with the
// analytic and the difference Jacobian, the counters of a step and of a
// retried step, the undo protocol of short final steps and extrapolations,
// the stop time, step events, the failure returns (raised tolerances, zero
// weight, NaN errors, the step limit), a singular iteration matrix and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/integrators/grk4t_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace grk4t_test;
using namespace lsode_test;
using namespace integrator_test;

namespace {

class Grk4t : public ::testing::Test {
protected:
    void SetUp() override { clearServices(); }
    void TearDown() override { clearServices(); }
};

// ---------------------------------------------------------------------------
// Accuracy
// ---------------------------------------------------------------------------

struct AccuracyCase {
    OdeProblem (*make)();
    bool analytic;
    double rtol, atol;
    double allowed; // allowed scaled error at the end point
};

class Grk4tAccuracy : public Grk4t, public ::testing::WithParamInterface<AccuracyCase> {};

TEST_P(Grk4tAccuracy, EndPointWithinTolerance)
{
    const AccuracyCase& c = GetParam();
    const OdeProblem p = c.make();
    Grk4tRunner r(p, c.rtol, c.atol, c.analytic);
    const int32_t idid = r.integrateTo(p.tend);
    ASSERT_TRUE(idid == 2 || idid == 3) << p.name << " IDID " << idid << " " << messageNumbers();
    EXPECT_EQ(r.t, p.tend);
    EXPECT_LT(scaledError(r.y, p.yend, c.rtol, c.atol), c.allowed) << p.name;
    EXPECT_GT(r.steps(), 0);
    EXPECT_GT(r.jacobians(), 0);
    // One factorisation per attempt, at least one per step.
    EXPECT_GE(r.factorisations(), r.steps() + r.rejected());
    EXPECT_EQ(slot(r.info, infoStart), 1);
    EXPECT_TRUE(messages().empty()) << messageNumbers();
}

INSTANTIATE_TEST_SUITE_P(Problems, Grk4tAccuracy,
                         ::testing::Values(AccuracyCase{linearProblem, true, 1e-6, 1e-9, 30},
                                           AccuracyCase{linearProblem, false, 1e-6, 1e-9, 30},
                                           AccuracyCase{oscillatorProblem, false, 1e-7, 1e-9, 60},
                                           AccuracyCase{robertsonProblem, true, 1e-5, 1e-10, 30},
                                           AccuracyCase{robertsonProblem, false, 1e-5, 1e-10, 30},
                                           AccuracyCase{heatProblem, true, 1e-5, 1e-8, 30},
                                           AccuracyCase{heatProblem, false, 1e-5, 1e-8, 30},
                                           AccuracyCase{stiffPhaseProblem, false, 1e-6, 1e-9, 30}));

// A stiff problem takes steps far beyond the explicit stability limit: the
// stiff phase of stiffPhase (eigenvalue -1e4 over ten time units) in far
// fewer than the 2e4*10 steps an explicit method would need.
TEST_F(Grk4t, StiffPhaseTakesLongSteps)
{
    Grk4tRunner r(stiffPhaseProblem(), 1e-5, 1e-8, false);
    ASSERT_EQ(r.integrateTo(30), 2) << messageNumbers();
    EXPECT_LT(r.steps(), 2000);
    EXPECT_NEAR(r.y[0], std::cos(30.0), 1e-4);
}

// ---------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------

// Each step: fy, the Jacobian (NEQ evaluations by differences, none with
// JAC), df/dt and three for the stages; a retried attempt reuses fy, J and
// df/dt and adds three.  So after one call,
// evaluations = steps*(NEQ*diff + 2) + 3*factorisations.
TEST_F(Grk4t, EvaluationsPerStepAndPerRetry)
{
    for (const bool analytic : {false, true}) {
        SCOPED_TRACE(analytic ? "JAC" : "differences");
        const OdeProblem p = robertsonProblem();
        Grk4tRunner r(p, 1e-6, 1e-10, analytic);
        slot(r.info, infoEveryStep) = 1;   // one step per call
        slot(r.info, infoInitialStep) = 1; // a far too large first step: rejected attempts first
        slot(r.rinfo, rinfoInitialStep) = 10;
        ASSERT_EQ(r.call(40), 0) << messageNumbers();
        ASSERT_EQ(r.idid, 1);
        const int32_t perJacobian = analytic ? 0 : p.neq;
        EXPECT_EQ(r.steps(), 1);
        EXPECT_EQ(r.rejected(), 0); // rejections before the first accepted step are not counted
        EXPECT_GT(r.factorisations(), 1);
        EXPECT_EQ(r.jacobians(), 1);
        EXPECT_EQ(r.evaluations(), perJacobian + 2 + 3 * r.factorisations());
        // Later steps: each accepted step and each counted rejection.
        for (int32_t k = 0; k < 30; ++k) {
            const int32_t nfe = r.evaluations(), nlu = r.factorisations(), nje = r.jacobians();
            const int32_t nst = r.steps(), nrej = r.rejected();
            ASSERT_EQ(r.call(40), 0);
            ASSERT_EQ(r.idid, 1);
            EXPECT_EQ(r.steps(), nst + 1);
            EXPECT_EQ(r.jacobians(), nje + 1);
            EXPECT_EQ(r.factorisations() - nlu, 1 + r.rejected() - nrej);
            EXPECT_EQ(r.evaluations() - nfe, perJacobian + 2 + 3 * (r.factorisations() - nlu));
        }
    }
}

// The difference Jacobian displaces each component by 1e-7 of itself, at
// least by 9.99999977648258e-10 (also for a zero component, upwards).
std::vector<std::vector<double>> gPoints;
int32_t pointLinear(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                    int32_t* ip)
{
    gPoints.push_back({y[0], y[1]});
    return linear2(c, t, y, yd, rp, ip);
}

TEST_F(Grk4t, DifferenceJacobianDisplacements)
{
    OdeProblem p = linearProblem(); // y0 = (2, 0)
    p.f = pointLinear;
    Grk4tRunner r(p, 1e-6, 1e-9, false);
    slot(r.info, infoEveryStep) = 1;
    gPoints.clear();
    ASSERT_EQ(r.call(5), 0);
    ASSERT_GE(gPoints.size(), 3u);
    EXPECT_EQ(gPoints[0], (std::vector<double>{2, 0}));                    // fy
    EXPECT_EQ(gPoints[1], (std::vector<double>{2 + 2e-7, 0}));             // column 1
    EXPECT_EQ(gPoints[2], (std::vector<double>{2, 9.99999977648258e-10})); // column 2
}

// ---------------------------------------------------------------------------
// The undo protocol
// ---------------------------------------------------------------------------

// Records the times of the F calls.
std::vector<double> gTimes;
int32_t recordedLinear(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                       int32_t* ip)
{
    gTimes.push_back(*t);
    return linear2(c, t, y, yd, rp, ip);
}

OdeProblem recordedLinearProblem()
{
    OdeProblem p = linearProblem();
    p.f = recordedLinear;
    return p;
}

TEST_F(Grk4t, FirstCallAtToutReturnsAtOnceAndTheNextCallStartsThere)
{
    Grk4tRunner r(recordedLinearProblem(), 1e-6, 1e-9, true);
    gTimes.clear();
    ASSERT_EQ(r.call(0), 0);
    EXPECT_EQ(r.idid, 3);
    EXPECT_EQ(r.t, 0);
    EXPECT_EQ(r.y, (std::vector<double>{2, 0}));
    EXPECT_EQ(slot(r.rinfo, rinfoLastStep), 0);
    EXPECT_EQ(r.evaluations(), 1);
    // The next call restores the same point and uses its fy.
    slot(r.info, infoEveryStep) = 1;
    ASSERT_EQ(r.call(5), 0);
    ASSERT_EQ(r.idid, 1);
    EXPECT_EQ(r.t - slot(r.rinfo, rinfoLastStep), 0.0);
    EXPECT_EQ(r.evaluations(), 1 + 1 + 3 * r.factorisations()); // df/dt and the stages only
}

TEST_F(Grk4t, TinyRemainderIsAnEulerExtrapolationUndoneNextCall)
{
    Grk4tRunner r(recordedLinearProblem(), 1e-6, 1e-9, true);
    ASSERT_EQ(r.integrateTo(1), 2);
    const std::vector<double> at1 = r.y;
    const double tout = 1 + 5e-13;
    ASSERT_EQ(r.call(tout), 0);
    EXPECT_EQ(r.idid, 3);
    EXPECT_EQ(r.t, tout);
    EXPECT_EQ(slot(r.rinfo, rinfoLastStep), 0);
    EXPECT_EQ(slot(r.rinfo, rinfoTime), tout);
    std::vector<double> f(2);
    linear2(nullptr, nullptr, at1.data(), f.data(), nullptr, nullptr);
    EXPECT_EQ(r.y[0], at1[0] + (tout - 1) * f[0]);
    EXPECT_EQ(r.y[1], at1[1] + (tout - 1) * f[1]);
    // Undone: the next step starts at 1 from the values there.
    gTimes.clear();
    slot(r.info, infoEveryStep) = 1;
    ASSERT_EQ(r.call(2), 0);
    ASSERT_EQ(r.idid, 1);
    EXPECT_DOUBLE_EQ(r.t - slot(r.rinfo, rinfoLastStep), 1.0);
    ASSERT_FALSE(gTimes.empty());
    // df/dt first, just after 1: fy at 1 is still valid (J comes from JAC).
    EXPECT_GT(gTimes.front(), 1.0);
    EXPECT_LT(gTimes.front(), 1.0 + 1e-6);
    EXPECT_LT(scaledError(r.y, linear2Exact(r.t), 1e-6, 1e-9), 30);
}

TEST_F(Grk4t, VeryShortFinalStepGivesOutputValuesOnly)
{
    Grk4tRunner r(linearProblem(), 1e-6, 1e-9, true);
    ASSERT_EQ(r.integrateTo(1), 2);
    const double planned = slot(r.rinfo, rinfoNextStep);
    ASSERT_GT(planned, 1e-3);
    const double tout = 1 + 0.1 * planned; // cut to below 0.2 of the plan
    ASSERT_EQ(r.call(tout), 0);
    EXPECT_EQ(r.idid, 3);
    EXPECT_EQ(r.t, tout);
    EXPECT_LT(scaledError(r.y, linear2Exact(tout), 1e-6, 1e-9), 30);
    EXPECT_EQ(slot(r.rinfo, rinfoLastStep), tout - 1);
    slot(r.info, infoEveryStep) = 1;
    ASSERT_EQ(r.call(3), 0);
    ASSERT_EQ(r.idid, 1);
    EXPECT_DOUBLE_EQ(r.t - slot(r.rinfo, rinfoLastStep), 1.0); // restarted from 1, not from tout
}

// A step cut to end at TOUT shortens to below 0.8 of the plan; more than ten
// of them making up more than 90 % of the steps give IDID -5.
TEST_F(Grk4t, ManyShortenedStepsAreInefficient)
{
    Grk4tRunner r(oscillatorProblem(), 1e-3, 1e-6, false);
    ASSERT_EQ(r.integrateTo(1), 2);
    const double h = slot(r.rinfo, rinfoNextStep);
    int32_t idid = 0;
    double tout = r.t;
    for (int32_t k = 0; k < 1000 && idid != -5; ++k) {
        tout += 0.5 * h;
        ASSERT_EQ(r.call(tout), 0);
        idid = r.idid;
    }
    EXPECT_EQ(idid, -5);
    EXPECT_EQ(slot(r.info, infoStart), -1);
}

// ---------------------------------------------------------------------------
// Stop time, step events, single steps
// ---------------------------------------------------------------------------

TEST_F(Grk4t, StopTimeOneAndAHalfStepsAheadHalvesTheStep)
{
    Grk4tRunner r(linearProblem(), 1e-6, 1e-9, true);
    slot(r.info, infoEveryStep) = 1;
    ASSERT_EQ(r.call(5), 0);
    ASSERT_EQ(r.call(5), 0);
    const double t = r.t, h = slot(r.rinfo, rinfoNextStep);
    const double tstop = t + 1.5 * h;
    slot(r.info, infoStopTime) = 1;
    slot(r.rinfo, rinfoTstop) = tstop;
    ASSERT_EQ(r.call(tstop), 0);
    EXPECT_EQ(r.idid, 1);
    EXPECT_DOUBLE_EQ(slot(r.rinfo, rinfoLastStep), 0.75 * h);
    ASSERT_EQ(r.call(tstop), 0);
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(r.t, tstop);
}

TEST_F(Grk4t, SingleStepsUntilToutIsReached)
{
    Grk4tRunner r(linearProblem(), 1e-6, 1e-9, false);
    slot(r.info, infoEveryStep) = 1;
    int32_t calls = 0;
    while (r.call(2) == 0 && r.idid == 1)
        ++calls;
    EXPECT_TRUE(r.idid == 2 || r.idid == 3) << r.idid;
    EXPECT_EQ(r.t, 2);
    EXPECT_EQ(calls + 1, r.steps());
}

// The step-event query: word 3 of the control record set before the call,
// answered by the model; pending after the first step past t = 0.5.
int32_t gQueries = 0;
int32_t eventLinear(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                    int32_t* ip)
{
    if (c->stepEventQuery == 1) {
        ++gQueries;
        c->stepEventQuery = *t > 0.5 ? 1 : 0;
        return 0;
    }
    return linear2(c, t, y, yd, rp, ip);
}

TEST_F(Grk4t, StepEventQueryAfterEveryAcceptedStep)
{
    OdeProblem p = linearProblem();
    p.f = eventLinear;
    Grk4tRunner r(p, 1e-6, 1e-9, true);
    slot(r.info, infoStepEvents) = 1;
    gQueries = 0;
    ASSERT_EQ(r.call(5), 0);
    EXPECT_EQ(r.idid, 5);
    EXPECT_GT(r.t, 0.5);
    EXPECT_EQ(gQueries, r.steps());
    EXPECT_EQ(slot(r.info, infoStart), 1);
    EXPECT_LT(scaledError(r.y, linear2Exact(r.t), 1e-6, 1e-9), 30);
}

// ---------------------------------------------------------------------------
// Failure returns
// ---------------------------------------------------------------------------

TEST_F(Grk4t, TooSmallWeightsRaiseTheTolerances)
{
    Grk4tRunner r(linearProblem(), 1e-13, 1e-15, true);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, -2);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    const double factor = slot(r.rinfo, rinfoToleranceScale);
    EXPECT_GT(factor, 1);
    EXPECT_DOUBLE_EQ(r.rtol[0], 1e-13 * factor);
    EXPECT_DOUBLE_EQ(r.atol[1], 1e-15 * factor);
    // The integrator goes on with the raised tolerances.
    slot(r.info, infoStart) = 1;
    slot(r.info, infoEveryStep) = 1;
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 1);
}

TEST_F(Grk4t, ZeroWeightEndsWithItsComponent)
{
    Grk4tRunner r(linearProblem(), 1e-6, 1e-9, true);
    r.atol[1] = 0; // y2(0) = 0
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, -3);
    EXPECT_EQ(slot(r.istat, istatLargestError), 2);
    EXPECT_EQ(slot(r.info, infoStart), -1);
}

// A right-hand side that turns NaN: the error is not finite, every attempt
// is rejected with the largest reduction, and the step size stays a number.
int32_t nanAfterHalf(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                     int32_t* ip)
{
    linear2(c, t, y, yd, rp, ip);
    if (*t > 0.5)
        yd[0] = std::numeric_limits<double>::quiet_NaN();
    return 0;
}

TEST_F(Grk4t, NanErrorRejectsAndTheStepSizeStaysFinite)
{
    OdeProblem p = linearProblem();
    p.f = nanAfterHalf;
    Grk4tRunner r(p, 1e-6, 1e-9, true);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, -6); // T + H/10 = T before the step limit
    EXPECT_LT(r.t, 0.6);
    EXPECT_TRUE(std::isfinite(r.y[0]));
    EXPECT_TRUE(std::isfinite(slot(r.rinfo, rinfoNextStep)));
    EXPECT_GT(r.rejected(), 0);
}

// More than 500 steps in one call: IDID -1, and the next call goes on.
TEST_F(Grk4t, StepLimitOfOneCall)
{
    Grk4tRunner r(oscillatorProblem(), 1e-10, 1e-12, false);
    slot(r.info, infoMaxStep) = 1;
    slot(r.rinfo, rinfoMaxStep) = 1e-3; // HMAX
    ASSERT_EQ(r.call(10), 0);
    EXPECT_EQ(r.idid, -1);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_NEAR(r.t, 501 * 1e-3, 1e-9);
    slot(r.info, infoStart) = 1;
    ASSERT_EQ(r.call(10), 0);
    EXPECT_EQ(r.idid, -1);
    EXPECT_NEAR(r.t, 2 * 501 * 1e-3, 1e-9);
}

// y' = c y with JAC exactly c and H0 with 1/(gamma H0) = c: the first
// iteration matrix is singular and the step is retried with 0.75 of it.
const double kSingularH0 = 0.01;
const double kSingularC = 1 / (0.231 * kSingularH0);
int32_t growth(IntegratorControl*, const double*, const double* y, double* yd, double*, int32_t*)
{
    yd[0] = kSingularC * y[0];
    return 0;
}
int32_t growthJac(IntegratorControl*, const double*, const double*, double* pd, const int32_t*, double*,
                  int32_t*)
{
    pd[0] = kSingularC;
    return 0;
}

TEST_F(Grk4t, SingularIterationMatrixRetriesWithAShorterStep)
{
    const OdeProblem p{"growth", 1, 0, 0.05, {1}, growth, growthJac, {std::exp(kSingularC * 0.05)}};
    Grk4tRunner r(p, 1e-6, 1e-9, true);
    slot(r.info, infoEveryStep) = 1;
    slot(r.info, infoInitialStep) = 1;
    slot(r.rinfo, rinfoInitialStep) = kSingularH0;
    ASSERT_EQ(r.call(p.tend), 0);
    ASSERT_EQ(r.idid, 1);
    EXPECT_LE(slot(r.rinfo, rinfoLastStep), 0.75 * kSingularH0);
    EXPECT_GE(r.factorisations(), 2);
    slot(r.info, infoEveryStep) = 0;
    EXPECT_EQ(r.integrateTo(p.tend), 2);
    EXPECT_LT(scaledError(r.y, p.yend, 1e-6, 1e-9), 50);
}

// A failing F or JAC: status 1, infoStart as it was.
int32_t failingAtOne(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                     int32_t* ip)
{
    linear2(c, t, y, yd, rp, ip);
    return *t > 1 ? 1 : 0;
}
int32_t failingJac(IntegratorControl*, const double*, const double*, double*, const int32_t*, double*,
                   int32_t*)
{
    return 1;
}

TEST_F(Grk4t, FailingCallbacksEndTheCall)
{
    OdeProblem p = linearProblem();
    p.f = failingAtOne;
    Grk4tRunner r(p, 1e-6, 1e-9, true);
    EXPECT_EQ(r.call(3), 1);
    EXPECT_EQ(slot(r.info, infoStart), 0);
    EXPECT_LE(r.t, 1.0 + 1);
    OdeProblem q = linearProblem();
    q.jac = failingJac;
    Grk4tRunner s(q, 1e-6, 1e-9, true);
    EXPECT_EQ(s.call(3), 1);
    EXPECT_EQ(slot(s.info, infoStart), 0);
    EXPECT_TRUE(messages().empty());
}

// ---------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------

struct RefusalCase {
    const char* what;
    std::function<void(Grk4tRunner&)> spoil;
    double tout;
    int32_t message;
};

TEST_F(Grk4t, RefusalsPrintTheirMessageAndLeaveInfo1)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<RefusalCase> cases = {
        {"infoStart = -1", [](Grk4tRunner& r) { slot(r.info, infoStart) = -1; }, 1, 21},
        {"infoEveryStep = 2", [](Grk4tRunner& r) { slot(r.info, infoEveryStep) = 2; }, 1, 1},
        {"infoStepEvents = -1", [](Grk4tRunner& r) { slot(r.info, infoStepEvents) = -1; }, 1, 1},
        {"NEQ = 0", [](Grk4tRunner& r) { r.neq = 0; }, 1, 2},
        {"LDUM short", [](Grk4tRunner& r) { --r.ldum; }, 1, 4},
        {"LIDUM short", [](Grk4tRunner& r) { --r.lidum; }, 1, 5},
        {"RTOL < 0", [](Grk4tRunner& r) { r.rtol[1] = -1e-6; }, 1, 6},
        {"ATOL < 0", [](Grk4tRunner& r) { r.atol[0] = -1; }, 1, 7},
        {"both zero", [](Grk4tRunner& r) { r.rtol[1] = r.atol[1] = 0; }, 1, 13},
        {"continuation before a first call", [](Grk4tRunner& r) { slot(r.info, infoStart) = 1; }, 1, 28},
        {"TSTOP before TOUT",
         [](Grk4tRunner& r) {
             slot(r.info, infoStopTime) = 1;
             slot(r.rinfo, rinfoTstop) = 0.5;
         },
         1, 9},
        {"HMAX = 0",
         [](Grk4tRunner& r) {
             slot(r.info, infoMaxStep) = 1;
             slot(r.rinfo, rinfoMaxStep) = 0;
         },
         1, 10},
        {"H0 = 0",
         [](Grk4tRunner& r) {
             slot(r.info, infoInitialStep) = 1;
             slot(r.rinfo, rinfoInitialStep) = 0;
         },
         1, 12},
        {"TSTOP behind T on a continuation",
         [](Grk4tRunner& r) {
             r.integrateTo(1);
             slot(r.info, infoStopTime) = 1;
             slot(r.rinfo, rinfoTstop) = 0.2;
         },
         0.5, 15},
        {"T not finite", [nan](Grk4tRunner& r) { r.t = nan; }, 1, 11},
        {"TOUT not finite", [](Grk4tRunner&) {}, nan, 11},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearServices();
        Grk4tRunner r(linearProblem(), 1e-6, 1e-9, true);
        c.spoil(r);
        const int32_t info1 = slot(r.info, infoStart);
        EXPECT_EQ(r.call(c.tout), 1);
        ASSERT_EQ(messages().size(), 1u) << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.message);
        EXPECT_EQ(slot(r.info, infoStart), info1);
    }
}

TEST_F(Grk4t, MessageValues)
{
    Grk4tRunner r(linearProblem(), 1e-6, 1e-9, true);
    r.ldum = 10;
    EXPECT_EQ(r.call(1), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].integers[0], 2 * 2 * 5 + 3);
    EXPECT_EQ(messages()[0].integers[1], 10);
    // A length that does not fit 32 bits: message 4 with the largest
    // 32-bit count, before the work array is touched.
    clearServices();
    Grk4tRunner big(linearProblem(), 1e-6, 1e-9, true);
    big.neq = 40000; // 2n(n + 3) + 3 > 2^31
    big.ldum = big.lidum = INT32_MAX;
    EXPECT_EQ(big.call(1), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 4);
    EXPECT_EQ(messages()[0].integers[0], INT32_MAX);
    // A reversed direction on a continuation call: message 27 with TOUT.
    clearServices();
    Grk4tRunner s(linearProblem(), 1e-6, 1e-9, true);
    ASSERT_EQ(s.integrateTo(1), 2);
    EXPECT_EQ(s.call(0.5), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 27);
    EXPECT_EQ(messages()[0].reals[0], 0.5);
    EXPECT_EQ(slot(s.info, infoStart), 1);
}

} // namespace
