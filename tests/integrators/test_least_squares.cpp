// Constrained linear least squares: the kernels, non-negative least squares
// against its optimality conditions, the least-distance problems and the
// quadratic subproblem on problems with known solutions, and the error
// numbers each routine reports.
#include "integrators/optim/least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/integrators/recorded_services.h"

namespace {

// Column-major matrix from rows.
std::vector<double> columnMajor(const std::vector<std::vector<double>>& rows, int32_t ld = 0)
{
    // The column count is taken from the first row, so the rows must have equal length. No rows at
    // all gives n = 0 and an empty vector; callers that have no matrix therefore build their own
    // filler.
    const size_t m = rows.size(), n = rows.empty() ? 0 : rows[0].size();
    // ld = 0 means tightly packed. An explicit ld must be at least m, or the columns would
    // overlap; rows beyond m stay 0. Rows {1, 2}, {3, 4} with ld = 2 are stored as 1, 3, 2, 4.
    if (ld == 0)
        ld = static_cast<int32_t>(m);
    std::vector<double> a(static_cast<size_t>(ld) * n, 0.0);
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j)
            a[j * ld + i] = rows[i][j];
    return a;
}

// The recorded services are cleared on both sides of each test, so an error number read through
// lastError() comes from the test itself. A test that expects the same number twice must clear
// them again in between.
class LeastSquares : public ::testing::Test {
protected:
    void SetUp() override { integrator_test::clearServices(); }
    void TearDown() override { integrator_test::clearServices(); }
    static int32_t lastError() { return integrator_test::optimizerError(); }
    static std::string lastText() { return integrator_test::optimizerText(); }
};

// sig is the length of (a, b) and never negative; the signs go into c = a/sig and s = b/sig. For
// (-3, 4) that is c = -0.6, s = 0.8, and applying the rotation gives 1.8 + 3.2 = 5 in x and 0 in
// y. The pair (0, 0) has no direction and takes c = 0, s = 1 by convention.
TEST_F(LeastSquares, GivensRotationCases)
{
    struct Case {
        double a, b, c, s, sig;
    };
    const Case cases[] = {
        {3, 4, 0.6, 0.8, 5},   {4, 3, 0.8, 0.6, 5}, {-3, 4, -0.6, 0.8, 5},
        {4, -3, 0.8, -0.6, 5}, {0, 0, 0, 1, 0},     {1, 1, M_SQRT1_2, M_SQRT1_2, M_SQRT2},
        {-2, 0, -1, 0, 2},
    };
    for (const Case& k : cases) {
        double c, s, sig;
        givens_construct(&k.a, &k.b, &c, &s, &sig);
        EXPECT_NEAR(c, k.c, 1e-15) << k.a << "," << k.b;
        EXPECT_NEAR(s, k.s, 1e-15) << k.a << "," << k.b;
        EXPECT_NEAR(sig, k.sig, 1e-15) << k.a << "," << k.b;
        double x = k.a, y = k.b;
        givens_apply(&c, &s, &x, &y);
        EXPECT_NEAR(x, k.sig, 1e-14);
        EXPECT_NEAR(y, 0.0, 1e-14);
    }
    double a = 3.0, b = 4.0, c, s;
    // Input and output share storage here, so a must have been read before sig is stored. Only the
    // length is checked in this step, not c and s.
    givens_construct(&a, &b, &c, &s, &a); // sig written over a
    EXPECT_DOUBLE_EQ(a, 5.0);
}

