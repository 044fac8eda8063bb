// DOPRI5 and DOPRI8: the coefficient tables against the order conditions of
// their orders, the observed orders of the steps, accuracy through the
// entries, the flag protocol seen through IDID (tolerance raised, work
// limit, ATOL needed, output points too close, accuracy unreachable),
// stretched and halved last steps, the extrapolation to a very close TOUT,
// the step-size factors, step-event queries, failed evaluations, and the
// refusals with their messages.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/integrators/dopri_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace dopri_test;
using namespace integrator_test;

namespace {

class Dopri : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearServices();
        probe() = Probe{};
    }
    void TearDown() override { clearServices(); }
};

struct Pair {
    const char* name;
    PairRunner::Entry entry;
    const dopri::PairParameters* parameters;
    const dopri::Tableau& (*tableau)();
};
const Pair kPairs[] = {{"DOPRI5", RPDOL1, &dopri::kDopri5, dopri::dopri5Tableau},
                       {"DOPRI8", RPDOM1, &dopri::kDopri8, dopri::dopri8Tableau}};
const Pair& dopri8() { return kPairs[1]; }

// ---------------------------------------------------------------------------
// Coefficients
// ---------------------------------------------------------------------------

// The rooted trees up to order 8 with their densities gamma, and for a
// tableau the elementary weights: the order conditions b^T Phi(t) =
// 1 / gamma(t).
struct Trees {
    std::vector<int32_t> order;
    std::vector<double> gamma;
    std::vector<std::vector<int32_t>> children; // non-increasing indexes into the lists
};

void addTrees(Trees& trees, int32_t rest, int32_t maxIndex, std::vector<int32_t>& children, int32_t total)
{
    if (rest == 0) {
        double gamma = total;
        for (int32_t c : children)
            gamma *= trees.gamma[c];
        trees.order.push_back(total);
        trees.gamma.push_back(gamma);
        trees.children.push_back(children);
        return;
    }
    for (int32_t c = maxIndex; c >= 0; --c) {
        if (trees.order[c] > rest)
            continue;
        children.push_back(c);
        addTrees(trees, rest - trees.order[c], c, children, total);
        children.pop_back();
    }
}

Trees treesUpTo(int32_t maxOrder)
{
    Trees trees;
    trees.order.push_back(1);
    trees.gamma.push_back(1);
    trees.children.emplace_back();
    for (int32_t order = 2; order <= maxOrder; ++order) {
        std::vector<int32_t> children;
        const int32_t known = static_cast<int32_t>(trees.order.size());
        addTrees(trees, order - 1, known - 1, children, order);
    }
    return trees;
}

// The largest |b^T Phi(t) - 1/gamma(t)| over the trees of order `order`.
double orderDefect(const dopri::Tableau& tab, const double* b, const Trees& trees, int32_t order)
{
    const int32_t s = tab.stages;
    std::vector<std::vector<double>> phi; // Phi(t) per tree, by stage
    double defect = 0;
    for (size_t k = 0; k < trees.order.size(); ++k) {
        std::vector<double> v(s, 1.0);
        for (int32_t c : trees.children[k])
            for (int32_t i = 0; i < s; ++i) {
                double sum = 0;
                for (int32_t j = 0; j < i; ++j)
                    sum += tab.at(i, j) * phi[c][j];
                v[i] *= sum;
            }
        phi.push_back(v);
        if (trees.order[k] != order)
            continue;
        double weight = 0;
        for (int32_t i = 0; i < s; ++i)
            weight += b[i] * v[i];
        defect = std::max(defect, std::fabs(weight - 1 / trees.gamma[k]));
    }
    return defect;
}

TEST_F(Dopri, TreesUpToOrderEightAreTheKnownNumber)
{
    const Trees trees = treesUpTo(8);
    const int32_t known[9] = {0, 1, 1, 2, 4, 9, 20, 48, 115};
    for (int32_t order = 1; order <= 8; ++order)
        EXPECT_EQ(std::count(trees.order.begin(), trees.order.end(), order), known[order]) << order;
}

