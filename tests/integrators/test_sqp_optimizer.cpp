// The SQP optimiser through its mode protocol: unconstrained, equality,
// inequality and bound-constrained problems with known solutions, several
// objectives, the error numbers, the line-search limit and the difference
// steps.
#include "integrators/optim/sqp_optimizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/integrators/recorded_services.h"

namespace {

using Functions = std::function<void(const std::vector<double>& x, std::vector<double>& f)>;

// Holds one run. `modes` and `points` grow together in `optimise`, so `modes[i]` tells why x stood
// at `points[i]`. The start point itself is not recorded: index 0 is already the first return of
// RPMMOS.
struct Outcome {
    int32_t status = -1;
    int32_t mode = -1;
    int32_t iterations = 0;
    int32_t error = 0;
    std::vector<double> x;
    std::vector<int32_t> modes;              // every mode returned
    std::vector<std::vector<double>> points; // x at every return
};

// The length of `kind` sets the number of functions. In these tests kind 0 is minimised, kind 1
// means f <= 1, kind 2 means f = 1. `start`, `xl` and `xu` must hold n elements, because only
// their data pointers are passed on.
struct Problem {
    int32_t n;
    std::vector<int32_t> kind;
    std::vector<double> start, xl, xu;
    Functions functions;
    int32_t iterationLimit = 200;
    // 1 takes forward difference quotients, 2 central ones, which need more evaluations but are
    // more accurate.
    int32_t gradmode = 1;
    double acc = 1e-9;
    // Left empty, `optimise` passes n ones instead.
    std::vector<double> typ = {};
};

Problem problem(int32_t n, std::vector<int32_t> kind, std::vector<double> start, std::vector<double> xl,
                std::vector<double> xu, Functions functions)
{
    Problem p;
    p.n = n;
    p.kind = std::move(kind);
    p.start = std::move(start);
    p.xl = std::move(xl);
    p.xu = std::move(xu);
    p.functions = std::move(functions);
    return p;
}

// Drives the optimiser by reverse communication: RPMMOS does not call the functions itself but
// returns with mode 1, 2 or 3 when it wants them at the x it left behind. The caller fills `f` and
// calls again with the same mode, x and work arrays, which carry the state between calls.
Outcome optimise(const Problem& p, int32_t startMode = 0)
{
    integrator_test::clearServices();
    const int32_t n = p.n, nf = static_cast<int32_t>(p.kind.size()), quiet = 0;
    Outcome run;
    run.x = p.start;
    std::vector<double> f(nf), typ = p.typ.empty() ? std::vector<double>(n, 1.0) : p.typ;
    // NaN and -5 instead of zeros: if the optimiser reads an element it has not set, the NaN
    // spreads into the results and the comparisons in the tests fail, where a zero could go
    // unnoticed.
    std::vector<double> w(rpmmosWorkLength(n, nf), std::nan(""));
    std::vector<int32_t> iw(rpmmosIworkLength(n, nf), -5);
    const double relstep = 0.0;
    // Goes in as the iteration limit and is read back as the iteration count, so it has to be a
    // copy and not the field of the const problem.
    int32_t iter = p.iterationLimit;
    int32_t mode = startMode;
    // The first call already takes function values at the start point, so they must be there
    // before the loop.
    p.functions(run.x, f);
    // The cap ends an exchange that does not finish. The mode then stays between 1 and 3, and a
    // test expecting 4 fails instead of hanging.
    for (int call = 0; call < 100000; ++call) {
        run.status =
            RPMMOS(run.x.data(), &n, f.data(), &nf, p.kind.data(), &p.acc, &iter, &relstep, typ.data(),
                   p.xl.data(), p.xu.data(), &p.gradmode, &quiet, &mode, w.data(), iw.data());
        run.modes.push_back(mode);
        run.points.push_back(run.x);
        // Success and failure both end with mode 4 in these tests; only `status` and the recorded
        // error tell them apart. The return is recorded above before leaving, so the last entry of
        // `modes` is the final mode.
        if (mode < 1 || mode > 3)
            break;
        p.functions(run.x, f);
    }
    run.mode = mode;
    run.iterations = iter;
    run.error = integrator_test::optimizerError();
    return run;
}

const std::vector<double> kFree2 = {-1e20, -1e20}, kFreeUp2 = {1e20, 1e20};

TEST(Rpmmos, UnconstrainedQuadraticAndRosenbrock)
{
    for (int32_t gradmode : {1, 2}) {
        Problem quad = problem(
            2, {0}, {0.0, 0.0}, kFree2, kFreeUp2, [](const std::vector<double>& x, std::vector<double>& f) {
                // The minimum is at (1, -2) with value 3. The constant keeps the optimal value
                // away from zero without moving the solution.
                f[0] = (x[0] - 1.0) * (x[0] - 1.0) + 4.0 * (x[1] + 2.0) * (x[1] + 2.0) + 3.0;
            });
        quad.gradmode = gradmode;
        Outcome r = optimise(quad);
        EXPECT_EQ(r.status, 0) << gradmode;
        EXPECT_EQ(r.mode, 4);
        EXPECT_NEAR(r.x[0], 1.0, 1e-4) << gradmode;
        EXPECT_NEAR(r.x[1], -2.0, 1e-4) << gradmode;
        EXPECT_GE(r.iterations, 1);
    }
    Problem rosen = problem(
        2, {0}, {-1.2, 1.0}, kFree2, kFreeUp2, [](const std::vector<double>& x, std::vector<double>& f) {
            f[0] = 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
        });
    // Forward quotients (step 1e-6) move the stationary point along the
    // valley by about 2.5e-4; central ones are accurate.
    struct Setting {
        int32_t gradmode;
        double acc, tolerance;
    };
    for (const Setting& set : {Setting{1, 1e-6, 1e-3}, Setting{2, 1e-10, 1e-5}}) {
        rosen.gradmode = set.gradmode;
        rosen.acc = set.acc;
        Outcome r = optimise(rosen);
        EXPECT_EQ(r.status, 0) << "error " << r.error << " gradmode " << set.gradmode;
        EXPECT_NEAR(r.x[0], 1.0, set.tolerance);
        // The valley floor is x2 = x1^2, with slope 2 at x1 = 1, so an error e in x1 shows up as
        // about 2e in x2. Hence the doubled tolerance.
        EXPECT_NEAR(r.x[1], 1.0, 2.0 * set.tolerance);
        // A line search takes at most six trial points: after a new
        // iteration (mode 1) at most five further ones (mode 2) in a row.
        int run2 = 0, longest = 0;
        for (int32_t m : r.modes) {
            // Any other mode, a difference step (3) included, starts the count again: the modes 1
            // 2 2 3 3 1 2 give a longest run of 2.
            run2 = m == 2 ? run2 + 1 : 0;
            longest = std::max(longest, run2);
        }
        EXPECT_LE(longest, 5);
    }
}

TEST(Rpmmos, EqualityAndInequalityConditions)
{
    // min x1^2 + x2^2 with x1 + x2 = 1 (kind 2: f = 1).
    Problem eq = problem(2, {0, 2}, {3.0, -1.0}, kFree2, kFreeUp2,
                         [](const std::vector<double>& x, std::vector<double>& f) {
                             f[0] = x[0] * x[0] + x[1] * x[1];
                             // The start (3, -1) gives 2 here, so the run begins off the condition
                             // and has to find its way onto it.
                             f[1] = x[0] + x[1];
                         });
    Outcome r = optimise(eq);
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.x[0], 0.5, 1e-5);
    EXPECT_NEAR(r.x[1], 0.5, 1e-5);
    // min (x1-2)^2 + (x2-1)^2 inside the unit circle (kind 1: f <= 1).
    Problem ineq = problem(2, {1, 0}, {0.1, 0.1}, kFree2, kFreeUp2,
                           [](const std::vector<double>& x, std::vector<double>& f) {
                               // The condition comes first and the objective second, so this also
                               // checks that functions are picked by their kind and not by
                               // position.
                               f[0] = x[0] * x[0] + x[1] * x[1];
                               f[1] = (x[0] - 2.0) * (x[0] - 2.0) + (x[1] - 1.0) * (x[1] - 1.0);
                           });
    r = optimise(ineq);
    EXPECT_EQ(r.status, 0);
    // The free minimum (2, 1) lies outside the circle at distance sqrt(5). The solution is that
    // point scaled back to length 1, about (0.894, 0.447).
    EXPECT_NEAR(r.x[0], 2.0 / std::sqrt(5.0), 1e-5);
    EXPECT_NEAR(r.x[1], 1.0 / std::sqrt(5.0), 1e-5);
    // A function of another kind takes no part.
    Problem ignored = ineq;
    // Kind 7 is none of 0, 1 and 2. The third function returns 1e30, so using it as an objective
    // or a condition would spoil the result, which must instead match the run without it.
    ignored.kind = {1, 0, 7};
    auto base = ineq.functions;
    ignored.functions = [base](const std::vector<double>& x, std::vector<double>& f) {
        base(x, f);
        f[2] = 1e30;
    };
    Outcome r2 = optimise(ignored);
    EXPECT_EQ(r2.status, 0);
    EXPECT_NEAR(r2.x[0], r.x[0], 1e-8);
}