TEST_F(LeastSquares, HouseholderReflectsOntoThePivot)
{
    // u = (0, 3, 4) with pivot 2: the transformation maps (3, 4) to (-5, 0)
    // and is applied the same way to other vectors later (mode 2).
    std::vector<double> u = {7.0, 3.0, 4.0};
    std::vector<double> c = {1.0, 3.0, 4.0, 2.0, 0.0, 1.0}; // two vectors, 3 apart
    const int32_t mode1 = 1, mode2 = 2, lp = 2, l1 = 3, m = 3, one = 1, three = 3, two = 2, zero = 0;
    // Receives the pivot component of the reflection vector: the old pivot minus the new one, 3 -
    // (-5) = 8. Together with u[2] it defines the transformation, so mode 2 needs both u and up as
    // mode 1 left them.
    double up = 0.0;
    // The last argument is the number of vectors in c to transform. With zero, this call only
    // builds the reflection; had it also transformed c, the second call would have reflected (-5,
    // 0) back to (3, 4).
    householder_step(&mode1, &lp, &l1, &m, u.data(), &one, &up, c.data(), &one, &three, &zero);
    EXPECT_DOUBLE_EQ(u[1], -5.0);
    EXPECT_DOUBLE_EQ(up, 8.0);
    EXPECT_EQ(u[0], 7.0);
    householder_step(&mode2, &lp, &l1, &m, u.data(), &one, &up, c.data(), &one, &three, &two);
    EXPECT_NEAR(c[0], 1.0, 1e-15); // outside the transformation
    EXPECT_NEAR(c[1], -5.0, 1e-14);
    EXPECT_NEAR(c[2], 0.0, 1e-14);
    // The second vector's (0, 1) is reflected along (8, 4): its product with that is 4, and 2 * 4
    // / 80 = 0.1, which leaves (-0.8, 0.6), again of length 1.
    EXPECT_NEAR(std::hypot(c[4], c[5]), 1.0, 1e-14); // lengths kept
    // Pivot not before l1, or l1 beyond m: nothing happens.
    std::vector<double> keep = u;
    const int32_t bad = 3, l4 = 4;
    householder_step(&mode1, &bad, &l1, &m, u.data(), &one, &up, c.data(), &one, &three, &zero);
    householder_step(&mode1, &lp, &l4, &m, u.data(), &one, &up, c.data(), &one, &three, &zero);
    EXPECT_EQ(u, keep);
}

TEST_F(LeastSquares, NnlsIdentityWithANegativeTarget)
{
    // With the identity as matrix the answer is b with its negative part cut off: x = (1, 0),
    // residual (0, -1), norm 1. x starts at -9 so that both entries must be written by the
    // routine. w is the gradient A'(b - Ax), negative for the variable held at zero.
    std::vector<double> a = {1, 0, 0, 1}, b = {1, -1}, x(2, -9), w(2), z(2);
    std::vector<int32_t> index(2);
    const int32_t m = 2, n = 2;
    double rnorm = -1;
    EXPECT_EQ(RPNNLS(a.data(), &m, &m, &n, b.data(), x.data(), &rnorm, w.data(), z.data(), index.data()), 0);
    EXPECT_DOUBLE_EQ(x[0], 1.0);
    EXPECT_DOUBLE_EQ(x[1], 0.0);
    EXPECT_DOUBLE_EQ(rnorm, 1.0);
    EXPECT_LT(w[1], 0.0);
    // The index list holds 1-based variable numbers.
    EXPECT_EQ(index[0], 1); // passive set first
}

