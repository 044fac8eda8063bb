// MEXX driven directly: the pendulum and Andrews' squeezing mechanism with
// and without position constraints against reference solutions, the
// constraint residuals after the projection, order and step control at
// every maximum order, the analytic Jacobian, an unconstrained system, the
// output modes, step events, the failure returns (singular matrices, a
// projection that does not converge, NaN errors, the step limit, callback
// failures, a step size below the resolution of T) and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "integrators/mexx/mexx_impl.h"
#include "tests/integrators/mexx_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace mexx_test;
using namespace integrator_test;

namespace {

class Mexx : public ::testing::Test {
protected:
    void SetUp() override { clearServices(); }
    void TearDown() override { clearServices(); }
};

double positionError(const MexxRunner& r, const std::vector<double>& reference)
{
    double worst = 0;
    for (size_t i = 0; i < reference.size(); ++i)
        worst = std::max(worst, std::fabs(r.y[i] - reference[i]) / (1 + std::fabs(reference[i])));
    return worst;
}

// ---------------------------------------------------------------------------
// Constrained systems
// ---------------------------------------------------------------------------

struct SystemCase {
    MexxCase (*make)();
    bool positionConstraints;
    double tol;
    double allowed;  // allowed relative error of the positions
    double residual; // allowed constraint residual at the end
};

class MexxSystems : public Mexx, public ::testing::WithParamInterface<SystemCase> {};

MexxCase pendulum3() { return pendulumCase(3); }

TEST_P(MexxSystems, ReachReferenceOnTheConstraints)
{
    const SystemCase& c = GetParam();
    const MexxCase m = c.make();
    MexxRunner r(m, c.tol, c.tol, c.positionConstraints);
    ASSERT_EQ(r.integrateTo(m.tend), 2) << m.name << " " << messageNumbers();
    EXPECT_EQ(r.t, m.tend);
    EXPECT_LT(positionError(r, m.qend), c.allowed) << m.name;
    // The velocity constraints hold after every projection; the position
    // constraints as well when they are projected, else they drift a little.
    const double residual = constraintResidual(r, m.dims.npc);
    EXPECT_LT(residual, c.residual) << m.name;
    EXPECT_GT(r.steps(), 0);
    EXPECT_GE(r.jacobians(), 2); // the initial projection and one per accepted step
    EXPECT_GE(slot(r.istat, istatOrderUsed), 2);
    EXPECT_TRUE(messages().empty()) << messageNumbers();
}

INSTANTIATE_TEST_SUITE_P(Problems, MexxSystems,
                         ::testing::Values(SystemCase{pendulum3, true, 1e-6, 1e-5, 1e-6},
                                           SystemCase{pendulum3, false, 1e-6, 1e-5, 1e-4},
                                           SystemCase{pendulum3, true, 1e-9, 1e-8, 1e-9},
                                           SystemCase{pendulum3, false, 1e-9, 1e-8, 1e-7},
                                           SystemCase{andrewsCase, true, 1e-6, 1e-4, 1e-6},
                                           SystemCase{andrewsCase, false, 1e-6, 1e-4, 1e-4}));

// The velocity constraint is met within the projection tolerance after
// every accepted step, and the multipliers stay those of the pendulum
// (lambda = |v|^2 - p2 on the constraints).
TEST_F(Mexx, EveryStepEndsOnTheConstraints)
{
    const MexxCase m = pendulumCase(3);
    MexxRunner r(m, 1e-7, 1e-7, true);
    slot(r.info, infoEveryStep) = 1;
    int32_t steps = 0;
    while (r.call(m.tend) == 0 && r.idid == 1) {
        ++steps;
        EXPECT_LT(constraintResidual(r, 1), 1e-7) << r.t;
        const double lambda = r.y[2] * r.y[2] + r.y[3] * r.y[3] - r.y[1];
        EXPECT_NEAR(r.y[4], lambda, 1e-4) << r.t;
        // YPRIME is f at the new point.
        EXPECT_NEAR(r.yprime[0], r.y[2], 1e-6);
    }
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(r.t, m.tend);
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps + 1, r.steps());
    EXPECT_GE(r.jacobians(), steps + 2);
}

