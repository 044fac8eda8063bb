// The equations of the public test problems of the integrator comparison.
#include "tests/models/problem_equations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A mechanical system M(t, q) q'' = f(t, q, q') - G^T lambda with the
// position constraints g(t, q) = 0 (G = dg/dq).
struct Mechanism {
    // Number of coordinates and of constraints. They must not exceed kMaxQ and kMaxC, which size
    // the local arrays of the functions below.
    int32_t nq, nc;
    const double *q0, *v0;                    // v0 null: at rest
    void (*mass)(const double* q, double* m); // nq x nq, row-major
    void (*force)(double t, const double* q, const double* v, double* f);
    // g, G (nc x nq), the velocity constraints G v + g_t and the rest r of
    // the acceleration constraints G v' + r.
    void (*constraints)(double t, const double* q, const double* v, double* g, double* jac, double* velocity,
                        double* rest);
};

namespace {

constexpr int32_t kMaxQ = 7, kMaxC = 6, kMaxAugmented = kMaxQ + kMaxC;
// The DAE form is the longest state vector counted here: positions, velocities and multipliers, 2
// * 7 + 6 = 20 for the squeezing mechanism.
static_assert(kMaxProblemStates >= 2 * kMaxQ + kMaxC);

// Solves a x = b (size n, row-major, overwritten) by elimination with row pivoting.
void solve(int32_t n, double* a, double* b)
{
    // Forward elimination. The matrix must be nonsingular, as the pivots are divided by without a
    // test. Both arguments are destroyed, so callers build the matrix anew for each solve.
    for (int32_t k = 0; k < n; ++k) {
        int32_t p = k;
        // Taking the largest entry of the column is needed for more than accuracy: the augmented
        // matrix of accelerations has a zero block on its diagonal, so a pivot taken in the given
        // order could be zero.
        for (int32_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i * n + k]) > std::fabs(a[p * n + k]))
                p = i;
        if (p != k) {
            for (int32_t j = 0; j < n; ++j)
                std::swap(a[k * n + j], a[p * n + j]);
            std::swap(b[k], b[p]);
        }
        for (int32_t i = k + 1; i < n; ++i) {
            const double l = a[i * n + k] / a[k * n + k];
            for (int32_t j = k; j < n; ++j)
                a[i * n + j] -= l * a[k * n + j];
            b[i] -= l * b[k];
        }
    }
    // Back substitution from the last row up. Each b[j] with j > k already holds a solved unknown,
    // so b ends as the solution.
    for (int32_t k = n - 1; k >= 0; --k) {
        for (int32_t j = k + 1; j < n; ++j)
            b[k] -= a[k * n + j] * b[j];
        b[k] /= a[k * n + k];
    }
}

// The accelerations and multipliers at (t, q, v): x = (v', lambda).
void accelerations(const Mechanism& m, double t, const double* q, const double* v, double* x)
{
    const int32_t n = m.nq + m.nc;
    double mass[kMaxQ * kMaxQ], g[kMaxC], jac[kMaxC * kMaxQ], velocity[kMaxC], rest[kMaxC];
    // Solves the augmented system (M G^T; G 0) (v', lambda) = (f, -r). The initializer supplies
    // the zero block at the lower right, which no later statement fills.
    double a[kMaxAugmented * kMaxAugmented] = {};
    m.mass(q, mass);
    // x serves first as the right-hand side, with the forces in its first nq elements and -rest
    // behind them, and solve then turns it into the solution in place.
    m.force(t, q, v, x);
    m.constraints(t, q, v, g, jac, velocity, rest);
    for (int32_t i = 0; i < m.nq; ++i)
        for (int32_t j = 0; j < m.nq; ++j)
            a[i * n + j] = mass[i * m.nq + j];
    for (int32_t i = 0; i < m.nc; ++i) {
        // Each entry of G is stored twice, as row nq + i of the matrix and mirrored as column nq +
        // i, which gives G^T in the upper right block.
        for (int32_t j = 0; j < m.nq; ++j)
            a[(m.nq + i) * n + j] = a[j * n + m.nq + i] = jac[i * m.nq + j];
        x[m.nq + i] = -rest[i];
    }
    solve(n, a, x);
}

