// The evaluation frame, driven with small equation sets of the test: request
// codes, event iteration, relation post-processing, homotopy continuation,
// crossing prediction and the error trap.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/frame/model_frame.h"
#include "model/messages/model_messages.h"
#include "tests/model/model_test_support.h"

namespace {

// What one pass of the test's equations sees and may change.
struct Pass {
    // A copy of the request code, so a body that assigns to it changes nothing for the frame. The
    // other fields point at the very arrays and error word the frame passed in.
    int32_t request;
    double* z;
    double* f;
    int32_t* ierr;
};

// The equations are reached through a plain function pointer, which cannot carry captures; tests
// therefore put their capturing lambda here and testEquations forwards to it. SetUp clears it,
// because a lambda left by an earlier test would refer to locals that no longer exist.
std::function<void(Pass&)> equationsBody;
// Counts that testDimensions reports. A test must set them before its first evaluation, as the
// frame sizes its relation storage from them.
int32_t relations = 0, predicted = 0, scaled = 0;

// Calls the installed body once per pass, so counting body calls counts the passes of the frame.
// It returns 0 in any case; a test signals failure through ierr instead. With no body installed
// the pass leaves its arguments untouched.
int32_t testEquations(int32_t* request, int32_t*, const double*, double*, double*, double*, double*, int32_t*,
                      int32_t*, double* f, double*, double*, double* z, double*, int32_t*, int32_t*,
                      int32_t* ierr, int32_t)
{
    Pass p{*request, z, f, ierr};
    if (equationsBody)
        equationsBody(p);
    return 0;
}

// Reports zero for the sizes the tests do not use, so the null arrays passed by evaluate() have no
// elements to be read.
int32_t testDimensions(int32_t* d1, int32_t* d2, int32_t* d3, int32_t* d4, int32_t* d5, int32_t* d6,
                       int32_t* d7, int32_t* d8, int32_t* d9, int32_t* d10, int32_t* d11)
{
    *d2 = *d3 = *d4 = *d5 = *d6 = *d7 = *d10 = *d11 = 0;
    *d1 = scaled;
    *d8 = predicted;
    *d9 = relations;
    return 0;
}

// Kept at namespace scope so that the captureless lambdas in testModel, which convert to function
// pointers, can raise them.
int prologues = 0, restarts = 0;
// Initialised by position: an entry added or moved in TranslatedModel shifts which callback counts
// prologues and which counts restarts.
const TranslatedModel testModel = {testEquations,
                                   testDimensions,
                                   nullptr,
                                   [] { ++prologues; },
                                   [] { ++restarts; },
                                   nullptr,
                                   nullptr,
                                   0,
                                   nullptr,
                                   0};

struct ModelFrameTest : ::testing::Test {
    MessageCapture capture;
    int32_t info[miWordCount] = {};
    int32_t call[3] = {};
    double z[8] = {}, f[4] = {}, duser[4] = {};
    // Starts at a value no test expects, so a later 0 shows that the evaluation really wrote the
    // word.
    int32_t ierr = -5;

