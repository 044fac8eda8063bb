// The initial value calculation: the start point alone, one equation solved
// by the nonlinear solver, the optimisation, problems that are not well
// defined, the range checks, the rounds after an event at the start point,
// the failing solvers, the progress output and the printed table and dump.
#include <cmath>
#include <string>

#include "simrun/inputfile/input_record.h"
#include "simrun/integration/initial_value_data.h"
#include "simrun/integration/initial_values.h"
#include "simrun/integration/integration_state.h"
#include "tests/simrun_models/block_fixture.h"

namespace {

// The head of the table for names of at most 6 and 13 characters.
const char* const kTableHeader =
    "    tuners    values      |tuner-initial| | residues from  residue values\n"
    "    -----------------------------------------------------------------------\n";

// Fixture for calculations on a registered model. A test calls setUpBlock, fills record_ through
// record(), changes rows through row() and runs solve(). Calculated values come back in the same
// rows, so they can be read through row() afterwards.
class InitialValueTest : public BlockTest {
protected:
    // The record of the decay model, as the input file would bring it.
    InputRecord& record()
    {
        // Refills the shared record_, so row changes belong after this call, and row() has names
        // to search only once it has run.
        registryToRecord(&record_);
        contextToInputRecord(&record_);
        return record_;
    }
    StartValueRow& row(const char* name)
    {
        // Linear search by exact name. An unknown name marks the test as failed but still returns
        // the first row, because the caller needs a valid reference to go on with.
        for (int32_t i = 0; i < record_.nRows; ++i)
            if (std::string(record_.names[i]) == name)
                return record_.rows[i];
        ADD_FAILURE() << name;
        return record_.rows[0];
    }
    // The record into the context, the method's debug words set, the
    // calculation run.
    int32_t solve(int32_t debug = 0, int32_t pdebug = 0, int32_t defaultWeights = 0)
    {
        // The record goes into the context first and the debug words are set after it, so the
        // words passed in are the ones in force during the calculation whatever the copy writes.
        inputRecordToContext(&record_);
        getRuntimeContext()->method.debug = debug;
        getRuntimeContext()->method.pdebug = pdebug;
        return computeInitialValues(&record_, defaultWeights);
    }
    // x1 free, y = gain x1 + u fixed at `y`.
    void freeStateFixedOutput(double y)
    {
        record();
        // Row kinds used in these tests: 0 fixed, 1 free, 2 desired, 3 continue. With the model's
        // gain of 2 and u = 0, fixing y at 3 makes x1 = 1.5 the only solution.
        row("x1").kind = 1;
        row("y").kind = 0;
        row("y").value = y;
    }
    // x1 free, x2 desired at 2 (weight 1), y = 2 x1 fixed at 3: two tuners
    // and one equality constraint.
    void optimisationProblem()
    {
        record();
        // Two tuners against one equation leave one degree of freedom. The equality y = 3 settles
        // x1 at 1.5, and the weighted wish x2 = 2 settles the rest.
        row("x1").kind = 1;
        row("x2").kind = 2;
        row("x2").weight = 1;
        row("x2").value = 2;
        row("y").kind = 0;
        row("y").value = 3;
    }
    static size_t count(const std::string& text, const std::string& part)
    {
        // The search resumes one character after each hit, so overlapping occurrences would be
        // counted too.
        size_t n = 0;
        for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
            ++n;
        return n;
    }
    // Kept as a member because row() hands out references into it and the calculation writes its
    // results back to it.
    InputRecord record_;
};

// "scripted": one state x (x' = -x, x0 = 1) and one output y = x; every
// evaluation after the first `good` ones fails with `code`.
void failingModel(int32_t good, int32_t code = 1)
{
    // May be called again after setUpBlock: it installs the functions anew and restarts the count,
    // so a test can let the set-up succeed and then make the calculation fail.
    ScriptedModel& s = script();
    s.sig[0] = 1;
    s.sig[2] = 1;
    s.dim[0] = 1;
    s.dim[2] = 1;
    s.dim[8] = 1 + 1 + 4;
    s.dim[11] = 1;
    s.partitions[0] = 1;
    s.partitions[1] = 1;
    s.definitions = [](double* x0, double*) {
        BLO3SX("x", "the state", 0, 0);
        BLO3SD("der(x)", "its derivative", 0, 0);
        BLO3SY("y", "the output", 0, 0);
        x0[0] = 1;
    };
    // Static because the evaluate lambda captures nothing and the values must outlive this call.
    // They are assigned on each call, since a static initialiser would run only once.
    static int32_t evaluations;
    evaluations = 0;
    static int32_t goodOnes, failureCode;
    goodOnes = good;
    failureCode = code;
    s.evaluate = [](const ModelCall& c) -> int32_t {
        // Start requests succeed and are not counted, so `good` covers the other requests alone.
        if (c.request == mrStart)
            return 0;
        // The count rises before the comparison: with good = 1 the first evaluation passes (1 > 1
        // is false) and the second returns the failure code.
        if (++evaluations > goodOnes)
            return failureCode;
        c.f[0] = -c.x[0];
        c.y[0] = c.x[0];
        return 0;
    };
}

// With no row set free there is nothing to solve: the model is started once and evaluated at the
// given states. With x1 = 1, k = 0.5 and gain = 2 this gives der(x1) = -0.5 and y = 2.
TEST_F(InitialValueTest, StartPointOnly)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    InputRecord& r = record();
    inputRecordToContext(&r);
    EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
    EXPECT_EQ(testModelCalls[mrStart], 1);
    const RuntimeContext& c = *getRuntimeContext();
    EXPECT_DOUBLE_EQ(workDoubles(c.startDerivativesIndex)[0], -0.5); // -k x1
    EXPECT_DOUBLE_EQ(row("der(x2)").value, -1.0);
    EXPECT_DOUBLE_EQ(row("y").value, 2.0);
    // The solver announces itself in the messages, so the missing text shows that it was not
    // called.
    EXPECT_EQ(cap.messages().find("non-linear equation solver"), std::string::npos);
}