// Both weights satisfy every order condition up to their order, the
// embedded weights fail one of the next order, and the nodes are the row
// sums of the coefficients.
TEST_F(Dopri, TablesSatisfyTheOrderConditionsOfTheirOrders)
{
    const Trees trees = treesUpTo(9);
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        const dopri::Tableau& tab = p.tableau();
        const int32_t order = p.parameters->order;
        for (int32_t i = 0; i < tab.stages; ++i) {
            double sum = 0;
            for (int32_t j = 0; j < i; ++j)
                sum += tab.at(i, j);
            EXPECT_NEAR(sum, tab.c[i], 1e-14) << "stage " << i + 1;
        }
        for (int32_t q = 1; q <= order; ++q)
            EXPECT_LT(orderDefect(tab, tab.b, trees, q), 1e-12) << "order " << q;
        EXPECT_GT(orderDefect(tab, tab.b, trees, order + 1), 1e-6);
        for (int32_t q = 1; q < order; ++q)
            EXPECT_LT(orderDefect(tab, tab.bhat, trees, q), 1e-12) << "embedded, order " << q;
        EXPECT_GT(orderDefect(tab, tab.bhat, trees, order), 1e-6);
    }
    // The published DOPRI8 pair (not its successor's): first nodes 1/18,
    // 1/12, 1/8, the last two stages at T + H, 1/4 on k13 and 2/45 on k12.
    const dopri::Tableau& d8 = dopri8().tableau();
    EXPECT_EQ(d8.stages, 13);
    EXPECT_DOUBLE_EQ(d8.c[1], 1.0 / 18);
    EXPECT_DOUBLE_EQ(d8.c[2], 1.0 / 12);
    EXPECT_DOUBLE_EQ(d8.c[3], 1.0 / 8);
    EXPECT_EQ(d8.c[11], 1.0);
    EXPECT_EQ(d8.c[12], 1.0);
    EXPECT_DOUBLE_EQ(d8.b[12], 0.25);
    EXPECT_DOUBLE_EQ(d8.bhat[11], 2.0 / 45);
    EXPECT_EQ(d8.bhat[12], 0.0);
}

// The step routines with fixed steps on the pendulum q'' = -sin q over
// [0, 4]: the global error of the propagated solution falls as h^p, and the
// error estimate |H * error vector| of the first step as h^p too (the
// embedded solution has order p - 1).
TEST_F(Dopri, StepsShowTheirOrders)
{
    const int32_t n = 2;
    const auto run = [&](const dopri::PairParameters& pp, int32_t steps, double* estimate) {
        std::vector<double> work(static_cast<size_t>(pp.workVectors) * n), y{1, 0}, yp(n);
        double t = 0;
        const double h = 4.0 / steps;
        IntegratorControl control{0, 0, 0};
        for (int32_t k = 0; k < steps; ++k) {
            pendulum(&control, &t, y.data(), yp.data(), nullptr, nullptr);
            EXPECT_EQ(
                pp.step(&control, pendulum, &n, y.data(), &t, &h, yp.data(), work.data(), nullptr, nullptr),
                0);
            const double* err = work.data() + (pp.errorVector - 1) * n;
            if (k == 0)
                *estimate = h * std::max(std::fabs(err[0]), std::fabs(err[1]));
            std::copy(work.data() + (pp.solutionVector - 1) * n, work.data() + pp.solutionVector * n,
                      y.begin());
            t += h;
        }
        return y;
    };
    double unused = 0;
    const std::vector<double> reference = run(dopri::kDopri8, 2000, &unused);
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        const dopri::PairParameters& pp = *p.parameters;
        const int32_t base = pp.order == 5 ? 32 : 8;
        double est1 = 0, est2 = 0;
        const double e1 = maxError(run(pp, base, &est1), reference),
                     e2 = maxError(run(pp, 2 * base, &est2), reference);
        EXPECT_NEAR(std::log2(e1 / e2), pp.order, 0.25) << e1 << " " << e2;
        EXPECT_NEAR(std::log2(est1 / est2), pp.order, 0.25) << est1 << " " << est2;
    }
}

// ---------------------------------------------------------------------------
// Accuracy and counts through the entries
// ---------------------------------------------------------------------------