    // The trap and evaluation states outlive a test, so both are replaced by fresh ones here;
    // otherwise a terminate code, lambda or relation size from the test before would carry over.
    void SetUp() override
    {
        modelTrapState() = ModelTrapState{};
        modelEvaluationState() = ModelEvaluationState{};
        equationsBody = nullptr;
        relations = predicted = scaled = 0;
        prologues = restarts = 0;
    }
    // Runs one evaluation on the fixture's arrays. The request and time are local copies, so the
    // frame cannot change the caller's values, and call[0] goes back to 1 to make the level
    // reached by this call visible. The info words, z and duser are kept between calls, which lets
    // a test build up a run from several evaluations. The outcome of the equations is found in
    // ierr, not in the return value.
    int32_t evaluate(int32_t request, double time)
    {
        int32_t r = request;
        call[0] = 1;
        return modelEvaluate(testModel, &r, call, &time, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             f, nullptr, nullptr, z, duser, info, nullptr, &ierr, 0);
    }
    std::vector<std::string> lines() { return splitLines(capture.messages()); }
};

// Sends the request codes one after another through the same info block and compares what an event
// request resets with what the others must leave alone. The start comes first, as it begins the
// run that the later requests continue.
TEST_F(ModelFrameTest, EveryRequestCode)
{
    struct Case {
        int32_t request;
        bool event;
    } cases[] = {{mrStart, true},       {mrOutputs, false}, {mrDerivatives, false}, {mrAuxiliaries, false},
                 {mrIndicators, false}, {mrEvent, true},    {mrTerminal, true}};
    int passes = 0;
    equationsBody = [&](Pass&) { ++passes; };
    for (const Case& c : cases) {
        passes = 0;
        // Both words get nonzero values before each call: an event must turn the 7 into 1e100 and
        // clear the step event word, while other requests must leave 7 and 1 standing.
        duser[2] = 7;
        info[miStepEvent - 1] = 1;
        // Read before the call, since a start request raises the counter by one.
        const int32_t runs = info[miRunCounter - 1];
        EXPECT_EQ(evaluate(c.request, 2.0), 0);
        EXPECT_EQ(ierr, 0) << c.request;
        EXPECT_EQ(passes, 1) << c.request; // no relations: one pass
        // A completed evaluation moves the level from the 1 set in evaluate() to 4; an interrupted
        // one leaves it lower.
        EXPECT_EQ(call[0], 4) << c.request;
        EXPECT_EQ(info[miEventIndicator - 1], c.event ? 1 : 0) << c.request;
        EXPECT_EQ(duser[2], c.event ? 1e100 : 7) << c.request;
        EXPECT_EQ(info[miStepEvent - 1], c.event ? 0 : 1) << c.request;
        EXPECT_EQ(info[miRunCounter - 1], runs + (c.request == mrStart ? 1 : 0)) << c.request;
    }
    // Seven evaluations ran, three of them events, and the prologue count matches the events. This
    // has to be checked before the extra evaluation below.
    EXPECT_EQ(prologues, 3);
    EXPECT_EQ(modelEvaluationState().startTime, 2.0);
    EXPECT_EQ(modelEvaluationState().iterationLimit, 20); // block option 3
    // A run counter changed behind the model's back makes the next call a new
    // run: an event.
    ++info[miRunCounter - 1];
    // The same request gave an event indicator of 0 in the table above, so the 1 can only come
    // from the changed counter.
    EXPECT_EQ(evaluate(mrDerivatives, 3.0), 0);
    EXPECT_EQ(info[miEventIndicator - 1], 1);
}

// Records what the equations see in each pass of a start call with one relation. The initial flag
// is true in the first pass and false in the second, yet reads true again after the call, so code
// that looks at it between evaluations sees a different value than the last pass did.
TEST_F(ModelFrameTest, InitialCallWithARelationRunsTwice)
{
    relations = 1;
    std::vector<bool> initialSeen;
    std::vector<double> zSeen;
    equationsBody = [&](Pass& p) {
        initialSeen.push_back(modelEvaluationState().initial);
        zSeen.push_back(p.z[0]);
        // The relation words are already sized from the relation count when the first pass runs,
        // so element 0 exists here.
        modelEvaluationState().relationEvaluated[0] = 1;
    };
    evaluate(mrStart, 0);
    EXPECT_EQ(initialSeen, (std::vector<bool>{true, false}));
    EXPECT_EQ(zSeen[0], 1.0); // indicators set to 1 at the initial call
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(modelEvaluationState().initial); // restored from the first-call flag
}

// Each pass asks for another by setting the crossing flag, so only the iteration limit can stop
// the loop. With the limit of 20 the equations run 21 times before the frame reports the failure
// and sets ierr to 1.
TEST_F(ModelFrameTest, EndlessCrossingFailsAfterLimitPlusOnePasses)
{
    relations = 1;
    evaluate(mrStart, 0); // the relation words exist from the initial call on
    std::vector<int32_t> evaluatedBefore;
    equationsBody = [&](Pass&) {
        ModelEvaluationState& e = modelEvaluationState();
        // Read before it is set, so the value tells whether the frame cleared the word since the
        // previous pass: 0 means cleared, 1 means left over.
        evaluatedBefore.push_back(e.relationEvaluated[0]);
        e.relationEvaluated[0] = 1;
        e.crossing = true;
    };
    // The captured text keeps growing, so its length before the call marks where the new messages
    // begin.
    std::string before = capture.messages();
    evaluate(mrEvent, 0.25);
    // An ASSERT, because the loop below indexes 21 elements.
    ASSERT_EQ(evaluatedBefore.size(), 21u);
    // Zeros are expected in passes 1 and 11, that is at indexes 0 and 10: the words are cleared at
    // the start and once more after ten passes, and keep their 1 in between.
    for (size_t pass = 1; pass <= 21; ++pass)
        EXPECT_EQ(evaluatedBefore[pass - 1], pass == 1 || pass == 11 ? 0 : 1) << pass;
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(
        splitLines(capture.messages().substr(before.size())),
        (std::vector<std::string>{"", "On the final iteration for restart conditions we get:", "",
                                  "ERROR: Finding consistent restart conditions failed at time:  0.25", ""}));
    EXPECT_EQ(modelTrapState().terminateCode, tcError);
}

// Follows three passes: the first asks to reiterate, the second reports a crossing, and the third
// asks for nothing and so ends the event. Although the equations are repeated twice, the status
// text appears only once.
TEST_F(ModelFrameTest, ReportedIterationsAndReiterateRequests)
{
    info[miDiagnosticFlags - 1] = 0;
    relations = 1;
    evaluate(mrStart, 0); // sets the sizes; diagnostic flags come from option 2
    // The bit must be added after the start call, which overwrites the flags, and is or-ed in so
    // that the flags set there survive.
    info[miDiagnosticFlags - 1] |= mdEventStatus;
    int passes = 0;
    equationsBody = [&](Pass&) {
        ++passes;
        modelEvaluationState().relationEvaluated[0] = 1;
        if (passes == 1)
            modelEvaluationState().reiterate = true; // repeated at once
        if (passes == 2)
            modelEvaluationState().crossing = true; // one more event pass
    };
    capture.messages();
    evaluate(mrEvent, 1.5);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Iterating to find consistent restart conditions.",
                                                 "      during event at Time :  1.5"}));
}