// Andrews' squeezing mechanism: seven bodies, q = (beta, theta, gamma, phi,
// delta, omega, epsilon), six constraints; the published parameters and
// consistent start.
namespace andrews {
constexpr double m1 = .04325, m2 = .00365, m3 = .02373, m4 = .00706, m5 = .07050, m6 = .00706, m7 = .05498;
constexpr double xa = -.06934, ya = -.00227, xb = -.03635, yb = .03273, xc = .014, yc = .072, c0 = 4530;
constexpr double i1 = 2.194e-6, i2 = 4.410e-7, i3 = 5.255e-6, i4 = 5.667e-7, i5 = 1.169e-5, i6 = 5.667e-7,
                 i7 = 1.912e-5;
constexpr double d = 28e-3, da = 115e-4, e = 2e-2, ea = 1421e-5, rr = 7e-3, ra = 92e-5, l0 = 7785e-5;
constexpr double ss = 35e-3, sa = 1874e-5, sb = 1043e-5, sc = 18e-3, sd = 2e-2, ta = 2308e-5, tb = 916e-5;
constexpr double u = 4e-2, ua = 1228e-5, ub = 449e-5, zf = 2e-2, zt = 4e-2, fa = 1421e-5, mom = 33e-3;

const double q0[7] = {-0.0617138900142764496358948458001, 0,
                      0.455279819163070380255912382449,   0.222668390165885884674473185609,
                      0.487364979543842550225598953530,   -0.222668390165885884674473185609,
                      1.23054744454982119249735015568};

// The entry for row i and column j is m[7 * i + j]. Only the pairs (0, 1), (3, 4) and (5, 6) are
// coupled, and angle 2 stands alone: m[25] and m[31], for example, are the symmetric entries (3,
// 4) and (4, 3). The array arrives uninitialized, so the zeros must be written first.
void mass(const double* q, double* m)
{
    for (int32_t k = 0; k < 49; ++k)
        m[k] = 0;
    const double coth = std::cos(q[1]), siph = std::sin(q[3]), siom = std::sin(q[5]);
    m[0] = m1 * ra * ra + m2 * (rr * rr - 2 * da * rr * coth + da * da) + i1 + i2;
    m[7] = m[1] = m2 * (da * da - da * rr * coth) + i2;
    m[8] = m2 * da * da + i2;
    m[16] = m3 * (sa * sa + sb * sb) + i3;
    m[24] = m4 * (e - ea) * (e - ea) + i4;
    m[31] = m[25] = m4 * ((e - ea) * (e - ea) + zt * (e - ea) * siph) + i4;
    m[32] =
        m4 * (zt * zt + 2 * zt * (e - ea) * siph + (e - ea) * (e - ea)) + m5 * (ta * ta + tb * tb) + i4 + i5;
    m[40] = m6 * (zf - fa) * (zf - fa) + i6;
    m[47] = m[41] = m6 * ((zf - fa) * (zf - fa) - u * (zf - fa) * siom) + i6;
    m[48] =
        m6 * ((zf - fa) * (zf - fa) - 2 * u * (zf - fa) * siom + u * u) + m7 * (ua * ua + ub * ub) + i6 + i7;
}

void force(double, const double* q, const double* v, double* f)
{
    const double sith = std::sin(q[1]), coga = std::cos(q[2]), siga = std::sin(q[2]);
    const double coph = std::cos(q[3]), coom = std::cos(q[5]);
    const double xd = sd * coga + sc * siga + xb, yd = sd * siga - sc * coga + yb;
    // Length of the spring between the moving point (xd, yd) and the fixed point (xc, yc). Beyond
    // the rest length l0 the factor in the next line is negative and the force pulls the point
    // towards (xc, yc).
    const double lang = std::sqrt((xd - xc) * (xd - xc) + (yd - yc) * (yd - yc));
    const double spring = -c0 * (lang - l0) / lang, fx = spring * (xd - xc), fy = spring * (yd - yc);
    f[0] = mom - m2 * da * rr * v[1] * (v[1] + 2 * v[0]) * sith;
    f[1] = m2 * da * rr * v[0] * v[0] * sith;
    // The spring force projected on angle 2: the two brackets are the derivatives of xd and yd
    // with respect to q[2].
    f[2] = fx * (sc * coga - sd * siga) + fy * (sd * coga + sc * siga);
    f[3] = m4 * zt * (e - ea) * v[4] * v[4] * coph;
    f[4] = -m4 * zt * (e - ea) * v[3] * (v[3] + 2 * v[4]) * coph;
    f[5] = -m6 * u * (zf - fa) * v[6] * v[6] * coom;
    f[6] = m6 * u * (zf - fa) * v[5] * (v[5] + 2 * v[6]) * coom;
}

// Each constraint is a constant plus terms c cos(q_i + q_j) or c sin(q_i +
// q_j) (j = -1: the angle q_i alone).
struct Term {
    double c;
    bool sine;
    int32_t i, j;
};
struct Constraint {
    double constant;
    // Rows with fewer terms are padded with a coefficient of 0 and the valid index 0, so the loop
    // over the terms needs no count and the padding adds nothing.
    Term terms[4];
};
// The rows come in pairs, the x and y equations of one closed loop. All six share the terms in q0
// and q0 + q1; the first pair closes at (xb, yb), the other two at (xa, ya).
const Constraint kConstraints[6] = {
    {-xb, {{rr, false, 0, -1}, {-d, false, 0, 1}, {-ss, true, 2, -1}, {0, false, 0, -1}}},
    {-yb, {{rr, true, 0, -1}, {-d, true, 0, 1}, {ss, false, 2, -1}, {0, false, 0, -1}}},
    {-xa, {{rr, false, 0, -1}, {-d, false, 0, 1}, {-e, true, 3, 4}, {-zt, false, 4, -1}}},
    {-ya, {{rr, true, 0, -1}, {-d, true, 0, 1}, {e, false, 3, 4}, {-zt, true, 4, -1}}},
    {-xa, {{rr, false, 0, -1}, {-d, false, 0, 1}, {-zf, false, 5, 6}, {-u, true, 6, -1}}},
    {-ya, {{rr, true, 0, -1}, {-d, true, 0, 1}, {-zf, true, 5, 6}, {u, false, 6, -1}}},
};

void constraints(double, const double* q, const double* v, double* g, double* jac, double* velocity,
                 double* rest)
{
    for (int32_t k = 0; k < 6; ++k) {
        const Constraint& c = kConstraints[k];
        double* row = jac + 7 * k;
        for (int32_t j = 0; j < 7; ++j)
            row[j] = 0;
        g[k] = c.constant;
        velocity[k] = rest[k] = 0;
        for (const Term& term : c.terms) {
            const double angle = q[term.i] + (term.j >= 0 ? q[term.j] : 0);
            const double rate = v[term.i] + (term.j >= 0 ? v[term.j] : 0);
            const double value = term.c * (term.sine ? std::sin(angle) : std::cos(angle));
            // Derivative of the term with respect to its angle. The angle is a plain sum, so the
            // columns of q_i and q_j both receive this same slope, added up because several terms
            // share a column.
            const double slope = term.c * (term.sine ? std::cos(angle) : -std::sin(angle));
            g[k] += value;
            row[term.i] += slope;
            if (term.j >= 0)
                row[term.j] += slope;
            velocity[k] += slope * rate;
            // Differentiating a term twice in time gives slope * angle'' - value * rate^2. The
            // first part belongs to G v', the second is collected here. For rr cos(q0) at q0 = 0
            // and rate 2, value is 0.007 and rest changes by -0.028.
            rest[k] -= value * rate * rate;
        }
    }
}
} // namespace andrews

