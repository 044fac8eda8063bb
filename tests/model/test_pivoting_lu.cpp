// Weighted partial and full pivoting LU, and the selections over successive
// calls: a nearly tied choice does not flip, a changed one is reported, a
// Jacobian evaluation never changes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "model/solvers/lapack_routines.h"
#include "model/solvers/pivoting_lu.h"
#include "tests/model/model_trap_fixture.h"
#include "tests/model/solver_lines.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Column-major from rows.
std::vector<double> columns(const std::vector<std::vector<double>>& rows, int32_t ld = 0)
{
    const int32_t m = static_cast<int32_t>(rows.size()), n = static_cast<int32_t>(rows[0].size());
    if (ld == 0)
        ld = m;
    std::vector<double> a(static_cast<size_t>(ld) * n, 0.0);
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j)
            a[i + j * ld] = rows[i][j];
    return a;
}

std::vector<double> randomMatrix(int32_t m, int32_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> a(static_cast<size_t>(m) * n);
    for (auto& v : a)
        v = u(gen);
    return a;
}

int32_t* modelInfoWord(int32_t word) { return getModelInfoRecord() + word - 1; }

struct PivotingTest : ModelTrapTest {
    SolverLines lines;
    void SetUp() override
    {
        ModelTrapTest::SetUp();
        *modelInfoWord(4) = 0;
        *modelInfoWord(7) = 0;
    }
};

// ---- the factorisations -----------------------------------------------------

TEST_F(PivotingTest, WithoutFlagsBothPartialPivotingLusFactorLikeLapack)
{
    // 150 x 130 exceeds the block size of 64: DGETRF runs its blocked path.
    for (auto [m, n] : {std::pair{1, 1}, {5, 5}, {7, 4}, {4, 7}, {150, 130}}) {
        const std::vector<double> a = randomMatrix(m, n, static_cast<unsigned>(m * 1000 + n));
        std::vector<double> want = a, unblocked = a, blocked = a;
        const int32_t steps = std::min(m, n);
        std::vector<int32_t> pivWant(steps), pivUnblocked(steps), pivBlocked(steps);
        int32_t info = -9, infoUnblocked = -9, infoBlocked = -9;
        dgetrf_(&m, &n, want.data(), &m, pivWant.data(), &info);
        DGETF2(&m, &n, unblocked.data(), &m, pivUnblocked.data(), nullptr, &infoUnblocked);
        DGETRF(&m, &n, blocked.data(), &m, pivBlocked.data(), nullptr, &infoBlocked);
        EXPECT_EQ(infoUnblocked, info);
        EXPECT_EQ(infoBlocked, info);
        EXPECT_EQ(pivUnblocked, pivWant) << m << " x " << n;
        EXPECT_EQ(pivBlocked, pivWant) << m << " x " << n;
        for (size_t k = 0; k < a.size(); ++k) {
            ASSERT_NEAR(unblocked[k], want[k], 1e-10) << k;
            ASSERT_NEAR(blocked[k], want[k], 1e-10) << k;
        }
    }
}

