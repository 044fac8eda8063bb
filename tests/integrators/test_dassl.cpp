// DASSL driven directly on small problems: accuracy against known solutions,
// the matrix variants, stop times, step-event queries, failure returns and
// the messages for bad arguments (their texts: tests/simrun/test_dassl_messages.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "integrators/dassl/dassl_impl.h"
#include "integrators/linalg/column_groups.h"
#include "tests/integrators/dassl_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace dassl_test;
using namespace integrator_test;

namespace {

class Dassl : public ::testing::Test {
protected:
    void SetUp() override { clearServices(); }
    void TearDown() override { clearServices(); }
};

// ---------------------------------------------------------------------------
// Accuracy
// ---------------------------------------------------------------------------

struct AccuracyCase {
    Problem (*make)();
    bool useJac;
    double rtol, atol;
    double allowed; // allowed scaled error at the end point
};

class DasslAccuracy : public Dassl, public ::testing::WithParamInterface<AccuracyCase> {};

TEST_P(DasslAccuracy, EndPointWithinTolerance)
{
    const AccuracyCase& c = GetParam();
    Problem p = c.make();
    if (!c.useJac)
        p.jac = nullptr;
    Runner r(p, c.rtol, c.atol);
    slot(r.info, infoJacobian) = c.useJac ? 1 : 0;
    const int32_t idid = r.integrateAcross(p.tend, 20);
    ASSERT_EQ(idid, 3) << p.name << messageNumbers();
    EXPECT_EQ(r.t, p.tend);
    EXPECT_LT(scaledError(r.y, p.yend, c.rtol, c.atol), c.allowed) << p.name;
    EXPECT_GT(r.steps(), 0);
    EXPECT_GT(r.jacobians(), 0);
    EXPECT_TRUE(messages().empty()) << messageNumbers();
}

INSTANTIATE_TEST_SUITE_P(Problems, DasslAccuracy,
                         ::testing::Values(AccuracyCase{robertsonOdeProblem, false, 1e-6, 1e-10, 20},
                                           AccuracyCase{robertsonOdeProblem, true, 1e-8, 1e-12, 20},
                                           AccuracyCase{robertsonDaeProblem, true, 1e-6, 1e-10, 20},
                                           AccuracyCase{vanDerPolProblem, false, 1e-6, 1e-6, 50},
                                           AccuracyCase{linearProblem, false, 1e-6, 1e-8, 10},
                                           AccuracyCase{linearProblem, false, 1e-10, 1e-12, 10}));

// The linear problem at every output point of a grid, by interpolation.
TEST_F(Dassl, LinearProblemInterpolatedOutputs)
{
    Problem p = linearProblem();
    Runner r(p, 1e-7, 1e-9);
    for (int32_t i = 1; i <= 50; ++i) {
        const double tout = 0.1 * i;
        ASSERT_EQ(r.call(tout), 0);
        ASSERT_EQ(r.idid, 3);
        EXPECT_EQ(r.t, tout);
        EXPECT_LT(scaledError(r.y, linear2Exact(tout), 1e-7, 1e-9), 10) << tout;
        // The integration may stand beyond the output point, never behind it.
        EXPECT_GE(slot(r.rinfo, rinfoTime), tout);
        slot(r.info, infoStart) = 1;
    }
    // YPRIME is interpolated too: f(y) within tolerance of y'.
    std::vector<double> d(2);
    int32_t ires = 0;
    const std::vector<double> zero(2, 0.0);
    linear2(nullptr, &r.t, r.y.data(), zero.data(), d.data(), &ires, nullptr, nullptr);
    EXPECT_NEAR(r.yp[0], d[0], 1e-4);
    EXPECT_NEAR(r.yp[1], d[1], 1e-4);
}

// Every matrix variant on the heat equation, whose solution is known.
TEST_F(Dassl, MatrixVariantsOnHeatEquation)
{
    struct Variant {
        const char* name;
        int32_t info5, info6;
    };
    const Variant variants[] = {{"dense differences", 0, 0},
                                {"dense Jacobian", 1, 0},
                                {"band differences", 0, 1},
                                {"band Jacobian", 1, 1}};
    for (const Variant& v : variants) {
        Problem p = heatProblem();
        if (v.info6 == 1 && v.info5 == 1)
            p.jac = heatBandJac;
        Runner r(p, 1e-6, 1e-9);
        slot(r.info, infoJacobian) = v.info5;
        slot(r.info, infoBanded) = v.info6;
        slot(r.istat, istatLowerBand) = 1;
        slot(r.istat, istatUpperBand) = 1;
        ASSERT_EQ(r.integrateTo(p.tend), 3) << v.name << messageNumbers();
        EXPECT_LT(scaledError(r.y, p.yend, 1e-6, 1e-9), 20) << v.name;
        EXPECT_EQ(r.idum[daMTYPE - 1], v.info6 == 0 ? 2 - v.info5 : (v.info5 == 0 ? 5 : 4));
    }
}

int32_t gHeatCalls = 0;
int32_t countingHeat(IntegratorControl* c, const double* t, const double* y, const double* yp, double* delta,
                     int32_t* ires, double* rpar, int32_t* ipar)
{
    ++gHeatCalls;
    return heat(c, t, y, yp, delta, ires, rpar, ipar);
}

// Model column groups: three residual calls per matrix instead of NEQ, same
// result; tables naming a column outside 1..NEQ fall back to the plain method.
TEST_F(Dassl, ColumnGroupsOfTheModel)
{
    struct Result {
        std::vector<double> y;
        int32_t calls, nje;
    };
    const auto run = []() {
        Problem p = heatProblem();
        p.res = countingHeat;
        Runner r(p, 1e-6, 1e-9);
        gHeatCalls = 0;
        EXPECT_EQ(r.integrateTo(p.tend), 3);
        EXPECT_LT(r.residuals(), gHeatCalls); // NRE counts the corrector's calls only
        return Result{r.y, gHeatCalls, r.jacobians()};
    };
    const Result plain = run();

    ColumnGroups& groups = modelColumnGroups();
    groups = ColumnGroups{};
    groups.count = 3;
    groups.rows.assign(3, std::vector<int32_t>(kHeatN, 0));
    for (int32_t grp = 0; grp < 3; ++grp) {
        std::vector<int32_t> cols;
        for (int32_t c = grp + 1; c <= kHeatN; c += 3)
            cols.push_back(c);
        groups.lists.push_back(static_cast<int32_t>(cols.size()));
        groups.lists.insert(groups.lists.end(), cols.begin(), cols.end());
        for (int32_t c : cols)
            for (int32_t row = std::max(1, c - 1); row <= std::min(kHeatN, c + 1); ++row)
                groups.rows[grp][row - 1] = c;
    }
    groups.save.assign(kHeatN, 0.0);
    ASSERT_TRUE(columnGroupsUsable(groups, kHeatN));
    const Result grouped = run();
    // Rows see one perturbed column each, so the matrices are the plain ones.
    EXPECT_EQ(grouped.y, plain.y);
    EXPECT_EQ(grouped.nje, plain.nje);
    EXPECT_EQ(plain.calls - grouped.calls, plain.nje * (kHeatN - 3));

    groups.lists[1] = kHeatN + 1; // a column outside 1..NEQ
    EXPECT_FALSE(columnGroupsUsable(groups, kHeatN));
    const Result fallback = run();
    EXPECT_EQ(fallback.calls, plain.calls);
    EXPECT_EQ(fallback.y, plain.y);
    modelColumnGroups() = ColumnGroups{};
}

// ---------------------------------------------------------------------------
// Order and step size at the start
// ---------------------------------------------------------------------------

TEST_F(Dassl, InitialPhaseRaisesOrderAndDoublesStep)
{
    Problem p = linearProblem();
    Runner r(p, 1e-6, 1e-8);
    slot(r.info, infoEveryStep) = 1; // return after every step
    std::vector<int32_t> orders;
    std::vector<double> steps;
    std::vector<int32_t> phases;
    while (orders.size() < 12) {
        ASSERT_EQ(r.call(p.tend), 0);
        ASSERT_EQ(r.idid, 1);
        orders.push_back(slot(r.istat, istatOrderUsed));
        steps.push_back(slot(r.rinfo, rinfoLastStep));
        phases.push_back(r.idum[daIPHASE - 1]);
        slot(r.info, infoStart) = 1;
    }
    EXPECT_EQ(orders[0], 1);
    // The weighted norm of YPRIME is above 0.5/(0.001*|TOUT - T|): it limits H0.
    std::vector<double> wt(2);
    const int32_t neq = 2, iwt = 1;
    daErrorWeights(&neq, &iwt, r.rtol.data(), r.atol.data(), p.y0.data(), wt.data(), nullptr, nullptr);
    const double ypnorm = daWeightedNorm(&neq, p.yp0.data(), wt.data(), nullptr, nullptr);
    ASSERT_GT(ypnorm, 0.5 / (0.001 * 5));
    EXPECT_DOUBLE_EQ(steps[0], 0.5 / ypnorm);
    size_t i = 1;
    while (i < orders.size() && phases[i - 1] == 0) {
        EXPECT_EQ(orders[i], orders[i - 1] + 1) << i;
        EXPECT_DOUBLE_EQ(steps[i], 2 * steps[i - 1]) << i;
        ++i;
    }
    EXPECT_GE(i, 2u);
    for (; i < phases.size(); ++i)
        EXPECT_EQ(phases[i], 1); // never back to 0
}

// PSI(j) is the distance from TN back to the end of the j-th last accepted
// step, through order changes, step changes and the restores after failed
// steps (the stiff oscillator has many of them).
TEST_F(Dassl, PsiHoldsTheDistancesToThePastSteps)
{
    Problem p = vanDerPolProblem();
    Runner r(p, 1e-6, 1e-8);
    slot(r.info, infoEveryStep) = 1;
    std::vector<double> times = {p.t0};
    for (int32_t calls = 0; calls < 5000; ++calls) {
        ASSERT_EQ(r.call(p.tend), 0);
        if (r.idid == 3)
            break;
        ASSERT_EQ(r.idid, 1);
        times.push_back(slot(r.rinfo, rinfoTime));
        const size_t n = times.size() - 1;
        const int32_t kold = r.idum[daKOLD - 1];
        for (size_t j = 1; j <= static_cast<size_t>(kold) + 1 && j <= n; ++j) {
            const double expected = times[n] - times[n - j];
            ASSERT_NEAR(r.dum[daPSI - 2 + j], expected, 1e-12 * std::fabs(times[n]) + 1e-13 * expected)
                << "step " << n << ", PSI(" << j << ")";
        }
        slot(r.info, infoStart) = 1;
    }
    EXPECT_EQ(r.idid, 3);
    EXPECT_GT(slot(r.istat, istatErrorTestFailures), 0); // error-test failures were restored from
}

// Maximum step, maximum order and initial step, as infoMaxStep, infoMaxOrder and infoInitialStep give them.
TEST_F(Dassl, StepAndOrderSettingsHonoured)
{
    Problem p = linearProblem();
    Runner r(p, 1e-4, 1e-6);
    slot(r.info, infoEveryStep) = 1;
    slot(r.info, infoMaxStep) = 1;
    slot(r.rinfo, rinfoMaxStep) = 0.05; // HMAX
    slot(r.info, infoInitialStep) = 1;
    slot(r.rinfo, rinfoInitialStep) = 1e-7; // H0
    slot(r.info, infoMaxOrder) = 1;
    slot(r.istat, istatMaxOrder) = 2; // MAXORD
    ASSERT_EQ(r.call(p.tend), 0);
    ASSERT_EQ(r.idid, 1);
    EXPECT_EQ(slot(r.rinfo, rinfoLastStep), 1e-7); // the first step is H0
    int32_t maxOrder = 0;
    double maxStep = 0;
    while (r.idid == 1) {
        slot(r.info, infoStart) = 1;
        ASSERT_EQ(r.call(p.tend), 0);
        maxOrder = std::max(maxOrder, slot(r.istat, istatOrderUsed));
        maxStep = std::max(maxStep, slot(r.rinfo, rinfoMaxStepUsed));
    }
    EXPECT_EQ(r.idid, 3);
    EXPECT_EQ(maxOrder, 2);
    EXPECT_LE(maxStep, 0.05);
    EXPECT_GT(maxStep, 0.025);
    // Low orders gather more global error over their many steps.
    EXPECT_LT(scaledError(r.y, p.yend, 1e-4, 1e-6), 30);
}

// y' = -k y with k jumping from 1 to 1000 at t = 0.5: the matrix kept from
// before the jump makes the corrector diverge, and the step is tried again
// with a new matrix instead of counting a corrector failure.
int32_t stiffeningDecay(IntegratorControl*, const double* t, const double* y, const double* yp, double* delta,
                        int32_t*, double*, int32_t*)
{
    const double k = *t < 0.5 ? 1.0 : 1000.0;
    delta[0] = -k * y[0] - yp[0];
    return 0;
}

TEST_F(Dassl, DivergenceWithOldMatrixRetriedWithNewOne)
{
    const Problem p{"stiffening", 1, 0, 1, {1}, {-1}, stiffeningDecay, nullptr, {}};
    Runner r(p, 1e-6, 1e-10);
    ASSERT_EQ(r.integrateTo(1.0), 3);
    EXPECT_EQ(slot(r.istat, istatCorrectorFailures), 0); // NCFN
    EXPECT_GT(slot(r.istat, istatErrorTestFailures), 0); // the jump costs error-test failures only
    EXPECT_NEAR(r.y[0], 0, 1e-9);
}

// ---------------------------------------------------------------------------
// Stop times and intermediate output
// ---------------------------------------------------------------------------

TEST_F(Dassl, StopTimeIsNeverPassed)
{
    struct Case {
        double t0, tstop, rtol;
    };
    // The last case ends a step of about 0.2 from behind 0 at a small TSTOP,
    // where TN + (TSTOP - TN) rounds beyond TSTOP.
    for (const Case c : {Case{0, 0.3, 1e-6}, Case{0, 1.0 / 3.0, 1e-6}, Case{0, 2.7, 1e-6},
                         Case{-0.2, 0.001 * 2 + 1e-7 * 2, 1e-3}}) {
        const double tstop = c.tstop;
        Problem p = linearProblem();
        Runner r(p, c.rtol, c.rtol * 1e-2);
        r.t = c.t0;
        slot(r.info, infoEveryStep) = 1;
        slot(r.info, infoStopTime) = 1;
        slot(r.rinfo, rinfoTstop) = tstop;
        int32_t idid = 0;
        for (int32_t calls = 0; calls < 1000 && idid != 3; ++calls) {
            ASSERT_EQ(r.call(tstop), 0) << messageNumbers();
            idid = r.idid;
            ASSERT_TRUE(idid == 1 || idid == 3) << idid;
            EXPECT_LE(slot(r.rinfo, rinfoTime), tstop);
            slot(r.info, infoStart) = 1;
        }
        ASSERT_EQ(idid, 3);
        EXPECT_EQ(r.t, tstop);
        EXPECT_EQ(slot(r.rinfo, rinfoTime), tstop) << "the last step ends on TSTOP exactly";
        EXPECT_LT(scaledError(r.y, linear2Exact(tstop - c.t0), c.rtol, c.rtol * 1e-2), 10);
    }
}

TEST_F(Dassl, IntermediateOutputBehindReachedTime)
{
    // With infoEveryStep = 1 a call that starts behind the reached TN returns by
    // interpolation without a step: at TOUT inside, at TN otherwise.
    Problem p = linearProblem();
    Runner r(p, 1e-6, 1e-8);
    ASSERT_EQ(r.call(0.3), 0);
    ASSERT_EQ(r.idid, 3);
    const double tn = slot(r.rinfo, rinfoTime);
    ASSERT_GT(tn, 0.3);
    const int32_t nst = r.steps();
    slot(r.info, infoStart) = 1;
    slot(r.info, infoEveryStep) = 1;
    const double inside = 0.5 * (0.3 + tn);
    ASSERT_EQ(r.call(inside), 0);
    EXPECT_EQ(r.idid, 3);
    EXPECT_EQ(r.t, inside);
    EXPECT_LT(scaledError(r.y, linear2Exact(inside), 1e-6, 1e-8), 10);
    ASSERT_EQ(r.call(5.0), 0);
    EXPECT_EQ(r.idid, 1);
    EXPECT_EQ(r.t, tn);
    EXPECT_EQ(r.steps(), nst);
    ASSERT_EQ(r.call(5.0), 0); // now a step
    EXPECT_EQ(r.steps(), nst + 1);
}

// ---------------------------------------------------------------------------
// Step-event queries
// ---------------------------------------------------------------------------

int32_t gQueries = 0;
double gEventAfter = 0;
int32_t queryingResidual(IntegratorControl* c, const double* t, const double* y, const double* yp,
                         double* delta, int32_t* ires, double* rpar, int32_t* ipar)
{
    if (c->stepEventQuery == 1) {
        ++gQueries;
        c->stepEventQuery = *t >= gEventAfter ? 1 : 0;
        return 0;
    }
    EXPECT_EQ(c->stepEventQuery, 0) << "a model evaluation with the query word still set";
    return linear2(c, t, y, yp, delta, ires, rpar, ipar);
}

TEST_F(Dassl, StepEventAfterFirstStepReturnsWithoutSecondStep)
{
    Problem p = linearProblem();
    p.res = queryingResidual;
    Runner r(p, 1e-6, 1e-8);
    slot(r.info, infoStepEvents) = 1;
    gQueries = 0;
    gEventAfter = 0; // pending at once
    ASSERT_EQ(r.call(5.0), 0);
    EXPECT_EQ(r.idid, 5);
    EXPECT_EQ(r.steps(), 1);
    EXPECT_EQ(r.t, slot(r.rinfo, rinfoTime));
    EXPECT_EQ(gQueries, 1);
}

TEST_F(Dassl, StepEventAtOutputPointTurnsIdidInto5)
{
    Problem p = linearProblem();
    p.res = queryingResidual;
    Runner r(p, 1e-6, 1e-8);
    slot(r.info, infoStepEvents) = 1;
    gQueries = 0;
    gEventAfter = 1e30; // never pending within the loop
    ASSERT_EQ(r.call(0.5), 0);
    EXPECT_EQ(r.idid, 3);
    EXPECT_GT(gQueries, 1); // before every further step and on the return
    // Pending only at the output point (T = TOUT): 3 becomes 5, T stays.
    slot(r.info, infoStart) = 1;
    gEventAfter = 1.0;
    ASSERT_EQ(r.call(1.0), 0);
    EXPECT_EQ(r.idid, 5);
    // Either the query after a step beyond 1.0 (T = TN) or the return query at
    // TOUT = 1 (T unchanged) fired; both are at or after the event time.
    EXPECT_GE(r.t, 1.0);
    if (r.t == 1.0) {
        EXPECT_LT(scaledError(r.y, linear2Exact(1.0), 1e-6, 1e-8), 10);
    }
}

// ---------------------------------------------------------------------------
// Failure returns
// ---------------------------------------------------------------------------

int32_t gFailMode = 0;
int32_t failingResidual(IntegratorControl* c, const double* t, const double* y, const double* yp,
                        double* delta, int32_t* ires, double* rpar, int32_t* ipar)
{
    linear2(c, t, y, yp, delta, ires, rpar, ipar);
    if (*t > 0.5) {
        switch (gFailMode) {
        case 1:
            *ires = -1;
            break;
        case 2:
            *ires = -2;
            break;
        case 3:
            delta[0] = std::nan("");
            break;
        case 4:
            return 1;
        }
    }
    return 0;
}
int32_t zeroJacobian(IntegratorControl*, const double*, const double*, const double*, double*, const int32_t*,
                     const double*, double*, int32_t*)
{
    return 0;
}

TEST_F(Dassl, FailureReturnsKeepTheLastAcceptedPoint)
{
    struct Case {
        int32_t mode;
        int32_t expected;
    };
    for (const Case c : {Case{1, -10}, Case{2, -11}, Case{3, -7}}) {
        gFailMode = c.mode;
        Problem p = linearProblem();
        p.res = failingResidual;
        Runner r(p, 1e-6, 1e-8);
        ASSERT_EQ(r.call(2.0), 0) << c.mode;
        EXPECT_EQ(r.idid, c.expected) << c.mode;
        EXPECT_EQ(slot(r.info, infoStart), -1);
        EXPECT_EQ(r.t, slot(r.rinfo, rinfoTime));
        EXPECT_LE(r.t, 0.5 + 1e-12);
        EXPECT_GT(r.t, 0.0);
        EXPECT_LT(scaledError(r.y, linear2Exact(r.t), 1e-6, 1e-8), 10) << c.mode;
        EXPECT_TRUE(messages().empty()) << messageNumbers();
        // A further call with infoStart = -1 is refused.
        EXPECT_EQ(r.call(2.0), 1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].number, 21); // infoStart = -1. May have one ...
        clearServices();
    }
    gFailMode = 0;
}

