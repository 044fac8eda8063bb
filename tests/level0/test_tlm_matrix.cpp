// Dense LU decomposition, substitution and printing of TLM_MATRIX.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "level0/engine/tlm_matrix.h"

namespace {

// The matrix gives the size, so a and b need at least order() rows, and each row of a as many
// columns. Rows and columns count from 0.
void fill(TLM_MATRIX& m, const std::vector<std::vector<double>>& a, const std::vector<double>& b)
{
    for (uint32_t i = 0; i < m.order(); ++i) {
        for (uint32_t j = 0; j < m.order(); ++j)
            *m.element(i, j) = a[i][j];
        *m.rhs(i) = b[i];
    }
}

} // namespace

TEST(Matrix, SolvesWithPivotingAndReusesTheDecomposition)
{
    TLM_MATRIX m(3);
    // The first pivot candidate is 0: the row exchange must happen.
    fill(m, {{0, 2, 1}, {1, 1, 1}, {2, 1, 3}}, {5, 5, 12});
    // solve decomposes by itself when needed and returns 0 on success. The solution (1, 1, 3) fits
    // the rows: 2 + 3 = 5, 1 + 1 + 3 = 5, 2 + 1 + 9 = 12.
    ASSERT_EQ(m.solve(), 0);
    EXPECT_NEAR(m.solution(0), 1.0, 1e-12);
    EXPECT_NEAR(m.solution(1), 1.0, 1e-12);
    EXPECT_NEAR(m.solution(2), 3.0, 1e-12);
    EXPECT_EQ(m.solve(), 0); // already solved: nothing to do

    // A new right-hand side discards the solution, keeps the decomposition.
    *m.rhs(0) = 3;
    *m.rhs(1) = 3;
    *m.rhs(2) = 6;
    EXPECT_FALSE(m.solved());
    EXPECT_TRUE(m.decomposed());
    // The new values 3, 3, 6 are the row sums, given in the original row order despite the earlier
    // exchange, so each unknown is 1.
    ASSERT_EQ(m.solve(), 0);
    EXPECT_NEAR(m.solution(0), 1.0, 1e-12);
    EXPECT_NEAR(m.solution(1), 1.0, 1e-12);
    EXPECT_NEAR(m.solution(2), 1.0, 1e-12);
}

TEST(Matrix, SingularCases)
{
    TLM_MATRIX dependent(2);
    fill(dependent, {{1, 2}, {2, 4}}, {1, 2});
    // The second row is twice the first, so elimination leaves a pivot of exactly 0.
    EXPECT_EQ(dependent.solve(), 1);
    EXPECT_FALSE(dependent.decomposed());

    TLM_MATRIX zero_row(2);
    fill(zero_row, {{1, 2}, {0, 0}}, {1, 0});
    EXPECT_EQ(zero_row.decompose(), 1);

    TLM_MATRIX empty(0);
    EXPECT_EQ(empty.decompose(), 1);
    EXPECT_EQ(empty.solve(), 0); // no right-hand side
}

TEST(Matrix, PrintsTheSystemThenTheSolution)
{
    TLM_MATRIX m(1);
    fill(m, {{2}}, {4});
    std::ostringstream out;
    out.precision(3);
    m.print(out);
    // A single row is both first and last. The numbers keep ten decimals whatever precision the
    // stream had.
    EXPECT_EQ(out.str(), "         /2.0000000000e+00\t\\/4.0000000000e+00\\\n");
    EXPECT_EQ(out.precision(), 3); // format restored
    ASSERT_EQ(m.solve(), 0);
    std::ostringstream sol;
    // Once solved, the same call prints the solution instead of the system.
    m.print(sol);
    EXPECT_EQ(sol.str(), "2.0000000000e+00\t");

    TLM_MATRIX three(3);
    fill(three, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 3});
    std::ostringstream rows;
    three.print(rows);
    const std::string s = rows.str();
    EXPECT_NE(s.find("|0.0000000000e+00\t1.0000000000e+00\t0.0000000000e+00\t||2.0000000000e+00|\n"),
              std::string::npos);
    EXPECT_NE(s.find("\\0.0000000000e+00\t0.0000000000e+00\t1.0000000000e+00\t/\\3.0000000000e+00/\n"),
              std::string::npos);
}
