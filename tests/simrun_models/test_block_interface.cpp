// The call layer and block 1: identifier checks, one model evaluation per
// point, the start and event protocol, the step events and the name service.
#include "tests/simrun_models/block_fixture.h"

#include "simrun/block/block_interface.h"
#include "simrun/integrator_services.h"

namespace {

const int32_t kBlock = 1;

// Arguments for one call, made anew in each test. The numbers expected further down come from
// these values: with x = (1, 2) and u = 0.25 the decay model gives y = 2 * 1 + 0.25 = 2.25.
struct Vectors {
    double x[2] = {1, 2}, xd[2] = {}, u[1] = {0.25}, result[8] = {};
    int32_t state[3] = {0, 0, 0};
};

} // namespace

TEST_F(BlockTest, WrongIdentifierReachesNoModel)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    Vectors v;
    const double t = 0;
    // The ids on either side of the only valid one, so that both ends of the range check are
    // tried.
    for (int32_t id : {0, 2}) {
        int32_t ierr = 0;
        // A preset value: if it is still 42 after both calls, a refused call has not written to
        // the result vector.
        v.result[0] = 42;
        blockOutputs(&id, v.state, &t, v.x, v.xd, v.u, v.result, &ierr);
        EXPECT_EQ(ierr, 999);
        blockDerivatives(&id, v.state, &t, v.x, v.xd, v.u, v.result, &ierr);
        EXPECT_EQ(ierr, 999);
        EXPECT_EQ(v.result[0], 42);
        int32_t answer = 0;
        // This entry has no ierr argument. It reports the refused identifier through its answer
        // word, with the same 999.
        blockV(&id, v.state, nullptr, &t, v.x, v.xd, v.u, nullptr, nullptr, v.result, nullptr, nullptr,
               nullptr, &answer);
        EXPECT_EQ(answer, 999);
    }
    EXPECT_EQ(testModelCalls[mrOutputs] + testModelCalls[mrDerivatives] + testModelCalls[mrEvent], 0);
    EXPECT_NE(cap.errors().find("Block identifier IDBLO (= 2) is not in the range\n1 <= IDBLO <= 1."),
              std::string::npos);
}

TEST_F(BlockTest, OnePointIsEvaluatedOnceButAuxiliariesAlways)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    Vectors v;
    const double t = 0;
    int32_t ierr = 0;
    double y = 0, f[2] = {}, z[2] = {}, w = 0;
    blockOutputs(&kBlock, v.state, &t, v.x, v.xd, v.u, &y, &ierr);
    blockDerivatives(&kBlock, v.state, &t, v.x, v.xd, v.u, f, &ierr);
    blockIndicators(&kBlock, v.state, &t, v.x, v.xd, v.u, z, &ierr);
    // The first call at a point makes the only model evaluation. The derivative and indicator
    // calls have the same time, states and inputs and are served from what that evaluation left,
    // so their counters stay at 0.
    EXPECT_EQ(testModelCalls[mrOutputs], 1);
    EXPECT_EQ(testModelCalls[mrDerivatives] + testModelCalls[mrIndicators], 0);
    EXPECT_EQ(y, 2 * 1 + 0.25);
    // Each derivative is -0.5 times its state: -0.5 * 1 = -0.5 and -0.5 * 2 = -1.
    EXPECT_EQ(f[0], -0.5);
    EXPECT_EQ(f[1], -1.0);
    EXPECT_EQ(z[0], 0.5);
    // Two identical calls must give two model calls: auxiliaries are not taken from the earlier
    // evaluation of the point, unlike derivatives and indicators.
    blockAuxiliaries(&kBlock, v.state, &t, v.x, v.xd, v.u, &w, &ierr);
    blockAuxiliaries(&kBlock, v.state, &t, v.x, v.xd, v.u, &w, &ierr);
    EXPECT_EQ(testModelCalls[mrAuxiliaries], 2);
    EXPECT_EQ(w, 3.0);
    EXPECT_EQ(ierr, 0);
}

