// The settings checks: grid adjustments with their notes, the numbered
// errors, the method-versus-model check and the warnings that adjust values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"
#include "simrun/integration/settings_checks.h"
#include "tests/simrun/message_capture.h"

namespace {

// Valid settings of a DAE model run with DASSL.
void validSettings(RuntimeContext& c)
{
    c.unitRoundoff = 1e-14;
    c.modelKind = 1;
    // The context is shared by the tests and checkSettings changes it in place, so each block is
    // replaced whole. Values that an earlier case changed or that the checks adjusted cannot carry
    // over into the next one.
    c.experiment = ExperimentBlock{};
    c.experiment.StopTime = 1;
    c.experiment.Increment = 0.1;
    c.experiment.Tolerance = 1e-6;
    // Method 8 is DASSL, which suits modelKind 1; method 4 (LSODAR) is refused for the same kind
    // in the error cases below.
    c.experiment.Algorithm = 8;
    c.method = MethodBlock{};
    c.method.grid = c.method.nt = c.method.dense = 1;
    c.method.pdebug = 100;
    c.method.eveps = 1e-10;
    c.method.eviter = 20;
    c.method.tscale = 1;
    c.method.fexcep = c.method.shared = 1;
    c.settings = SettingsBlock{};
}

// Input grid and the grid left behind by the checks. The two flags say whether a note must appear
// or must be absent, so a false flag is tested as well.
struct GridCase {
    double increment;
    int32_t nInterval;
    double newIncrement;
    int32_t newIntervals;
    bool intervalNote, incrementNote;
};

TEST(SettingsChecks, CommunicationGridAdjustments)
{
    // The run lasts from 0 to 1. An increment of 0.3 gives 3.33 intervals, which become 3, and the
    // increment is stretched to 1/3; both values change. With 0.01 the 100 intervals fit exactly,
    // so only the count of 50 is replaced. An interval count of 0 leaves 0.3 as it is, although it
    // does not divide the run evenly.
    const GridCase cases[] = {
        {0.3, 2, 1.0 / 3, 3, true, true},
        {0.3, 0, 0.3, 0, false, false},
        {0.01, 50, 0.01, 100, true, false},
        {0.25, 4, 0.25, 4, false, false},
        // More intervals than an integer holds: as many as it holds.
        {1e-300, 1, 1.0 / INT32_MAX, INT32_MAX, true, false},
    };
    for (const GridCase& k : cases) {
        MessageCapture capture;
        RuntimeContext& c = *getRuntimeContext();
        validSettings(c);
        c.experiment.Increment = k.increment;
        c.experiment.nInterval = k.nInterval;
        // Starts at a value that is neither pass (0) nor fail (1), so a status the checks never
        // wrote would show up.
        int32_t status = -1;
        checkSettings(&status);
        EXPECT_EQ(status, 0) << capture.errors();
        EXPECT_NEAR(c.experiment.Increment, k.newIncrement, 1e-15);
        EXPECT_EQ(c.experiment.nInterval, k.newIntervals);
        const std::string out = capture.messages();
        EXPECT_EQ(out.find("nCom changed to " + std::to_string(k.newIntervals) + "\n") != std::string::npos,
                  k.intervalNote)
            << out;
        // The text searched for is fixed to the 1/3 of the first case. In the last case the
        // increment also changes, from 1e-300 to about 4.7e-10, yet the flag is false because this
        // particular text is absent. A new case with another increment needs its own text.
        EXPECT_EQ(out.find("... communication grid size dT changed to 3.33333e-01") != std::string::npos,
                  k.incrementNote)
            << out;
    }
}

TEST(SettingsChecks, StartEqualToStopPasses)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    validSettings(c);
    c.experiment.StopTime = 0;
    c.experiment.nInterval = 5;
    int32_t status = -1;
    checkSettings(&status);
    EXPECT_EQ(status, 0);
    // An interval of length zero leaves the grid alone: 5 intervals of 0.1 would span 0.5, yet
    // neither value is adjusted to the other.
    EXPECT_EQ(c.experiment.nInterval, 5);
    EXPECT_EQ(c.experiment.Increment, 0.1);
}

// One change to otherwise valid settings, so the error found can only come from that change. The
// lambdas capture nothing, which lets them convert to the plain function pointer.
struct ErrorCase {
    const char* what;
    void (*change)(RuntimeContext&);
    const char* text; // part of the error
};