TEST(Rpmmos, ResiduesAsEqualitiesFindAStartPoint)
{
    // As the initial value calculation uses it: residues r + 1 as
    // equalities and a scaled criterion, tuners scaled onto [-1, 1].
    Problem p = problem(2, {2, 2, 0}, {0.5, 0.1}, {-1.0, -1.0}, {1.0, 1.0},
                        [](const std::vector<double>& x, std::vector<double>& f) {
                            // Adding 1 turns "residue = 0" into the "f = 1" that kind 2 demands.
                            // Both residues vanish where x1 = x2 and 2 x1^2 = 0.5, that is at
                            // (0.5, 0.5) and (-0.5, -0.5); the start lies near the first.
                            f[0] = x[0] * x[0] + x[1] * x[1] - 0.5 + 1.0;
                            f[1] = x[0] - x[1] + 1.0;
                            // Two equalities already fix both unknowns, so the criterion has no
                            // influence on where the solution lies. It is there because at least
                            // one function of kind 0 is required.
                            f[2] = 0.01 * (x[0] * x[0] + x[1] * x[1]);
                        });
    Outcome r = optimise(p);
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.x[0], 0.5, 1e-6);
    EXPECT_NEAR(r.x[1], 0.5, 1e-6);
}

TEST(Rpmmos, IncompatibleLinearisationUsesTheAugmentedSubproblem)
{
    // At x = 0 the condition x^2 = 1 has an almost zero gradient: its
    // linearisation asks for a step far outside the bounds, the subproblem
    // is incompatible, and the augmented form (whose extra column is filled
    // from the condition values) carries the iteration on.
    Problem p =
        problem(1, {0, 2}, {0.0}, {-10.0}, {10.0}, [](const std::vector<double>& x, std::vector<double>& f) {
            f[0] = (x[0] - 3.0) * (x[0] - 3.0);
            // With the forward step 1e-6 the quotient at x = 0 is 1e-12 / 1e-6 = 1e-6, so the
            // linearised condition asks for a step of 1e6 while the bounds allow 10. Of the two
            // roots, x = 1 has the smaller objective, 4 against 16 at x = -1.
            f[1] = x[0] * x[0];
        });
    Outcome r = optimise(p);
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_NEAR(r.x[0], 1.0, 1e-6);
    EXPECT_EQ(r.error, 16); // the failed subproblem's report stays in the context
}

