// LSODAR driven directly: switching between Adams and BDF as a problem turns
// stiff and back, stiff accuracy, the order settings, the column groups of
// the difference Jacobian, roots filtered by their crossing direction, zeros
// at the start and at TOUT, the return after a root in one-step mode, step
// events through checkStepEvent and its own messages.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "integrators/linalg/column_groups.h"
#include "integrators/odepack/odepack_impl.h"
#include "tests/integrators/lsode_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace lsode_test;
using namespace integrator_test;

namespace {

class Lsodar : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearServices();
        modelColumnGroups() = ColumnGroups{};
    }
    void TearDown() override
    {
        clearServices();
        modelColumnGroups() = ColumnGroups{};
    }
};

TEST_F(Lsodar, SwitchesToBdfWhenStiffAndBackAfterwards)
{
    const OdeProblem p = stiffPhaseProblem();
    OdeRunner r(p, 1e-6, 1e-8, true);
    slot(r.info, infoJacobian) = 0;                   // BDF with a difference Jacobian
    std::vector<std::pair<int32_t, double>> switches; // method, point of the switch
    int32_t method = 1;
    for (int32_t i = 1; i <= 60; ++i) {
        const double tout = 0.5 * i;
        ASSERT_EQ(r.integrateTo(tout), 3) << tout << messageNumbers();
        EXPECT_LT(std::fabs(r.y[0] - std::cos(tout)), 1e-4) << tout;
        if (slot(r.istat, istatMethodNext) != method) {
            method = slot(r.istat, istatMethodNext);
            switches.emplace_back(method, slot(r.rinfo, rinfoSwitchTime));
        }
        slot(r.info, infoStart) = 1;
    }
    ASSERT_GE(switches.size(), 2u);
    EXPECT_EQ(switches[0].first, 2);
    EXPECT_GT(switches[0].second, 10);
    EXPECT_LT(switches[0].second, 20);
    EXPECT_EQ(switches[1].first, 1);
    EXPECT_GT(switches[1].second, 20);
    EXPECT_EQ(slot(r.istat, istatMethodUsed), 1); // the last step was Adams
    EXPECT_GT(r.jacobians(), 0);
    EXPECT_EQ(slot(r.istat, istatIndicatorCalls), 0); // no indicator functions
}

TEST_F(Lsodar, StiffProblemWithinTolerance)
{
    for (const int32_t useJac : {0, 1}) {
        const OdeProblem p = robertsonProblem();
        OdeRunner r(p, 1e-6, 1e-10, true);
        slot(r.info, infoJacobian) = useJac;
        ASSERT_EQ(r.integrateTo(p.tend), 3) << messageNumbers();
        EXPECT_LT(scaledError(r.y, p.yend, 1e-6, 1e-10), 50);
        EXPECT_EQ(slot(r.istat, istatMethodNext), 2);
        EXPECT_TRUE(messages().empty()) << messageNumbers();
    }
}

TEST_F(Lsodar, OrderSettingLimitsBothMethods)
{
    const OdeProblem p = stiffPhaseProblem();
    OdeRunner r(p, 1e-8, 1e-10, true);
    slot(r.info, infoMaxOrder) = 1;
    slot(r.istat, istatMaxOrder) = slot(r.istat, istatMaxOrderStiff) = 3;
    slot(r.info, infoEveryStep) = 1;
    int32_t highest[3] = {0, 0, 0};
    while (r.t < 25) {
        ASSERT_EQ(r.call(30), 0) << messageNumbers();
        ASSERT_EQ(r.idid, 1);
        highest[slot(r.istat, istatMethodUsed)] =
            std::max(highest[slot(r.istat, istatMethodUsed)], slot(r.istat, istatOrderUsed));
        slot(r.info, infoStart) = 1;
    }
    EXPECT_EQ(highest[1], 3);
    EXPECT_GT(highest[2], 0);
    EXPECT_LE(highest[2], 3);
}