TEST_F(Dassl, CallbackFailureEndsThroughErrorExit)
{
    gFailMode = 4;
    Problem p = linearProblem();
    p.res = failingResidual;
    Runner r(p, 1e-6, 1e-8);
    EXPECT_EQ(r.call(2.0), 1);
    EXPECT_EQ(r.idid, 0);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_TRUE(messages().empty()) << messageNumbers();
    gFailMode = 0;
}

TEST_F(Dassl, SingularIterationMatrix)
{
    Problem p = linearProblem();
    p.jac = zeroJacobian;
    Runner r(p, 1e-6, 1e-8);
    slot(r.info, infoJacobian) = 1;
    ASSERT_EQ(r.call(2.0), 0);
    EXPECT_EQ(r.idid, -8);
    EXPECT_EQ(r.t, 0.0);
    EXPECT_EQ(r.y, p.y0);
}

TEST_F(Dassl, StepBudgetPerCall)
{
    Problem p = linearProblem();
    Runner r(p, 1e-12, 1e-14);
    ASSERT_EQ(r.call(1e4), 0);
    ASSERT_EQ(r.idid, -1);
    EXPECT_EQ(r.steps(), 500);
    const double t1 = r.t;
    EXPECT_EQ(t1, slot(r.rinfo, rinfoTime));
    slot(r.info, infoStart) = 1;
    ASSERT_EQ(r.call(1e4), 0);
    EXPECT_EQ(r.idid, -1);
    EXPECT_EQ(r.steps(), 1000);
    EXPECT_GT(r.t, t1);
}