TEST(SettingsChecks, NumberedErrorsFailTheCheck)
{
    const ErrorCase cases[] = {
        {"stop before start", [](RuntimeContext& c) { c.experiment.StartTime = 2; },
         "Final simulation time tEnd (=1.000000e+00)"},
        {"negative increment", [](RuntimeContext& c) { c.experiment.Increment = -1; },
         "Communication time gride size dT"},
        {"no grid", [](RuntimeContext& c) { c.experiment.Increment = 0; },
         "Either communication grid size dT"},
        {"tolerance", [](RuntimeContext& c) { c.experiment.Tolerance = 0; }, "Relative tolerance TolRel"},
        {"method 16", [](RuntimeContext& c) { c.experiment.Algorithm = 16; },
         "Integration method 16 is not defined."},
        {"method 0", [](RuntimeContext& c) { c.experiment.Algorithm = 0; },
         "Integration method 0 is not defined."},
        {"ODE method for a DAE", [](RuntimeContext& c) { c.experiment.Algorithm = 4; },
         "Integration method LSODAR is not allowed, since for a\nDAE-model"},
        {"inline method",
         [](RuntimeContext& c) {
             // validSettings describes a DAE model; the kind is changed here so that method 15 is
             // refused for lack of an inline DAE model.
             c.modelKind = 0;
             c.experiment.Algorithm = 15;
         },
         "IDASSL is only allowed for an inline DAE model"},
        {"infinite start", [](RuntimeContext& c) { c.experiment.StartTime = -INFINITY; },
         "Final simulation time tEnd (=1.000000e+00)"},
        {"NaN stop", [](RuntimeContext& c) { c.experiment.StopTime = NAN; },
         "Final simulation time tEnd (=nan)"},
        {"infinite stop", [](RuntimeContext& c) { c.experiment.StopTime = INFINITY; },
         "Final simulation time tEnd (=inf)"},
        {"NaN increment", [](RuntimeContext& c) { c.experiment.Increment = NAN; },
         "Communication time gride size dT (=nan)"},
        {"infinite increment",
         [](RuntimeContext& c) {
             c.experiment.Increment = INFINITY;
             c.experiment.nInterval = 10; // not taken over from the intervals either
         },
         "Communication time gride size dT (=inf)"},
        {"NaN tolerance", [](RuntimeContext& c) { c.experiment.Tolerance = NAN; },
         "Relative tolerance TolRel (=nan)"},
        {"infinite tolerance", [](RuntimeContext& c) { c.experiment.Tolerance = INFINITY; },
         "Relative tolerance TolRel (=inf)"},
        {"grid 6", [](RuntimeContext& c) { c.method.grid = 6; }, "\"Grid = 6\", must be 1..5."},
        {"dense 0", [](RuntimeContext& c) { c.method.dense = 0; }, "Dense = 0, must be 1, 2 or 3"},
        {"eveps", [](RuntimeContext& c) { c.method.eveps = 0; }, "Parameter EvEps"},
        {"tscale", [](RuntimeContext& c) { c.method.tscale = -1; }, "Parameter \"tscale\""},
        {"lres 2", [](RuntimeContext& c) { c.settings.lres = 2; },
         "Input parameter lres (= 2) must be 0 or 1."},
    };
    for (const ErrorCase& k : cases) {
        MessageCapture capture;
        RuntimeContext& c = *getRuntimeContext();
        validSettings(c);
        k.change(c);
        int32_t status = -1;
        checkSettings(&status);
        // All cases share these two assertions, so the label is what tells in a failure report
        // which row of the table broke.
        EXPECT_EQ(status, 1) << k.what;
        EXPECT_NE(capture.errors().find(k.text), std::string::npos) << k.what << "\n" << capture.errors();
    }
}

