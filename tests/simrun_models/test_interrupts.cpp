// CTRL-C and SIGTERM sent to mevrun running a slow test model: the status
// report of one press, the prompt of two with its commands read from
// standard input, the end at quit, at the end of the input or on SIGTERM;
// and the error statistics switched on at the prompt.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/simrun/program_runner.h"
#include "tests/simrun_models/model_files.h"

namespace {

class Interrupts : public ::testing::Test {
protected:
    Interrupts() : run(TLM_BINARY_DIR "/tests/mevrun_testmodel") {}
    void SetUp() override
    {
        ASSERT_EQ(run.run({"-i"}, "slow"), 0);
        // Each output point costs the slow model a millisecond: the run lasts
        // a few seconds, so that a second signal sent shortly after the first
        // still finds it running on a loaded machine.
        setValue(run, "StopTime", "60");
        setValue(run, "nInterval", "2400");
    }
    // Starts the run, waits until it integrates (its status file shows the
    // progress), sends the signals with the given pauses, and waits for its end.
    int runWithSignals(const std::vector<std::pair<int, int>>& signalsAndPauses)
    {
        const pid_t child = run.start({}, "slow");
        for (int i = 0; i < 500 && run.file("status").rfind("Simulating", 0) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const auto& [signal, pauseMs] : signalsAndPauses) {
            kill(child, signal);
            // Two signals of one kind still pending merge into one: the next
            // is sent only once the run has taken this one.
            for (int i = 0; i < 2000 && pending(child, signal); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        return run.wait(child);
    }
    // Whether the signal waits for delivery to the process (its bit in the
    // process's or its thread's pending mask of /proc/<pid>/status).
    static bool pending(pid_t child, int signal)
    {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        const unsigned long long bit = 1ULL << (signal - 1);
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
                if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0)
                    return true;
        return false;
    }
    std::string log() const { return run.file("qxlog.txt"); }
    ProgramRunner run;
};

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

} // namespace

TEST_F(Interrupts, OnePressReportsTheStatusAndTheRunGoesOn)
{
    ASSERT_EQ(runWithSignals({{SIGINT, 0}}), 0) << log();
    EXPECT_TRUE(has(log(), "Integration status probed at T = ")) << log();
    EXPECT_TRUE(has(log(), "Press CTRL-C twice to interrupt mevrun.exe\n\n")) << log();
    EXPECT_EQ(run.file("success"), "Finished\n\n");
}

TEST_F(Interrupts, TwoPressesOpenThePromptWhichReadsItsCommands)
{
    run.write("commands", "x\nle true\nln 1\nlq\nc\n");
    run.set_input("commands");
    ASSERT_EQ(runWithSignals({{SIGINT, 5}, {SIGINT, 0}}), 0) << log();
    const std::string l = log();
    EXPECT_TRUE(
        has(l, "Enter command: continue(c), quit(q),\n log event(le), log norm(ln), log singular(ls)"))
        << l;
    EXPECT_TRUE(has(l, "Write event status =  true\n")) << l;
    EXPECT_TRUE(has(l, "Write dominating component in norm =  true\n")) << l;
    EXPECT_TRUE(has(l, "How to use: log event true, log norm false, and log norm reset\n")) << l;
    // The error statistics switched on at the prompt are printed at the end.
    EXPECT_TRUE(has(l, "  Limit stepsize, Dominate error, Exceeds 10% of error Component (#number)\n")) << l;
    EXPECT_EQ(run.file("success"), "Finished\n\n");
}

TEST_F(Interrupts, QuitAndEndOfInputEndTheRunAsASignal)
{
    for (const char* commands : {"q\n", ""}) {
        run.write("commands", commands);
        run.set_input("commands");
        ASSERT_EQ(runWithSignals({{SIGINT, 5}, {SIGINT, 0}}), 2) << log();
        EXPECT_TRUE(has(run.out(), "terminated since signal 2 raised (= SIGINT; <CTRL> C).\n")) << run.out();
        EXPECT_EQ(run.file("failure"), "Failed\n\n");
        EXPECT_EQ(run.file("status"), "Failed\n\n");
        EXPECT_FALSE(run.exists("success"));
        EXPECT_FALSE(run.exists("qxfinal.txt"));
    }
}

TEST_F(Interrupts, TerminationEndsWithoutFinalStates)
{
    ASSERT_EQ(runWithSignals({{SIGTERM, 0}}), 2) << log();
    const std::string out = run.out();
    const std::string text = "terminated since signal 15 raised (= SIGTERM; kill <process-ID>).\n";
    EXPECT_TRUE(has(out, text)) << out;
    // The end statistics of the started integration come before the text.
    EXPECT_LT(out.find("Integration terminated"), out.find(text)) << out;
    EXPECT_EQ(run.file("failure"), "Failed\n\n");
    EXPECT_FALSE(run.exists("qxfinal.txt"));
}

TEST_F(Interrupts, CommandOptionDoesNotRunAfterASignal)
{
    const pid_t child = run.start({"-c", "touch ran"}, "slow");
    for (int i = 0; i < 500 && run.file("status").rfind("Simulating", 0) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(child, SIGTERM);
    EXPECT_EQ(run.wait(child), 2);
    EXPECT_FALSE(run.exists("ran"));
}