TEST_F(Dassl, TooMuchAccuracyRaisesTolerances)
{
    Problem p = linearProblem();
    Runner r(p, 1e-15, 1e-15);
    r.rtol = {1e-20, 1e-20};
    r.atol = {1e-20, 1e-20};
    ASSERT_EQ(r.call(1.0), 0);
    EXPECT_EQ(r.idid, -2);
    // No step was taken: the statistics are those of a fresh problem.
    EXPECT_EQ(r.steps(), 0);
    EXPECT_EQ(slot(r.istat, istatErrorTestFailures), 0); // NETF
    EXPECT_EQ(slot(r.istat, istatCorrectorFailures), 0); // NCFN
    EXPECT_EQ(slot(r.rinfo, rinfoLastStep), 0.0);        // HOLD
    EXPECT_GT(r.rtol[0], 1e-20);
    EXPECT_DOUBLE_EQ(r.rtol[0] / 1e-20, r.atol[0] / 1e-20);
    // With the raised tolerances the integration goes on (a second raise by a
    // factor of about 1 may come first, from rounding).
    int32_t idid = -2;
    for (int32_t calls = 0; calls < 3 && idid == -2; ++calls) {
        slot(r.info, infoStart) = 1;
        idid = r.integrateTo(1.0);
    }
    EXPECT_EQ(idid, 3);
}