// The car axis: a car axis on a bumpy road, q = (xl, yl, xr, yr), the left
// wheel's distance to the axis' end (xb, yb) = (sqrt(L^2 - yb^2), r sin(w t))
// and the axis length as the two constraints; K = M eps^2 / 2 with the
// published M = 10, eps = 1e-2, L = 1, L0 = 1/2, r = 0.1, w = 10, g = 1.
// (The multipliers here are those of the publication with the sign changed.)
namespace caraxis {
// K comes to 5e-4. It serves as the mass of each coordinate and, times g, as the weight.
constexpr double K = 10 * 1e-2 * 1e-2 / 2, L = 1, L0 = 0.5, r = 0.1, w = 10, g = 1;
// Consistent with both constraints at t = 0, where the axis end is at (1, 0) with velocity (0, 1):
// the first velocity constraint is -0.5 * 1 + 0.5 * 1 = 0, and the wheels move alike, so the
// second is zero too.
const double q0[4] = {0, 0.5, 1, 0.5}, v0[4] = {-0.5, 0, -0.5, 0};

struct Road {
    double xb, yb, xd, yd, xdd, ydd; // the axis end and its first two time derivatives
    explicit Road(double t)
    {
        yb = r * std::sin(w * t);
        yd = r * w * std::cos(w * t);
        ydd = -r * w * w * std::sin(w * t);
        // From xb^2 + yb^2 = L^2. Differentiating once and twice gives xd and xdd, so the order
        // matters: xdd needs xd, and both divide by xb. With r = 0.1 and L = 1 the root's argument
        // stays at 0.99 or more.
        xb = std::sqrt(L * L - yb * yb);
        xd = -yb * yd / xb;
        xdd = -(yd * yd + yb * ydd + xd * xd) / xb;
    }
};

void mass(const double*, double* m)
{
    // In a 4 x 4 row-major matrix the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
    for (int32_t k = 0; k < 16; ++k)
        m[k] = k % 5 == 0 ? K : 0;
}

void force(double t, const double* q, const double*, double* f)
{
    const Road b(t);
    // Two springs of rest length L0, one from the origin to the left wheel and one from the axis
    // end to the right wheel. At the start both have length 0.5, so only the weight -K g = -5e-4
    // acts on the vertical coordinates.
    const double ll = std::sqrt(q[0] * q[0] + q[1] * q[1]);
    const double lr = std::sqrt((q[2] - b.xb) * (q[2] - b.xb) + (q[3] - b.yb) * (q[3] - b.yb));
    f[0] = (L0 - ll) * q[0] / ll;
    f[1] = (L0 - ll) * q[1] / ll - K * g;
    f[2] = (L0 - lr) * (q[2] - b.xb) / lr;
    f[3] = (L0 - lr) * (q[3] - b.yb) / lr - K * g;
}

void constraints(double t, const double* q, const double* v, double* gv, double* jac, double* velocity,
                 double* rest)
{
    const Road b(t);
    const double dx = q[0] - q[2], dy = q[1] - q[3], dvx = v[0] - v[2], dvy = v[1] - v[3];
    gv[0] = q[0] * b.xb + q[1] * b.yb;
    gv[1] = dx * dx + dy * dy - L * L;
    const double rows[8] = {b.xb, b.yb, 0, 0, 2 * dx, 2 * dy, -2 * dx, -2 * dy};
    std::memcpy(jac, rows, sizeof rows);
    // The last two products are the explicit time derivative g_t: the axis end moves with the road
    // even when the wheels stand still.
    velocity[0] = v[0] * b.xb + v[1] * b.yb + q[0] * b.xd + q[1] * b.yd;
    velocity[1] = 2 * (dx * dvx + dy * dvy);
    // What remains of the second derivative of q . b without the accelerations of q: 2 v . b' + q
    // . b'', with b the axis end.
    rest[0] = 2 * (v[0] * b.xd + v[1] * b.yd) + q[0] * b.xdd + q[1] * b.ydd;
    rest[1] = 2 * (dvx * dvx + dvy * dvy);
}
} // namespace caraxis