// Order and step control with every maximum order: the table has
// maxOrder/2 rows (2 to 12), the orders used stay within it and the result
// within tolerance.
TEST_F(Mexx, EveryMaximumOrder)
{
    const MexxCase m = pendulumCase(2);
    for (int32_t maxOrder = 1; maxOrder <= 26; ++maxOrder) {
        SCOPED_TRACE(maxOrder);
        clearServices();
        MexxRunner r(m, 1e-6, 1e-6, true, maxOrder);
        const int32_t km = mexxTableRows(true, maxOrder);
        slot(r.info, infoEveryStep) = 1;
        int32_t highest = 0;
        while (r.call(m.tend) == 0 && r.idid == 1) {
            highest = std::max(highest, slot(r.istat, istatOrderUsed));
            EXPECT_LE(slot(r.istat, istatOrderUsed), 2 * km);
            EXPECT_LE(slot(r.istat, istatNextOrder), 2 * (km - 1));
            EXPECT_GE(slot(r.istat, istatNextOrder), 2);
        }
        ASSERT_EQ(r.idid, 2) << messageNumbers();
        EXPECT_LT(positionError(r, m.qend), 1e-4);
        EXPECT_GE(highest, 4);
    }
}

// The table rows: maximum order / 2 within 2..12, 12 without a maximum order.
TEST_F(Mexx, TableRowsAndWorkLength)
{
    const struct {
        bool given;
        int32_t order, rows;
    } cases[] = {{false, 7, 12}, {true, 0, 2},   {true, 1, 2},  {true, 4, 2},
                 {true, 7, 3},   {true, 24, 12}, {true, 30, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(mexxTableRows(c.given, c.order), c.rows) << c.order;
    // KM(2NX+NL) + ND^2 + (NL+NPC)NX + NL^2 + NX + 4ND + 1.
    EXPECT_EQ(mexxRealWorkLength(4, 1, 1, 12), 12 * 9 + 36 + 8 + 1 + 4 + 24 + 1);
}

// The analytic Jacobian gives the same solution as the differences.
int32_t pendulumJac(const int32_t* code, const double*, const double* y, double* pd, const int32_t* nd,
                    double*, int32_t* ipar)
{
    EXPECT_EQ(*code, 7);
    const int32_t n = *nd;
    auto at = [&](int32_t i, int32_t j) -> double& { return pd[(i - 1) + (j - 1) * n]; };
    at(3, 5) = -y[0];
    at(4, 5) = -y[1];
    at(5, 1) = y[2];
    at(5, 2) = y[3];
    at(5, 3) = y[0];
    at(5, 4) = y[1];
    if (ipar[0] > 0) {
        at(6, 1) = y[0];
        at(6, 2) = y[1];
    }
    return 0;
}

TEST_F(Mexx, AnalyticJacobianAgreesWithDifferences)
{
    const MexxCase m = pendulumCase(3);
    for (const bool npc : {true, false}) {
        MexxRunner a(m, 1e-7, 1e-7, npc), d(m, 1e-7, 1e-7, npc);
        slot(a.info, infoJacobian) = 1;
        a.jac = pendulumJac;
        ASSERT_EQ(a.integrateTo(m.tend), 2);
        ASSERT_EQ(d.integrateTo(m.tend), 2);
        EXPECT_LT(positionError(a, m.qend), 1e-6);
        EXPECT_LT(positionError(a, d.y), 1e-6);
        EXPECT_LT(a.evaluations(), d.evaluations() + 1); // no columns by differences
    }
}

// ---------------------------------------------------------------------------
// Without constraints, output modes, events
// ---------------------------------------------------------------------------

// NL = 0, NPC = 0: extrapolated midpoint steps; the projection changes
// nothing but still counts a Jacobian (which has no block to fill) and
// evaluates the model once.  The calls are counted.
int32_t gCalls = 0;
int32_t oscillator(IntegratorControl*, const MexxJob* job, const double*, const double* y, double* out,
                   double*, int32_t*)
{
    ++gCalls;
    if (job->derivatives != 0) {
        out[0] = y[1];
        out[1] = -y[0];
    }
    return 0;
}

MexxCase oscillatorCase()
{
    return {"oscillator", {2, 0, 0}, 0, 10, {0, 1}, oscillator, {std::sin(10.0), std::cos(10.0)}};
}

TEST_F(Mexx, UnconstrainedSystemIsExtrapolatedMidpoint)
{
    const MexxCase m = oscillatorCase();
    MexxRunner r(m, 1e-8, 1e-8, false);
    slot(r.info, infoEveryStep) = 1;
    gCalls = 0;
    int32_t accepted = 0;
    while (r.call(m.tend) == 0 && r.idid == 1)
        ++accepted;
    ASSERT_EQ(r.idid, 2) << messageNumbers();
    ++accepted;
    EXPECT_EQ(r.jacobians(), accepted + 1); // the initial projection, one per step
    EXPECT_EQ(gCalls, r.evaluations());     // no uncounted Jacobian columns
    EXPECT_NEAR(r.y[0], std::sin(10.0), 1e-6);
    EXPECT_NEAR(r.y[1], std::cos(10.0), 1e-6);
    EXPECT_NEAR(r.yprime[0], std::cos(10.0), 1e-6);
    EXPECT_EQ(slot(r.istat, istatCorrectorFailures), 0);
}

TEST_F(Mexx, SingleStepsLandExactlyOnTout)
{
    const MexxCase m = oscillatorCase();
    MexxRunner r(m, 1e-6, 1e-6, false);
    slot(r.info, infoEveryStep) = 1;
    int32_t returns = 0;
    while (r.call(m.tend) == 0 && r.idid == 1) {
        EXPECT_LT(r.t, m.tend);
        ++returns;
    }
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(r.t, m.tend);
    EXPECT_GT(returns, 2);
    // TOUT within 1e-14 of T: no step.
    const int32_t steps = r.steps();
    ASSERT_EQ(r.call(m.tend + 5e-15), 0);
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(r.steps(), steps);
}

// The step-event query: control word 3 is 1 and the model answers there.
int32_t gQueries = 0;
int32_t eventOscillator(IntegratorControl* c, const MexxJob* job, const double* t, const double* y,
                        double* out, double* rp, int32_t* ip)
{
    if (c->stepEventQuery == 1) {
        ++gQueries;
        EXPECT_EQ(c->callerFlag, 0);
        c->stepEventQuery = *t > 2 ? 1 : 0;
        return 0;
    }
    return oscillator(c, job, t, y, out, rp, ip);
}

TEST_F(Mexx, StepEventQueryAfterEveryAcceptedStep)
{
    MexxCase m = oscillatorCase();
    m.f = eventOscillator;
    MexxRunner r(m, 1e-6, 1e-6, false);
    slot(r.info, infoStepEvents) = 1;
    gQueries = 0;
    ASSERT_EQ(r.call(m.tend), 0);
    EXPECT_EQ(r.idid, 5);
    EXPECT_GT(r.t, 2);
    EXPECT_LT(r.t, m.tend);
    EXPECT_GE(gQueries, 2);
    EXPECT_LE(gQueries, r.steps());
}

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------

// The derivatives do not depend on the multiplier: Gv*Fl = 0.
int32_t freeFall(IntegratorControl*, const MexxJob* job, const double*, const double* y, double* out, double*,
                 int32_t* ipar)
{
    if (job->positionConstraints != 0 && ipar[0] > 0)
        out[5] = (y[0] * y[0] + y[1] * y[1] - 1) / 2;
    if (job->derivatives != 0) {
        out[0] = y[2];
        out[1] = y[3];
        out[2] = 0;
        out[3] = -1;
    }
    if (job->velocityConstraints != 0)
        out[4] = y[0] * y[2] + y[1] * y[3];
    return 0;
}

TEST_F(Mexx, SingularMultiplierMatrixEndsWithAMessage)
{
    MexxCase m = pendulumCase(1);
    m.f = freeFall;
    // Without position constraints Gv*Fl is singular; with them the
    // projection matrix [I, (Fl | Gp^T); (Gv; Gp), 0] too.
    for (const bool npc : {false, true}) {
        SCOPED_TRACE(npc);
        clearServices();
        MexxRunner r(m, 1e-6, 1e-6, npc);
        EXPECT_EQ(r.call(m.tend), 1);
        EXPECT_EQ(r.idid, -8);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].number, 38);
        EXPECT_EQ(messages()[0].reals[0], 0.0);
    }
}