TEST_F(BlockTest, DerivativesWithoutStatesButWithIndicators)
{
    ScriptedModel& s = script();
    s.sig[0] = 1;
    s.sig[3] = 1;
    s.dim[0] = 1;
    s.dim[3] = 1;
    s.dim[8] = 1 + 4;
    s.partitions[3] = 1; // no state partition, one indicator
    ASSERT_EQ(setUpBlock("scripted"), 0);
    Vectors v;
    // The 7 has to be replaced by 0. Without states the call layer writes the zero derivative
    // itself and does not ask the model.
    v.result[0] = 7;
    const double t = 0;
    int32_t ierr = 0;
    blockDerivatives(&kBlock, v.state, &t, v.x, v.xd, v.u, v.result, &ierr);
    EXPECT_EQ(v.result[0], 0.0);
    EXPECT_EQ(testModelCalls[mrDerivatives], 0);
}

TEST_F(BlockTest, StartSetsCrossingDirectionsOfIndicatorPairs)
{
    ScriptedModel& s = script(1, 5);
    s.evaluate = [](const ModelCall& c) {
        if (c.request == mrStart)
            c.rest[teNextEvent - 1] = 2.5;
        return 0;
    };
    ASSERT_EQ(setUpBlock("scripted"), 0);
    Vectors v;
    const double t = 0;
    double tnext = 0;
    // The fifth entry is preset to 9 and must keep that value. The start call fills the first four
    // entries as two pairs, each with 1 and then -1.
    int32_t directions[5] = {0, 0, 0, 0, 9};
    int32_t ierr = 0;
    blockS(&kBlock, &t, v.x, v.xd, v.u, &tnext, directions, nullptr, &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(tnext, 2.5);
    const int32_t want[5] = {1, -1, 1, -1, 9};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(directions[k], want[k]) << k;
}

TEST_F(BlockTest, StartAnswersOfTheModel)
{
    // A restart code at the start counts as success. A terminate code becomes ierr unless the
    // ignore word is set, which leaves only a message, and another code such as 5 is passed on as
    // a failed start.
    struct Case {
        int32_t code, ignoreWord, wantIerr;
        const char* message;
    } cases[] = {{msRestart, 0, 0, ""},
                 {msTerminate, 0, msTerminate, "Error: Terminate command at starting point.\n"},
                 {msTerminate, 1, 0, "Ignoring terminate at starting point and continuing simulating.\n"},
                 {5, 0, 5, "Error: Failed to start model.\n"}};
    for (const Case& k : cases) {
        // A capture for each case, so that the messages can be compared whole without text from
        // the case before.
        MessageCapture local;
        ScriptedModel& s = script();
        s.sig[0] = 1;
        s.dim[0] = 1;
        s.dim[8] = 5;
        const int32_t code = k.code;
        s.evaluate = [code](const ModelCall&) { return code; };
        ASSERT_EQ(setUpBlock("scripted"), 0);
        // Set anew in each pass, after the set-up, because the block vectors are freed at the end
        // of every pass and getModelInfoRecord then gives the runtime's own record again.
        getModelInfoRecord()[miIgnoreStartTerminate - 1] = k.ignoreWord;
        Vectors v;
        const double t = 0;
        double tnext = 0;
        int32_t ierr = 0;
        blockS(&kBlock, &t, v.x, v.xd, v.u, &tnext, nullptr, nullptr, &ierr);
        EXPECT_EQ(ierr, k.wantIerr) << k.code;
        EXPECT_EQ(local.messages(), k.message) << k.code;
        freeBlockVectors();
    }
}

TEST_F(BlockTest, EventAnswersAndOneRestart)
{
    // The codes are the model's answers in call order, followed by the expected answer and call
    // counts. With two restarts the event call returns the first and the start call the second;
    // the second does not lead to another start, so the counts stay at 1 and 1.
    struct Case {
        std::vector<int32_t> codes;
        int32_t answer, events, starts;
    } cases[] = {{{0}, 1, 1, 0},
                 {{msTerminate}, 3, 1, 0},
                 {{3}, 2, 1, 0},
                 {{msRestart, msRestart}, 1, 1, 1},
                 {{msRestart, 0}, 1, 1, 1}};
    for (const Case& k : cases) {
        ScriptedModel& s = script();
        s.sig[0] = 1;
        s.dim[0] = 1;
        s.dim[8] = 5;
        // The list is shared by pointer, so that copies of the callback take codes from the same
        // list and no code is handed out twice.
        auto codes = std::make_shared<std::vector<int32_t>>(k.codes);
        s.evaluate = [codes](const ModelCall& c) {
            // Event and start calls both give the next event time, so tnext must be 4 whether or
            // not a restart followed the event.
            if (c.request == mrEvent || c.request == mrStart)
                c.rest[teNextEvent - 1] = 4.0;
            if (codes->empty())
                return 0;
            const int32_t code = codes->front();
            codes->erase(codes->begin());
            return code;
        };
        ASSERT_EQ(setUpBlock("scripted"), 0);
        getModelInfoRecord()[miStepEvent - 1] = 1;
        Vectors v;
        const double t = 1;
        double tnext = 0;
        int32_t answer = 0;
        blockV(&kBlock, v.state, nullptr, &t, v.x, v.xd, v.u, nullptr, nullptr, &tnext, nullptr, nullptr,
               nullptr, &answer);
        EXPECT_EQ(answer, k.answer) << k.codes.front();
        EXPECT_EQ(testModelCalls[mrEvent], k.events);
        EXPECT_EQ(testModelCalls[mrStart], k.starts);
        EXPECT_EQ(tnext, 4.0);
        EXPECT_EQ(getModelInfoRecord()[miStepEvent - 1], 0); // cleared in every case
        freeBlockVectors();
    }
}

TEST_F(BlockTest, StepEventsAndAcceptedSteps)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    IntegratorControl control{0, 0, 1};
    checkStepEvent(&control);
    EXPECT_EQ(control.stepEventQuery, 0);
    // The word raised here has to be gone after the derivative call below, while the third state
    // word, set to 1 by the caller, must come through that call unchanged.
    getModelInfoRecord()[miStepEvent - 1] = 1;
    Vectors v;
    v.state[2] = 1;
    const double t = 0;
    int32_t ierr = 0;
    blockDerivatives(&kBlock, v.state, &t, v.x, v.xd, v.u, v.result, &ierr);
    EXPECT_EQ(v.state[2], 1);
    EXPECT_EQ(getModelInfoRecord()[miStepEvent - 1], 0);
    EXPECT_EQ(testModelCalls[mrDerivatives], 0);
    setStepEventCallback([] { return 1; });
    checkStepEvent(&control);
    EXPECT_EQ(control.stepEventQuery, 1);
    // With a step-event source the model hears of step events at IOPT 2.
    int32_t info[3] = {}, sig[8] = {}, dim[20] = {};
    double t0 = 0;
    const int32_t two = 2;
    blockB(&kBlock, &two, info, sig, dim, &t0, nullptr, nullptr, &ierr);
    EXPECT_EQ(info[1], 1);
    // The callback is held outside the test, so it is taken out again before anything else runs
    // with it.
    setStepEventCallback(nullptr);

    blockStepAccepted(&t, v.x, v.xd, v.u, nullptr);
    EXPECT_EQ(testModelStepAccepted, 1);
    // The same point a second time still reaches the model: accepted steps are counted one by one
    // and not skipped like a repeated evaluation.
    blockStepAccepted(&t, v.x, v.xd, v.u, nullptr);
    EXPECT_EQ(testModelStepAccepted, 2);
}

