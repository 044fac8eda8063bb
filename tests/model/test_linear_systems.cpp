// The model's linear systems: the LU / pivoted QR cascade against LAPACK's
// own solvers and condition estimates, minimum-norm solutions and flags,
// the restart at the numerical rank, held factors, equilibration, the
// reports, the reverse-communication entry and the LINPACK entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/arrays/array_ops.h"
#include "model/solvers/lapack_routines.h"
#include "model/solvers/linear_systems.h"
#include "tests/model/model_trap_fixture.h"
#include "tests/model/solver_lines.h"

extern "C" {
void dgesv_(const int32_t* n, const int32_t* nrhs, double* a, const int32_t* lda, int32_t* ipiv, double* b,
            const int32_t* ldb, int32_t* info);
void dgelss_(const int32_t* m, const int32_t* n, const int32_t* nrhs, double* a, const int32_t* lda,
             double* b, const int32_t* ldb, double* s, const double* rcond, int32_t* rank, double* work,
             const int32_t* lwork, int32_t* info);
}

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const double kTol = kLinearSystemTolerance;

// A square system with the work arrays of factorSolveLinearSystem.
struct HeldSystem {
    int32_t n;
    std::vector<double> a; // column-major, leading dimension n
    // Holds the factors between calls, in n * (n + 6) doubles; A itself is left as it was.
    std::vector<double> work;
    // After a solve that went through QR, iw[n] is the rank used, and flags marks with 1 the
    // variables without a unique value.
    std::vector<int32_t> iw, flags;
    // State 0 asks for a new factorisation. A call leaves in it which factors are held, and the
    // next call reuses them, so a test that changes a or wants another path must set it back to 0.
    int32_t state = 0, status = -1;

    explicit HeldSystem(std::vector<std::vector<double>> rows)
        : n(static_cast<int32_t>(rows.size())), a(n * n), work(n * (n + 6)), iw(n + 1), flags(n, -1)
    {
        // The rows are written for reading; the solver wants columns one after another, so row i,
        // column j goes to i + j * n.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j)
                a[i + j * n] = rows[i][j];
    }
    // b comes by value and is returned as the solution, since the solver writes over it. state,
    // status, iw and flags stay in the object for the checks and for the next call.
    std::vector<double> solve(std::vector<double> b, int32_t mode = 0,
                              const LinearSolverOptions* options = nullptr, double tol = kTol,
                              const char* const* names = nullptr)
    {
        const int32_t systemNumber = 7;
        factorSolveLinearSystem(&mode, a.data(), &n, &n, b.data(), &tol, iw.data(), work.data(), flags.data(),
                                &state, &status, &systemNumber, names, options);
        return b;
    }
};

// LAPACK's solution of the square system (dgesv).
std::vector<double> lapackSolve(int32_t n, std::vector<double> a, std::vector<double> b)
{
    std::vector<int32_t> ipiv(n);
    const int32_t one = 1;
    int32_t info = 0;
    // a and b are this function's own copies, so the caller's system survives. info isn't checked:
    // the matrix has to be regular.
    dgesv_(&n, &one, a.data(), &n, ipiv.data(), b.data(), &n, &info);
    return b;
}

// LAPACK's minimum-norm least-squares solution by the SVD (dgelss), with
// the singular values below rcond * the largest dropped.
std::vector<double> lapackMinimumNorm(int32_t n, std::vector<double> a, std::vector<double> b, int32_t* rank)
{
    std::vector<double> s(n), work(10 * n + 100);
    const int32_t one = 1, lwork = static_cast<int32_t>(work.size());
    // The products from randomOfRank have singular values of rounding size where exact ones would
    // be zero; 1e-12 cuts these off, and the caller gets the rank that remains.
    const double rcond = 1e-12;
    int32_t info = 0;
    dgelss_(&n, &n, &one, a.data(), &n, b.data(), &n, s.data(), &rcond, rank, work.data(), &lwork, &info);
    return b;
}

// LAPACK's reciprocal condition estimate of the 1-norm (dgetrf, dgecon).
double lapackRcond(int32_t n, std::vector<double> a)
{
    std::vector<int32_t> ipiv(n), iwork(n);
    std::vector<double> work(4 * n);
    int32_t info = 0;
    // The norm has to be taken before dgetrf_ overwrites a with the factors. The closing 1 is the
    // length of the text argument, which Fortran compilers expect after the others.
    const double anorm = dlange_("1", &n, &n, a.data(), &n, work.data(), 1);
    dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    double rcond = 0;
    dgecon_("1", &n, a.data(), &n, &anorm, &rcond, work.data(), iwork.data(), &info, 1);
    return rcond;
}

// A random n x n matrix of rank r (product of n x r and r x n factors).
std::vector<double> randomOfRank(int32_t n, int32_t r, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> left(n * r), right(r * n), a(n * n, 0.0);
    for (auto& v : left)
        v = u(gen);
    for (auto& v : right)
        v = u(gen);
    // Entry (i, j) sums over the r inner columns, so the rank can't exceed r; random factors reach
    // it in practice, and the held-solver test checks this with the rank from dgelss_.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            for (int32_t k = 0; k < r; ++k)
                a[i + j * n] += left[i + k * n] * right[k + j * r];
    return a;
}