// The pendulum: a unit mass on a rod of length 1 under gravity 1, in
// Cartesian coordinates q = p = (sin 1, -cos 1) at rest; g = (|p|^2 - 1)/2.
namespace pendulum {
const double q0[2] = {std::sin(1.0), -std::cos(1.0)};

void mass(const double*, double* m)
{
    m[0] = m[3] = 1;
    m[1] = m[2] = 0;
}

void force(double, const double*, const double*, double* f)
{
    f[0] = 0;
    f[1] = -1;
}

void constraints(double, const double* q, const double* v, double* g, double* jac, double* velocity,
                 double* rest)
{
    // The factor 1/2 makes the Jacobian row equal to q itself, and the start gives sin^2 + cos^2 -
    // 1 = 0.
    g[0] = (q[0] * q[0] + q[1] * q[1] - 1) / 2;
    jac[0] = q[0];
    jac[1] = q[1];
    velocity[0] = q[0] * v[0] + q[1] * v[1];
    rest[0] = v[0] * v[0] + v[1] * v[1];
}
} // namespace pendulum

const Mechanism kAndrews = {7, 6, andrews::q0, nullptr, andrews::mass, andrews::force, andrews::constraints};
const Mechanism kPendulum = {
    2, 1, pendulum::q0, nullptr, pendulum::mass, pendulum::force, pendulum::constraints};
