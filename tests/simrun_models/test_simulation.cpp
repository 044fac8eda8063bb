// mevrun linked with the test models, end to end: the input file written
// with -i, read back, the initial values, the integration with DASSL through
// a time event and a state event, the result file (read back here as MATLAB
// version 4 binary), the final states, the log and the status files; bad
// settings end the run with their numbered message and exit code 2.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/simrun/program_runner.h"

namespace {

std::string testModelProgram() { return TLM_BINARY_DIR "/tests/mevrun_testmodel"; }

// One matrix of a MATLAB version 4 file: rows x columns doubles, column-major.
struct Matrix {
    int32_t rows = 0, columns = 0;
    std::vector<double> values;
    double at(int32_t i, int32_t j) const { return values[static_cast<size_t>(j) * rows + i]; }
};

// Reads every numeric matrix of a little-endian MATLAB version 4 file; false
// when the file is not well formed.
bool readMatlab4(const std::string& bytes, std::map<std::string, Matrix>* out)
{
    size_t p = 0;
    while (p < bytes.size()) {
        if (p + 20 > bytes.size())
            return false;
        int32_t header[5];
        std::memcpy(header, bytes.data() + p, 20);
        p += 20;
        const int32_t type = header[0], rows = header[1], columns = header[2], nameLength = header[4];
        if (type < 0 || type > 100 || rows < 0 || columns < 0 || header[3] != 0 || nameLength < 1)
            return false;
        if (p + static_cast<size_t>(nameLength) > bytes.size())
            return false;
        std::string name(bytes.data() + p, static_cast<size_t>(nameLength - 1));
        p += static_cast<size_t>(nameLength);
        const int32_t precision = (type / 10) % 10;
        const size_t size = precision == 0 ? 8 : precision <= 2 ? 4 : precision <= 4 ? 2 : 1;
        const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(columns);
        if (p + count * size > bytes.size())
            return false;
        Matrix m;
        m.rows = rows;
        m.columns = columns;
        for (size_t k = 0; k < count; ++k) {
            const char* e = bytes.data() + p + k * size;
            double v = 0;
            if (precision == 0) {
                std::memcpy(&v, e, 8);
            } else if (precision == 1) {
                float f;
                std::memcpy(&f, e, 4);
                v = f;
            } else if (precision == 2) {
                int32_t i;
                std::memcpy(&i, e, 4);
                v = i;
            } else if (precision == 5) {
                v = static_cast<unsigned char>(*e);
            } else {
                int16_t s;
                std::memcpy(&s, e, 2);
                v = s;
            }
            m.values.push_back(v);
        }
        p += count * size;
        (*out)[name] = m;
    }
    return true;
}

// Replaces the value of the first line of the input file that holds `key`.
void setValue(ProgramRunner& r, const std::string& key, const std::string& value)
{
    std::string text = r.file("qxin.txt");
    const size_t at = text.find("# " + key + ":");
    ASSERT_NE(at, std::string::npos) << key;
    const size_t begin = text.rfind('\n', at) + 1;
    text.replace(begin, at - begin,
                 value + std::string(at - begin > value.size() + 1 ? at - begin - value.size() : 1, ' '));
    r.write("qxin.txt", text);
}

class Simulation : public ::testing::Test {
protected:
    Simulation() : run(testModelProgram()) {}
    // Writes the input file of the model and sets the stop time.
    void prepare(const char* model, const char* stopTime)
    {
        ASSERT_EQ(run.run({"-i"}, model), 0);
        setValue(run, "StopTime", stopTime);
    }
    ProgramRunner run;
};

TEST_F(Simulation, DecayModelThroughTimeAndStateEvents)
{
    prepare("decay", "2");
    ASSERT_EQ(run.run({}, "decay"), 0) << run.file("qxlog.txt");
    const std::string log = run.file("qxlog.txt");
    EXPECT_NE(log.find("Integration started at T = 0 using integration method LSODAR"), std::string::npos);
    EXPECT_NE(log.find("Integration terminated successfully at T = 2\n"), std::string::npos);
    EXPECT_NE(log.find("   Number of (model) time events : 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("   Number of state    events     : 1\n"), std::string::npos) << log;
    EXPECT_EQ(run.file("status").rfind("Finished\n", 0), 0u);
    EXPECT_TRUE(run.exists("qxfinal.txt"));

    std::map<std::string, Matrix> m;
    ASSERT_TRUE(readMatlab4(run.file("qxres.mat"), &m));
    ASSERT_TRUE(m.count("data_2"));
    ASSERT_TRUE(m.count("dataInfo"));
    // The time-varying matrix is stored one signal per row: time, x1, x2, u, y, w.
    const Matrix& d = m["data_2"];
    ASSERT_EQ(d.rows, 6);
    ASSERT_GE(d.columns, 101);
    bool timeEventRow = false, stateEventRow = false;
    double previous = -1;
    for (int32_t j = 0; j < d.columns; ++j) {
        const double t = d.at(0, j);
        EXPECT_GE(t, previous);
        previous = t;
        const double x1 = std::exp(-0.5 * t);
        EXPECT_NEAR(d.at(1, j), x1, 2e-3) << t;
        EXPECT_NEAR(d.at(2, j), 2 * x1, 4e-3) << t;
        EXPECT_NEAR(d.at(4, j), 2 * d.at(1, j) + d.at(3, j), 1e-5) << t; // y = gain x1 + u
        EXPECT_NEAR(d.at(5, j), d.at(1, j) + d.at(2, j), 1e-5) << t;     // w = x1 + x2
        if (std::fabs(t - 1.0) < 1e-9)
            timeEventRow = true;
        if (std::fabs(t - 2 * std::log(2.0)) < 1e-3)
            stateEventRow = true;
    }
    EXPECT_TRUE(timeEventRow);
    EXPECT_TRUE(stateEventRow);
    EXPECT_NEAR(d.at(0, d.columns - 1), 2.0, 1e-12);

    // The final states start the next run where this one ended.
    const std::string final = run.file("qxfinal.txt");
    EXPECT_NE(final.find("Final state generated by Mevrun"), std::string::npos);
}

// The multistep methods through the program: the known solution
// x1 = exp(-t/2) with the model's time event at 1 and the state event at
// 2 ln 2; the step events of the stepping model.  (LSODE1 and LSODE2 locate
// no state events, so the settings refuse them for these models; the
// "timed" model below has none.)
TEST_F(Simulation, MultistepMethodsReachTheKnownSolution)
{
    for (const char* method : {"2", "4"}) {
        prepare("decay", "2");
        setValue(run, "Algorithm", method);
        if (method[0] == '2') {
            EXPECT_EQ(run.run({}, "decay"), 2);
            EXPECT_NE(run.file("qxlog.txt").find("integration method LSODE1 cannot handle state events."),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(run.run({}, "decay"), 0) << method << run.file("qxlog.txt");
        const std::string log = run.file("qxlog.txt");
        const std::string code = "LSODAR";
        EXPECT_NE(log.find("using integration method " + code), std::string::npos) << log;
        EXPECT_NE(log.find("Integration terminated successfully at T = 2\n"), std::string::npos) << log;
        EXPECT_NE(log.find("   Number of (model) time events : 1\n"), std::string::npos) << log;
        if (method[0] == '4') {
            EXPECT_NE(log.find("   Number of state    events     : 1\n"), std::string::npos) << log;
        }
        std::map<std::string, Matrix> m;
        ASSERT_TRUE(readMatlab4(run.file("qxres.mat"), &m));
        const Matrix& d = m["data_2"];
        ASSERT_GE(d.columns, 101) << method;
        for (int32_t j = 0; j < d.columns; ++j) {
            const double t = d.at(0, j);
            EXPECT_NEAR(d.at(1, j), std::exp(-0.5 * t), 2e-3) << method << " at " << t;
        }
        EXPECT_NEAR(d.at(0, d.columns - 1), 2.0, 1e-12);
        bool stateEventRow = false;
        for (int32_t j = 0; j < d.columns; ++j)
            stateEventRow = stateEventRow || std::fabs(d.at(0, j) - 2 * std::log(2.0)) < 1e-3;
        EXPECT_TRUE(stateEventRow);
    }
    prepare("stepping", "2");
    setValue(run, "Algorithm", "4");
    ASSERT_EQ(run.run({}, "stepping"), 0) << run.file("qxlog.txt");
    const std::string log = run.file("qxlog.txt");
    EXPECT_NE(log.find("   Number of step     events     : 1\n"), std::string::npos) << log;
}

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

// x1 of the "timed" model: rate 0.5 up to its time event at 1, then 1.
double timedX1(double t) { return t <= 1 ? std::exp(-0.5 * t) : std::exp(-0.5) * std::exp(-(t - 1)); }

// LSODE1, LSODE2 and LSODAR on a model without indicator functions reach the
// known solution across the time event (where the model doubles its rate)
// and the step event; each event is a pair of rows at one time, before and
// after the event iteration (the auxiliary w counts them); the statistics
// are the methods' own.
TEST_F(Simulation, MultistepMethodsThroughTimeAndStepEvents)
{
    struct Method {
        const char* number;
        const char* code;
        bool jacobians; // the method builds iteration matrices on this problem
    };
    for (const Method& m :
         {Method{"2", "LSODE1", false}, Method{"3", "LSODE2", true}, Method{"4", "LSODAR", false}}) {
        SCOPED_TRACE(m.code);
        prepare("timed", "2");
        setValue(run, "Algorithm", m.number);
        ASSERT_EQ(run.run({}, "timed"), 0) << run.file("qxlog.txt");
        const std::string log = run.file("qxlog.txt");
        EXPECT_NE(log.find(std::string("Integration started at T = 0 using integration method ") + m.code),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Integration terminated successfully at T = 2\n"), std::string::npos) << log;
        EXPECT_EQ(statistic(log, "Number of (model) time events"), 1) << log;
        EXPECT_EQ(statistic(log, "Number of step     events"), 1) << log;
        EXPECT_EQ(statistic(log, "Number of state    events"), 0) << log;
        EXPECT_EQ(statistic(log, "Number of H-evaluations"), -1) << log; // no indicator functions
        EXPECT_EQ(statistic(log, "Number of GRID   points"), 101) << log;
        const double steps = statistic(log, "Number of (successful) steps");
        EXPECT_GT(steps, 3) << log;
        EXPECT_GE(statistic(log, "Number of F-evaluations"), steps) << log;
        if (m.jacobians) {
            EXPECT_GT(statistic(log, "Number of Jacobian-evaluations"), 0) << log;
        } else {
            EXPECT_EQ(statistic(log, "Number of Jacobian-evaluations"), 0) << log;
        }
        // The step sizes of the last steps of the calls; no step crosses the
        // time event, so none is longer than 1.
        const double hmin = statistic(log, "Minimum integration stepsize"),
                     hmax = statistic(log, "Maximum integration stepsize");
        EXPECT_GT(hmin, 0) << log;
        EXPECT_LE(hmin, hmax) << log;
        EXPECT_LE(hmax, 1) << log;
        const double order = statistic(log, "Maximum integration order");
        EXPECT_GE(order, 1) << log;
        EXPECT_LE(order, 12) << log;

        std::map<std::string, Matrix> r;
        ASSERT_TRUE(readMatlab4(run.file("qxres.mat"), &r));
        // One signal per row: time, x1, x2, y, w.
        const Matrix& d = r["data_2"];
        ASSERT_EQ(d.rows, 5);
        ASSERT_GE(d.columns, 103);
        std::vector<double> eventTimes;
        for (int32_t j = 0; j < d.columns; ++j) {
            const double t = d.at(0, j);
            EXPECT_NEAR(d.at(1, j), timedX1(t), 5e-4) << t;
            EXPECT_NEAR(d.at(2, j), 2 * timedX1(t), 1e-3) << t;
            EXPECT_NEAR(d.at(3, j), d.at(1, j) + d.at(2, j), 1e-5) << t; // y = x1 + x2
            if (j == 0)
                continue;
            EXPECT_GE(t, d.at(0, j - 1));
            const double w = d.at(4, j), before = d.at(4, j - 1);
            if (w == before)
                continue;
            // The event: w counts one more, at the time of the row before,
            // with the same states.
            EXPECT_EQ(w, before + 1) << t;
            EXPECT_EQ(t, d.at(0, j - 1));
            EXPECT_EQ(d.at(1, j), d.at(1, j - 1)) << t;
            eventTimes.push_back(t);
        }
        ASSERT_EQ(eventTimes.size(), 2u);
        EXPECT_EQ(eventTimes[0], 1.0);
        // The step event: queried after the step in which the model asked
        // for it (at t >= 1.5), at that step's end or at an output point
        // inside it.
        EXPECT_GT(eventTimes[1], 1.5 - hmax);
        EXPECT_LT(eventTimes[1], 2.0);
        EXPECT_EQ(d.at(0, d.columns - 1), 2.0);
        EXPECT_NEAR(d.at(1, d.columns - 1), std::exp(-1.5), 5e-4);
    }
}

// A step event the model asks for while the integrator locates a state event
// is taken at that state event (the event request clears a pending request,
// so without the query there it is lost).
TEST_F(Simulation, StepEventAskedForAtAStateEvent)
{
    prepare("stepping", "2");
    ASSERT_EQ(run.run({}, "stepping"), 0) << run.file("qxlog.txt");
    const std::string log = run.file("qxlog.txt");
    EXPECT_NE(log.find("   Number of state    events     : 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("   Number of step     events     : 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Integration terminated successfully at T = 2\n"), std::string::npos);
}

// A host watching a slow run from outside sees its progress in "status"
// while it runs, and the outcome when it ends.
TEST_F(Simulation, StatusFileShowsTheProgressOfASlowRun)
{
    prepare("slow", "10");
    setValue(run, "nInterval", "1000");
    const pid_t child = run.start({}, "slow");
    std::string seen;
    while (ProgramRunner::running(child)) {
        const std::string status = run.file("status");
        if (status.rfind("Simulating: Time= ", 0) == 0)
            seen = status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(run.wait(child), 0) << run.file("qxlog.txt");
    EXPECT_NE(seen, "") << "no status was written during the run";
    // "Simulating: Time= %-10.4g" and an empty line.
    EXPECT_EQ(seen.size(), std::string("Simulating: Time= ").size() + 10 + 2) << seen;
    EXPECT_EQ(run.file("status"), "Finished\n\n");
}

TEST_F(Simulation, TextResultFileAndNoResultFile)
{
    prepare("decay", "1");
    setValue(run, "lform", "0");
    ASSERT_EQ(run.run({}, "decay"), 0) << run.file("qxlog.txt");
    EXPECT_TRUE(run.exists("qxres.txt"));
    EXPECT_FALSE(run.exists("qxres.mat"));
    EXPECT_NE(run.file("qxres.txt").find("data_2"), std::string::npos);

    setValue(run, "lres", "0");
    ASSERT_EQ(run.run({}, "decay"), 0);
    EXPECT_FALSE(run.exists("qxres.txt"));
    EXPECT_NE(run.file("qxlog.txt").find("results will NOT be written to file \"qxres.txt\""),
              std::string::npos);
}

TEST_F(Simulation, ModelWithoutStatesOfItsOwn)
{
    prepare("nostates", "1");
    ASSERT_EQ(run.run({}, "nostates"), 0) << run.file("qxlog.txt");
    std::map<std::string, Matrix> m;
    ASSERT_TRUE(readMatlab4(run.file("qxres.mat"), &m));
    const Matrix& d = m["data_2"];
    ASSERT_GE(d.columns, 2);
    EXPECT_NEAR(d.at(0, d.columns - 1), 1.0, 1e-12);
}

TEST_F(Simulation, RunEndingEarlyLeavesAReadableResultFile)
{
    prepare("decay", "2");
    setValue(run, "fmax", "30"); // the evaluation limit ends the run on the way
    EXPECT_EQ(run.run({}, "decay"), 2);
    const std::string log = run.file("qxlog.txt");
    EXPECT_NE(log.find("evaluations of the right hand side"), std::string::npos) << log;
    EXPECT_NE(log.find("Integration terminated before reaching \"StopTime\""), std::string::npos);
    std::map<std::string, Matrix> m;
    ASSERT_TRUE(readMatlab4(run.file("qxres.mat"), &m));
    const Matrix& d = m["data_2"];
    ASSERT_GE(d.columns, 2);
    EXPECT_LT(d.at(0, d.columns - 1), 2.0);
    EXPECT_EQ(run.file("status").rfind("Failed", 0), 0u);
}

TEST_F(Simulation, InputSignalsFromTheTrajectoryFile)
{
    prepare("decay", "1");
    // u steps from 0 to 1 at t = 0.5 (two equal abscissae mark the discontinuity).
    run.write("qxu.txt", "#1\nchar Aclass(3,11)\nAtrajectory\n1.1\n\n\n"
                         "char name(2,4)\nTime\nu\n\nchar description(2,5)\nTime\ninput\n\n"
                         "int dataInfo(2,4)\n0 1 0 -1\n1 2 0 0\n\n"
                         "double data_1(4,2)\n0 0\n0.5 0\n0.5 1\n1 1\n");
    ASSERT_EQ(run.run({}, "decay"), 0) << run.file("qxlog.txt");
    const std::string log = run.file("qxlog.txt");
    EXPECT_EQ(log.find("assumed to be zero"), std::string::npos) << log;
    EXPECT_NE(log.find("   Number of (U) time events     : 1\n"), std::string::npos) << log;
    std::map<std::string, Matrix> m;
    ASSERT_TRUE(readMatlab4(run.file("qxres.mat"), &m));
    const Matrix& d = m["data_2"];
    for (int32_t j = 0; j < d.columns; ++j) {
        const double t = d.at(0, j);
        if (t < 0.5 - 1e-9) {
            EXPECT_EQ(d.at(3, j), 0.0) << t;
        }
        if (t > 0.5 + 1e-9) {
            EXPECT_EQ(d.at(3, j), 1.0) << t;
        }
        EXPECT_NEAR(d.at(1, j), std::exp(-0.5 * t), 2e-3) << t; // the states do not see u
    }
}

// Writing the input file takes the inputs' start values from the input
// signals, read quietly.
TEST_F(Simulation, InputFileHoldsTheStartValuesOfTheInputSignals)
{
    run.write("qxu.txt", "#1\nchar Aclass(3,11)\nAtrajectory\n1.1\n\n\n"
                         "char name(2,4)\nTime\nu\n\nchar description(2,5)\nTime\ninput\n\n"
                         "int dataInfo(2,4)\n0 1 0 -1\n1 2 0 0\n\n"
                         "double data_1(2,2)\n0 0.75\n1 0.25\n");
    ASSERT_EQ(run.run({"-i"}, "decay"), 0) << run.file("qxlog.txt");
    const std::string text = run.file("qxin.txt");
    const size_t table = text.find("double initialValue(9,6)\n");
    ASSERT_NE(table, std::string::npos) << text;
    // The fifth row is the input u (category 5).
    size_t row = table;
    for (int i = 0; i < 5; ++i)
        row = text.find('\n', row) + 1;
    const std::string line = text.substr(row, text.find('\n', row) - row);
    EXPECT_NE(line.find("7.5000000000000000E-01"), std::string::npos) << line;
    EXPECT_EQ(run.file("qxlog.txt").find("assumed to be zero"), std::string::npos);
}

TEST_F(Simulation, MissingInputFileMeansZeroInputs)
{
    prepare("decay", "0.5");
    ASSERT_EQ(run.run({}, "decay"), 0);
    EXPECT_NE(run.file("qxlog.txt")
                  .find("The following model input signals are assumed to be zero "
                        "during\nsimulation, since file \"qxu.txt\" could not be "
                        "opened\n(No such file or directory):\n   u\n"),
              std::string::npos)
        << run.file("qxlog.txt");
}

struct BadSetting {
    const char* key;
    const char* value;
    const char* message;
};

TEST_F(Simulation, BadSettingsEndWithTheirMessage)
{
    const BadSetting cases[] = {
        {"Tolerance", "0", "Relative tolerance TolRel (=0.000000e+00) must be\ngreater than zero."},
        {"Algorithm", "1", "Integration method DEABM (= 1) is not available in this build"},
        {"Algorithm", "16", "Integration method 16 is not defined."},
        {"grid", "7", "\"Grid = 7\", must be 1..5."},
    };
    prepare("decay", "1");
    const std::string original = run.file("qxin.txt");
    for (const BadSetting& k : cases) {
        run.write("qxin.txt", original);
        setValue(run, k.key, k.value);
        EXPECT_EQ(run.run({}, "decay"), 2) << k.key;
        EXPECT_NE(run.file("qxlog.txt").find(k.message), std::string::npos) << k.key << "\n"
                                                                            << run.file("qxlog.txt");
        EXPECT_EQ(run.file("status").rfind("Failed\n", 0), 0u);
        EXPECT_FALSE(run.exists("qxres.mat"));
    }
}

// ODASSL on the higher-index form of the "timed" model (with the constraint
// x2 = 2 x1 and a state event at x1 = 0.5) and inline DASSL on its inline
// form, each the default method of its model form: the known solution
// through the time event, the step event and (ODASSL) the state event; the
// constraint holds at every result point.
TEST_F(Simulation, DaeMethodsOnConstrainedAndInlineModels)
{
    struct Case {
        const char* model;
        const char* code;
        int32_t stateEvents;
    };
    for (const Case& m : {Case{"constrained", "ODASSL", 1}, Case{"inline", "IDASSL", 0}}) {
        SCOPED_TRACE(m.model);
        prepare(m.model, "2");
        ASSERT_EQ(run.run({}, m.model), 0) << run.file("qxlog.txt");
        const std::string log = run.file("qxlog.txt");
        EXPECT_NE(log.find(std::string("Integration started at T = 0 using integration method ") + m.code),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Integration terminated successfully at T = 2\n"), std::string::npos) << log;
        EXPECT_EQ(statistic(log, "Number of (model) time events"), 1) << log;
        EXPECT_EQ(statistic(log, "Number of step     events"), 1) << log;
        EXPECT_EQ(statistic(log, "Number of state    events"), m.stateEvents) << log;
        const double steps = statistic(log, "Number of (successful) steps");
        EXPECT_GT(steps, 10) << log;
        EXPECT_GE(statistic(log, "Number of F-evaluations"), steps) << log;
        EXPECT_LE(statistic(log, "Maximum integration stepsize"), 1) << log;

        std::map<std::string, Matrix> r;
        ASSERT_TRUE(readMatlab4(run.file("qxres.mat"), &r));
        const Matrix& d = r["data_2"];
        ASSERT_GE(d.columns, 102);
        bool stateEventRow = false;
        for (int32_t j = 0; j < d.columns; ++j) {
            const double t = d.at(0, j);
            EXPECT_NEAR(d.at(1, j), timedX1(t), 5e-4) << t;
            EXPECT_NEAR(d.at(2, j), 2 * d.at(1, j), m.stateEvents != 0 ? 1e-8 : 1e-3) << t;
            EXPECT_NEAR(d.at(3, j), d.at(1, j) + d.at(2, j), 1e-5) << t; // y = x1 + x2
            stateEventRow = stateEventRow || std::fabs(t - (0.5 + std::log(2.0))) < 1e-3;
        }
        EXPECT_EQ(stateEventRow, m.stateEvents != 0);
        EXPECT_EQ(d.at(0, d.columns - 1), 2.0);
        EXPECT_NEAR(d.at(1, d.columns - 1), std::exp(-1.5), 5e-4);
    }
}

} // namespace
