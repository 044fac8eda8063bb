// The block set-up: what QXUSE registers for a model, its checks of the
// model's answer, the dummy state, the experiment defaults of the block.
#include "tests/simrun_models/block_fixture.h"

#include "simrun/block/block_options.h"
#include "simrun/block/definitions.h"

TEST_F(BlockTest, DecayModelRegistersEveryVariableWithItsValueIndex)
{
    ASSERT_EQ(setUpBlock("decay"), 0);
    EXPECT_EQ(cap.errors(), "");
    RuntimeContext& c = *getRuntimeContext();
    EXPECT_EQ(c.nx, 2);
    EXPECT_EQ(c.nz, 2);
    // Rows of the input file: every variable but time, indicators and aliases.
    EXPECT_EQ(rowNames(), "x1 der(x1) x2 der(x2) u y w k gain");
    InputRecord r;
    registryToRecord(&r);
    EXPECT_EQ(r.rowsByKind[rkParameters], 2);
    EXPECT_EQ(r.rowsByKind[rkStates], 2);
    // In the order of the row names above: 1 falls on the derivatives, y and w, 0 on the states,
    // the input and the parameters.
    const uint8_t kinds[9] = {0, 1, 0, 1, 0, 1, 1, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r.rows[i].kind, kinds[i]) << r.names[i];

    // Slots and elements: X U Y Z W D one after the other from 1, parameters from 0.
    struct Case {
        const char* name;
        // Z(2) is found as an element of slot 0: X takes the indices 1 and 2, U 3, Y 4 and Z 5 and
        // 6, so Z(2) lies five places after the first state. The exact search does not resolve an
        // alias, and minus_y gives -1 just like an unknown name.
        int32_t slot, element;
    } cases[] = {{"x1", 0, 0},   {"x2", 0, 1},        {"u", 1, 0},        {"y", 2, 0},
                 {"w", 4, 0},    {"der(x2)", 5, 1},   {"k", 6, 0},        {"gain", 6, 1},
                 {"Z(2)", 0, 5}, {"minus_y", -1, -1}, {"nothing", -1, -1}};
    for (const Case& k : cases) {
        // Preset to 9, so that the -1 of a failed search must really be written.
        int32_t slot = 9, element = 9;
        registryFindExact(k.name, &slot, &element);
        EXPECT_EQ(slot, k.slot) << k.name;
        EXPECT_EQ(element, k.element) << k.name;
    }
    int32_t slot = 0, element = 0, sign = 0;
    // This search skips blanks even inside the name and follows the alias to its target: slot 2,
    // element 0 is y, and the sign of -1 tells the caller to negate the value.
    EXPECT_GT(registryFindIgnoringBlanks(" minus _y ", &slot, &element, &sign), 0);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(element, 0);
    EXPECT_EQ(sign, -1);

    // Start values and parameters as the model gave them.
    EXPECT_EQ(workDoubles(c.startStatesIndex)[1], 2.0);
    EXPECT_EQ(workDoubles(c.parameterIndex)[0], 0.5);
    // Copies the current values into the rows. Row 2 is x2 and row 8 is gain, counted from 0 in
    // the order of the row names.
    contextToInputRecord(&r);
    EXPECT_EQ(r.rows[2].value, 2.0);
    EXPECT_EQ(r.rows[8].value, 2.0);
    // Defaults of the block set-up.
    EXPECT_EQ(c.experiment.nInterval, 100);
    EXPECT_EQ(c.experiment.Increment, 0.0);
    EXPECT_EQ(c.experiment.Tolerance, 1e-4);
    EXPECT_EQ(c.method.teps, 1e-12);
    EXPECT_EQ(c.settings.lprec, 0);
    EXPECT_EQ(testModelCalls[mrStart], 0); // the set-up evaluates nothing
}

