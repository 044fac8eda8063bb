// DASSL with indicator functions: zero crossings in both directions of the
// functions and of the integration, the JCROSS filter, roots close together,
// roots at TOUT, repeated zero roots, and the locator's trial-point rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "integrators/dassl/dassl_impl.h"
#include "tests/integrators/dassl_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace dassl_test;
using namespace integrator_test;

namespace {

const double kPi = std::acos(-1.0);

int32_t gInspectG = 0;
// Indicators of the tests, chosen by gInspectG.
std::vector<double> gOffsets;
int32_t indicators(IntegratorControl*, const double*, const double* y, double* gout, double*, int32_t*)
{
    switch (gInspectG) {
    case 0: // y1
        gout[0] = y[0];
        break;
    case 1: // y - offset(i)
        for (size_t i = 0; i < gOffsets.size(); ++i)
            gout[i] = y[0] - gOffsets[i];
        break;
    case 2: // identically zero
        gout[0] = 0;
        break;
    case 3: // zero from 0.5 on
        gout[0] = std::min(0.0, y[0] - 0.5);
        break;
    case 4: // a model failure
        return 1;
    case 5: // (y - offset(i))*(2 + y): the secant never lands on a root exactly
        for (size_t i = 0; i < gOffsets.size(); ++i)
            gout[i] = (y[0] - gOffsets[i]) * (2 + y[0]);
        break;
    }
    return 0;
}

class DasslRoots : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearServices();
        gInspectG = 0;
    }
    void TearDown() override { clearServices(); }

    static Runner withRoots(const Problem& p, int32_t ng, double rtol = 1e-8, double atol = 1e-10)
    {
        Runner r(p, rtol, atol, ng);
        r.withRoots = true;
        r.g = indicators;
        return r;
    }

    // Roots of the run up to tend (IDID 4 returns), continuing after each.
    static std::vector<double> collectRoots(Runner& r, double tend)
    {
        std::vector<double> roots;
        for (int32_t calls = 0; calls < 100; ++calls) {
            EXPECT_EQ(r.call(tend), 0) << messageNumbers();
            if (r.idid == 4) {
                roots.push_back(r.t);
            } else if (r.idid != 1) {
                EXPECT_EQ(r.idid, 3);
                break;
            }
            slot(r.info, infoStart) = 1;
        }
        return roots;
    }
};

// ---------------------------------------------------------------------------
// Crossings and their direction
// ---------------------------------------------------------------------------

TEST_F(DasslRoots, CrossingsFilteredByDirection)
{
    struct Case {
        double tend;
        int32_t jcross;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {10, 0, {kPi, 2 * kPi, 3 * kPi}}, // both directions
        {10, 1, {2 * kPi}},               // negative to positive only
        {10, -1, {kPi, 3 * kPi}},         // positive to negative only
        // Backward: sin goes negative first, so -pi is a change to positive.
        {-10, 0, {-kPi, -2 * kPi, -3 * kPi}},
        {-10, 1, {-kPi, -3 * kPi}},
        {-10, -1, {-2 * kPi}},
    };
    for (const Case& c : cases) {
        Runner r = withRoots(oscillatorProblem(c.tend), 1);
        r.jcross[0] = c.jcross;
        const std::vector<double> roots = collectRoots(r, c.tend);
        ASSERT_EQ(roots.size(), c.roots.size()) << c.tend << " " << c.jcross;
        for (size_t i = 0; i < roots.size(); ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 1e-6);
        EXPECT_EQ(r.t, c.tend);
        EXPECT_NEAR(r.y[0], std::sin(c.tend), 1e-6);
        EXPECT_GT(slot(r.istat, istatIndicatorCalls),
                  static_cast<int32_t>(r.steps())); // NGE: at least one per step
    }
}

TEST_F(DasslRoots, RootReturnInterpolatesYAndSetsJroot)
{
    Runner r = withRoots(oscillatorProblem(5), 1);
    ASSERT_EQ(r.call(5.0), 0);
    ASSERT_EQ(r.idid, 4);
    EXPECT_NEAR(r.t, kPi, 1e-7);
    EXPECT_EQ(r.jroot[0], 1);
    EXPECT_NEAR(r.y[0], 0, 1e-7);
    EXPECT_NEAR(r.y[1], -1, 1e-6);
    // YPRIME is the step's, not the root's.
    EXPECT_GT(slot(r.rinfo, rinfoTime), r.t);
    EXPECT_NE(r.yp[1], -r.y[0]);
    // The function was 0 at the start and moved away: no message 20.
    EXPECT_TRUE(messages().empty()) << messageNumbers();
}