TEST_F(BlockTest, AcceptedStepWithoutStatesCallsNoModel)
{
    ScriptedModel& s = script();
    s.sig[0] = 1;
    s.dim[0] = 1;
    s.dim[8] = 5;
    ASSERT_EQ(setUpBlock("scripted"), 0); // IUSER(1) = 0: no state partition
    Vectors v;
    const double t = 0;
    blockStepAccepted(&t, v.x, v.xd, v.u, nullptr);
    EXPECT_EQ(testModelStepAccepted, 0);
}

TEST_F(BlockTest, CloseResetsTheModelOrCallsTheHost)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    const int32_t code = 3;
    // Starts at 1, so the 0 expected below must have been written by the close call.
    int32_t ierr = 1;
    blockClose(&kBlock, &code, &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(testModelResets, 1);
    // Static, so that the callback can count without capturing anything.
    static int ends = 0;
    RuntimeContext& c = *getRuntimeContext();
    c.host.version = 2;
    c.host.endCallback = [](RuntimeContext*) { return ++ends; };
    // With an end callback of the host in place, closing calls it instead of resetting the model,
    // so the reset count stays at 1.
    blockClose(&kBlock, &code, &ierr);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(testModelResets, 1);
}

TEST_F(BlockTest, NameService)
{
    int32_t id = 0, ierr = 0;
    // The last argument is the length of the name, which needs no terminating zero. An all-blank
    // name stands for block 1.
    blockNameToId("        ", &id, &ierr, 8);
    EXPECT_EQ(id, 1);
    id = 0;
    // Trailing blanks are not part of the name: 7 characters padded to 12 still match.
    blockNameToId("qxblock     ", &id, &ierr, 12);
    EXPECT_EQ(id, 1);
    blockNameToId("other", &id, &ierr, 5);
    EXPECT_EQ(ierr, 1);
    EXPECT_NE(cap.errors().find("QXblock other is not defined."), std::string::npos);

    char name[10];
    blockIdToName(&kBlock, name, &ierr, 10);
    // The result is filled with blanks to the given length and has no terminating zero, so the
    // string is built with an explicit length.
    EXPECT_EQ(std::string(name, 10), "qxblock   ");
    // Eleven names of 9 characters lie one after the other, so name k, counted from 0, begins at 9
    // * k. The last one is therefore checked at offset 90.
    char names[11 * 9];
    const int32_t ten = 10, eleven = 11;
    blockRoutineNames(&kBlock, names, &ten, &ierr, 9);
    EXPECT_EQ(ierr, 1);
    EXPECT_NE(cap.errors().find("(dim(SUBNAM) = 10; required dimensions = 11)."), std::string::npos);
    blockRoutineNames(&kBlock, names, &eleven, &ierr, 9);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(std::string(names, 18), "qxblockB qxblockC ");
    EXPECT_EQ(std::string(names + 90, 9), "qxblockV ");
    int32_t a = 5, b = 6;
    const int32_t clear = 1;
    // Blanks the name over its 10 characters and sets both integers, preset to 5 and 6, to zero.
    blockUtility(&clear, name, &a, nullptr, nullptr, &b, 10, 0);
    EXPECT_EQ(std::string(name, 10), "          ");
    EXPECT_EQ(a + b, 0);
}