TEST_F(ModelFrameTest, RelationsNotEvaluatedDuringAnEventArePostProcessed)
{
    relations = 3;
    evaluate(mrStart, 0);
    ModelEvaluationState& e = modelEvaluationState();
    // Going in, the words are 11, 0 and 7; afterwards they are 1, 0 and 3. Relation 1 keeps just
    // the 1 and loses 2 and 8, whereas the evaluated relation 3 keeps 1 and 2 and loses only the
    // 4.
    e.relationFlags = {2 | 1 | 8, 0, 1 | 2 | 4};
    equationsBody = [&](Pass& p) {
        p.z[0] = 5; // relation 1: flag bit 2 set
        p.z[1] = 6;
        p.z[2] = 0.7; // relation 2: second indicator 0
        p.z[3] = 0;
        p.z[4] = 0.3; // relation 3: evaluated
        p.z[5] = 0.4;
        modelEvaluationState().relationEvaluated[2] = 1;
    };
    evaluate(mrEvent, 1);
    EXPECT_EQ(std::vector<double>(z, z + 6), (std::vector<double>{0.1, 0.1, 0.1, 0.1, 0.3, 0.4}));
    EXPECT_EQ(e.relationFlags, (std::vector<int32_t>{1, 0, 3}));
}

// Drives the continuation through one failure. From lambda 0.5 with step 0.1 the last good value
// is 0.4; the step is halved to 0.05 and the next try is 0.4 + 0.05 = 0.45. Later passes return
// -996, which lets the continuation go on, until lambda reaches 1 and the caller gets ierr 0.
TEST_F(ModelFrameTest, HomotopyHalvesOnFailureDoublesAgainAndEndsAtOne)
{
    ModelEvaluationState& e = modelEvaluationState();
    e.homotopyActive = true;
    e.lambda = 0.5;
    e.lambdaStep = 0.1;
    std::vector<double> lambdas, steps;
    equationsBody = [&](Pass& p) {
        lambdas.push_back(e.lambda);
        steps.push_back(e.lambdaStep);
        *p.ierr = lambdas.size() == 1 ? 1 : -996; // fail at 0.5, then converge
    };
    evaluate(mrDerivatives, 0);
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(e.homotopyActive);
    // Steps of 0.05 and 0.1 are not exact in binary, so a lambda that was merely summed up could
    // miss 1 slightly; the exact comparison rules that out.
    EXPECT_EQ(e.lambda, 1.0); // exactly
    ASSERT_GE(lambdas.size(), 4u);
    EXPECT_DOUBLE_EQ(lambdas[1], 0.45);
    EXPECT_DOUBLE_EQ(steps[1], 0.05);
    // Still 0.4 at the end: the value dates from the failure and is not moved along by the passes
    // that converge afterwards.
    EXPECT_DOUBLE_EQ(e.lastLambda, 0.4);
    // The step doubles (once) when lambda is more than six steps past 0.4.
    int doublings = 0;
    // Starts at 2 because the change from steps[0] to steps[1] is the halving checked above.
    for (size_t k = 2; k < lambdas.size(); ++k) {
        if (steps[k] == steps[k - 1])
            continue;
        ++doublings;
        // Six steps of 0.05 make 0.3, so the pass before the doubling must have been at about 0.7
        // or beyond; the 1e-9 allows for rounding in the summed lambda.
        EXPECT_GT(lambdas[k - 1] - 0.4, 6 * 0.05 - 1e-9);
        EXPECT_DOUBLE_EQ(steps[k], 0.1);
    }
    EXPECT_EQ(doublings, 1);
    EXPECT_EQ(restarts, static_cast<int>(lambdas.size()) - 1); // one per change of lambda
    EXPECT_EQ(lines(), (std::vector<std::string>{"Error: reducing step size for homotopy."}));
}

