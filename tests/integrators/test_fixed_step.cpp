// The fixed-step methods: observed orders 1 to 4, step and evaluation
// counts, the step sizes (the last step onto TOUT, stretched when a tiny
// step would be left), sign changes of indicator functions at step ends,
// time events and step-event queries ending a call, the Euler factor of the
// time-event record, failed callbacks, and the refusals with their
// messages.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/integrators/dopri_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace dopri_test;
using namespace integrator_test;

namespace {

class FixedStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearServices();
        probe() = Probe{};
    }
    void TearDown() override { clearServices(); }
};

// Indicator functions of the tests, on y' = -y from y = 1: y - 1/2 (zero at
// ln 2) and y - 0.6 (zero at ln(1/0.6)); counted in `indicatorCalls`.
int32_t indicatorCalls = 0;
int32_t crossings(IntegratorControl*, const double*, const double* y, double* g, double*, int32_t*)
{
    ++indicatorCalls;
    g[0] = y[0] - 0.5;
    g[1] = y[0] - 0.6;
    return 0;
}
// t - 1/2, exactly zero at the step end 0.5 of steps of 0.25.
int32_t timeIndicator(IntegratorControl*, const double* t, const double*, double* g, double*, int32_t*)
{
    g[0] = *t - 0.5;
    return 0;
}
// Not a number.
int32_t nanIndicator(IntegratorControl* control, const double*, const double*, double* g, double*, int32_t*)
{
    g[0] = control != nullptr ? std::nan("") : 1;
    return 0;
}
// A positive value so small that its square underflows.
int32_t tinyIndicator(IntegratorControl*, const double*, const double*, double* g, double*, int32_t*)
{
    g[0] = 1e-200;
    return 0;
}
int32_t failingIndicator(IntegratorControl* control, const double*, const double*, double* g, double*,
                         int32_t*)
{
    g[0] = 1;
    return control != nullptr ? 1 : 0; // the runner's start evaluation passes no control record
}

TEST_F(FixedStepTest, ObservedOrdersAndCounts)
{
    for (int32_t order = 1; order <= 4; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        std::vector<double> errors;
        for (const int32_t steps : {40, 80}) {
            probe() = Probe{};
            FixedRunner r(pendulum, {1, 0}, order, 2.0 / steps);
            ASSERT_EQ(r.call(2), 0) << messageNumbers();
            EXPECT_EQ(r.idid, 2);
            EXPECT_EQ(r.t, 2.0);
            EXPECT_EQ(r.steps(), steps);
            EXPECT_EQ(r.evaluations(), order * steps);
            EXPECT_EQ(probe().evaluations, order * steps);
            EXPECT_EQ(slot(r.istat, istatOrderUsed), order);
            EXPECT_NEAR(slot(r.rinfo, rinfoLastStep), 2.0 / steps, 1e-12);
            // Reference: DOPRI8 to 1e-13.
            PairRunner ref(RPDOM1, pendulum, {1, 0}, 1e-13, 1e-13);
            ASSERT_EQ(ref.integrateTo(2), 2);
            errors.push_back(maxError(r.y, ref.y));
        }
        EXPECT_NEAR(std::log2(errors[0] / errors[1]), order, 0.15) << errors[0] << " " << errors[1];
    }
}

// Step sizes: the whole interval without a largest step or with one not
// smaller than it; 1, 1, 0.5 for 2.5 with 1; the last step stretched onto
// TOUT when less than 1e-9 max(|TOUT|, TOUT - T) would be left.
TEST_F(FixedStepTest, StepsEndExactlyOnTout)
{
    struct Case {
        double h, tout;
        int32_t steps;
        double last;
    };
    for (const Case& c :
         {Case{0, 2.5, 1, 2.5}, Case{2.5, 2.5, 1, 2.5}, Case{4, 2.5, 1, 2.5}, Case{1, 2.5, 3, 0.5},
          Case{0.5, 1 + 1e-10, 2, 0.5 + 1e-10}, Case{0.5, 1 + 1e-8, 3, 1e-8}}) {
        SCOPED_TRACE("h " + std::to_string(c.h) + " tout " + std::to_string(c.tout));
        FixedRunner r(decay, {1}, 4, c.h);
        ASSERT_EQ(r.call(c.tout), 0);
        EXPECT_EQ(r.t, c.tout);
        EXPECT_EQ(r.steps(), c.steps);
        EXPECT_NEAR(slot(r.rinfo, rinfoLastStep), c.last, 1e-14);
    }
}

// A step too small to move T at its magnitude: the warning, and one step
// onto TOUT instead of a loop that never ends.
TEST_F(FixedStepTest, VanishingStepGoesOntoToutWithAWarning)
{
    FixedRunner r(decay, {1}, 1, 1e-7, 1e10);
    ASSERT_EQ(r.call(1e10 + 100), 0);
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(r.t, 1e10 + 100);
    EXPECT_EQ(r.steps(), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 36);
}