TEST_F(PivotingTest, AFlaggedRowCountsWithTheWeightAndItsFlagMovesWithIt)
{
    const int32_t m = 2, n = 2;
    std::vector<double> a = columns({{1, 0.95}, {0.95, 1}});
    std::vector<int32_t> ipiv(2), flags{1, 0};
    int32_t info = -1;
    DGETF2(&m, &n, a.data(), &m, ipiv.data(), flags.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_THAT(ipiv, ElementsAre(2, 2));
    EXPECT_THAT(flags, ElementsAre(0, 1));

    // The blocked form keeps the flags of each panel row at its own place:
    // it chooses as the unblocked one does.
    const int32_t big = 140;
    const std::vector<double> r = randomMatrix(big, big, 5);
    std::vector<int32_t> rowflags(big);
    for (int32_t i = 0; i < big; ++i)
        rowflags[i] = i % 3 == 0 ? 1 : 0;
    std::vector<double> unblocked = r, blocked = r;
    std::vector<int32_t> flagsUnblocked = rowflags, flagsBlocked = rowflags, pivU(big), pivB(big);
    int32_t infoU = -1, infoB = -1;
    DGETF2(&big, &big, unblocked.data(), &big, pivU.data(), flagsUnblocked.data(), &infoU);
    DGETRF(&big, &big, blocked.data(), &big, pivB.data(), flagsBlocked.data(), &infoB);
    EXPECT_EQ(pivB, pivU);
    EXPECT_EQ(flagsBlocked, flagsUnblocked);
    for (size_t k = 0; k < r.size(); ++k)
        ASSERT_NEAR(blocked[k], unblocked[k], 1e-9);
}

TEST_F(PivotingTest, ZeroPivotsAndIllegalArgumentsComeBackThroughInfo)
{
    const int32_t two = 2;
    std::vector<double> a = columns({{0, 1}, {0, 2}});
    std::vector<int32_t> ipiv(2), jpiv(2);
    int32_t info = -1;
    DGETF2(&two, &two, a.data(), &two, ipiv.data(), nullptr, &info);
    EXPECT_EQ(info, 1);
    EXPECT_THAT(ipiv, ElementsAre(1, 2)) << "the factorisation goes on";

    const int32_t minus = -1, zero = 0, one = 1, three = 3;
    struct Case {
        const int32_t *m, *n, *lda;
        int32_t want;
    };
    for (const Case& c : {Case{&minus, &two, &two, -1}, Case{&two, &minus, &two, -2},
                          Case{&two, &two, &one, -4}, Case{&zero, &two, &zero, -4}}) {
        DGETF2(c.m, c.n, a.data(), c.lda, ipiv.data(), nullptr, &info);
        EXPECT_EQ(info, c.want);
        DGETRF(c.m, c.n, a.data(), c.lda, ipiv.data(), nullptr, &info);
        EXPECT_EQ(info, c.want);
    }
    DGEFF2(&two, &two, &zero, &three, a.data(), &two, ipiv.data(), jpiv.data(), nullptr, nullptr, &info);
    EXPECT_EQ(info, -3);
    DGEFF2(&two, &two, &zero, &minus, a.data(), &two, ipiv.data(), jpiv.data(), nullptr, nullptr, &info);
    EXPECT_EQ(info, -3);
    DGEFF2(&two, &two, &zero, &two, a.data(), &one, ipiv.data(), jpiv.data(), nullptr, nullptr, &info);
    EXPECT_EQ(info, -5);
    EXPECT_TRUE(lines.texts().empty());
}

TEST_F(PivotingTest, FullPivotingSearchesTheLeadingRowsFirstAndNeedsAPivotAbove1e8Beyond)
{
    struct Case {
        std::vector<std::vector<double>> rows;
        int32_t r, k;
        std::vector<int32_t> rowflags, colflags;
        int32_t info, ipiv1, jpiv1;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 2}}, 1, 1, {}, {}, 1, 1, 1},    // the leading row alone is searched
        {{{0, 0}, {1, 2}}, 0, 1, {}, {}, 0, 2, 2},    // without it, the largest anywhere
        {{{1e-8, 0}, {0, 0}}, 0, 1, {}, {}, 1, 1, 1}, // exactly 1e-8 is rejected
        {{{1.0000001e-8, 0}, {0, 0}}, 0, 1, {}, {}, 0, 1, 1},
        {{{1e-300, 0}, {0, 0}}, 1, 1, {}, {}, 0, 1, 1}, // any non-zero pivot in the leading rows
        {{{1, 1}, {1, 1}}, 0, 1, {}, {}, 0, 1, 1},      // ties: the upper row, the left column
        {{{0, 2}, {2, 0}}, 0, 1, {}, {}, 0, 1, 2},
        {{{1, 0}, {0, 0.95}}, 0, 1, {1, 0}, {}, 0, 2, 2}, // 0.9 against 0.95
        {{{1, 0}, {0, 0.85}}, 0, 1, {1, 0}, {}, 0, 1, 1},
        {{{1, 0}, {0, 0.95}}, 0, 1, {0, 0}, {1, 0}, 0, 2, 2},
        {{{1, 0.95}, {0, 0}}, 0, 1, {0, 0}, {1, 0}, 0, 1, 2},
        {{{1, 0.91}, {0, 0}}, 0, 1, {1, 0}, {1, 0}, 0, 1, 2}, // 0.81 against 0.91 * 0.9
        {{{1, 0.89}, {0, 0}}, 0, 1, {1, 0}, {1, 0}, 0, 1, 1},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const Case& t = cases[c];
        std::vector<double> a = columns(t.rows);
        const int32_t m = 2, n = 2;
        std::vector<int32_t> ipiv(2, 0), jpiv(2, 0), rowflags = t.rowflags, colflags = t.colflags;
        int32_t info = -1;
        DGEFF2(&m, &n, &t.r, &t.k, a.data(), &m, ipiv.data(), jpiv.data(),
               rowflags.empty() ? nullptr : rowflags.data(), colflags.empty() ? nullptr : colflags.data(),
               &info);
        EXPECT_EQ(info, t.info) << "case " << c;
        EXPECT_EQ(ipiv[0], t.ipiv1) << "case " << c;
        EXPECT_EQ(jpiv[0], t.jpiv1) << "case " << c;
    }

    // A complete factorisation: P A Q = L U.
    const int32_t m = 4, n = 4, r = 0, k = 4;
    const std::vector<double> a0 = randomMatrix(m, n, 11);
    std::vector<double> a = a0;
    std::vector<int32_t> ipiv(k), jpiv(k);
    int32_t info = -1;
    DGEFF2(&m, &n, &r, &k, a.data(), &m, ipiv.data(), jpiv.data(), nullptr, nullptr, &info);
    ASSERT_EQ(info, 0);
    std::vector<double> pa = a0;
    for (int32_t i = 0; i < k; ++i) {
        for (int32_t j = 0; j < n; ++j)
            std::swap(pa[i + j * m], pa[ipiv[i] - 1 + j * m]);
        for (int32_t row = 0; row < m; ++row)
            std::swap(pa[row + i * m], pa[row + (jpiv[i] - 1) * m]);
    }
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) {
            double lu = 0;
            for (int32_t p = 0; p <= std::min(i, j); ++p)
                lu += (p == i ? 1.0 : a[i + p * m]) * a[p + j * m];
            EXPECT_NEAR(lu, pa[i + j * m], 1e-12);
        }
}

