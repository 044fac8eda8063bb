// The by-reference entry vrdnl_ on the standard test systems, with the
// difference Jacobian the initial value calculation uses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "integrators/linalg/scaled_norm.h"
#include "model/solvers/nonlinear_solver.h"
#include "simrun/model_interface.h"
#include "tests/model/nonlinear_problems.h"

namespace {

// Evaluates the residuals afresh at x, so the check on the answer does not rest on the f the
// solver left behind.
double residualNorm(const NonlinearProblem& p, const std::vector<double>& x)
{
    std::vector<double> f(p.n);
    p.residuals(p.n, x.data(), f.data());
    return scaled_norm2_unit(p.n, f.data());
}

class StandardProblems : public ::testing::TestWithParam<NonlinearProblem> {};

TEST_P(StandardProblems, SolvedWithDifferenceJacobianThroughVrdnl)
{
    const NonlinearProblem& p = GetParam();
    const int32_t n = p.n, type = 2;
    const double tol = 1e-10;
    std::vector<double> x = p.start, f(n), fjac(static_cast<size_t>(n) * n);
    const int32_t lw = static_cast<int32_t>(nonlinearWorkLength(n));
    std::vector<double> work(lw);
    std::vector<int32_t> iwork(nonlinearIworkLength(n));
    int32_t ido = -1, info = -1, calls = 0;
    // Reverse communication: vrdnl_ returns with ido nonzero when it wants f filled at the current
    // x, and with ido 0 when it has ended. The cap of 20000 rounds turns an endless solve into a
    // failed assertion below instead of a hang.
    do {
        vrdnl_(&ido, &type, &n, x.data(), f.data(), fjac.data(), &tol, &tol, &info, work.data(), &lw,
               iwork.data(), nullptr);
        if (ido != 0)
            p.residuals(n, x.data(), f.data());
    } while (ido != 0 && ++calls < 20000);
    ASSERT_EQ(ido, 0);
    if (!p.reachesRoot) {
        EXPECT_GE(info, 2) << p.name; // a failure, never reported as solved
        return;
    }
    EXPECT_EQ(info, 1) << p.name;
    EXPECT_LT(residualNorm(p, x), 1e-7) << p.name;
    // A problem that lists no solution skips this loop and is judged by its residual alone. The
    // margin mixes absolute and relative error: a component of 9 may be off by 1e-3.
    for (size_t i = 0; i < p.solution.size(); ++i)
        EXPECT_NEAR(x[i], p.solution[i], 1e-4 * (1.0 + std::fabs(p.solution[i]))) << p.name << " x" << i + 1;
    EXPECT_GT(nonlinearEvaluationCount(iwork.data()), 0);
}

INSTANTIATE_TEST_SUITE_P(Collection, StandardProblems, ::testing::ValuesIn(nonlinear_problems::all()),
                         [](const auto& info) { return info.param.name; });

// The work array is one element short. Since ido and info start at -1, the zeros expected after
// the single call must have been written by vrdnl_ itself.
TEST(Vrdnl, ShortWorkArrayIsInfoZero)
{
    const int32_t n = 2, type = 2, lw = static_cast<int32_t>(nonlinearWorkLength(2)) - 1;
    const double tol = 1e-8;
    std::vector<double> x = {1.0, 1.0}, f(2), fjac(4), work(lw);
    std::vector<int32_t> iwork(nonlinearIworkLength(2));
    int32_t ido = -1, info = -1;
    vrdnl_(&ido, &type, &n, x.data(), f.data(), fjac.data(), &tol, &tol, &info, work.data(), &lw,
           iwork.data(), nullptr);
    EXPECT_EQ(ido, 0);
    EXPECT_EQ(info, 0);
}

} // namespace
