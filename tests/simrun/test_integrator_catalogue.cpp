// The integrator catalogue: method selection by number and name, the default
// method, work-array sizes, the control fields and the restart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simrun/integration/integration_state.h"
#include "simrun/integration/integrator_catalogue.h"
#include "tests/simrun/message_capture.h"

namespace {

// The name field is read by length, not up to a terminator, so the blanks that pad a code to eight
// characters belong to the comparison: method 8 has to read "DASSL   ", not "DASSL".
std::string code(const RuntimeContext& c) { return std::string(c.methodName, 8); }

// One row of the name table. The loop sets method 3 before each call, so a 0 in the method column
// means that Algorithm must still be 3 afterwards; no row expects 3 as a real selection, which
// keeps the two outcomes apart.
struct NameCase {
    const char* name;
    int32_t mode;
    int32_t ierr;
    int32_t method;     // selected (0: unchanged)
    const char* result; // the caller's text afterwards
};

TEST(IntegratorCatalogue, SetMethodByName)
{
    const NameCase cases[] = {
        {"DOP     ", 1, 2, 0, "DOP     "},  // ambiguous: DOPRI5, DOPRI8
        {"LSODA   ", 1, 0, 4, "LSODAR  "},  // one prefix match
        {"lsodar  ", 1, 2, 0, "lsodar  "},  // case-sensitive
        {"DASSL   ", 1, 0, 8, "DASSL   "},  // exact match
        {"LSODE   ", 1, 2, 0, "LSODE   "},  // LSODE1 and LSODE2
        {"IDASSL  ", -1, 0, 1, "DEABM   "}, // mode < 0: the next code, cyclically
        {"EULER   ", -1, 0, 12, "RKFIX2  "}, {"XYZ     ", 1, 2, 0, "XYZ     "},
    };
    for (const NameCase& k : cases) {
        MessageCapture capture;
        RuntimeContext& c = *getRuntimeContext();
        // A known selection to start from. Without it a refused name could not be told from one
        // that selected something.
        c.experiment.Algorithm = 3;
        char name[9];
        // Nine bytes take the terminator along, but setMethod is told a length of 8. The copy is
        // needed because the call writes the selected code back over the caller's text, as when
        // "LSODA   " becomes "LSODAR  ".
        std::memcpy(name, k.name, 9);
        const int32_t zero = 0;
        int32_t ierr = -1;
        // Number 0 hands the choice to the name, and the sign of the mode says how: positive looks
        // the name up, negative steps on to the code after it. IDASSL with -1 wraps round to
        // method 1, DEABM.
        setMethod(&zero, name, &k.mode, &ierr, 8);
        EXPECT_EQ(ierr, k.ierr) << k.name;
        EXPECT_EQ(c.experiment.Algorithm, k.method != 0 ? k.method : 3) << k.name;
        EXPECT_EQ(std::string(name, 8), k.result) << k.name;
    }
}

TEST(IntegratorCatalogue, NameLongerThanACodeIsRefused)
{
    MessageCapture capture;
    // Nine characters whose first five spell a valid code. The length passed is 9, so the call
    // must not cut the text to eight or settle for the part that matches; it answers 2, as for an
    // ambiguous name.
    char name[] = "DASSLXYZW";
    const int32_t zero = 0, mode = 1;
    int32_t ierr = 0;
    setMethod(&zero, name, &mode, &ierr, 9);
    EXPECT_EQ(ierr, 2);
}

TEST(IntegratorCatalogue, SetMethodByNumberCopiesCodeAndProperties)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    char name[8];
    // A number other than 0 with mode 0 selects by number. The name is then pure output: it starts
    // uninitialised and receives the eight characters of the code without a terminator.
    const int32_t number = 8, mode = 0;
    int32_t ierr = -1;
    setMethod(&number, name, &mode, &ierr, 8);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(std::string(name, 8), "DASSL   ");
    EXPECT_EQ(code(c), "DASSL   ");
    EXPECT_EQ(c.methodForm, 1);
    EXPECT_EQ(c.methodEvents, 1);
    EXPECT_EQ(c.methodNeedsXd0, 1);
    EXPECT_EQ(c.methodOrder, -5);

