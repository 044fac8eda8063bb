// The model's nonlinear system entries with their reports under each flag,
// the listing of named values, the matrix clearing and the relation
// trackers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "model/solvers/nonlinear_entries.h"
#include "model/solvers/nonlinear_solver.h"
#include "simrun/model_interface.h"
#include "tests/simrun/message_capture.h"

namespace {

// Each test drives the nonlinear-system entries or their logging helpers directly and compares the
// text caught by a MessageCapture, along with returned codes and counters, with fixed
// expectations. The solve tests share ScalarSolve, which plays the calling model: it answers
// residual requests until the entry signals the end, then leaves x, info, the failure flag and the
// counters for the test to inspect. The remaining tests call the report, listing, matrix and
// relation helpers with hand-picked values and need no solve. The capture has to exist before the
// calls whose text is checked.
bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Solves f(x) = 0 for one unknown through the main entry by differences.
struct ScalarSolve {
    // The work arrays are sized for one unknown, matching the n = 1 that run passes, so a larger
    // system would need both lengths changed.
    std::vector<double> work = std::vector<double>(static_cast<size_t>(nonlinearWorkLength(1)));
    std::vector<int32_t> iwork = std::vector<int32_t>(static_cast<size_t>(nonlinearIworkLength(1)));
    int32_t residuals[2] = {0, 0}, jacobians[2] = {0, 0};
    int32_t failed = 0, info = -1;
    double x = 1;

    // Must keep returning void, because FAIL() expands to a plain return. The counters, failed and
    // x are members, so a second run on the same object would start from the previous x and
    // counts.
    template <class F> void run(F f, int32_t flags, int32_t system = 1)
    {
        NonlinearSystemContext c;
        c.time = 0.25;
        c.system = system;
        c.residualCounts = residuals;
        c.jacobianCounts = jacobians;
        c.nSystems = 2;
        c.flags = flags;
        c.failed = &failed;
        static const char* const names[] = {"x"};
        c.names = names;
        int32_t ido = -1;
        const int32_t type = 2, n = 1, workLength = static_cast<int32_t>(work.size());
        const double tol = 1e-10;
        double fvec = 0, fjac = 0;
        // The cap turns a solver that keeps asking for evaluations into a test failure instead of
        // a hang.
        for (int guard = 0; guard < 10000; ++guard) {
            solveNonlinearSystem(&ido, &type, &n, &x, &fvec, &fjac, &tol, &tol, &info, work.data(),
                                 &workLength, iwork.data(), &c);
            // A positive ido is a request for residuals at the current x; zero or below ends the
            // solve. With type 2 the derivatives come from differences of fvec, so fjac is passed
            // but not filled here.
            if (ido <= 0)
                return;
            fvec = f(x);
        }
        FAIL() << "the solve did not end";
    }
};

} // namespace

TEST(NonlinearEntries, SolutionReportedAndEvaluationsCounted)
{
    MessageCapture cap;
    ScalarSolve s;
    s.run([](double x) { return x * x - 4; }, neReportSolve);
    EXPECT_EQ(s.info, 1);
    EXPECT_NEAR(s.x, 2.0, 1e-8);
    EXPECT_EQ(s.failed, 0);
    // System 1 counts in element 0; element 1 belongs to system 2 and must stay untouched.
    EXPECT_GT(s.residuals[0], 1);
    EXPECT_EQ(s.residuals[1], 0);
    const std::string m = cap.messages();
    EXPECT_TRUE(
        has(m, "\nSolving nonlinear system of equations number = 1\n        iteratively at Time = 0.25\n"))
        << m;
    EXPECT_TRUE(has(m, "  Solution: Infinity-norm of residue = ")) << m;
    EXPECT_TRUE(has(m, "            Acc. number of residue calculations: ")) << m;
    EXPECT_TRUE(has(m, "\nx = 2\nResidual:\n")) << m;
}

