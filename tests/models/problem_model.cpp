// "problem": the public test problems of the integrator comparison
// (bench/problems/), one of them chosen by the environment variable
// MEV_TEST_PROBLEM (Robertson when it is not set).  The states are named
// y1..yn; the model has no outputs, auxiliaries or parameters.  The
// interval, output grid, tolerances and reference values are the harness's
// (bench/problems/problems.py), which also holds each peer's form of the
// same equations beside this one.
//
//   robertson  3 ODEs, stiff chemical kinetics, y0 = (1, 0, 0).
//   hires      8 ODEs, the "High Irradiance RESponse" plant physiology model.
//   vdpol      Van der Pol, stiff: y1' = y2, y2' = ((1 - y1^2) y2 - y1)/eps,
//              eps = 1e-6, y0 = (2, -2/3).
//   akzo       Chemical Akzo Nobel with its algebraic variable
//              y6 = Ks y1 y4 substituted: 5 ODEs.
//   transistor the transistor amplifier, M y' = f(t, y) with a singular M:
//              8 equations in residual form (a DAE, model kind 1).
//   arenstorf  the Arenstorf orbit of the restricted three-body problem,
//              4 ODEs, periodic.
//   ball       a ball dropped from 1 m (g = 9.81), bouncing with restitution
//              0.8: two states h, v, one indicator pair h, and the bounce
//              v := -0.8 v in the event iteration where h reaches 0 falling.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/models/test_models.h"

namespace {

struct Problem {
    const char* name;
    int32_t kind; // 0 ODE y' = f(t, y), 1 DAE F(t, y, y') = 0
    int32_t n;
    int32_t indicators;                                                        // indicator elements
    void (*equations)(double t, const double* y, const double* yd, double* f); // f, or the residual F
    void (*start)(double* y0, double* yd0);
};

void robertson(double, const double* y, const double*, double* f)
{
    f[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
    f[2] = 3e7 * y[1] * y[1];
    f[1] = -f[0] - f[2];
}
void robertsonStart(double* y, double*)
{
    y[0] = 1;
    y[1] = y[2] = 0;
}

void hires(double, const double* y, const double*, double* f)
{
    f[0] = -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007;
    f[1] = 1.71 * y[0] - 8.75 * y[1];
    f[2] = -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4];
    f[3] = 8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3];
    f[4] = -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6];
    f[5] = -280 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6];
    f[6] = 280 * y[5] * y[7] - 1.81 * y[6];
    f[7] = -f[6];
}
void hiresStart(double* y, double*)
{
    for (int32_t i = 0; i < 8; ++i)
        y[i] = 0;
    y[0] = 1;
    y[7] = 0.0057;
}

void vdpol(double, const double* y, const double*, double* f)
{
    f[0] = y[1];
    f[1] = ((1 - y[0] * y[0]) * y[1] - y[0]) / 1e-6;
}
void vdpolStart(double* y, double*)
{
    y[0] = 2;
    y[1] = -2.0 / 3.0;
}

constexpr double kAkzoKs = 115.83;

void akzo(double, const double* y, const double*, double* f)
{
    const double k1 = 18.7, k2 = 0.58, k3 = 0.09, k4 = 0.42, K = 34.4, klA = 3.3, pCO2 = 0.9, H = 737;
    const double y6 = kAkzoKs * y[0] * y[3], root = std::sqrt(std::fabs(y[1]));
    const double r1 = k1 * std::pow(y[0], 4) * root, r2 = k2 * y[2] * y[3], r3 = k2 / K * y[0] * y[4],
                 r4 = k3 * y[0] * y[3] * y[3], r5 = k4 * y6 * y6 * root, fin = klA * (pCO2 / H - y[1]);
    f[0] = -2 * r1 + r2 - r3 - r4;
    f[1] = -0.5 * r1 - r4 - 0.5 * r5 + fin;
    f[2] = r1 - r2 + r3;
    f[3] = -r2 + r3 - 2 * r4;
    f[4] = r2 - r3 + r5;
}
void akzoStart(double* y, double*)
{
    const double y0[5] = {0.444, 0.00123, 0, 0.007, 0};
    std::memcpy(y, y0, sizeof y0);
}

