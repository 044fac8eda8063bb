// Random generators: the KISS generator, the laws drawn on top of the uniform
// draws, and the process-wide generator list with its current generator.
#include "level0/engine/rng.h"

#include "support/system/startup_priority.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Turns uniform draws into draws of the probability laws and keeps the process-wide list of
// generators. The law methods of RNG take their randomness from the virtual uniform draws, which
// KISS_RNG supplies by stepping three state words and scaling their sum with kiss_draw_scale. The
// list is packed from index 0 and read up to its first null entry, so additions and removals must
// leave no gap. Since users of the current generator share one sequence, changing the number or
// order of draws in a law shifts the results drawn after it.
RNG* generator_list[generator_list_size] = {};
RNG* current_generator = nullptr;

// 2^-32 within rounding, computed at start-up before the default generator.
double kiss_draw_scale = 0.0;

namespace {
struct DRAW_SCALE_SETUP {
    DRAW_SCALE_SETUP() { kiss_draw_scale = std::exp(-32.0 * std::log(2.0)); }
};
DRAW_SCALE_SETUP draw_scale_setup TLM_STARTUP(STARTUP_DRAW_SCALE);
} // namespace

static KISS_RNG the_default_generator TLM_STARTUP(STARTUP_DEFAULT_GENERATOR)(-1);

RNG* default_generator() { return &the_default_generator; }

static int list_count()
{
    int n = 0;
    while (n < generator_list_size && generator_list[n] != nullptr)
        ++n;
    return n;
}

static bool list_add(RNG* g)
{
    int n = list_count();
    if (n >= generator_list_size - 1) // the last entry stays null as the end mark
        return false;
    generator_list[n] = g;
    return true;
}

bool register_generator(RNG* g)
{
    if (current_generator == nullptr) {
        // The default generator is always the first one registered.
        if (!list_add(&the_default_generator))
            return false;
        current_generator = &the_default_generator;
        // The default generator registers itself from its own constructor; without this return it
        // would be listed twice.
        if (g == &the_default_generator)
            return true;
    }
    return list_add(g);
}

void unregister_generator(RNG* g)
{
    int n = list_count();
    for (int i = 0; i < n; ++i) {
        if (generator_list[i] != g)
            continue;
        // The later entries move down one place to keep the list packed; the bound on j + 1 keeps
        // the read inside the array.
        for (int j = i; j + 1 < generator_list_size; ++j)
            generator_list[j] = generator_list[j + 1];
        generator_list[generator_list_size - 1] = nullptr;
        // The first remaining generator takes over. When the list is now empty this is null, and
        // the next registration puts the default generator first again.
        if (current_generator == g)
            current_generator = generator_list[0];
        return;
    }
}

RNG* select_generator(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < list_count(); ++i)
        if (std::strcmp(generator_list[i]->name(), name) == 0) {
            current_generator = generator_list[i];
            return current_generator;
        }
    return nullptr;
}

// ---------------------------------------------------------------- RNG laws

RNG::RNG() : retry_limit(1000) {}

RNG::~RNG() { unregister_generator(this); }

// Inversion of the distribution: with rate 0.5, a draw of exp(-1) gives 2. The draw must be above
// zero for the logarithm to be finite.
double RNG::exponential(double rate) { return -std::log(draw_above_zero()) / rate; }

double RNG::normal(double mean, double deviation)
{
    double u1 = draw_above_zero();
    double u2 = draw();
    // The sine partner of the pair is not kept, so a call costs two uniform draws and leaves no
    // spare value outside the saved state.
    return mean + std::sqrt(-2.0 * std::log(u1)) * deviation * std::cos(6.283185307179586 * u2);
}

double RNG::normal_bounded(double mean, double deviation, double low, double high)
{
    double value = normal(mean, deviation);
    // n starts at 1 because one draw is already made. When the limit is reached, the value
    // returned can lie outside the bounds.
    for (uint32_t n = 1; n < retry_limit && !(low <= value && value <= high); ++n)
        value = normal(mean, deviation);
    return value;
}

double RNG::lognormal(double mu, double sigma) { return std::exp(normal(mu, sigma)); }

double RNG::uniform(double a, double b) { return a + draw() * (b - a); }