std::vector<double> times(int32_t n, const std::vector<double>& a, const std::vector<double>& x)
{
    std::vector<double> y(n, 0.0);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            y[i] += a[i + j * n] * x[j];
    return y;
}

// The bound mixes absolute and relative error: for an expected 1e10 and tol 1e-12 it allows about
// 0.01, for an expected 0 just 1e-12. A failed size check leaves this helper, not the calling
// test.
void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * (1 + std::fabs(want[i]))) << "component " << i;
}

// Adds the recorder of printed solver messages: texts() gives the lines in order across levels,
// at() those of one level, and clear() starts a new collection within a test.
struct LinearSystemsTest : ModelTrapTest {
    SolverLines lines;
};

// ---- factorSolveLinearSystem ------------------------------------------------

TEST_F(LinearSystemsTest, WellConditionedSystemsAreSolvedByTheLuLikeLapack)
{
    EXPECT_EQ(HeldSystem(std::vector<std::vector<double>>{{2}}).solve({4}), std::vector<double>{2});
    for (int32_t n : {1, 3, 8, 20}) {
        std::mt19937 gen(static_cast<unsigned>(n));
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<std::vector<double>> rows(n, std::vector<double>(n));
        // Adding n makes each diagonal entry at least n - 1, while the others in its row sum to at
        // most n - 1 in size, so the diagonal dominates. With n = 3 it is at least 2, against two
        // entries of at most 1.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j)
                rows[i][j] = u(gen) + (i == j ? n : 0.0);
        HeldSystem s(rows);
        std::vector<double> b(n);
        for (auto& v : b)
            v = u(gen);
        for (int32_t mode : {0, 2}) {
            // Without this the second mode would reuse the factors of the first and test nothing
            // new.
            s.state = 0;
            const std::vector<double> x = s.solve(b, mode);
            EXPECT_EQ(s.status, lsUnique);
            EXPECT_EQ(s.state & lsHeldMask, lsHeldLU);
            EXPECT_EQ(std::count(s.flags.begin(), s.flags.end(), 0), n);
            // s.a serves as the reference after the solve, which works because this path keeps its
            // factors in work and leaves A alone.
            expectNear(x, lapackSolve(n, s.a, b), 1e-12);
        }
    }
    EXPECT_TRUE(lines.texts().empty());
}

TEST_F(LinearSystemsTest, TheLuIsKeptOnlyWhenItsConditionEstimateExceedsTheTolerance)
{
    // diag(1, t): LAPACK's own estimate decides; at or below tol the QR path
    // takes over and, the ratio staying at or above tol, finds full rank.
    for (double t : {kTol / 2, kTol, kTol * (1 + 1e-15), 2 * kTol, 1e-3}) {
        // For t below 1 the reciprocal condition of diag(1, t) is t itself, so the five values lie
        // below, at, just above and clearly above the tolerance. The solution for kTol / 2 isn't
        // checked further down, since it falls short for the LU and for the full rank of the QR
        // alike.
        HeldSystem s({{1, 0}, {0, t}});
        const double rcond = lapackRcond(2, s.a);
        const std::vector<double> x = s.solve({1, t});
        EXPECT_EQ(s.state & lsHeldMask, rcond > kTol ? lsHeldLU : lsHeldQR) << t;
        if (rcond > kTol || t >= kTol) {
            EXPECT_EQ(s.status, lsUnique) << t;
            expectNear(x, {1, 1}, 1e-12);
        }
    }
    // Forbidding the LU goes to QR at once, whatever the condition.
    HeldSystem s({{4, 1}, {1, 3}});
    expectNear(s.solve({1, 2}, lsNoLU), lapackSolve(2, s.a, {1, 2}), 1e-13);
    EXPECT_EQ(s.state, lsHeldQR);
    EXPECT_EQ(s.iw[2], 2);
    EXPECT_EQ(s.status, lsUnique);
}