void transistor(double t, const double* y, const double* yd, double* r)
{
    const double ub = 6, uf = 0.026, alpha = 0.99, beta = 1e-6, r0 = 1000, rk = 9000;
    const double c1 = 1e-6, c2 = 2e-6, c3 = 3e-6, c4 = 4e-6, c5 = 5e-6;
    const double ue = 0.1 * std::sin(200 * M_PI * t);
    const double g23 = beta * (std::exp((y[1] - y[2]) / uf) - 1),
                 g56 = beta * (std::exp((y[4] - y[5]) / uf) - 1);
    const double f[8] = {(y[0] - ue) / r0,
                         -ub / rk + y[1] * 2 / rk - (alpha - 1) * g23,
                         -g23 + y[2] / rk,
                         (y[3] - ub) / rk + alpha * g23,
                         -ub / rk + y[4] * 2 / rk - (alpha - 1) * g56,
                         -g56 + y[5] / rk,
                         (y[6] - ub) / rk + alpha * g56,
                         y[7] / rk};
    const double my[8] = {-c1 * yd[0] + c1 * yd[1], c1 * yd[0] - c1 * yd[1], -c2 * yd[2],
                          -c3 * yd[3] + c3 * yd[4], c3 * yd[3] - c3 * yd[4], -c4 * yd[5],
                          -c5 * yd[6] + c5 * yd[7], c5 * yd[6] - c5 * yd[7]};
    for (int32_t i = 0; i < 8; ++i)
        r[i] = my[i] - f[i];
}
void transistorStart(double* y, double* yd)
{
    const double y0[8] = {0, 3, 3, 6, 3, 3, 6, 0};
    // Consistent derivatives: those of the published problem description.
    const double yd0[8] = {51.338775,   51.338775,          -3 / (2e-6 * 9000), -24.9757667,
                           -24.9757667, -3 / (4e-6 * 9000), -10.00564453,       -10.00564453};
    std::memcpy(y, y0, sizeof y0);
    if (yd != nullptr)
        std::memcpy(yd, yd0, sizeof yd0);
}

void arenstorf(double, const double* y, const double*, double* f)
{
    const double mu = 0.012277471, mup = 1 - mu;
    const double d1 = std::pow((y[0] + mu) * (y[0] + mu) + y[1] * y[1], 1.5);
    const double d2 = std::pow((y[0] - mup) * (y[0] - mup) + y[1] * y[1], 1.5);
    f[0] = y[2];
    f[1] = y[3];
    f[2] = y[0] + 2 * y[3] - mup * (y[0] + mu) / d1 - mu * (y[0] - mup) / d2;
    f[3] = y[1] - 2 * y[2] - mup * y[1] / d1 - mu * y[1] / d2;
}
void arenstorfStart(double* y, double*)
{
    y[0] = 0.994;
    y[1] = y[2] = 0;
    y[3] = -2.00158510637908252240537862224;
}

constexpr double kBallG = 9.81, kBallRestitution = 0.8;

void ball(double, const double* y, const double*, double* f)
{
    f[0] = y[1];
    f[1] = -kBallG;
}
void ballStart(double* y, double*)
{
    y[0] = 1;
    y[1] = 0;
}

const Problem kProblems[] = {
    {"robertson", 0, 3, 0, robertson, robertsonStart},
    {"hires", 0, 8, 0, hires, hiresStart},
    {"vdpol", 0, 2, 0, vdpol, vdpolStart},
    {"akzo", 0, 5, 0, akzo, akzoStart},
    {"transistor", 1, 8, 0, transistor, transistorStart},
    {"arenstorf", 0, 4, 0, arenstorf, arenstorfStart},
    {"ball", 0, 2, 2, ball, ballStart},
};
constexpr int32_t kMaxStates = 8;

const Problem& problem()
{
    static const Problem* chosen = [] {
        const char* name = std::getenv("MEV_TEST_PROBLEM");
        for (const Problem& p : kProblems)
            if (name != nullptr && std::strcmp(p.name, name) == 0)
                return &p;
        return &kProblems[0];
    }();
    return *chosen;
}

void define(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double*, double* x0, double* xd0,
            double*, int32_t* iuser, int32_t*)
{
    const Problem& p = problem();
    if (iopt == 2) {
        sig[0] = p.n;
        sig[3] = p.indicators > 0 ? 1 : 0;
        dim[0] = p.n;
        dim[3] = p.indicators;
        dim[8] = p.n + p.indicators + 4;
        dim[11] = p.n; // named states
        info[0] = p.kind;
    } else if (iopt == 3) {
        for (int32_t i = 1; i <= p.n; ++i) {
            char name[16], derivative[24];
            std::snprintf(name, sizeof name, "y%d", static_cast<int>(i));
            std::snprintf(derivative, sizeof derivative, "der(y%d)", static_cast<int>(i));
            BLO3SX(name, "state", 0, 0);
            BLO3SD(derivative, "derivative", 0, 0);
        }
        p.start(x0, xd0);
        setPartitions(iuser, p.n, 0, 0, p.indicators);
    } else if (iopt == 4) {
        setPartitions(iuser, p.n, 0, 0, p.indicators);
    }
}

int32_t evaluate(const ModelCall& c)
{
    const Problem& p = problem();
    if (std::strcmp(p.name, "ball") == 0) {
        // The bounce: at the event where the ball reaches the floor falling.
        if (c.request == mrEvent && c.x[0] <= 1e-9 && c.x[1] < 0)
            c.x[1] = -kBallRestitution * c.x[1];
        c.z[0] = c.z[1] = c.x[0];
    }
    double xd[kMaxStates] = {};
    p.equations(c.t, c.x, p.kind == 1 ? c.xd : xd, c.f);
    if (c.request == mrStart || c.request == mrEvent)
        c.rest[teNextEvent - 1] = 1e37;
    return 0;
}

} // namespace

extern const TestModel kProblemModel = {"problem", define, evaluate, nullptr};