// One unknown and one equation is the square case that goes to the nonlinear solver. The result
// 1.5 must arrive both in the record's row and in the start states of the work array.
TEST_F(InitialValueTest, FreeStateAndFixedOutputSolvedByTheNonlinearSolver)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    InputRecord& r = record();
    row("x1").kind = 1; // free
    row("y").kind = 0;  // fixed: y = gain x1 + u = 3
    row("y").value = 3;
    inputRecordToContext(&r);
    EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
    EXPECT_NE(cap.messages().find("(1 non-linear equations, tolerance="), std::string::npos);
    EXPECT_NEAR(row("x1").value, 1.5, 1e-6);
    EXPECT_NEAR(workDoubles(getRuntimeContext()->startStatesIndex)[0], 1.5, 1e-6);
}

// Fixing both y and w while only x1 is free gives two equations for one tuner, which is refused
// with status 1. A null record is refused with the same status.
TEST_F(InitialValueTest, ProblemsThatAreNotWellDefined)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    InputRecord& r = record();
    row("x1").kind = 1;
    row("y").kind = 0;
    row("w").kind = 0; // two equations, one unknown
    inputRecordToContext(&r);
    EXPECT_EQ(computeInitialValues(&r, 0), 1);
    EXPECT_NE(cap.errors().find("Initial value problem is not well-defined"), std::string::npos);
    EXPECT_EQ(computeInitialValues(nullptr, 0), 1);
}

TEST_F(InitialValueTest, RangeOfTheStartValues)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    InputRecord& r = record();
    StartValueRow& k = row("k");
    k.minimum = 0;
    // The maximum is 0.499999, so the value 0.5 lies 1e-6 outside. A miss this small is moved onto
    // the bound and reported, yet the status stays 0.
    k.maximum = 0.5 - 1e-6; // k = 0.5 misses it by less than 1e-4
    EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
    EXPECT_NE(cap.errors().find("Moving into range."), std::string::npos);
    EXPECT_DOUBLE_EQ(k.value, 0.5 - 1e-6);

    k.maximum = 0.25; // far outside
    // The first call moved k onto its old maximum, so the value is set again. Now 0.5 against 0.25
    // is too far out to be moved, and the calculation stops with status 1.
    k.value = 0.5;
    EXPECT_EQ(computeInitialValues(&r, 0), 1);
    EXPECT_NE(cap.errors().find("Initial value k = 5.000000e-01 is not in the\ndefined range"),
              std::string::npos);
}

// More tuners than equations selects the optimiser instead of the nonlinear solver. x1 follows
// from the equality constraint, while x2 is held only by the criterion, hence its wider tolerance.
TEST_F(InitialValueTest, MoreTunersThanEquationsByOptimisation)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    optimisationProblem();
    EXPECT_EQ(solve(), 0) << cap.errors();
    EXPECT_NE(cap.messages().find("2 tuners and 1 equality constraints"), std::string::npos);
    EXPECT_NEAR(row("x1").value, 1.5, 1e-4);
    EXPECT_NEAR(row("x2").value, 2.0, 1e-3);
}