TEST(NonlinearEntries, FailureReportedUnlessQuiet)
{
    // x * x + 1 has no real root, so each solve fails and only the flags vary. The last case shows
    // that neReportSolve brings the failure text back even when neQuiet is set.
    struct Case {
        int32_t flags;
        bool reported;
    } cases[] = {{0, true}, {neQuiet, false}, {neQuiet | neReportSolve, true}};
    for (const Case& c : cases) {
        MessageCapture cap;
        ScalarSolve s;
        s.run([](double x) { return x * x + 1; }, c.flags);
        EXPECT_NE(s.info, 1);
        EXPECT_EQ(s.failed, 1) << c.flags;
        // Both streams are joined so the check does not depend on which one carries the text.
        const std::string e = cap.errors() + cap.messages();
        EXPECT_EQ(has(e, "ERROR: Failed to solve non-linear system using Newton solver."), c.reported) << e;
        if (c.reported) {
            EXPECT_TRUE(has(e, "   Nonlinear system of equations number = 1")) << e;
            EXPECT_TRUE(has(e, "   Last values of solution vector:")) << e;
            EXPECT_TRUE(has(e, "   Last values of residual vector:")) << e;
        }
    }
}

TEST(NonlinearEntries, CountersOnlyForSystemsWithinTheArrays)
{
    MessageCapture cap;
    ScalarSolve s;
    // System number 3 lies beyond nSystems = 2, so the solve must succeed without counting into
    // either array.
    s.run([](double x) { return x - 3; }, 0, 3);
    EXPECT_EQ(s.info, 1);
    EXPECT_EQ(s.residuals[0] + s.residuals[1], 0);
}

TEST(NonlinearEntries, FailureReportTexts)
{
    // The call limit in the text depends on n and type: for n = 2 it is 200 * (2 + 1) = 600 with
    // type 2 and 100 * (2 + 1) = 300 with type 1. Residuals that are all DBL_MAX mean that nothing
    // could be evaluated, so the vector and its norm must be left out.
    struct Case {
        int32_t info, n, type;
        std::vector<double> residuals;
        std::vector<std::string> present, absent;
    } cases[] = {
        {2, 2, 2, {1, 2}, {"the maximum allowed number of function calls= 600"}, {}},
        {2, 2, 1, {1, 2}, {"the maximum allowed number of function calls= 300"}, {}},
        {0, 1, 2, {1}, {"   Improper input parameters (wrong initialization)"}, {}},
        {3, 1, 2, {1}, {"   The tolerance of 0.001", "   is too small. No further improvement"}, {}},
        {4, 1, 2, {1}, {"   Iteration is not making good progress."}, {}},
        {7, 1, 2, {1}, {"   Argument INFO = 7", "   of solver VrdNL is wrong."}, {}},
        {4,
         2,
         2,
         {DBL_MAX, DBL_MAX},
         {"   Failed to evaluate any residual. Try to give better start-values."},
         {"Last values of residual vector", "Infinity-norm"}},
    };
    for (const Case& c : cases) {
        MessageCapture cap;
        const std::vector<double> x(static_cast<size_t>(c.n), 1.0);
        const int32_t residuals[1] = {5}, jacobians[1] = {2};
        nonlinearFailureReport(1.5, 1, c.info, c.n, c.type, 1e-3, x.data(), c.residuals.data(), residuals,
                               jacobians, 1, nullptr);
        const std::string e = cap.errors() + cap.messages();
        for (const std::string& p : c.present)
            EXPECT_TRUE(has(e, p)) << p << "\n" << e;
        for (const std::string& p : c.absent)
            EXPECT_FALSE(has(e, p)) << p << "\n" << e;
        EXPECT_TRUE(has(e, "   Accumulated number of residue       calc.: 5")) << e;
        EXPECT_TRUE(has(e, "   Accumulated number of symbolic Jacobian calc.: 2")) << e;
    }
}

