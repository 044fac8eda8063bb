// The integration loop run in the process with scripted models: the grid
// the model controls (grid 4), the checks of the block's answer to an event,
// and step events only where the model asked for one.
#include <cmath>
#include <string>
#include <vector>

#include "simrun/integration/integration_loop.h"
#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"
#include "tests/simrun_models/block_fixture.h"

namespace {

// A word of the event answer that the hook leaves alone.
const int32_t kLeave = -1000;

// One call of the loop: the time of the row it marked pending (-1 none) and
// the integrator's start flag after it.
struct LoopCall {
    double rowTime;
    int32_t start;
    int32_t pending; // the row mark: 1 a row, 2 the rows before and after an event
};

class LoopTest : public BlockTest {
protected:
    void TearDown() override
    {
        freeIntegratorWork();
        BlockTest::TearDown();
    }
    // A scripted ODE model with two states (x' = -x) and one indicator pair
    // that never crosses; `evaluate` runs after the equations.
    static ScriptedModel& twoStates(std::function<int32_t(const ModelCall&)> evaluate = nullptr)
    {
        ScriptedModel& s = script(2, 2);
        s.definitions = [](double* x0, double*) {
            BLO3SX("x2", "second state", 0, 0);
            x0[0] = 1;
            x0[1] = 2;
        };
        s.evaluate = [evaluate](const ModelCall& c) -> int32_t {
            c.f[0] = -c.x[0];
            c.f[1] = -c.x[1];
            c.z[0] = c.z[1] = 1;
            return evaluate ? evaluate(c) : 0;
        };
        return s;
    }
    // Prepares the run from 0 to stopTime in steps of 0.1, prints the start
    // banner and calls the loop until it ends, `each` after every call (the
    // row mark still set); the loop's calls and the end result.
    // The integration method of the next run (the default is the model's).
    static void useMethod(int32_t number)
    {
        int32_t ierr = 0;
        const int32_t byNumber = 0;
        setMethod(&number, nullptr, &byNumber, &ierr, 0);
        ASSERT_EQ(ierr, 0);
    }

    int32_t run(double stopTime, std::vector<LoopCall>* calls = nullptr,
                const std::function<void()>& each = nullptr)
    {
        RuntimeContext& c = *getRuntimeContext();
        c.experiment.StartTime = 0;
        c.experiment.StopTime = stopTime;
        c.experiment.Increment = 0.1;
        c.experiment.nInterval = 0;
        int32_t status = -1;
        prepareIntegration(&status);
        EXPECT_EQ(status, 0) << cap.errors();
        if (status != 0)
            return -1;
        printRunBanner(0);
        int32_t result = 0;
        for (int guard = 0; result == 0 && guard < 1000; ++guard) {
            aaqxbs(&result);
            if (calls != nullptr)
                calls->push_back(
                    {c.resultRowPending != 0 ? resultRowVector()[0] : -1.0, c.INFO[0], c.resultRowPending});
            if (each)
                each();
            c.resultRowPending = 0;
        }
        return result;
    }
    static std::vector<double> rowTimes(const std::vector<LoopCall>& calls)
    {
        std::vector<double> times;
        for (const LoopCall& k : calls)
            if (k.rowTime >= 0)
                times.push_back(k.rowTime);
        return times;
    }
};

// The model sets 0.1 at the start, 0.2 at the output point of 0.5 and 0 at
// the one of 1.1: counting restarts at 0.5, and the run ends successfully at
// 1.1, after the stop time, which does not bound a grid the model controls.
TEST_F(LoopTest, GridControlledByTheModel)
{
    twoStates([](const ModelCall& c) {
        if (c.request == mrAuxiliaries)
            blosst(c.t < 0.45 ? 0.1 : c.t < 1.05 ? 0.2 : 0.0);
        return 0;
    });
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    getRuntimeContext()->method.grid = 4;
    blosst(0.1);
    std::vector<LoopCall> calls;
    EXPECT_EQ(run(1.0, &calls), 1) << cap.errors();
    const std::vector<double> times = rowTimes(calls);
    const std::vector<double> expected = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.7, 0.9, 1.1};
    ASSERT_EQ(times.size(), expected.size()) << cap.messages();
    for (size_t k = 0; k < times.size(); ++k)
        EXPECT_NEAR(times[k], expected[k], 1e-9) << k;
    EXPECT_NEAR(getRuntimeContext()->currentTime, 1.1, 1e-9);
    printRunBanner(1);
    // The grid index ended at 3 (0.7, 0.9, 1.1 since the change).
    EXPECT_NE(cap.messages().find("   Number of GRID   points       : 4\n"), std::string::npos)
        << cap.messages();
}