// A desired row that is an output, not a state, has to steer the optimiser. The constraint fixes
// x1 = 1.5, and x2 appears only in w, so the criterion alone must bring it to 4 - 1.5 = 2.5.
TEST_F(InitialValueTest, DesiredOutputsEnterTheCriterion)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    InputRecord& r = record();
    // Free x1 and x2, fixed der(x1) = -0.75 (x1 = 1.5), desired w = x1 + x2 = 4.
    row("x1").kind = 1;
    row("x2").kind = 1;
    row("der(x1)").kind = 0;
    row("der(x1)").value = -0.75;
    row("w").kind = 2;
    row("w").weight = 1;
    row("w").value = 4;
    inputRecordToContext(&r);
    EXPECT_EQ(computeInitialValues(&r, 0), 0) << cap.errors();
    EXPECT_NEAR(row("x1").value, 1.5, 1e-4);
    EXPECT_NEAR(row("x2").value, 2.5, 1e-2);
}

// Checks the printed layout without a model by filling the data by hand. Tuners and residues share
// lines: the second tuner has no residue beside it, so its line ends at the bar.
TEST(InitialValueTable, TunersBesideResiduesWithTheCriterion)
{
    MessageCapture cap;
    InitialValueData d;
    ASSERT_EQ(initInitialValueData(&d, 2, 1, 0, 0), 0);
    const char* tuners[2] = {"x1", "x2"};
    const char* residues[1] = {"y"};
    d.tunerName[0] = tuners[0];
    d.tunerName[1] = tuners[1];
    d.residueName[0] = residues[0];
    d.tuner[0] = 1.5;
    d.desiredTuner[0] = 1;
    d.tuner[1] = 2;
    d.desiredTuner[1] = 2;
    d.residue[0] = 1e-9;
    // The residue array has one element more than there are equations, and the criterion sits in
    // that last place: index 1 for one residue.
    d.residue[1] = 0.25; // the criterion
    // The widths come from the names, so this must follow the name assignments and precede the
    // printing. They are the true lengths 2 and 1; the table itself does not shrink its columns
    // below the heading.
    setInitialValueNameWidths(&d);
    EXPECT_EQ(d.tunerNameWidth, 2);
    EXPECT_EQ(d.residueNameWidth, 1);
    printInitialValueTable(&d, true);
    const std::string header = "    tuners    values      |tuner-initial| | residues from  residue values\n";
    ASSERT_EQ(header.size(), 74u);
    EXPECT_EQ(cap.messages(), header + "    " + std::string(71, '-') + "\n" +
                                  "    x1       1.500000e+00   5.000000e-01  |  y            "
                                  "   1.000000e-09\n"
                                  "    x2       2.000000e+00   0.000000e+00  |\n"
                                  "    scaled criteria = 2.500000e-01\n");
    freeInitialValueData(&d);
    // The first call leaves the pointers null, which makes a second call harmless.
    freeInitialValueData(&d); // idempotent
    EXPECT_EQ(d.tuner, nullptr);
}

TEST(InitialValueTable, LongNamesWidenTheColumns)
{
    MessageCapture cap;
    InitialValueData d;
    ASSERT_EQ(initInitialValueData(&d, 1, 1, 0, 0), 0);
    const char* tuner = "a.long.tuner.name";
    const char* residue = "der(a.long.residue)";
    d.tunerName[0] = tuner;
    d.residueName[0] = residue;
    setInitialValueNameWidths(&d);
    // Without the criterion flag the last line is left out. The numbers were not assigned here, so
    // the zeros in the expected text come from the initialisation.
    printInitialValueTable(&d, false);
    // The names have 17 and 19 characters against the 6 and 13 that fit the normal heading, so the
    // columns grow by 11 and 6. The dashed line grows with them: header length 91 less 3 gives 88
    // dashes.
    const std::string header = "    tuners" + std::string(11, ' ') +
                               "    values      |tuner-initial| | residues from" + std::string(6, ' ') +
                               "  residue values\n";
    EXPECT_EQ(cap.messages(), header + "    " + std::string(header.size() - 3, '-') + "\n" +
                                  "    a.long.tuner.name   0.000000e+00   0.000000e+00  |  "
                                  "der(a.long.residue)   0.000000e+00\n");
    freeInitialValueData(&d);
}