// No solution is listed for these problems. The problem is convex, so any x >= 0 whose gradient
// A'(b - Ax) is zero where x > 0 and not positive where x = 0 is a minimiser, and checking those
// conditions is enough.
TEST_F(LeastSquares, NnlsSatisfiesItsOptimalityConditions)
{
    // The columns of the last matrix differ by only 1e-4 in two rows, which makes them nearly
    // dependent.
    const std::vector<std::vector<std::vector<double>>> matrices = {
        {{1, 2, 0}, {0, 1, 1}, {1, 0, 1}, {2, 1, 1}},
        {{0.5, -1, 2, 1}, {1, 1, -1, 0}, {-2, 0.3, 1, 1}, {1, -1, -1, 2}, {0, 2, 1, -1}},
        {{1, 1}, {1, 1.0001}, {1, 0.9999}},
    };
    const std::vector<std::vector<double>> targets = {
        {1, -2, 3, 0.5},
        {-1, 2, 0.5, -3, 1},
        {2, 2, 2.1},
    };
    for (size_t t = 0; t < matrices.size(); ++t) {
        const auto& rows = matrices[t];
        const int32_t m = static_cast<int32_t>(rows.size()), n = static_cast<int32_t>(rows[0].size());
        // The routine works on copies, as it may overwrite its matrix and right-hand side; the
        // checks go back to rows and targets.
        std::vector<double> a = columnMajor(rows), b = targets[t], x(n), w(n), z(m);
        std::vector<int32_t> index(n);
        double rnorm;
        ASSERT_EQ(RPNNLS(a.data(), &m, &m, &n, b.data(), x.data(), &rnorm, w.data(), z.data(), index.data()),
                  0);
        // Residual and gradient from the original data.
        std::vector<double> res(m);
        for (int32_t i = 0; i < m; ++i) {
            res[i] = targets[t][i];
            for (int32_t j = 0; j < n; ++j)
                res[i] -= rows[i][j] * x[j];
        }
        EXPECT_NEAR(rnorm, std::sqrt([&] {
                        double s = 0;
                        for (double r : res)
                            s += r * r;
                        return s;
                    }()),
                    1e-10);
        for (int32_t j = 0; j < n; ++j) {
            double grad = 0.0; // A'(b - Ax)
            for (int32_t i = 0; i < m; ++i)
                grad += rows[i][j] * res[i];
            EXPECT_GE(x[j], 0.0);
            // The comparison with zero is exact on purpose: a variable left at a tiny positive
            // value would count as free and have to meet the stricter condition of a zero
            // gradient.
            if (x[j] > 0.0)
                EXPECT_NEAR(grad, 0.0, 1e-9) << "case " << t << " x" << j + 1;
            else
                EXPECT_LE(grad, 1e-9) << "case " << t << " x" << j + 1;
        }
    }
}

TEST_F(LeastSquares, NnlsDimensionErrorLeavesXAlone)
{
    std::vector<double> a(4, 1.0), b(2, 1.0), x = {5.0, 6.0}, w(2), z(2);
    std::vector<int32_t> index(2);
    double rnorm = 0;
    const int32_t mda = 2, zero = 0, two = 2;
    EXPECT_EQ(
        RPNNLS(a.data(), &mda, &zero, &two, b.data(), x.data(), &rnorm, w.data(), z.data(), index.data()), 1);
    EXPECT_EQ(x, (std::vector<double>{5.0, 6.0}));
    EXPECT_EQ(lastError(), 12);
    EXPECT_EQ(lastText(), "Dimension error: M.le.0 or N.le.0");
    // Only the status is checked for N = 0, since the recorded number is still 12 from the call
    // before and would prove nothing.
    EXPECT_EQ(
        RPNNLS(a.data(), &mda, &two, &zero, b.data(), x.data(), &rnorm, w.data(), z.data(), index.data()), 1);
}

struct LdpiRun {
    int32_t status;
    std::vector<double> x, w;
    double xnorm;
};

// Minimises |x| subject to G x >= h, one row of G per constraint. x is preset to -7 and the norm
// to -1, so an expected zero in them shows that the routine wrote it.
LdpiRun ldpi(const std::vector<std::vector<double>>& rows, int32_t n, std::vector<double> h)
{
    const int32_t m = static_cast<int32_t>(rows.size());
    // The leading dimension stays at least 1 even without constraints, and the arrays below keep
    // at least one element for n <= 0.
    const int32_t ldg = std::max(m, 1);
    std::vector<double> g = rows.empty() ? std::vector<double>(1 + n, 0.0) : columnMajor(rows, ldg);
    const std::vector<double> g0 = g, h0 = h;
    LdpiRun run{0, std::vector<double>(std::max(n, 1), -7.0), std::vector<double>(ldpiWorkLength(m, n) + 1),
                -1.0};
    std::vector<int32_t> jw(std::max(m, 1));
    run.status = RPLDPI(g.data(), &ldg, &m, &n, h.data(), run.x.data(), &run.xnorm, run.w.data(), jw.data());
    // Checked in the helper so that it covers the runs that end in an error as well.
    EXPECT_EQ(g, g0); // g and h unchanged
    EXPECT_EQ(h, h0);
    return run;
}