TEST_F(FixedStepTest, OrderAboveFourIsFourAndFirstCallAtToutTakesNoStep)
{
    FixedRunner r(decay, {1}, 9, 0.1);
    ASSERT_EQ(r.call(0), 0);
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(slot(r.info, infoStart), 1);
    EXPECT_EQ(probe().evaluations, 0);
    EXPECT_EQ(slot(r.istat, istatOrderUsed), 4);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.evaluations(), 40);
    EXPECT_NEAR(r.y[0], std::exp(-1.0), 1e-6);
    // Without infoMaxOrder the order is 4 as well.
    FixedRunner d(decay, {1}, 1, 0.1);
    slot(d.info, infoMaxOrder) = 0;
    ASSERT_EQ(d.call(1), 0);
    EXPECT_EQ(slot(d.istat, istatOrderUsed), 4);
}

// A crossing is seen at the first step end after it (IDID 4, T there, both
// functions visible in GNEW when both change in that step); the next call
// starts from those values and reaches TOUT.
TEST_F(FixedStepTest, SignChangesAtStepEnds)
{
    indicatorCalls = 0;
    FixedRunner r(decay, {1}, 4, 0.1);
    r.indicators(crossings, 2);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 4);
    EXPECT_NEAR(r.t, 0.6, 1e-12); // y - 0.6 changes sign in (0.5, 0.6]
    EXPECT_GT(r.gnew[0], 0);
    EXPECT_LT(r.gnew[1], 0);
    EXPECT_EQ(r.ngeval, 6);
    EXPECT_EQ(r.evaluations(), 24); // indicator evaluations are not right-hand side evaluations
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 4);
    EXPECT_NEAR(r.t, 0.7, 1e-12); // y - 1/2 in (0.6, 0.7]
    EXPECT_LT(r.gnew[0], 0);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(r.t, 1.0);
    // Two functions changing in the same step: IDID 4 once.
    FixedRunner both(decay, {1}, 4, 1);
    both.indicators(crossings, 2);
    ASSERT_EQ(both.call(1), 0);
    EXPECT_EQ(both.idid, 4);
    EXPECT_LT(both.gnew[0], 0);
    EXPECT_LT(both.gnew[1], 0);
}

TEST_F(FixedStepTest, ZeroAtAStepEndCountsAndTinyValuesDoNot)
{
    FixedRunner r(decay, {1}, 2, 0.25);
    r.indicators(timeIndicator, 1);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 4);
    EXPECT_EQ(r.t, 0.5);
    EXPECT_EQ(r.gnew[0], 0.0);
    // Values whose product underflows to 0 keep their sign: no crossing.
    FixedRunner tiny(decay, {1}, 2, 0.25);
    tiny.indicators(tinyIndicator, 1);
    ASSERT_EQ(tiny.call(1), 0);
    EXPECT_EQ(tiny.idid, 2);
    EXPECT_EQ(tiny.t, 1.0);
    // A NaN is no sign: it ends the call as a change would.
    FixedRunner nan(decay, {1}, 2, 0.25);
    nan.indicators(nanIndicator, 1);
    ASSERT_EQ(nan.call(1), 0);
    EXPECT_EQ(nan.idid, 4);
    EXPECT_EQ(nan.t, 0.25);
}

// The indicator functions are evaluated after every step when the model's
// sixth information word asks for it, even without any.
TEST_F(FixedStepTest, FixedStepFlagsEvaluateIndicatorsWithoutAny)
{
    modelInfoRecord()[5] = 1;
    indicatorCalls = 0;
    FixedRunner r(decay, {1}, 1, 0.25);
    r.g = crossings;
    r.gnew.assign(2, 0);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 2);
    EXPECT_EQ(r.ngeval, 4);
    EXPECT_EQ(indicatorCalls, 4);
}

// The next time event ends the call at the first step end at or after it.
TEST_F(FixedStepTest, TimeEventEndsTheCall)
{
    timeEventRecord()[2] = 0.35;
    FixedRunner r(decay, {1}, 3, 0.1);
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 2);
    EXPECT_NEAR(r.t, 0.4, 1e-12);
    EXPECT_EQ(r.steps(), 4);
    timeEventRecord()[2] = 1e37;
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.t, 1.0);
}