TEST_F(LoopTest, GridFourWithoutAModelIncrementFallsBackToGridOne)
{
    twoStates();
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    getRuntimeContext()->method.grid = 4;
    std::vector<LoopCall> calls;
    EXPECT_EQ(run(0.3, &calls), 1);
    EXPECT_NE(cap.errors().find("Grid = 4, but no stepsize was set in the model."), std::string::npos)
        << cap.errors();
    EXPECT_EQ(getRuntimeContext()->method.grid, 1);
    EXPECT_EQ(rowTimes(calls).size(), 4u);
}

// What the block answers at the time event of 0.5, and what the loop makes
// of it: a refused answer ends the run with its message; a changed dimension
// without a restart is warned of and restarts anyway; a bad priority is
// warned of and replaced.  The block of a generated program keeps its
// dimensions, so the hook stands in for one that changes them.
TEST_F(LoopTest, AnswersOfTheBlockToAnEvent)
{
    const int32_t L = kLeave;
    struct Case {
        const char* name;
        EventAnswer set;     // what the hook sets (kLeave: nothing)
        int32_t result;      // of the run
        const char* message; // expected in the errors ("" none)
        int32_t startAfterEvent, nx, nz;
    } cases[] = {
        {"plain", {L, L, L, L}, 1, "", 0, 2, 2},
        {"no restart", {0, L, L, L}, 1, "", 1, 2, 2},
        {"answer 7", {7, L, L, L}, 2, "Argument INFO (=7) has to be 0, 1 or 2.", -1, 2, 2},
        {"answer -1", {-1, L, L, L}, 2, "Argument INFO (=-1)", -1, 2, 2},
        {"states above NXMAX",
         {L, 3, L, L},
         2,
         "modified to NX = DIMNEW(1) = 3.\nHowever, in QX-block subroutine blockB, the maximum "
         "number of state\nvariables was defined to be NXMAX = DIM(1) = 2.",
         -1,
         2,
         2},
        {"states below 0", {L, -1, L, L}, 2, "NX = DIMNEW(1) = -1.", -1, 2, 2},
        {"fewer states without restart",
         {0, 1, L, L},
         1,
         "Dimension of the state vector changed from NX = 2 to\nNX = DIMNEW(1) = 1.",
         0,
         1,
         2},
        {"fewer states with restart", {L, 1, L, L}, 1, "", 0, 1, 2},
        {"indicators above NZMAX",
         {L, L, 3, L},
         2,
         "NZ = DIMNEW(2) = 3. However, in QX-block subroutine blockB,\nthe maximum number of "
         "indicator signals was defined to be\nNZMAX = DIM(4) = 2.",
         -1,
         2,
         2},
        {"no indicators without restart",
         {0, L, 0, L},
         1,
         "functions changed from\nNZ = 2 to NZ = DIMNEW(2) = 0.",
         0,
         2,
         0},
        {"both changed without restart",
         {0, 1, 0, L},
         1,
         "Dimension of the state vector changed from NX = 2 to\nNX = DIMNEW(1) = 1.",
         0,
         1,
         0},
        {"both changed without restart, indicators",
         {0, 1, 0, L},
         1,
         "functions changed from\nNZ = 2 to NZ = DIMNEW(2) = 0.",
         0,
         1,
         0},
        {"priority 0", {L, L, L, 0}, 1, "Argument IPRIOR (= 0) has to be in the range", 0, 2, 2},
        {"priority 101", {L, L, L, 101}, 1, "Argument IPRIOR (= 101)", 0, 2, 2},
        {"priority 100", {L, L, L, 100}, 1, "", 0, 2, 2},
    };
    for (const Case& k : cases) {
        MessageCapture local;
        static EventAnswer set;
        static EventAnswer seen;
        set = k.set;
        seen = EventAnswer{};
        setEventAnswerHook([](EventAnswer* a) {
            seen = *a;
            if (set.answer != kLeave)
                a->answer = set.answer;
            if (set.states != kLeave)
                a->states = set.states;
            if (set.indicators != kLeave)
                a->indicators = set.indicators;
            if (set.priority != kLeave)
                a->priority = set.priority;
        });
        twoStates();
        ASSERT_EQ(setUpBlock("scripted"), 0) << local.errors();
        getTimeEventRecord()[teNextEvent - 1] = 0.5;
        std::vector<LoopCall> calls;
        EXPECT_EQ(run(1.0, &calls), k.result) << k.name << local.errors();
        setEventAnswerHook(nullptr);
        // The block answered a restart and left the numbers and the priority 50.
        EXPECT_EQ(seen.answer, 1) << k.name;
        EXPECT_EQ(seen.states, 2) << k.name;
        EXPECT_EQ(seen.indicators, 2) << k.name;
        EXPECT_EQ(seen.priority, 50) << k.name;
        const std::string errors = local.errors();
        if (*k.message != '\0')
            EXPECT_NE(errors.find(k.message), std::string::npos) << k.name << "\n" << errors;
        else
            EXPECT_EQ(errors, "") << k.name;
        RuntimeContext& c = *getRuntimeContext();
        EXPECT_EQ(c.nx, k.nx) << k.name;
        EXPECT_EQ(c.nz, k.nz) << k.name;
        if (k.startAfterEvent >= 0) {
            // The event row at 0.5, and whether the integrator was restarted there.
            bool found = false;
            for (const LoopCall& call : calls)
                if (call.rowTime > 0.49 && call.rowTime < 0.51 && !found) {
                    found = true;
                    EXPECT_EQ(call.start == 0 ? 0 : 1, k.startAfterEvent) << k.name;
                }
            EXPECT_TRUE(found) << k.name;
            EXPECT_NEAR(c.currentTime, 1.0, 1e-12) << k.name;
        }
        freeIntegratorWork();
        freeBlockVectors();
        registryFreeInitialTables();
    }
}