const Mechanism kCarAxis = {
    4, 2, caraxis::q0, caraxis::v0, caraxis::mass, caraxis::force, caraxis::constraints};

void robertson(double, const double* y, const double*, double* f)
{
    f[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
    f[2] = 3e7 * y[1] * y[1];
    // Taken as the negative sum of the other two, so the derivatives add up to zero and the total
    // of 1 set at the start is conserved. It must therefore be computed last.
    f[1] = -f[0] - f[2];
}
void robertsonStart(double* y, double*)
{
    y[0] = 1;
    y[1] = y[2] = 0;
}

void zero(double, const double*, const double*, double* f) { f[0] = 0; }
void zeroStart(double* y, double*) { y[0] = 1; }

void hires(double, const double* y, const double*, double* f)
{
    f[0] = -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007;
    f[1] = 1.71 * y[0] - 8.75 * y[1];
    f[2] = -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4];
    f[3] = 8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3];
    f[4] = -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6];
    f[5] = -280 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6];
    f[6] = 280 * y[5] * y[7] - 1.81 * y[6];
    // The last two components change by opposite amounts, so their sum stays at the starting
    // 0.0057.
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
    // The division by 1e-6 makes the problem stiff: at the start (2, 0) this derivative is already
    // -2e6.
    f[1] = ((1 - y[0] * y[0]) * y[1] - y[0]) / 1e-6;
}
void vdpolStart(double* y, double*)
{
    y[0] = 2;
    y[1] = 0;
}

constexpr double kAkzoKs = 115.83;

void akzo(double, const double* y, const double*, double* f)
{
    const double k1 = 18.7, k2 = 0.58, k3 = 0.09, k4 = 0.42, K = 34.4, klA = 3.3, pCO2 = 0.9, H = 737;
    // y6 is formed from two of the states instead of being a state, about 0.36 at the start. The
    // absolute value keeps the root real when a trial step of the integrator makes y[1] slightly
    // negative.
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
    // The capacitor part M y'. Rows 0 and 1, 3 and 4, and 6 and 7 are negatives of each other, so
    // M is singular: adding such a pair of residuals leaves an equation without derivatives. The
    // system is therefore a DAE and needs consistent starting derivatives.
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
    // yd may be null when the caller wants only the states. Of the plain problems this is the only
    // one whose start writes derivatives.
    if (yd != nullptr)
        std::memcpy(yd, yd0, sizeof yd0);
}