TEST(Rpmmos, BoundsAndAStartOutsideThem)
{
    // min (x-3)^2 on [-1, 1] from x = 5: the solution is the bound.
    Problem p =
        problem(1, {0}, {5.0}, {-1.0}, {1.0}, [](const std::vector<double>& x, std::vector<double>& f) {
            f[0] = (x[0] - 3.0) * (x[0] - 3.0);
        });
    Outcome r = optimise(p);
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.x[0], 1.0, 1e-10);
    // Every trial point of the iteration lies within the bounds.
    for (size_t i = 0; i < r.modes.size(); ++i)
        if (r.modes[i] == 1 || r.modes[i] == 2) {
            // Only modes 1 and 2 are checked, since a mode 3 return holds x displaced by a
            // difference step. The 1e-12 leaves room for rounding.
            EXPECT_LE(r.points[i][0], 1.0 + 1e-12);
        }
}

TEST(Rpmmos, SeveralObjectivesUseTheSmoothMaximum)
{
    Problem p =
        problem(1, {0, 0}, {-3.0}, {-1e20}, {1e20}, [](const std::vector<double>& x, std::vector<double>& f) {
            // The larger of the two functions is the second one left of x = 1 and the first one
            // right of it. They meet at x = 1 with value 1, which is the lowest point of the
            // maximum though neither function has its own minimum there.
            f[0] = x[0] * x[0];
            f[1] = (x[0] - 2.0) * (x[0] - 2.0);
        });
    Outcome r = optimise(p);
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.x[0], 1.0, 1e-4);
}