// A model that declares step events gets one only when it asks: never when
// it does not, exactly once when it asks once; its accepted-step routine
// sees the step-accepted mark, which is gone again afterwards.
TEST_F(LoopTest, StepEventsOnlyWhenTheModelAsks)
{
    for (const bool ask : {false, true}) {
        static bool asked;
        static int32_t marks, accepted;
        asked = !ask;
        marks = accepted = 0;
        ScriptedModel& s = twoStates([](const ModelCall& c) {
            if (!asked && c.request == mrDerivatives && c.t > 0.3) {
                asked = true;
                c.info[miStepEvent - 1] = 1;
            }
            return 0;
        });
        s.info[1] = 1; // declares step events
        s.stepAccepted = [](const ModelCall& c) {
            ++accepted;
            if (c.info[miStepEvent - 1] == 1)
                ++marks;
        };
        ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
        useMethod(imDASSL); // the method that reports accepted steps
        EXPECT_EQ(run(1.0), 1) << cap.errors();
        EXPECT_EQ(getRuntimeContext()->INFO[17], 1); // the integrator asks after each step
        EXPECT_EQ(loopStatistics().stepEvents, ask ? 1 : 0) << ask;
        EXPECT_GT(accepted, 5);
        EXPECT_EQ(marks, accepted);
        EXPECT_EQ(getModelInfoRecord()[miStepEvent - 1], 0);
        freeIntegratorWork();
        freeBlockVectors();
        registryFreeInitialTables();
    }
}