TEST(InitialValueTable, DumpOfTheDataStructure)
{
    MessageCapture cap;
    InitialValueData d;
    ASSERT_EQ(initInitialValueData(&d, 1, 1, 1, 0), 0);
    // The data structure stores only pointers to these variables, so they must live until the dump
    // is printed. The dump shows the values pointed to, 3 and -2, not the addresses.
    double tunerVariable = 1.5, fixedVariable = 3, desiredVariable = -2;
    d.tuner[0] = 1.5;
    d.tunerScale[0] = 1;
    d.tunerWeight[0] = 0.5;
    d.desiredTuner[0] = 1;
    d.tunerMin[0] = -10;
    d.tunerMax[0] = 10;
    d.tunerPointer[0] = &tunerVariable;
    d.fixedOutputPointer[0] = &fixedVariable;
    d.residueScale[0] = 2;
    d.fixedOutput[0] = 4;
    d.residue[0] = -0.25;
    d.desiredOutputPointer[0] = &desiredVariable;
    d.desiredOutput[0] = -1;
    d.outputScale[0] = 1;
    d.outputWeight[0] = 3;
    printInitialValueData(&d);
    // Builds one expected section: heading, declaration with its 1 by 1 size, value and a blank
    // line. Whole numbers are expected in short form, others with 16 decimals and an exponent.
    auto vector = [](const char* heading, const char* name, const char* value) {
        return std::string(heading) + "double " + name + "(1,1)\n" + value + "\n\n";
    };
    EXPECT_EQ(
        cap.messages(),
        "\nInitial value data structure:\n\n"
        "  number of tuners           : 1\n  number of residue equations: 1\n"
        "  number of desired values   : 1\n\n" +
            vector("\n... Initial tuner values:\n", "tuner", "  1.5000000000000000E+00") +
            vector("\n... Magnitude of Tuners for optimization:\n", "tunerScale", "  1") +
            vector("\n... Tuner weights for optimization:\n", "tunerWeight", "  5.0000000000000000E-01") +
            vector("\n... Desired tuner values for optimization:\n", "desiredTuner", "  1") +
            vector("\n... Minimum tuner values for optimization:\n", "tunerMin", " -10") +
            vector("\n... Maximum tuner values for optimization:\n", "tunerMax", "  10") +
            vector("\n... Initial values of FIXED explicit solvable variables (der(x), y):\n",
                   "fixedOutputPointer", "  3") +
            vector("\n... Magnitude of FIXED explicit solvable variables:\n", "residueScale", "  2") +
            vector("\n... Required values of FIXED explicit solvable variables:\n", "fixedOutput", "  4") +
            vector("\n... Initial residue values:\n", "residue", " -2.5000000000000000E-01") +
            vector("\n... Initial values of DESIRED explicit solvable variables (der(x), y):\n",
                   "desiredOutputPointer", " -2") +
            vector("\n... Pre-defined values of DESIRED explicit solvable variables:\n", "desiredOutput",
                   " -1") +
            vector("\n... Magnitude of DESIRED explicit solvable variables for optimization:\n",
                   "outputScale", "  1") +
            vector("\n... Weights of DESIRED explicit solvable variables:\n", "outputWeight", "  3"));
    freeInitialValueData(&d);
}

TEST_F(InitialValueTest, DebugFlagWordForTheModel)
{
    // Bit 0 of debug lets pdebug add flags and is not passed on itself. Without it pdebug is
    // ignored, as in {2, 99, 2}. With it the word grows by level: 2 + 4 = 6 at 5, 64 more is 70 at
    // 10, 128 more is 198 at 11, and 4096 is added at 80.
    struct Case {
        int32_t debug, pdebug, word;
    } cases[] = {{0, 0, 0}, {256, 0, 256}, {2, 99, 2},   {3, 0, 2},
                 {1, 5, 6}, {1, 10, 70},   {1, 11, 198}, {1, 80, 2 | 4 | 64 | 128 | 4096}};
    ASSERT_EQ(setUpBlock("decay"), 0);
    record();
    for (const Case& k : cases) {
        // The calculation brings the record into the context; the words under test are then set
        // directly and only the model start is repeated, as that is where the option word is
        // formed.
        EXPECT_EQ(solve(k.debug & ~1, 0), 0); // no solver output wanted here
        getRuntimeContext()->method.debug = k.debug;
        getRuntimeContext()->method.pdebug = k.pdebug;
        int32_t status = -1;
        startModel(&status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(getRuntimeContext()->blockIntOptions[1], k.word) << k.debug << " " << k.pdebug;
    }
}

TEST_F(InitialValueTest, ProgressOutputAndDetailedReportOfTheNonlinearSolver)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    freeStateFixedOutput(3);
    // Debug value 64 asks for the table at the evaluations and the long report at the end. The
    // first residue is 2/3 - 1 = -1/3, the output relative to its required value.
    EXPECT_EQ(solve(64), 0) << cap.errors();
    const std::string out = cap.messages();
    EXPECT_NE(out.find("\n... model evaluation 1 of initial value calculation:\n    tuners "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    x1       1.000000e+00   0.000000e+00  |  y              "
                       "-3.333333e-01\n"),
              std::string::npos)
        << out; // y = 2 against 3
    EXPECT_NE(out.find("\nINITIAL VALUE PROBLEM SUCCESSFULLY SOLVED\n  Solution:\n    tuners "),
              std::string::npos);
    EXPECT_NE(out.find("  Number of model evaluations                      = "), std::string::npos);
    EXPECT_NE(out.find("  Norm of residue vector (should be close to zero) = "), std::string::npos);
    // The long report takes the place of the one-line success message, and the dump belongs to a
    // different debug bit.
    EXPECT_EQ(out.find("successfully solved with"), std::string::npos);
    EXPECT_EQ(out.find("Initial value data structure"), std::string::npos);
}

