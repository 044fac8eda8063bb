// Probability-law draws: parameter checks (with their keys), derived
// parameters, accumulator handling and the parameter-count guard.
#include "level0/engine/law_draw.h"
#include "level0/engine/rng.h"
#include "support/messages/message_names.h"
#include "tests/level0/scripted_rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks draw_from_law by giving it a law kind, a parameter list and an accumulator, then
// comparing the returned key and the accumulator's new value. The fixture manages the shared
// current_generator pointer: tests run on the regular generator seeded with -1, or on scripted
// values where the result must be computed exactly. A draw is added to the accumulator instead of
// replacing it, so tests reset it between cases unless they want a sum.
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// A null key, which means success, becomes "", so comparing with "" asserts that the draw was
// accepted. The vector's size is passed as the parameter count, which lets short lists exercise
// the count guard.
std::string draw(int32_t kind, std::vector<double> p, double* acc, bool as_delay = false)
{
    const char* key = draw_from_law(kind, p.data(), static_cast<uint32_t>(p.size()), as_delay, acc);
    return key ? key : "";
}

class LawDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before a test can call script(); seeding then gives each test the same sequence
        // whatever ran before it.
        saved = current_generator;
        current_generator->seed(-1);
    }
    // The scripted generator is a member of the fixture, so leaving the global pointer on it would
    // make it dangle once the test object is destroyed.
    void TearDown() override { current_generator = saved; }
    // Rewinds to the first value, so calling it again inside a loop starts each case afresh.
    void script(std::vector<double> v)
    {
        scripted.values = std::move(v);
        scripted.next = 0;
        current_generator = &scripted;
    }
    RNG* saved = nullptr;
    ScriptedRng scripted;
};

TEST_F(LawDraw, RefusedParametersGiveTheirKeyAndLeaveTheAccumulator)
{
    struct Case {
        int32_t kind;
        std::vector<double> p;
        bool delay;
        const char* key;
    };
    const Case cases[] = {
        {1, {0.0}, false, msg::TLM_exp_error},
        {1, {nan}, false, msg::TLM_exp_error},
        {2, {4, 0, 10, 1}, false, msg::TLM_weibull_S_error},
        {2, {1e300, 0, 10, 1}, false, msg::TLM_weibull_S_error},
        {2, {nan, 0, 10, 1}, false, msg::TLM_weibull_S_error},
        {2, {1, -1, 10, 1}, false, msg::TLM_weibull_TAbeta_error},
        {2, {1, 0, 10, 0}, false, msg::TLM_weibull_TAbeta_error},
        {2, {3, 10, 10, 1}, false, msg::TLM_weibull_AT_error},
        {3, {0, 5}, false, msg::TLM_cycle_T_error},
        {3, {1e-300, 0}, false, msg::TLM_cycle_T_error}, // cycle count beyond 32 bits
        {5, {-1, 1}, true, msg::TLM_uniform_AB_error},
        {5, {2, 1}, false, msg::TLM_uniform_AB_error},
        {6, {0, 10, 11}, false, msg::TLM_triang_ABM_error},
        {6, {-1, 10, 5}, true, msg::TLM_triang_ABM_error},
        {7, {-1, 1}, false, msg::TLM_gumbel_error},
        {8, {0, 0, 1}, false, msg::TLM_frechet_error},
        {9, {0, 0, 1, 0}, false, msg::TLM_pareto_error},
        {10, {0, 0}, false, msg::TLM_normal_error},
        {12, {0, 1, 1}, false, msg::TLM_lgn_S_error},
        {12, {1, 0, 1}, false, msg::TLM_lgn_AT_error},
        {12, {1, 1, 0}, false, msg::TLM_lgn_ABT_error},
        {13, {3, 0, 1, 1}, false, msg::TLM_gamma_S_error},
        {13, {-3e9, 0, 1, 1}, false, msg::TLM_gamma_S_error},
        {13, {2, 1, 1, 1}, false, msg::TLM_gamma_AT_error},
        {14, {1, 1, 2, 1}, false, msg::TLM_beta_ab_error},
        {14, {0, 1, 0, 1}, false, msg::TLM_beta_ab_error}, // would never end
        {14, {1, -2, 0, 1}, false, msg::TLM_beta_ab_error},
        {14, {inf, 1, 0, 1}, false, msg::TLM_beta_ab_error},
        // Too few parameter values: refused before reading.
        {1, {}, false, msg::TLM_exp_error},
        {2, {1, 0, 10}, false, msg::TLM_weibull_S_error},
        {14, {1, 1, 0}, false, msg::TLM_beta_ab_error},
    };
    for (const Case& c : cases) {
        // Starts away from zero so that a stray write shows. It also feeds the cycle case: 7
        // divided by a period of 1e-300 gives about 7e300 cycles.
        double acc = 7.0;
        EXPECT_EQ(draw(c.kind, c.p, &acc, c.delay), c.key) << c.kind;
        EXPECT_EQ(acc, 7.0) << c.kind;
    }
}

