// Probability-law draws: parameter checks, derived parameters and the draw of
// each kind through the current generator.
#include "level0/engine/law_draw.h"

#include "level0/engine/rng.h"
#include "support/messages/message_names.h"

#include <cmath>
#include <limits>

namespace {

// One row per draw kind: its parameter count and the key reported when the
// caller passes fewer parameter values than the law reads.
struct LAW_DRAW_ROW {
    int32_t count;
    MESSAGE_NAME count_key;
};

constexpr LAW_DRAW_ROW law_draw_table[] = {
    {0, nullptr},                       // 0 none
    {1, msg::TLM_exp_error},            // 1 exponential: rate
    {4, msg::TLM_weibull_S_error},      // 2 Weibull: S, T, A, beta
    {2, msg::TLM_cycle_T_error},        // 3 cycle: T, first date
    {-2, msg::TLM_point_F_error},       // 4 point: pairs (Tj, Fj)
    {2, msg::TLM_uniform_AB_error},     // 5 uniform: A, B
    {3, msg::TLM_triang_ABM_error},     // 6 triangle: A, B, M
    {2, msg::TLM_gumbel_error},         // 7 Gumbel: mean, deviation
    {3, msg::TLM_frechet_error},        // 8 Frechet: offset, scale, shape
    {4, msg::TLM_pareto_error},         // 9 Pareto: offset, a, b, c
    {2, msg::TLM_normal_error},         // 10 normal: mean, deviation
    {-2, msg::TLM_erlang_lambda_error}, // 11 Erlang: pairs (lambda, k)
    {3, msg::TLM_lgn_S_error},          // 12 log-normal: S, P1, P2
    {4, msg::TLM_gamma_S_error},        // 13 gamma: S, T, A, B
    {4, msg::TLM_beta_ab_error},        // 14 beta: alpha, beta, a, b
};

constexpr int32_t law_draw_kinds = static_cast<int32_t>(sizeof law_draw_table / sizeof law_draw_table[0]);

// Truncation toward zero of a real into a signed 32-bit integer, refused when
// the real is not a number or lies outside the range.
bool truncate_int32(double value, int32_t* out)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return false;
    *out = static_cast<int32_t>(value);
    return true;
}

RNG& generator() { return *current_generator; }

} // namespace

int32_t law_operand_count(int32_t kind)
{
    if (kind < 0 || kind >= law_draw_kinds)
        return 0;
    return law_draw_table[kind].count;
}

double gamma_function(double x)
{
    double t = x + 4.5;
    double ser = 1.0 + 76.18009173 / x - 86.50532033 / (x + 1.0) + 24.01409822 / (x + 2.0) -
                 1.231739516 / (x + 3.0) + 0.00120858003 / (x + 4.0) - 5.36382e-06 / (x + 5.0);
    return std::exp(-(t - (x - 0.5) * std::log(t))) * 2.50662827465 * ser;
}

