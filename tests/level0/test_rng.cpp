// KISS generator sequence, draw replacements, state save/restore, skip, the
// law operations and the generator list.
#include "level0/engine/rng.h"
#include "tests/level0/scripted_rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

TEST(KissRng, DefaultSeedSequence)
{
    KISS_RNG g(-1);
    // x, y, z start at 314159265, 362436069, 521288629; values worked out by hand.
    const double expected[] = {0.30778043041937053, 0.6321737382095307, 0.7491313049104065,
                               0.5723717182409018, 0.44188724318519235};
    for (double e : expected)
        EXPECT_NEAR(g.draw(), e, 1e-12);
    // A second generator with the same seed is needed, since g has already moved five steps on.
    KISS_RNG h(-1);
    // A draw is the raw integer times the scale: 1321906883 / 2^32 is about 0.30778, the first
    // expected value above.
    EXPECT_EQ(h.raw_draw(), 1321906883u);
    EXPECT_EQ(h.raw_draw(), 2715165531u);
    EXPECT_STREQ(g.name(), "KISS");
    EXPECT_NEAR(kiss_draw_scale, 2.3283064365386963e-10, 1e-24);
}

TEST(KissRng, SameSeedSameSequence)
{
    KISS_RNG a(12345), b(12345);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.draw(), b.draw());
}

TEST(KissRng, SaveRestoreAndSkip)
{
    KISS_RNG g(-1);
    g.draw();
    // The state is saved after one draw, so a restore that merely went back to the seed would
    // fail.
    g.save_state();
    std::vector<double> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(g.draw());
    g.restore_state();
    for (double v : first)
        EXPECT_EQ(g.draw(), v);

    struct Case {
        uint64_t n;
        int steps;
    };
    // For n of 1 or more the steps taken are (n - 1) mod 200: 200 gives 199 and 201 gives 0. Zero
    // needs its own case, because an unsigned 0 - 1 wraps round and would give 15 steps.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{200, 199}, Case{201, 0}}) {
        KISS_RNG s(-1), ref(-1);
        s.skip(c.n);
        for (int i = 0; i < c.steps; ++i)
            ref.step();
        EXPECT_EQ(s.x, ref.x) << c.n;
        EXPECT_EQ(s.y, ref.y) << c.n;
        EXPECT_EQ(s.z, ref.z) << c.n;
    }
}

TEST(KissRng, ReplacementsAtTheBounds)
{
    KISS_RNG g(-1);
    // x + y + z == 0 after the next step: choose x so that it is 0 after it.
    auto set_sum_zero = [&] {
        g.y = 0;
        g.z = 0;
        // The step computes 69069 * x + 23606797 modulo 2^32, so x is solved backwards from 0. The
        // unsigned wrap-around is intended. Each draw moves the state on, hence the reset before
        // every check.
        g.x = static_cast<uint32_t>((0u - 23606797u) * 0xA5E2A705u); // 69069^-1 mod 2^32
    };
    set_sum_zero();
    EXPECT_EQ(g.draw(), 0.0);
    set_sum_zero();
    // An exact 0 is replaced by 1e-11, which keeps a logarithm of the draw finite. The replaced
    // value is also what the generator remembers as its last draw.
    EXPECT_EQ(g.draw_above_zero(), 1e-11);
    EXPECT_EQ(g.last, 1e-11);
    set_sum_zero();
    EXPECT_EQ(g.draw_open(), 1e-11);
    set_sum_zero();
    EXPECT_EQ(g.draw_below_one(), 0.0);
}

TEST(RngLaws, FormulasOnFixedDraws)
{
    ScriptedRng r;
    // One scripted value serves all the calls that follow, as the script is reused once it runs
    // out.
    r.values = {0.25};
    EXPECT_NEAR(r.exponential(2.0), -std::log(0.25) / 2.0, 1e-12);
    // 2 + 0.25 * (6 - 2) = 3.
    EXPECT_NEAR(r.uniform(2.0, 6.0), 3.0, 1e-12);
    EXPECT_NEAR(r.weibull(3.0, 2.0), 3.0 * std::sqrt(-std::log(0.25)), 1e-12);
    EXPECT_NEAR(r.frechet(3.0, 2.0), 3.0 / std::sqrt(-std::log(0.25)), 1e-12);
    // The factor 3 is 1 / 0.25 - 1.
    EXPECT_NEAR(r.pareto(2.0, 1.0, 1.0), 2.0 * 3.0, 1e-12);
    EXPECT_NEAR(r.gumbel(1.0, 2.0), 1.0 - (std::log(-std::log(0.25)) + 0.57721566) * 2.0 / 1.282549830162,
                1e-12);
    r.values = {0.25, 0.125};
    // Rewinding the script makes 0.25 feed the logarithm and 0.125 the angle; the result is about
    // 3.355.
    r.next = 0;
    EXPECT_NEAR(r.normal(1.0, 2.0),
                1.0 + std::sqrt(-2.0 * std::log(0.25)) * 2.0 * std::cos(6.283185307179586 * 0.125), 1e-12);
    // Triangle by inversion on both sides of the mode.
    r.values = {0.1};
    // The mode 5 splits the range 0 to 10 at probability 0.5. A draw of 0.1 falls on the left side
    // and gives about 2.236; 0.9 falls on the right and gives about 7.764.
    EXPECT_NEAR(r.triangle(0.0, 5.0, 10.0), std::sqrt(0.1 * 5.0 * 10.0), 1e-12);
    r.values = {0.9};
    EXPECT_NEAR(r.triangle(0.0, 5.0, 10.0), 10.0 - std::sqrt(0.1 * 10.0 * 5.0), 1e-12);
    // A triangle of zero width returns its single point.
    EXPECT_EQ(r.triangle(4.0, 4.0, 4.0), 4.0);
    r.values = {0.25};
    EXPECT_NEAR(r.gamma(3.0, 1.0), -std::log(0.25) * 3.0, 1e-12);
    // Shape 0 gives the same result as shape 1, an exponential draw with mean 3.
    EXPECT_NEAR(r.gamma(3.0, 0.0), -std::log(0.25) * 3.0, 1e-12);
}

