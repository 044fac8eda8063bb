// DOPRI5: the order-5(4) pair of Prince and Dormand with seven stages, the
// seventh evaluated at the new solution and reused as the first stage of
// the next step; the entry RPDOL1 on the shared driver.
//
// Work vectors of a step (N each): 1 stage derivatives (k2, then k6),
// 2 k5 and then the derivative at the new point (k7), 3 k3 and then the
// weighted sum of the error vector, 4 k4 and then the error vector, 5 the
// stage arguments and then the new solution.
#include "integrators/dopri/dopri_impl.h"

namespace dopri {

namespace {

constexpr int32_t kStages = 7;
constexpr double kC[kStages] = {0, 1.0 / 5, 3.0 / 10, 4.0 / 5, 8.0 / 9, 1, 1};
constexpr double kA[kStages * kStages] = {
    0,
    0,
    0,
    0,
    0,
    0,
    0, //
    1.0 / 5,
    0,
    0,
    0,
    0,
    0,
    0, //
    3.0 / 40,
    9.0 / 40,
    0,
    0,
    0,
    0,
    0, //
    44.0 / 45,
    -56.0 / 15,
    32.0 / 9,
    0,
    0,
    0,
    0, //
    19372.0 / 6561,
    -25360.0 / 2187,
    64448.0 / 6561,
    -212.0 / 729,
    0,
    0,
    0, //
    9017.0 / 3168,
    -355.0 / 33,
    46732.0 / 5247,
    49.0 / 176,
    -5103.0 / 18656,
    0,
    0, //
    35.0 / 384,
    0,
    500.0 / 1113,
    125.0 / 192,
    -2187.0 / 6784,
    11.0 / 84,
    0, //
};
constexpr double kB[kStages] = {35.0 / 384, 0, 500.0 / 1113, 125.0 / 192, -2187.0 / 6784, 11.0 / 84, 0};
constexpr double kBhat[kStages] = {5179.0 / 57600, 0,       7571.0 / 16695, 393.0 / 640, -92097.0 / 339200,
                                   187.0 / 2100,   1.0 / 40};
constexpr Tableau kTableau{kStages, kC, kA, kB, kBhat};

constexpr double a(int32_t i, int32_t j) { return kA[(i - 1) * kStages + (j - 1)]; } // 1-based
constexpr double e(int32_t j) { return kB[j - 1] - kBhat[j - 1]; }

// One step of the pair (see PairStep); six calls of F.
int32_t RPDOL3(IntegratorControl* control, RhsFunction f, const int32_t* neq, const double* y,
               const double* t, const double* h, const double* k1, double* work, double* rpar, int32_t* ipar)
{
    const int32_t n = *neq;
    const double hh = *h;
    double* w1 = work;
    double* w2 = work + n;
    double* w3 = work + 2 * static_cast<int64_t>(n);
    double* w4 = work + 3 * static_cast<int64_t>(n);
    double* w5 = work + 4 * static_cast<int64_t>(n);
    double ts;
    const auto stage = [&](int32_t i, double* out) {
        ts = *t + kC[i - 1] * hh;
        return f(control, &ts, w5, out, rpar, ipar) == 1;
    };
    for (int32_t i = 0; i < n; ++i)
        w5[i] = y[i] + hh * a(2, 1) * k1[i];
    if (stage(2, w1)) // k2
        return 1;
    for (int32_t i = 0; i < n; ++i)
        w5[i] = y[i] + hh * (a(3, 1) * k1[i] + a(3, 2) * w1[i]);
    if (stage(3, w3)) // k3
        return 1;
    for (int32_t i = 0; i < n; ++i)
        w5[i] = y[i] + hh * (a(4, 1) * k1[i] + a(4, 2) * w1[i] + a(4, 3) * w3[i]);
    if (stage(4, w4)) // k4
        return 1;
    for (int32_t i = 0; i < n; ++i)
        w5[i] = y[i] + hh * (a(5, 1) * k1[i] + a(5, 2) * w1[i] + a(5, 3) * w3[i] + a(5, 4) * w4[i]);
    if (stage(5, w2)) // k5
        return 1;
    for (int32_t i = 0; i < n; ++i)
        w5[i] = y[i] + hh * (a(6, 1) * k1[i] + a(6, 2) * w1[i] + a(6, 3) * w3[i] + a(6, 4) * w4[i] +
                             a(6, 5) * w2[i]);
    if (stage(6, w1)) // k6 (k2 is no longer needed)
        return 1;
    // The new solution and the error sum of k1 .. k6.
    for (int32_t i = 0; i < n; ++i) {
        const double k3 = w3[i], k4 = w4[i], k5 = w2[i], k6 = w1[i];
        w5[i] = y[i] + hh * (kB[0] * k1[i] + kB[2] * k3 + kB[3] * k4 + kB[4] * k5 + kB[5] * k6);
        w3[i] = e(1) * k1[i] + e(3) * k3 + e(4) * k4 + e(5) * k5 + e(6) * k6;
    }
    if (stage(7, w2)) // k7 at the new solution
        return 1;
    for (int32_t i = 0; i < n; ++i)
        w4[i] = w3[i] + e(7) * w2[i];
    return 0;
}

// The driver with this pair's parameters (see PairDriver).
int32_t RPDOL2(RhsFunction f, const IntegratorCall& call, int32_t* iflag)
{
    return driveSteps(kDopri5, f, call, iflag);
}

} // namespace

const Tableau& dopri5Tableau() { return kTableau; }

const PairParameters kDopri5 = {
    "RPDOL1",
    "RPDOL2",
    5,
    6,
    5,
    5,            // new solution
    4,            // error vector
    2,            // the last stage is the derivative at the new point
    59049.0,      // 9^5
    0.0001889568, // 0.18^5
    1000.0,
    RPDOL3,
    RPDOL2,
};

} // namespace dopri

extern "C" int32_t RPDOL1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout,
                          int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
                          int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum,
                          const int32_t* lidum, double* rpar, int32_t* ipar)
{
    return RPDOL1(f, {neq, t, y, nullptr, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum,
                      rpar, ipar});
}

int32_t RPDOL1(RhsFunction f, const IntegratorCall& call) { return dopri::runPair(dopri::kDopri5, f, call); }