// ---------------------------------------------------------------------------
// Consistent initial values
// ---------------------------------------------------------------------------

TEST_F(Dassl, ConsistentInitialDerivativesForRobertsonDae)
{
    Problem p = robertsonDaeProblem();
    Runner r(p, 1e-6, 1e-10);
    r.yp = {0, 0, 0}; // inconsistent
    slot(r.info, infoJacobian) = 1;
    slot(r.info, infoInitialDerivatives) = 1;
    ASSERT_EQ(r.integrateTo(p.tend), 3) << messageNumbers();
    EXPECT_LT(scaledError(r.y, p.yend, 1e-6, 1e-10), 20);
}

// A residual of its own (dG/dYPRIME not -I), marked by infoImplicitResidual = 1, gets
// its iteration matrix by differences in Y and YPRIME together: the run by
// differences then follows the run by the Jacobian, from given and from
// computed initial derivatives, through both entries.
TEST_F(Dassl, ImplicitResidualByDifferencesFollowsTheJacobianRun)
{
    struct Case {
        bool withRoots, consistentStart;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "roots " << c.withRoots << ", consistent start " << c.consistentStart);
        const Problem p = implicitLinearProblem();
        auto run = [&](bool byJacobian) {
            Runner r(p, 1e-6, 1e-8);
            r.withRoots = c.withRoots;
            if (c.consistentStart) {
                r.yp = {0, 0, 0};
                slot(r.info, infoInitialDerivatives) = 1;
            }
            slot(r.info, infoJacobian) = byJacobian ? 1 : 0;
            slot(r.info, infoImplicitResidual) = byJacobian ? 0 : 1;
            if (!byJacobian)
                r.jac = nullptr;
            EXPECT_EQ(r.integrateTo(p.tend), 3) << messageNumbers();
            EXPECT_EQ(r.t, p.tend);
            EXPECT_LT(scaledError(r.y, p.yend, 1e-6, 1e-8), 20);
            return r;
        };
        const Runner jacobian = run(true), differences = run(false);
        EXPECT_LE(differences.steps(), jacobian.steps() + 2);
        EXPECT_LE(differences.jacobians(), jacobian.jacobians() + 2);
        EXPECT_TRUE(messages().empty()) << messageNumbers();
    }
}