double RNG::triangle(double low, double mode, double high)
{
    double u = draw();
    // f is the probability below the mode. For low 0, mode 2, high 10 it is 0.2, and at u = 0.2
    // both branches give 2, so the halves meet at the mode. The equality test avoids 0/0.
    double f = low == high ? 0.0 : (mode - low) / (high - low);
    if (u <= f)
        return low + std::sqrt(u * (mode - low) * (high - low));
    return high - std::sqrt((1.0 - u) * (high - low) * (high - mode));
}

// Cheng's log-logistic acceptance bound T for shape k > 1 at the point X.  The
// plain product is used where every factor is finite; otherwise the same
// quantity is computed from logarithms, so that large shapes do not overflow.
static double cheng_bound(double k, double a, double p1, double p2, double ln_p1, double ln_p2, double x,
                          double ln_x)
{
    double xa = std::pow(x, a);
    double f1 = std::pow(xa + p1, 2.0);
    double f2 = std::pow(x, k - 1.0);
    double f3 = std::exp(k - x);
    double den = p2 * p1 * xa;
    if (std::isfinite(x) && std::isfinite(f1) && std::isfinite(f2) && std::isfinite(f3) &&
        std::isfinite(den) && den != 0.0)
        return f1 * f2 * f3 * x * 0.25 / den;
    double ln_xa = a * ln_x;
    double hi = std::max(ln_xa, ln_p1);
    // Logarithm of a sum from the logarithms of its terms: the larger is taken out, so the
    // exponential has an argument of at most 0 and cannot overflow.
    double ln_sum = hi + std::log1p(std::exp(-std::fabs(ln_xa - ln_p1)));
    double ln_t = 2.0 * ln_sum + (k - 1.0) * ln_x + (k - x) + ln_x + std::log(0.25) - (ln_p2 + ln_p1 + ln_xa);
    return std::exp(ln_t);
}

double RNG::gamma(double scale, double shape)
{
    const double k = shape;
    // Both rejection loops are bounded; the acceptance rate is high, so the
    // bound is only reached by degenerate parameters.
    const uint32_t limit = std::max<uint32_t>(retry_limit, 1);
    if (k > 0.0 && k < 1.0) { // Johnk
        double x = 0.0, y = 0.0;
        bool accepted = false;
        for (uint32_t n = 0; n < limit && !accepted; ++n) {
            x = std::pow(draw(), 1.0 / k);
            y = std::pow(draw(), 1.0 / (1.0 - k));
            accepted = x + y <= 1.0 && x + y > 0.0; // a sum that underflows to 0 is drawn again
        }
        // Without an accepted pair the ratio falls back to k, the mean of the beta law with
        // parameters k and 1 - k that the pairs sample.
        double ratio = accepted ? x / (x + y) : k;
        return -ratio * std::log(draw_above_zero()) * scale;
    }
    if (!(k > 1.0)) // k <= 0, k == 1 (and a shape that is not a number)
        return -std::log(draw_above_zero()) * scale;
    // An infinite shape leaves here, because the loop below would divide infinity by infinity.
    if (std::isinf(k))
        return k * scale;
    // Cheng's log-logistic rejection.
    const double a = std::sqrt(2.0 * k - 1.0);
    const double ln_k = std::log(k);
    const double ln_p1 = a * ln_k;
    const double ln_p2 = k * ln_k;
    const double p1 = std::pow(k, a);
    const double p2 = std::pow(k, k);
    double x = 0.0;
    for (uint32_t n = 0; n < limit; ++n) {
        // Staying below one keeps 1 - u non-zero. A u of 0 gives x = 0 and a bound that is not a
        // number, so the comparison fails and the loop draws again.
        double u = draw_below_one();
        double ln_x;
        // p1 overflows for large shapes: at k = 5000, a is about 100 and ln p1 about 852, beyond
        // the 709.78 that exp can take. The candidate is then formed from logarithms.
        if (std::isfinite(p1)) {
            x = std::pow(p1 * u / (1.0 - u), 1.0 / a);
            ln_x = std::log(x);
        } else {
            ln_x = (ln_p1 + std::log(u) - std::log1p(-u)) / a;
            x = std::exp(ln_x);
        }
        double v = draw();
        if (v <= cheng_bound(k, a, p1, p2, ln_p1, ln_p2, x, ln_x))
            break;
    }
    return x * scale;
}