TEST_F(PivotingTest, MarkNonPivotsFollowsTheRecordedExchanges)
{
    struct Case {
        int32_t k, n;
        std::vector<int32_t> piv, flags;
    };
    for (const Case& c : {Case{2, 4, {3, 4}, {1, 1, 0, 0}}, Case{2, 4, {3, 0}, {1, 1, 0, 1}},
                          Case{2, 4, {0, 0}, {0, 0, 0, 0}}, Case{3, 3, {3, 3, 3}, {0, 0, 0}},
                          Case{1, 3, {1}, {0, 1, 1}}, Case{2, 3, {2, 9}, {1, 0, 1}}}) {
        std::vector<int32_t> flags(c.n, 7);
        markNonPivots(c.k, c.n, c.piv.data(), flags.data());
        EXPECT_EQ(flags, c.flags);
    }
    std::vector<int32_t> rows(3), cols(2);
    const int32_t rowpiv[] = {2, 3}, colpiv[] = {2, 0};
    markNonPivotRowsColumns(0, 2, 2, 3, rowpiv, colpiv, rows.data(), cols.data());
    EXPECT_THAT(rows, ElementsAre(1, 0, 0));
    EXPECT_THAT(cols, ElementsAre(1, 0));
}

// ---- the free-variable selection --------------------------------------------