// Each method setting at the edges of its range: a value just outside fails
// the checks, the bound itself passes; a NaN fails where the value must be
// positive and passes where it must only not be negative.
TEST(SettingsChecks, MethodSettingsAtTheirBounds)
{
    // Works on the method block alone, with everything else valid. Most rows step just outside one
    // bound: dense passes at 3 and fails at 4, teps passes at 0 and fails at -1. The memkey row
    // shows a setting for which a negative value is accepted.
    struct Case {
        const char* what;
        void (*change)(MethodBlock&);
        bool passes;
    } cases[] = {
        {"nt 0", [](MethodBlock& m) { m.nt = 0; }, false},
        {"dense 3", [](MethodBlock& m) { m.dense = 3; }, true},
        {"dense 4", [](MethodBlock& m) { m.dense = 4; }, false},
        {"evgrid 2", [](MethodBlock& m) { m.evgrid = 2; }, false},
        {"evu -1", [](MethodBlock& m) { m.evu = -1; }, false},
        {"evuord -1", [](MethodBlock& m) { m.evuord = -1; }, false},
        {"error 2", [](MethodBlock& m) { m.error = 2; }, true},
        {"error 3", [](MethodBlock& m) { m.error = 3; }, false},
        {"jac 3", [](MethodBlock& m) { m.jac = 3; }, false},
        {"xd0c 2", [](MethodBlock& m) { m.xd0c = 2; }, false},
        {"f3 2", [](MethodBlock& m) { m.f3 = 2; }, false},
        {"f4 -1", [](MethodBlock& m) { m.f4 = -1; }, false},
        {"f5 2", [](MethodBlock& m) { m.f5 = 2; }, false},
        {"debug -1", [](MethodBlock& m) { m.debug = -1; }, false},
        {"pdebug 0", [](MethodBlock& m) { m.pdebug = 0; }, false},
        {"fmax -1", [](MethodBlock& m) { m.fmax = -1; }, false},
        {"ordmax -1", [](MethodBlock& m) { m.ordmax = -1; }, false},
        {"hmax -1", [](MethodBlock& m) { m.hmax = -1; }, false},
        {"hmax NaN", [](MethodBlock& m) { m.hmax = NAN; }, true},
        {"hmin -1", [](MethodBlock& m) { m.hmin = -1; }, false},
        {"h0 -1", [](MethodBlock& m) { m.h0 = -1; }, false},
        {"teps -1", [](MethodBlock& m) { m.teps = -1; }, false},
        {"teps 0", [](MethodBlock& m) { m.teps = 0; }, true},
        {"eveps NaN", [](MethodBlock& m) { m.eveps = NAN; }, false},
        {"eviter 0", [](MethodBlock& m) { m.eviter = 0; }, false},
        {"delaym -1", [](MethodBlock& m) { m.delaym = -1; }, false},
        {"tscale NaN", [](MethodBlock& m) { m.tscale = NAN; }, false},
        {"memkey -5", [](MethodBlock& m) { m.memkey = -5; }, true},
    };
    for (const Case& k : cases) {
        MessageCapture capture;
        RuntimeContext& c = *getRuntimeContext();
        validSettings(c);
        k.change(c.method);
        int32_t status = -1;
        checkSettings(&status);
        EXPECT_EQ(status, k.passes ? 0 : 1) << k.what << "\n" << capture.errors();
        // A passing value must leave no error text at all. This is stricter than status 0, since
        // some adjustments report through the error output and still pass, as
        // AdjustmentsThatDoNotFail shows.
        EXPECT_EQ(capture.errors().empty(), k.passes) << k.what << "\n" << capture.errors();
    }
}

// The settings are checked in the order of the input file, and the first
// that fails ends the checks with its message alone.
TEST(SettingsChecks, FirstFailingMethodSettingIsTheOneReported)
{
    // Runs the checks on one faulty method block and hands back the complete error text. The
    // deduced return type is a value, not a reference, so the string outlives the capture that is
    // destroyed on return.
    auto errorsOf = [](void (*change)(MethodBlock&)) {
        MessageCapture capture;
        RuntimeContext& c = *getRuntimeContext();
        validSettings(c);
        change(c.method);
        int32_t status = -1;
        checkSettings(&status);
        EXPECT_EQ(status, 1);
        return capture.errors();
    };
    const std::string dense = errorsOf([](MethodBlock& m) { m.dense = 0; });
    const std::string h0 = errorsOf([](MethodBlock& m) { m.h0 = -1; });
    // The comparisons below tell the settings apart by their texts alone, so they would prove
    // nothing if both messages were equal.
    EXPECT_NE(dense, h0);
    // Three settings are wrong, and the text must equal that of dense alone. Comparing whole
    // strings, not searching for a part, also rules out a second message after the first.
    EXPECT_EQ(errorsOf([](MethodBlock& m) {
                  m.dense = 0;
                  m.h0 = -1;
                  m.eviter = 0;
              }),
              dense);
    // With dense valid again the next one in order, h0, is reported, and eviter still stays
    // silent.
    EXPECT_EQ(errorsOf([](MethodBlock& m) {
                  m.h0 = -1;
                  m.eviter = 0;
              }),
              h0);
}

