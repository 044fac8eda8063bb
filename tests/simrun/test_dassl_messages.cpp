// The messages of DASSL for bad arguments as the runtime prints them: the
// integrator's numbered messages expanded by the runtime's catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "integrators/dassl/dassl.h"
#include "simrun/context/runtime_context.h"
#include "simrun/integrator_services.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"
#include "tests/integrators/dassl_problems.h"

using namespace dassl_test;

namespace {

// Hands the integrator bad arguments and compares what the runtime prints with the expected text.
// The fixture installs the runtime's integrator services and a hook that appends message text to a
// global string, which the tests search after a call. A Runner holds valid arguments, a test
// alters some of them, and the call must then return 1. The string and the indicator's switch are
// globals, so SetUp resets them for a test, and the loops over cases clear the string again before
// a case.
std::string gMessages;
// Appends instead of assigning, so text that arrives in several hook calls can still be searched
// as one string.
void captureMessage(int32_t, const char* text) { gMessages += text; }

// The indicator y1, or one identically zero.
bool gZeroIndicator = false;
// Fills gout[0] alone, so a Runner using it must not ask for more than one indicator.
int32_t indicator(IntegratorControl*, const double*, const double* y, double* gout, double*, int32_t*)
{
    gout[0] = gZeroIndicator ? 0 : y[0];
    return 0;
}

class DasslMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        gMessages.clear();
        gZeroIndicator = false;
        installRuntimeIntegratorServices(); // DASSL called here without the runtime's start
        getRuntimeContext()->messageHook = captureMessage;
    }
    // The context outlives the fixture. Without the reset, tests that run later in this process
    // would go on writing into gMessages.
    void TearDown() override { getRuntimeContext()->messageHook = nullptr; }

    static Runner withRoots(const Problem& p, int32_t ng, double rtol = 1e-8, double atol = 1e-10)
    {
        Runner r(p, rtol, atol, ng);
        r.withRoots = true;
        r.g = indicator;
        return r;
    }
};

// ---------------------------------------------------------------------------
// Bad arguments
// ---------------------------------------------------------------------------

struct BadArgument {
    // Label shown when an expectation fails, to tell which table entry it was.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture. tout comes by
    // reference because it is an argument of the call and not a member of Runner.
    void (*spoil)(Runner&, double& tout);
    // Searched for as a substring, so an entry may give just the part of the message that matters.
    const char* text;
};