// One constraint row over n variables in an n x n matrix (leading dimension
// n), with the work of the selection.
struct Selection {
    int32_t n, m;
    std::vector<double> a, w, nmat;
    std::vector<int32_t> iw;
    Selection(int32_t variables, int32_t constraints)
        : n(variables), m(constraints), a(n * n, 0.0), w(n * n), nmat(n * n, -1.0), iw(3 * n + 1 + n + 1, 0)
    {
    }
    void setRow(int32_t i, std::vector<double> values)
    {
        for (int32_t j = 0; j < n; ++j)
            a[i + j * n] = values[j];
    }
    std::vector<double> column(int32_t j) const
    {
        return std::vector<double>(nmat.begin() + j * n, nmat.begin() + (j + 1) * n);
    }
};

TEST_F(PivotingTest, ANearlyTiedFreeVariableSelectionDoesNotFlipAndAChangedOneIsReported)
{
    Selection s(2, 1);
    s.setRow(0, {1, 0.95});
    selectFreeVariablesUnscaled(s.a.data(), s.w.data(), 1, 1, 2, s.iw.data(), s.nmat.data());
    EXPECT_THAT(s.column(0), ElementsAre(0, 1)) << "variable 2 is free";
    const std::vector<int32_t> chosen(s.iw.begin(), s.iw.begin() + 2);

    // Variable 2 now slightly larger: its weighted 0.9 loses to 0.95.
    s.setRow(0, {0.95, 1});
    EXPECT_EQ(freeSelectionChangedUnscaled(s.a.data(), s.w.data(), 1, 2, s.iw.data(), s.nmat.data()), 0);
    selectFreeVariablesUnscaled(s.a.data(), s.w.data(), 1, 1, 2, s.iw.data(), s.nmat.data());
    EXPECT_THAT(s.column(0), ElementsAre(0, 1));

    // Clearly larger: the test reports a change and keeps the last selection.
    s.setRow(0, {0.5, 1});
    EXPECT_EQ(freeSelectionChangedUnscaled(s.a.data(), s.w.data(), 1, 2, s.iw.data(), s.nmat.data()), 1);
    EXPECT_EQ(std::vector<int32_t>(s.iw.begin(), s.iw.begin() + 2), chosen);
    // During a Jacobian evaluation nothing is compared or touched.
    *modelInfoWord(4) = 1;
    const std::vector<int32_t> before = s.iw;
    EXPECT_EQ(freeSelectionChangedUnscaled(s.a.data(), s.w.data(), 1, 2, s.iw.data(), s.nmat.data()), 0);
    EXPECT_EQ(s.iw, before);
    *modelInfoWord(4) = 0;

    selectFreeVariablesUnscaled(s.a.data(), s.w.data(), 1, 1, 2, s.iw.data(), s.nmat.data());
    EXPECT_THAT(s.column(0), ElementsAre(1, 0)) << "variable 1 is free now";

    // A failed factorisation leaves N alone and counts as a change.
    s.setRow(0, {0, 0});
    const std::vector<double> nmat = s.nmat;
    EXPECT_EQ(freeSelectionChangedUnscaled(s.a.data(), s.w.data(), 1, 2, s.iw.data(), s.nmat.data()), 1);
    selectFreeVariablesUnscaled(s.a.data(), s.w.data(), 1, 1, 2, s.iw.data(), s.nmat.data());
    EXPECT_EQ(s.nmat, nmat);
}