TEST_F(Dassl, InitialValueFailureGivesMinus12)
{
    Problem p = linearProblem();
    p.res = [](IntegratorControl* c, const double* t, const double* y, const double* yp, double* d,
               int32_t* ires, double* rpar, int32_t* ipar) -> int32_t {
        linear2(c, t, y, yp, d, ires, rpar, ipar);
        if (*t > 0)
            *ires = -1;
        return 0;
    };
    Runner r(p, 1e-6, 1e-8);
    slot(r.info, infoInitialDerivatives) = 1;
    ASSERT_EQ(r.call(1.0), 0);
    EXPECT_EQ(r.idid, -12);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_EQ(r.t, 0.0);
    EXPECT_EQ(r.y, p.y0);
    EXPECT_EQ(r.yp, p.yp0);
    EXPECT_GT(slot(r.rinfo, rinfoNextStep), 0.0); // the reduced step
    EXPECT_TRUE(messages().empty()) << messageNumbers();
}

TEST_F(Dassl, InitialValueStepWithConsistentDerivative)
{
    // One implicit Euler step from a consistent point of y' = -2y1 + y2, ...
    Problem p = linearProblem();
    Runner r(p, 1e-6, 1e-8);
    r.idum[daMTYPE - 1] = 2;
    r.idum[daNRE - 1] = 0;
    r.idum[daNJE - 1] = 0;
    const int32_t neq = 2, nonneg = 0, ntemp = 5;
    double x = 0, h = 1e-4, hmin = 1e-12, uround = daUnitRoundoff;
    std::vector<double> wt = {1e-3, 1e-3}, phi(12), delta(2), e(2), wm(4);
    IntegratorControl control{0, 0, 0};
    int32_t idid = 0;
    ASSERT_EQ(RPDAZ3(&x, r.y.data(), r.yp.data(), &neq, &control, linear2, nullptr, &h, wt.data(), &idid,
                     nullptr, nullptr, phi.data(), delta.data(), e.data(), wm.data(), r.idum.data(), &hmin,
                     &uround, &nonneg, &ntemp),
              0);
    EXPECT_EQ(idid, 1);
    EXPECT_EQ(x, 1e-4);
    EXPECT_EQ(h, 1e-4);
    EXPECT_EQ(r.idum[daNJE - 1], 1);
    EXPECT_LE(r.idum[daNRE - 1], 3);
    const std::vector<double> exact = linear2Exact(1e-4);
    EXPECT_NEAR(r.y[0], exact[0], 1e-6);
    EXPECT_NEAR(r.y[1], exact[1], 1e-6);
}