    // A refused number gives 2 and must leave the earlier selection, 8, in force.
    const int32_t tooBig = 16;
    setMethod(&tooBig, name, &mode, &ierr, 8);
    EXPECT_EQ(ierr, 2);
    EXPECT_EQ(c.experiment.Algorithm, 8);

    const int32_t zero = 0;
    setMethod(&zero, name, &mode, &ierr, 8); // number 0, mode 0: nothing
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(c.experiment.Algorithm, 8);
}

TEST(IntegratorCatalogue, BuiltMethods)
{
    // The loop runs from 0, the number that selects nothing, to 16, which setMethod refuses, so
    // both ends of the built range are tested from outside as well.
    for (int32_t m = 0; m <= 16; ++m)
        EXPECT_EQ(methodBuilt(m), m >= imDEABM && m <= imIDASSL) << m;
}

TEST(IntegratorCatalogue, DefaultMethodFollowsTheModel)
{
    // With form 0 the other columns decide: a declared nz gives method 4, the stiff flag 3,
    // neither of them 1. Forms 1, 2 and 3 give 8, 9 and 15, and the unknown form 7 falls back to
    // 1. A set inline word turns form 1 from method 8 to 11.
    struct Case {
        int32_t form, nz, stiff, inlineWord;
        int32_t method;
    } cases[] = {{0, 1, 0, 0, 4}, {0, 0, 1, 0, 3},  {0, 0, 0, 0, 1}, {1, 0, 0, 0, 8},
                 {2, 0, 0, 0, 9}, {3, 0, 0, 0, 15}, {7, 0, 0, 0, 1}, {1, 0, 0, 1, 11}};
    for (const Case& k : cases) {
        MessageCapture capture;
        RuntimeContext& c = *getRuntimeContext();
        c.modelKind = k.form;
        modelLayout().nzDeclared = k.nz;
        getModelInfoRecord()[miFixedStepFlags - 1] = k.inlineWord;
        // Set in every row, although only the row with an inline word may pick it up as
        // MaxFixedStep. The other rows expect 0.0 and so show that the value is not copied without
        // that word.
        getTimeEventRecord()[teFirst - 1] = 0.25;
        int32_t ierr = -1;
        selectDefaultMethod(&k.stiff, &ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(c.experiment.Algorithm, k.method) << k.form;
        EXPECT_EQ(c.experiment.MaxFixedStep, k.inlineWord != 0 ? 0.25 : 0.0);
        methodDescription(nullptr, &ierr);
        // The description fills a field of 132 characters padded with blanks, so it is taken by
        // length. The test compares the leading part with the text of the method and then asks for
        // a blank in the last place.
        const std::string d(c.methodDescription, 132);
        EXPECT_EQ(d.substr(0, std::strlen(methodDescriptionText(k.method))), methodDescriptionText(k.method));
        EXPECT_EQ(d.back(), ' ');
    }
    // A number outside the catalogue gets the text of method 1 and not a null pointer.
    EXPECT_STREQ(methodDescriptionText(99), methodDescriptionText(1));
    EXPECT_STREQ(methodDescriptionText(15), "DAE multi-step solver with inline integration (inline dassl)");
}

TEST(IntegratorCatalogue, WorkSizes)
{
    // The inputs stand in the order of the call, with mexx holding the a, b and c of the formula
    // below. For {2, 1, 1}, G is 4, and order 2 gives KM 2 and 10 + 16 + 4 + 1 + 2 + 16 + 1 = 50.
    // Order 9 gives KM 4 and 60, order 30 is held at KM 12 and gives 100.
    struct Case {
        int32_t method, n, nz, m, nT, mexx[3];
        int32_t liw, lrw;
    } cases[] = {
        {1, 3, 0, 0, 3, {}, 50, 21 * 3 + 130},
        {2, 3, 0, 0, 3, {}, 20, 16 * 3 + 20},
        {2, 3, 0, 4, 3, {}, 20, 8 * 3 + 20},
        {3, 3, 0, 2, 3, {}, 23, 3 * (3 + 2 + 4) + 22},
        {4, 3, 2, 0, 3, {}, 23, 16 * 3 + 6 + 20}, // the larger of 74 and 73
        {5, 4, 0, 0, 4, {}, 6, 51},
        {7, 2, 0, 0, 2, {}, 15, 2 * 2 * 5 + 3},
        {8, 2, 0, 0, 2, {}, 22, 2 * 11 + 40},
        {8, 2, 3, 7, 2, {}, 22, 2 * 11 + 9 + 50},
        {9, 2, 1, 0, 4, {}, 26, 8 * 2 + 4 * 7 + 53},
        // MEXX: KM(2a + b) + G^2 + (b + c)a + b^2 + a + 4G + 1 with KM table
        // rows (maximum order / 2 within 2..12, 12 when not given).
        {10, 0, 0, 1, 0, {2, 1, 1}, 4, 2 * 5 + 16 + 2 * 2 + 1 + 2 + 16 + 1},
        {10, 0, 0, 30, 0, {2, 1, 1}, 4, 12 * 5 + 16 + 2 * 2 + 1 + 2 + 16 + 1},
        {10, 0, 0, 0, 0, {2, 1, 1}, 4, 12 * 5 + 16 + 2 * 2 + 1 + 2 + 16 + 1},
        {10, 0, 0, 9, 0, {2, 1, 1}, 4, 4 * 5 + 16 + 2 * 2 + 1 + 2 + 16 + 1},
        // Ten states, order 2: 191, where G(G + q + 5) + 1 would give 171.
        {10, 0, 0, 2, 0, {10, 0, 0}, 10, 2 * 20 + 100 + 10 + 40 + 1},
        {11, 5, 0, 0, 5, {}, 0, 5},
        {14, 5, 0, 0, 5, {}, 0, 35},
        {15, 2, 0, 0, 2, {}, 22, 2 * 17 + 41},
    };
    for (const Case& k : cases) {
        int32_t liw = -1, lrw = -1;
        integratorWorkSizes(k.method, k.n, k.nz, k.m, k.nT, k.mexx, &liw, &lrw);
        EXPECT_EQ(liw, k.liw) << k.method;
        EXPECT_EQ(lrw, k.lrw) << k.method;
    }
}

TEST(IntegratorCatalogue, ControlFieldsFromTheMethodSettings)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    char name[8];
    const int32_t mode = 0;
    int32_t ierr = 0;

    // A fixed-step method: grid 3 becomes 1, fixed step and order.
    const int32_t euler = 12;
    setMethod(&euler, name, &mode, &ierr, 8);
    c.method.grid = 3;
    c.method.dense = 3;
    c.experiment.MaxFixedStep = 0.01;
    c.experiment.StartTime = 2;
    initIntegratorInfo(&ierr);
    EXPECT_EQ(c.method.grid, 1);
    EXPECT_EQ(c.INFO[2], 0);
    EXPECT_EQ(c.INFO[3], 1);
    EXPECT_EQ(c.INFO[6], 1);
    // For this fixed-step method the step limit comes from the experiment's MaxFixedStep. Method
    // 10 below expects 0.5, its own hmax, although MaxFixedStep was set to 0.01 here.
    EXPECT_EQ(c.maxStep, 0.01);
    EXPECT_EQ(c.maxOrder, 2);
    EXPECT_EQ(c.integratorTime, 2.0);

    // MEXX raises a maximum order of 1 to 2.
    const int32_t mexx = 10;
    setMethod(&mexx, name, &mode, &ierr, 8);
    c.method.grid = 3;
    c.method.ordmax = 1;
    c.method.hmax = 0.5;
    c.method.h0 = 1e-3;
    c.method.jac = 1;
    initIntegratorInfo(&ierr);
    EXPECT_EQ(c.INFO[0], 0);
    EXPECT_EQ(c.INFO[1], 1);
    EXPECT_EQ(c.INFO[2], 1);
    EXPECT_EQ(c.INFO[4], 1);
    EXPECT_EQ(c.INFO[7], 1);
    EXPECT_EQ(c.INFO[8], 1);
    EXPECT_EQ(c.maxOrder, 2);
    EXPECT_EQ(c.maxStep, 0.5);
    EXPECT_EQ(c.initialStep, 1e-3);
}