void arenstorf(double, const double* y, const double*, double* f)
{
    const double mu = 0.012277471, mup = 1 - mu;
    // Squared distance to the power 1.5, thus the cubed distance to each body. The start is only
    // about 0.0063 from the second one, so the last terms change very fast there.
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

constexpr double kBallG = 9.81;

// Free flight only, with y[0] the height and y[1] the velocity; no contact with the ground enters
// these equations.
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

// The consistent start of a mechanism: q0, v = 0 and, in the DAE form, the
// multipliers and the derivatives of all states.
void mechanismStart(const Mechanism& m, ProblemForm form, double* y, double* yd)
{
    const int32_t n = 2 * m.nq;
    // Zeroes the velocities for a mechanism at rest; a given v0 then replaces them.
    std::fill(y, y + n, 0.0);
    std::copy(m.q0, m.q0 + m.nq, y);
    if (m.v0 != nullptr)
        std::copy(m.v0, m.v0 + m.nq, y + m.nq);
    // The remaining forms carry no multipliers: y has just 2 nq elements and yd is left untouched.
    if (form != ProblemForm::dae && form != ProblemForm::mexx)
        return;
    double x[kMaxAugmented];
    accelerations(m, 0, y, y + m.nq, x);
    // The multipliers follow the positions and velocities. For the pendulum at rest the single one
    // is cos 1, about 0.54, stored in y[4]. The derivatives of the multipliers are set to zero
    // below, not computed.
    std::copy(x + m.nq, x + m.nq + m.nc, y + n);
    if (form == ProblemForm::mexx) {
        if (yd != nullptr) {
            std::fill(yd, yd + n + m.nc, 0.0);
            std::copy(y + m.nq, y + n, yd);
            std::copy(x, x + m.nq, yd + m.nq);
        }
        return;
    }
    if (yd != nullptr) {
        std::fill(yd, yd + n + m.nc, 0.0);
        std::copy(y + m.nq, y + n, yd);
        std::copy(x, x + m.nq, yd + m.nq);
    }
}

void mechanism(const Mechanism& m, ProblemForm form, double t, const double* y, const double* yd, double* f)
{
    const double *q = y, *v = y + m.nq;
    if (form == ProblemForm::mexx) {
        // q' = v, v' = M^-1 (f - G^T lambda); then the velocity and the
        // position constraints.
        const double* lambda = y + 2 * m.nq;
        double mass[kMaxQ * kMaxQ], jac[kMaxC * kMaxQ], rest[kMaxC];
        m.mass(q, mass);
        // The forces go straight into the slot of v', lose G^T lambda in the loop and become
        // accelerations when solve works in place. The constraint call puts the velocity
        // constraints at 2 nq and the position constraints nc further on.
        m.force(t, q, v, f + m.nq);
        m.constraints(t, q, v, f + 2 * m.nq + m.nc, jac, f + 2 * m.nq, rest);
        for (int32_t i = 0; i < m.nq; ++i)
            for (int32_t k = 0; k < m.nc; ++k)
                f[m.nq + i] -= jac[k * m.nq + i] * lambda[k];
        solve(m.nq, mass, f + m.nq);
        std::copy(v, v + m.nq, f);
        return;
    }
    if (form != ProblemForm::dae) {
        double x[kMaxAugmented];
        // Here the multipliers are eliminated: the accelerations satisfy the constraints
        // differentiated twice, so positions and velocities may drift off them numerically.
        accelerations(m, t, q, v, x);
        std::copy(v, v + m.nq, f);
        std::copy(x, x + m.nq, f + m.nq);
        if (form == ProblemForm::hdae) {
            double jac[kMaxC * kMaxQ], rest[kMaxC];
            // The order is the reverse of the mexx form: position constraints first, then velocity
            // constraints. For the squeezing mechanism they fill f[14] to f[19] and f[20] to
            // f[25].
            m.constraints(t, q, v, f + 2 * m.nq, jac, f + 2 * m.nq + m.nc, rest);
        }
        return;
    }
    // The residual: q' - v, M v' - f + G^T lambda, G v' + r.
    const double *lambda = y + 2 * m.nq, *a = yd + m.nq;
    double mass[kMaxQ * kMaxQ], g[kMaxC], jac[kMaxC * kMaxQ], velocity[kMaxC], rest[kMaxC];
    m.mass(q, mass);
    m.force(t, q, v, f + m.nq);
    m.constraints(t, q, v, g, jac, velocity, rest);
    for (int32_t i = 0; i < m.nq; ++i) {
        f[i] = yd[i] - v[i];
        // f[nq + i] still holds the force here and must be read before the residual overwrites it
        // below.
        double r = -f[m.nq + i];
        for (int32_t j = 0; j < m.nq; ++j)
            r += mass[i * m.nq + j] * a[j];
        for (int32_t k = 0; k < m.nc; ++k)
            r += jac[k * m.nq + i] * lambda[k];
        f[m.nq + i] = r;
    }
    // The constraints enter at acceleration level, as G v' + r = 0, so a zero residual fixes the
    // multipliers together with v'.
    for (int32_t k = 0; k < m.nc; ++k) {
        double r = rest[k];
        for (int32_t j = 0; j < m.nq; ++j)
            r += jac[k * m.nq + j] * a[j];
        f[2 * m.nq + k] = r;
    }
}

// The mechanism entries have zero sizes and null functions, since both depend on the form. Go
// through problemShape, problemStart and problemEquations rather than reading the entries
// directly.
const TestProblem kProblems[] = {
    {"robertson", 0, 3, 0, robertson, robertsonStart},
    {"hires", 0, 8, 0, hires, hiresStart},
    {"vdpol", 0, 2, 0, vdpol, vdpolStart},
    {"akzo", 0, 5, 0, akzo, akzoStart},
    {"transistor", 1, 8, 0, transistor, transistorStart},
    {"arenstorf", 0, 4, 0, arenstorf, arenstorfStart},
    {"ball", 0, 2, 2, ball, ballStart},
    {"andrews", 0, 0, 0, nullptr, nullptr, &kAndrews},
    {"caraxis", 0, 0, 0, nullptr, nullptr, &kCarAxis},
    {"pendulum", 0, 0, 0, nullptr, nullptr, &kPendulum},
    {"zero", 0, 1, 0, zero, zeroStart},
};

} // namespace