// Column groups of the tridiagonal heat matrix: columns 1, 4, 7, ... and so
// on; each row is touched by one column of each group.
ColumnGroups heatGroups(bool broken)
{
    ColumnGroups g;
    g.count = 3;
    for (int32_t k = 1; k <= 3; ++k) {
        std::vector<int32_t> cols;
        for (int32_t j = k; j <= kHeatN; j += 3)
            cols.push_back(j);
        g.lists.push_back(static_cast<int32_t>(cols.size()));
        g.lists.insert(g.lists.end(), cols.begin(), cols.end());
        std::vector<int32_t> rows(kHeatN, 0);
        for (int32_t i = 1; i <= kHeatN; ++i)
            for (int32_t j = std::max(1, i - 1); j <= std::min(kHeatN, i + 1); ++j)
                if ((j - k) % 3 == 0)
                    rows[i - 1] = j;
        g.rows.push_back(rows);
    }
    if (broken)
        g.lists[1] = kHeatN + 1; // a column outside 1..NEQ
    g.save.assign(kHeatN, 0.0);
    return g;
}

int32_t gHeatCalls = 0;
int32_t countedHeat(IntegratorControl* c, const double* t, const double* y, double* yd, double* rp,
                    int32_t* ip)
{
    ++gHeatCalls;
    return heat(c, t, y, yd, rp, ip);
}

TEST_F(Lsodar, DifferenceJacobianByColumnGroups)
{
    OdeProblem p = heatProblem();
    p.f = countedHeat;
    p.tend = 0.5;
    std::vector<double> ends[3];
    int32_t perMatrix[3] = {};
    for (int32_t k = 0; k < 3; ++k) {
        modelColumnGroups() = k == 0 ? ColumnGroups{} : heatGroups(k == 2);
        OdeRunner r(p, 1e-6, 1e-9, true);
        slot(r.info, infoJacobian) = 0;
        ASSERT_EQ(r.integrateTo(p.tend), 3) << k << messageNumbers();
        ASSERT_GT(r.jacobians(), 0);
        ends[k] = r.y;
        EXPECT_LT(scaledError(r.y, heatExact(p.tend), 1e-6, 1e-9), 50) << k;
        (void)perMatrix;
    }
    EXPECT_LT(scaledError(ends[1], ends[0], 1e-5, 1e-8), 1);
    EXPECT_EQ(ends[2], ends[0]); // the broken tables give the plain method
}

// ---------------------------------------------------------------------------
// Roots
// ---------------------------------------------------------------------------

// g = y1 = sin t on the oscillator.
int32_t sineIndicator(IntegratorControl*, const double*, const double* y, double* g, double*, int32_t*)
{
    g[0] = y[0];
    return 0;
}

struct CrossingCase {
    int32_t jcross;
    double root; // first root allowed by the crossing type
};

TEST_F(Lsodar, RootsFilteredByCrossingType)
{
    const double pi = std::acos(-1.0);
    const CrossingCase cases[] = {{0, pi}, {-1, pi}, {1, 2 * pi}};
    for (const CrossingCase& c : cases) {
        clearServices();
        OdeProblem p = oscillatorProblem();
        p.y0 = {1e-3 * 0 + std::sin(0.1), std::cos(0.1)}; // start at t = 0.1: g > 0
        p.t0 = 0.1;
        OdeRunner r(p, 1e-9, 1e-12, true, 1);
        r.g = sineIndicator;
        r.jcross[0] = c.jcross;
        ASSERT_EQ(r.integrateTo(8), 4) << c.jcross << messageNumbers();
        const LsodeState& s = lsodeState();
        const double hming = (std::fabs(s.tn) + std::fabs(s.h)) * 1e-12;
        EXPECT_NEAR(r.t, c.root, std::max(hming, 1e-8)) << c.jcross;
        EXPECT_EQ(r.jroot[0], 1);
        EXPECT_NEAR(r.y[0], std::sin(r.t), 1e-7);
        EXPECT_GT(slot(r.istat, istatIndicatorCalls), 2);
        // Restarted after the root (as the loop does): the next crossing in
        // either direction is at 2 pi, the next one allowed by +-1 beyond 8.
        slot(r.info, infoStart) = 0;
        ASSERT_EQ(r.integrateTo(8), c.jcross == 0 ? 4 : 3) << c.jcross;
        EXPECT_NEAR(r.t, c.jcross == 0 ? 2 * pi : 8.0, 1e-8);
    }
}

int32_t shiftedTime(IntegratorControl*, const double* t, const double*, double* g, double* rp, int32_t*)
{
    g[0] = *t - rp[0];
    return 0;
}
int32_t alwaysZero(IntegratorControl*, const double*, const double*, double* g, double*, int32_t*)
{
    g[0] = 0;
    return 0;
}