TEST_F(LinearSystemsTest, ASingularConsistentSystemGetsTheMinimumNormSolutionWithItsFreeVariablesFlagged)
{
    HeldSystem s({{1, 1}, {1, 1}});
    // Both rows say x1 + x2 = 2; the shortest vector on that line is (1, 1). One of the two
    // variables is free, and flags marks the second.
    const std::vector<double> x = s.solve({2, 2});
    expectNear(x, {1, 1}, 1e-14);
    EXPECT_EQ(s.status, lsMinimumNorm);
    EXPECT_THAT(s.flags, ElementsAre(0, 1));
    EXPECT_EQ(s.state, lsHeldQR);
    EXPECT_EQ(s.iw[2], 1);
    EXPECT_TRUE(lines.texts().empty());

    // Random rank-deficient systems against LAPACK's SVD least squares.
    for (auto [n, r] : {std::pair{4, 2}, {6, 5}, {10, 3}, {30, 12}}) {
        HeldSystem h(std::vector<std::vector<double>>(n, std::vector<double>(n)));
        h.a = randomOfRank(n, r, static_cast<unsigned>(10 * n + r));
        std::vector<double> z(n);
        for (int32_t i = 0; i < n; ++i)
            z[i] = std::sin(i + 1.0);
        const std::vector<double> b = times(n, h.a, z);
        for (int32_t mode : {0, 1, 3}) {
            h.state = 0;
            const std::vector<double> got = h.solve(b, mode);
            int32_t rank = 0;
            const std::vector<double> want = lapackMinimumNorm(n, h.a, b, &rank);
            ASSERT_EQ(rank, r);
            EXPECT_EQ(h.status, lsMinimumNorm) << n << " " << r << " mode " << mode;
            EXPECT_EQ(std::count(h.flags.begin(), h.flags.end(), 1), n - r);
            expectNear(got, want, 1e-8);
        }
    }
}

TEST_F(LinearSystemsTest, AnInconsistentSystemReportsEveryLargeResidualComponent)
{
    HeldSystem s({{1, 1}, {1, 1}});
    const std::vector<double> x = s.solve({1, 2});
    // The least-squares answer makes x1 + x2 the mean 1.5, and the shortest such vector is (0.75,
    // 0.75). The residual is b - A x: 1 - 1.5 = -0.5 and 2 - 1.5 = 0.5, the two values printed
    // below.
    expectNear(x, {0.75, 0.75}, 1e-14);
    EXPECT_EQ(s.status, lsInconsistent);
    EXPECT_THAT(s.flags, ElementsAre(0, 1));
    EXPECT_THAT(lines.at(msgPlain), ElementsAre("Residual component 1 of system 7 is -5.000000e-01",
                                                "Residual component 2 of system 7 is 5.000000e-01"));

    // Accepting failures keeps status 1; the messages are still printed.
    lines.clear();
    const LinearSolverOptions accept{0, 0, 1};
    s.state = 0;
    s.solve({1, 2}, 0, &accept);
    EXPECT_EQ(s.status, lsMinimumNorm);
    EXPECT_EQ(lines.at(msgPlain).size(), 2u);
}

TEST_F(LinearSystemsTest, AResidualAboveTolAtAnAcceptedRankBelowTheNumericalRankRestartsOnceAtThatRank)
{
    // Column 2 fails the tol test but not machine precision: k = 1, k_eps = 2.
    // The rank-1 solution (1, 0) leaves residual (0, 1): one restart at rank 2
    // solves exactly, with nothing printed.
    HeldSystem s({{1, 0}, {0, 1e-10}});
    // The tolerance is relative to 1e10 here, so x2 may be off by about 0.01. The pair (1, 1e10)
    // is the exact solution, which rank 1 would miss.
    expectNear(s.solve({1, 1}), {1, 1e10}, 1e-12);
    EXPECT_EQ(s.status, lsUnique);
    EXPECT_EQ(s.state, lsHeldQR);
    EXPECT_EQ(s.iw[2], 2);
    EXPECT_TRUE(lines.texts().empty());

    // With an exactly zero third column k_eps = 2 < n: after the restart the
    // residual of component 3 is reported, and no second restart follows.
    HeldSystem t({{1, 0, 0}, {0, 1e-10, 0}, {0, 0, 0}});
    expectNear(t.solve({1, 1, 1}), {1, 1e10, 0}, 1e-12);
    EXPECT_EQ(t.status, lsInconsistent);
    EXPECT_EQ(t.iw[3], 2);
    EXPECT_THAT(t.flags, ElementsAre(0, 0, 1));
    EXPECT_THAT(lines.at(msgPlain), ElementsAre("Residual component 3 of system 7 is 1.000000e+00"));

    // Held factors at the accepted rank never restart: the residual of
    // the held rank-1 factors is reported.
    lines.clear();
    HeldSystem u({{1, 0}, {0, 1e-10}});
    // The first right-hand side is met exactly by rank 1, so nothing restarts and the rank-1
    // factors are held. They then meet (1, 1), the very system that restarted above when it came
    // with fresh factors; the order of the two solves is the point of this case.
    u.solve({1, 0});
    EXPECT_EQ(u.status, lsMinimumNorm);
    u.solve({1, 1});
    EXPECT_EQ(u.status, lsInconsistent);
    EXPECT_THAT(lines.at(msgPlain), ElementsAre("Residual component 2 of system 7 is 1.000000e+00"));
}