TEST_F(PivotingTest, ScaleFactorsWeighTheVariablesAndScaleTheirColumns)
{
    // W(j, 1) = A(1, j) / scale(j), then each row by 1 + its absolute sum:
    // 1/2 -> 1/3 against 0.6 -> 0.375: variable 2 is the pivot.
    Selection s(2, 1);
    s.setRow(0, {1, 0.6});
    const double scale[] = {2, 1};
    selectFreeVariables(s.a.data(), s.w.data(), 1, 1, 2, s.iw.data(), s.nmat.data(), scale);
    EXPECT_THAT(s.column(0), ElementsAre(0.5, 0)) << "variable 1 free, its column divided by its scale";
    EXPECT_EQ(freeSelectionChanged(s.a.data(), s.w.data(), 1, 2, s.iw.data(), s.nmat.data(), scale), 0);

    std::vector<double> w(4);
    const std::vector<double> a = {1, 3, 2, 4}; // rows (1, 2), (3, 4), leading dimension 2
    transposeScaled(2, a.data(), w.data(), 2, nullptr);
    EXPECT_THAT(w, ElementsAre(1, 2, 3, 4));
}

TEST_F(PivotingTest, TheAugmentationAppendsTheFreeVariablesAsUnitRows)
{
    // One constraint x1 + 2 x2 + 3 x3 = q1: x3 is the pivot, x1 and x2 free.
    Selection s(3, 1);
    s.setRow(0, {1, 2, 3});
    s.iw[9] = 1; // the constraint count m at iw(3n+1)
    std::vector<double> q{6, -1, -1}, y(3, -1), x{4, 5, 6};
    augmentSelection(s.a.data(), s.w.data(), q.data(), 1, 0, 3, s.iw.data(), s.nmat.data(), x.data(),
                     y.data());
    EXPECT_THAT(std::vector<double>(y.begin(), y.begin() + 2), ElementsAre(4, 5));
    EXPECT_THAT(q, ElementsAre(6, 4, 5));
    EXPECT_THAT(s.a, ElementsAre(1, 1, 0, 2, 0, 1, 3, 0, 0)); // rows (1 2 3), (1 0 0), (0 1 0)

    // The checked form: an unchanged selection leaves the seventh word alone
    // and the rows of A as they are when m equals b.
    std::vector<double> xs{7, 8};
    augmentSelectionChecked(s.a.data(), s.w.data(), q.data(), 0, 1, 3, s.iw.data(), s.nmat.data(), xs.data());
    EXPECT_EQ(*modelInfoWord(7), 0);
    EXPECT_THAT(q, ElementsAre(6, 7, 8));
    s.setRow(0, {10, 2, 3});
    augmentSelectionChecked(s.a.data(), s.w.data(), q.data(), 0, 1, 3, s.iw.data(), s.nmat.data(), xs.data());
    EXPECT_EQ(*modelInfoWord(7), 1);

    // The updated form recomputes q of a row that became non-zero.
    Selection u(3, 1);
    u.setRow(0, {1, 2, 3});
    u.iw[9] = 1;
    u.iw[10] = 1; // row 1 flagged non-zero (iw(3n+1+1))
    std::vector<double> marks{1.0, 0.0}, qu{0, 0, 0}, yu(3);
    augmentSelectionUpdated(u.a.data(), u.w.data(), qu.data(), 0, 1, 3, u.iw.data(), u.nmat.data(), x.data(),
                            yu.data(), marks.data());
    EXPECT_EQ(qu[0], 4 + 10 + 18);
    EXPECT_EQ(marks[1], 32);
}

// ---- the redundant-system analysis ------------------------------------------

struct Redundant {
    int32_t m, n, k;
    std::vector<double> a, w, nmat;
    std::vector<int32_t> iw, outflags;
    Redundant(int32_t equations, int32_t variables, int32_t pivots)
        : m(equations), n(variables), k(pivots), a(m * n), w(m * n), nmat(n * n, -1), iw(4 * k + m + n, 0),
          outflags(m + n, -1)
    {
    }
    void set(const std::vector<std::vector<double>>& rows) { a = columns(rows); }
    std::vector<double> analyse(int32_t r, std::vector<double> x)
    {
        std::vector<double> y(n, -1);
        analyseRedundantSystem(a.data(), w.data(), m, m, n, r, k, iw.data(), outflags.data(), nmat.data(),
                               x.data(), y.data());
        return y;
    }
    int32_t changed(int32_t r, const std::vector<int32_t>& expected)
    {
        return pivotSelectionChangedFull(a.data(), w.data(), m, m, n, r, k, iw.data(), expected.data());
    }
};