TEST_F(LawDraw, KindsOutsideTheTableDoNothing)
{
    for (int32_t kind : {0, 15, -1}) {
        double acc = 3.0;
        EXPECT_EQ(draw(kind, {1.0}, &acc), "");
        EXPECT_EQ(acc, 3.0);
    }
    // Kind 4 reads a list of pairs and has a negative count, whereas kind 13 has a fixed count of
    // 4. A kind outside the table gives 0.
    EXPECT_EQ(law_operand_count(4), -2);
    EXPECT_EQ(law_operand_count(13), 4);
    EXPECT_EQ(law_operand_count(0), 0);
}

TEST_F(LawDraw, CycleGivesTheFirstDateAfterTheAccumulator)
{
    struct Case {
        double acc, expected;
    };
    // With period 10 and offset 5 the dates are 5, 15, 25 and so on. Starting exactly on 15 moves
    // to 25, and starting at 2 gives the offset itself.
    for (Case c : {Case{5, 15}, Case{14.9, 15}, Case{15, 25}, Case{2, 5}}) {
        double acc = c.acc;
        EXPECT_EQ(draw(3, {10, 5}, &acc), "");
        EXPECT_DOUBLE_EQ(acc, c.expected) << c.acc;
    }
}

TEST_F(LawDraw, PointLaw)
{
    struct Case {
        std::vector<double> p;
        double u;
        const char* key;
        double acc;
    };
    // Parameters are pairs of a date and a cumulative probability. With 0.5 and 1, u = 0.3 stops
    // at the first pair and 0.7 goes on to the second. A u equal to the last probability, as with
    // 0.8, still ends in the error. Dates that decrease, such as 3 then 2, are refused without
    // adding anything.
    const Case cases[] = {
        {{1, 0.5, 2, 1}, 0.3, "", 1},
        {{1, 0.5, 2, 1}, 0.7, "", 2},
        {{1, 0.5, 2, 0.8}, 0.85, msg::TLM_point_F_error, 2}, // the date is added before the error
        {{1, 0.5, 2, 0.8}, 0.8, msg::TLM_point_F_error, 2},
        {{1, 1.2}, 0.1, msg::TLM_point_F_error, 0},
        {{3, 0.2, 2, 0.9}, 0.5, msg::TLM_point_T_error, 0},
        {{1, 0.5, 2, 0.2}, 0.1, "", 1}, // pairs beyond u are not examined
        {{}, 0.1, msg::TLM_point_F_error, -1e-20},
        {{1, 0.5, 2}, 0.7, msg::TLM_point_F_error, 1}, // odd last value ignored
    };
    for (const Case& c : cases) {
        script({c.u});
        double acc = 0.0;
        EXPECT_EQ(draw(4, c.p, &acc), c.key) << c.u;
        // This comparison is relative, so the -1e-20 expected for an empty list is really
        // distinguished from 0.
        EXPECT_DOUBLE_EQ(acc, c.acc) << c.u;
    }
}

TEST_F(LawDraw, ErlangPairs)
{
    // One scripted value serves all three draws of the pair with rate 2 and count 3, giving 3 *
    // 0.6931 / 2, about 1.04.
    script({0.5});
    double acc = 0.0;
    EXPECT_EQ(draw(11, {2, 3}, &acc), "");
    EXPECT_NEAR(acc, 3 * -std::log(0.5) / 2, 1e-12);
    for (double k : {0.5, -2.0, 1e10, nan}) {
        acc = 0.0;
        EXPECT_EQ(draw(11, {1, k}, &acc), msg::TLM_erlang_k_error.text) << k;
    }
    acc = 0.0;
    // The second pair has rate 0 and is refused only after the first has added about 0.693, so an
    // error here does not mean an unchanged accumulator.
    EXPECT_EQ(draw(11, {1, 1, 0, 1}, &acc), msg::TLM_erlang_lambda_error.text);
    EXPECT_NEAR(acc, -std::log(0.5), 1e-12); // the first pair's draws stay
}

TEST_F(LawDraw, DerivedParametersOnFixedDraws)
{
    script({0.25});
    double acc = 1.0;
    // Weibull form 3 with beta 1 is an exponential draw of mean A; form 2 has median A.
    EXPECT_EQ(draw(2, {3, 0, 10, 1}, &acc), "");
    EXPECT_NEAR(acc, 1.0 + 10 * -std::log(0.25), 1e-12);
    acc = 0.0;
    // The form 2.9 is handled as form 2. With offset 1, median 5 and beta 2 the result is 1 + 4 *
    // sqrt(2), about 6.657.
    EXPECT_EQ(draw(2, {2.9, 1, 5, 2}, &acc), "");
    EXPECT_NEAR(acc, 1 + 4 * std::pow(std::log(2.0), -0.5) * std::sqrt(-std::log(0.25)), 1e-12);
    acc = 0.0;
    // Form 1 takes the mean: the scale is 5 / gamma(1 + 1/beta), which is 5 for beta 1.
    EXPECT_EQ(draw(2, {1, 0, 5, 1}, &acc), "");
    EXPECT_NEAR(acc, 5 / gamma_function(2.0) * -std::log(0.25), 1e-12);
    // Log-normal with S = 2 and error factor 1 is the constant median.
    acc = 0.0;
    EXPECT_EQ(draw(12, {2, 100, 1}, &acc), "");
    EXPECT_NEAR(acc, 100.0, 1e-9);
    acc = 0.0;
    // 1/0.25 - 1 is 3, so the result is 1 + 2 * 3 = 7.
    EXPECT_EQ(draw(9, {1, 2, 1, 1}, &acc), "");
    EXPECT_NEAR(acc, 1 + 2 * 3.0, 1e-12);
    // Gamma with shape 1 is exponential of mean scale.
    acc = 0.0;
    EXPECT_EQ(draw(13, {2, 1, 3, 1}, &acc), "");
    EXPECT_NEAR(acc, 1 + 3 * -std::log(0.25), 1e-12);
    acc = 0.0;
    // The scale is derived as (4 - 1) / 1 = 3, hence the same value as the form 2 case above.
    EXPECT_EQ(draw(13, {1, 1, 4, 1}, &acc), ""); // form 1: mean A, offset T, shape B
    EXPECT_NEAR(acc, 1 + 3 * -std::log(0.25), 1e-12);
    EXPECT_NEAR(gamma_function(5.0), 24.0, 1e-7);
}

