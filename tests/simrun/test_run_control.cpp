// Run control through files: status and final-status files, the stop file,
// request lines and when serveRunControl looks at them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "simrun/control/run_control.h"
#include "tests/simrun/message_capture.h"

namespace {

// Milliseconds, as 1000 makes a second below. Tests set it to let time pass without waiting. It is
// a global because fakeClock takes no argument through which it could get the value.
double fakeNow = 0;
double fakeClock() { return fakeNow; }

// A fresh context and working folder per test, a controllable clock.
class RunControl : public testing::Test {
protected:
    // The tests name the run-control files without a folder, so the working folder itself is
    // changed. That holds for the whole process, so these tests cannot run side by side in
    // threads. The old folder is noted before the change.
    void SetUp() override
    {
        char pattern[] = "/tmp/mevctlXXXXXX";
        dir_ = mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        fakeNow = 0;
        setRunControlClock(fakeClock);
        setVariableLookup(nullptr);
    }
    // Takes out the fake clock and the look-up, so they do not stay installed for later tests. The
    // working folder is left before it is deleted.
    void TearDown() override
    {
        setRunControlClock(nullptr);
        setVariableLookup(nullptr);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    // A missing file reads as an empty string, so a comparison with a nonempty text also proves
    // that the file exists.
    static std::string read(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next call looks for it.
    static void write(const std::string& name, const std::string& text)
    {
        std::ofstream(name, std::ios::binary) << text;
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers the
    // whole test.
    MessageCapture cap_;
    std::string dir_;
    std::filesystem::path old_;
};

// Registry stand-in: "p" parameter 2 with factor 10, "u" input 1, "w" kind 6
// index 1, "x" a state (kind 2, not accepted).
int32_t lookup(const char* name, int32_t* kind, int32_t* index, double* factor)
{
    *factor = 1.0;
    // The index starts at 1, so "p" means parameters[1], and the factor turns a request of 2.5
    // into 25.
    if (std::strcmp(name, "p") == 0) {
        *kind = 0;
        *index = 2;
        *factor = 10.0;
        return 1;
    }
    if (std::strcmp(name, "u") == 0) {
        *kind = 4;
        *index = 1;
        return 1;
    }
    if (std::strcmp(name, "w") == 0) {
        *kind = 6;
        *index = 1;
        return 1;
    }
    // The name is found, but its kind is refused. The request then fails with the same message as
    // for a name that does not exist.
    if (std::strcmp(name, "x") == 0) {
        *kind = 2;
        *index = 1;
        return 1;
    }
    return 0;
}

} // namespace

TEST(RunControlNames, TrailingDotAndBackups)
{
    EXPECT_EQ(runControlPath("status."), "status");
    EXPECT_EQ(runControlPath("qxres.txt"), "qxres.txt");
    EXPECT_EQ(runControlBackupPath("request."), "request.bak");
    EXPECT_EQ(runControlBackupPath("stop."), "stop.bak");
    // Without a dot there is no ending to replace: the name is cut to 190 characters and "bak" is
    // added directly.
    EXPECT_EQ(runControlBackupPath(std::string(200, 'a').c_str()), std::string(190, 'a') + "bak");
}

// Status 1 writes "success" and status 3 "failure"; the same text also replaces the contents of
// "status". A file that cannot be created gives 0.
TEST_F(RunControl, FinalStatusFiles)
{
    EXPECT_EQ(writeFinalStatus(1), 1);
    EXPECT_EQ(read("success"), "Finished\n\n");
    EXPECT_EQ(read("status"), "Finished\n\n");
    EXPECT_EQ(writeFinalStatus(3), 1);
    EXPECT_EQ(read("failure"), "Failed\n\n");
    EXPECT_EQ(read("status"), "Failed\n\n");
    EXPECT_EQ(writeStatusFile("no-such-dir/status.", "x"), 0);
}

TEST_F(RunControl, StopFileIsConsumedOnce)
{
    char buffer[100];
    EXPECT_EQ(takeStopFile("stop.", buffer), 0);
    // Only the first line is handed over, cut to 99 characters so that the NUL fits into the
    // buffer of 100. A backup left from before does not get in the way and is gone afterwards too.
    write("stop", std::string(150, 's') + "\nsecond\n");
    write("stop.bak", "old backup");
    EXPECT_EQ(takeStopFile("stop.", buffer), 1);
    EXPECT_EQ(std::string(buffer), std::string(99, 's'));
    EXPECT_FALSE(exists("stop"));
    EXPECT_FALSE(exists("stop.bak"));
    EXPECT_EQ(takeStopFile("stop.", buffer), 0);
}

// A line counts only if it is exactly "Stop", with capital S and nothing around it; it may be any
// line, and the last needs no line feed. The request file is used up even when it holds no stop.
TEST_F(RunControl, StopLinesOfTheRequestFile)
{
    struct Case {
        std::string text;
        int stops;
    } cases[] = {{"Stop", 1},       {"Stop\n", 1},  {"x\nStop\n", 1},
                 {"Stop now\n", 0}, {" Stop\n", 0}, {"stop\n", 0}};
    for (const Case& c : cases) {
        // The flag lives in the context and would otherwise carry over from one case to the next.
        getRuntimeContext()->stopFlag = 0;
        write("request", c.text);
        EXPECT_EQ(pollRequestFile(nullptr, nullptr, nullptr, nullptr), c.stops) << c.text;
        EXPECT_FALSE(exists("request"));
        EXPECT_FALSE(exists("request.bak"));
    }
    EXPECT_EQ(readRequestFile("request.", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Both conditions must hold: ten calls and a second. The tenth call comes at 999 ms and does
// nothing, not even look for the stop file; the twentieth comes at 1000 ms and does both.
TEST_F(RunControl, StatusIsDueEveryTenCallsAndOneSecond)
{
    RuntimeContext& c = *getRuntimeContext();
    c.statusAllowed = 1;
    write("stop", "");
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(serveRunControl(0.5), 0) << i;
    EXPECT_FALSE(exists("status"));
    fakeNow = 999;
    EXPECT_EQ(serveRunControl(0.5), 0); // tenth call, but less than a second
    EXPECT_FALSE(exists("status"));
    EXPECT_TRUE(exists("stop"));
    for (int i = 1; i <= 9; ++i)
        serveRunControl(0.5);
    fakeNow = 1000;
    EXPECT_EQ(serveRunControl(0.5), 1); // due: status written, stop file seen
    EXPECT_EQ(read("status"), "Simulating: Time= 0.5       \n\n");
    EXPECT_FALSE(exists("stop"));
    // A clock that went backwards makes the status due as well.
    for (int i = 1; i <= 9; ++i)
        serveRunControl(1.0);
    // From 1000 back to 10 the elapsed time is negative. Waiting for a full second would hold back
    // the status until the clock had caught up.
    fakeNow = 10;
    EXPECT_EQ(serveRunControl(2.0), 0);
    EXPECT_EQ(read("status"), "Simulating: Time= 2         \n\n");
}

TEST_F(RunControl, NothingDuringAMultiSimulationOrFastFixedSteps)
{
    RuntimeContext& c = *getRuntimeContext();
    c.statusAllowed = 1;
    c.multiSimulation = 1;
    write("request", "Stop\n");
    // Five seconds and thirty calls would be enough for a status, so only the condition under test
    // holds it back: first the multi-simulation, then the fixed steps at rate 100.
    fakeNow = 5000;
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(serveRunControl(1.0), 0);
    EXPECT_TRUE(exists("request"));
    EXPECT_FALSE(exists("status"));
    c.multiSimulation = 0;
    getModelInfoRecord()[miFixedStepFlags - 1] = 1;
    c.fixedStepRate = 100.0;
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(serveRunControl(1.0), 0);
    EXPECT_TRUE(exists("request"));
    // With the run-control flag set, every call serves the files.
    c.runControlFlag = 1;
    EXPECT_EQ(serveRunControl(1.0), 1);
    EXPECT_FALSE(exists("request"));
    EXPECT_EQ(read("status"), "Simulating: Time= 1         \n\n");
}

// statusAllowed is left at its initial value. That holds back only the status file; the stop file
// is still obeyed.
TEST_F(RunControl, StatusWaitsUntilAllowed)
{
    RuntimeContext& c = *getRuntimeContext();
    c.runControlFlag = 1;
    EXPECT_EQ(serveRunControl(1.0), 0);
    EXPECT_FALSE(exists("status"));
    write("stop", ""); // under run control the stop file is seen at once
    EXPECT_EQ(serveRunControl(1.0), 1);
    EXPECT_FALSE(exists("stop"));
}

TEST_F(RunControl, RequestLinesSetParameters)
{
    setVariableLookup(lookup);
    double parameters[3] = {}, second[2] = {}, third[2] = {};
    RuntimeContext& c = *getRuntimeContext();
    // Semicolons separate the commands. The kind from the look-up picks the vector: 0 parameters,
    // 4 third, 6 second. The number before the "l" is remembered if it is the highest so far.
    applyRequestLine("set 7l p 2.5;set 3l u -1;set 9l w 4;tscale_=2;realtime_=1\n", 1, parameters, second,
                     nullptr, third);
    EXPECT_EQ(parameters[1], 25.0);
    EXPECT_EQ(third[0], -1.0);
    EXPECT_EQ(second[0], 4.0);
    EXPECT_EQ(c.highestSetNumber, 9);
    EXPECT_EQ(c.runControlFlag, 1);
    // Three variables were set but the counter rose by one, so it counts request lines with an
    // effect, not variables.
    EXPECT_EQ(getModelInfoRecord()[miChangeCounter - 1], 1);
    applyRequestLine("set 1l x 3;set 2l nobody 1;junk;tscale_=abc", 1, parameters, second, nullptr, third);
    EXPECT_EQ(getModelInfoRecord()[miChangeCounter - 1], 1); // nothing was set
    // The 0 says that there are no vectors to write to; the line is reported and parameters[1]
    // keeps its 25.
    applyRequestLine("set 1l p 1", 0, parameters, second, nullptr, third);
    EXPECT_EQ(parameters[1], 25.0);
    EXPECT_EQ(cap_.messages(), "Poke: p = 2.5\nPoke: u = -1\nPoke: w = 4\n"
                               "Unknown parameter x\nUnknown parameter nobody\nIncorrectly formatted\n"
                               "Incorrectly formatted\n"
                               "Ignoring message set 1l p 1 since no vectors\n");
    // The highest "set" number heads the status text.
    c.statusAllowed = 1;
    // One call is enough, because the first request line left runControlFlag at 1. The later
    // numbers 1 and 2 did not lower the 9.
    EXPECT_EQ(serveRunControl(3.0), 0);
    EXPECT_EQ(read("status"), "9l Simulating: Time= 3         \n\n");
}

// A lone line feed must not switch on run control, unlike the request line in the test above.
TEST_F(RunControl, EmptyLineIsNoCommand)
{
    double parameters[1] = {};
    applyRequestLine("\n", 1, parameters, nullptr, nullptr, nullptr);
    EXPECT_EQ(getRuntimeContext()->runControlFlag, 0);
}