// A time event on a grid point: with evgrid 0 the grid row is still
// written; with evgrid 1 the rows before and after the event are both
// written only when a stored value changed there.  Here only the
// derivatives change (the model switches its equations at the event), so
// the second row comes only when they are stored.
TEST_F(LoopTest, RowsOfAnEventOnAGridPoint)
{
    const struct {
        int32_t evgrid, lxd, pendingAtEvent;
    } cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 2}};
    for (const auto& k : cases) {
        static bool switched;
        switched = false;
        twoStates([](const ModelCall& c) {
            if (c.request == mrEvent)
                switched = true;
            if (switched) {
                c.f[0] = -2 * c.x[0];
                c.f[1] = -2 * c.x[1];
            }
            return 0;
        });
        ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
        RuntimeContext& c = *getRuntimeContext();
        c.method.evgrid = k.evgrid;
        c.settings.lxd = k.lxd;
        getTimeEventRecord()[teNextEvent - 1] = 0.5;
        std::vector<LoopCall> calls;
        EXPECT_EQ(run(1.0, &calls), 1) << cap.errors();
        std::vector<double> times;
        int32_t pending = 0;
        for (const LoopCall& call : calls) {
            if (call.rowTime < 0)
                continue;
            times.push_back(call.rowTime);
            if (std::fabs(call.rowTime - 0.5) < 1e-9)
                pending = call.pending;
        }
        ASSERT_EQ(times.size(), 11u) << k.evgrid << " " << k.lxd;
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], 0.1 * i, 1e-9) << i;
        EXPECT_EQ(pending, k.pendingAtEvent) << k.evgrid << " " << k.lxd;
        EXPECT_EQ(loopStatistics().resultPoints, k.pendingAtEvent == 2 ? 12 : 11) << k.evgrid << " " << k.lxd;
        freeIntegratorWork();
        freeBlockVectors();
        registryFreeInitialTables();
    }
}

// Stored derivatives of an ODE model are the model's own at the output point,
// not the integrator's approximation of them.
TEST_F(LoopTest, StoredDerivativesAreTheModels)
{
    twoStates();
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    RuntimeContext& c = *getRuntimeContext();
    c.settings.lxd = 1;
    int32_t rows = 0;
    EXPECT_EQ(run(1.0, nullptr,
                  [&] {
                      if (c.resultRowPending == 0)
                          return;
                      ++rows;
                      const double* row = resultRowVector();
                      const int64_t offset = derivativeArgumentIndex() - c.resultRowIndex;
                      for (int32_t i = 0; i < 2; ++i)
                          EXPECT_EQ(row[offset + i], -row[1 + i]) << row[0] << " " << i;
                  }),
              1)
        << cap.errors();
    EXPECT_EQ(rows, 11);
}

int32_t occurrences(const std::string& text, const std::string& part);

// An output point whose evaluation fails: with the model's skip flag the
// point is skipped with a note (none with the quiet bit) and the run goes
// on, and a skipped first point ends the run as a success; without it the
// run fails.
TEST_F(LoopTest, FailingOutputPoints)
{
    const struct {
        bool skip, quiet;
        double failFrom, failTo;
        int32_t result, rows, notes;
    } cases[] = {{true, false, 0.25, 0.35, 1, 10, 1},
                 {true, true, 0.25, 0.35, 1, 10, 0},
                 {false, false, 0.25, 0.35, 2, 3, 0},
                 {true, false, -1, 0.05, 1, 0, 1}};
    for (const auto& k : cases) {
        MessageCapture local;
        static double from, to;
        from = k.failFrom;
        to = k.failTo;
        ScriptedModel& s = twoStates([](const ModelCall& c) {
            c.y[0] = c.x[0];
            return c.request == mrOutputs && c.t > from && c.t < to ? 3 : 0;
        });
        s.sig[2] = 1;
        s.dim[2] = 1;
        s.partitions[1] = 1;
        s.dim[8] += 1;
        s.definitions = [](double* x0, double*) {
            BLO3SX("x2", "second state", 0, 0);
            BLO3SY("y", "output", 0, 0);
            x0[0] = 1;
            x0[1] = 2;
        };
        ASSERT_EQ(setUpBlock("scripted"), 0) << local.errors();
        int32_t* info = getModelInfoRecord();
        info[miSkipFailingOutput - 1] = k.skip ? 1 : 0;
        if (k.quiet)
            info[miDiagnosticFlags - 1] |= mdQuiet;
        std::vector<LoopCall> calls;
        EXPECT_EQ(run(1.0, &calls), k.result) << local.errors();
        const std::vector<double> times = rowTimes(calls);
        EXPECT_EQ(static_cast<int32_t>(times.size()), k.rows) << k.failFrom;
        for (double t : times)
            EXPECT_FALSE(t > k.failFrom && t < k.failTo) << t;
        EXPECT_EQ(occurrences(local.messages(), "Skipping output point due to failure to evaluate model.\n"),
                  k.notes)
            << local.messages();
        freeIntegratorWork();
        freeBlockVectors();
        registryFreeInitialTables();
    }
}

