// The nonlinear solver through its reverse-communication loop: standard test
// systems, the three Jacobian types, failing evaluations, singular Jacobians,
// scalar equations with brackets, the evaluation limit and the printed
// exploration of a failure.
#include "model/solvers/nonlinear_solver.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include "integrators/linalg/scaled_norm.h"
#include "tests/model/nonlinear_problems.h"
#include "tests/simrun/message_capture.h"

namespace {

using Residuals = std::function<bool(const std::vector<double>& x, std::vector<double>& f)>;

struct Outcome {
    int32_t info = -1;
    int32_t evaluations = 0; // residual requests answered
    int32_t jacobianRequests = 0;
    std::vector<double> x;
    std::vector<double> f;
    std::vector<int32_t> requests;           // every ido returned
    std::vector<std::vector<double>> points; // x at every request
};

// Runs one solve: `residuals` returns false when it cannot evaluate.
Outcome runSolver(int32_t n, std::vector<double> x, const Residuals& residuals, int32_t type = 2,
                  double tol = 1e-10,
                  std::function<void(const std::vector<double>&, double*)> jacobian = nullptr,
                  int32_t flags = 0, int64_t workLength = -1, size_t maxCalls = 100000)
{
    Outcome out;
    std::vector<double> f(n, 0.0), fjac(static_cast<size_t>(n) * n, 0.0);
    std::vector<double> work(nonlinearWorkLength(n) + 1, std::nan(""));
    std::vector<int32_t> iwork(nonlinearIworkLength(n), -77);
    if (workLength < 0)
        workLength = nonlinearWorkLength(n);
    int32_t ido = -1;
    for (size_t call = 0; call < maxCalls; ++call) {
        nonlinearSolverSetup(&ido, type, n, x.data(), f.data(), fjac.data(), tol, tol, &out.info, work.data(),
                             workLength, iwork.data(), nullptr, nullptr, flags);
        if (ido == 0)
            break;
        out.requests.push_back(ido);
        out.points.push_back(x);
        if (ido == nlJacobian) {
            ++out.jacobianRequests;
            if (!jacobian)
                ido += nlFailedOffset;
            else
                jacobian(x, fjac.data());
            continue;
        }
        ++out.evaluations;
        if (!residuals(x, f))
            ido += nlFailedOffset;
    }
    EXPECT_EQ(ido, 0) << "the solve did not end";
    out.x = x;
    out.f = f;
    return out;
}

Residuals fromProblem(const NonlinearProblem& p)
{
    return [&p](const std::vector<double>& x, std::vector<double>& f) {
        p.residuals(p.n, x.data(), f.data());
        return true;
    };
}

double residualNorm(const NonlinearProblem& p, const std::vector<double>& x)
{
    std::vector<double> f(p.n);
    p.residuals(p.n, x.data(), f.data());
    return scaled_norm2_unit(p.n, f.data());
}

TEST(NonlinearSolver, SuppliedAndFirstSuppliedJacobians)
{
    for (const NonlinearProblem& p : nonlinear_problems::all()) {
        if (p.jacobian == nullptr)
            continue;
        auto jac = [&p](const std::vector<double>& x, double* J) { p.jacobian(p.n, x.data(), J); };
        // Type 1 asks for every Jacobian; type 3 takes what fjac holds first
        // and never asks.
        Outcome supplied = runSolver(p.n, p.start, fromProblem(p), 1, 1e-10, jac);
        EXPECT_EQ(supplied.info, 1) << p.name;
        EXPECT_GE(supplied.jacobianRequests, 1) << p.name;
        EXPECT_LT(residualNorm(p, supplied.x), 1e-7) << p.name;
    }
    const NonlinearProblem p = nonlinear_problems::all()[0];
    std::vector<double> x = p.start, f(2), fjac(4);
    p.jacobian(2, x.data(), fjac.data());
    std::vector<double> work(nonlinearWorkLength(2));
    std::vector<int32_t> iwork(nonlinearIworkLength(2));
    int32_t ido = -1, info = -1, jacobianRequests = 0;
    for (int call = 0; call < 1000; ++call) {
        nonlinearSolverSetup(&ido, 3, 2, x.data(), f.data(), fjac.data(), 1e-10, 1e-10, &info, work.data(),
                             work.size(), iwork.data(), nullptr, nullptr, 0);
        if (ido == 0)
            break;
        if (ido == nlJacobian)
            ++jacobianRequests;
        p.residuals(2, x.data(), f.data());
    }
    EXPECT_EQ(info, 1);
    EXPECT_EQ(jacobianRequests, 0);
    EXPECT_NEAR(x[0], 1.0, 1e-8);
}

TEST(NonlinearSolver, MissingJacobianFallsBackToDifferences)
{
    const NonlinearProblem p = nonlinear_problems::all()[0];
    Outcome out = runSolver(2, p.start, fromProblem(p), 1, 1e-10, nullptr); // every ido 2 fails
    EXPECT_EQ(out.info, 1);
    EXPECT_NEAR(out.x[1], 1.0, 1e-8);
}

TEST(NonlinearSolver, ScalarLinearEquationInFewEvaluations)
{
    Outcome out = runSolver(1, {0.0}, [](const std::vector<double>& x, std::vector<double>& f) {
        f[0] = x[0] - 2.0;
        return true;
    });
    EXPECT_EQ(out.info, 1);
    EXPECT_NEAR(out.x[0], 2.0, 1e-10);
    EXPECT_LE(out.evaluations, 8);
}

TEST(NonlinearSolver, BadInputGivesInfoZero)
{
    auto linear = [](const std::vector<double>& x, std::vector<double>& f) {
        f[0] = x[0] - 2.0;
        return true;
    };
    for (int32_t type : {0, 4, -1}) {
        Outcome out = runSolver(1, {0.0}, linear, type);
        EXPECT_EQ(out.info, 0) << type;
        EXPECT_TRUE(out.requests.empty());
    }
    // A work array one double short is refused before anything is written.
    Outcome shortWork = runSolver(1, {0.0}, linear, 2, 1e-10, nullptr, 0, nonlinearWorkLength(1) - 1);
    EXPECT_EQ(shortWork.info, 0);
    EXPECT_TRUE(shortWork.requests.empty());
    EXPECT_EQ(nonlinearWorkLength(3), 3 * 18 / 2 + 20);
    // 64-bit lengths: no wrap for a large n.
    EXPECT_EQ(nonlinearWorkLength(100000), 100000LL * 100015 / 2 + 20);
}

TEST(NonlinearSolver, FailingStartEvaluationRetriesOnceThenGivesUp)
{
    std::vector<std::vector<double>> seen;
    Outcome out = runSolver(2, {0.0, 4.0}, [&](const std::vector<double>& x, std::vector<double>&) {
        seen.push_back(x);
        return false;
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(seen[1][0], 0.0 + 1.0 * 1e-8); // (|x| + typx) * 1e-8
    EXPECT_DOUBLE_EQ(seen[1][1], 4.0 + 5.0 * 1e-8);
    EXPECT_EQ(out.info, 4); // 5 (residuals not computable) as the set-up reports it
    EXPECT_EQ(out.f[0], DBL_MAX);
    EXPECT_EQ(out.f[1], DBL_MAX);

    // One failure only: the moved start point is used.
    int calls = 0;
    Outcome once = runSolver(1, {0.0}, [&](const std::vector<double>& x, std::vector<double>& f) {
        f[0] = x[0] - 2.0;
        return ++calls > 1;
    });
    EXPECT_EQ(once.info, 1);
    EXPECT_NEAR(once.x[0], 2.0, 1e-10);
}

TEST(NonlinearSolver, NonFiniteTrialResidualsAreNeverAccepted)
{
    // log(x) = log(2) from x = 10: the first Newton step lands at x < 0,
    // where the residual is NaN; a failed evaluation elsewhere is survived too.
    for (bool signalFailure : {false, true}) {
        Outcome out = runSolver(1, {10.0}, [&](const std::vector<double>& x, std::vector<double>& f) {
            if (x[0] <= 0.0 && signalFailure)
                return false;
            f[0] = std::log(x[0]) - std::log(2.0);
            return true;
        });
        EXPECT_EQ(out.info, 1) << signalFailure;
        EXPECT_NEAR(out.x[0], 2.0, 1e-8) << signalFailure;
        EXPECT_TRUE(std::isfinite(out.f[0]));
    }
}

TEST(NonlinearSolver, NonFiniteStepIsNeverAccepted)
{
    // A Jacobian of NaN gives a NaN step; residuals that stay finite there
    // must not let it pass.
    Outcome out = runSolver(
        2, {1.0, 1.0},
        [](const std::vector<double>& x, std::vector<double>& f) {
            const bool bad = std::isnan(x[0]) || std::isnan(x[1]);
            f[0] = bad ? 0.0 : x[0] - 3.0;
            f[1] = bad ? 0.0 : x[1] + 1.0;
            return true;
        },
        1, 1e-10,
        [](const std::vector<double>&, double* J) {
            for (int i = 0; i < 4; ++i)
                J[i] = std::nan("");
        });
    EXPECT_NE(out.info, 1);
    EXPECT_TRUE(std::isfinite(out.x[0]) && std::isfinite(out.x[1]));
}

TEST(NonlinearSolver, RestartCodesContinueOnTheKeptState)
{
    const NonlinearProblem p = nonlinear_problems::all()[4]; // helical valley
    std::vector<double> x = p.start, f(3), fjac(9), work(nonlinearWorkLength(3));
    std::vector<int32_t> iwork(nonlinearIworkLength(3));
    auto solve = [&](int32_t ido) {
        int32_t info = -1, requests = 0, jacobians = 0;
        for (int call = 0; call < 5000; ++call) {
            nonlinearSolverSetup(&ido, 2, 3, x.data(), f.data(), fjac.data(), 1e-10, 1e-10, &info,
                                 work.data(), work.size(), iwork.data(), nullptr, nullptr, 0);
            if (ido == 0)
                break;
            ++requests;
            jacobians += ido == nlJacobianColumn;
            p.residuals(3, x.data(), f.data());
        }
        return std::tuple{info, requests, jacobians};
    };
    auto [info, requests, jacobians] = solve(-1);
    ASSERT_EQ(info, 1);
    const std::vector<double> solved = x;
    // -20: a new Jacobian at the solution, which is confirmed at once.
    std::tie(info, requests, jacobians) = solve(-20);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(jacobians, 3);
    EXPECT_LE(requests, 6);
    // -25: the kept factorisation, no new Jacobian.
    std::tie(info, requests, jacobians) = solve(-25);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(jacobians, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(x[i], solved[i], 1e-9);
}

TEST(NonlinearSolver, SingularJacobianStartsThePerturbationSearch)
{
    // x2 appears in no equation: a zero column and no zero row.
    Outcome out = runSolver(2, {0.5, 3.0}, [](const std::vector<double>& x, std::vector<double>& f) {
        f[0] = x[0] * x[0] - 1.0;
        f[1] = 2.0 * (x[0] * x[0] - 1.0);
        return true;
    });
    // The moves of the search are requests with ido 1 after the start point.
    std::vector<std::vector<double>> moves;
    for (size_t i = 1; i < out.requests.size(); ++i)
        if (out.requests[i] == nlResiduals)
            moves.push_back(out.points[i]);
    ASSERT_GE(moves.size(), 3u);
    EXPECT_DOUBLE_EQ(moves[0][0], 0.5 + 1e-5); // x1 by max(|x1|, 1) * 1e-5
    EXPECT_DOUBLE_EQ(moves[0][1], 3.0);
    EXPECT_DOUBLE_EQ(moves[1][0], 0.5); // undone, then x2 by 3 * 1e-5
    EXPECT_DOUBLE_EQ(moves[1][1], 3.0 + 3e-5);
    EXPECT_DOUBLE_EQ(moves[2][1], 3.0); // second round: negative step
    EXPECT_DOUBLE_EQ(moves[2][0], 0.5 - 1e-5);
    EXPECT_EQ(out.info, 1);
    EXPECT_NEAR(std::fabs(out.x[0]), 1.0, 1e-8);
}

TEST(NonlinearSolver, ScalarStepFunctionIsBracketedDownToTheJump)
{
    // No root, but a sign change at 1: the bracket shrinks onto the jump.
    Outcome out = runSolver(1, {-3.0}, [](const std::vector<double>& x, std::vector<double>& f) {
        f[0] = (x[0] < 1.0 ? -1.0 : 1.0) + 0.01 * (x[0] - 1.0);
        return true;
    });
    EXPECT_NE(out.info, 1);
    EXPECT_NEAR(out.x[0], 1.0, 1e-6);
}

TEST(NonlinearSolver, ScalarWithFlatTailsConverges)
{
    Outcome out = runSolver(1, {-20.0}, [](const std::vector<double>& x, std::vector<double>& f) {
        f[0] = std::atan(x[0] - 5.0);
        return true;
    });
    EXPECT_EQ(out.info, 1);
    EXPECT_NEAR(out.x[0], 5.0, 1e-8);
}

TEST(NonlinearSolver, EvaluationsAreBoundedWithoutARoot)
{
    // x^2 + 1 = 0 has no real root: the solve ends with a failure in a
    // bounded number of evaluations (at most maxfev = 200(n + 1) and the
    // last Jacobian).
    Outcome out = runSolver(3, {1.0, -2.0, 0.5}, [](const std::vector<double>& x, std::vector<double>& f) {
        for (int i = 0; i < 3; ++i)
            f[i] = x[i] * x[i] + 1.0;
        return true;
    });
    EXPECT_NE(out.info, 1);
    EXPECT_GE(out.info, 2);
    EXPECT_LE(out.evaluations, 800 + 3 * 2);
}

TEST(NonlinearSolver, FailureExplorationPrintsTheLineSearch)
{
    MessageCapture capture;
    Outcome out = runSolver(
        1, {0.3},
        [](const std::vector<double>& x, std::vector<double>& f) {
            f[0] = x[0] * x[0] + 1.0;
            return true;
        },
        2, 1e-10, nullptr, nlDetailsFlag);
    EXPECT_NE(out.info, 1);
    const std::string text = capture.messages();
    EXPECT_NE(text.find("Line search: DX-norm scaled-residua-norm residual (unscaled)"), std::string::npos);
    EXPECT_NE(text.find("Search direction "), std::string::npos);
    EXPECT_NE(text.find("Amat={\n{ 0, "), std::string::npos); // the current point first
    EXPECT_NE(text.find("}};\nplot(Amat[:,1],Amat[:,2]);\n\n"), std::string::npos);
    int lineSearchPoints = 0;
    for (int32_t r : out.requests)
        lineSearchPoints += r == nlLineSearch;
    EXPECT_GE(lineSearchPoints, 20);
}

TEST(NonlinearSolver, DetailsNameTheVariablesWithSmallPivots)
{
    MessageCapture capture;
    const char* names[] = {"a", "b"};
    std::vector<double> x = {0.5, 3.0}, f(2), fjac(4), work(nonlinearWorkLength(2));
    std::vector<int32_t> iwork(nonlinearIworkLength(2));
    int32_t ido = -1, info = -1;
    for (int call = 0; call < 5 && (call == 0 || ido != 0); ++call) {
        nonlinearSolverSetup(&ido, 2, 2, x.data(), f.data(), fjac.data(), 1e-10, 1e-10, &info, work.data(),
                             work.size(), iwork.data(), nullptr, names, nlDetailsFlag);
        f[0] = x[0] * x[0] - 1.0; // b appears in no equation
        f[1] = 2.0 * (x[0] * x[0] - 1.0);
    }
    const std::string text = capture.messages();
    EXPECT_NE(text.find("The non-linear system is difficult to solve, this could either be\n"
                        "due to a dependency between equations, or due to bad start-values.\n"),
              std::string::npos);
    EXPECT_NE(text.find("Variable 2(b)=3 has small pivot 0 and is hard to solve.\n"), std::string::npos);
    EXPECT_NE(text.find("Singular Jacobian matrix\n"), std::string::npos);
}

TEST(NonlinearSolver, SuppliedJacobianIsComparedWhenDifferencesTakeOver)
{
    // A singular system ends the perturbation search; from then on the
    // numeric Jacobian is used, and with details the supplied elements that
    // disagree with it are named.
    MessageCapture capture;
    Outcome out = runSolver(
        2, {0.5, 3.0},
        [](const std::vector<double>& x, std::vector<double>& f) {
            f[0] = x[0] - 1.0;
            f[1] = 2.0 * (x[0] - 1.0);
            return true;
        },
        1, 1e-10,
        [](const std::vector<double>&, double* J) {
            J[0] = 1.0;
            J[1] = 3.0; // wrong: the derivative is 2
            J[2] = J[3] = 0.0;
        },
        nlDetailsFlag);
    const std::string text = capture.messages();
    EXPECT_NE(text.find("Using Numeric Jacobian\n"), std::string::npos);
    EXPECT_NE(text.find("Jacobian element(1 ,2)= is 3 [analytic] or 2 [sum=4]\n"), std::string::npos);
    EXPECT_EQ(out.info, 1);
    EXPECT_NEAR(out.x[0], 1.0, 1e-8);
}

TEST(ScaledNorm, EdgeValues)
{
    const double v34[] = {3.0, 4.0};
    EXPECT_DOUBLE_EQ(scaled_norm2_unit(2, v34), 5.0);
    const double big[] = {1e200, 1e200};
    EXPECT_NEAR(scaled_norm2_unit(2, big) / 1e200, std::sqrt(2.0), 1e-15);
    const double tiny[] = {1e-200, 1e-200};
    EXPECT_NEAR(scaled_norm2_unit(2, tiny) / 1e-200, std::sqrt(2.0), 1e-15);
    const double withNan[] = {1.0, std::nan("")};
    EXPECT_EQ(scaled_norm2_unit(2, withNan), DBL_MAX);
    const double withInf[] = {std::numeric_limits<double>::infinity()};
    EXPECT_EQ(scaled_norm2_unit(1, withInf), DBL_MAX);
    const double single[] = {-7.5};
    EXPECT_EQ(scaled_norm2_unit(1, single), 7.5);
    EXPECT_EQ(scaled_norm2_unit(0, v34), 0.0);
    const double strided[] = {3.0, 100.0, 4.0};
    const int32_t n = 2, inc = 2, zero = 0;
    EXPECT_DOUBLE_EQ(scaled_norm2(&n, strided, &inc), 5.0);
    EXPECT_EQ(scaled_norm2(&n, strided, &zero), 0.0);
    EXPECT_DOUBLE_EQ(scaled_norm2_byval(2, strided, 2), 5.0);
}

} // namespace
