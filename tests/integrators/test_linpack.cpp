// Dense and banded LU: factors, pivots, info, and solutions of plain and
// transposed systems for one and several right-hand sides.
#include "integrators/linalg/linpack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Column-major dense matrix, 1-based accessors.
struct Dense {
    int32_t n;
    std::vector<double> a;
    explicit Dense(int32_t order) : n(order), a(static_cast<size_t>(order) * order, 0.0) {}
    double& operator()(int32_t i, int32_t j) { return a[(j - 1) * n + (i - 1)]; }
    double operator()(int32_t i, int32_t j) const { return a[(j - 1) * n + (i - 1)]; }
};

std::vector<double> multiply(const Dense& m, const std::vector<double>& x, bool transposed)
{
    std::vector<double> y(m.n, 0.0);
    for (int32_t i = 1; i <= m.n; ++i)
        for (int32_t j = 1; j <= m.n; ++j)
            y[i - 1] += (transposed ? m(j, i) : m(i, j)) * x[j - 1];
    return y;
}

// A non-symmetric band matrix with ml sub- and mu super-diagonals whose
// pivots are not all on the diagonal (small diagonal entries force exchanges).
Dense bandMatrix(int32_t n, int32_t ml, int32_t mu)
{
    Dense m(n);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = std::max(1, j - mu); i <= std::min(n, j + ml); ++i)
            m(i, j) = (i == j) ? 0.1 * (1 + (j % 3)) : 1.0 + 0.37 * i - 0.21 * j + 0.05 * i * j;
    return m;
}

// Loads the band of m into LINPACK band storage with lda = 2*ml + mu + 1.
std::vector<double> toBand(const Dense& m, int32_t ml, int32_t mu, int32_t lda)
{
    std::vector<double> abd(static_cast<size_t>(lda) * m.n, -99.0); // junk in fill-in rows
    const int32_t mrow = ml + mu + 1;
    for (int32_t j = 1; j <= m.n; ++j)
        for (int32_t i = std::max(1, j - mu); i <= std::min(m.n, j + ml); ++i)
            abd[(j - 1) * lda + (i - j + mrow - 1)] = m(i, j);
    return abd;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "component " << i + 1;
}

TEST(Dgefa, FactorsAndSolvesPlainAndTransposedWithSeveralRightHandSides)
{
    const int32_t n = 5;
    Dense m(n);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j)
            m(i, j) = 1.0 / (i + j - 1) + (i == j ? 0.5 : 0.3 * (i - j));
    Dense f = m;
    std::vector<int32_t> ipvt(n);
    int32_t info = -7;
    dgefa_(f.a.data(), &n, &n, ipvt.data(), &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(ipvt[n - 1], n);

    for (int32_t job : {0, 1, -3, 17}) {    // any non-zero job is the transposed solve
        for (int rhs = 0; rhs < 3; ++rhs) { // one factorisation, several right-hand sides
            std::vector<double> x(n);
            for (int32_t i = 0; i < n; ++i)
                x[i] = std::sin(1.0 + i + 3.0 * rhs);
            std::vector<double> b = multiply(m, x, job != 0);
            dgesl_(f.a.data(), &n, &n, ipvt.data(), b.data(), &job);
            expectNear(b, x, 1e-11);
        }
    }
}

TEST(Dgefa, LeadingDimensionLargerThanOrder)
{
    const int32_t n = 3, lda = 5;
    const double full[3][3] = {{2, -1, 0}, {4, 1, 3}, {-2, 5, 1}}; // full[i][j] = a(i+1, j+1)
    std::vector<double> a(lda * n, std::numeric_limits<double>::quiet_NaN());
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
            a[j * lda + i] = full[i][j];
    std::vector<int32_t> ipvt(n);
    int32_t info;
    dgefa_(a.data(), &lda, &n, ipvt.data(), &info);
    ASSERT_EQ(info, 0);
    // Column 1 pivots on row 2 (|4| largest); multipliers are stored negated.
    EXPECT_EQ(ipvt[0], 2);
    EXPECT_DOUBLE_EQ(a[0], 4.0);
    EXPECT_DOUBLE_EQ(a[1], -0.5);
    EXPECT_DOUBLE_EQ(a[2], 0.5);
    std::vector<double> b = {1.0, 8.0, 4.0}; // x = (1, 1, 1)
    const int32_t job = 0;
    dgesl_(a.data(), &lda, &n, ipvt.data(), b.data(), &job);
    expectNear(b, {1.0, 1.0, 1.0}, 1e-14);
    for (int32_t j = 0; j < n; ++j) // rows below n are never touched
        for (int32_t i = n; i < lda; ++i)
            EXPECT_TRUE(std::isnan(a[j * lda + i]));
}