int32_t occurrences(const std::string& text, const std::string& part)
{
    int32_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

// More than 500 steps in one interval (a tiny maximum step size) is a
// warning and the integration goes on: printed once with error 0, every
// time with error 1, at error level with error 2; the error statistics of
// the states come before it when they are on.
TEST_F(LoopTest, FiveHundredStepsMessage)
{
    const char* text = "a large amount of work has been expended\n(about 500 steps)";
    for (const int32_t error : {0, 1, 2}) {
        MessageCapture local;
        twoStates();
        ASSERT_EQ(setUpBlock("scripted"), 0) << local.errors();
        RuntimeContext& c = *getRuntimeContext();
        c.method.error = error;
        c.method.hmax = 1.5e-4;
        getModelInfoRecord()[miDiagnosticFlags - 1] |= mdErrorStatistics;
        EXPECT_EQ(run(0.3), 1) << local.errors();
        EXPECT_NEAR(c.currentTime, 0.3, 1e-12);
        const std::string errors = local.errors();
        const int32_t n = occurrences(errors, text);
        if (error == 0)
            EXPECT_EQ(n, 1) << errors;
        else
            EXPECT_GE(n, 3) << errors;
        const char* header = error == 2 ? "Error message from" : "Warning message from";
        EXPECT_EQ(occurrences(errors, header), n) << errors;
        const std::string messages = local.messages();
        EXPECT_NE(messages.find("  Limit stepsize, Dominate error, Exceeds 10% of error Component "
                                "(#number)\n"),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find(" x2 (#  2) \n"), std::string::npos) << messages;
        freeIntegratorWork();
        freeBlockVectors();
        registryFreeInitialTables();
    }
}

// Tolerances too stringent for the integrator: it raises them, the warning
// names the first raised relative tolerance and its new value, and the
// integration goes on.
TEST_F(LoopTest, RaisedTolerancesAreNamed)
{
    twoStates();
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    useMethod(imDASSL); // the method that raises the tolerances
    getRuntimeContext()->experiment.Tolerance = 1e-20;
    EXPECT_EQ(run(0.3), 1) << cap.errors();
    const std::string errors = cap.errors();
    EXPECT_NE(errors.find("the error tolerances are too stringent."), std::string::npos) << errors;
    EXPECT_NE(errors.find("(e.g. TolRel (1) = "), std::string::npos) << errors;
    EXPECT_EQ(errors.find("NOT MODIFIED"), std::string::npos) << errors;
}

// DEABM in the loop on a model without indicator functions: raised
// tolerances (IDID -2) are named and the integration goes on to the end; a
// derivative that is not a number (IDID -3) ends the run with its message
// instead of calling the integrator again for ever.
TEST_F(LoopTest, DeabmFailuresInTheLoop)
{
    for (const bool notANumber : {false, true}) {
        MessageCapture local;
        ScriptedModel& s = script(1, 0);
        s.evaluate = [notANumber](const ModelCall& c) -> int32_t {
            c.f[0] = notANumber && c.t > 0.15 ? std::nan("") : -c.x[0];
            return 0;
        };
        ASSERT_EQ(setUpBlock("scripted"), 0) << local.errors();
        RuntimeContext& c = *getRuntimeContext();
        EXPECT_EQ(c.experiment.Algorithm, imDEABM); // the default of this model
        if (!notANumber)
            c.experiment.Tolerance = 1e-20;
        const int32_t result = run(0.3);
        const std::string errors = local.errors();
        if (notANumber) {
            EXPECT_EQ(result, 2) << errors;
            EXPECT_NE(errors.find("the local error test cannot be satisfied"), std::string::npos) << errors;
            EXPECT_LT(c.currentTime, 0.16);
        } else {
            EXPECT_EQ(result, 1) << errors;
            EXPECT_NEAR(c.currentTime, 0.3, 1e-12);
            EXPECT_NE(errors.find("the error tolerances are too stringent."), std::string::npos) << errors;
            EXPECT_NE(errors.find("(e.g. TolRel (1) = "), std::string::npos) << errors;
        }
        freeIntegratorWork();
        freeBlockVectors();
        registryFreeInitialTables();
    }
}

// A figure of the end statistics.
long statistic(const std::string& text, const std::string& label)
{
    const size_t p = text.rfind(label);
    return p == std::string::npos ? -1 : std::stol(text.substr(p + label.size()));
}

// The end statistics count the integrator's work over all its restarts (a
// time event every 0.15 restarts it, and each start needs new Jacobians); a
// status probe in the middle of the run changes none of the figures.
TEST_F(LoopTest, StatisticsOverRestartsAndProbes)
{
    struct Figures {
        long steps, jacobians, h;
    } figures[2];
    for (const bool probe : {false, true}) {
        MessageCapture local;
        twoStates([](const ModelCall& c) {
            if (c.request == mrEvent || c.request == mrStart)
                c.rest[teNextEvent - 1] = c.t + 0.15;
            return 0;
        });
        ASSERT_EQ(setUpBlock("scripted"), 0) << local.errors();
        useMethod(imDASSL); // a new matrix at every start
        RuntimeContext& c = *getRuntimeContext();
        getTimeEventRecord()[teNextEvent - 1] = 0.15;
        const int32_t result = run(1.0, nullptr, [&] {
            if (probe && c.currentTime > 0.48 && c.currentTime < 0.52)
                printRunBanner(3);
        });
        EXPECT_EQ(result, 1) << local.errors();
        printRunBanner(result);
        const std::string text = local.messages();
        figures[probe] = {statistic(text, "Number of (successful) steps  : "),
                          statistic(text, "Number of Jacobian-evaluations: "),
                          statistic(text, "Number of H-evaluations       : ")};
        EXPECT_EQ(statistic(text, "Number of (model) time events : "), 6) << text;
        // Seven integrator runs, each of them starting anew.
        EXPECT_GE(figures[probe].jacobians, 20) << text;
        EXPECT_GE(figures[probe].h, 20) << text;
        EXPECT_EQ(figures[probe].steps, loopStatistics().steps);
        if (probe) {
            EXPECT_NE(text.find("Integration status probed at T = "), std::string::npos);
        }
        freeIntegratorWork();
        freeBlockVectors();
        registryFreeInitialTables();
    }
    EXPECT_EQ(figures[1].steps, figures[0].steps);
    EXPECT_EQ(figures[1].jacobians, figures[0].jacobians);
    EXPECT_EQ(figures[1].h, figures[0].h);
}

// The start banner of a real-time run names how the process communicates.
TEST_F(LoopTest, RealTimeBanner)
{
    twoStates();
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    RuntimeContext& c = *getRuntimeContext();
    c.method.grid = 5;
    c.method.memkey = 4711;
    const struct {
        int32_t shared;
        const char* line;
    } cases[] = {
        {0, "   There is no process communication/shared memory (shared = 0)\n"},
        {1, "   Using hardware clock, but no process communication (shared = 1)\n"},
        {2, "   Process communication takes place via shared memory (memkey = 4711)\n"},
    };
    for (const auto& k : cases) {
        c.method.shared = k.shared;
        printRunBanner(0);
        const std::string text = cap.messages();
        EXPECT_NE(text.find("   Integration runs forever under control of\n   realtime interface "
                            "(grid = 5)\n" +
                            std::string(k.line)),
                  std::string::npos)
            << text;
    }
}

} // namespace