TEST_F(LeastSquares, LeastDistanceWithInequalities)
{
    // min |x| subject to x1 + x2 >= 2: x = (1, 1), multiplier 1.
    LdpiRun one = ldpi({{1, 1}}, 2, {2});
    ASSERT_EQ(one.status, 0);
    EXPECT_NEAR(one.x[0], 1.0, 1e-14);
    EXPECT_NEAR(one.x[1], 1.0, 1e-14);
    EXPECT_NEAR(one.xnorm, M_SQRT2, 1e-14);
    // The multipliers satisfy x = G'w, here (1, 1) = 1 * (1, 1).
    EXPECT_NEAR(one.w[0], 1.0, 1e-14);
    // An inactive constraint gets a zero multiplier.
    LdpiRun two = ldpi({{1, 0}, {0, 1}}, 2, {1, -5});
    ASSERT_EQ(two.status, 0);
    EXPECT_NEAR(two.x[0], 1.0, 1e-14);
    EXPECT_NEAR(two.x[1], 0.0, 1e-14);
    // x2 = 0 meets x2 >= -5 with room to spare, so this multiplier is exactly zero, not merely
    // small.
    EXPECT_EQ(two.w[1], 0.0);
    // No constraint: zero.
    LdpiRun none = ldpi({}, 2, {});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.x[0], 0.0);
    EXPECT_EQ(none.xnorm, 0.0);
}

TEST_F(LeastSquares, LeastDistanceErrors)
{
    // No variables: fine while every h <= 0, incompatible as soon as one is > 0.
    LdpiRun empty = ldpi({{}, {}}, 0, {-1, 0});
    // Without variables each constraint reads 0 >= h, which -1 and 0 satisfy and 0.5 does not.
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.w[0], 0.0);
    EXPECT_EQ(empty.w[1], 0.0);
    LdpiRun positive = ldpi({{}, {}}, 0, {-1, 0.5});
    EXPECT_EQ(positive.status, 1);
    EXPECT_EQ(lastError(), 16);
    // x1 >= 1 and -x1 >= 0.
    integrator_test::clearServices();
    // The run before also ended in 16, so without the clearing in between the number below could
    // be a leftover.
    LdpiRun clash = ldpi({{1}, {-1}}, 1, {1, 0});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(lastError(), 16);
    EXPECT_EQ(lastText(), "The inequality constraints are incompatible");
    integrator_test::clearServices();
    LdpiRun negative = ldpi({{1}}, -1, {1});
    EXPECT_EQ(negative.status, 1);
    EXPECT_EQ(lastError(), 15);
    EXPECT_EQ(lastText(), "Dimension error: N is less or equal 0");
}

struct LdpcRun {
    int32_t status;
    std::vector<double> x, w;
};

// Minimises |x| subject to AE x = be and G x >= h. On return w starts with the me equality
// multipliers, followed by the mi inequality ones; the rest is work space.
LdpcRun ldpc(const std::vector<std::vector<double>>& eq, std::vector<double> be,
             const std::vector<std::vector<double>>& ineq, std::vector<double> h, int32_t n)
{
    const int32_t me = static_cast<int32_t>(eq.size()), mi = static_cast<int32_t>(ineq.size());
    const int32_t ldae = std::max(me, 1), ldg = std::max(mi, 1);
    // A missing block is replaced by a row of n zeros, and its right-hand side by a single 0, so
    // that every pointer passed is valid; me = 0 or mi = 0 tells the routine to ignore them.
    std::vector<double> ae = eq.empty() ? std::vector<double>(n, 0.0) : columnMajor(eq, ldae);
    std::vector<double> g = ineq.empty() ? std::vector<double>(n, 0.0) : columnMajor(ineq, ldg);
    LdpcRun run{0, std::vector<double>(n), std::vector<double>(ldpcWorkLength(me, mi, n) + 1)};
    std::vector<int32_t> jw(ldg);
    double xnorm;
    be.resize(std::max(me, 1));
    h.resize(std::max(mi, 1));
    run.status = RPLDPC(ae.data(), &ldae, &me, &n, be.data(), g.data(), &ldg, &mi, h.data(), run.x.data(),
                        &xnorm, run.w.data(), jw.data());
    return run;
}