// The labels count INFO from one and the code from zero: INFO(18) is info[17]. Where the spoiled
// value is NaN or infinite, the expected text ends before the number, so the platform's way of
// printing it does not matter.
const BadArgument kBadArguments[] = {
    {"INFO(1) = 7", [](Runner& r, double&) { r.info[0] = 7; },
     "Some element of INFO vector is not zero or one.\n"},
    {"INFO(1) = -1", [](Runner& r, double&) { r.info[0] = -1; }, "INFO(1) = -1. May have"},
    {"INFO(3) = 2", [](Runner& r, double&) { r.info[2] = 2; }, "INFO vector is not zero or one"},
    {"INFO(18) = 2", [](Runner& r, double&) { r.info[17] = 2; }, "INFO vector is not zero or one"},
    {"NEQ = 0", [](Runner& r, double&) { r.neq = 0; }, "Number of equations NEQ (=0) <= 0.\n"},
    {"MAXORD = 6",
     [](Runner& r, double&) {
         // The flag makes the integrator read the order limit from istat[2]; DASSL's formulas go
         // up to order 5, so 6 is the first value too large.
         r.info[8] = 1;
         r.istat[2] = 6;
     },
     "Maximum order MAXORD (=6) out of range.\n"},
    {"LDUM short", [](Runner& r, double&) { r.ldum = 57; },
     "Length needed for double precision work array DUM is 62,\nexceeds actual length = 57.\n"},
    {"LIDUM short", [](Runner& r, double&) { r.lidum = 21; },
     "Length needed for integer work array IDUM is 22,\nexceeds actual length = 21.\n"},
    {"RTOL < 0", [](Runner& r, double&) { r.rtol[1] = -1; },
     "Some element of relative tolerance vector RTOL is < 0.\n"},
    {"ATOL < 0", [](Runner& r, double&) { r.atol[0] = -1; },
     "Some element of absolute tolerance vector ATOL is < 0.\n"},
    {"tolerances zero",
     [](Runner& r, double&) {
         // Both vectors have to vanish for this message. They keep two elements, one for each
         // equation.
         r.rtol = {0, 0};
         r.atol = {0, 0};
     },
     "All elements of relative and absolute tolerance vectors\nRTOL and ATOL are zero.\n"},
    {"TSTOP before TOUT",
     [](Runner& r, double&) {
         // info[3] announces a stop time in rinfo[0]. Here 0.5 lies between T = 0 and TOUT = 1, so
         // TOUT cannot be reached.
         r.info[3] = 1;
         r.rinfo[0] = 0.5;
     },
     "INFO(4) = 1 and TSTOP (=5.000000e-01) before TOUT (=1.000000e+00).\n"},
    {"TSTOP = T",
     [](Runner& r, double&) {
         // A stop time equal to T still gets the message about TOUT; the one about T needs a stop
         // time behind T, as in the entry with -1 below.
         r.info[3] = 1;
         r.rinfo[0] = 0;
     },
     "INFO(4) = 1 and TSTOP (=0.000000e+00) before TOUT"},
    {"HMAX = 0",
     [](Runner& r, double&) {
         // info[6] announces a step limit in rinfo[1]. Zero is refused already, with the same text
         // that speaks of < 0.0.
         r.info[6] = 1;
         r.rinfo[1] = 0;
     },
     "Maximum step size HMAX (=0.000000e+00) < 0.0.\n"},
    {"HMAX infinite",
     [](Runner& r, double&) {
         r.info[6] = 1;
         r.rinfo[1] = HUGE_VAL;
     },
     "Maximum step size HMAX"},
    {"H0 backwards",
     [](Runner& r, double&) {
         // The sign of H0 gives the direction of integration. With -0.1 the run would go
         // backwards, so TOUT = 1 counts as lying before T = 0 and the message names TOUT, not H0.
         r.info[7] = 1;
         r.rinfo[2] = -0.1;
     },
     "Next output time TOUT (=1.000000e+00) before last\noutput time T (=0.000000e+00).\n"},
    {"H0 = 0",
     [](Runner& r, double&) {
         r.info[7] = 1;
         r.rinfo[2] = 0;
     },
     "INFO(8)=1 and required initial stepsize H0=0.0\n"},
    {"H0 NaN",
     [](Runner& r, double&) {
         r.info[7] = 1;
         r.rinfo[2] = std::nan("");
     },
     "required initial stepsize H0"},
    {"WT = 0",
     [](Runner& r, double&) {
         // The weight is rtol * |y| + atol, here 1e-6 * 0 + 0 = 0 for the second component.
         // Clearing just one of the two would leave it positive.
         r.y[1] = 0;
         r.atol[1] = 0;
     },
     "Some element of error weight vector WT is <= 0.0\n"},
    {"TOUT too close",
     [](Runner& r, double& tout) {
         // Doubles near 1000 are about 1.1e-13 apart, so TOUT still differs from T and this does
         // not turn into the TOUT = T case, though both print as 1.000000e+03.
         r.t = 1e3;
         tout = 1e3 + 1e-11;
     },
     "Next output point TOUT (=1.000000e+03) too close to\ninitial/event time T (=1.000000e+03) to start "
     "integration.\n"},
    {"TSTOP before T",
     [](Runner& r, double&) {
         r.info[3] = 1;
         r.rinfo[0] = -1;
     },
     "INFO(4)=1 and TSTOP (=-1.000000e+00) before actual\ntime instant T (=0.000000e+00).\n"},
    {"TSTOP NaN",
     [](Runner& r, double&) {
         r.info[3] = 1;
         r.rinfo[0] = std::nan("");
     },
     "INFO(4)=1 and TSTOP"},
    {"ML = NEQ",
     [](Runner& r, double&) {
         // info[5] selects a banded Jacobian with ML in istat[0] and MU in istat[1]. With two
         // equations a band width can be 0 or 1, so 2 is the first one out of range.
         r.info[5] = 1;
         r.istat[0] = 2;
         r.istat[1] = 0;
     },
     "Lower band width ML (=2) of Jacobian out of range\n"},
    {"MU < 0",
     [](Runner& r, double&) {
         r.info[5] = 1;
         // ML is valid here, so the complaint can come from MU alone.
         r.istat[0] = 0;
         r.istat[1] = -1;
     },
     "Upper band width MU (=-1) of Jacobian out of range\n"},
    {"TOUT = T", [](Runner&, double& tout) { tout = 0; },
     "Output time TOUT is equal to starting time T (=0.000000e+00).\n"},
    {"TOUT NaN", [](Runner&, double& tout) { tout = std::nan(""); }, "Next output time TOUT (="},
    {"T infinite", [](Runner& r, double&) { r.t = -HUGE_VAL; }, "Next output time TOUT (="},
};