// The three cases end in different messages. At lambda 0 the simplified problem itself failed,
// however large the step. With a step of 0.0001 there is no room left to halve, and the last good
// lambda decides: 0.3 means the method had started, 0 that it never got away from the simplified
// problem. In each case the equations' own code 3 reaches the caller unchanged.
TEST_F(ModelFrameTest, HomotopyGivesUp)
{
    ModelEvaluationState& e = modelEvaluationState();
    struct Case {
        double lambda, step, last;
        const char* message;
    } cases[] = {
        {0.0, 0.1, 0.0, "Error: could not solve simplified initialization for homotopy method."},
        {0.5, 0.0001, 0.3,
         "Error: adaptive homotopy method got stuck after starting. Turn on the homotopy debug "
         "setting, simulate again, and open continuation.csv to investigate"},
        {0.5, 0.0001, 0.0,
         "Error: adaptive homotopy method could not start using actual - check that actual and "
         "simplified arguments are similar."},
    };
    equationsBody = [](Pass& p) { *p.ierr = 3; };
    for (const Case& c : cases) {
        e.homotopyActive = true;
        e.lambda = c.lambda;
        e.lambdaStep = c.step;
        e.lastLambda = c.last;
        std::string before = capture.messages();
        evaluate(mrDerivatives, 0);
        EXPECT_EQ(ierr, 3);
        EXPECT_EQ(capture.messages().substr(before.size()), std::string(c.message) + "\n");
    }
    // -997 starts from the simplified problem once.
    e.homotopyActive = true;
    e.lambda = 0.6;
    int calls = 0;
    // The first pass returns -997 and the second, now at lambda 0, returns a plain 0. That ends
    // the evaluation with lambda still at 0, unlike -996 in the test above, which makes the frame
    // continue towards 1.
    equationsBody = [&](Pass& p) { *p.ierr = ++calls == 1 ? -997 : 0; };
    evaluate(mrDerivatives, 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(e.lambda, 0.0);
    EXPECT_EQ(ierr, 0);
}

// Lets the first indicator fall from 0.6 at time 0 to 0.2 at time 1 and compares the two
// prediction modes. Both compute the factor 0.7 in duser[1], but only mode 1 multiplies it into
// the derivative.
TEST_F(ModelFrameTest, CrossingPredictionScalesTheDerivatives)
{
    relations = predicted = scaled = 1;
    info[miPredictionMode - 1] = 1;
    // Captured by reference, so changing it between evaluations changes what the next pass
    // reports.
    double zNow[2] = {0.6, 0.6};
    equationsBody = [&](Pass& p) {
        p.z[0] = zNow[0];
        p.z[1] = zNow[1];
        // Written anew in each pass, so the 0.7 found afterwards is one scaling of 1.0 and not a
        // product built up over calls.
        p.f[0] = 1.0;
        modelEvaluationState().relationEvaluated[0] = 1;
    };
    evaluate(mrStart, 0);
    EXPECT_EQ(duser[1], 1.0);
    zNow[0] = 0.2;
    evaluate(mrDerivatives, 1); // one reference step after the start
    EXPECT_DOUBLE_EQ(duser[1], 0.7);
    EXPECT_DOUBLE_EQ(f[0], 0.7);
    EXPECT_DOUBLE_EQ(modelEvaluationState().prediction.s2, 1.3);
    // Mode 2 predicts without scaling the derivatives.
    info[miPredictionMode - 1] = 2;
    zNow[0] = 0.6;
    // The second start discards the earlier history; the same two points then have to give the
    // same factor again.
    evaluate(mrStart, 0);
    zNow[0] = 0.2;
    evaluate(mrDerivatives, 1);
    EXPECT_DOUBLE_EQ(duser[1], 0.7);
    EXPECT_EQ(f[0], 1.0);
}

// Ends evaluations from inside the equations and checks the code the caller receives: 1 for an
// error, -999 and -998 for the two kinds of termination. One fixture serves all four calls, which
// also shows that an earlier stop does not block the next evaluation.
TEST_F(ModelFrameTest, ModelErrorAndTerminateReachTheCaller)
{
    equationsBody = [](Pass&) {
        // Puts F on the function stack, which is where the last line of the report comes from.
        ModelFunctionScope s("F");
        modelError("broken");
    };
    evaluate(mrDerivatives, 0.5);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(call[0], 1); // the level of the interrupted pass
    EXPECT_EQ(modelTrapState().terminateCode, tcError);
    EXPECT_EQ(lines(), (std::vector<std::string>{"The following error was detected at time: 0.5", "broken",
                                                 "The stack of functions is:", "F"}));

    equationsBody = [](Pass&) { modelTerminate("end"); };
    evaluate(mrDerivatives, 0.5);
    EXPECT_EQ(ierr, -999);
    equationsBody = [](Pass&) { modelTerminateCode(); };
    evaluate(mrDerivatives, 0.5);
    EXPECT_EQ(ierr, -998);
    equationsBody = nullptr;
    evaluate(mrDerivatives, 0.5);
    EXPECT_EQ(ierr, 0); // the terminate code is cleared at every call
}

} // namespace