TEST_F(BlockTest, ModelWithoutStatesGetsTheDummyState)
{
    ASSERT_EQ(setUpBlock("nostates"), 0);
    // The dummy state and its derivative come before the model's own rows, and the state starts at
    // 1.
    EXPECT_EQ(rowNames(), "_dummy _derdummy y p");
    EXPECT_EQ(workDoubles(getRuntimeContext()->startStatesIndex)[0], 1.0);
}

TEST_F(BlockTest, ChecksOfTheModelAnswerStopTheSetUp)
{
    // Each case spoils one part of an answer that would otherwise pass. The messages count the
    // words from 1, so info[0] appears as INFO(1) and dim[4] as DIM(5).
    struct Case {
        const char* what;
        std::function<void(ScriptedModel&)> change;
        const char* message;
    } cases[] = {
        {"model type", [](ScriptedModel& s) { s.info[0] = 4; },
         "Argument INFO(1) (= 4) has to be\nin the range 0 <= INFO(1) <= 3."},
        {"step events", [](ScriptedModel& s) { s.info[1] = 2; }, "Argument INFO(2) (= 2) has to be 0 or 1."},
        {"jacobian", [](ScriptedModel& s) { s.info[2] = -1; }, "Argument INFO(3) (= -1) has to be 0 or 1."},
        {"signals", [](ScriptedModel& s) { s.sig[2] = -1; }, "Argument SIG(3) = -1."},
        {"dimensions", [](ScriptedModel& s) { s.dim[4] = -2; }, "Argument DIM(5) = -2."},
        {"hdae parts", [](ScriptedModel& s) { s.info[0] = 2; },
         "Arguments DIM(1) (=1), DIM(12) (=0)\nand DIM(13) (=0) are not compatible"},
        {"hdae multipliers", // one state: the ODE part leaves none for the multiplier of F_4
         [](ScriptedModel& s) {
             s.info[0] = 2;
             s.dim[11] = 1;
             s.dim[14] = 1;
         },
         "Arguments DIM(1) (=1), DIM(12) (=1)\nand DIM(13) (=0) are not compatible"},
        {"missing state",
         [](ScriptedModel& s) {
             // Two states are announced, but the scripted model defines none, so the count fails
             // only after the definitions have run.
             s.sig[0] = 2;
             s.dim[0] = 2;
             s.dim[11] = 2;
         },
         "Not enough X-signals defined\n(number of defined signals : 0,\n number of required "
         "signals: 2)"},
        {"missing parameter",
         [](ScriptedModel& s) {
             s.sig[5] = 1;
             s.dim[5] = 1;
         },
         "Not enough parameters defined\n(number of defined parameters          : 0,\n number "
         "of required parameters (SIG(6)): 1)"},
        {"model error",
         [](ScriptedModel& s) {
             // The model itself fails here. No message text is expected, only that the set-up
             // stops with 1.
             s.errorAt = 3;
             s.errorCode = 7;
         },
         nullptr},
    };
    for (const Case& k : cases) {
        MessageCapture local;
        ScriptedModel& s = script();
        s.sig[0] = 1;
        s.dim[0] = 1;
        s.dim[8] = 5;
        // Applied after the valid answer has been filled in, so that the change is not
        // overwritten.
        k.change(s);
        EXPECT_EQ(setUpBlock("scripted"), 1) << k.what;
        if (k.message != nullptr) {
            EXPECT_NE(local.errors().find(k.message), std::string::npos) << k.what << local.errors();
        }
        // Needed after a failed set-up as well, so that the next case does not begin with vectors
        // of this one.
        freeBlockVectors();
    }
}

TEST_F(BlockTest, UnknownModelTypeIsAcceptedAndListed)
{
    ScriptedModel& s = script();
    // Type 3 is the upper end of the accepted range 0 to 3. It passes the check that refuses 4,
    // but has no name to print and is listed with question marks.
    s.info[0] = 3;
    s.sig[0] = 1;
    s.dim[0] = 1;
    s.dim[8] = 5;
    ASSERT_EQ(setUpBlock("scripted"), 0);
    printBlockDescription();
    const std::string out = cap.messages();
    EXPECT_NE(out.find("   Model type              : ? ? ? ? ?"), std::string::npos) << out;
    EXPECT_NE(out.find("   State/descriptor   X    :1"), std::string::npos);
    EXPECT_NE(out.find("Signal definitions:"), std::string::npos);
    // The heading of the parameter list is left out, as this model has no parameters.
    EXPECT_EQ(out.find("Model parameters:"), std::string::npos);
}