TEST_F(Dopri, ReachSmoothSolutionsWithinTheirTolerances)
{
    for (const Pair& p : kPairs)
        for (const double tol : {1e-4, 1e-7, 1e-10}) {
            SCOPED_TRACE(std::string(p.name) + " tol " + std::to_string(tol));
            probe() = Probe{};
            PairRunner r(p.entry, oscillator, oscillatorExact(0), tol, tol);
            ASSERT_EQ(r.integrateTo(10), 2) << messageNumbers();
            EXPECT_EQ(r.t, 10.0);
            EXPECT_LT(maxError(r.y, oscillatorExact(10)), 200 * tol);
            EXPECT_EQ(slot(r.info, infoStart), 1);
            // Every evaluation is counted; the first at the start, then
            // evaluations per attempt (DOPRI8: one more per accepted step).
            EXPECT_EQ(r.evaluations(), probe().evaluations);
            const int64_t perAttempt = p.parameters->evaluations;
            const int64_t rest = r.evaluations() - 1 - (perAttempt == 12 ? r.steps() : 0);
            EXPECT_EQ(rest % perAttempt, 0);
            EXPECT_GE(rest / perAttempt, r.steps());
            EXPECT_TRUE(messages().empty()) << messageNumbers();
        }
    // Kepler orbits at several eccentricities over one period.
    for (const Pair& p : kPairs)
        for (const double e : {0.1, 0.5, 0.9}) {
            SCOPED_TRACE(std::string(p.name) + " e " + std::to_string(e));
            PairRunner r(p.entry, kepler, keplerStart(e), 1e-10, 1e-12);
            ASSERT_EQ(r.integrateTo(2 * M_PI), 2) << messageNumbers();
            EXPECT_LT(maxError(r.y, keplerStart(e)), e < 0.8 ? 1e-7 : 1e-5);
        }
}

// DOPRI8 takes fewer steps than DOPRI5 at a tight tolerance.
TEST_F(Dopri, HigherOrderTakesFewerStepsAtTightTolerances)
{
    PairRunner r5(RPDOL1, oscillator, oscillatorExact(0), 1e-10, 1e-10),
        r8(RPDOM1, oscillator, oscillatorExact(0), 1e-10, 1e-10);
    ASSERT_EQ(r5.integrateTo(10), 2);
    ASSERT_EQ(r8.integrateTo(10), 2);
    EXPECT_LT(r8.steps() * 2, r5.steps());
}

// ---------------------------------------------------------------------------
// Flag protocol
// ---------------------------------------------------------------------------

TEST_F(Dopri, StartAtToutEvaluatesOnceAndStartsAgainNextTime)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        probe() = Probe{};
        PairRunner r(p.entry, oscillator, oscillatorExact(0), 1e-6, 1e-6);
        ASSERT_EQ(r.call(0), 0);
        EXPECT_EQ(r.idid, 2);
        EXPECT_EQ(slot(r.info, infoStart), 0);
        EXPECT_EQ(probe().evaluations, 1);
        EXPECT_EQ(r.evaluations(), 1);
        ASSERT_EQ(r.call(1), 0);
        EXPECT_EQ(r.idid, 2);
        EXPECT_EQ(r.t, 1.0);
        EXPECT_EQ(slot(r.info, infoStart), 1);
    }
}

TEST_F(Dopri, ToleranceBelowTheFloorIsRaisedThenTheRunProceeds)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        probe() = Probe{};
        PairRunner r(p.entry, oscillator, oscillatorExact(0), 1e-15, 1e-15);
        ASSERT_EQ(r.call(1), 0);
        EXPECT_EQ(r.idid, ididTolerancesTooSmall);
        EXPECT_EQ(r.rtol, 3e-14);
        EXPECT_EQ(slot(r.info, infoStart), -1);
        EXPECT_EQ(r.t, 0.0);
        slot(r.info, infoStart) = 1;
        ASSERT_EQ(r.call(1), 0) << messageNumbers();
        EXPECT_EQ(r.idid, 2);
        EXPECT_EQ(r.t, 1.0);
        EXPECT_LT(maxError(r.y, oscillatorExact(1)), 1e-11);
    }
}

TEST_F(Dopri, WorkLimitReturnsAndTheNextCallGoesOn)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        PairRunner r(p.entry, oscillator, oscillatorExact(0), 1e-12, 1e-12);
        ASSERT_EQ(r.call(3000), 0);
        EXPECT_EQ(r.idid, ididTooMuchWork);
        EXPECT_EQ(r.steps(), 501);
        EXPECT_EQ(slot(r.info, infoStart), -1);
        const double reached = r.t;
        const int32_t firstEvaluations = r.evaluations();
        EXPECT_GT(reached, 0);
        slot(r.info, infoStart) = 1;
        ASSERT_EQ(r.call(3000), 0) << messageNumbers();
        EXPECT_EQ(r.idid, ididTooMuchWork);
        EXPECT_GT(r.t, reached);
        EXPECT_EQ(r.steps(), 1002);
        // The evaluations count again from the work-limit return.
        EXPECT_LT(r.evaluations(), firstEvaluations * 3 / 2);
        EXPECT_LT(maxError(r.y, oscillatorExact(r.t)), 1e-8);
    }
}