TEST_F(LinearSystemsTest, HeldFactorsSolveANewRightHandSideWithoutANewFactorisation)
{
    // The held solve reads the stored factors only: a caller's A that has
    // changed (against the rules) still gives the solution of the old one.
    for (int32_t mode : {0, 1, 2, 3}) {
        HeldSystem s({{4, 1, 0}, {1, 5, 2}, {0, 2, 6}});
        const std::vector<double> original = s.a;
        s.solve({1, 0, 0}, mode);
        const int32_t state = s.state;
        ASSERT_NE(state, 0);
        // Zeros in A would give rank 0 if it were read or factored again, so a right answer can
        // come from the held factors alone.
        std::fill(s.a.begin(), s.a.end(), 0.0);
        const std::vector<double> x = s.solve({1, 2, 3}, mode);
        EXPECT_EQ(s.state, state);
        expectNear(x, lapackSolve(3, original, {1, 2, 3}), 1e-13);
    }
    // Rank-deficient held QR factors give what a fresh call gives.
    HeldSystem held({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}});
    held.solve({1, 2, 0});
    // The copy takes over the work arrays as well, and its state 0 makes it factor again. Row 2 is
    // twice row 1, so the rank is 2, and (2, 4, 1) is consistent. The results are compared for
    // exact equality, since both go through the same factors and arithmetic.
    HeldSystem fresh = held;
    fresh.state = 0;
    const std::vector<double> b{2, 4, 1};
    const std::vector<double> fromHeld = held.solve(b);
    EXPECT_EQ(fromHeld, fresh.solve(b));
    EXPECT_EQ(held.flags, fresh.flags);
    EXPECT_EQ(held.status, fresh.status);
}

TEST_F(LinearSystemsTest, EquilibrationScalesRowsAndColumnsAndAZeroLineGoesToQrAtOnce)
{
    HeldSystem s({{1e8, 2e8}, {3e-6, 1e-6}});
    const std::vector<double> x = s.solve({5e8, 5e-6}, lsEquilibrate);
    EXPECT_EQ(s.state & lsHeldMask, lsHeldLU);
    EXPECT_NE(s.state & (lsRowsScaled | lsColumnsScaled), 0);
    expectNear(x, lapackSolve(2, s.a, {5e8, 5e-6}), 1e-12);
    // The held scaling is applied to the next right-hand side as well.
    expectNear(s.solve({1, 1}, lsEquilibrate), lapackSolve(2, s.a, {1, 1}), 1e-12);

    HeldSystem zeroRow({{1, 2}, {0, 0}});
    // The remaining equation x1 + 2 x2 = 5 has the shortest solution (1, 2). The state is lsHeldQR
    // alone: no scaling is recorded for this matrix with a zero row.
    expectNear(zeroRow.solve({5, 0}, lsEquilibrate), {1, 2}, 1e-14);
    EXPECT_EQ(zeroRow.state, lsHeldQR);
    EXPECT_EQ(zeroRow.status, lsMinimumNorm);
}

TEST_F(LinearSystemsTest, TheZeroMatrixHasRankZero)
{
    HeldSystem s({{0, 0}, {0, 0}});
    for (int32_t mode : {0, 1, 2, 3}) {
        s.state = 0;
        // With rank 0 the answer is the zero vector and both variables are free. The held solver
        // reports lsMinimumNorm even though b isn't zero, whereas solveLinearSystemOnce below
        // calls the same kind of case inconsistent.
        EXPECT_EQ(s.solve({1, 2}, mode), (std::vector<double>{0, 0}));
        EXPECT_EQ(s.status, lsMinimumNorm);
        EXPECT_THAT(s.flags, ElementsAre(1, 1));
        EXPECT_EQ(s.iw[2], 0);
    }

    std::vector<double> a(4, 0.0), work(4 + 8);
    std::vector<int32_t> flags(2), iw(4);
    const int32_t n = 2;
    int32_t status = -1;
    for (int32_t mode : {0, 1}) {
        std::vector<double> b{0, 0};
        solveLinearSystemOnce(&mode, a.data(), &n, &n, b.data(), &kTol, flags.data(), work.data(), iw.data(),
                              &status);
        EXPECT_EQ(status, lsMinimumNorm);
        EXPECT_THAT(flags, ElementsAre(1, 1));
        b = {0, 1};
        solveLinearSystemOnce(&mode, a.data(), &n, &n, b.data(), &kTol, flags.data(), work.data(), iw.data(),
                              &status);
        EXPECT_EQ(status, lsInconsistent);
    }
}

TEST_F(LinearSystemsTest, NonFiniteRightHandSidesAndSolutionsAreReported)
{
    const double inf = std::numeric_limits<double>::infinity();
    HeldSystem s(std::vector<std::vector<double>>{{2}});
    s.solve({inf});
    // A regular 1 x 1 system still ends as lsInconsistent when the right-hand side is infinite;
    // both the input and the solution it leads to get a line.
    EXPECT_EQ(s.status, lsInconsistent);
    EXPECT_THAT(lines.at(msgPlain),
                ElementsAre("Rhs component 1 of system 7 is inf", "Solution component 1 of system 7 is inf"));

    const std::string longName(150, 'v');
    for (const std::string& name : {std::string("y"), longName}) {
        lines.clear();
        const char* names[] = {name.c_str()};
        s.solve({-inf}, 0, nullptr, kTol, names);
        // Names above 140 characters are cut there and marked: 150 characters become 140 and three
        // dots. With names the solution line changes its form, the line for the right-hand side
        // doesn't.
        const std::string shown = name.size() > 140 ? name.substr(0, 140) + "..." : name;
        EXPECT_THAT(lines.at(msgPlain),
                    ElementsAre("Rhs component 1 of system 7 is -inf", "In system 7 " + shown + " = -inf"));
    }

    lines.clear();
    const LinearSolverOptions accept{0, 0, 1};
    s.solve({inf}, 0, &accept);
    // Accepting gives back the status that goes with the rank: lsUnique for this regular matrix,
    // lsMinimumNorm for the singular one in the inconsistent case above.
    EXPECT_EQ(s.status, lsUnique);
    EXPECT_EQ(lines.at(msgPlain).size(), 2u);
}