TEST_F(BlockTest, OutputGridFromTheBlockOptions)
{
    // When increment and interval count are both given, the finer grid wins. For stop = 1 and 10
    // intervals the step is 0.1, so an increment of 0.3 gives way to 0.1, while 0.05 is kept and
    // raises the count to 1 / 0.05 = 20. With stop = 0 there is no length to divide and both
    // values stay as given.
    struct Case {
        double stop, increment;
        int32_t intervals;
        double wantIncrement;
        int32_t wantIntervals;
    } cases[] = {{1, 0.1, 0, 0.1, 0},     {1, 0, 0, 0, 100},     {1, 0.3, 10, 0.1, 10},
                 {1, 0.05, 10, 0.05, 20}, {0, 0.5, 10, 0.5, 10}, {1, -1, 10, 0, 10}};
    for (const Case& k : cases) {
        MessageCapture local;
        ScriptedModel& s = script();
        s.sig[0] = 1;
        s.dim[0] = 1;
        s.dim[8] = 5;
        s.definitions = [k](double*, double*) {
            const int32_t stop = 1, inc = 2, n = 6;
            // A negative increment or a count of 0 in the table means that the option is not set
            // at all. An increment of 0 is passed on, and the count then stays at its default of
            // 100.
            BLO3DD(&stop, &k.stop);
            if (k.increment >= 0)
                BLO3DD(&inc, &k.increment);
            if (k.intervals > 0)
                BLO3DI(&n, &k.intervals);
        };
        ASSERT_EQ(setUpBlock("scripted"), 0);
        const ExperimentBlock& e = getRuntimeContext()->experiment;
        EXPECT_DOUBLE_EQ(e.Increment, k.wantIncrement) << k.increment << " " << k.intervals;
        EXPECT_EQ(e.nInterval, k.wantIntervals) << k.increment << " " << k.intervals;
        freeBlockVectors();
    }
}

TEST_F(BlockTest, BlockOptionsRefuseBadValues)
{
    int32_t ierr = 0;
    blockOptionsInit(&ierr);
    double d = 1;
    int32_t type = 5;
    BLO3SID(&type, &d, &ierr);
    EXPECT_EQ(d, 0.0001);
    EXPECT_EQ(ierr, 0);
    type = 0;
    BLO3SID(&type, &d, &ierr);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(ierr, 1);
    EXPECT_NE(cap.errors().find("Input argument TYPE (=0) has to be 0, 1, 2, 3 or 4."), std::string::npos);
    const int32_t gu = 2, bad = 5, zero = 0;
    // The 2 and the 5 are not taken over: both read back as 1 below.
    BLO3UX(&gu, &bad, &zero);
    int32_t gotGu = 0, further = 9, gxd = 0, kxd = 9;
    getBlockGU(&gotGu, &further);
    EXPECT_EQ(gotGu, 1);
    double doubles[8];
    int32_t integers[6];
    getBlockOptions(doubles, integers, &gxd, &kxd);
    EXPECT_EQ(gxd, 1);
    EXPECT_EQ(kxd, 0);
    const double negative = -1;
    type = 6;
    BLO3DD(&type, &negative);
    // Option 6 is element 5 of the array. The negative value must not show up there; 0.0001 is
    // read instead.
    getBlockOptions(doubles, integers, &gxd, &kxd);
    EXPECT_EQ(doubles[5], 0.0001);
    type = 1;
    BLO3DE(&type, doubles, &type); // before the states are registered
    EXPECT_NE(cap.errors().find("BLO3DE has to be called in blockB subroutine"), std::string::npos);
}