TEST_F(PivotingTest, TheAnalysisFlagsRedundantEquationsAndFreeVariables)
{
    Redundant s(3, 2, 2);
    s.set({{1, 0}, {0, 1}, {0.5, 0.5}});
    s.analyse(0, {1, 2});
    EXPECT_THAT(s.outflags, ElementsAre(0, 0, 1, 0, 0));

    Redundant f(2, 3, 2);
    f.set({{1, 1, 0}, {0, 0, 1}});
    const std::vector<double> y = f.analyse(2, {4, 5, 6});
    EXPECT_THAT(f.outflags, ElementsAre(0, 0, 0, 1, 0));
    EXPECT_THAT(std::vector<double>(f.nmat.begin(), f.nmat.begin() + 3), ElementsAre(0, 1, 0));
    EXPECT_EQ(y[0], 5);

    // Rank 1 with r = 1: the second row is redundant and the lists are cut.
    Redundant c(2, 2, 2);
    c.set({{1, 1}, {1, 1}});
    c.analyse(1, {0, 0});
    EXPECT_THAT(c.outflags, ElementsAre(0, 1, 0, 1));
    EXPECT_THAT(std::vector<int32_t>(c.iw.begin(), c.iw.begin() + 4), ElementsAre(1, 0, 1, 0));

    EXPECT_THAT(lines.raised([&] {
        c.analyse(2, {0, 0});
    }),
                HasSubstr("Redundant linear system was too singular, rank=1"));
}

TEST_F(PivotingTest, TheFullPivotingChoiceKeepsANearlyTiedRowOverSuccessiveCalls)
{
    // One pivot among three rows: row 1 at first.  Then row 2 is slightly
    // larger, but it was not a pivot: 0.9 against 0.95.  Rows 2 and 3 (beyond
    // the k = 1 rows of the pivot list) must carry their flags for this.
    Redundant s(3, 1, 1);
    s.set({{1}, {0.95}, {0.5}});
    s.analyse(0, {1});
    EXPECT_THAT(s.outflags, ElementsAre(0, 1, 1, 0));
    s.set({{0.95}, {1}, {0.5}});
    EXPECT_EQ(s.changed(0, {0, 1, 1, 0}), 0);
    s.analyse(0, {1});
    EXPECT_THAT(s.outflags, ElementsAre(0, 1, 1, 0));

    // Clearly larger: a change, the remembered lists untouched.
    s.set({{0.5}, {1}, {0.2}});
    const std::vector<int32_t> lists(s.iw.begin(), s.iw.begin() + 2);
    EXPECT_EQ(s.changed(0, {0, 1, 1, 0}), 1);
    EXPECT_EQ(std::vector<int32_t>(s.iw.begin(), s.iw.begin() + 2), lists);
    EXPECT_EQ(s.changed(0, {1, 0, 1, 0}), 0) << "the new choice, as expected";
    EXPECT_EQ(s.changed(0, {1, 1, 1, 0}), 1) << "a different count of redundant rows";
    *modelInfoWord(4) = 1;
    EXPECT_EQ(s.changed(0, {0, 1, 1, 0}), 0);
    *modelInfoWord(4) = 0;

    // A failure within the first r steps counts as a change.
    Redundant z(2, 2, 2);
    z.set({{1, 1}, {1, 1}});
    EXPECT_EQ(z.changed(2, {0, 0, 0, 0}), 1);
}

// ---- building and compacting -------------------------------------------------