TEST_F(Lsodar, ZeroAtTheStart)
{
    const OdeProblem p = linearProblem();
    OdeRunner r(p, 1e-6, 1e-9, true, 1);
    r.g = shiftedTime; // t - 0: zero at the start only
    r.rpar[0] = 0;
    ASSERT_EQ(r.integrateTo(1), 3) << messageNumbers();
    EXPECT_EQ(r.t, 1);

    OdeRunner z(p, 1e-6, 1e-9, true, 1);
    z.g = alwaysZero;
    z.idid = 77;
    EXPECT_EQ(z.call(1), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 20);
    EXPECT_EQ(z.idid, 77);
}

TEST_F(Lsodar, RootWithinRoundingOfToutReturnedAtTout)
{
    const OdeProblem p = linearProblem();
    OdeRunner r(p, 1e-6, 1e-9, true, 1);
    r.g = shiftedTime;
    r.rpar[0] = 1 - 1e-14; // within 3*UROUND*max(|TN|, |TOUT|) of TOUT = 1
    ASSERT_EQ(r.integrateTo(1), 4) << messageNumbers();
    EXPECT_EQ(r.t, 1.0);
    EXPECT_EQ(r.jroot[0], 1);
}

TEST_F(Lsodar, OneStepModeReturnsAtTnAfterARoot)
{
    const OdeProblem p = linearProblem();
    OdeRunner r(p, 1e-6, 1e-9, true, 1);
    r.g = shiftedTime;
    r.rpar[0] = 0.3;
    slot(r.info, infoEveryStep) = 1;
    int32_t calls = 0;
    while (r.idid != 4 && calls++ < 100) {
        ASSERT_EQ(r.call(5), 0) << messageNumbers();
        slot(r.info, infoStart) = 1;
    }
    ASSERT_EQ(r.idid, 4);
    EXPECT_NEAR(r.t, 0.3, 1e-10);
    const double tn = slot(r.rinfo, rinfoTime);
    ASSERT_GT(tn, r.t);
    const int32_t steps = r.steps();
    ASSERT_EQ(r.call(5), 0);
    EXPECT_EQ(r.idid, 1);
    EXPECT_EQ(r.t, tn);
    EXPECT_EQ(r.steps(), steps);
}

TEST_F(Lsodar, StepEventsThroughTheBlock)
{
    int32_t realCalls = 0;
    static int32_t* counter = nullptr;
    counter = &realCalls;
    const RhsFunction counted = [](IntegratorControl* c, const double* t, const double* y, double* yd,
                                   double* rp, int32_t* ip) {
        ++*counter;
        return linear2(c, t, y, yd, rp, ip);
    };
    OdeProblem p = linearProblem();
    p.f = counted;
    OdeRunner r(p, 1e-6, 1e-9, true);
    slot(r.info, infoStepEvents) = 1;
    ASSERT_EQ(r.integrateTo(0.5), 3);
    // One query per step: before the next step of the call, none at the
    // return interpolated at TOUT.
    EXPECT_EQ(stepEventChecks(), r.steps() - 1);
    setStepEventPending(true);
    slot(r.info, infoStart) = 1;
    ASSERT_EQ(r.call(2), 0);
    EXPECT_EQ(r.idid, 5);
    EXPECT_EQ(r.t, slot(r.rinfo, rinfoTime));
    EXPECT_GT(r.t, 0.5);
    EXPECT_EQ(realCalls, r.evaluations()); // queries are not evaluations
}

TEST_F(Lsodar, Messages)
{
    const OdeProblem p = linearProblem();
    {
        OdeRunner r(p, 1e-6, 1e-9, true, 2);
        r.g = shiftedTime;
        r.jcross[1] = 2;
        EXPECT_EQ(r.call(1), 1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].number, 23);
        EXPECT_EQ(messages()[0].integers[0], 2);
        EXPECT_EQ(messages()[0].reals[0], 2.0);
    }
    clearServices();
    {
        OdeRunner r(p, 1e-6, 1e-9, true);
        r.ng = -1;
        EXPECT_EQ(r.call(1), 1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].number, 19);
        EXPECT_EQ(messages()[0].integers[0], -1);
    }
    clearServices();
    {
        // Too much accuracy: LSODAR's own scale test.
        OdeRunner r(p, 1e-300, 1e-300, true);
        ASSERT_EQ(r.call(1), 0);
        EXPECT_EQ(r.idid, -2);
        EXPECT_TRUE(messages().empty());
    }
}

} // namespace