TEST(Dgefa, InfoReportsTheLastZeroPivotAndTiesPickTheUpperRow)
{
    // Order 1.
    {
        const int32_t n = 1;
        int32_t ipvt = 0, info = -1;
        double a = 0.0;
        dgefa_(&a, &n, &n, &ipvt, &info);
        EXPECT_EQ(ipvt, 1);
        EXPECT_EQ(info, 1);
        a = 3.0;
        dgefa_(&a, &n, &n, &ipvt, &info);
        EXPECT_EQ(info, 0);
    }
    // Order 6, columns 2 and 4 are zero below the first eliminated rows.
    {
        const int32_t n = 6;
        Dense m(n);
        for (int32_t i = 1; i <= n; ++i) {
            m(i, 1) = i;
            m(i, 2) = 2.0 * i; // a multiple of column 1: pivot 2 vanishes
            m(i, 3) = (i == 3) ? 5.0 : 1.0 / i;
            m(i, 4) = 0.0; // zero column: pivot 4 vanishes
            m(i, 5) = (i == 5) ? 7.0 : 0.5;
            m(i, 6) = (i == 6) ? 9.0 : 0.25;
        }
        std::vector<int32_t> ipvt(n);
        int32_t info;
        dgefa_(m.a.data(), &n, &n, ipvt.data(), &info);
        EXPECT_EQ(info, 4);
        EXPECT_EQ(ipvt[n - 1], n);
        EXPECT_TRUE(std::isfinite(m(6, 6))); // the factorisation ran to the end
    }
    // Equal magnitudes: the smaller row index wins.
    {
        const int32_t n = 3;
        Dense m(n);
        m(1, 1) = 1;
        m(2, 1) = -3;
        m(3, 1) = 3;
        m(1, 2) = 1;
        m(2, 2) = 1;
        m(3, 2) = 2;
        m(1, 3) = 0;
        m(2, 3) = 1;
        m(3, 3) = 1;
        std::vector<int32_t> ipvt(n);
        int32_t info;
        dgefa_(m.a.data(), &n, &n, ipvt.data(), &info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(ipvt[0], 2);
    }
}

struct BandCase {
    int32_t n, ml, mu;
};

class Dgbfa : public ::testing::TestWithParam<BandCase> {};

TEST_P(Dgbfa, MatchesTheDenseFactorisationPlainAndTransposed)
{
    const auto [n, ml, mu] = GetParam();
    const Dense m = bandMatrix(n, ml, mu);
    const int32_t lda = 2 * ml + mu + 1;
    std::vector<double> abd = toBand(m, ml, mu, lda);
    std::vector<int32_t> ipvt(n), dpvt(n);
    int32_t info = -1, dinfo = -1;
    dgbfa_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &info);
    ASSERT_EQ(info, 0);
    Dense f = m;
    dgefa_(f.a.data(), &n, &n, dpvt.data(), &dinfo);
    ASSERT_EQ(dinfo, 0);
    EXPECT_EQ(ipvt, dpvt); // same pivot rows in full-matrix terms
    if (ml == 0) {
        for (int32_t k = 1; k <= n; ++k)
            EXPECT_EQ(ipvt[k - 1], k);
    }

    for (int32_t job : {0, 1, 5}) {
        for (int rhs = 0; rhs < 2; ++rhs) {
            std::vector<double> x(n);
            for (int32_t i = 0; i < n; ++i)
                x[i] = std::cos(0.7 * i + rhs) + rhs;
            const std::vector<double> rhsVector = multiply(m, x, job != 0);
            std::vector<double> b = rhsVector, bd = rhsVector;
            dgbsl_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), b.data(), &job);
            dgesl_(f.a.data(), &n, &n, dpvt.data(), bd.data(), &job);
            expectNear(multiply(m, b, job != 0), rhsVector, 1e-12); // small residual
            expectNear(b, bd, 1e-12 * (1.0 + std::fabs(bd[0])));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Dgbfa,
                         ::testing::Values(BandCase{1, 0, 0}, BandCase{6, 1, 1}, BandCase{7, 0, 2},
                                           BandCase{7, 2, 0}, BandCase{9, 2, 3}, BandCase{4, 3, 3},
                                           BandCase{3, 5, 4}));

TEST(DgbfaSingular, ZeroPivotIsReportedAndTheRestIsFactored)
{
    // Tridiagonal with a zero first column: pivot step 1 vanishes.
    const int32_t n = 4, ml = 1, mu = 1, lda = 4;
    Dense m(n);
    for (int32_t i = 2; i <= n; ++i)
        m(i - 1, i) = 1.0; // super-diagonal
    for (int32_t i = 2; i <= n; ++i)
        m(i, i) = 2.0; // column 1 stays zero
    for (int32_t i = 2; i < n; ++i)
        m(i + 1, i) = 1.0;
    std::vector<double> abd = toBand(m, ml, mu, lda);
    std::vector<int32_t> ipvt(n);
    int32_t info;
    dgbfa_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ipvt[n - 1], n);
}

TEST(Kernels, AxpyAndDotOverTheBlockRemainders)
{
    for (int32_t n = 0; n <= 9; ++n) {
        std::vector<double> x(n), y(n), want(n);
        double dot = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            x[i] = 1.5 + i;
            y[i] = -0.25 * i;
            want[i] = y[i] + 2.0 * x[i];
            dot += x[i] * y[i];
        }
        EXPECT_DOUBLE_EQ(dot_unit_stride(&n, x.data(), y.data()), dot) << n;
        const double a = 2.0;
        axpy_unit_stride(&n, &a, x.data(), y.data());
        EXPECT_EQ(y, want) << n;
    }
    const int32_t neg = -2;
    double x = 1.0, y = 2.0;
    EXPECT_EQ(dot_unit_stride(&neg, &x, &y), 0.0);
    // a = 0 returns before touching y, even when x is not finite.
    const int32_t n = 3;
    const double zero = 0.0, inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs = {inf, std::nan(""), -inf}, ys = {1.0, 2.0, 3.0};
    axpy_unit_stride(&n, &zero, xs.data(), ys.data());
    EXPECT_EQ(ys, (std::vector<double>{1.0, 2.0, 3.0}));
}

} // namespace