TEST(Rpmmos, ModeAndKindErrors)
{
    Problem p = problem(1, {0}, {0.0}, {-1.0}, {1.0},
                        [](const std::vector<double>& x, std::vector<double>& f) { f[0] = x[0] * x[0]; });
    // A run may start with mode 0, but not with 5 or -1. The refusal comes on the first call as
    // mode 4, so the loop in `optimise` ends at once, and the message is compared letter by
    // letter.
    for (int32_t bad : {5, -1}) {
        Outcome r = optimise(p, bad);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.mode, 4);
        EXPECT_EQ(r.error, 1);
        EXPECT_EQ(integrator_test::optimizerText(), "Invalide value for MODE");
    }
    // The only function becomes an equality, which leaves nothing to minimise.
    p.kind = {2};
    Outcome r = optimise(p);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.mode, 4);
    EXPECT_EQ(r.error, 2);
    EXPECT_EQ(integrator_test::optimizerText(), "At least one function has to be minimized");
}

TEST(Rpmmos, IterationLimitIsErrorEight)
{
    Problem p = problem(
        2, {0}, {-1.2, 1.0}, kFree2, kFreeUp2, [](const std::vector<double>& x, std::vector<double>& f) {
            f[0] = 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
        });
    p.iterationLimit = 1;
    Outcome r = optimise(p);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.mode, 4);
    EXPECT_EQ(r.error, 8);
    int newIterations = 0;
    // Mode 1 marks a new iteration; the comparison adds 1 for each of them.
    for (int32_t m : r.modes)
        newIterations += m == 1;
    EXPECT_EQ(newIterations, 1); // the second new iteration is refused
}

TEST(Rpmmos, DefaultTypicalMagnitudesAndForwardSteps)
{
    Problem p = problem(
        2, {0}, {250.0, 0.5}, kFree2, kFreeUp2,
        [](const std::vector<double>& x, std::vector<double>& f) { f[0] = x[0] * x[0] + x[1] * x[1]; });
    p.typ = {0.0, 17.0}; // typ(1) <= 0: every element becomes 1
    Outcome r = optimise(p);
    // ASSERT instead of EXPECT, because the lines below index the first two returns and a shorter
    // run would read past the end.
    ASSERT_GE(r.points.size(), 2u);
    ASSERT_EQ(r.modes[0], 3);
    EXPECT_DOUBLE_EQ(r.points[0][0], 250.0 + 1e-6 * 250.0); // 1e-6 max(|x|, 1)
    EXPECT_DOUBLE_EQ(r.points[0][1], 0.5);
    ASSERT_EQ(r.modes[1], 3);
    // The first variable is back at exactly 250 before the second is displaced, so each quotient
    // changes a single variable. If 17 were still in use as typical magnitude, the second step
    // would be 1.7e-5 and not 1e-6.
    EXPECT_DOUBLE_EQ(r.points[1][0], 250.0);
    EXPECT_DOUBLE_EQ(r.points[1][1], 0.5 + 1e-6);
}

TEST(Rpmmos, DocumentedWorkLengthsSufficeForEveryMixOfKinds)
{
    for (int32_t n = 1; n <= 5; ++n) {
        for (int32_t equalities = 0; equalities <= n; ++equalities) {
            for (int32_t inequalities = 0; inequalities <= 3; ++inequalities) {
                for (int32_t objectives = 1; objectives <= 2; ++objectives) {
                    // Runs through 160 mixes. The objectives stand between the equalities and the
                    // inequalities, so the kinds are not simply sorted by number.
                    std::vector<int32_t> kind;
                    kind.insert(kind.end(), equalities, 2);
                    kind.insert(kind.end(), objectives, 0);
                    kind.insert(kind.end(), inequalities, 1);
                    Problem p = problem(n, kind, std::vector<double>(n, 0.3), std::vector<double>(n, -2.0),
                                        std::vector<double>(n, 2.0),
                                        [n, kind](const std::vector<double>& x, std::vector<double>& f) {
                                            for (size_t i = 0; i < kind.size(); ++i) {
                                                double s = 0.0;
                                                for (int32_t j = 0; j < n; ++j)
                                                    s += (j + 1.0 + i) * x[j] * x[j] * 0.1;
                                                // At the start x = 0.3 the conditions lie slightly
                                                // above 1, for example 1 + 0.03 - 0.00009 for n = 1
                                                // and i = 0, so equalities and inequalities alike
                                                // begin violated and the subproblem has work to do.
                                                f[i] = kind[i] == 0 ? s : 1.0 + 0.1 * x[i % n] - 0.01 * s;
                                            }
                                        });
                    p.iterationLimit = 3;
                    Outcome r = optimise(p);
                    // Error 3 reports a work space that is too short. Other errors are let
                    // through, since with a limit of three iterations a run may well stop early.
                    EXPECT_NE(r.error, 3)
                        << n << " " << equalities << " " << inequalities << " " << objectives;
                }
            }
        }
    }
}