TEST_F(DasslRoots, TwoCrossingsInOneStep)
{
    // y = t steps over both offsets at once; the search closes in on the earlier.
    gInspectG = 1;
    gOffsets = {0.5, 0.5 + 1e-3};
    Runner r = withRoots(rampProblem(), 2, 1e-3, 1e-3);
    const std::vector<double> roots = collectRoots(r, 1.0);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_NEAR(roots[0], 0.5, 1e-10);
    EXPECT_NEAR(roots[1], 0.5 + 1e-3, 1e-10);

    // Crossings closer together than the root tolerance come as one root.
    gInspectG = 5;
    gOffsets = {0.5, 0.5 + 1e-15};
    Runner r2 = withRoots(rampProblem(), 2, 1e-3, 1e-3);
    ASSERT_EQ(r2.call(1.0), 0);
    ASSERT_EQ(r2.idid, 4);
    EXPECT_NEAR(r2.t, 0.5, 1e-12);
    EXPECT_EQ(r2.jroot[0], 1);
    EXPECT_EQ(r2.jroot[1], 1);
}

TEST_F(DasslRoots, SeparateCrossingsMarkOnlyTheFirst)
{
    gInspectG = 1;
    gOffsets = {0.5, 0.5 + 1e-3};
    Runner r = withRoots(rampProblem(), 2, 1e-3, 1e-3);
    ASSERT_EQ(r.call(1.0), 0);
    ASSERT_EQ(r.idid, 4);
    EXPECT_EQ(r.jroot[0], 1);
    EXPECT_EQ(r.jroot[1], 0);
}

TEST_F(DasslRoots, RootBehindTOutWaitsForTheNextCall)
{
    gInspectG = 1;
    gOffsets = {0.7};
    Runner r = withRoots(rampProblem(), 1, 1e-3, 1e-3);
    ASSERT_EQ(r.call(0.6), 0);
    ASSERT_EQ(r.idid, 3);
    EXPECT_EQ(r.t, 0.6);
    ASSERT_GT(slot(r.rinfo, rinfoTime), 0.7) << "the step should have passed the root";
    slot(r.info, infoStart) = 1;
    ASSERT_EQ(r.call(1.0), 0);
    EXPECT_EQ(r.idid, 4);
    EXPECT_NEAR(r.t, 0.7, 1e-10);
}

TEST_F(DasslRoots, ZeroRootReportedAgainAfterContinuation)
{
    // g becomes exactly 0 and stays there: a zero root at the step's end, and
    // again, a little further, on the next call.
    gInspectG = 3;
    Runner r = withRoots(rampProblem(), 1, 1e-3, 1e-3);
    ASSERT_EQ(r.call(1.0), 0);
    ASSERT_EQ(r.idid, 4);
    const double first = r.t;
    EXPECT_GE(first, 0.5);
    slot(r.info, infoStart) = 1;
    ASSERT_EQ(r.call(1.0), 0);
    ASSERT_EQ(r.idid, 4);
    EXPECT_GT(r.t, first);
    EXPECT_LT(r.t - first, 1e-9);
    EXPECT_EQ(r.jroot[0], 1);
}

TEST_F(DasslRoots, NoIndicatorsBehavesLikePlainDassl)
{
    Problem p = linearProblem();
    Runner plain(p, 1e-6, 1e-8);
    Runner roots(p, 1e-6, 1e-8, 0);
    roots.withRoots = true;
    roots.g = indicators;
    for (const double tout : {0.5, 1.0, 3.0}) {
        ASSERT_EQ(plain.call(tout), 0);
        ASSERT_EQ(roots.call(tout), 0);
        EXPECT_EQ(plain.idid, roots.idid);
        EXPECT_EQ(plain.y, roots.y);
        EXPECT_EQ(plain.steps(), roots.steps());
        slot(plain.info, infoStart) = slot(roots.info, infoStart) = 1;
    }
    EXPECT_EQ(slot(roots.istat, istatIndicatorCalls), 0);
}

