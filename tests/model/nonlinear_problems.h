// Standard test systems for nonlinear equation solvers, written from their
// textbook definitions, with start points and (where unique) solutions.
// Shared by the solver tests and its benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Describes systems F(x) = 0 as records with plain function pointers, so that a solver can run
// over the list built by all(). A residual function reads the unknowns from x and writes as many
// values to f, keeping no state between calls. The systems of fixed size ignore their n argument,
// the others take their length from it, and start must hold n values in both cases. A Jacobian,
// where there is one, has entry (i, j) at index j * n + i.
struct NonlinearProblem {
    std::string name;
    int32_t n;
    std::vector<double> start;
    std::vector<double> solution; // empty when the solution is not unique
    void (*residuals)(int32_t n, const double* x, double* f);
    void (*jacobian)(int32_t n, const double* x, double* fjac); // column-major, or null
    // The entries in all() can leave this out; Trigonometric alone sets it to false.
    bool reachesRoot = true; // false: the iteration ends at a local minimum of |F|
};

namespace nonlinear_problems {

inline void rosenbrock(int32_t, const double* x, double* f)
{
    f[0] = 1.0 - x[0];
    f[1] = 10.0 * (x[1] - x[0] * x[0]);
}
inline void rosenbrockJacobian(int32_t, const double* x, double* J)
{
    J[0] = -1.0;         // df1/dx1
    J[1] = -20.0 * x[0]; // df2/dx1
    J[2] = 0.0;          // df1/dx2
    J[3] = 10.0;         // df2/dx2
}

inline void powellSingular(int32_t, const double* x, double* f)
{
    f[0] = x[0] + 10.0 * x[1];
    f[1] = std::sqrt(5.0) * (x[2] - x[3]);
    // The squares here and in the next row have zero derivatives at the root, so the Jacobian is
    // singular there and Newton steps converge slowly.
    f[2] = (x[1] - 2.0 * x[2]) * (x[1] - 2.0 * x[2]);
    f[3] = std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3]);
}

inline void powellBadlyScaled(int32_t, const double* x, double* f)
{
    // The unknowns differ by about six orders of magnitude at the root: 1.098159e-5 * 9.106146 is
    // about 1e-4, which the factor 1e4 brings to 1.
    f[0] = 1e4 * x[0] * x[1] - 1.0;
    f[1] = std::exp(-x[0]) + std::exp(-x[1]) - 1.0001;
}

inline void wood(int32_t, const double* x, double* f)
{
    // Both t1 and t2 are 0 at (1, 1, 1, 1), where all four residuals vanish.
    const double t1 = x[1] - x[0] * x[0];
    const double t2 = x[3] - x[2] * x[2];
    f[0] = -200.0 * x[0] * t1 - (1.0 - x[0]);
    f[1] = 200.0 * t1 + 20.2 * (x[1] - 1.0) + 19.8 * (x[3] - 1.0);
    f[2] = -180.0 * x[2] * t2 - (1.0 - x[2]);
    f[3] = 180.0 * t2 + 20.2 * (x[3] - 1.0) + 19.8 * (x[1] - 1.0);
}
inline void woodJacobian(int32_t, const double* x, double* J)
{
    // Ten of the 16 entries are set below; the rest must be cleared because the caller's array may
    // hold anything.
    for (int i = 0; i < 16; ++i)
        J[i] = 0.0;
    auto at = [J](int i, int j) -> double& { return J[j * 4 + i]; };
    // The derivative of -200 * x1 * (x2 - x1^2) is -200 * (x2 - 3 * x1^2); the + 1 comes from -(1
    // - x1).
    at(0, 0) = -200.0 * (x[1] - 3.0 * x[0] * x[0]) + 1.0;
    at(0, 1) = -200.0 * x[0];
    at(1, 0) = -400.0 * x[0];
    // 200 from t1 plus 20.2; in the last row it is 180 + 20.2 = 200.2.
    at(1, 1) = 220.2;
    at(1, 3) = 19.8;
    at(2, 2) = -180.0 * (x[3] - 3.0 * x[2] * x[2]) + 1.0;
    at(2, 3) = -180.0 * x[2];
    at(3, 2) = -360.0 * x[2];
    at(3, 3) = 200.2;
    at(3, 1) = 19.8;
}

inline void helicalValley(int32_t, const double* x, double* f)
{
    const double pi = 3.14159265358979323846;
    // The angle in turns. atan covers only the right half plane, so a negative x[0] adds half a
    // turn: the start (-1, 0, 0) gives theta 0.5 and f[0] = -50.
    double theta = std::atan(x[1] / x[0]) / (2.0 * pi);
    if (x[0] < 0.0)
        theta += 0.5;
    // With x[0] zero the quotient above is infinite or NaN, so theta is replaced by a quarter turn
    // with the sign of x[1].
    if (x[0] == 0.0)
        theta = x[1] >= 0.0 ? 0.25 : -0.25;
    f[0] = 10.0 * (x[2] - 10.0 * theta);
    f[1] = 10.0 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1.0);
    f[2] = x[2];
}