// ---------------------------------------------------------------------------
// Iteration matrix by dense differences
// ---------------------------------------------------------------------------

std::vector<int32_t> gColumnsSeen;
double gFailBeyond = 0, gBase = 0;
int32_t fragileResidual(IntegratorControl*, const double*, const double* y, const double* yp, double* delta,
                        int32_t* ires, double*, int32_t*)
{
    gColumnsSeen.push_back(jacobianColumn());
    if (std::fabs(y[0] - gBase) > gFailBeyond) {
        *ires = -1;
        return 0;
    }
    delta[0] = -3 * y[0] * y[0] - yp[0];
    return 0;
}

TEST_F(Dassl, DenseDifferenceColumnRetriedWithSmallerIncrement)
{
    const int32_t neq = 1, ntemp = 2;
    std::vector<int32_t> iwm(22, 0);
    iwm[daMTYPE - 1] = 2;
    double y = 1e-3, yp = 0, x = 0, cj = 10, h = 0.1, uround = daUnitRoundoff;
    double wt = 1.0, e = 0, wm = 0;
    double delta = -3 * y * y;
    IntegratorControl control{0, 0, 0};
    int32_t ier = -1, ires = 0;

    // WT > max(|Y|, |H*YPRIME|) > 0: the first increment 1e-7 fails, the
    // retry with 1e-7*|Y| succeeds.
    gColumnsSeen.clear();
    gBase = 1e-3;
    gFailBeyond = 1e-9;
    ASSERT_EQ(RPDAZ8(&neq, &x, &y, &yp, &delta, &cj, &h, &ier, &wt, &e, &wm, iwm.data(), &control,
                     fragileResidual, &ires, &uround, nullptr, nullptr, nullptr, &ntemp),
              0);
    EXPECT_GE(ires, 0);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(gColumnsSeen, (std::vector<int32_t>{1, 1}));
    EXPECT_NEAR(wm, -6 * 1e-3 - cj, 1e-6);
    EXPECT_EQ(y, 1e-3);
    EXPECT_EQ(jacobianColumn(), 0);

    // Y = YPRIME = 0: no retry, the matrix ends with IRES < 0.
    gColumnsSeen.clear();
    y = 0;
    gBase = 0;
    ASSERT_EQ(RPDAZ8(&neq, &x, &y, &yp, &delta, &cj, &h, &ier, &wt, &e, &wm, iwm.data(), &control,
                     fragileResidual, &ires, &uround, nullptr, nullptr, nullptr, &ntemp),
              0);
    EXPECT_LT(ires, 0);
    EXPECT_EQ(gColumnsSeen.size(), 1u);
    EXPECT_EQ(jacobianColumn(), 0);
}