MESSAGE_NAME draw_from_law(int32_t kind, const double* p, uint32_t count, uint8_t as_delay, double* acc)
{
    if (kind < 1 || kind >= law_draw_kinds)
        return nullptr;
    const LAW_DRAW_ROW& row = law_draw_table[kind];
    if (row.count > 0 && count < static_cast<uint32_t>(row.count))
        return row.count_key;
    const double inf = std::numeric_limits<double>::infinity();
    RNG& rng = generator();

    switch (kind) {
    case LAW_DRAW_EXPONENTIAL:
        if (!(p[0] > 0.0))
            return msg::TLM_exp_error;
        *acc += rng.exponential(p[0]);
        return nullptr;

    case LAW_DRAW_WEIBULL: {
        int32_t s;
        if (!truncate_int32(p[0], &s) || s < 1 || s > 3)
            return msg::TLM_weibull_S_error;
        double t = p[1], a = p[2], beta = p[3];
        if (!(t >= 0.0 && a >= 0.0 && beta > 0.0))
            return msg::TLM_weibull_TAbeta_error;
        if (!(a > t))
            return msg::TLM_weibull_AT_error;
        double eta = s == 1   ? (a - t) / gamma_function(1.0 + 1.0 / beta)
                     : s == 2 ? (a - t) * std::pow(std::log(2.0), -1.0 / beta)
                              : a;
        *acc += t + rng.weibull(eta, beta);
        return nullptr;
    }

    case LAW_DRAW_CYCLE: {
        double period = p[0], first = p[1];
        if (!(period > 0.0))
            return msg::TLM_cycle_T_error;
        double t = *acc;
        if (t >= first) {
            int32_t n;
            if (!truncate_int32((t - first) / period, &n))
                return msg::TLM_cycle_T_error;
            *acc = first + (static_cast<double>(n) + 1.0) * period;
        } else {
            *acc = first; // the first date of the cycle lies after t
        }
        return nullptr;
    }

    case LAW_DRAW_POINT: {
        double u = rng.draw_below_one();
        double prev_f = 0.0, prev_t = -1e-20;
        for (uint32_t i = 0; i + 1 < count && prev_f <= u; i += 2) {
            double tj = p[i], fj = p[i + 1];
            if (!(fj >= prev_f && fj <= 1.0))
                return msg::TLM_point_F_error;
            if (!(tj >= prev_t))
                return msg::TLM_point_T_error;
            prev_f = fj;
            prev_t = tj;
        }
        *acc += prev_t;
        if (prev_f <= u)
            return msg::TLM_point_F_error;
        return nullptr;
    }

    case LAW_DRAW_UNIFORM: {
        double a = p[0], b = p[1];
        if ((as_delay && !(a >= 0.0)) || !(b >= a))
            return msg::TLM_uniform_AB_error;
        *acc += rng.uniform(a, b);
        return nullptr;
    }

    case LAW_DRAW_TRIANGLE: {
        double a = p[0], b = p[1], m = p[2];
        if ((as_delay && !(a >= 0.0)) || !(m >= a && m <= b))
            return msg::TLM_triang_ABM_error;
        *acc += rng.triangle(a, m, b);
        return nullptr;
    }

    case LAW_DRAW_GUMBEL:
        if (!(p[0] >= 0.0 && p[1] > 0.0))
            return msg::TLM_gumbel_error;
        *acc += rng.gumbel(p[0], p[1]);
        return nullptr;

    case LAW_DRAW_FRECHET:
        if (!(p[0] >= 0.0 && p[1] > 0.0 && p[2] > 0.0))
            return msg::TLM_frechet_error;
        *acc += p[0] + rng.frechet(p[1], p[2]);
        return nullptr;

    case LAW_DRAW_PARETO:
        if (!(p[0] >= 0.0 && p[1] >= 0.0 && p[2] > 0.0 && p[3] > 0.0))
            return msg::TLM_pareto_error;
        *acc += p[0] + rng.pareto(p[1], p[2], p[3]);
        return nullptr;

    case LAW_DRAW_NORMAL:
        if (!(p[0] >= 0.0 && p[1] > 0.0))
            return msg::TLM_normal_error;
        *acc += rng.normal_bounded(p[0], p[1], as_delay ? 0.0 : -inf, inf);
        return nullptr;

    case LAW_DRAW_ERLANG:
        for (uint32_t i = 0; i + 1 < count; i += 2) {
            double lambda = p[i];
            if (!(lambda > 0.0))
                return msg::TLM_erlang_lambda_error;
            int32_t k;
            if (!truncate_int32(p[i + 1], &k) || k < 1)
                return msg::TLM_erlang_k_error;
            for (int32_t j = 0; j < k; ++j)
                *acc += -std::log(rng.draw_above_zero()) / lambda;
        }
        return nullptr;

    case LAW_DRAW_LOGNORMAL: {
        int32_t s;
        if (!truncate_int32(p[0], &s) || s < 1 || s > 3)
            return msg::TLM_lgn_S_error;
        double p1 = p[1], p2 = p[2];
        if (!(p1 > 0.0))
            return msg::TLM_lgn_AT_error;
        if (!(p2 > 0.0))
            return msg::TLM_lgn_ABT_error;
        double mu, sigma;
        if (s == 1) {
            mu = std::log(p1 * p1 / std::sqrt(p1 * p1 + p2 * p2));
            sigma = std::sqrt(std::log(1.0 + p2 * p2 / (p1 * p1)));
        } else if (s == 2) {
            mu = std::log(p1);
            sigma = std::log(p2) / 1.645;
        } else {
            sigma = std::log(p2) / 1.645;
            mu = std::log(p1) - sigma * sigma / 2.0;
        }
        *acc += rng.lognormal(mu, sigma);
        return nullptr;
    }

    case LAW_DRAW_GAMMA: {
        int32_t s;
        if (!truncate_int32(p[0], &s) || s < 1 || s > 2)
            return msg::TLM_gamma_S_error;
        double t = p[1], a = p[2], b = p[3];
        if (!(a > t))
            return msg::TLM_gamma_AT_error;
        // Form 2: scale A, shape B.  Form 1: A is the mean (offset T included)
        // and B the shape, so the scale is (A - T) / B.
        *acc += t + (s == 2 ? rng.gamma(a, b) : rng.gamma((a - t) / b, b));
        return nullptr;
    }

    case LAW_DRAW_BETA: {
        double alpha = p[0], beta = p[1], a = p[2], b = p[3];
        // Non-positive or infinite shapes would keep the rejection loop going.
        if (!(b >= a) || !(alpha > 0.0 && alpha < inf && beta > 0.0 && beta < inf))
            return msg::TLM_beta_ab_error;
        *acc += rng.beta(alpha, beta, a, b);
        return nullptr;
    }
    }
    return nullptr;
}