// The step-event query after a step ends the call with IDID 5; an indicator
// change at the same step end comes after it and gives IDID 4.  Queries are
// not evaluations.
TEST_F(FixedStepTest, StepEventQueries)
{
    FixedRunner r(decay, {1}, 2, 0.1);
    slot(r.info, infoStepEvents) = 1;
    probe().pendingAfter = 6; // after the third step
    ASSERT_EQ(r.call(1), 0);
    EXPECT_EQ(r.idid, 5);
    EXPECT_NEAR(r.t, 0.3, 1e-12);
    EXPECT_EQ(probe().queries, 3);
    EXPECT_EQ(r.evaluations(), 6);
    EXPECT_EQ(probe().evaluations, 6);

    probe() = Probe{};
    FixedRunner both(decay, {1}, 4, 0.1);
    slot(both.info, infoStepEvents) = 1;
    both.indicators(crossings, 2);
    probe().pendingAfter = 24; // at the sixth step, where y - 0.6 changes sign
    ASSERT_EQ(both.call(1), 0);
    EXPECT_EQ(both.idid, 4);
    EXPECT_NEAR(both.t, 0.6, 1e-12);
}

// With the prediction mode 2 of the model the Euler step applies the factor
// of the time-event record.
TEST_F(FixedStepTest, EulerFactorFromTheTimeEventRecord)
{
    for (const auto& [mode, factor, expected] :
         {std::tuple{2, 0.5, 0.5}, std::tuple{2, 0.0, 1.0}, std::tuple{1, 0.5, 1.0}}) {
        modelInfoRecord()[0] = mode;
        timeEventRecord()[1] = factor;
        FixedRunner r(ramp, {0, 0}, 1, 0);
        ASSERT_EQ(r.call(1), 0);
        EXPECT_EQ(r.y[0], expected) << mode << " " << factor;
    }
}

TEST_F(FixedStepTest, FailedCallbacksEndTheCallAtTheStepEnd)
{
    probe().failAt = 7; // second stage of the fourth step of order 2
    FixedRunner r(decay, {1}, 2, 0.1);
    EXPECT_EQ(r.call(1), 1);
    EXPECT_EQ(slot(r.info, infoStart), -1);
    EXPECT_NEAR(r.t, 0.4, 1e-12);
    EXPECT_TRUE(messages().empty()) << messageNumbers();
    EXPECT_EQ(traces(), std::vector<std::string>{"RPDOF1"});

    clearServices();
    probe() = Probe{};
    FixedRunner g(decay, {1}, 1, 0.1);
    g.indicators(failingIndicator, 1);
    EXPECT_EQ(g.call(1), 1);
    EXPECT_NEAR(g.t, 0.1, 1e-12);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FixedStepTest, RefusalsAndTheirMessages)
{
    struct Case {
        const char* what;
        std::function<void(FixedRunner&)> set;
        double tout;
        int32_t message;
        int32_t integer; // first integer of the message (-1: not checked)
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"infoMaxStep = 2", [](FixedRunner& r) { slot(r.info, infoMaxStep) = 2; }, 1, 1, -1},
        {"infoStepEvents = -1", [](FixedRunner& r) { slot(r.info, infoStepEvents) = -1; }, 1, 1, -1},
        {"N = 0", [](FixedRunner& r) { r.n = 0; }, 1, 2, 0},
        {"order 0", [](FixedRunner& r) { slot(r.istat, istatMaxOrder) = 0; }, 1, 3, 0},
        {"LDUM short for order 3", [](FixedRunner& r) { slot(r.istat, istatMaxOrder) = 3, r.ldum = 9; }, 1, 4,
         10},
        {"LDUM beyond 32 bits", [](FixedRunner& r) { r.n = INT32_MAX; }, 1, 4, INT32_MAX},
        {"infoStart = -1", [](FixedRunner& r) { slot(r.info, infoStart) = -1; }, 1, 21, -1},
        {"infoStart = 5", [](FixedRunner& r) { slot(r.info, infoStart) = 5; }, 1, 1, -1},
        {"TOUT before T", [](FixedRunner&) {}, -1, 11, -1},
        {"TOUT NaN", [](FixedRunner&) {}, nan, 11, -1},
        {"continuation at TOUT", [](FixedRunner& r) { r.call(0.5); }, 0.5, 25, -1},
        {"order changed on continuation",
         [](FixedRunner& r) { r.call(0.5), slot(r.istat, istatOrderUsed) = 7; }, 1, 3, 7},
        {"LDUM shortened on continuation", [](FixedRunner& r) { r.call(0.5), r.ldum = 1; }, 1, 4, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedRunner r(decay, {1, 1}, 4, 0.1);
        c.set(r);
        clearServices();
        const double t = r.t;
        EXPECT_EQ(r.call(c.tout), 1);
        EXPECT_EQ(slot(r.info, infoStart), -1);
        EXPECT_EQ(r.t, t);
        ASSERT_EQ(messages().size(), 1u) << messageNumbers();
        EXPECT_EQ(messages()[0].number, c.message);
        if (c.integer >= 0) {
            EXPECT_EQ(messages()[0].integers[0], c.integer);
        }
        EXPECT_EQ(traces(), std::vector<std::string>{"RPDOF1"});
    }
}

} // namespace