TEST_F(DasslRoots, WithStopTimeAndInitialDerivatives)
{
    // Roots together with a stop time, intermediate output and consistent
    // initial derivatives computed from YPRIME = 0.
    gInspectG = 1;
    gOffsets = {0.5};
    Runner r = withRoots(rampProblem(), 1, 1e-6, 1e-8);
    r.yp = {0};
    slot(r.info, infoEveryStep) = 1;
    slot(r.info, infoStopTime) = 1;
    slot(r.info, infoInitialDerivatives) = 1;
    slot(r.rinfo, rinfoTstop) = 1.0;
    std::vector<double> roots;
    int32_t idid = 0;
    for (int32_t calls = 0; calls < 200 && idid != 3 && idid != 2; ++calls) {
        ASSERT_EQ(r.call(1.0), 0) << messageNumbers();
        idid = r.idid;
        if (idid == 4)
            roots.push_back(r.t);
        EXPECT_LE(slot(r.rinfo, rinfoTime), 1.0 + 1e-13);
        slot(r.info, infoStart) = 1;
    }
    EXPECT_EQ(r.t, 1.0);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NEAR(roots[0], 0.5, 1e-9);
    EXPECT_NEAR(r.y[0], 1.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Messages and failures
// ---------------------------------------------------------------------------

TEST_F(DasslRoots, IndicatorFailureEndsThroughErrorExit)
{
    gInspectG = 4;
    Runner r = withRoots(rampProblem(), 1);
    EXPECT_EQ(r.call(1.0), 1);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_TRUE(messages().empty()) << messageNumbers();
}

// ---------------------------------------------------------------------------
// Locator rules
// ---------------------------------------------------------------------------

TEST_F(DasslRoots, LocatorMovesTrialPointOntoTout)
{
    // g linear with its root 1e-15 before TOUT: the secant point lands within
    // SNAPTOL of TOUT and is moved onto it.
    const int32_t ng = 1, jcross = 0;
    int32_t jflag = 0, jroot = 0, imax = 0, last = 0;
    double x0 = 0, x1 = 1, g0 = -0.5, g1 = 0.5, gx = 0, x = 0, alpha = 0, x2 = 0;
    const double hmin = 1e-10, snaptol = 1e-13, tout = 0.5 + 1e-15;
    daLocateRoot(&ng, &hmin, &jflag, &x0, &x1, &g0, &g1, &gx, &x, &jcross, &jroot, &imax, &last, &alpha, &x2,
                 &snaptol, &tout);
    EXPECT_EQ(jflag, 1);
    EXPECT_EQ(x, tout);
    EXPECT_EQ(imax, 1);
}

TEST_F(DasslRoots, LocatorFallbackStaysInsideBackwardInterval)
{
    // Integration backwards from X0 = 1 to X1 = 0 with the root right at X0:
    // the trial point too close to X0 is moved HMIN/2 towards X1.
    const int32_t ng = 1, jcross = 0;
    int32_t jflag = 0, jroot = 0, imax = 0, last = 0;
    double x0 = 1, x1 = 0, g0 = 1e-20, g1 = -1, gx = 0, x = 0, alpha = 0, x2 = 0;
    const double hmin = 0.2, snaptol = 0, tout = 0;
    daLocateRoot(&ng, &hmin, &jflag, &x0, &x1, &g0, &g1, &gx, &x, &jcross, &jroot, &imax, &last, &alpha, &x2,
                 &snaptol, &tout);
    ASSERT_EQ(jflag, 1);
    EXPECT_DOUBLE_EQ(x, 0.9);
    EXPECT_LT(x, x0);
    EXPECT_GT(x, x1);
}

TEST_F(DasslRoots, LocatorReportsZeroAtRightEnd)
{
    const int32_t ng = 2;
    const int32_t jcross[2] = {1, 1};
    int32_t jflag = 0, jroot[2] = {7, 7}, imax = 0, last = 0;
    double x0 = 0, x1 = 1, g0[2] = {1, 2}, g1[2] = {0, 3}, gx[2] = {}, x = 0, alpha = 0, x2 = 0;
    const double hmin = 1e-10, snaptol = 0, tout = 1;
    daLocateRoot(&ng, &hmin, &jflag, &x0, &x1, g0, g1, gx, &x, jcross, jroot, &imax, &last, &alpha, &x2,
                 &snaptol, &tout);
    EXPECT_EQ(jflag, 3); // a zero counts whatever JCROSS says
    EXPECT_EQ(x, 1);
    EXPECT_EQ(jroot[0], 1);
    EXPECT_EQ(jroot[1], 0);
}

} // namespace