// ATOL = 0 with a component that is zero before and after a step: IDID -3;
// a continuation is refused while ATOL stays 0 and goes on once it is
// positive.
TEST_F(Dopri, PureRelativeTestNeedsAnAbsoluteTolerance)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        clearServices();
        PairRunner r(p.entry, ramp, {1, 0}, 1e-6, 0);
        ASSERT_EQ(r.call(1), 0);
        EXPECT_EQ(r.idid, ididErrorTestImpossible);
        EXPECT_EQ(slot(r.info, infoStart), -1);
        slot(r.info, infoStart) = 1;
        EXPECT_EQ(r.call(1), 1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].number, 21);
        EXPECT_EQ(slot(r.info, infoStart), -1);
        slot(r.info, infoStart) = 1;
        r.atol = 1e-8;
        ASSERT_EQ(r.call(1), 0) << messageNumbers();
        EXPECT_EQ(r.idid, 2);
        EXPECT_NEAR(r.y[0], 2, 1e-12);
    }
}

// The hundredth call since the start whose step is at least twice the
// distance to TOUT returns IDID -5, once per start.
TEST_F(Dopri, CrowdedOutputPointsAreReportedOncePerStart)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        PairRunner r(p.entry, decay, {1}, 1e-4, 1e-4);
        std::vector<int32_t> crowded;
        for (int32_t k = 1; k <= 300; ++k) {
            ASSERT_EQ(r.call(k * 1e-4), 0) << k;
            if (r.idid == ididInefficient) {
                crowded.push_back(k);
                slot(r.info, infoStart) = 1;
                ASSERT_EQ(r.call(k * 1e-4), 0);
            }
            ASSERT_EQ(r.idid, 2) << k;
        }
        ASSERT_EQ(crowded.size(), 1u);
        EXPECT_LE(crowded[0], 101);
        EXPECT_NEAR(r.y[0], std::exp(-0.03), 1e-6);
    }
}

// Derivatives that turn NaN from t = 0.5 on: no step with a NaN passes the
// error test; the step shrinks until the smallest step, and the solution
// stays finite.
TEST_F(Dopri, NonFiniteDerivativesNeverPassTheErrorTest)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        probe() = Probe{};
        probe().nanAfter = 0.5;
        PairRunner r(p.entry, oscillator, oscillatorExact(0), 1e-6, 1e-6);
        ASSERT_EQ(r.integrateTo(2), ididErrorTestFailures);
        EXPECT_LE(r.t, 0.5);
        EXPECT_GT(r.t, 0.49);
        EXPECT_TRUE(std::isfinite(r.y[0]) && std::isfinite(r.y[1]));
        EXPECT_EQ(slot(r.info, infoStart), -1);
        // A continuation with the same tolerances is refused.
        slot(r.info, infoStart) = 1;
        EXPECT_EQ(r.call(2), 1);
        EXPECT_EQ(messages().back().number, 21);
        clearServices();
    }
}

// A relative tolerance of 1 or more still controls the step (with the
// factor of RTOL = 0.1).
TEST_F(Dopri, LargeRelativeToleranceStillIntegrates)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        PairRunner r(p.entry, oscillator, oscillatorExact(0), 2, 1e-3);
        ASSERT_EQ(r.integrateTo(20), 2) << messageNumbers();
        EXPECT_TRUE(std::isfinite(r.y[0]) && std::isfinite(r.y[1]));
        EXPECT_GT(r.steps(), 3);
        EXPECT_TRUE(std::isfinite(slot(r.rinfo, rinfoNextStep)) && slot(r.rinfo, rinfoNextStep) > 0);
    }
}

// ---------------------------------------------------------------------------
// Step sizes
// ---------------------------------------------------------------------------