// ---- solveLinearSystemWithOptions and its short forms ------------------------

struct Entry {
    int32_t n;
    std::vector<double> a, work;
    std::vector<int32_t> iw;
    int32_t state = 0, errorFlag = -1;
    explicit Entry(std::vector<double> columnMajor, int32_t order)
        : n(order), a(std::move(columnMajor)), work(n * (n + 6)), iw(2 * n + 1)
    {
    }
    // x goes in as the right-hand side and comes back as the solution. System number 3 and time
    // 1.5 are fixed here because they turn up in the expected texts.
    std::vector<double> solve(std::vector<double> x, int32_t printSwitch, int32_t printLevel,
                              const char* const* names = nullptr,
                              const LinearSolverOptions* options = nullptr)
    {
        const int32_t systemNumber = 3, mode = 0;
        const double time = 1.5;
        solveLinearSystemWithOptions(&systemNumber, &mode, a.data(), &n, &n, x.data(), &time, &printSwitch,
                                     &printLevel, work.data(), iw.data(), &state, names, &errorFlag, options);
        return x;
    }
};

TEST_F(LinearSystemsTest, TheMainEntryReportsARankDeficientSystemOnlyAtPrintLevel80WithTheSwitchOn)
{
    // Each pair breaks one condition: the switch off, the level one short of 80, and a switch
    // value other than 1.
    for (auto [printSwitch, printLevel] : {std::pair{0, 100}, {1, 79}, {2, 80}}) {
        Entry e({1, 1, 1, 1}, 2);
        expectNear(e.solve({2, 2}, printSwitch, printLevel), {1, 1}, 1e-14);
        EXPECT_EQ(e.errorFlag, 0);
        EXPECT_TRUE(lines.texts().empty()) << printSwitch << " " << printLevel;
    }
    Entry e({1, 1, 1, 1}, 2);
    e.solve({2, 2}, 1, 80);
    EXPECT_EQ(e.errorFlag, 0);
    EXPECT_THAT(lines.texts(), ElementsAre("... System of equations is singular at Time = 1.5",
                                           "...    Linear system of equations number = 3",
                                           "...    Variables X(i) which cannot be uniquely computed:",
                                           "... 2", "... Simulation continues with minimum norm solution."));
    EXPECT_EQ(lines.at(msgPlain), std::vector<std::string>{"... 2"});

    lines.clear();
    const std::string longName(150, 'n');
    const char* names[] = {"x", longName.c_str()};
    Entry named({1, 1, 1, 1}, 2);
    named.solve({2, 2}, 1, 80, names);
    // With names the report gives the value of the free variable, here 1 from the minimum-norm
    // solution, where the unnamed form gives its number. "x" isn't listed since it isn't flagged,
    // and the long name is cut after 140 characters.
    EXPECT_THAT(lines.texts(), ElementsAre("... System of equations is singular at Time = 1.5",
                                           "...    Linear system of equations number = 3",
                                           "... Variables which cannot be uniquely computed:",
                                           longName.substr(0, 140) + "... = 1",
                                           "... Simulation continues with minimum norm solution."));
}

TEST_F(LinearSystemsTest, TheMainEntryAlwaysReportsAnInconsistentSystemAndSetsTheErrorFlag)
{
    Entry e({1, 1, 1, 1}, 2);
    // Switch and level are both 0, yet the report appears in full: residual lines from the solver
    // first, then the lines of this entry.
    e.solve({1, 2}, 0, 0);
    EXPECT_EQ(e.errorFlag, 1);
    EXPECT_THAT(lines.texts(), ElementsAre("Residual component 1 of system 3 is -5.000000e-01",
                                           "Residual component 2 of system 3 is 5.000000e-01",
                                           "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 1.5",
                                           "...    Linear system of equations number = 3",
                                           "...    Variables X(i) which cannot be uniquely computed:",
                                           "... 2", "... NOT ACCEPTING SINCE TOO LARGE RESDIUAL"));

    lines.clear();
    const LinearSolverOptions accept{0, 0, 1};
    Entry accepted({1, 1, 1, 1}, 2);
    accepted.solve({1, 2}, 0, 0, nullptr, &accept);
    EXPECT_EQ(accepted.errorFlag, 0);
    EXPECT_EQ(lines.texts().size(), 2u);

    // The relaxed tolerance accepts a residual of 1e-6.
    lines.clear();
    const LinearSolverOptions relaxed{1, 0, 0};
    Entry near({1, 1, 1, 1}, 2);
    // The best x1 + x2 is 1 + 1e-6, which leaves -1e-6 and 1e-6 in the two rows. That passes with
    // the first option field set and fails without it, as the strict twin shows.
    near.solve({1, 1 + 2e-6}, 0, 0, nullptr, &relaxed);
    EXPECT_EQ(near.errorFlag, 0);
    Entry strict({1, 1, 1, 1}, 2);
    strict.solve({1, 1 + 2e-6}, 0, 0);
    EXPECT_EQ(strict.errorFlag, 1);
}