double RNG::beta(double alpha, double beta, double low, double high)
{
    const double a = alpha + beta;
    // Both parameters above 1 make the numerator and denominator under the root positive. For 2
    // and 2, b is sqrt(2 / 4), about 0.707; for 0.5 and 2 it is max(2, 0.5) = 2.
    const double b = alpha > 1.0 && beta > 1.0 ? std::sqrt((a - 2.0) / (2.0 * alpha * beta - a))
                                               : std::max(1.0 / alpha, 1.0 / beta);
    const double g = alpha + 1.0 / b;
    double w = 0.0;
    const uint32_t limit = std::max<uint32_t>(retry_limit, 1);
    for (uint32_t n = 0; n < limit; ++n) {
        // Both ends are excluded, since u1 = 0 or u1 = 1 would make v infinite.
        double u1 = draw_open();
        double v = b * std::log(u1 / (1.0 - u1));
        w = alpha * std::exp(v);
        double l = a * std::log(a / (beta + w)) + g * v - 1.3862944;
        double u4 = draw_above_zero();
        if (std::log(u1 * u1 * u4) <= l)
            break;
    }
    return low + (high - low) * w / (beta + w);
}

double RNG::gumbel(double mean, double deviation)
{
    // The outer logarithm needs a finite positive argument, hence a draw that is neither 0 nor 1.
    return mean - (std::log(-std::log(draw_open())) + 0.57721566) * deviation / 1.282549830162;
}

double RNG::frechet(double scale, double shape)
{
    return scale * std::pow(-std::log(draw_above_zero()), -1.0 / shape);
}

double RNG::pareto(double a, double b, double c)
{
    // Inversion: with a = 2, b = 1, c = 1, a draw of 0.25 gives 2 * (4 - 1) = 6, and a draw of 1
    // gives 0.
    return a * std::pow(std::pow(draw_above_zero(), -1.0 / c) - 1.0, 1.0 / b);
}

double RNG::weibull(double scale, double shape)
{
    // Inversion: with scale 2 and shape 2, a draw of exp(-4) gives 2 * sqrt(4) = 4.
    return scale * std::pow(-std::log(draw_above_zero()), 1.0 / shape);
}

// ---------------------------------------------------------------- KISS_RNG

KISS_RNG::KISS_RNG(int32_t s)
{
    retry_limit = 1000;
    KISS_RNG::seed(s);
    register_generator(this);
}

KISS_RNG::~KISS_RNG() { unregister_generator(this); }

void KISS_RNG::seed(int32_t s)
{
    if (s == -1) {
        x = 314159265u;
        y = 362436069u;
        z = 521288629u;
        return;
    }
    if (s == 0)
        s = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
    x = static_cast<uint32_t>(s);
    // This resets the process-wide sequence of std::rand. That sequence depends on the C library,
    // so the same seed can give other draws on another platform.
    std::srand(static_cast<unsigned>(s));
    y = static_cast<uint32_t>(std::rand());
    z = static_cast<uint32_t>(std::rand());
}

void KISS_RNG::step()
{
    x = 69069u * x + 23606797u;
    y ^= y << 17;
    y ^= y >> 15;
    z = (z ^ (z << 18)) & 0x7FFFFFFFu;
    z ^= z >> 13;
    // The sum wraps modulo 2^32 by unsigned arithmetic, and the draw relies on it.
    uint32_t s = x + y + z;
    last = static_cast<double>(s) * kiss_draw_scale;
    // The scale is 2^-32 within rounding, so the cap keeps the largest sums from giving a draw
    // above 1.
    if (last > 1.0)
        last = 1.0;
}

uint32_t KISS_RNG::raw_draw()
{
    step();
    return x + y + z;
}

double KISS_RNG::draw()
{
    step();
    return last;
}

double KISS_RNG::draw_below_one()
{
    step();
    if (last >= 1.0)
        last = 0.99999999999;
    return last;
}

double KISS_RNG::draw_above_zero()
{
    step();
    if (last == 0.0)
        last = 1e-11;
    return last;
}

double KISS_RNG::draw_open()
{
    step();
    if (last == 0.0)
        last = 1e-11;
    if (last >= 1.0)
        last = 0.99999999999;
    return last;
}

void KISS_RNG::save_state()
{
    // There is one saved slot: a second save replaces the first.
    saved_x = x;
    saved_y = y;
    saved_z = z;
}

void KISS_RNG::restore_state()
{
    x = saved_x;
    y = saved_y;
    z = saved_z;
}

void KISS_RNG::skip(uint64_t n)
{
    if (n < 1 || n > max_skip())
        return;
    // One step is left to the draw that follows: skip(5) makes four steps, and the next draw uses
    // the fifth.
    for (uint64_t i = 1; i < n; ++i)
        step();
}