TEST_F(BlockTest, JacobianRequestWordsAreSetForTheCallOnly)
{
    ScriptedModel& s = script();
    s.sig[0] = 1;
    s.dim[0] = 1;
    s.dim[8] = 5;
    s.partitions[0] = 1;
    // The callback stores what it sees during the call, because the request words are cleared
    // again once the call returns.
    static double* seen = nullptr;
    static int32_t seenDimension = 0;
    s.evaluate = [](const ModelCall& c) {
        seen = modelJacobianRequest.matrix;
        seenDimension = modelJacobianRequest.dimension;
        // The caller passes 4 in its first state word, but the model has to see 0 there during a
        // Jacobian call.
        EXPECT_EQ(c.state[0], 0);
        return 0;
    };
    ASSERT_EQ(setUpBlock("scripted"), 0);
    Vectors v;
    const double t = 0;
    double matrix[4];
    const int32_t n = 2;
    int32_t ierr = 0;
    v.state[0] = 4;
    blockJacobian(&kBlock, v.state, &t, v.x, v.xd, v.u, nullptr, matrix, &n, &ierr);
    EXPECT_EQ(seen, matrix);
    EXPECT_EQ(seenDimension, 2);
    EXPECT_EQ(modelJacobianRequest.matrix, nullptr);
}