TEST(NamedValues, LongNamesCutAndUnnamedValuesAsOneVector)
{
    MessageCapture cap;
    // Ten characters over the 140 that are kept, so the cut and the added "..." both show.
    const std::string longName(150, 'a');
    const char* names[] = {longName.c_str(), "b"};
    const double values[] = {1.5, -2};
    printNamedValues(2, values, names);
    printNamedValues(2, values, nullptr);
    EXPECT_EQ(cap.messages(), std::string(140, 'a') + "... = 1.5\nb = -2\n{ 1.5, -2 }\n");
}

TEST(ModelMatrix, ClearedOrRefusedWhenTooSmall)
{
    MessageCapture cap;
    std::vector<double> m(9, 7.0), v(3, 7.0);
    int32_t error = -1;
    // The 3 x 3 storage is column-major, so clearing the leading 2 x 2 block zeroes elements 0, 1,
    // 3 and 4 and leaves the third row and column at 7. A size of 4 exceeds maxMat and must give
    // error 1.
    const int32_t maxMat = 3, n = 2, big = 4;
    clearModelMatrix(m.data(), &maxMat, &n, v.data(), &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(m, (std::vector<double>{0, 0, 7, 0, 0, 7, 7, 7, 7}));
    EXPECT_EQ(v, (std::vector<double>{0, 0, 7}));
    clearModelMatrix(m.data(), &maxMat, &big, v.data(), &error);
    EXPECT_EQ(error, 1);
    EXPECT_TRUE(
        has(cap.errors() + cap.messages(), "--- Too large matrix. MaxMat in qxmodel needs to be increased."));
}

TEST(RelationTrackers, ChangesFlaggedAndLogged)
{
    MessageCapture cap;
    int32_t truth = 0, changed = 0;
    double epsilon = 0, indicator = 0;
    // x < 0 with x = -1 outside initialisation: becomes true.
    logRelation("x < 0", "x", &truth, &epsilon, &indicator, 1e-10, -1, 0, neLogEvents, &changed, 1, 0, 0);
    EXPECT_EQ(truth, 1);
    EXPECT_EQ(changed, 1);
    // Reset by hand, so that a 1 afterwards could come only from the next call.
    changed = 0;
    logRelation("x < 0", "x", &truth, &epsilon, &indicator, 1e-10, -2, 0, neLogEvents, &changed, 1, 0, 0);
    EXPECT_EQ(changed, 0) << "unchanged";
    // During initialisation no change is flagged.
    logRelation("x < 0", "x", &truth, &epsilon, &indicator, 1e-10, 3, 1, neLogEvents, &changed, 1, 0, 0);
    EXPECT_EQ(truth, 0);
    EXPECT_EQ(changed, 0);

    int32_t sign = 0;
    double upper = 0, lower = 0;
    // The sign is stored as -1, while the two thresholds become plus and minus the given 1e-6. The
    // logged text shows the value -0.5, not the sign.
    logRelationSign("s", &sign, &upper, &lower, -0.5, 0, neLogEvents, 1e-6, &changed);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(upper, 1e-6);
    EXPECT_EQ(lower, -1e-6);

    double stored = 1, out = 0;
    changed = 0;
    // floor(2.7) = 2 differs from the stored 1, so the new value is stored and the change flagged;
    // the log also gives the unrounded 2.7.
    logRounded(
        "n", [](double v) { return std::floor(v); }, 2.7, &stored, &out, 0, neLogEvents, &changed);
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(changed, 1);

    changed = 0;
    logBooleanChange("b", 0, 1, neLogEvents, &changed);
    EXPECT_EQ(changed, 1);
    const std::string m = cap.messages();
    EXPECT_TRUE(has(m, "Expression x < 0 became true ( x = -1 )\n")) << m;
    EXPECT_TRUE(has(m, "Expression s became -0.5 ( < 0).\n")) << m;
    EXPECT_TRUE(has(m, "Expression n became 2 ( unrounded = 2.7 )\n")) << m;
    EXPECT_TRUE(has(m, "Variable b changed to true.\n")) << m;
}