// With TOUT - T = 1.05 times the next step the step is stretched onto TOUT;
// at 1.2 times it is halved and the second half ends at TOUT.
TEST_F(Dopri, LastStepIsStretchedOrHalved)
{
    for (const Pair& p : kPairs)
        for (const double ratio : {1.05, 1.2}) {
            SCOPED_TRACE(std::string(p.name) + " ratio " + std::to_string(ratio));
            // An exactly integrated problem: no step is rejected.
            PairRunner r(p.entry, ramp, {0, 0}, 1e-3, 1e-3);
            ASSERT_EQ(r.call(1), 0);
            ASSERT_EQ(r.idid, 2);
            const double h = slot(r.rinfo, rinfoNextStep), t = r.t;
            const int32_t steps = r.steps();
            ASSERT_EQ(r.call(t + ratio * h), 0);
            EXPECT_EQ(r.idid, 2);
            EXPECT_EQ(r.t, t + ratio * h);
            if (ratio < 1 / 0.9) {
                EXPECT_EQ(r.steps(), steps + 1);
                EXPECT_NEAR(slot(r.rinfo, rinfoLastStep), ratio * h, 1e-12 * h);
            } else {
                EXPECT_EQ(r.steps(), steps + 2);
                EXPECT_NEAR(slot(r.rinfo, rinfoLastStep), ratio * h / 2, 1e-12 * h);
            }
            EXPECT_NEAR(r.y[0], r.t, 1e-12 * r.t);
        }
}

// A TOUT within 26 U |T| of T is reached by extrapolation with one
// evaluation.
TEST_F(Dopri, VeryCloseToutIsReachedByExtrapolation)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        PairRunner r(p.entry, decay, {1}, 1e-6, 1e-6);
        ASSERT_EQ(r.call(10), 0);
        ASSERT_EQ(r.idid, 2);
        const int32_t evaluations = r.evaluations(), steps = r.steps();
        const double y = r.y[0], tout = 10 + 1e-12;
        ASSERT_EQ(r.call(tout), 0);
        EXPECT_EQ(r.idid, 2);
        EXPECT_EQ(r.t, tout);
        EXPECT_EQ(r.evaluations(), evaluations + 1);
        EXPECT_EQ(r.steps(), steps);
        EXPECT_DOUBLE_EQ(r.y[0], y - (tout - 10) * y);
    }
}

// The first accepted step grows by the first-step factor when its error is
// below the floor (DOPRI5 1000, DOPRI8 10); an exactly integrated problem
// then keeps growing its step instead of falling to the smallest one.
TEST_F(Dopri, StepFactorsOfTheFirstAndLaterSteps)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        const double atol = 1e-16;
        PairRunner r(p.entry, ramp, {0, 0}, 1e-6, atol);
        slot(r.info, infoEveryStep) = 1;
        ASSERT_EQ(r.call(1e6), 0);
        ASSERT_EQ(r.idid, 1);
        const double h1 = std::pow(atol, 1.0 / p.parameters->order);
        EXPECT_NEAR(slot(r.rinfo, rinfoLastStep), h1, 1e-12 * h1);
        EXPECT_NEAR(slot(r.rinfo, rinfoNextStep), p.parameters->firstFactor * h1, 1e-9 * h1);
        double previous = slot(r.rinfo, rinfoNextStep);
        for (int32_t k = 0; k < 5; ++k) {
            ASSERT_EQ(r.call(1e6), 0);
            EXPECT_GT(slot(r.rinfo, rinfoNextStep), previous) << k;
            previous = slot(r.rinfo, rinfoNextStep);
        }
        EXPECT_NEAR(r.y[0], r.t, 1e-9 * r.t);
    }
}

// ---------------------------------------------------------------------------
// Step events and failures
// ---------------------------------------------------------------------------

TEST_F(Dopri, StepEventQueryEndsTheCallAfterTheStep)
{
    for (const Pair& p : kPairs)
        for (const int32_t oneStep : {0, 1}) {
            SCOPED_TRACE(std::string(p.name) + (oneStep ? " one-step" : " interval"));
            probe() = Probe{};
            PairRunner r(p.entry, oscillator, oscillatorExact(0), 1e-8, 1e-8);
            slot(r.info, infoEveryStep) = oneStep;
            slot(r.info, infoStepEvents) = 1;
            probe().pendingAfter = 60;
            int32_t idid = 0;
            for (int32_t calls = 0; calls < 200 && idid != ididStepEvent; ++calls) {
                ASSERT_EQ(r.call(5), 0);
                idid = r.idid;
            }
            ASSERT_EQ(idid, ididStepEvent);
            EXPECT_LT(r.t, 5.0);
            EXPECT_LT(maxError(r.y, oscillatorExact(r.t)), 1e-7);
            EXPECT_EQ(r.evaluations(), probe().evaluations); // the queries are not counted
            EXPECT_EQ(probe().queries, r.steps());
        }
}