// A Jacobian with the wrong sign of Gv sends the projection the wrong way
// from inconsistent velocities: IDID -7, result 0.
int32_t wrongJac(const int32_t* code, const double* t, const double* y, double* pd, const int32_t* nd,
                 double* rp, int32_t* ip)
{
    pendulumJac(code, t, y, pd, nd, rp, ip);
    for (int32_t j = 0; j < 4; ++j)
        pd[4 + j * *nd] = -pd[4 + j * *nd];
    return 0;
}

TEST_F(Mexx, ProjectionThatDivergesIsNotConverged)
{
    MexxCase m = pendulumCase(1);
    m.y0[2] = 0.5; // v not tangential
    m.y0[3] = 0.5;
    MexxRunner r(m, 1e-6, 1e-6, false);
    slot(r.info, infoJacobian) = 1;
    r.jac = wrongJac;
    EXPECT_EQ(r.call(m.tend), 0);
    EXPECT_EQ(r.idid, -7);
    EXPECT_EQ(r.t, 0);
    EXPECT_TRUE(messages().empty());
}

// A velocity constraint that disagrees with the position constraint: every
// step drifts off the position constraint by about 0.05 H, which the
// projection takes back.  While that distance exceeds 10 in the scaled norm
// the step is rejected and H shrinks to 0.45 H.
int32_t driftingPendulum(IntegratorControl* c, const MexxJob* job, const double* t, const double* y,
                         double* out, double* rp, int32_t* ip)
{
    pendulum(c, job, t, y, out, rp, ip);
    if (job->velocityConstraints != 0)
        out[4] -= 0.05;
    return 0;
}