TEST_F(DasslMessages, BadArgumentsGiveTheirMessages)
{
    for (const BadArgument& b : kBadArguments) {
        gMessages.clear();
        Problem p = linearProblem();
        Runner r(p, 1e-6, 1e-8);
        r.y[1] = 0.5;
        // 40 + 18 + 4 = 62, the length the "LDUM short" entry expects in its message.
        r.ldum = 40 + 9 * 2 + 2 * 2; // exactly the dense length
        double tout = 1.0;
        // Has to come after the valid settings above, since it overwrites some of them, such as
        // y[1] or ldum.
        b.spoil(r, tout);
        EXPECT_EQ(r.call(tout), 1) << b.what;
        EXPECT_EQ(r.idid, 0) << b.what;
        // A refused call leaves -1 behind. Calling again without resetting it is itself an error,
        // as the entry "INFO(1) = -1" shows.
        EXPECT_EQ(r.info[0], -1) << b.what;
        EXPECT_NE(gMessages.find(b.text), std::string::npos) << b.what << ": " << gMessages;
        EXPECT_NE(gMessages.find("Error message"), std::string::npos) << b.what;
    }
}

TEST_F(DasslMessages, WorkLengthBeyond32Bits)
{
    Problem p = linearProblem();
    Runner r(p, 1e-6, 1e-8);
    // The exact need is 10000900040, more than an int32_t holds, so the message shows the largest
    // such value, 2147483647. The problem itself has two equations, so the call must be refused
    // before the arrays are used with this size.
    r.neq = 100000; // dense: 40 + 9e5 + 1e10 reals
    ASSERT_EQ(r.call(1.0), 1);
    EXPECT_NE(gMessages.find("work array DUM is 2147483647,"), std::string::npos) << gMessages;
}

TEST_F(DasslMessages, ContinuationChecks)
{
    Problem p = linearProblem();
    Runner r(p, 1e-6, 1e-8);
    ASSERT_EQ(r.call(1.0), 0);
    // In DASSL, 3 means that a step went past TOUT and the solution there was interpolated.
    ASSERT_EQ(r.idid, 3);
    r.info[0] = 1;
    EXPECT_EQ(r.call(1.0), 1); // TOUT = T
    EXPECT_NE(gMessages.find("Output time TOUT is equal to starting time T (=1.000000e+00)"),
              std::string::npos);
    gMessages.clear();
    // The refused call has set this to -1, so it must become 1 again before the next attempt.
    r.info[0] = 1;
    EXPECT_EQ(r.call(0.5), 1); // TOUT behind T
    EXPECT_NE(gMessages.find("Next output time TOUT (=5.000000e-01) before last"), std::string::npos);
    // After fixing the call, the same problem continues.
    gMessages.clear();
    r.info[0] = 1;
    // Succeeds only if the two refused calls left the solution and the integrator's history
    // intact.
    EXPECT_EQ(r.call(2.0), 0);
    EXPECT_EQ(r.idid, 3);
    EXPECT_LT(scaledError(r.y, linear2Exact(2.0), 1e-6, 1e-8), 10);
}

// ---------------------------------------------------------------------------
// Indicator functions
// ---------------------------------------------------------------------------

TEST_F(DasslMessages, BadArgumentsAndZeroAtTheStart)
{
    struct Case {
        const char* what;
        // Mode 2 makes the indicator identically zero; with 0 it stays y1.
        int32_t mode, ng, jcross;
        const char* text;
    };
    const Case cases[] = {
        {"NG < 0", 0, -1, 0, "Number of root equations NG (=-1) < 0.\n"},
        {"JCROSS = 2", 0, 1, 2,
         "Some element of crossing type vector JCROSS is not -1, 0 or 1\n(JCROSS(1) = 2.000000e+00).\n"},
        {"zero at the start", 2, 1, 0, "A root too near to initial point detected.\n"},
    };
    for (const Case& c : cases) {
        gMessages.clear();
        gZeroIndicator = c.mode == 2;
        // The Runner is built with at least one indicator, even for the case NG = -1; the bad
        // count is put in afterwards.
        Runner r = withRoots(rampProblem(), std::max(c.ng, 1));
        r.ng = c.ng;
        r.jcross[0] = c.jcross;
        EXPECT_EQ(r.call(1.0), 1) << c.what;
        EXPECT_EQ(r.info[0], -1) << c.what;
        EXPECT_NE(gMessages.find(c.text), std::string::npos) << c.what << ": " << gMessages;
    }
}

TEST_F(DasslMessages, JcrossCheckedOnContinuation)
{
    Runner r = withRoots(oscillatorProblem(1), 1);
    ASSERT_EQ(r.call(1.0), 0);
    r.info[0] = 1;
    // The first call accepted the crossing type, so this message proves that the vector is checked
    // again when a run continues.
    r.jcross[0] = -2;
    EXPECT_EQ(r.call(2.0), 1);
    EXPECT_NE(gMessages.find("(JCROSS(1) = -2.000000e+00)"), std::string::npos);
}

} // namespace
