// DOPRI8: the 13-stage order-8(7) pair of Prince and Dormand (the
// coefficients of the published DOPRI8 code), with one more evaluation of F
// at the new point after each accepted step; the entry RPDOM1 on the shared
// driver.
//
// The thirteen stages fit into seven work vectors of N: the stage
// derivatives k4 .. k9 are kept while they are computed (the arguments of
// stages 2 to 9 are built in work vector 1); then, component by component,
// they are turned into the arguments of stages 10 to 13 and the two
// weighted sums (the order-8 solution and the error), into which each later
// stage is folded as soon as it is computed.  The new solution ends in work
// vector 4, the error vector in work vector 7.
#include <initializer_list>
#include <utility>

#include "integrators/dopri/dopri_impl.h"

namespace dopri {

namespace {

constexpr int32_t kStages = 13;
constexpr double kC[kStages] = {0,
                                1.0 / 18,
                                1.0 / 12,
                                1.0 / 8,
                                5.0 / 16,
                                3.0 / 8,
                                59.0 / 400,
                                93.0 / 200,
                                5490023248.0 / 9719169821.0,
                                13.0 / 20,
                                1201146811.0 / 1299019798.0,
                                1,
                                1};

// Strictly lower triangular, row i holds the coefficients of stage i + 1.
constexpr double kA[kStages * kStages] = {
    // 1
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 2
    1.0 / 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 3
    1.0 / 48, 1.0 / 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 4
    1.0 / 32, 0, 3.0 / 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 5
    5.0 / 16, 0, -75.0 / 64, 75.0 / 64, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 6
    3.0 / 80, 0, 0, 3.0 / 16, 3.0 / 20, 0, 0, 0, 0, 0, 0, 0, 0,
    // 7
    29443841.0 / 614563906.0, 0, 0, 77736538.0 / 692538347.0, -28693883.0 / 1125000000.0,
    23124283.0 / 1800000000.0, 0, 0, 0, 0, 0, 0, 0,
    // 8
    16016141.0 / 946692911.0, 0, 0, 61564180.0 / 158732637.0, 22789713.0 / 633445777.0,
    545815736.0 / 2771057229.0, -180193667.0 / 1043307555.0, 0, 0, 0, 0, 0, 0,
    // 9
    39632708.0 / 573591083.0, 0, 0, -433636366.0 / 683701615.0, -421739975.0 / 2616292301.0,
    100302831.0 / 723423059.0, 790204164.0 / 839813087.0, 800635310.0 / 3783071287.0, 0, 0, 0, 0, 0,
    // 10
    246121993.0 / 1340847787.0, 0, 0, -37695042795.0 / 15268766246.0, -309121744.0 / 1061227803.0,
    -12992083.0 / 490766935.0, 6005943493.0 / 2108947869.0, 393006217.0 / 1396673457.0,
    123872331.0 / 1001029789.0, 0, 0, 0, 0,
    // 11
    -1028468189.0 / 846180014.0, 0, 0, 8478235783.0 / 508512852.0, 1311729495.0 / 1432422823.0,
    -10304129995.0 / 1701304382.0, -48777925059.0 / 3047939560.0, 15336726248.0 / 1032824649.0,
    -45442868181.0 / 3398467696.0, 3065993473.0 / 597172653.0, 0, 0, 0,
    // 12
    185892177.0 / 718116043.0, 0, 0, -3185094517.0 / 667107341.0, -477755414.0 / 1098053517.0,
    -703635378.0 / 230739211.0, 5731566787.0 / 1027545527.0, 5232866602.0 / 850066563.0,
    -4093664535.0 / 808688257.0, 3962137247.0 / 1805957418.0, 65686358.0 / 487910083.0, 0, 0,
    // 13
    403863854.0 / 491063109.0, 0, 0, -5068492393.0 / 434740067.0, -411421997.0 / 543043805.0,
    652783627.0 / 914296604.0, 11173962825.0 / 925320556.0, -13158990841.0 / 6184727034.0,
    3936647629.0 / 1978049680.0, -160528059.0 / 685178525.0, 248638103.0 / 1413531060.0, 0, 0};

constexpr double kB[kStages] = {14005451.0 / 335480064.0,
                                0,
                                0,
                                0,
                                0,
                                -59238493.0 / 1068277825.0,
                                181606767.0 / 758867731.0,
                                561292985.0 / 797845732.0,
                                -1041891430.0 / 1371343529.0,
                                760417239.0 / 1151165299.0,
                                118820643.0 / 751138087.0,
                                -528747749.0 / 2220607170.0,
                                1.0 / 4};
constexpr double kBhat[kStages] = {13451932.0 / 455176623.0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   -808719846.0 / 976000145.0,
                                   1757004468.0 / 5645159321.0,
                                   656045339.0 / 265891186.0,
                                   -3867574721.0 / 1518517206.0,
                                   465885868.0 / 322736535.0,
                                   53011238.0 / 667516719.0,
                                   2.0 / 45,
                                   0};
constexpr Tableau kTableau{kStages, kC, kA, kB, kBhat};

constexpr double a(int32_t i, int32_t j) { return kA[(i - 1) * kStages + (j - 1)]; } // 1-based
constexpr double e(int32_t j) { return kB[j - 1] - kBhat[j - 1]; }

struct Term {
    double coefficient;
    const double* k;
};

// out = y + h * sum of the terms (the argument of a stage).
void stageArgument(int32_t n, double* out, const double* y, double h, std::initializer_list<Term> terms)
{
    for (int32_t i = 0; i < n; ++i) {
        double s = 0;
        for (const Term& term : terms)
            s += term.coefficient * term.k[i];
        out[i] = y[i] + h * s;
    }
}

// acc += c * k for each pair.
void fold(int32_t n, const double* k, std::initializer_list<std::pair<double*, double>> targets)
{
    for (const auto& [acc, c] : targets)
        for (int32_t i = 0; i < n; ++i)
            acc[i] += c * k[i];
}

// One step of the pair (see PairStep); twelve calls of F.
int32_t RPDOM3(IntegratorControl* control, RhsFunction f, const int32_t* neq, const double* y,
               const double* t, const double* h, const double* k1, double* work, double* rpar, int32_t* ipar)
{
    const int32_t n = *neq;
    const double hh = *h;
    double* w[8];
    for (int32_t k = 1; k <= 7; ++k)
        w[k] = work + static_cast<int64_t>(k - 1) * n;
    double ts;
    const auto stage = [&](int32_t i, const double* argument, double* out) {
        ts = *t + kC[i - 1] * hh;
        return f(control, &ts, argument, out, rpar, ipar) == 1;
    };
    // Stages 2 to 9: k2 and k3 in work vectors 2 and 3 while they are
    // needed, then k4 .. k9 in work vectors 2 .. 7.
    stageArgument(n, w[1], y, hh, {{a(2, 1), k1}});
    if (stage(2, w[1], w[2]))
        return 1;
    stageArgument(n, w[1], y, hh, {{a(3, 1), k1}, {a(3, 2), w[2]}});
    if (stage(3, w[1], w[3]))
        return 1;
    stageArgument(n, w[1], y, hh, {{a(4, 1), k1}, {a(4, 3), w[3]}});
    if (stage(4, w[1], w[2]))
        return 1;
    stageArgument(n, w[1], y, hh, {{a(5, 1), k1}, {a(5, 3), w[3]}, {a(5, 4), w[2]}});
    if (stage(5, w[1], w[3]))
        return 1;
    // From here k_j (j = 4 .. 9) is in work vector j - 2.
    const auto k = [&](int32_t j) -> const double* { return w[j - 2]; };
    stageArgument(n, w[1], y, hh, {{a(6, 1), k1}, {a(6, 4), k(4)}, {a(6, 5), k(5)}});
    if (stage(6, w[1], w[4]))
        return 1;
    stageArgument(n, w[1], y, hh, {{a(7, 1), k1}, {a(7, 4), k(4)}, {a(7, 5), k(5)}, {a(7, 6), k(6)}});
    if (stage(7, w[1], w[5]))
        return 1;
    stageArgument(n, w[1], y, hh,
                  {{a(8, 1), k1}, {a(8, 4), k(4)}, {a(8, 5), k(5)}, {a(8, 6), k(6)}, {a(8, 7), k(7)}});
    if (stage(8, w[1], w[6]))
        return 1;
    stageArgument(
        n, w[1], y, hh,
        {{a(9, 1), k1}, {a(9, 4), k(4)}, {a(9, 5), k(5)}, {a(9, 6), k(6)}, {a(9, 7), k(7)}, {a(9, 8), k(8)}});
    if (stage(9, w[1], w[7]))
        return 1;
    // k4 .. k9 become the arguments of stages 10 to 13 (work vectors 1, 2,
    // 3, 5) and the weighted sums of the solution (4) and the error (7).
    for (int32_t i = 0; i < n; ++i) {
        const double kk[10] = {0, k1[i], 0, 0, w[2][i], w[3][i], w[4][i], w[5][i], w[6][i], w[7][i]};
        double s[4] = {0, 0, 0, 0}, b = 0, err = 0;
        for (const int32_t j : {1, 4, 5, 6, 7, 8, 9}) {
            for (int32_t r = 0; r < 4; ++r)
                s[r] += a(10 + r, j) * kk[j];
            b += kB[j - 1] * kk[j];
            err += e(j) * kk[j];
        }
        w[1][i] = y[i] + hh * s[0];
        w[2][i] = y[i] + hh * s[1];
        w[3][i] = y[i] + hh * s[2];
        w[5][i] = y[i] + hh * s[3];
        w[4][i] = b;
        w[7][i] = err;
    }
    double* sum = w[4];
    double* error = w[7];
    if (stage(10, w[1], w[6]))
        return 1;
    fold(n, w[6],
         {{w[2], hh * a(11, 10)},
          {w[3], hh * a(12, 10)},
          {w[5], hh * a(13, 10)},
          {sum, kB[9]},
          {error, e(10)}});
    if (stage(11, w[2], w[1]))
        return 1;
    fold(n, w[1], {{w[3], hh * a(12, 11)}, {w[5], hh * a(13, 11)}, {sum, kB[10]}, {error, e(11)}});
    if (stage(12, w[3], w[2]))
        return 1;
    fold(n, w[2], {{w[5], hh * a(13, 12)}, {sum, kB[11]}, {error, e(12)}});
    if (stage(13, w[5], w[3]))
        return 1;
    for (int32_t i = 0; i < n; ++i) {
        sum[i] = y[i] + hh * (sum[i] + kB[12] * w[3][i]);
        error[i] += e(13) * w[3][i];
    }
    return 0;
}

// The driver with this pair's parameters (see PairDriver).
int32_t RPDOM2(RhsFunction f, const IntegratorCall& call, int32_t* iflag)
{
    return driveSteps(kDopri8, f, call, iflag);
}

} // namespace

const Tableau& dopri8Tableau() { return kTableau; }

const PairParameters kDopri8 = {
    "RPDOM1",
    "RPDOM2",
    8,
    12,
    7,
    4,            // new solution
    7,            // error vector
    0,            // one more evaluation at the new point
    43046721.0,   // 9^8
    4.3046721e-9, // 0.09^8
    10.0,
    RPDOM3,
    RPDOM2,
};

} // namespace dopri

extern "C" int32_t RPDOM1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout,
                          int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
                          int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum,
                          const int32_t* lidum, double* rpar, int32_t* ipar)
{
    return RPDOM1(f, {neq, t, y, nullptr, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum,
                      rpar, ipar});
}

int32_t RPDOM1(RhsFunction f, const IntegratorCall& call) { return dopri::runPair(dopri::kDopri8, f, call); }