TEST_F(InitialValueTest, DumpAtTheFirstEvaluationOnly)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    freeStateFixedOutput(3);
    EXPECT_EQ(solve(256), 0) << cap.errors();
    const std::string out = cap.messages();
    // The solver evaluates the model repeatedly, but the dump must appear once. It shows the
    // output as evaluated at x1 = 1, which is 2, not the required 3.
    EXPECT_EQ(count(out, "\nInitial value data structure:\n\n"), 1u) << out;
    EXPECT_NE(out.find("\n... Initial tuner values:\ndouble tuner(1,1)\n  1\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("fixedOutputPointer(1,1)\n  2\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("model evaluation 1"), std::string::npos);
    EXPECT_NE(out.find("... initial value problem successfully solved with "), std::string::npos);
}

TEST_F(InitialValueTest, ProgressOutputAndDetailedReportOfTheOptimisation)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    optimisationProblem();
    EXPECT_EQ(solve(128), 0) << cap.errors(); // bit 7: progress without the report
    std::string out = cap.messages();
    EXPECT_NE(out.find("\n... initial call of optimizer for initial value calculation\n    tuners "),
              std::string::npos)
        << out;
    // The single residue stands beside the first tuner, so the line of the second tuner ends at
    // the bar and the criterion follows directly.
    EXPECT_NE(out.find("  |\n    scaled criteria = "), std::string::npos);
    EXPECT_NE(out.find("\n... iteration 1 of initial value calculation\n    tuners "), std::string::npos);
    EXPECT_NE(out.find("... initial value problem successfully solved\n    ("), std::string::npos);
    EXPECT_EQ(out.find("SUCCESSFULLY SOLVED"), std::string::npos);
    EXPECT_NEAR(row("x1").value, 1.5, 1e-4);

    // The first calculation wrote its results into the rows, so the problem is set up again. The
    // captured messages still hold the first run's text, and the later searches therefore begin at
    // the report heading.
    optimisationProblem();
    EXPECT_EQ(solve(64), 0) << cap.errors();
    out = cap.messages();
    const size_t report = out.find("\nINITIAL VALUE PROBLEM SUCCESSFULLY SOLVED\n  Solution:\n");
    ASSERT_NE(report, std::string::npos);
    EXPECT_NE(out.find("  Number of iterations for optimization            = ", report), std::string::npos);
    EXPECT_NE(out.find("  Norm of scaled residue vector (should be near 0) = ", report), std::string::npos);
}

TEST_F(InitialValueTest, EventDuringInitialisationStartsASecondRound)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    // y = 2 x1 = 0.4: x1 moves from 1 to 0.2, across the indicator x1 - 0.5.
    freeStateFixedOutput(0.4);
    // The indicator changes from 1 - 0.5 = 0.5 to 0.2 - 0.5 = -0.3. This sign change makes the
    // calculation handle an event and solve once more.
    EXPECT_EQ(solve(), 0) << cap.errors();
    EXPECT_NEAR(row("x1").value, 0.2, 1e-6);
    EXPECT_EQ(count(cap.messages(), "Handling event during initialization\n"), 1u);
    EXPECT_EQ(testModelCalls[mrEvent], 1);

    // Staying on one side of the indicator: one round, no event.
    resetTestModelCounters();
    // Start 1 and solution 1.5 are both above 0.5. The start value is set explicitly so that it
    // does not depend on the previous result of 0.2.
    freeStateFixedOutput(3);
    row("x1").value = 1;
    EXPECT_EQ(solve(), 0) << cap.errors();
    // The message capture is not cleared between the two runs, so the count stays at the 1 from
    // the first. The model call counters were reset, hence 0 events below.
    EXPECT_EQ(count(cap.messages(), "Handling event during initialization\n"), 1u);
    EXPECT_EQ(testModelCalls[mrEvent], 0);
}