TEST_F(LinearSystemsTest, TheShortFormsSolveLikeTheMainEntry)
{
    const std::vector<double> a{4, 1, 1, 3};
    const int32_t n = 2, systemNumber = 1, mode = 3, off = 0;
    const double time = 0;
    std::vector<double> work(n * (n + 6));
    std::vector<int32_t> iw(2 * n + 1);
    int32_t state = 0, errorFlag = -1;
    std::vector<double> x{1, 2};
    solveLinearSystem(&systemNumber, &mode, a.data(), &n, &n, x.data(), &time, &off, &off, work.data(),
                      iw.data(), &state, &errorFlag);
    expectNear(x, lapackSolve(2, a, {1, 2}), 1e-14);
    EXPECT_EQ(errorFlag, 0);
    const char* names[] = {"a", "b"};
    // Back to 0 so that the named form factors the matrix itself; otherwise it would use the
    // factors the first form left in work.
    state = 0;
    x = {1, 2};
    solveLinearSystemNamed(&systemNumber, &mode, a.data(), &n, &n, x.data(), &time, &off, &off, work.data(),
                           iw.data(), &state, names, &errorFlag);
    expectNear(x, lapackSolve(2, a, {1, 2}), 1e-14);
}

// ---- solveLinearSystemOnce, its report and VRDLIN -----------------------------

struct Once {
    int32_t n;
    // No state is kept: the solver takes no held factors, and its QR path overwrites a. An object
    // is therefore good for one solve unless a is filled again.
    std::vector<double> a, work;
    std::vector<int32_t> flags, iw;
    int32_t status = -1;
    Once(std::vector<double> columnMajor, int32_t order)
        : n(order), a(std::move(columnMajor)), work(n * n + 4 * n), flags(n, -1), iw(2 * n)
    {
    }
    std::vector<double> solve(std::vector<double> b, int32_t mode)
    {
        solveLinearSystemOnce(&mode, a.data(), &n, &n, b.data(), &kTol, flags.data(), work.data(), iw.data(),
                              &status);
        return b;
    }
};

TEST_F(LinearSystemsTest, TheOnceSolverFollowsTheSameCascadeWithoutHeldFactors)
{
    const std::vector<double> a{4, 1, 1, 3};
    for (int32_t mode : {0, 1}) {
        Once s(a, 2);
        expectNear(s.solve({1, 2}, mode), lapackSolve(2, a, {1, 2}), 1e-14);
        EXPECT_EQ(s.status, lsUnique);
        // Mode 0 ends with the LU here and leaves A as given; mode 1 goes to QR, which writes its
        // factors over A.
        EXPECT_EQ(s.a == a, mode == 0) << "only the QR path factors A in place";
    }
    Once singular({1, 1, 1, 1}, 2);
    expectNear(singular.solve({2, 2}, 0), {1, 1}, 1e-14);
    EXPECT_EQ(singular.status, lsMinimumNorm);
    EXPECT_THAT(singular.flags, ElementsAre(0, 1));

    Once inconsistent({1, 1, 1, 1}, 2);
    inconsistent.solve({1, 2}, 0);
    EXPECT_EQ(inconsistent.status, lsInconsistent);

    // The modes -1 and 2 leave b as it was and report lsUnique, even for this zero matrix: no
    // solve takes place.
    for (int32_t mode : {-1, 2}) {
        Once other({0, 0, 0, 0}, 2);
        EXPECT_EQ(other.solve({5, 6}, mode), (std::vector<double>{5, 6}));
        EXPECT_EQ(other.status, lsUnique);
    }

    for (auto [n, r] : {std::pair{5, 3}, {12, 7}}) {
        const std::vector<double> m = randomOfRank(n, r, 99u + n);
        std::vector<double> z(n, 1.0);
        const std::vector<double> b = times(n, m, z);
        Once s(m, n);
        int32_t rank = 0;
        expectNear(s.solve(b, 0), lapackMinimumNorm(n, m, b, &rank), 1e-8);
        EXPECT_EQ(s.status, lsMinimumNorm);
        EXPECT_EQ(std::count(s.flags.begin(), s.flags.end(), 1), n - r);
    }
}

