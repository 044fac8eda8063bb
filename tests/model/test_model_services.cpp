// Model services: homotopy, time events and sampling, memories, the timer
// with and without the exported callback, animation codes, record slices
// and StringOfName.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/arrays/array_buffers.h"
#include "model/delays/time_events.h"
#include "model/frame/model_frame.h"
#include "model/frame/model_services.h"
#include "tests/model/service_fixture.h"

namespace {

// Provides stores for three samples. Sample numbers count from 1, so sample 1 uses element 0 of
// the arrays.
struct ModelServicesTest : ServiceTest {
    double counter[3] = {}, next[3] = {};
    int32_t started[3] = {}, fired[3] = {};
    void SetUp() override
    {
        ServiceTest::SetUp();
        const SampleStores stores = {counter, next, started, fired, 3};
        installSampleStores(&stores);
    }
    // The stores are uninstalled first, since they point into arrays that disappear together with
    // this fixture.
    void TearDown() override
    {
        installSampleStores(nullptr);
        ServiceTest::TearDown();
    }
    // Calls sampleTrigger under the error catcher and expects no message. Were the call cut short,
    // the result would stay at -1, which none of the tests expects.
    int32_t trigger(double t, double start, double interval, int32_t sample, int32_t mode, int32_t active)
    {
        int32_t r = -1;
        EXPECT_EQ(error([&] { r = sampleTrigger(t, start, interval, sample, mode, active); }), "");
        return r;
    }
};

// The result is lambda * first + (1 - lambda) * second: at 0.25 that is 0.75 + 3.75 = 4.5. The
// fresh state gives 3, the first argument, so lambda starts at 1.
TEST_F(ModelServicesTest, HomotopyBlendsWithLambda)
{
    EXPECT_EQ(homotopy(3, 5), 3);
    EXPECT_TRUE(homotopyUsed());
    modelEvaluationState().lambda = 0.25;
    EXPECT_EQ(homotopy(3, 5), 4.5);
    modelEvaluationState().lambda = 1;
    modelEvaluationState().startTime = 2.5;
    EXPECT_EQ(modelStartTime(), 2.5);
}

// Only an earlier time lowers the next event, so 3.0 leaves it at 2.0. A time that is later by
// less than the tolerance counts as the same instant, and the later of the two is then kept.
TEST_F(ModelServicesTest, RegisteredEventsLowerTheNextEvent)
{
    registerTimeEvent(2.0);
    EXPECT_EQ(nextEvent(), 2.0);
    registerTimeEvent(3.0);
    EXPECT_EQ(nextEvent(), 2.0);
    registerTimeEvent(2.000000000000001); // within the tolerance of the lowest, after next
    EXPECT_EQ(nextEvent(), 2.000000000000001);
    registerTimeEvent(1.0);
    EXPECT_EQ(nextEvent(), 1.0);
    // Without the reset the earlier 1.0 would win and 7 could not become the next event.
    resetTimeEvents();
    registerTimeEvent(7);
    EXPECT_EQ(nextEvent(), 7);
}

// Follows sample 1 with start 0 and interval 0.1. In binary 3 * 0.1 is 0.30000000000000004,
// slightly more than 0.3, so the instant counts as reached at 0.3 only thanks to the tolerance.
TEST_F(ModelServicesTest, SampleTriggerPassesInstantsWithinTolerance)
{
    EXPECT_EQ(trigger(0.3, 0, 0.1, 1, 1, 1), 1);
    // Mode 1 stores the number of the instant, 3, in the counter; the mode 0 calls below leave it
    // there. The next instant has number 4 and is announced at 0.4.
    EXPECT_EQ(counter[0], 3);
    EXPECT_EQ(next[0], 4);
    EXPECT_EQ(fired[0], 1);
    EXPECT_EQ(nextEvent(), 0.4);
    // Dropping the registered events lets the next check see just what the following call
    // announces; otherwise the earlier 0.4 would stay the lowest.
    resetTimeEvents();
    EXPECT_EQ(trigger(0.4, 0, 0.1, 1, 0, 1), 1);
    EXPECT_EQ(counter[0], 3);
    EXPECT_EQ(nextEvent(), 0.5);
    // Every call passes the instants from K on again; the next one is announced.
    resetTimeEvents();
    EXPECT_EQ(trigger(0.45, 0, 0.1, 1, 0, 1), 1);
    // At 0.45 instants 3 and 4 have passed, so the next is number 5 at 5 * 0.1 = 0.5.
    EXPECT_EQ(next[0], 5);
    EXPECT_EQ(nextEvent(), 0.5);
    // Before K's instant nothing is passed.
    resetTimeEvents();
    EXPECT_EQ(trigger(0.25, 0, 0.1, 1, 0, 1), 0);
    // The announced time is the computed 3 * 0.1, not the decimal 0.3.
    EXPECT_EQ(nextEvent(), 0.30000000000000004);
    // Mode 2 and an inactive sample do nothing more.
    EXPECT_EQ(trigger(0.45, 0, 0.1, 2, 2, 1), 0);
    EXPECT_EQ(fired[1], 0);
    EXPECT_EQ(trigger(0.45, 0, 0.1, 2, 0, 0), 0);
    // The start raises the largest time magnitude.
    EXPECT_EQ(trigger(0, -50, 10, 3, 1, 1), 1);
    EXPECT_EQ(getTimeEventRecord()[teTimeMagnitude - 1], 50);
}

// Unlike sampleTrigger in mode 0, this variant moves its counter on. At time 0 it passes instant 0
// and the counter becomes 1; at 1.2 it passes 0.5 and 1.0, so the counter becomes 3 and the next
// instant is 3 * 0.5 = 1.5.
TEST_F(ModelServicesTest, AdvancingTriggerKeepsItsCounter)
{
    int32_t r = -1;
    EXPECT_EQ(error([&] { r = sampleTriggerAdvancing(0, 0, 0.5, 1, 0, 1); }), "");
    EXPECT_EQ(r, 1); // the instant at the start
    EXPECT_EQ(started[0], 1);
    EXPECT_EQ(counter[0], 1);
    EXPECT_EQ(nextEvent(), 0.5);
    resetTimeEvents();
    EXPECT_EQ(error([&] { r = sampleTriggerAdvancing(1.2, 0, 0.5, 1, 0, 1); }), "");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(counter[0], 3);
    EXPECT_EQ(next[0], 3);
    EXPECT_EQ(nextEvent(), 1.5);
}

// sampleTrigger rejects an interval of zero or less by its sign. The advancing variant reports a
// negative interval as one that does not move the instant forward.
TEST_F(ModelServicesTest, SampleErrors)
{
    EXPECT_EQ(error([] { sampleTrigger(0, 0, 0, 1, 1, 1); }), "Sample did not have positive sample interval");
    EXPECT_EQ(error([] { sampleTrigger(0, 0, -1, 1, 1, 1); }),
              "Sample did not have positive sample interval");
    EXPECT_EQ(error([] { sampleTrigger(0, 0, 1, 4, 1, 1); }),
              "Sample number 4 is not in the range 1 .. 3 of the model's samples");
    EXPECT_EQ(error([] { sampleTriggerAdvancing(0, 0, 1, 0, 1, 1); }),
              "Sample number 0 is not in the range 1 .. 3 of the model's samples");
    // An interval below the resolution of t no longer moves the instant.
    EXPECT_EQ(error([] { sampleTrigger(1e17, 1e17, 1, 1, 1, 1); }),
              "Sample interval (= 1) does not advance the sample instant beyond 1e+17");
    EXPECT_EQ(error([] { sampleTriggerAdvancing(5, 0, -1, 2, 1, 1); }),
              "Sample interval (= -1) does not advance the sample instant beyond 5");
    // With no stores installed the number of samples is 0, which makes even sample 1 invalid and
    // gives the range 1 .. 0.
    installSampleStores(nullptr);
    EXPECT_EQ(error([] { sampleTrigger(0, 0, 1, 1, 1, 1); }),
              "Sample number 1 is not in the range 1 .. 0 of the model's samples");
}

TEST_F(ModelServicesTest, ResetClearsTheSampleStores)
{
    // Leaves 3, 4 and 1 in the stores, so the zeros checked below must come from the reset.
    trigger(0.3, 0, 0.1, 1, 1, 1);
    TranslatedModel model{};
    resetModelFrameMemory(model);
    EXPECT_EQ(counter[0], 0);
    EXPECT_EQ(next[0], 0);
    EXPECT_EQ(fired[0], 0);
}

// The pointer names the element to use and the separate size tells whether the memory is a vector;
// a size of 1 is refused. The first argument of putMemory is a condition: with 1 the 9 is written,
// with 0 memory[0] keeps its 1.
TEST_F(ModelServicesTest, MemoriesMustBeVectors)
{
    double memory[3] = {1, 2, 3};
    EXPECT_EQ(getMemory(&memory[1], 3, 1), 2);
    EXPECT_EQ(putMemory(1, &memory[2], 1, 3, 9), 0);
    EXPECT_EQ(putMemory(0, &memory[0], 1, 3, 9), 0);
    EXPECT_EQ(memory[2], 9);
    EXPECT_EQ(memory[0], 1);
    EXPECT_EQ(error([&] { getMemory(memory, 1, 1); }), "Memory argument to getMemory must be a vector.");
    EXPECT_EQ(error([&] { putMemory(1, memory, 1, 1, 0); }),
              "Memory argument to putMemory must be a vector.");
}

// Stands in for the clock with recognisable answers: the start value itself in mode 0 and 42 in
// the other modes.
double fixedClock(double* start, int32_t mode) { return mode == 0 ? (start != nullptr ? *start : -1) : 42.0; }

// In mode 0 the timer stores the current millisecond count in start and returns it; in mode 1 it
// returns the seconds since then. The second half swaps in a callback and finds it used by
// timerCounter and elapsedSeconds alike.
TEST_F(ModelServicesTest, TimerWithTheBuiltInClockAndTheExportedCallback)
{
    double start = 0;
    const double begin = timerCounter(&start, 0);
    EXPECT_EQ(start, begin);
    // Spins on the same clock for 20 ms, which gives the lower bound of 0.02 s below.
    while (elapsedClockMs() < begin + 20) {
    }
    const double seconds = timerCounter(&start, 1);
    EXPECT_GE(seconds, 0.02);
    EXPECT_LT(seconds, 10);
    // After a reset the first call returns the millisecond count itself and later calls return
    // seconds, so the order of the two checks matters.
    model_services::resetElapsedSeconds();
    const double first = model_services::elapsedSeconds();
    EXPECT_NEAR(first, elapsedClockMs(), 100);       // the millisecond count
    EXPECT_LT(model_services::elapsedSeconds(), 10); // seconds since then

    // The program exports the replacement under its name.
    void* self = dlopen(nullptr, RTLD_NOW);
    // A null path opens the running program itself. The lookup succeeds only if the program was
    // linked with its symbols exported dynamically.
    ASSERT_NE(self, nullptr);
    using Install = void (*)(TimerCounterCallback);
    auto install = reinterpret_cast<Install>(dlsym(self, "setTimerCounterCB"));
    ASSERT_NE(install, nullptr);
    install(fixedClock);
    start = 7;
    EXPECT_EQ(timerCounter(&start, 0), 7);
    EXPECT_EQ(timerCounter(&start, 1), 42);
    EXPECT_EQ(model_services::elapsedSeconds(), 42);
    // Null brings back the built-in clock; without this the fixed clock would stay installed for
    // the tests that follow.
    install(nullptr);
    EXPECT_LT(timerCounter(&start, 1), 1e9);
    dlclose(self);
}

// Known names have codes from 101 to 112, with both spellings of tire sharing 112. Other names
// give 200 plus their leading number, so "12abc" gives 212. The comparison respects case, which is
// why "Box" is not a box.
TEST_F(ModelServicesTest, AnimationCodes)
{
    struct Case {
        const char* name;
        double code;
    } cases[] = {
        {"box", 101},    {"sphere", 102},       {"cylinder", 103},  {"cone", 104},   {"pipe", 105},
        {"beam", 106},   {"wirebox", 107},      {"gearwheel", 108}, {"vector", 109}, {"pipecylinder", 110},
        {"spring", 111}, {"tire", 112},         {"tyre", 112},      {"Box", 200},    {"7", 207},
        {"12abc", 212},  {"modelica://x", 200}, {"", 200}};
    for (const Case& c : cases)
        EXPECT_EQ(animationShapeCode(c.name), c.code) << c.name;
    // Colour parts are scaled by 99 and cut to whole numbers, so 0.5 gives 49.5 and then 49; the
    // last argument is scaled by 9.
    EXPECT_EQ(animationColorCode(1, 0.5, 0, 1), 99 * 100000 + 49 * 1000 + 0 * 10 + 9);
    // Values outside 0 to 1 are limited first: 5 counts as 1 and -1 as 0. NaN also becomes 0, and
    // 0.25 * 9 = 2.25 is cut to 2.
    EXPECT_EQ(animationColorCode(5, -1, std::nan(""), 0.25), 99 * 100000 + 0 + 0 + 2);
}

// A record of three 8-byte slots: a double, an integer and a text.
struct Record {
    double real;
    int32_t integer;
    // Fills up the second slot, so the fields lie at byte offsets 0, 8 and 16, the offsets handed
    // to the slice functions.
    int32_t pad;
    const char* text;
};
// Holds only with 8-byte pointers; any other size would break the three slots assumed in the sizes
// below.
static_assert(sizeof(Record) == 24);

// Slices one field out of an array of records. The last entry of the sizes is the record length in
// slots and the entries before it are the dimensions, which become the dimensions of the result.
TEST_F(ModelServicesTest, RecordSlices)
{
    Record records[4] = {{1.5, 1, 0, "a"}, {2.5, 2, 0, "b"}, {3.5, 3, 0, "c"}, {4.5, 4, 0, "d"}};
    const int32_t sizes[] = {2, 2, 3}; // 2 x 2 records of 3 slots
    const RealArray reals = RealRecordSlice(3, sizes, records, 0);
    ASSERT_EQ(reals.ndims, 2);
    EXPECT_EQ(reals.dims[0], 2);
    EXPECT_EQ(reals.dims[1], 2);
    EXPECT_EQ(std::vector<double>(reals.data, reals.data + 4), (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
    const IntegerArray integers = IntegerRecordSlice(3, sizes, records, 8);
    EXPECT_EQ(integers.data[3], 4);
    const StringArray texts = StringRecordSlice(3, sizes, records, 16);
    EXPECT_STREQ(texts.data[2], "c");
    const int32_t subscripts[] = {2, 1, 3};
    // Subscripts count from 1 and the records lie row by row: record (2, 1) is at index (2 - 1) *
    // 2 + (1 - 1) = 2, and slot 3 is its text.
    EXPECT_EQ(recordElementAddress(3, sizes, records, subscripts), &records[2].text);

    // Array fields: each record holds a RealArray of two elements.
    int32_t shape[] = {2}, other[] = {3};
    double a[] = {1, 2}, b[] = {3, 4}, c[] = {5, 6, 7};
    RealArray fields[2] = {{1, shape, a}, {1, shape, b}};
    const int32_t two[] = {2, 3};
    // The record dimension comes first and the field's own follows, so two records with two
    // elements each give a 2 x 2 array.
    const RealArray stacked = RealArrayRecordSlice(2, two, fields, 0);
    ASSERT_EQ(stacked.ndims, 2);
    EXPECT_EQ(stacked.dims[0], 2);
    EXPECT_EQ(stacked.dims[1], 2);
    EXPECT_EQ(std::vector<double>(stacked.data, stacked.data + 4), (std::vector<double>{1, 2, 3, 4}));
    // Three elements next to two cannot be stacked into a rectangular result, so the slice must
    // fail.
    fields[1] = {1, other, c};
    std::vector<std::string> lines = splitLines(failure([&] { RealArrayRecordSlice(2, two, fields, 0); }));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "RealMatchingSizes(elemi,elem)");
    EXPECT_EQ(lines[2], "Can only slice homogenous record arrays");
    // With zero records there is no first field to take the element dimensions from, so the slice
    // is refused.
    const int32_t none[] = {0, 3};
    lines = splitLines(failure([&] { IntegerArrayRecordSlice(2, none, fields, 0); }));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "RealNrElements(a)>0");
    EXPECT_EQ(lines[2], "Can only make record slices of non-empty arrays");
}

// Names are chosen by a subscript from 1. The third argument is a minimum width: "be" is padded to
// five characters, on the left by default and on the right when the second argument is 1, while
// "alpha" is not cut down to 2.
TEST_F(ModelServicesTest, StringOfName)
{
    char first[] = "alpha", second[] = "be";
    char* texts[] = {first, second};
    int32_t dims[] = {2};
    const StringArray names = {1, dims, texts};
    EXPECT_STREQ(StringOfName(2, 0, 5, names), "   be");
    EXPECT_STREQ(StringOfName(2, 1, 5, names), "be   ");
    EXPECT_STREQ(StringOfName(1, 0, 2, names), "alpha");
    const std::string long_(150, 'x'); // longer than a line: returned whole
    char* longText[] = {const_cast<char*>(long_.c_str())};
    EXPECT_EQ(StringOfName(1, 0, 0, StringArray{1, dims, longText}), long_);
    // 40 is the first width refused.
    std::vector<std::string> lines = splitLines(failure([&] { StringOfName(1, 0, 40, names); }));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "minwidth<40");
    // These are the values just outside the valid subscripts 1 and 2, one on each side.
    for (int32_t x : {0, 3}) {
        lines = splitLines(failure([&] { StringOfName(x, 0, 0, names); }));
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(lines[0], "names.ndims==1 && x>=1 && x<=names.dims[0]");
    }
}

} // namespace