inline void brownAlmostLinear(int32_t n, const double* x, double* f)
{
    // Both totals must be complete before the first residual is written. With all unknowns 1 the
    // linear rows give 1 + n - (n + 1) = 0 and the product row 1 - 1 = 0.
    double sum = 0.0, prod = 1.0;
    for (int32_t j = 0; j < n; ++j) {
        sum += x[j];
        prod *= x[j];
    }
    for (int32_t i = 0; i < n - 1; ++i)
        f[i] = x[i] + sum - (n + 1);
    f[n - 1] = prod - 1.0;
}

inline void discreteBoundaryValue(int32_t n, const double* x, double* f)
{
    // n inner grid points with spacing h; the neighbours missing at either end count as boundary
    // values of 0.
    const double h = 1.0 / (n + 1);
    for (int32_t i = 0; i < n; ++i) {
        const double t = (i + 1) * h;
        const double left = i > 0 ? x[i - 1] : 0.0;
        const double right = i < n - 1 ? x[i + 1] : 0.0;
        const double c = x[i] + t + 1.0;
        f[i] = 2.0 * x[i] - left - right + h * h * c * c * c / 2.0;
    }
}

inline void broydenTridiagonal(int32_t n, const double* x, double* f)
{
    for (int32_t i = 0; i < n; ++i) {
        const double left = i > 0 ? x[i - 1] : 0.0;
        const double right = i < n - 1 ? x[i + 1] : 0.0;
        // At the start of all -1 an inner row gives -5 + 1 + 2 + 1 = -1, the first row -2 and the
        // last -3.
        f[i] = (3.0 - 2.0 * x[i]) * x[i] - left - 2.0 * right + 1.0;
    }
}

inline void broydenBanded(int32_t n, const double* x, double* f)
{
    for (int32_t i = 0; i < n; ++i) {
        double sum = 0.0;
        // Row i couples with up to five unknowns before it and one after it, cut off at the ends
        // of x.
        for (int32_t j = std::max(0, i - 5); j <= std::min(n - 1, i + 1); ++j)
            if (j != i)
                sum += x[j] * (1.0 + x[j]);
        f[i] = x[i] * (2.0 + 5.0 * x[i] * x[i]) + 1.0 - sum;
    }
}

inline void trigonometric(int32_t n, const double* x, double* f)
{
    // At x = 0 the sum is n and every residual vanishes, so a root exists even though the
    // iteration from 0.1 is marked as not reaching one.
    double sum = 0.0;
    for (int32_t j = 0; j < n; ++j)
        sum += std::cos(x[j]);
    for (int32_t i = 0; i < n; ++i)
        f[i] = n - sum + (i + 1) * (1.0 - std::cos(x[i])) - std::sin(x[i]);
}

inline std::vector<double> boundaryStart(int32_t n)
{
    std::vector<double> x(n);
    const double h = 1.0 / (n + 1);
    // The values t * (t - 1) are 0 at t = 0 and t = 1, matching the boundary values of the
    // residuals; for n = 10 the first is -10/121.
    for (int32_t i = 0; i < n; ++i)
        x[i] = (i + 1) * h * ((i + 1) * h - 1.0);
    return x;
}

inline std::vector<NonlinearProblem> all()
{
    return {
        {"Rosenbrock", 2, {-1.2, 1.0}, {1.0, 1.0}, rosenbrock, rosenbrockJacobian},
        {"PowellSingular", 4, {3.0, -1.0, 0.0, 1.0}, {0.0, 0.0, 0.0, 0.0}, powellSingular, nullptr},
        {"PowellBadlyScaled", 2, {0.0, 1.0}, {1.098159e-5, 9.106146}, powellBadlyScaled, nullptr},
        // The Wood system also vanishes at a saddle point near (-0.97, 0.95, -0.97, 0.95).
        {"Wood", 4, {-3.0, -1.0, -3.0, -1.0}, {}, wood, woodJacobian},
        {"HelicalValley", 3, {-1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, helicalValley, nullptr},
        {"BrownAlmostLinear", 5, std::vector<double>(5, 0.5), {}, brownAlmostLinear, nullptr},
        {"DiscreteBoundaryValue", 10, boundaryStart(10), {}, discreteBoundaryValue, nullptr},
        {"BroydenTridiagonal", 10, std::vector<double>(10, -1.0), {}, broydenTridiagonal, nullptr},
        {"BroydenBanded", 10, std::vector<double>(10, -1.0), {}, broydenBanded, nullptr},
        {"Trigonometric", 10, std::vector<double>(10, 0.1), {}, trigonometric, nullptr, false},
    };
}

} // namespace nonlinear_problems