// ---------------------------------------------------------------------------
// Shared routines
// ---------------------------------------------------------------------------

TEST_F(Dassl, WeightedNormAndNonFiniteValues)
{
    const int32_t n = 3;
    const double wt[3] = {1, 2, 4};
    const double v[3] = {3, 8, 0};
    EXPECT_DOUBLE_EQ(daWeightedNorm(&n, v, wt, nullptr, nullptr), std::sqrt((9.0 + 16.0) / 3));
    const double zero[3] = {0, 0, 0};
    EXPECT_EQ(daWeightedNorm(&n, zero, wt, nullptr, nullptr), 0.0);
    const double huge[3] = {1e300, 1e300, 1e300};
    EXPECT_TRUE(std::isfinite(daWeightedNorm(&n, huge, wt, nullptr, nullptr)));
    const double withInf[3] = {1, HUGE_VAL, 1};
    EXPECT_EQ(daWeightedNorm(&n, withInf, wt, nullptr, nullptr), HUGE_VAL);
    // A NaN ratio wins over every other outcome: a finite norm, zero,
    // infinity; 0/0 is one too.
    const double nan = std::nan("");
    const double withNan[][3] = {{1, nan, 1},        {nan, 1, 1},        {1, 1, nan},        {0, nan, 0},
                                 {nan, HUGE_VAL, 1}, {HUGE_VAL, 1, nan}, {-HUGE_VAL, nan, 0}};
    for (const auto& values : withNan)
        EXPECT_TRUE(std::isnan(daWeightedNorm(&n, values, wt, nullptr, nullptr)))
            << values[0] << " " << values[1] << " " << values[2];
    const double zeroWeight[3] = {1, 0, 1};
    const double zeroOverZero[3] = {1, 0, 1};
    EXPECT_TRUE(std::isnan(daWeightedNorm(&n, zeroOverZero, zeroWeight, nullptr, nullptr)));
    EXPECT_EQ(daWeightedNorm(&n, v, zeroWeight, nullptr, nullptr), HUGE_VAL); // 8/0
}

} // namespace