TEST_F(LeastSquares, LeastDistanceWithEqualities)
{
    // me = n: the unique solution of AE x = be.
    LdpcRun square = ldpc({{2, 1}, {1, 3}}, {3, 5}, {}, {}, 2);
    ASSERT_EQ(square.status, 0);
    // Check: 2 * 0.8 + 1.4 = 3 and 0.8 + 3 * 1.4 = 5.
    EXPECT_NEAR(square.x[0], 0.8, 1e-14);
    EXPECT_NEAR(square.x[1], 1.4, 1e-14);
    // min |x| with x1 + x2 + x3 = 3 and x1 >= 2: (2, 0.5, 0.5); the
    // multipliers satisfy x = AE' l_e + G' l_i.
    LdpcRun mixed = ldpc({{1, 1, 1}}, {3}, {{1, 0, 0}}, {2}, 3);
    ASSERT_EQ(mixed.status, 0);
    EXPECT_NEAR(mixed.x[0], 2.0, 1e-14);
    EXPECT_NEAR(mixed.x[1], 0.5, 1e-14);
    EXPECT_NEAR(mixed.x[2], 0.5, 1e-14);
    // 0.5 * (1, 1, 1) + 1.5 * (1, 0, 0) = (2, 0.5, 0.5). Without the inequality the answer would
    // be (1, 1, 1), so the constraint is active and its multiplier positive.
    EXPECT_NEAR(mixed.w[0], 0.5, 1e-14);
    EXPECT_NEAR(mixed.w[1], 1.5, 1e-14);
    // Equalities only, fewer than n: the minimum-norm solution.
    LdpcRun under = ldpc({{1, 1}}, {2}, {}, {}, 2);
    ASSERT_EQ(under.status, 0);
    EXPECT_NEAR(under.x[0], 1.0, 1e-14);
    EXPECT_NEAR(under.x[1], 1.0, 1e-14);
}

TEST_F(LeastSquares, SingularEqualitiesAreErrorFourteen)
{
    // x2 in no equality: the triangularised diagonal has an exact zero.
    LdpcRun run = ldpc({{1, 0}, {2, 0}}, {1, 2}, {}, {}, 2);
    // The two equations agree on x1 = 1, so the error reports missing rank, not a contradiction.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lastError(), 14);
    EXPECT_EQ(lastText(), "The matrix AE is singular");
}

// d is the solution. w holds the multipliers in the order conditions, lower bounds, upper bounds.
struct LlsqRun {
    int32_t status;
    std::vector<double> d, w;
};

// min 1/2 |r d + v|^2 with conditions a d + c (= 0 for the first me, >= 0
// after) and bounds.
LlsqRun llsq(const std::vector<std::vector<double>>& rRows, std::vector<double> v,
             const std::vector<std::vector<double>>& aRows, std::vector<double> c, int32_t me,
             std::vector<double> xl, std::vector<double> xu)
{
    // n comes from the rows of r, which must be square. m counts all conditions, the me equalities
    // included, and those must come first in aRows and c.
    const int32_t n = static_cast<int32_t>(rRows.size()), m = static_cast<int32_t>(aRows.size());
    // e needs a row for each condition and two for each variable, its lower and upper bound: one
    // condition and two unknowns make 5. f has one entry per row of e, while g2 has room for the
    // equalities alone.
    const int32_t lda = std::max(m, 1), ldr = n, lde = m + 2 * n, ldg2 = std::max(me, 1);
    std::vector<double> r = columnMajor(rRows), a = m ? columnMajor(aRows, lda) : std::vector<double>(n);
    c.resize(std::max(m, 1));
    std::vector<double> e(static_cast<size_t>(lde) * n), f(lde), g2(static_cast<size_t>(ldg2) * n), y(n);
    LlsqRun run{0, std::vector<double>(n), std::vector<double>(llsqWorkLength(m, me, n) + 1)};
    std::vector<int32_t> jw(lde);
    run.status =
        RPLLSQ(&m, &me, &lda, &n, &ldr, r.data(), v.data(), a.data(), c.data(), xl.data(), xu.data(),
               run.d.data(), e.data(), &lde, f.data(), g2.data(), &ldg2, y.data(), run.w.data(), jw.data());
    return run;
}