TEST_F(Mexx, LargeProjectionDistanceRejectsTheStep)
{
    MexxCase m = pendulumCase(1);
    m.f = driftingPendulum;
    MexxRunner r(m, 1e-6, 1e-6, true);
    slot(r.info, infoEveryStep) = 1;
    slot(r.info, infoInitialStep) = 1;
    slot(r.rinfo, rinfoInitialStep) = 0.5; // H0
    ASSERT_EQ(r.call(m.tend), 0);
    ASSERT_EQ(r.idid, 1);
    const int32_t rejections = slot(r.istat, istatErrorTestFailures);
    EXPECT_GT(rejections, 3);
    EXPECT_EQ(r.steps(), rejections + 1);
    EXPECT_NEAR(slot(r.rinfo, rinfoLastStep), 0.5 * std::pow(0.45, rejections), 1e-15);
    EXPECT_EQ(r.t, slot(r.rinfo, rinfoLastStep));
}

// Derivatives that turn NaN: no error passes, H is halved in every attempt
// and more than 20 consecutive rejections end the call.
int32_t nanOscillator(IntegratorControl* c, const MexxJob* job, const double* t, const double* y, double* out,
                      double* rp, int32_t* ip)
{
    oscillator(c, job, t, y, out, rp, ip);
    if (job->derivatives != 0 && *t > 1)
        out[0] = std::numeric_limits<double>::quiet_NaN();
    return 0;
}

TEST_F(Mexx, NanErrorsAreRejectedUntilTheRejectionLimit)
{
    MexxCase m = oscillatorCase();
    m.f = nanOscillator;
    MexxRunner r(m, 1e-6, 1e-6, false);
    EXPECT_EQ(r.call(m.tend), 0);
    EXPECT_EQ(r.idid, -6);
    EXPECT_LE(r.t, 1);
    EXPECT_TRUE(std::isfinite(r.y[0]));
    EXPECT_TRUE(std::isfinite(mexxState().h));
    EXPECT_GT(mexxState().h, 0);
}

TEST_F(Mexx, StepLimitOfOneCall)
{
    const MexxCase m = oscillatorCase();
    MexxRunner r(m, 1e-6, 1e-6, false);
    slot(r.info, infoMaxStep) = 1;
    slot(r.rinfo, rinfoMaxStep) = 1e-3;
    ASSERT_EQ(r.call(m.tend), 0);
    EXPECT_EQ(r.idid, -1);
    EXPECT_GT(r.t, 0.4);
    EXPECT_LT(r.t, 0.6);
    ASSERT_EQ(r.call(m.tend), 0); // goes on
    EXPECT_EQ(r.idid, -1);
    EXPECT_GT(r.t, 0.9);
}

// A step size below the resolution of T ends the call with IDID -13 and
// that step size in rinfoNextStep, before any evaluation, on every call.
TEST_F(Mexx, StepThatNoLongerMovesTEndsTheCall)
{
    const MexxCase m = oscillatorCase();
    MexxRunner r(m, 1e-6, 1e-6, false);
    r.t = 1e3;
    slot(r.info, infoInitialStep) = 1;
    slot(r.rinfo, rinfoInitialStep) = 1e-14; // H0 below half the spacing of the doubles near 1000
    for (int32_t call = 0; call < 2; ++call) {
        ASSERT_EQ(r.call(2e3), 0);
        EXPECT_EQ(r.idid, ididStepSizeTooSmall);
        EXPECT_EQ(slot(r.rinfo, rinfoNextStep), 1e-14);
        EXPECT_EQ(r.t, 1e3);
        EXPECT_EQ(slot(r.istat, istatFunctionCalls), 0) << "no evaluations";
        EXPECT_EQ(r.y, m.y0);
    }
}

int32_t failingAfterOne(IntegratorControl* c, const MexxJob* job, const double* t, const double* y,
                        double* out, double* rp, int32_t* ip)
{
    oscillator(c, job, t, y, out, rp, ip);
    return *t > 1 ? 1 : 0;
}

