// ODASSL driven directly: overdetermined mechanical systems (the pendulum with
// position and velocity constraints, the driven slider crank), the square
// case NEQ = NY against DASSL, row equilibration, root finding through
// odasslrt_, the failure returns and the messages for bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "integrators/dassl/dassl.h"
#include "integrators/odassl/odassl_impl.h"
#include "tests/integrators/dassl_problems.h"
#include "tests/integrators/odassl_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace odassl_test;
using namespace integrator_test;

namespace {

// The recorded messages are shared between tests, so they are cleared on both sides of each one.
// Checks such as "exactly one message" rely on starting from an empty record.
class Odassl : public ::testing::Test {
protected:
    void SetUp() override { clearServices(); }
    void TearDown() override { clearServices(); }
};

// The start is the pendulum at rest in (1, 0), with gravity as the only nonzero rate, so Y and
// YPRIME agree at T = 0. NEQ = 6 adds two constraint rows to the four differential equations; NEQ
// = 4 leaves the bare ODE, with the same four unknowns.
OdasslRunner pendulumRunner(int32_t neq, double rtol, double atol)
{
    return OdasslRunner(pendulum, neq, 4, {1, 0, 0, 0}, {0, 0, 0, -kGravity}, rtol, atol);
}

// ---------------------------------------------------------------------------
// Mechanical systems
// ---------------------------------------------------------------------------

// The constraints hold at every output point to within the tolerance, and
// the energy is kept, while the same ODE without them (NEQ = NY) drifts.
TEST_F(Odassl, PendulumKeepsPositionAndVelocityConstraints)
{
    const double rtol = 1e-6, atol = 1e-6;
    OdasslRunner r = pendulumRunner(6, rtol, atol);
    OdasslRunner free = pendulumRunner(4, rtol, atol);
    double worstPos = 0, worstVel = 0, worstEnergy = 0, freeDrift = 0;
    for (int32_t k = 1; k <= 40; ++k) {
        const double tout = 0.5 * k;
        // Result 3 means that the solver stepped past TOUT and interpolated back, so the
        // constraints below are measured on interpolated values and not just at the solver's own
        // step points.
        ASSERT_EQ(r.integrateTo(tout), 3) << messageNumbers();
        ASSERT_EQ(free.integrateTo(tout), 3);
        EXPECT_DOUBLE_EQ(r.t, tout);
        // Marks the next call as a continuation for both runners, which keeps their step size,
        // order and history across the 40 output points.
        slot(r.info, infoStart) = slot(free.info, infoStart) = 1;
        worstPos = std::max(worstPos, std::fabs(pendulumPosition(r.y.data())));
        worstVel = std::max(worstVel, std::fabs(pendulumVelocity(r.y.data())));
        // The motion starts at rest at height 0, so the exact energy stays 0 and the absolute
        // value is itself the drift.
        worstEnergy = std::max(worstEnergy, std::fabs(pendulumEnergy(r.y.data())));
        freeDrift = std::max(freeDrift, std::fabs(pendulumPosition(free.y.data())));
    }
    EXPECT_LT(worstPos, 10 * rtol);
    EXPECT_LT(worstVel, 100 * rtol);
    EXPECT_LT(worstEnergy, 1e-2);
    // Shows that the small residual comes from the constraint rows and not from the ODE being
    // easy: without them the position error must be more than ten times larger.
    EXPECT_GT(freeDrift, 10 * worstPos) << "the constraints should matter";
    EXPECT_GT(r.steps(), 50);
    EXPECT_GT(r.jacobians(), 0);
    EXPECT_GT(r.residuals(), r.steps());
    EXPECT_EQ(slot(r.istat, istatFunctionCalls), r.residuals());
}

// A loose run agrees with a tight one; both keep the constraints.
TEST_F(Odassl, PendulumConvergesWithTolerance)
{
    // The reference is a thousand times tighter than the tightest run compared with it (1e-11
    // against 1e-8), so its own error does not count in the differences.
    OdasslRunner ref = pendulumRunner(6, 1e-11, 1e-11);
    ASSERT_EQ(ref.integrateTo(3), 3);
    for (const double tol : {1e-4, 1e-6, 1e-8}) {
        OdasslRunner r = pendulumRunner(6, tol, tol);
        ASSERT_EQ(r.integrateTo(3), 3) << tol;
        double err = 0;
        for (int32_t i = 0; i < 4; ++i)
            err = std::max(err, std::fabs(r.y[i] - ref.y[i]));
        // The allowed error scales with the tolerance, from 0.2 at 1e-4 down to 2e-5 at 1e-8, so a
        // run that stops improving with the tolerance fails here.
        EXPECT_LT(err, 2000 * tol) << tol;
        EXPECT_LT(std::fabs(pendulumPosition(r.y.data())), 10 * tol) << tol;
    }
}

// Five equations for three unknowns, compared with the closed-form motion at 20 points up to T =
// 10. The closure check needs no reference solution: the crank and the rod must give the same
// height at their common joint.
TEST_F(Odassl, SliderCrankFollowsTheMechanism)
{
    for (const double tol : {1e-5, 1e-8}) {
        OdasslRunner r(sliderCrank, 5, 3, sliderCrankExact(0), sliderCrankExactRates(0), tol, tol);
        double worst = 0, closure = 0;
        for (int32_t k = 1; k <= 20; ++k) {
            ASSERT_EQ(r.integrateTo(0.5 * k), 3) << messageNumbers();
            slot(r.info, infoStart) = 1;
            const std::vector<double> exact = sliderCrankExact(0.5 * k);
            for (int32_t i = 0; i < 3; ++i)
                worst = std::max(worst, std::fabs(r.y[i] - exact[i]));
            closure = std::max(closure, std::fabs(kCrank * std::sin(r.y[0]) - kRod * std::sin(r.y[1])));
        }
        EXPECT_LT(worst, 100 * tol) << tol;
        EXPECT_LT(closure, 10 * tol) << tol;
    }
}

// NEQ = NY: no constraint rows; the result agrees with DASSL on the same
// residual.
TEST_F(Odassl, SquareSystemAgreesWithDassl)
{
    // With NEQ = NY the two solvers get the same residual and tolerances. The result is checked
    // against the stored end values first and then against DASSL's, so an error common to both
    // solvers would still show. The weights 1e-4 and 1e-7 are much looser than the tolerances 1e-7
    // and 1e-9.
    const dassl_test::Problem p = dassl_test::hiresProblem();
    OdasslRunner r(p.res, p.neq, p.neq, p.y0, p.yp0, 1e-7, 1e-9);
    dassl_test::Runner d(p, 1e-7, 1e-9);
    ASSERT_EQ(r.integrateTo(p.tend), 3) << messageNumbers();
    ASSERT_EQ(d.integrateAcross(p.tend), 3);
    EXPECT_LT(dassl_test::scaledError(r.y, p.yend, 1e-4, 1e-7), 1);
    EXPECT_LT(dassl_test::scaledError(r.y, d.y, 1e-4, 1e-7), 1);
}

// ---------------------------------------------------------------------------
// Row equilibration
// ---------------------------------------------------------------------------

// A constraint row scaled by a large factor: equilibrating the rows named
// by istatEquilibrateFirst..istatEquilibrateLast gives the same solution as the unscaled problem.
TEST_F(Odassl, EquilibratedRowsGiveTheUnscaledSolution)
{
    OdasslRunner plain = pendulumRunner(6, 1e-7, 1e-7);
    ASSERT_EQ(plain.integrateTo(2), 3);
    struct Case {
        int32_t first, last;
    };
    // The ranges are inclusive and count rows from 1: the constraint rows alone, all rows, and a
    // range that mixes differential and constraint rows. Each contains the scaled row 5.
    for (const Case c : {Case{5, 6}, Case{1, 6}, Case{3, 5}}) {
        OdasslRunner r = pendulumRunner(6, 1e-7, 1e-7);
        // Multiplying an equation by 1e8 does not move its zeros, so the solution must stay the
        // same; only the matrix of the corrector becomes badly scaled.
        r.rpar[0] = 1e8;
        slot(r.info, infoEquilibrate) = 1;
        slot(r.istat, istatEquilibrateFirst) = c.first;
        slot(r.istat, istatEquilibrateLast) = c.last;
        ASSERT_EQ(r.integrateTo(2), 3) << c.first << ".." << c.last;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(r.y[i], plain.y[i], 1e-4) << c.first << ".." << c.last << " component " << i;
        EXPECT_LT(std::fabs(pendulumPosition(r.y.data())), 1e-6);
        // The row norms sit behind F, Gc and Ht in WM: row 5's is the scaled one.
        const int64_t wm = 40 + 6 + 8 * 4;
        // For NEQ = 6 and NY = 4, WM starts at index 78 and the row norms 38 entries later at 116,
        // so row 5 is at index 120. The offsets are written out for these sizes and must follow
        // any change of NEQ, NY or the layout.
        const double rowNorm5 = r.dum[static_cast<size_t>(wm + 6 + 16 + 2 * 2 * 4 + 4)];
        if (c.first <= 5 && c.last >= 5) {
            EXPECT_GT(rowNorm5, 1e7);
        }
    }
}

// A constraint row that is identically zero: the equilibration finds a row
// norm below the roundoff; two singular matrices in a row retry with H/4,
// the third ends the step with IDID -8.
int32_t zeroConstraintRow(IntegratorControl* c, const double* t, const double* y, const double* yp,
                          double* delta, int32_t* ires, double* rpar, int32_t* ipar)
{
    pendulum(c, t, y, yp, delta, ires, rpar, ipar);
    // The row is zero for every Y and YPRIME, so its derivatives vanish as well. The matrix is
    // singular at any step size, and reducing H cannot help.
    delta[5] = 0;
    return 0;
}

TEST_F(Odassl, ZeroRowIsSingularThirdTimeEnds)
{
    // Runs once with the equilibration, which meets the zero row norm, and once without it, where
    // the singularity has to be found in another way. Both must end alike.
    for (const int32_t equilibrate : {1, 0}) {
        clearServices();
        OdasslRunner r(zeroConstraintRow, 6, 4, {1, 0, 0, 0}, {0, 0, 0, -kGravity}, 1e-6, 1e-6);
        slot(r.info, infoEquilibrate) = equilibrate;
        slot(r.istat, istatEquilibrateFirst) = 1;
        slot(r.istat, istatEquilibrateLast) = 6;
        // A failed integration still returns 0 and reports its reason in IDID; the return value 1
        // is kept for refused arguments and prints a message.
        ASSERT_EQ(r.call(1), 0) << messageNumbers();
        EXPECT_EQ(r.idid, ididSingularMatrix) << equilibrate;
        EXPECT_EQ(slot(r.info, infoStart), -1);
        // One Jacobian for each attempt: at H, at H/4 and at H/16. No step is accepted, so T stays
        // at its start.
        EXPECT_EQ(r.jacobians(), 3);
        EXPECT_EQ(slot(r.istat, istatCorrectorFailures),
                  3); // every singular matrix counts as a corrector failure
        EXPECT_EQ(r.steps(), 0);
        EXPECT_EQ(r.t, 0);
        // The count outlives the call in the solver's shared area, which is why the next test runs
        // two problems one after the other.
        EXPECT_EQ(odasslArea().consecutiveSingularCount, 3);
    }
}

// The count of singular matrices in a row belongs to a problem: a new one
// after a -8 again retries twice before it gives up.
TEST_F(Odassl, NewProblemStartsWithoutSingularMatrices)
{
    // The second run starts after the first has left a count of 3. Three Jacobians again prove
    // that the count was reset; a count carried over would cut the retries short.
    for (int32_t run = 0; run < 2; ++run) {
        OdasslRunner r(zeroConstraintRow, 6, 4, {1, 0, 0, 0}, {0, 0, 0, -kGravity}, 1e-6, 1e-6);
        ASSERT_EQ(r.call(1), 0);
        EXPECT_EQ(r.idid, ididSingularMatrix) << run;
        EXPECT_EQ(r.jacobians(), 3) << run;
    }
}

// ---------------------------------------------------------------------------
// Root finding
// ---------------------------------------------------------------------------

int32_t pendulumX(IntegratorControl*, const double*, const double* y, double* gout, double*, int32_t*)
{
    gout[0] = y[0];
    // On the unit circle y[1] is at least -1, so this function stays between about 1 and 3 and its
    // jroot entry must remain 0.
    gout[1] = y[1] + 2; // never zero
    return 0;
}

TEST_F(Odassl, RootAtQuarterPeriodThroughOdasslrt)
{
    OdasslRunner r(pendulum, 6, 4, {1, 0, 0, 0}, {0, 0, 0, -kGravity}, 1e-8, 1e-8, 2);
    r.g = pendulumX;
    // Result 4 reports a root, and T and Y are then those of the crossing and not of TOUT.
    ASSERT_EQ(r.integrateTo(2), 4) << messageNumbers();
    EXPECT_NEAR(r.t, pendulumQuarterPeriod(), 1e-5);
    EXPECT_EQ(r.jroot[0], 1);
    EXPECT_EQ(r.jroot[1], 0);
    EXPECT_NEAR(r.y[0], 0, 1e-6);
    EXPECT_NEAR(r.y[1], -1, 1e-6);
    EXPECT_GT(slot(r.istat, istatIndicatorCalls), 0); // indicator evaluations
    // Continue to the next crossing, half a period later.
    slot(r.info, infoStart) = 1;
    // TOUT is the same as before, but the search must leave the root just found and go on to the
    // next. There x rises through zero where it fell the first time, and jroot is 1 in both
    // directions.
    ASSERT_EQ(r.integrateTo(2), 4);
    EXPECT_NEAR(r.t, 3 * pendulumQuarterPeriod(), 1e-4);
    EXPECT_EQ(r.jroot[0], 1);
    slot(r.info, infoStart) = 1;
    const double first = r.t;
    // This TOUT lies well before the next crossing, so the call has to end with 3; a 4 would mean
    // that the old root was reported again.
    ASSERT_EQ(r.integrateTo(first + 0.1), 3);
    EXPECT_NEAR(r.t, first + 0.1, 1e-12);
}

// With NG = 0, odasslrt_ integrates like RPDAC1 on its longer layout.
TEST_F(Odassl, NoIndicatorFunctionsLikeRpdac1)
{
    OdasslRunner a = pendulumRunner(6, 1e-6, 1e-6);
    OdasslRunner b = pendulumRunner(6, 1e-6, 1e-6);
    // The flag is set before the length is computed, so that the length fits the root-finding
    // entry. LDUM and the array must grow together, as the solver relies on LDUM for the space it
    // may use.
    b.withRoots = true;
    b.ldum = b.requiredLdum(5);
    b.dum.assign(static_cast<size_t>(b.ldum), 0.0);
    ASSERT_EQ(a.integrateTo(1), 3);
    ASSERT_EQ(b.integrateTo(1), 3) << messageNumbers();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(a.y[i], b.y[i]);
    EXPECT_EQ(a.steps(), b.steps());
}

// ---------------------------------------------------------------------------
// Returns and failures
// ---------------------------------------------------------------------------

int32_t failOnce(IntegratorControl* c, const double* t, const double* y, const double* yp, double* delta,
                 int32_t* ires, double* rpar, int32_t* ipar)
{
    pendulum(c, t, y, yp, delta, ires, rpar, ipar);
    // ipar[1] makes the failure happen a single time. A solver that retried with a smaller step
    // would succeed and reach TOUT, so the result below can tell a retry from an immediate end.
    // The failure is passed through ires while the return value stays 0.
    if (*t > 0.3 && ipar[1] == 0) {
        ipar[1] = 1;
        *ires = -1;
    }
    return 0;
}

TEST_F(Odassl, ResidualFailureEndsWithMinus11WithoutRetry)
{
    OdasslRunner r(failOnce, 6, 4, {1, 0, 0, 0}, {0, 0, 0, -kGravity}, 1e-6, 1e-6);
    EXPECT_EQ(r.integrateTo(1), ididResidualMinusTwo);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_LE(r.t, 0.3 + 1e-12);
    EXPECT_EQ(slot(r.istat, istatCorrectorFailures), 1);
    EXPECT_GT(r.t, 0.1); // the failure came at the last accepted step
}

TEST_F(Odassl, IntermediateOutputAndStopTime)
{
    OdasslRunner r = pendulumRunner(6, 1e-6, 1e-6);
    slot(r.info, infoEveryStep) = 1;
    slot(r.info, infoStopTime) = 1;
    // TSTOP equals TOUT, so the solver may not step beyond the output point and interpolate back.
    slot(r.rinfo, rinfoTstop) = 0.25;
    double last = 0;
    int32_t steps = 0;
    for (;;) {
        ASSERT_EQ(r.call(0.25), 0) << messageNumbers();
        EXPECT_LE(r.dum[3], 0.25); // TN never passes TSTOP
        ASSERT_GE(r.idid, 1);
        EXPECT_GT(r.t, last);
        EXPECT_LE(r.t, 0.25);
        last = r.t;
        slot(r.info, infoStart) = 1;
        // Either code for reaching the end is accepted; before that, each return must be a single
        // step with IDID 1.
        if (r.idid == 2 || r.idid == 3)
            break;
        ASSERT_EQ(r.idid, 1);
        // Bounds the loop, so a solver that never reaches TOUT fails the test instead of hanging
        // it.
        ASSERT_LT(++steps, 1000);
    }
    EXPECT_DOUBLE_EQ(r.t, 0.25);
    EXPECT_LT(std::fabs(pendulumPosition(r.y.data())), 1e-5);
    EXPECT_EQ(slot(r.rinfo, rinfoTime), r.dum[3]); // TN
}

TEST_F(Odassl, StepBudgetPerCallAndContinuation)
{
    // The tolerance is tight enough that neither call reaches T = 20. Each call may take 500
    // steps, and the counter runs on over a continuation, hence 500 and then 1000.
    OdasslRunner r = pendulumRunner(6, 1e-10, 1e-10);
    ASSERT_EQ(r.call(20), 0);
    EXPECT_EQ(r.idid, ididTooMuchWork);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_EQ(r.steps(), 500);
    // The solver leaves -1 after an interruption, and a call with -1 is refused with message 21.
    // The caller must set 1 to go on.
    slot(r.info, infoStart) = 1;
    ASSERT_EQ(r.call(20), 0);
    EXPECT_EQ(r.steps(), 1000);
}

int32_t stepEventResidual(IntegratorControl* c, const double* t, const double* y, const double* yp,
                          double* delta, int32_t* ires, double* rpar, int32_t* ipar)
{
    // The residual is called here as a question, so delta is not filled. Clearing the flag answers
    // "no event"; leaving it at 1 answers "event". ipar[2] counts the queries, and only the third
    // one reports an event.
    if (c->stepEventQuery == 1) {
        if (++ipar[2] == 3)
            return 0; // pending: leaves the flag at 1
        c->stepEventQuery = 0;
        return 0;
    }
    return pendulum(c, t, y, yp, delta, ires, rpar, ipar);
}

TEST_F(Odassl, StepEventQueryReturnsFive)
{
    OdasslRunner r(stepEventResidual, 6, 4, {1, 0, 0, 0}, {0, 0, 0, -kGravity}, 1e-6, 1e-6);
    slot(r.info, infoStepEvents) = 1;
    ASSERT_EQ(r.call(2), 0) << messageNumbers();
    EXPECT_EQ(r.idid, ididStepEvent);
    // One query follows each accepted step, so the third query belongs to step 3.
    EXPECT_EQ(r.steps(), 3);
    EXPECT_EQ(r.t, r.dum[3]); // before the next step: at TN
    EXPECT_EQ(r.ipar[2], 3);
    // After the continuation the count goes on from 4, so no further event is reported and the
    // call runs through to TOUT.
    slot(r.info, infoStart) = 1;
    ASSERT_EQ(r.call(2), 0);
    EXPECT_EQ(r.idid, ididToutReached);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

struct MessageCase {
    const char* what;
    void (*arrange)(OdasslRunner&);
    // The expected message number. The next field is the first integer printed with it, and 0
    // there means that it is not compared.
    int32_t number;
    int32_t firstInteger;
};

// Each entry spoils one argument of a valid pendulum with NEQ = 6 and NY = 4. Message 37 shows NEQ
// first, so NY = 0 expects 6. The short LDUM is 125, and message 4 shows the needed length 40 + 6
// + 32 + 48 = 126.
const MessageCase kMessageCases[] = {
    {"infoStart = -1", [](OdasslRunner& r) { slot(r.info, infoStart) = -1; }, 21, 0},
    {"infoStart = 2", [](OdasslRunner& r) { slot(r.info, infoStart) = 2; }, 1, 0},
    {"infoEquilibrate = 2", [](OdasslRunner& r) { slot(r.info, infoEquilibrate) = 2; }, 1, 0},
    {"infoStepEvents = 3", [](OdasslRunner& r) { slot(r.info, infoStepEvents) = 3; }, 1, 0},
    {"NEQ < NY", [](OdasslRunner& r) { r.neq = 3; }, 37, 3},
    {"NY = 0", [](OdasslRunner& r) { r.ny = 0; }, 37, 6},
    {"NEQ = 0", [](OdasslRunner& r) { r.neq = 0; }, 37, 0},
    {"MAXORD 6",
     [](OdasslRunner& r) {
         slot(r.info, infoMaxOrder) = 1;
         slot(r.istat, istatMaxOrder) = 6;
     },
     3, 6},
    {"first row 0",
     [](OdasslRunner& r) {
         // Rows count from 1, so a first row of 0 is already out of range.
         slot(r.info, infoEquilibrate) = 1;
         slot(r.istat, istatEquilibrateFirst) = 0;
         slot(r.istat, istatEquilibrateLast) = 6;
     },
     16, 0},
    {"last row past NEQ shows the first",
     [](OdasslRunner& r) {
         slot(r.info, infoEquilibrate) = 1;
         slot(r.istat, istatEquilibrateFirst) = 2;
         slot(r.istat, istatEquilibrateLast) = 7;
     },
     16, 2},
    {"last row before first",
     [](OdasslRunner& r) {
         // Both rows lie within 1..6 and only their order is wrong, which has its own message, 17,
         // showing the last row.
         slot(r.info, infoEquilibrate) = 1;
         slot(r.istat, istatEquilibrateFirst) = 4;
         slot(r.istat, istatEquilibrateLast) = 3;
     },
     17, 3},
    {"LDUM short", [](OdasslRunner& r) { r.ldum = r.requiredLdum(5) - 1; }, 4, 40 + 6 + 8 * 4 + 48},
    {"LIDUM short", [](OdasslRunner& r) { r.lidum = 27; }, 5, 28},
    {"T = TOUT", [](OdasslRunner& r) { r.t = 1; }, 18, 0},
    {"HMAX 0",
     [](OdasslRunner& r) {
         slot(r.info, infoMaxStep) = 1;
         slot(r.rinfo, rinfoMaxStep) = 0;
     },
     10, 0},
    {"RTOL < 0", [](OdasslRunner& r) { r.rtol[3] = -1; }, 6, 0},
    {"all tolerances 0",
     [](OdasslRunner& r) {
         // Both arrays have to be cleared: a zero in just one of them still leaves a usable error
         // weight.
         std::fill(r.rtol.begin(), r.rtol.end(), 0.0);
         std::fill(r.atol.begin(), r.atol.end(), 0.0);
     },
     8, 0},
};

TEST_F(Odassl, RefusedArguments)
{
    for (const MessageCase& c : kMessageCases) {
        clearServices();
        // A fresh runner for every case, since arrange changes it and the refusal itself sets
        // infoStart to -1.
        OdasslRunner r = pendulumRunner(6, 1e-6, 1e-6);
        c.arrange(r);
        EXPECT_EQ(r.call(1), 1) << c.what;
        ASSERT_EQ(messages().size(), 1u) << c.what << ": " << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.number) << c.what;
        if (c.firstInteger != 0) {
            EXPECT_EQ(messages()[0].integers[0], c.firstInteger) << c.what;
        }
        EXPECT_EQ(slot(r.info, infoStart), -1) << c.what;
    }
}

TEST_F(Odassl, RootEntryRefusals)
{
    struct Case {
        int32_t ng, jcross, number;
    };
    for (const Case c : {Case{-1, 0, 19}, Case{1, 2, 23}}) {
        clearServices();
        OdasslRunner r(pendulum, 6, 4, {1, 0, 0, 0}, {0, 0, 0, -kGravity}, 1e-6, 1e-6, 1);
        r.g = pendulumX;
        // The runner is built for one root function so that jcross has an entry to write; NG is
        // overwritten only afterwards. NG = -1 gives message 19 and a crossing direction of 2
        // gives message 23.
        r.ng = c.ng;
        r.jcross[0] = c.jcross;
        EXPECT_EQ(r.call(1), 1);
        ASSERT_EQ(messages().size(), 1u) << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.number);
    }
}

} // namespace