TEST_F(Dopri, FailedEvaluationEndsTheCallWithoutAMessage)
{
    for (const Pair& p : kPairs)
        for (const int64_t failAt : {1, 5, 40}) {
            SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(failAt));
            clearServices();
            probe() = Probe{};
            probe().failAt = failAt;
            PairRunner r(p.entry, oscillator, oscillatorExact(0), 1e-6, 1e-6);
            EXPECT_EQ(r.call(10), 1);
            EXPECT_EQ(slot(r.info, infoStart), -1);
            EXPECT_TRUE(messages().empty()) << messageNumbers();
            EXPECT_EQ(traces(),
                      (std::vector<std::string>{p.parameters->driverName, p.parameters->entryName}));
        }
}

// ---------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------

TEST_F(Dopri, RefusalsAndTheirMessages)
{
    struct Case {
        const char* what;
        std::function<void(PairRunner&)> set;
        int32_t message;
        const char* where; // the routine that reports
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"infoStart = -1", [](PairRunner& r) { slot(r.info, infoStart) = -1; }, 21, "entry"},
        {"infoStart = 2", [](PairRunner& r) { slot(r.info, infoStart) = 2; }, 1, "entry"},
        {"infoEveryStep = 2", [](PairRunner& r) { slot(r.info, infoEveryStep) = 2; }, 1, "entry"},
        {"infoStepEvents = -1", [](PairRunner& r) { slot(r.info, infoStepEvents) = -1; }, 1, "entry"},
        {"NEQ = 0", [](PairRunner& r) { r.n = 0; }, 2, "driver"},
        {"LDUM short", [](PairRunner& r) { r.ldum = 5; }, 4, "driver"},
        {"LDUM beyond 32 bits", [](PairRunner& r) { r.n = INT32_MAX; }, 4, "driver"},
        {"LIDUM short", [](PairRunner& r) { r.lidum = 5; }, 5, "driver"},
        {"LIDUM short on a continuation",
         [](PairRunner& r) {
             r.call(0.5);
             r.idum.resize(5);
             r.lidum = 5;
         },
         5, "driver"},
        {"RTOL < 0", [](PairRunner& r) { r.rtol = -1e-6; }, 6, "driver"},
        {"RTOL NaN", [nan](PairRunner& r) { r.rtol = nan; }, 6, "driver"},
        {"ATOL < 0", [](PairRunner& r) { r.atol = -1; }, 7, "driver"},
        {"ATOL infinite", [](PairRunner& r) { r.atol = HUGE_VAL; }, 7, "driver"},
        {"TOUT NaN", [](PairRunner& r) { r.t = 0; }, 11, "driver"},
        {"continuation at TOUT", [](PairRunner& r) { r.call(1), slot(r.info, infoStart) = 1; }, 25, "driver"},
        {"continuation never started", [](PairRunner& r) { slot(r.info, infoStart) = 1; }, 21, "driver"},
    };
    for (const Pair& p : kPairs)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.what);
            clearServices();
            PairRunner r(p.entry, oscillator, oscillatorExact(0), 1e-6, 1e-6);
            c.set(r);
            clearServices();
            const double t = r.t;
            const double tout = std::string(c.what) == "TOUT NaN" ? nan : 1;
            EXPECT_EQ(r.call(tout), 1);
            EXPECT_EQ(slot(r.info, infoStart), -1);
            EXPECT_EQ(r.t, t);
            ASSERT_EQ(messages().size(), 1u) << messageNumbers();
            EXPECT_EQ(messages()[0].number, c.message);
            const std::string driver = p.parameters->driverName, entry = p.parameters->entryName;
            const std::vector<std::string> expected = std::string(c.where) == "entry"
                                                          ? std::vector<std::string>{entry}
                                                          : std::vector<std::string>{driver, entry};
            EXPECT_EQ(traces(), expected);
        }
    // The LDUM needed is 6 NEQ + 4 (DOPRI5) and 8 NEQ + 4 (DOPRI8).
    for (const Pair& p : kPairs) {
        clearServices();
        PairRunner r(p.entry, oscillator, oscillatorExact(0), 1e-6, 1e-6);
        r.ldum = static_cast<int32_t>(dopri::realWorkLength(*p.parameters, 2)) - 1;
        EXPECT_EQ(r.call(1), 1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].integers[0], p.parameters->workVectors == 5 ? 16 : 20);
        r.ldum += 1;
        slot(r.info, infoStart) = 0;
        EXPECT_EQ(r.call(1), 0) << messageNumbers();
    }
}

} // namespace