TEST_F(InitialValueTest, FailingSolversShowWhatWasFoundSoFar)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    freeStateFixedOutput(3);
    // With gain 0 no x1 can bring y to 3: the residue stays at 0/3 - 1 = -1 and its norm at 1.
    // Both the nonlinear solver and the optimiser tried after it must fail, and each prints the
    // values it reached.
    row("gain").value = 0; // y = u = 0 whatever x1 is
    EXPECT_EQ(solve(), 1);
    const std::string out = cap.messages(), errors = cap.errors();
    EXPECT_EQ(count(out, "\n... Solution to initial value problem found so far (before error "
                         "occured):\n    tuners "),
              2u)
        << out;
    EXPECT_NE(out.find("  |  y              -1.000000e+00\n"), std::string::npos) << out;
    const size_t nonlinear = errors.find(
        "SOLUTION TO INITIAL VALUE PROBLEM NOT FOUND\n   Number of model evaluations              "
        "        = ");
    const size_t fallback = errors.find("NON LINEAR SOLVER FAILED TRYING OPTIMIZATION ROUTINE\n");
    const size_t optimisation = errors.find(
        "SOLUTION TO INITIAL VALUE PROBLEM NOT FOUND\n  Number of iterations for optimization     "
        "       = ");
    ASSERT_NE(nonlinear, std::string::npos) << errors;
    ASSERT_NE(fallback, std::string::npos) << errors;
    ASSERT_NE(optimisation, std::string::npos) << errors;
    // The positions in the error text prove the order: nonlinear failure, notice of the fallback,
    // then failure of the optimiser.
    EXPECT_LT(nonlinear, fallback);
    EXPECT_LT(fallback, optimisation);
    EXPECT_NE(errors.find("   Norm of residue vector (should be close to zero) = 1.000000e+00\n"),
              std::string::npos);
    // The optimiser's constraint values (residue + 1) are not what is reported.
    EXPECT_NE(
        errors.find("  Norm of scaled residue vector (should be near 0) = 1.000000e+00\n", optimisation),
        std::string::npos)
        << errors;
}

TEST_F(InitialValueTest, FailingModelEvaluations)
{
    // The first evaluation of the solver fails: no solution, no solver report.
    failingModel(1); // the start-point evaluation of the set-up... then failures
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    record();
    row("x").kind = 1;
    row("y").kind = 0;
    row("y").value = 3;
    // The set-up used the one good evaluation. From here each evaluation fails, so neither the
    // nonlinear solver nor the optimiser gets a usable first point.
    failingModel(0);
    EXPECT_EQ(solve(64), 1);
    EXPECT_NE(cap.errors().find("error when evaluating model.\n"), std::string::npos);
    EXPECT_NE(cap.errors().find("NON LINEAR SOLVER FAILED TRYING OPTIMIZATION ROUTINE\n"), std::string::npos);
    EXPECT_NE(cap.messages().find("\n... Communicating error to optimizer: 0\n"), std::string::npos)
        << cap.messages();

    // Later evaluations fail: the solver hears of it.
    record();
    row("x").kind = 1;
    row("y").kind = 0;
    row("y").value = 3;
    // The first point now succeeds and uses up both good calls, so the failure occurs while the
    // solver is already running and must be passed on to it. Only that message is checked, not the
    // status.
    failingModel(2); // one evaluation: derivatives and outputs
    solve(64);
    EXPECT_NE(cap.messages().find("\n... Communicating error to non-linear solver: "), std::string::npos)
        << cap.messages();
}

TEST_F(InitialValueTest, ContinueRowOutOfRangeKeepsItsValue)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    record();
    StartValueRow& x1 = row("x1");
    // A continue row takes its value from an earlier run, so the range 2 to 3 is reported but not
    // enforced: the value 1 is neither moved nor refused. A fixed row this far outside would end
    // the calculation with status 1.
    x1.kind = 3; // continue
    x1.value = 1;
    x1.minimum = 2;
    x1.maximum = 3;
    EXPECT_EQ(solve(), 0) << cap.errors();
    EXPECT_NE(cap.errors().find("Initial value x1 = 1.000000e+00 is not in the\ndefined range "
                                "2.000000e+00 ... 3.000000e+00\n"),
              std::string::npos)
        << cap.errors();
    EXPECT_NE(cap.errors().find("Ignoring the range for continue simulation.\n"), std::string::npos);
    EXPECT_NE(cap.messages().find("... starting from known values.\n"), std::string::npos);
    EXPECT_EQ(x1.value, 1);
    EXPECT_EQ(workDoubles(getRuntimeContext()->startStatesIndex)[0], 1);
    EXPECT_EQ(testModelCalls[mrEvent], 1); // the start point's event request
    // The evaluation at the start point must be recorded with the current time.
    EXPECT_EQ(integrationState().catalogue.lastEvaluationTime, getRuntimeContext()->currentTime);
}