TEST_F(LawDraw, FirstDrawsOfTheDefaultSeed)
{
    // The first uniform draws of seed -1, worked out by hand from the step.
    const double u1 = 0.30778043041937053, u2 = 0.6321737382095307, u3 = 0.7491313049104065;
    struct Case {
        int32_t kind;
        std::vector<double> p;
        double expected;
    };
    // The order of draws matters: kinds 10 and 12 use u1 for the radius and u2 for the angle, and
    // kind 11 uses one draw per count. For kind 6, u1 is below the 0.5 reached at the mode, so the
    // rising side applies: sqrt(u1 * 50), about 3.92.
    const Case cases[] = {
        {1, {2}, -std::log(u1) / 2},
        {2, {3, 1, 4, 2}, 1 + 4 * std::sqrt(-std::log(u1))},
        {5, {2, 6}, 2 + 4 * u1},
        {6, {0, 10, 5}, std::sqrt(u1 * 5 * 10)},
        {7, {1, 2}, 1 - (std::log(-std::log(u1)) + 0.57721566) * 2 / 1.282549830162},
        {8, {1, 2, 3}, 1 + 2 * std::pow(-std::log(u1), -1.0 / 3)},
        {9, {1, 2, 3, 4}, 1 + 2 * std::pow(std::pow(u1, -1.0 / 4) - 1, 1.0 / 3)},
        {10, {5, 2}, 5 + std::sqrt(-2 * std::log(u1)) * 2 * std::cos(6.283185307179586 * u2)},
        {11, {2, 3}, -(std::log(u1) + std::log(u2) + std::log(u3)) / 2},
        {12,
         {2, 100, 2},
         100 * std::exp(std::sqrt(-2 * std::log(u1)) * (std::log(2.0) / 1.645) *
                        std::cos(6.283185307179586 * u2))},
        {13, {2, 1, 3, 1}, 1 - 3 * std::log(u1)},
    };
    for (const Case& c : cases) {
        // Cases use one, two or three draws, so each needs a fresh seed to begin at u1.
        current_generator->seed(-1);
        double acc = 0.0;
        EXPECT_EQ(draw(c.kind, c.p, &acc), "") << c.kind;
        EXPECT_NEAR(acc, c.expected, 1e-12) << c.kind;
    }
}

TEST_F(LawDraw, StatisticalShapes)
{
    const int n = 20000;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(draw(1, {2}, &sum), "");
    // The mean of rate 2 is 0.5. The standard error over 20000 draws is about 0.0035, well inside
    // the tolerance.
    EXPECT_NEAR(sum / n, 0.5, 0.02);

    int negative_delay = 0, negative_expr = 0;
    for (int i = 0; i < n; ++i) {
        double a = 0, b = 0;
        draw(10, {0, 1}, &a, true);
        draw(10, {0, 1}, &b, false);
        negative_delay += a < 0;
        negative_expr += b < 0;
    }
    // The same normal law gives no negative value as a delay, but about half negative in an
    // expression.
    EXPECT_EQ(negative_delay, 0);
    EXPECT_NEAR(negative_expr, n / 2, n / 20);

    double acc = 0;
    // The same bounds are refused with as_delay set, in the table of refused parameters.
    EXPECT_EQ(draw(5, {-1, 1}, &acc), ""); // accepted in an expression
    for (int i = 0; i < 100; ++i) {
        acc = 0;
        // Equal bounds are accepted and leave a zero-width range, so exact equality with 4 is
        // expected.
        draw(14, {0.3, 5, 4, 4}, &acc);
        EXPECT_EQ(acc, 4.0);
    }
    // Large gamma shapes end and keep their mean.
    sum = 0;
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(draw(13, {2, 0, 1, 5000}, &sum), "");
    // The mean is shape times scale, 5000. One draw deviates by about 71, so the average of 2000
    // deviates by about 1.6.
    EXPECT_NEAR(sum / 2000, 5000, 50);
}

} // namespace