TEST_F(LeastSquares, QuadraticSubproblems)
{
    // Bounds this far out are never reached, so they stand for no bound.
    const std::vector<double> lo = {-1e20, -1e20}, hi = {1e20, 1e20};
    // Inactive bounds only: d = -inverse(r) v.
    LlsqRun free = llsq({{2, 1}, {0, 4}}, {1, 2}, {}, {}, 0, lo, hi);
    ASSERT_EQ(free.status, 0);
    // Back substitution in r d = -v: 4 d2 = -2 gives -0.5, then 2 d1 - 0.5 = -1 gives -0.25.
    EXPECT_NEAR(free.d[1], -0.5, 1e-12);
    EXPECT_NEAR(free.d[0], -0.25, 1e-12);
    // Closest point to (2, 2) on d1 + d2 = 1.
    LlsqRun eq = llsq({{1, 0}, {0, 1}}, {-2, -2}, {{1, 1}}, {-1}, 1, lo, hi);
    ASSERT_EQ(eq.status, 0);
    EXPECT_NEAR(eq.d[0], 0.5, 1e-12);
    EXPECT_NEAR(eq.d[1], 0.5, 1e-12);
    // r d + v = (0.5 - 2, 0.5 - 2) = -1.5 * (1, 1). The multiplier of an equality may have either
    // sign.
    EXPECT_NEAR(eq.w[0], -1.5, 1e-12); // multiplier: r'(r d + v) = a' w
    // ... with d1 <= 0.2 as an upper bound: (0.2, 0.8).
    LlsqRun bounded = llsq({{1, 0}, {0, 1}}, {-2, -2}, {{1, 1}}, {-1}, 1, lo, {0.2, 1e20});
    ASSERT_EQ(bounded.status, 0);
    EXPECT_NEAR(bounded.d[0], 0.2, 1e-12);
    EXPECT_NEAR(bounded.d[1], 0.8, 1e-12);
    // The index skips one condition and two lower bounds. Here r d + v = (-1.8, -1.2), which is
    // -1.2 * (1, 1) less 0.6 * (1, 0), so the bound's share is positive.
    EXPECT_GT(bounded.w[1 + 2 + 0], 0.0); // upper bound of d1 active
    // Inequality d1 - d2 >= 1 (a d + c >= 0 with c = -1) from the origin.
    LlsqRun ineq = llsq({{1, 0}, {0, 1}}, {0, 0}, {{1, -1}}, {-1}, 0, lo, hi);
    ASSERT_EQ(ineq.status, 0);
    // me = 0 turns the only condition into an inequality. The origin violates it, so the solution
    // lies on its edge: 0.5 * (1, -1), where d1 - d2 is exactly 1.
    EXPECT_NEAR(ineq.d[0], 0.5, 1e-12);
    EXPECT_NEAR(ineq.d[1], -0.5, 1e-12);
}

TEST_F(LeastSquares, MoreEqualitiesThanUnknownsAreSingular)
{
    // x = 1 solves both equations, yet two equalities in one unknown are refused. The subproblem
    // below, whose equalities d = 1 and d = 2 contradict each other, gets the same number.
    LdpcRun run = ldpc({{1}, {2}}, {1, 2}, {}, {}, 1);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lastError(), 14);
    integrator_test::clearServices();
    LlsqRun sub = llsq({{1}}, {0}, {{1}, {1}}, {-1, -2}, 2, {-1e20}, {1e20});
    EXPECT_EQ(sub.status, 1);
    EXPECT_EQ(lastError(), 14);
}

TEST_F(LeastSquares, SubproblemWithDependentEqualitiesFails)
{
    const std::vector<double> lo = {-1e20, -1e20}, hi = {1e20, 1e20};
    // There are as many equalities as unknowns, so their count is acceptable; the second is twice
    // the first, and it is the lost rank that ends the run.
    LlsqRun run = llsq({{1, 0}, {0, 1}}, {0, 0}, {{1, 1}, {2, 2}}, {-1, -2}, 2, lo, hi);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lastError(), 14);
}

} // namespace