TEST(Rpsls1, ShortWorkSpaceIsErrorThree)
{
    integrator_test::clearServices();
    // One element less than the needed length, and `w` really is that short, so the check has to
    // come before the work space is used in full.
    const int32_t m = 1, me = 1, la = 1, n = 2, lw = static_cast<int32_t>(rpsls1WorkLength(1, 1, 2)) - 1;
    std::vector<double> x = {0, 0}, xl = {-1, -1}, xu = {1, 1}, c = {0}, g = {1, 1, 0}, a(3), w(lw);
    std::vector<int32_t> jw(8);
    const double f = 0, acc = 1e-8;
    int32_t iter = 10, mode = 0;
    EXPECT_EQ(RPSLS1(&m, &me, &la, &n, x.data(), xl.data(), xu.data(), &f, c.data(), g.data(), a.data(), &acc,
                     &iter, &mode, w.data(), &lw, jw.data()),
              1);
    EXPECT_EQ(mode, lw + 1); // the length needed
    EXPECT_EQ(integrator_test::optimizerError(), 3);
}

TEST(LdlUpdate, MatchesTheRankTwoChangeOfTheProduct)
{
    // B = L D L' with a unit lower L; after the update L D L' must equal
    // B + z1 z1' - z2 z2' (kept positive definite here).
    const int32_t n = 3, ld = 4;
    std::vector<double> L(ld * n, 0.0), d = {2.0, 3.0, 1.5};
    // One-based, column by column with stride ld: at(3, 2) is L[6]. As ld = 4 exceeds n = 3, code
    // that mixes up the two reads the wrong elements.
    auto at = [&](int32_t i, int32_t j) -> double& { return L[(j - 1) * ld + (i - 1)]; };
    at(2, 1) = 0.5;
    at(3, 1) = -0.25;
    at(3, 2) = 0.75;
    // Captures by reference, so the same call gives B before the update and the new product after
    // it. The unit diagonal and the zero upper part are supplied here and not read from L, whose
    // diagonal is stored as 0.
    auto product = [&]() {
        std::vector<double> B(9, 0.0);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                for (int k = 1; k <= n; ++k) {
                    const double lik = i == k ? 1.0 : (i > k ? at(i, k) : 0.0);
                    const double ljk = j == k ? 1.0 : (j > k ? at(j, k) : 0.0);
                    B[(i - 1) * 3 + (j - 1)] += lik * d[k - 1] * ljk;
                }
        return B;
    };
    std::vector<double> z1 = {1.0, -0.5, 2.0}, z2 = {0.3, 0.2, -0.4};
    // Must be taken before the update, which changes L and d in place. The first element, for
    // instance, becomes 2 + 1 * 1 - 0.3 * 0.3 = 2.91.
    std::vector<double> want = product();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            want[i * 3 + j] += z1[i] * z1[j] - z2[i] * z2[j];
    ldl_rank_two_update(&n, &ld, L.data(), d.data(), z1.data(), z2.data());
    std::vector<double> got = product();
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

TEST(AxpyInto, StridesAreRespected)
{
    const int32_t n = 3, incx = 2, incy = 1, incz = 3;
    // The 99s sit in the gaps that stride 2 skips. With a wrong stride the second result would be
    // 2 * 99 + 20 = 218 instead of 2 * 2 + 20 = 24.
    const double a = 2.0, x[] = {1, 99, 2, 99, 3}, y[] = {10, 20, 30};
    double z[9] = {0};
    axpy_into(&n, &a, x, &incx, y, &incy, z, &incz);
    EXPECT_EQ(z[0], 12.0);
    EXPECT_EQ(z[3], 24.0);
    EXPECT_EQ(z[6], 36.0);
    // The gaps in z must stay untouched.
    EXPECT_EQ(z[1], 0.0);
}

} // namespace
