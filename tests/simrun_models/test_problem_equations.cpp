// The equations of the two index-3 mechanical systems of the integrator
// comparison in their three model forms: the consistent start of the
// published problems, and the constraint derivatives (velocity constraints
// and the rest of the acceleration constraints) against differences of the
// position constraints along a motion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/models/problem_equations.h"

namespace {

struct Forms {
    const TestProblem& p;
    int32_t nq, nc;
    explicit Forms(const char* name)
        : p(*findTestProblem(name)), nq(problemShape(p, ProblemForm::ode).n / 2),
          nc(problemShape(p, ProblemForm::hdae).constraints / 2)
    {
    }
    // The F_5 part of the HDAE form: g, then G v + g_t.
    std::vector<double> constraints(double t, const std::vector<double>& y) const
    {
        std::vector<double> f(2 * nq + 2 * nc);
        problemEquations(p, ProblemForm::hdae, t, y.data(), nullptr, f.data());
        return {f.begin() + 2 * nq, f.end()};
    }
    // The DAE residual and the constraints at a start (y, yd of the DAE form).
    void expectConsistent(std::vector<double> y, const std::vector<double>& yd) const
    {
        std::vector<double> r(y.size());
        problemEquations(p, ProblemForm::dae, 0, y.data(), yd.data(), r.data());
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_NEAR(r[i], 0, 1e-10) << i;
        y.resize(2 * nq);
        for (double g : constraints(0, y))
            EXPECT_NEAR(g, 0, 1e-12);
    }
};

TEST(ProblemEquations, FormsHaveTheirShapes)
{
    const Forms a("andrews"), c("caraxis");
    EXPECT_EQ(a.nq, 7);
    EXPECT_EQ(a.nc, 6);
    EXPECT_EQ(c.nq, 4);
    EXPECT_EQ(c.nc, 2);
    const ProblemShape dae = problemShape(a.p, ProblemForm::dae), hdae = problemShape(a.p, ProblemForm::hdae);
    EXPECT_EQ(dae.kind, 1);
    EXPECT_EQ(dae.n, 20);
    EXPECT_EQ(hdae.kind, 2);
    EXPECT_EQ(hdae.n, 14);
    EXPECT_EQ(problemShape(a.p, ProblemForm::ode).kind, 0);
    EXPECT_EQ(findTestProblem("no such problem"), nullptr);
    EXPECT_EQ(problemShape(*findTestProblem("transistor"), ProblemForm::hdae).kind, 1); // one form only
}

// The published consistent start of Andrews' mechanism: accelerations and
// multipliers; the DAE residual vanishes there, and so do the constraints.
TEST(ProblemEquations, AndrewsStartsConsistently)
{
    const Forms m("andrews");
    std::vector<double> y(20), yd(20);
    problemStart(m.p, ProblemForm::dae, y.data(), yd.data());
    EXPECT_NEAR(yd[7], 14222.4439199541138705911625887, 1e-6);
    EXPECT_NEAR(yd[8], -10666.8329399655854029433719415, 1e-6);
    for (int32_t i = 9; i < 14; ++i)
        EXPECT_NEAR(yd[i], 0, 1e-9) << i;
    EXPECT_NEAR(y[14], 98.5668703962410896057654982170, 1e-9);
    EXPECT_NEAR(y[15], -6.12268834425566265503114393122, 1e-9);
    for (int32_t i = 16; i < 20; ++i)
        EXPECT_NEAR(y[i], 0, 1e-9) << i;
    m.expectConsistent(y, yd);
}

TEST(ProblemEquations, CarAxisStartsConsistently)
{
    const Forms m("caraxis");
    std::vector<double> y(10), yd(10);
    problemStart(m.p, ProblemForm::dae, y.data(), yd.data());
    const double q0[8] = {0, 0.5, 1, 0.5, -0.5, 0, -0.5, 0}, a0[4] = {0, -1, 0, -1};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(y[i], q0[i]) << i;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(yd[4 + i], a0[i], 1e-12) << i;
    EXPECT_NEAR(y[8], 0, 1e-12);
    EXPECT_NEAR(y[9], 0, 1e-12);
    m.expectConsistent(y, yd);
}

// Along the motion q(t0 + s) = q + s v + s^2 a / 2 with the accelerations a
// of the ODE form, the first central difference of g is G v + g_t and the
// second one vanishes (G a + r = 0), at a state off the start.
TEST(ProblemEquations, ConstraintDerivativesMatchDifferences)
{
    for (const char* name : {"andrews", "caraxis"}) {
        SCOPED_TRACE(name);
        const Forms m(name);
        const int32_t n = 2 * m.nq;
        std::vector<double> y(n), f(n);
        problemStart(m.p, ProblemForm::ode, y.data(), nullptr);
        for (int32_t i = 0; i < m.nq; ++i) {
            y[i] += 0.01 * (i + 1);
            y[m.nq + i] += 0.3 * (i % 3) - 0.2;
        }
        const double t0 = 0.37, h = 1e-5;
        problemEquations(m.p, ProblemForm::ode, t0, y.data(), nullptr, f.data());
        auto along = [&](double s) {
            std::vector<double> z = y;
            for (int32_t i = 0; i < m.nq; ++i)
                z[i] += s * y[m.nq + i] + s * s / 2 * f[m.nq + i];
            return m.constraints(t0 + s, z);
        };
        const std::vector<double> minus = along(-h), mid = m.constraints(t0, y), plus = along(h);
        for (int32_t k = 0; k < m.nc; ++k) {
            EXPECT_NEAR((plus[k] - minus[k]) / (2 * h), mid[m.nc + k], 1e-6) << k;
            EXPECT_NEAR((plus[k] - 2 * mid[k] + minus[k]) / (h * h), 0, 1e-3) << k;
        }
    }
}

} // namespace
