// Runs that must end, through mevrun linked with the test models: every
// method ends within the evaluation limit on two stiff problems; MEXX ends
// when its step size no longer moves T; LSODE's warning that ends a call
// reports and keeps the step it reached; every row of a multi-simulation
// counts its own evaluations against its own limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/simrun/program_runner.h"
#include "tests/simrun_models/model_files.h"

namespace {

std::string testModelProgram() { return TLM_BINARY_DIR "/tests/mevrun_testmodel"; }

// The test problem the runs started in its scope take.
class ProblemScope {
public:
    explicit ProblemScope(const char* name) { setenv("MEV_TEST_PROBLEM", name, 1); }
    ~ProblemScope() { unsetenv("MEV_TEST_PROBLEM"); }
    ProblemScope(const ProblemScope&) = delete;
    ProblemScope& operator=(const ProblemScope&) = delete;
};

// The number after `label` in the end statistics of the log; -1 when the
// line is missing.
double statistic(const std::string& log, const std::string& label)
{
    const size_t at = log.find("   " + label);
    if (at == std::string::npos)
        return -1;
    const size_t colon = log.find(':', at);
    return colon == std::string::npos ? -1 : std::strtod(log.c_str() + colon + 1, nullptr);
}

// The number after `prefix` in `text`; NaN when it is missing.
double numberAfter(const std::string& text, const std::string& prefix)
{
    const size_t at = text.find(prefix);
    return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + prefix.size(), nullptr);
}

// The value of a line of an input file (the final states) that holds `key`.
double inputValue(const std::string& text, const std::string& key)
{
    const size_t at = text.find("# " + key + ":");
    if (at == std::string::npos)
        return std::nan("");
    return std::strtod(text.c_str() + text.rfind('\n', at) + 1, nullptr);
}

// Writes the input file of the problem model with these settings.
void prepare(ProgramRunner& run, const std::vector<std::pair<std::string, std::string>>& values)
{
    ASSERT_EQ(run.run({"-i"}, "problem"), 0);
    for (const auto& [key, value] : values)
        setValue(run, key, value);
}

} // namespace

// Every method on HIRES and on the stiff Van der Pol oscillator at a
// tolerance some of them cannot reach within the limit: each run ends,
// within fmax evaluations and the work of one more integrator call, at the
// stop time or with a message.  The inline method refuses these models
// before it starts.  (The repeated calls after a "too much work" warning
// used to pass the limit by whole output intervals: up to three times fmax
// on Van der Pol.)
TEST(RunsEnd, EveryMethodEndsWithinTheEvaluationLimit)
{
    // A call of at most some 500 steps: a few thousand evaluations here.
    constexpr double kFmax = 100000, kOneCall = 10000;
    const struct {
        const char* name;
        const char* stopTime;
    } problems[] = {{"hires", "321.8122"}, {"vdpol", "2"}};
    for (const auto& p : problems) {
        const ProblemScope scope(p.name);
        ProgramRunner run(testModelProgram());
        prepare(run, {{"StopTime", p.stopTime}, {"Tolerance", "1e-10"}, {"fmax", "100000"}});
        for (int32_t method = 1; method <= 15; ++method) {
            SCOPED_TRACE(std::string(p.name) + " method " + std::to_string(method));
            setValue(run, "Algorithm", std::to_string(method));
            const int rc = run.run({}, "problem");
            const std::string log = run.file("qxlog.txt");
            if (method == 15) {
                EXPECT_EQ(rc, 2);
                EXPECT_NE(log.find("IDASSL is only allowed for an inline DAE model"), std::string::npos)
                    << log;
                continue;
            }
            const double evaluations = statistic(log, "Number of F-evaluations");
            EXPECT_GT(evaluations, 0) << log;
            EXPECT_LE(evaluations, kFmax + kOneCall) << log;
            if (rc == 0) {
                EXPECT_NE(log.find(std::string("Integration terminated successfully at T = ") + p.stopTime),
                          std::string::npos)
                    << log;
            } else {
                EXPECT_EQ(rc, 2) << log;
                EXPECT_NE(log.find("Error message from"), std::string::npos) << log;
                EXPECT_NE(log.find("Integration terminated before reaching \"StopTime\""), std::string::npos)
                    << log;
            }
        }
    }
}