TEST_F(PivotingTest, TheSelectedSystemKeepsTheUnflaggedRowsAndAddsUnitRows)
{
    // k = 3 rows over n = 3 columns; row 2 flagged, column 3 flagged.
    const std::vector<double> a = columns({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const std::vector<int32_t> flags{0, 1, 0, 0, 0, 1};
    std::vector<double> b(9, -1);
    buildSelectedSquare(a.data(), b.data(), 3, 3, 3, flags.data());
    EXPECT_EQ(b, columns({{1, 2, 3}, {7, 8, 9}, {0, 0, 1}}));
    std::vector<double> wide(12, -1);
    buildSelectedMatrix(a.data(), 3, wide.data(), 4, 3, 3, flags.data());
    EXPECT_EQ(wide, columns({{1, 2, 3}, {7, 8, 9}, {0, 0, 1}, {-1, -1, -1}}, 4));

    std::vector<double> inPlace = a, rhs{10, 20, 30};
    const double values[] = {99};
    EXPECT_EQ(buildSelectedSystemInPlace(inPlace.data(), rhs.data(), values, 3, 3, 3, flags.data()), 3);
    EXPECT_EQ(inPlace, b);
    EXPECT_THAT(rhs, ElementsAre(10, 30, 99));

    const std::vector<int32_t> none{0, 0, 0, 0, 0, 0};
    inPlace = a;
    EXPECT_EQ(buildSelectedSystemInPlace(inPlace.data(), rhs.data(), nullptr, 3, 3, 3, none.data()), 3);
    EXPECT_EQ(inPlace, a);
    EXPECT_THAT(lines.raised([&] {
        buildSelectedSystemInPlace(inPlace.data(), rhs.data(), nullptr, 3, 3, 3, flags.data());
    }),
                HasSubstr("Unexpected loss of rank for linear system."));

    // The compacted right-hand side: unflagged entries, then S^T x - d.
    std::vector<double> out(3, -1);
    const std::vector<double> s{1, 1, 1, 0, 0, 0, 0, 0, 0}, x{1, 2, 3}, d{0.5};
    compactSelectedRhs(3, 3, out.data(), flags.data(), rhs.data(), s.data(), x.data(), d.data());
    EXPECT_THAT(out, ElementsAre(10, 99, 5.5));
}

TEST_F(PivotingTest, ZeroRowsAreDroppedFromTheAugmentedBlock)
{
    // n = lda = 3, m0 = 1: row 2 zero, row 3 not.
    std::vector<double> a = columns({{1, 1, 1}, {0, 0, 0}, {2, 3, 4}});
    std::vector<int32_t> iw(3 * 3 + 1 + 3 + 1, 0);
    std::vector<double> q{1, 2, 3}, marks(4, 7.0);
    compactZeroRowsRhs(1, a.data(), nullptr, q.data(), 1, 3, 3, iw.data(), nullptr, marks.data());
    EXPECT_EQ(iw[9], 2);
    EXPECT_THAT(std::vector<int32_t>(iw.begin() + 11, iw.begin() + 13), ElementsAre(0, 1));
    EXPECT_EQ(a, columns({{1, 1, 1}, {2, 3, 4}, {2, 3, 4}}));
    EXPECT_THAT(q, ElementsAre(1, 3, 3));
    EXPECT_THAT(marks, ElementsAre(0, 1, 0, 0));

    // Without recompute the stored flags move the rows; a full count moves none.
    std::vector<double> b = columns({{1, 1, 1}, {0, 0, 0}, {5, 6, 7}});
    compactZeroRows(0, b.data(), nullptr, nullptr, 1, 3, 3, iw.data());
    EXPECT_EQ(b, columns({{1, 1, 1}, {5, 6, 7}, {5, 6, 7}}));
    iw[9] = 3;
    std::vector<double> c = columns({{1, 1, 1}, {0, 0, 0}, {5, 6, 7}});
    compactZeroRows(0, c.data(), nullptr, nullptr, 1, 3, 3, iw.data());
    EXPECT_EQ(c, columns({{1, 1, 1}, {0, 0, 0}, {5, 6, 7}}));
}

} // namespace