TEST(IntegratorCatalogue, HdaeEquationCounts)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    ModelLayout& l = modelLayout();
    c.modelKind = 2;
    // Five different counts, so that a wrong one shows in the sum. With f3 at 0 the third count,
    // 1, is left out: 4 + 2 + 3 + 5 = 14.
    const int32_t nf[5] = {4, 2, 1, 3, 5};
    std::memcpy(l.nfDeclared, nf, sizeof nf);
    c.method.f3 = 0;
    c.method.f4 = 1;
    c.method.f5 = 1;
    char name[8];
    const int32_t mexx = 10, mode = 0;
    int32_t ierr = 0;
    setMethod(&mexx, name, &mode, &ierr, 8);
    initIntegratorInfo(&ierr);
    const CatalogueState& s = integrationState().catalogue;
    EXPECT_EQ(s.totalEquations, 4 + 2 + 3 + 5);
    EXPECT_EQ(s.hdaeFlags[0], 1);
    EXPECT_EQ(s.hdaeFlags[1], 1);
    EXPECT_EQ(s.hdaeFlags[2], 0);
    EXPECT_EQ(s.extraCounts[0], 4);
    EXPECT_EQ(s.extraCounts[1], 3);
    EXPECT_EQ(s.extraCounts[2], 5);
}

