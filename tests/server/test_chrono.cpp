// Timing counters: the texts of measured times, the timing flag and the
// 32-bit wrap of the millisecond clock.
#include "server/dialog/chrono.h"
#include "tests/server/fake_dialog_system.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Measures laps against a fake clock whose time each test sets by hand, so every expected figure
// is exact. TimingOn sets the global timing flag for one scope and restores the saved value in its
// destructor, so a test that switches timing off cannot disturb the next one. Each test therefore
// creates the clock and the flag guard before it takes a reading.
struct TimingOn {
    explicit TimingOn(bool on) : saved(timing_enabled) { timing_enabled = on; }
    ~TimingOn() { timing_enabled = saved; }
    bool saved;
};

// The text of a timer whose one lap lasted the given milliseconds.
std::string text_of_lap(FakeDialogSystem& clock, uint64_t start, uint64_t milliseconds)
{
    CHRONO c;
    c.clear();
    clock.now = start;
    c.start();
    clock.now = start + milliseconds;
    c.stop();
    return c.text();
}

TEST(Chrono, TextsOfMeasuredTimes)
{
    FakeDialogSystem clock;
    TimingOn on(true);
    struct CASE {
        uint64_t milliseconds;
        const char* text;
    };
    // The milliseconds are not padded: 61007 is 1 minute, 1 second and 7 ms, written 7ms and not
    // 007ms.
    const CASE cases[] = {
        {0, "00:00:00s:0ms"},
        {999, "00:00:00s:999ms"},
        {1000, "00:00:01s:0ms"},
        {2345, "00:00:02s:345ms"},
        {61007, "00:01:01s:7ms"},
        {3600000, "01:00:00s:0ms"},
        {86400000 + 5, "00:00:00s:5ms"}, // a day wraps in the hours
    };
    for (const CASE& c : cases)
        EXPECT_STREQ(text_of_lap(clock, 500, c.milliseconds).c_str(), c.text) << c.milliseconds;
}

TEST(Chrono, LapsAddUpFromTheSameStartAndKeepTheLongest)
{
    FakeDialogSystem clock;
    TimingOn on(true);
    CHRONO c("Chargement");
    c.clear();
    clock.now = 100;
    c.start();
    clock.now = 400;
    EXPECT_EQ(c.stop(), 400u);
    clock.now = 500; // a second stop measures from the same start
    c.stop();
    // The laps are 400 - 100 = 300 and 500 - 100 = 400, so they overlap, yet both count: 300 + 400
    // = 700.
    EXPECT_EQ(c.total(), 700u);
    EXPECT_EQ(c.longest_lap(), 400u);
    EXPECT_DOUBLE_EQ(c.seconds(), 0.7);
    std::ostringstream report, figures;
    c.write_report(report);
    c.write_figures(figures);
    EXPECT_EQ(report.str(), "Chargement :\n\t 00:00:00,700 (400 ms)");
    EXPECT_EQ(figures.str(), "400/100/700");
    std::ostringstream unnamed;
    CHRONO().write_report(unnamed);
    EXPECT_EQ(unnamed.str(), "Inconnu :\n\t 00:00:00,0 (0 ms)");
    EXPECT_EQ(c.clear(), 0u);
    EXPECT_EQ(c.total(), 0u);
}

TEST(Chrono, ALapAcrossThe32BitLimitIsTheTrueLap)
{
    FakeDialogSystem clock;
    TimingOn on(true);
    // The start is 4294967291 and the stop 2^32 + 10, which reads as 10; the unsigned 32-bit
    // difference is still 15.
    EXPECT_EQ(text_of_lap(clock, 4294967295u - 4, 15), "00:00:00s:15ms");
    clock.now = (uint64_t{1} << 32) + 7;
    EXPECT_EQ(chrono_now(), 7u);
}

TEST(Chrono, WithTimingOffEveryReadingIsOne)
{
    FakeDialogSystem clock;
    TimingOn off(false);
    clock.now = 123456;
    EXPECT_EQ(chrono_now(), 1u);
    // Start and stop both read 1, so the lap of 5000 ms measures 0.
    EXPECT_EQ(text_of_lap(clock, 1000, 5000), "00:00:00s:0ms");
}

} // namespace