TEST_F(LinearSystemsTest, TheReportedOnceSolverPrintsItsReportsUnderTheirConditions)
{
    const int32_t n = 2, systemNumber = 4, mode = 0;
    const double time = 2.5;
    std::vector<double> work(n * n + 4 * n);
    std::vector<int32_t> iw(3 * n);
    int32_t errorFlag = -1;
    const auto run = [&](std::vector<double> b, int32_t printSwitch, int32_t flagWord) {
        // Built anew for each run, since the QR path overwrites the matrix and the next run would
        // otherwise start from factors.
        std::vector<double> a{1, 1, 1, 1};
        solveLinearSystemOnceReported(&systemNumber, &mode, a.data(), &n, &n, b.data(), &time, &printSwitch,
                                      &flagWord, work.data(), iw.data(), &errorFlag);
        return b;
    };
    // 0x0fff is one below 0x1000, so the switch alone isn't enough; the next run has the flag word
    // and no switch.
    run({2, 2}, 1, 0x0fff);
    run({2, 2}, 0, 0x1000);
    EXPECT_TRUE(lines.texts().empty());
    expectNear(run({2, 2}, 1, 0x1000), {1, 1}, 1e-14);
    EXPECT_EQ(errorFlag, 0);
    EXPECT_THAT(lines.at(msgWarning),
                ElementsAre("... System of equations is singular at Time = 2.5",
                            "...    Linear system of equations number = 4",
                            "...    Variables X(i) which cannot be uniquely computed:", "... 2",
                            "... Simulation continues with minimum norm solution."));
    lines.clear();
    run({1, 2}, 0, 0);
    EXPECT_EQ(errorFlag, 1);
    EXPECT_THAT(lines.at(msgWarning), ElementsAre(" ", "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 2.5",
                                                  "   linear system of equations number = 4", " "));
}

TEST_F(LinearSystemsTest, VrdlinBuildsTheMatrixFromResidualsInNPlusTwoCalls)
{
    // r(x) = A x - b for A = ((2, 1), (1, 3)), b = (3, 5): x = (0.8, 1.4).
    const auto residual = [](const double* x, double* r) {
        r[0] = 2 * x[0] + x[1] - 3;
        r[1] = x[0] + 3 * x[1] - 5;
    };
    const int32_t n = 2, printSwitch = 0, flagWord = 0, systemNumber = 9;
    const double time = 0;
    std::vector<double> x(n, 7.0), r(n, 0.0), a(n * n), work(n * n + 5 * n);
    std::vector<int32_t> iw(3 * n);
    int32_t invRev = -1, errorFlag = -1;
    std::vector<int32_t> sequence;
    std::vector<std::vector<double>> asked;
    // The routine asks for residuals by returning with x set and invRev not 0; the caller fills r
    // and calls again. The limit of 10 calls ends the loop if 0 never comes.
    for (int32_t call = 0; call < 10 && (call == 0 || invRev != 0); ++call) {
        VRDLIN(&invRev, &n, x.data(), r.data(), a.data(), &n, work.data(), iw.data(), &time, &printSwitch,
               &flagWord, &systemNumber, &errorFlag);
        sequence.push_back(invRev);
        asked.push_back(x);
        residual(x.data(), r.data());
    }
    // The first request gives r(0) = -b = (-3, -5). At (1, 0) r is (-1, -4), and the difference
    // (2, 1) is column 1; at (0, 1) it is (-2, -2), which gives (1, 3). The fourth call solves and
    // returns 0.
    EXPECT_THAT(sequence, ElementsAre(1, 3, 3, 0));
    EXPECT_THAT(asked[0], ElementsAre(0, 0));
    EXPECT_THAT(asked[1], ElementsAre(1, 0));
    EXPECT_THAT(asked[2], ElementsAre(0, 1));
    expectNear(asked[3], {0.8, 1.4}, 1e-14);
    EXPECT_EQ(errorFlag, 0);

    // An inconsistent system: the solution vector is stored, the flag set.
    const auto bad = [](const double* x, double* r) {
        r[0] = x[0] + x[1] - 1;
        r[1] = x[0] + x[1] - 2;
    };
    invRev = -1;
    for (int32_t call = 0; call < 10 && (call == 0 || invRev != 0); ++call) {
        VRDLIN(&invRev, &n, x.data(), r.data(), a.data(), &n, work.data(), iw.data(), &time, &printSwitch,
               &flagWord, &systemNumber, &errorFlag);
        bad(x.data(), r.data());
    }
    EXPECT_EQ(errorFlag, 1);
    EXPECT_THAT(lines.at(msgWarning),
                ::testing::Contains("LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 0"));

    lines.clear();
    // A run ends with 0, and VRDLIN hands out 1 and 3 itself, so 0, 2 and 4 aren't valid on entry.
    // It answers with invRev 0, which also ends a caller's loop, and the error flag tells this
    // from a finished solve.
    for (int32_t wrong : {0, 2, 4}) {
        invRev = wrong;
        VRDLIN(&invRev, &n, x.data(), r.data(), a.data(), &n, work.data(), iw.data(), &time, &printSwitch,
               &flagWord, &systemNumber, &errorFlag);
        EXPECT_EQ(invRev, 0);
        EXPECT_EQ(errorFlag, 1);
    }
    EXPECT_THAT(lines.at(msgWarning), ElementsAre("... Wrong input argument of VRDLIN, InvRev = 0",
                                                  "... Wrong input argument of VRDLIN, InvRev = 2",
                                                  "... Wrong input argument of VRDLIN, InvRev = 4"));
}