// A terminate at the start point is ignored for every evaluation of the
// start point (derivatives, outputs) of a continued simulation; otherwise it
// fails the calculation.
TEST_F(InitialValueTest, TerminateAtTheStartPoint)
{
    failingModel(1);
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    // The set-up needed a good evaluation; now each one answers with the terminate code, so the
    // outcome depends only on how the start point treats it.
    failingModel(0, msTerminate);
    record();
    row("x").kind = 3; // continue
    EXPECT_EQ(solve(), 0) << cap.errors();
    EXPECT_NE(cap.messages().find("Ignoring terminate at starting point and continuing "
                                  "simulating.\n"),
              std::string::npos)
        << cap.messages();
    EXPECT_EQ(cap.errors().find("error when evaluating model."), std::string::npos) << cap.errors();

    // With the flag at 0 and x fixed instead of continued, the same terminate becomes an error.
    // The mi constants count from 1, hence the subtraction for the array index.
    getModelInfoRecord()[miIgnoreStartTerminate - 1] = 0;
    record();
    row("x").kind = 0;
    EXPECT_EQ(solve(), 1);
    EXPECT_NE(cap.messages().find("Error: Terminate command at starting point.\n"), std::string::npos);
    EXPECT_NE(cap.errors().find("error when evaluating model.\n"), std::string::npos);
}

TEST_F(InitialValueTest, DaeModelsOnlyStartAndEvaluate)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    freeStateFixedOutput(3);
    inputRecordToContext(&record_);
    // Set after the record has been copied, which is why solve() is not used here. A free state
    // needs a solver, and for this model kind the request is refused before the model is even
    // started.
    getRuntimeContext()->modelKind = 1;
    EXPECT_EQ(computeInitialValues(&record_, 0), 1);
    EXPECT_NE(cap.errors().find("Presently, initial value calculation via optimization or "
                                "solution\nof a non-linear equation is only possible for ODEs. "
                                "Since the \nmodel is no ODE, the initial value calculation is "
                                "stopped\n"),
              std::string::npos);
    EXPECT_EQ(testModelCalls[mrStart], 0);
}

TEST_F(InitialValueTest, ResidueFormByTheRequiredValue)
{
    // der(x1) = -0.5 x1 fixed, nominal 2; at x1 = 1 the residue is
    // (-0.5 - 0)/2 for a required value of 0, -0.5/-0.25 - 1 for -0.25.
    struct Case {
        // The required value selects the form because dividing by it is impossible at 0, where the
        // nominal value scales the difference instead. The solutions follow from -0.5 x1 =
        // required: x1 = 0 and x1 = 0.5.
        double required;
        const char* firstLine;
        double x1;
    } cases[] = {{0, "    x1       1.000000e+00   0.000000e+00  |  der(x1)        -2.500000e-01\n", 0},
                 {-0.25, "    x1       1.000000e+00   0.000000e+00  |  der(x1)         1.000000e+00\n", 0.5}};
    ASSERT_EQ(setUpBlock("decay"), 0);
    for (const Case& k : cases) {
        record();
        row("x1").kind = 1;
        // Both expected lines are for the first evaluation at x1 = 1, so the start value is
        // restored for each case.
        row("x1").value = 1;
        row("der(x1)").kind = 0;
        row("der(x1)").value = k.required;
        row("der(x1)").nominal = 2;
        // The capture keeps growing; cutting at the old length leaves only the output of this
        // case.
        const size_t before = cap.messages().size();
        EXPECT_EQ(solve(128), 0) << cap.errors();
        const std::string out = cap.messages().substr(before);
        EXPECT_NE(out.find(std::string("of initial value calculation:\n") + kTableHeader + k.firstLine),
                  std::string::npos)
            << out;
        EXPECT_NEAR(row("x1").value, k.x1, 1e-6);
    }
}

TEST_F(InitialValueTest, RowsWithoutAVariableAreAnInternalError)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    record();
    StartValueRow& u = row("u");
    // The altered category makes the row count as a free state, so one tuner is expected, but no
    // state of the model matches it. The counters then disagree, 0 found against 1 expected, and
    // the calculation stops.
    u.category = svState; // a third state: the model has two
    u.kind = 1;
    EXPECT_EQ(solve(), 1);
    EXPECT_NE(cap.errors().find("internal error: one of iTuner (=0), nTuner (=1),\niResidue (=0), "
                                "nResidue (=0),\niDesired (=0), nDesired (=0) is wrong.\n"),
              std::string::npos)
        << cap.errors();
}

TEST_F(InitialValueTest, DefaultWeightsAndStateScalesAfterTheCalculation)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    freeStateFixedOutput(3);
    row("x1").weight = 1;
    row("x1").nominal = 4;
    row("x2").weight = 0.5; // fixed already: kept
    row("y").weight = 2;
    // The last argument asks for default weights. The record then describes the solved point: the
    // free state becomes fixed, the fixed output becomes free, and their weights are cleared. Rows
    // that already have the default kind, such as x2, keep their weight.
    EXPECT_EQ(solve(0, 0, 1), 0) << cap.errors();
    EXPECT_EQ(row("x1").kind, 0);
    EXPECT_EQ(row("x1").weight, 0);
    EXPECT_EQ(row("y").kind, 1);
    EXPECT_EQ(row("y").weight, 0);
    EXPECT_EQ(row("x2").weight, 0.5);
    // The nominal value of x1 becomes its state scale, while x2 keeps the scale 1.
    EXPECT_EQ(stateScales()[0], 4);
    EXPECT_EQ(stateScales()[1], 1);
    EXPECT_NEAR(row("y").value, 3, 1e-6);
}