TEST(RngLaws, BoundedNormalKeepsLastDrawAfterRetryLimit)
{
    ScriptedRng r;
    r.values = {0.5, 0.5}; // always mean - sqrt(2 ln 2) * deviation
    // Every try gives about -1.177, outside 0 to 10, so no try can succeed.
    double v = r.normal_bounded(0.0, 1.0, 0.0, 10.0);
    EXPECT_LT(v, 0.0);
    // Each try uses two draws. When the limit is reached the last value is returned although it is
    // out of bounds, so callers cannot rely on the bounds.
    EXPECT_EQ(r.next, 2u * r.retry_limit);
}

TEST(RngLaws, GammaAndBetaMeansAndTermination)
{
    KISS_RNG g(-1);
    struct Case {
        double scale, shape;
    };
    // The shapes run from below 1 up to 1e12, where the draw must still finish in reasonable time.
    // The fixed seed makes the sums repeatable.
    for (Case c : {Case{2.0, 0.5}, Case{1.5, 3.0}, Case{1.0, 200.0}, Case{1.0, 1e6}, Case{1.0, 1e12}}) {
        double sum = 0;
        const int n = 4000;
        for (int i = 0; i < n; ++i)
            sum += g.gamma(c.scale, c.shape);
        double mean = c.scale * c.shape;
        EXPECT_NEAR(sum / n, mean, 0.1 * mean) << c.shape;
    }
    double sum = 0;
    for (int i = 0; i < 4000; ++i)
        sum += g.beta(2.0, 6.0, 10.0, 20.0);
    EXPECT_NEAR(sum / 4000, 10.0 + 10.0 * 2.0 / 8.0, 0.1);
    // With equal bounds the result is the bound itself.
    EXPECT_EQ(g.beta(0.5, 0.7, 3.0, 3.0), 3.0);
}

TEST(GeneratorList, RegistrationSelectionAndLimit)
{
    RNG* const before = current_generator;
    ASSERT_EQ(before, default_generator());
    {
        // Constructing a generator registers it and destroying it unregisters it, so the end of
        // this block empties the slots again.
        std::vector<std::unique_ptr<KISS_RNG>> extra;
        extra.push_back(std::make_unique<KISS_RNG>(-1));
        EXPECT_EQ(current_generator, before); // the current one stays
        EXPECT_EQ(generator_list[1], extra[0].get());
        // Fill the list: 19 generators at most, the 20th is refused.
        while (generator_list[generator_list_size - 2] == nullptr)
            extra.push_back(std::make_unique<KISS_RNG>(-1));
        ScriptedRng overflow;
        EXPECT_FALSE(register_generator(&overflow));
        EXPECT_EQ(generator_list[generator_list_size - 1], nullptr);
        // The extra generators are named "KISS" too; selection by name takes the first in the
        // list.
        EXPECT_EQ(select_generator("KISS"), before);
        EXPECT_EQ(select_generator("NONE"), nullptr);
        // A failed selection leaves the current generator as it was.
        EXPECT_EQ(current_generator, before);
    }
    EXPECT_EQ(generator_list[1], nullptr);
    // Unregistering the current generator makes the first entry current.
    ScriptedRng s;
    ASSERT_TRUE(register_generator(&s));
    current_generator = &s;
    unregister_generator(&s);
    EXPECT_EQ(current_generator, before);
    // The only generator unregistered: none is current; registering it again restores it.
    unregister_generator(before);
    EXPECT_EQ(current_generator, nullptr);
    // Registration changes the current generator only when there is none. This also puts the
    // shared list back for later tests.
    ASSERT_TRUE(register_generator(before));
    EXPECT_EQ(current_generator, before);
    EXPECT_EQ(generator_list[1], nullptr);
}

} // namespace