TEST(IntegratorCatalogue, AllocateAndFreeWork)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    modelLayout().nxDeclared = 3;
    c.nx = 3;
    char name[8];
    const int32_t dassl = 8, mode = 0;
    int32_t ierr = -1;
    setMethod(&dassl, name, &mode, &ierr, 8);
    allocateIntegratorWork(&ierr);
    ASSERT_EQ(ierr, 0);
    // Three states give 20 + 3 integers and 3 * 12 + 40 = 76 doubles, the same pattern as the row
    // of method 8 with two states in the size table.
    EXPECT_EQ(c.LIW, 23);
    EXPECT_EQ(c.LRW, 3 * 12 + 40);
    ASSERT_NE(c.dumIndex, 0);
    ASSERT_NE(c.idumIndex, 0);
    workDoubles(c.dumIndex)[c.LRW - 1] = 1.0; // the whole array is addressable
    workIntegers(c.idumIndex)[c.LIW - 1] = 1;
    // Freeing also puts both indices and the length back to 0, the values that stand for no array.
    freeIntegratorWork();
    EXPECT_EQ(c.dumIndex, 0);
    EXPECT_EQ(c.idumIndex, 0);
    EXPECT_EQ(c.LRW, 0);
    freeIntegratorWork(); // nothing is freed twice
}

TEST(IntegratorCatalogue, PerformanceValues)
{
    MessageCapture capture;
    RuntimeContext& c = *getRuntimeContext();
    char name[8];
    const int32_t dassl = 8, mode = 0;
    int32_t ierr = 0;
    setMethod(&dassl, name, &mode, &ierr, 8);
    c.integratorTime = 1.5;
    c.integratorOrder = 3;
    c.integratorStep = 0.1;
    c.nFEvaluations = 40;
    recordPerformance();
    const CatalogueState& s = integrationState().catalogue;
    EXPECT_EQ(s.performance[0], 1.5);
    EXPECT_EQ(s.performance[1], 3);
    EXPECT_EQ(s.performance[2], 40);
    EXPECT_EQ(s.performance[3], 0.1);
    // The context keeps a running total, but the record holds what was added since the last call:
    // 45 - 40 = 5.
    c.nFEvaluations = 45;
    recordPerformance();
    EXPECT_EQ(s.performance[2], 5);
}

} // namespace