TEST_F(InitialValueTest, CalculatedValueOutsideItsRangeIsAWarning)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    freeStateFixedOutput(3);
    row("x1").minimum = 0;
    // The start value 1 lies inside 0 to 1.2, so the check before the calculation passes. Only the
    // solution 1.5 lies outside, and that gives a warning with status 0.
    row("x1").maximum = 1.2;
    EXPECT_EQ(solve(), 0) << cap.errors();
    EXPECT_NE(cap.errors().find("\n... Warning message from mevrun\nCalculated value x1 = "
                                "1.500000e+00 is not in the\nrequired range 0.000000e+00 ... "
                                "1.200000e+00\n"),
              std::string::npos)
        << cap.errors();
}

TEST_F(InitialValueTest, StartModelAndTheFixedStepMethods)
{
    // Only a fixed step of order 1 gives prediction mode 2. Fixed-step methods have the rate
    // 1/0.25 = 4, variable-step ones 0. Inline flags with anything but order 1 at a fixed step
    // make the start fail.
    struct Case {
        int32_t fixedStep, order, inlineFlags, status, prediction;
        double rate;
    } cases[] = {{0, 0, 0, 0, 0, 0}, // variable step
                 {1, 1, 0, 0, 2, 4}, // Euler
                 {1, 4, 0, 0, 0, 4}, // fixed-step Runge-Kutta
                 {1, 1, 1, 0, 2, 4}, // inline integration with Euler
                 {1, 4, 1, 1, 0, 4}, // ... with any other method
                 {0, 0, 1, 1, 0, 0}};
    ASSERT_EQ(setUpBlock("decay"), 0);
    record();
    inputRecordToContext(&record_);
    RuntimeContext& c = *getRuntimeContext();
    c.experiment.MaxFixedStep = 0.25;
    for (const Case& k : cases) {
        c.methodFixedStep = k.fixedStep;
        c.methodOrder = k.order;
        getModelInfoRecord()[miFixedStepFlags - 1] = k.inlineFlags;
        // Values the start must replace; a leftover from the previous case could otherwise pass
        // for a result.
        c.fixedStepRate = -1;
        int32_t status = -1;
        startModel(&status);
        EXPECT_EQ(status, k.status) << k.fixedStep << k.order << k.inlineFlags;
        EXPECT_EQ(getModelInfoRecord()[miPredictionMode - 1], k.prediction);
        if (k.status == 0) {
            EXPECT_EQ(c.fixedStepRate, k.rate);
        }
    }
    // Two rows of the table fail, order 4 with inline flags and variable step with inline flags,
    // and each adds one message.
    EXPECT_EQ(count(cap.errors(), "Inline integration can only be combined with Euler.\n"), 2u);
    // Cleared so that no inline flag stays behind in the model info record.
    getModelInfoRecord()[miFixedStepFlags - 1] = 0;
}

TEST_F(InitialValueTest, TheModelStartsWithTheOutputRows)
{
    ScriptedModel& s = script(); // the runtime's dummy state, an output, an auxiliary
    s.sig[0] = 1;
    s.sig[2] = 1;
    s.sig[4] = 1;
    s.dim[0] = 1;
    s.dim[2] = 1;
    s.dim[4] = 1;
    s.dim[8] = 1 + 1 + 1 + 4;
    s.partitions[0] = 1;
    s.partitions[1] = 1;
    s.partitions[2] = 1;
    s.definitions = [](double*, double*) {
        BLO3SY("y", "an output", 0, 0);
        BLO3SW("w", "an auxiliary", 0, 0);
    };
    // Static so that the lambda can write to it without a capture; cleared below so that only
    // values from this run can match.
    static double seen[2];
    seen[0] = seen[1] = 0;
    s.evaluate = [](const ModelCall& c) -> int32_t {
        // Records what the model sees at its start request. The output and auxiliary rows must
        // already be in place then, before the model has calculated anything itself.
        if (c.request == mrStart) {
            seen[0] = c.y[0];
            seen[1] = c.w[0];
        }
        return 0;
    };
    ASSERT_EQ(setUpBlock("scripted"), 0) << cap.errors();
    record();
    row("y").value = 7;
    row("w").value = -3;
    EXPECT_EQ(solve(), 0) << cap.errors();
    EXPECT_EQ(seen[0], 7);
    EXPECT_EQ(seen[1], -3);
}

} // namespace
