// Delay buffers: every kind of delay against analytically delayed signals,
// the stores that drop later entries, the limits and checks, and the reset
// protocol of the second scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/delays/delay_buffers.h"
#include "model/frame/model_frame.h"
#include "tests/model/service_fixture.h"

namespace {

struct DelayTest : ServiceTest {
    void SetUp() override
    {
        ServiceTest::SetUp();
        delayFreeAll();
        delaySlotsFree();
        delayResetCounters();
    }
    double eval(const std::function<double()>& f)
    {
        double v = 0;
        EXPECT_EQ(error([&] { v = f(); }), "");
        return v;
    }
};

TEST_F(DelayTest, ContinuousDelayFollowsTheDelayedSignal)
{
    const double id = eval([] { return delayCreate(0.5, 400, 0, 0); });
    EXPECT_EQ(id, 0);
    double worst = 0;
    for (int k = 0; k <= 300; ++k) {
        const double t = 0.01 * k;
        const double y = eval([&] { return delayContinuous(id, 0.5, t, std::sin(t)); });
        const double expected = t < 0.5 ? 0 : std::sin(t - 0.5);
        worst = std::fmax(worst, std::fabs(y - expected));
    }
    EXPECT_LT(worst, 2e-5); // linear interpolation between samples 0.01 apart
    // Beyond the newest entry (a negative delay) the last two are extrapolated.
    EXPECT_NEAR(eval([&] { return delayInterpolateChecked(id, -0.01, 3); }),
                std::sin(3.0) + (std::sin(3.0) - std::sin(2.99)), 1e-12);
}

TEST_F(DelayTest, StoresDropEveryLaterEntry)
{
    const double id = eval([] { return delayCreate(1, 50, 0, 0); });
    for (double t : {0.5, 1.0, 1.5, 2.0})
        eval([&] { return delayStore(id, t, 10 * t); });
    // A rejected step: back to 1.2 with another signal.
    eval([&] { return delayStore(id, 1.2, 100); });
    EXPECT_EQ(eval([&] { return delayInterpolateChecked(id, 0, 1.2); }), 100);
    EXPECT_EQ(eval([&] { return delayInterpolateChecked(id, 0.2, 1.2); }), 10);
    EXPECT_NEAR(eval([&] { return delayInterpolateChecked(id, 0.1, 1.2); }), 10 + 0.5 * 90, 1e-12);
    // The same time again replaces the entry.
    eval([&] { return delayStore(id, 1.2, 200); });
    EXPECT_EQ(eval([&] { return delayInterpolateChecked(id, 0, 1.2); }), 200);
    // A time before every entry ends at the oldest one, which stays.
    eval([&] { return delayStore(id, -5e6, 7); });
    EXPECT_EQ(delayArea().delays[0].newest, 1);
    EXPECT_EQ(delayTimeAt(0, 1), -5e6);
}

TEST_F(DelayTest, LimitsAndChecks)
{
    for (double size : {std::nan(""), 1.0, HUGE_VAL, -3.0})
        EXPECT_NE(error([&] { delayCreate(1, size, 0, 0); }).find("The buffer size (= "), std::string::npos)
            << size;
    EXPECT_NE(error([] { spatialCreate(3, 0, 0); }).find("of at least 4 entries"), std::string::npos);
    EXPECT_EQ(delayArea().lastDelayId, -1);

    EXPECT_EQ(error([] { delayStore(0, 1, 1); }),
              "The delay with ID 0 has no buffer (it was not created or was "
              "freed)\n");
    EXPECT_EQ(error([] { delayStore(2000, 1, 1); }),
              "ID (= 2000) of a delay is not in the range 0 .. 1999\n");
    EXPECT_EQ(error([] { derivativeQuotient(std::nan(""), 1); }),
              "ID (= nan) of a derivative is not in the range 0 .. 1999\n");

    for (int k = 0; k < kDelayTableSize; ++k)
        ASSERT_EQ(eval([] { return delayCreate(1, 2, 0, 0); }), k);
    EXPECT_EQ(error([] { delayCreate(1, 2, 0, 0); }),
              "The maximum number of delays (= 2000) is reached.\nNo more delay memory is available\n");
    for (int k = 0; k < kDelayTableSize; ++k)
        ASSERT_EQ(eval([] { return derivativeCreate(0, 0); }), k);
    EXPECT_EQ(error([] { derivativeCreate(0, 0); }),
              "The maximum number of derivatives (= 2000) is reached.\nNo more delay memory is available\n");

    // Freeing clears the buffers: a second free does nothing, a later use is
    // refused.
    EXPECT_EQ(delayFreeAll(), -1);
    EXPECT_EQ(delayFreeAll(), -1);
    EXPECT_EQ(error([] { derivativeOf(0, 1, 1); }),
              "The derivative with ID 0 has no buffer (it was not created or was freed)\n");
    EXPECT_EQ(eval([] { return delayCreate(1, 2, 0, 0); }), 0);
}

TEST_F(DelayTest, ReadingBeforeTheHistoryFails)
{
    const double id = eval([] { return delayCreate(1, 10, 0, 0); });
    for (int k = 1; k <= 20; ++k)
        eval([&] { return delayStore(id, 0.01 * k, k); });
    EXPECT_EQ(
        error([&] { delayInterpolateChecked(id, 1, 0.2); }),
        "Extrapolation to past occured in Delay-Block No. 0: \nBuffersize(=10) too small or DelayTime(=1 "
        "sec) too big\nfor chosen simulation settings\nYou might increase the double Buffersize=... in "
        "verdal/source/qxblock5");
}

TEST_F(DelayTest, DiscreteDelayAnnouncesItsChanges)
{
    // u steps from 0 to 1 at t = 1 and to 3 at t = 2; delayed by 0.5.
    auto u = [](double t) { return t < 1 ? 0.0 : (t < 2 ? 1.0 : 3.0); };
    double holder = 0;
    struct Step {
        double t, value;
        int32_t ok;
        double announced;
    } steps[] = {
        {0, 0, 0, 1e37},   {0.7, 0, 0, 1e37}, {1, 0, 0, 1.5},    {1.2, 0, 0, 1.5},
        {1.5, 1, 0, 1e37}, {2, 1, 0, 2.5},    {2.5, 3, 0, 1e37}, {4, 3, 0, 1e37},
    };
    for (const Step& s : steps) {
        resetTimeEvents();
        int32_t ok = -1;
        EXPECT_EQ(eval([&] { return delayDiscreteTimeEvent(u(s.t), 0.5, &holder, 20, s.t, 1, &ok); }),
                  s.value)
            << s.t;
        EXPECT_EQ(ok, s.ok) << s.t;
        EXPECT_EQ(nextEvent(), s.announced) << s.t;
    }
    EXPECT_EQ(holder, 1);
    // At the announced time t - delayTime may fall just short of the change
    // (0.35 - 0.1 < 0.25): the change is due (ok 1) and its value in force.
    double shortHolder = 0;
    int32_t due = -1;
    eval([&] { return delayDiscreteTimeEvent(1, 0.1, &shortHolder, 10, 0, 1, &due); });
    eval([&] { return delayDiscreteTimeEvent(2, 0.1, &shortHolder, 10, 0.25, 1, &due); });
    ASSERT_LT(0.35 - 0.1, 0.25);
    EXPECT_EQ(eval([&] { return delayDiscreteTimeEvent(2, 0.1, &shortHolder, 10, 0.35, 1, &due); }), 2);
    EXPECT_EQ(due, 1);
    // Back in time the next change is the one after the argument, as
    // forward.
    double staircase = 0;
    int32_t ignored = 0;
    for (int k = 0; k <= 3; ++k)
        eval([&] { return delayDiscreteTimeEvent(k, 10, &staircase, 10, k, 1, &ignored); });
    const int32_t record = static_cast<int32_t>(staircase) - 1;
    double change = 0;
    EXPECT_EQ(eval([&] { return delayFindDiscrete(2.5, &change, record); }), 1);
    EXPECT_EQ(change, 3);
    EXPECT_EQ(eval([&] { return delayFindDiscrete(1.5, &change, record); }), 1);
    EXPECT_EQ(change, 2);
    EXPECT_EQ(delayArea().delays[record].values[delayArea().delays[record].search], 1);
    // An input that never changes keeps one entry and its first value.
    double constant = 0;
    int32_t ok = 0;
    for (double t : {0.0, 1.0, 50.0})
        EXPECT_EQ(eval([&] { return delayDiscreteTimeEvent(4, 2, &constant, 5, t, 1, &ok); }), 4);
    EXPECT_EQ(delayArea().delays[3].newest, 0);
}

TEST_F(DelayTest, DiscreteStateEventIndicators)
{
    double holder = 0, since = 0, indicators[2] = {0, 0};
    int32_t changed = 0;
    auto at = [&](double t, double u) {
        return eval([&] {
            return delayDiscreteStateEvent(u, 1, &holder, 10, t, 1, &since, 0, 0, 0, indicators, &changed);
        });
    };
    EXPECT_EQ(at(0, 5), 5);
    EXPECT_EQ(at(2, 6), 5); // the change at 2 reaches the output at 3
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(indicators[0], -since);
    EXPECT_NEAR(indicators[1], 1e-16 - (1 - 2), 1e-15); // one time unit to the change
    EXPECT_EQ(at(3.5, 6), 6);
    EXPECT_EQ(changed, 1);
    EXPECT_DOUBLE_EQ(since, 0.5);
    EXPECT_EQ(indicators[1], 1); // the newest entry is in force
}

TEST_F(DelayTest, DerivativesAreBackwardQuotients)
{
    const double id = eval([] { return derivativeCreate(0, 0); });
    EXPECT_EQ(eval([&] { return derivativeOf(id, 0, 0); }), 0);
    EXPECT_EQ(eval([&] { return derivativeOf(id, 1, 2); }), 2);
    EXPECT_EQ(eval([&] { return derivativeOf(id, 2, 6); }), 4);
    // A second store within 1e-11 keeps the first value.
    EXPECT_NEAR(eval([&] { return derivativeOf(id, 2 + 1e-12, 100); }), 4, 1e-10);
    // Back in time: the entries from there on are replaced.
    EXPECT_EQ(eval([&] { return derivativeOf(id, 1.5, 3); }), 2);

    // u = t^2 sampled every 0.01 over many ring lengths: 2t - h.
    const double square = eval([] { return derivativeCreate(0, 0); });
    for (int k = 1; k <= 200; ++k) {
        const double t = 0.01 * k;
        EXPECT_NEAR(eval([&] { return derivativeOf(square, t, t * t); }), 2 * t - 0.01, 1e-9) << t;
    }
}

TEST_F(DelayTest, SlotsAreFoundAgainInCallOrder)
{
    // The first evaluation creates two slots, later ones find them again.
    auto evaluation = [&](double t, double* first, double* second, double* slope) {
        *first = eval([&] { return delaySlotContinuous(0.3, t, std::cos(t), 100); });
        *second = eval([&] { return delaySlotContinuous(0.6, t, t, 100); });
        *slope = eval([&] { return delaySlotDerivative(t, 3 * t); });
    };
    double a = 0, b = 0, d = 0;
    delaySlotsFree();
    evaluation(0, &a, &b, &d);
    EXPECT_EQ(delayArea().slotsCreated, 3);
    delayResetCounters();
    for (int k = 1; k <= 150; ++k) {
        const double t = 0.01 * k;
        evaluation(t, &a, &b, &d);
        if (t > 0.6) {
            EXPECT_NEAR(a, std::cos(t - 0.3), 2e-5) << t;
            EXPECT_NEAR(b, t - 0.6, 1e-12) << t;
            EXPECT_NEAR(d, 3, 1e-9) << t;
        }
    }
    EXPECT_EQ(delayArea().slotsCreated, 3);
    EXPECT_EQ(delayArea().nextSlot, 0);

    // Beyond the newest entry: the newest value, with a warning.
    testing::internal::CaptureStdout();
    EXPECT_EQ(eval([] { return delaySlotInterpolate(1, 10); }), 1.5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Extrapolation to future 9.4 at time 10 \n");

    // A new run: the slots are made again.
    delaySlotsFree();
    capture.messages();
    const std::string before = capture.messages();
    EXPECT_EQ(eval([] { return delaySlot(-200, 10, 0); }), 0);
    EXPECT_EQ(delayArea().delays[0].delayTime, -100);
    EXPECT_EQ(capture.messages().substr(before.size()),
              "Extrapolation limit into future exeeded; DelayTime < -100s\n");
    for (int k = 1; k < kDelaySlotCount; ++k)
        ASSERT_EQ(eval([] { return delaySlot(1, 2, 0); }), k);
    EXPECT_EQ(error([] { delaySlot(1, 2, 0); }), "Maximum number of delays (maxid) exeeded");
    delayResetCounters();
    EXPECT_EQ(eval([] { return delaySlot(1, 2, 0); }), 0);

    // Without created slots the scheme has nothing to find.
    delaySlotsFree();
    delayResetCounters();
    EXPECT_NE(error([] { delaySlot(1, 2, 0); }).find("No delay slot has been created"), std::string::npos);
}

// The reset protocol through the evaluation frame: the memory reset frees
// the buffers and puts the second scheme into creation, the initial call
// creates the slots and ends creation, later calls find them again.
double slotOutput = 0;
int32_t slotEquations(int32_t*, int32_t*, const double* time, double*, double*, double*, double*, int32_t*,
                      int32_t*, double*, double*, double*, double*, double*, int32_t*, int32_t*, int32_t*,
                      int32_t)
{
    slotOutput = delaySlotContinuous(0.5, *time, 2 * *time, 20);
    return 0;
}

TEST_F(DelayTest, ResetProtocolThroughTheEvaluationFrame)
{
    const TranslatedModel model = {slotEquations, nullptr, nullptr, nullptr, nullptr,
                                   nullptr,       nullptr, 0,       nullptr, 0};
    modelEvaluationState() = ModelEvaluationState{};
    eval([] { return delayCreate(1, 10, 0, 0); }); // a buffer of the run before
    resetModelFrameMemory(model);
    EXPECT_EQ(delayArea().lastDelayId, -1);
    EXPECT_EQ(delayArea().creating, 1);
    int32_t info[miWordCount] = {}, call[3] = {}, ierr = 0;
    double z[2] = {}, duser[4] = {};
    for (int k = 0; k <= 20; ++k) {
        int32_t request = k == 0 ? mrStart : mrDerivatives;
        const double t = 0.1 * k;
        call[0] = 0;
        modelEvaluate(model, &request, call, &t, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, z, duser, info, nullptr, &ierr, 0);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(delayArea().slotsCreated, 1);
        if (t > 0.5) {
            EXPECT_NEAR(slotOutput, 2 * (t - 0.5), 1e-12) << t;
        }
    }
    EXPECT_EQ(delayArea().creating, 0);
}

TEST_F(DelayTest, TransportProfileDelaysByTheUnitInterval)
{
    for (int32_t positive : {1, 0}) {
        delayFreeAll();
        const int32_t record = static_cast<int32_t>(eval([] { return spatialCreate(100, 0, 0); }));
        double worst = 0;
        for (int k = 1; k <= 250; ++k) {
            const double t = 0.02 * k;
            // Positive flow: in0 enters at the lower end x = -t and leaves at
            // x + 1; otherwise in1 enters at x + 1 with x = t and leaves at x.
            const double x = positive != 0 ? -t : t, in = std::sin(t);
            double out0 = 0, out1 = 0;
            EXPECT_EQ(error([&] { spatialStep(in, in, x, positive, record, &out0, &out1); }), "");
            const double passed = positive != 0 ? out1 : out0;
            EXPECT_EQ(positive != 0 ? out0 : out1, in);
            const double expected = t <= 1 ? 0 : std::sin(t - 1);
            if (std::fabs(t - 1) > 0.03)
                worst = std::fmax(worst, std::fabs(passed - expected));
        }
        EXPECT_LT(worst, 1e-4) << positive;
    }
    // A record without a buffer passes its inputs through.
    double out0 = 0, out1 = 0;
    EXPECT_EQ(error([&] { spatialStep(1, 2, 0, 1, 1999, &out0, &out1); }), "");
    EXPECT_EQ(out0, 1);
    EXPECT_EQ(out1, 2);
}

// Steps much smaller than the spacing of the stored points fill the ring of
// 1000 entries before the unit window is covered: the delay must still be
// the whole window, in both directions of flow.
TEST_F(DelayTest, TransportProfileHoldsTheWindowAtSmallSteps)
{
    for (int32_t positive : {0, 1}) {
        delayFreeAll();
        const int32_t record = static_cast<int32_t>(eval([] { return spatialCreate(1000, 0, 0); }));
        double worst = 0;
        for (int k = 0; k <= 30000; ++k) {
            const double t = 1e-4 * k;
            const double x = positive != 0 ? -t : t, in = std::sin(t);
            double out0 = 0, out1 = 0;
            EXPECT_EQ(error([&] { spatialStep(in, in, x, positive, record, &out0, &out1); }), "");
            if (t >= 1)
                worst = std::fmax(worst, std::fabs((positive != 0 ? out1 : out0) - std::sin(t - 1)));
        }
        EXPECT_LT(worst, 1e-5) << positive;
        // The ring grew for the window, not for the whole way travelled.
        EXPECT_LE(delayArea().delays[record].size, 4000) << positive;
    }
    // The flow turns at x = 2: in0 enters at the lower end, and the upper end
    // gives back what entered there before.
    delayFreeAll();
    const int32_t record = static_cast<int32_t>(eval([] { return spatialCreate(1000, 0, 0); }));
    double out0 = 0, out1 = 0, worst = 0;
    for (int k = 0; k <= 20000; ++k)
        eval([&] { return spatialStep(0, std::sin(1e-4 * k), 1e-4 * k, 0, record, &out0, &out1); });
    for (int k = 20000; k >= 15000; --k) {
        const double x = 1e-4 * k;
        eval([&] { return spatialStep(std::cos(x), 0, x, 1, record, &out0, &out1); });
        worst = std::fmax(worst, std::fabs(out1 - std::sin(x)));
    }
    EXPECT_LT(worst, 1e-5);
}

} // namespace