// ---- the LINPACK entry ---------------------------------------------------------

TEST_F(LinearSystemsTest, DgecoEstimatesTheConditionFromAbove)
{
    // rcond = ynorm / anorm with ynorm <= ||A^-1||: never below the true
    // reciprocal condition number, and close to LAPACK's estimate.
    for (int32_t n : {1, 2, 5, 12}) {
        std::mt19937 gen(static_cast<unsigned>(n) + 3);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<double> a(n * n);
        for (auto& v : a)
            v = u(gen);
        // The exact 1-norm condition from the inverse of LAPACK's dgesv.
        std::vector<double> inverse(n * n, 0.0);
        double normA = 0, normInverse = 0;
        for (int32_t j = 0; j < n; ++j) {
            std::vector<double> e(n, 0.0);
            e[j] = 1;
            // Solving for the unit vector e_j gives column j of the inverse; the largest absolute
            // column sum of each matrix is its 1-norm.
            const std::vector<double> column = lapackSolve(n, a, e);
            double sa = 0, si = 0;
            for (int32_t i = 0; i < n; ++i) {
                sa += std::fabs(a[i + j * n]);
                si += std::fabs(column[i]);
            }
            normA = std::max(normA, sa);
            normInverse = std::max(normInverse, si);
        }
        const double exact = 1 / (normA * normInverse);
        const double lapack = lapackRcond(n, a);
        std::vector<double> factored = a, z(n);
        std::vector<int32_t> ipvt(n);
        double rcond = -1;
        dgeco_(factored.data(), &n, &n, ipvt.data(), &rcond, z.data());
        // The estimate may be too optimistic but not below the exact value, apart from rounding;
        // up to 10 times the exact one is let through.
        EXPECT_GE(rcond, exact * (1 - 1e-12)) << n;
        EXPECT_LE(rcond, 10 * exact) << n;
        EXPECT_NEAR(rcond / lapack, 1.0, 0.9) << n;
    }
    std::vector<double> zero(4, 0.0), z(2);
    std::vector<int32_t> ipvt(2);
    const int32_t n = 2;
    double rcond = -1;
    dgeco_(zero.data(), &n, &n, ipvt.data(), &rcond, z.data());
    // An estimate formed as 0 / 0 would be NaN and fail this comparison; the zero matrix has to
    // give exactly 0.
    EXPECT_EQ(rcond, 0.0);
}

TEST_F(LinearSystemsTest, TheLinpackEntryRefusesASingularMatrixAndSolvesARegularOne)
{
    const int32_t n = 2;
    std::vector<double> z(n);
    std::vector<int32_t> ipvt(n);
    int32_t errorFlag = -1;
    // Column-major, this is a matrix whose second column is zero. It is refused before the solve,
    // so b must still hold (1, 1).
    std::vector<double> singular{1, 2, 0, 0}, b{1, 1};
    solveLinearSystemLinpack(singular.data(), &n, &n, b.data(), z.data(), ipvt.data(), &errorFlag);
    EXPECT_EQ(errorFlag, 1);
    EXPECT_THAT(b, ElementsAre(1, 1));
    EXPECT_THAT(lines.at(msgWarning),
                ElementsAre("--- Error in Verdal model:", "---    System of equations is singular.",
                            "---   Condition number = 0"));
    const std::vector<double> a{4, 1, 1, 3};
    std::vector<double> regular = a;
    b = {1, 2};
    solveLinearSystemLinpack(regular.data(), &n, &n, b.data(), z.data(), ipvt.data(), &errorFlag);
    EXPECT_EQ(errorFlag, 0);
    expectNear(b, lapackSolve(2, a, {1, 2}), 1e-14);
}

TEST_F(LinearSystemsTest, FloorToIntegerRoundsDownAndRefusesValuesOutsideTheIntegerRange)
{
    EXPECT_EQ(floorToInteger(-0.5), -1);
    EXPECT_EQ(floorToInteger(2.0), 2);
    // The range applies to the floored value: 2147483647.9 rounds down to the largest int32_t and
    // passes, while -2147483648.5 becomes -2147483649 and is refused.
    EXPECT_EQ(floorToInteger(2147483647.9), 2147483647);
    EXPECT_EQ(floorToInteger(-2147483648.0), std::numeric_limits<int32_t>::min());
    for (double bad : {2147483648.0, -2147483648.5, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THAT(lines.raised([&] { floorToInteger(bad); }),
                    HasSubstr("Real value out of the range of Integer"))
            << bad;
}

} // namespace