TEST(SettingsChecks, AdjustmentsThatDoNotFail)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    validSettings(c);
    // The minimum step of 1e-2 lies above the maximum of 1e-3. The checks lower the minimum and
    // leave the maximum, so hmin is expected to be exactly 1e-3 afterwards.
    c.method.hmax = 1e-3;
    c.method.hmin = 1e-2;
    c.method.shared = 5;
    c.method.fexcep = 3;
    c.method.grid = 2; // no tgrid: grid 3
    c.settings.lform = 7;
    int32_t status = -1;
    checkSettings(&status);
    EXPECT_EQ(status, 0) << capture.errors();
    EXPECT_EQ(c.method.hmin, 1e-3);
    EXPECT_EQ(c.method.shared, 1);
    EXPECT_EQ(c.method.fexcep, 1);
    EXPECT_EQ(c.method.grid, 3);
    const std::string out = capture.messages();
    EXPECT_NE(out.find("\n... minimum stepsize HMIN bigger than maximum stepsize HMAX.\n"
                       "    Reduced to HMIN = 1.0e-03  (= HMAX)\n"),
              std::string::npos)
        << out;
    // These two adjustments are reported through the error output although the status is 0, while
    // the step size note above goes to the messages. Error text alone therefore does not mean that
    // the check failed.
    EXPECT_NE(capture.errors().find("shared=1 assumed"), std::string::npos);
    EXPECT_NE(capture.errors().find("Grid is changed to 3"), std::string::npos);
}

TEST(SettingsChecks, GridVectorAndRkfix)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    validSettings(c);
    c.method.grid = 2;
    char name[8];
    const int32_t rkfix2 = 12, mode = 0;
    int32_t ierr = 0;
    // Makes method 12 the current one, because checkGrid is called directly here and not through
    // checkSettings. The arguments go by address, and the last one is the size of the name buffer.
    setMethod(&rkfix2, name, &mode, &ierr, 8);
    checkGrid();
    // The replacement for grid 2 without a grid vector depends on the method: 1 here, but 3 with
    // DASSL in the test above.
    EXPECT_EQ(c.method.grid, 1);
    EXPECT_NE(capture.errors().find("Grid is changed to 1"), std::string::npos);

    // A grid vector that is not increasing counts as absent.
    const int32_t three = 3, one = 1, tDouble = 3;
    // gridIndex receives the handle of a block in the work storage, which workDoubles turns into a
    // pointer. The block stays allocated until storageFree gets the same handle and arguments at
    // the end of the test.
    storageAlloc(&c.gridIndex, &three, &one, &tDouble, &ierr);
    ASSERT_EQ(ierr, 0);
    double* g = workDoubles(c.gridIndex);
    g[0] = 0;
    g[1] = 0.5;
    // Equal neighbours are enough to make the vector invalid, since it has to increase strictly.
    // The message counts from 1, so g[1] and g[2] appear as tCom( 2 ) and tCom( 3 ).
    g[2] = 0.5;
    c.gridCount = 3;
    // The first checkGrid has already changed this setting to 1, so grid 2 must be asked for
    // again.
    c.method.grid = 2;
    checkGrid();
    EXPECT_EQ(c.method.grid, 1);
    EXPECT_NE(capture.errors().find("(tCom( 2 ) = 5.000000e-01,\n tCom( 3 ) = 5.000000e-01)"),
              std::string::npos)
        << capture.errors();
    storageFree(&c.gridIndex, &three, &one, &tDouble);
}

TEST(SettingsChecks, MethodNotes)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    validSettings(c);
    c.method.hmin = 1e-6; // DASSL has no minimum step size
    c.method.jac = 1;
    int32_t status = -1;
    checkSettings(&status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(
        capture.messages().find("\n... Minimum stepsize HMIN ignored for used integration method DASSL\n"),
        std::string::npos)
        << capture.messages();
    // Although jac is 1, no note about a symbolic calculation may appear for these settings.
    EXPECT_EQ(capture.messages().find("Symbolic calculation"), std::string::npos);
}

} // namespace