// A null or unknown name gives null. The result points into the static table and is not to be
// freed.
const TestProblem* findTestProblem(const char* name)
{
    for (const TestProblem& p : kProblems)
        if (name != nullptr && std::strcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

// Plain problems ignore the form. The squeezing mechanism (nq = 7, nc = 6) has 20 states in the
// dae and mexx forms and 14 in the others, with 12 constraint equations added in the hdae form.
ProblemShape problemShape(const TestProblem& p, ProblemForm form)
{
    if (p.mechanism == nullptr)
        return {p.kind, p.n, 0};
    const Mechanism& m = *p.mechanism;
    switch (form) {
    case ProblemForm::dae:
        return {1, 2 * m.nq + m.nc, 0};
    case ProblemForm::hdae:
        return {2, 2 * m.nq, 2 * m.nc};
    case ProblemForm::mexx:
        return {2, 2 * m.nq + m.nc, m.nc, m.nc};
    default:
        return {0, 2 * m.nq, 0};
    }
}

void problemStart(const TestProblem& p, ProblemForm form, double* y, double* yd)
{
    if (p.mechanism != nullptr)
        mechanismStart(*p.mechanism, form, y, yd);
    else
        p.start(y, yd);
}

// Only the dae form of a mechanism and the transistor problem read yd; for the others it has no
// effect.
void problemEquations(const TestProblem& p, ProblemForm form, double t, const double* y, const double* yd,
                      double* f)
{
    if (p.mechanism != nullptr)
        mechanism(*p.mechanism, form, t, y, yd, f);
    else
        p.equations(t, y, yd, f);
}