// MEXX on HIRES: a step size below the resolution of T ends the run with its
// message at the T where it stopped, well within the evaluation limit (the
// run used to repeat its calls there for ever).
TEST(RunsEnd, MexxEndsWhenItsStepNoLongerMovesT)
{
    const ProblemScope scope("hires");
    ProgramRunner run(testModelProgram());
    prepare(run, {{"StopTime", "321.8122"}, {"Tolerance", "1e-6"}, {"Algorithm", "10"}, {"fmax", "500000"}});
    const int rc = run.run({}, "problem");
    const std::string log = run.file("qxlog.txt");
    EXPECT_LE(statistic(log, "Number of F-evaluations"), 500000) << log;
    if (rc == 0) {
        EXPECT_NE(log.find("Integration terminated successfully at T = 321.8122"), std::string::npos) << log;
        return;
    }
    ASSERT_EQ(rc, 2) << log;
    const double t = numberAfter(log, "Error message from mevrun_testmodel\nAt time T = ");
    ASSERT_GT(t, 0) << log;
    EXPECT_NE(log.find("is too small to change the time (T + H = T).\nIntegration will be terminated.\n"),
              std::string::npos)
        << log;
    const double h = numberAfter(log, "the next stepsize\nH = ");
    EXPECT_GT(h, 0);
    EXPECT_LT(h, 1e-15 * t) << "below the resolution of T";
    EXPECT_NEAR(numberAfter(log, "Integration terminated before reaching \"StopTime\" at T = "), t, 0.5)
        << log;
    EXPECT_NEAR(inputValue(run.file("qxfinal.txt"), "StartTime"), t, 1e-6 * t);
    EXPECT_EQ(run.file("failure"), "Failed\n\n");
}

// LSODE2 on Robertson at a loose tolerance: the step size falls below the
// resolution of T, and the warning ends the call and the run.  The warning,
// the end line, the statistics and the final states all carry the time and
// the counts of the step reached, and the warning no longer promises that
// the solver goes on.
TEST(RunsEnd, LsodeWarningEndsTheRunAtTheStepItReached)
{
    const ProblemScope scope("robertson");
    ProgramRunner run(testModelProgram());
    prepare(run, {{"StopTime", "40"}, {"nInterval", "40"}, {"Tolerance", "1e-4"}, {"Algorithm", "3"}});
    ASSERT_EQ(run.run({}, "problem"), 2);
    const std::string log = run.file("qxlog.txt");
    const double t = numberAfter(log, "Warning message from mevrun_testmodel\nAt time T (=");
    EXPECT_GT(t, 0.1) << log;
    EXPECT_LT(t, 1) << log;
    EXPECT_NE(
        log.find(
            "(T + H = T on the next step).\nIntegration terminated before reaching \"StopTime\" at T = "),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("Solver will continue"), std::string::npos) << log;
    EXPECT_NEAR(numberAfter(log, "Integration terminated before reaching \"StopTime\" at T = "), t, 1e-3)
        << log;
    EXPECT_GT(statistic(log, "Number of (successful) steps"), 10) << log;
    EXPECT_GT(statistic(log, "Number of Jacobian-evaluations"), 0) << log;
    EXPECT_GT(statistic(log, "Maximum integration order"), 0) << log;
    const std::string final = run.file("qxfinal.txt");
    EXPECT_NEAR(inputValue(final, "StartTime"), t, 1e-6 * t) << final;
}

// Ten identical rows of HIRES with LSODE2, under a limit of about three
// rows' evaluations: every row gets the same result (the count used to run
// on from row to row, so that the later rows failed at their start time).
TEST(RunsEnd, EveryRowOfAMultiSimulationHasItsOwnEvaluationLimit)
{
    const ProblemScope scope("hires");
    ProgramRunner run(testModelProgram());
    prepare(run, {{"StopTime", "321.8122"}, {"Tolerance", "1e-8"}, {"Algorithm", "3"}, {"lres", "0"}});
    ASSERT_EQ(run.run({}, "problem"), 0) << run.file("qxlog.txt");
    const double perRow = statistic(run.file("qxlog.txt"), "Number of F-evaluations");
    ASSERT_GT(perRow, 100);
    setValue(run, "fmax", std::to_string(static_cast<int>(3 * perRow)));
    std::string rows = "y1\n";
    for (int32_t i = 0; i < 10; ++i)
        rows += "1\n";
    run.write("multIn.csv", rows);
    run.write("multOutHeader.csv", "y1;y8;terminal\n");
    ASSERT_EQ(run.run({"-m"}, "problem"), 0) << run.file("qxlog.txt");
    const std::string table = run.file("multOut.csv");
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = table.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(table.substr(from, end - from));
    ASSERT_EQ(lines.size(), 11u) << table;
    EXPECT_EQ(lines[0], "y1;y8;terminal");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), ";1") << lines[1];
    EXPECT_NE(lines[1].rfind("0;", 0), 0u) << "the first row is a result: " << lines[1];
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], lines[1]) << "row " << i;
}