TEST_F(Mexx, CallbackFailureEndsTheIntegration)
{
    MexxCase m = oscillatorCase();
    m.f = failingAfterOne;
    MexxRunner r(m, 1e-6, 1e-6, false);
    EXPECT_EQ(r.call(m.tend), 1);
    EXPECT_EQ(r.idid, -11);
    EXPECT_LE(r.t, 1);
    EXPECT_TRUE(messages().empty());
}

// Tolerances refused on the first call (result 0); a continuation of that
// problem is refused as never set up.
TEST_F(Mexx, RefusedTolerances)
{
    const MexxCase m = oscillatorCase();
    MexxRunner r(m, 1e-13, 1e-6, false);
    EXPECT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, -2);
    EXPECT_EQ(r.call(1), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 28);
    MexxRunner s(m, 1e-6, 0, false);
    EXPECT_EQ(s.call(1), 0);
    EXPECT_EQ(s.idid, -3);
}

struct RefusalCase {
    const char* what;
    std::function<void(MexxRunner&)> spoil;
    double tout;
    int32_t message;
};

TEST_F(Mexx, RefusalsPrintTheirMessage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<RefusalCase> cases = {
        {"infoStart = -1", [](MexxRunner& r) { slot(r.info, infoStart) = -1; }, 1, 1},
        {"infoInline = 2", [](MexxRunner& r) { slot(r.info, infoInline) = 2; }, 1, 1},
        {"NX = 0", [](MexxRunner& r) { r.dims.nx = 0; }, 1, 2},
        {"NL < 0", [](MexxRunner& r) { r.dims.nl = -1; }, 1, 2},
        {"LDUM short", [](MexxRunner& r) { --r.ldum; }, 1, 4},
        {"LIDUM short", [](MexxRunner& r) { --r.lidum; }, 1, 5},
        {"RTOL < 0", [](MexxRunner& r) { r.rtol[3] = -1; }, 1, 6},
        {"ATOL < 0", [](MexxRunner& r) { r.atol[0] = -1; }, 1, 7},
        {"all zero",
         [](MexxRunner& r) {
             for (size_t i = 0; i < r.rtol.size(); ++i)
                 r.rtol[i] = r.atol[i] = 0;
         },
         1, 8},
        {"HMAX < 0",
         [](MexxRunner& r) {
             slot(r.info, infoMaxStep) = 1;
             slot(r.rinfo, rinfoMaxStep) = -1;
         },
         1, 10},
        {"HMAX = 0",
         [](MexxRunner& r) {
             slot(r.info, infoMaxStep) = 1;
             slot(r.rinfo, rinfoMaxStep) = 0;
         },
         1, 10},
        {"TOUT = T", [](MexxRunner&) {}, 0, 11},
        {"TOUT before T", [](MexxRunner&) {}, -1, 11},
        {"TOUT not finite", [](MexxRunner&) {}, nan, 11},
        {"H0 = 0",
         [](MexxRunner& r) {
             slot(r.info, infoInitialStep) = 1;
             slot(r.rinfo, rinfoInitialStep) = 0;
         },
         1, 12},
        {"continuation before a first call", [](MexxRunner& r) { slot(r.info, infoStart) = 1; }, 1, 28},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearServices();
        MexxRunner r(pendulumCase(1), 1e-6, 1e-6, true);
        c.spoil(r);
        r.idid = 77;
        EXPECT_EQ(r.call(c.tout), 1);
        ASSERT_EQ(messages().size(), 1u) << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.message);
        EXPECT_EQ(r.idid, 77); // IDID is not set
    }
    // A length that does not fit 32 bits is refused with message 4 (shown as
    // the largest 32-bit count), before the work array is touched.
    clearServices();
    {
        MexxRunner big(pendulumCase(1), 1e-6, 1e-6, false);
        big.dims.nx = 50000;
        big.ldum = INT32_MAX;
        big.lidum = INT32_MAX;
        EXPECT_EQ(big.call(1), 1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].number, 4);
        EXPECT_EQ(messages()[0].integers[0], INT32_MAX);
    }
    // The values of message 4: needed and actual length.
    clearServices();
    MexxRunner r(pendulumCase(1), 1e-6, 1e-6, true);
    const int32_t need = r.ldum;
    r.ldum = 5;
    EXPECT_EQ(r.call(1), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].integers[0], need);
    EXPECT_EQ(messages()[0].integers[1], 5);
}

} // namespace
