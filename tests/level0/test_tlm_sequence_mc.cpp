// Monte Carlo sequences over small studies written as text: the starter, the
// end codes of the history loop, the sums and squares of the builders with
// their rejected histories, memorisation, and the unavailability of a
// repairable k-out-of-n system against its exact value; and, for fixed seeds,
// the exact sums that every change of the history loop must keep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "level0/engine/rng.h"
#include "level0/sim/tlm_sequence_mc.h"
#include "tests/level0/l0_text_study.h"

using namespace l0test;

namespace {

TLM_SEQUENCE_MC& mc() { return *static_cast<TLM_SEQUENCE_MC*>(simulation_current_sequence()); }

struct Options {
    ~Options()
    {
        same_date_limit = step_limit = memorisation_depth = 0;
        simulation_session().generator_seed = -1;
        simulation_session().generator_skip = simulation_session().generator_start_value = 0;
    }
};

// A component that fails at a constant delay of 1, then (by an instantaneous
// choice) is scrapped (x = 2, prob 0.3), repaired (x = 3, prob 0.4) or meets a
// negative constant delay that cannot be drawn (prob 0.3).
const char* const branching_text = R"(STEPS_ORDER
OBJECT c ;
  ATTRIBUTE
    state DOMAIN INTEGER = 0 ;
    x DOMAIN REAL = 0.0 ;
    one DOMAIN REAL = 1.0 ;
    seen DOMAIN REAL = x ;
    fresh DOMAIN BOOLEAN = (state = 0) ;
  OCCURRENCE
    wear IF state = 0 MAY_OCCUR TRANSITION w DIST C_T(1.0) INDUCING state <-- 1 ;
    decide IF state = 1 MAY_OCCUR
      TRANSITION scrap DIST INS(0.3) INDUCING state <-- 2, x <-- 2.0
      OR_ELSE TRANSITION mend DIST INS(0.4) INDUCING state <-- 3, x <-- 3.0
      OR_ELSE TRANSITION lost DIST INS(0.3) INDUCING state <-- 4 ;
    stuck IF state = 4 MAY_OCCUR TRANSITION s DIST C_T(-1.0) ;
)";

} // namespace

TEST(MonteCarlo, StarterChecksAndPreparesTheGenerator)
{
    Options options;
    TextSession s;
    simulation_register_messages();
    // Without a model: the generator is prepared, then the start refused.
    simulation_session().generator_seed = 77;
    EXPECT_FALSE(simulation_start_monte_carlo());
    EXPECT_TRUE(s.said("Model not loaded.") || s.said("n'est pas charg")) << s.messages.str();
    const double first = current_generator->draw();
    current_generator->seed(77);
    EXPECT_EQ(current_generator->draw(), first);

    ASSERT_TRUE(s.compile(branching_text)) << s.messages.str();
    ASSERT_TRUE(s.load()) << s.messages.str();
    ASSERT_TRUE(simulation_start_monte_carlo()) << s.messages.str();
    EXPECT_EQ(mc().kind(), 3);
    EXPECT_EQ(mission_time, 0.0); // no observation table
    // A second start re-seeds the generator before it is refused.
    current_generator->draw();
    EXPECT_FALSE(simulation_start_monte_carlo());
    EXPECT_EQ(current_generator->draw(), first);
    EXPECT_NE(simulation_current_sequence(), nullptr);
    // Histories of an interactive sequence are refused.
    simulation_stop();
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(simulation_start_interactive());
    const TLM_MC_VALUES *sums = nullptr, *squares = nullptr;
    uint32_t count = 3;
    EXPECT_FALSE(simulation_build_sequences(sums, squares, count));
    EXPECT_TRUE(s.said("API_build_seq")) << s.messages.str();
    simulation_stop();
    EXPECT_FALSE(simulation_build_sequences(sums, squares, count));
}

TEST(MonteCarlo, SumsSquaresAndRejectedHistories)
{
    Options options;
    TextSession s;
    ASSERT_TRUE(s.compile(branching_text)) << s.messages.str();
    const uint32_t x = initial_expression(s.rules, "c", "seen");
    const uint32_t one = initial_expression(s.rules, "c", "one");
    const uint32_t fresh = initial_expression(s.rules, "c", "fresh");
    ASSERT_NE(x, 0u);
    ASSERT_NE(fresh, 0u);
    // x at 0.5 and 2 (its own dates); `one` at 3 under the condition state = 0
    // (false at 3: NaN), and with no condition at the common date.
    append_section(s.rules, SECTION_SESSION,
                   observation_section({3.0}, {{{x}, {}, {0.5, 2.0}}, {{one, one}, {0, fresh}, {}}}));
    ASSERT_TRUE(s.load()) << s.messages.str();
    simulation_session().generator_seed = 5;
    ASSERT_TRUE(simulation_start_monte_carlo()) << s.messages.str();
    EXPECT_EQ(mission_time, 3.0);

    const TLM_MC_VALUES *sums = nullptr, *squares = nullptr;
    uint32_t count = 400;
    ASSERT_TRUE(simulation_build_sequences(sums, squares, count));
    // About 30% of the histories meet the delay that cannot be drawn.
    EXPECT_GT(count, 220u);
    EXPECT_LT(count, 340u);
    ASSERT_EQ(sums->size(), 2u);
    ASSERT_EQ((*sums)[0].size(), 2u);
    ASSERT_EQ((*sums)[1].size(), 2u);
    // Before the wear-out x is 0; after it 2 (scrap) or 3 (mend).
    EXPECT_EQ((*sums)[0][0], 0.0);
    const double total = (*sums)[0][1], total2 = (*squares)[0][1];
    const double menders = total - 2.0 * count, scrapped = count - menders;
    EXPECT_EQ(total2, 4.0 * scrapped + 9.0 * menders);
    EXPECT_GT(scrapped, 0.0);
    EXPECT_GT(menders, scrapped * 0.9);
    EXPECT_EQ((*sums)[1][0], static_cast<double>(count));
    EXPECT_EQ((*squares)[1][0], static_cast<double>(count));
    EXPECT_TRUE(std::isnan((*sums)[1][1]));
}

TEST(MonteCarlo, EndCodesOfTheHistoryLoop)
{
    Options options;
    const char* text = R"(STEPS_ORDER e ;
OBJECT c ;
  ATTRIBUTE
    n DOMAIN INTEGER = 0 ;
    flip DOMAIN BOOLEAN = FALSE ;
    go DOMAIN BOOLEAN = FALSE ;
    mode DOMAIN INTEGER = 0 ;
    at_three DOMAIN BOOLEAN = (n = 3) ;
  OCCURRENCE
    count IF mode = 0 AND n < 10 MAY_OCCUR TRANSITION t DIST C_T(1.0) INDUCING n <-- n + 1 ;
    burst IF mode = 1 AND n < 10 MAY_OCCUR TRANSITION t DIST C_T(0.0) INDUCING n <-- n + 1 ;
    bad IF mode = 2 MAY_OCCUR TRANSITION t DIST C_T(-1.0) ;
    start IF mode = 3 AND NOT go MAY_OCCUR TRANSITION t DIST C_T(1.0) INDUCING go <-- TRUE ;
  INTERACTION
    toggle STEP e IF go THEN flip <-- NOT flip ;
)";
    struct Case {
        int mode;
        int32_t steps, same_date;
        bool target, generated;
        int32_t end_type;
        size_t step_records;
    } cases[] = {
        {0, 0, 0, false, true, STATE_ABSORBING, 10}, // ten steps, then nothing due
        {0, 5, 0, false, true, STATE_MAX_BRANCHES, 5},    {0, 0, 0, true, true, STATE_TARGET, 3},
        {1, 0, 2, false, true, STATE_MAX_SAME_DATE, 4},   {2, 0, 0, false, true, STATE_ERROR, 0},
        {3, 0, 0, false, false, STATE_MAX_RULE_TURNS, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.end_type);
        TextSession s;
        std::string t = text;
        t.replace(t.find("mode DOMAIN INTEGER = 0"), 23, "mode DOMAIN INTEGER = " + std::to_string(c.mode));
        ASSERT_TRUE(s.compile(t)) << s.messages.str();
        append_section(s.rules, SECTION_SESSION, observation_section({100.0}, {}));
        if (c.target)
            append_section(s.rules, SECTION_TARGETS,
                           target_section({{initial_expression(s.rules, "c", "at_three"), 1, 0}}));
        ASSERT_TRUE(s.load()) << s.messages.str();
        simulation_set_option(SIMULATION_OPTION::RULE_TURNS, 20);
        simulation_set_option(SIMULATION_OPTION::STEP_LIMIT, c.steps);
        simulation_set_option(SIMULATION_OPTION::SAME_DATE_LIMIT, c.same_date);
        ASSERT_TRUE(simulation_start_monte_carlo()) << s.messages.str();
        EXPECT_EQ(mc().generate_history(), c.generated);
        EXPECT_EQ(mc().end_type, c.end_type);
        EXPECT_EQ(mc().steps.size(), c.step_records);
        EXPECT_EQ(mc().accepted(), c.end_type >= STATE_MAX_TIME);
    }
    // An empty observation table ends every history at the first due date after 0.
    TextSession s;
    ASSERT_TRUE(s.compile(text)) << s.messages.str();
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(simulation_start_monte_carlo());
    EXPECT_TRUE(mc().generate_history());
    EXPECT_EQ(mc().end_type, STATE_MAX_TIME);
    EXPECT_EQ(mc().steps.size(), 1u);
    EXPECT_EQ(mc().steps[0].date, 1.0);
}

TEST(MonteCarlo, TargetInTheInitialStateRefusesTheStart)
{
    Options options;
    TextSession s;
    ASSERT_TRUE(s.compile(k_out_of_n_text(3, 2, 0.1, 1.0))) << s.messages.str();
    append_section(s.rules, SECTION_TARGETS,
                   target_section({{initial_expression(s.rules, "c1", "up"), 1, 0}}));
    ASSERT_TRUE(s.load());
    EXPECT_FALSE(simulation_start_monte_carlo());
    EXPECT_TRUE(s.said("Initial state is a target") || s.said("initial est une cible")) << s.messages.str();
    EXPECT_EQ(simulation_runtime_model(), nullptr);
}

namespace {

// Sums of the down indicator at the dates of a k-out-of-n system.
std::vector<double> k_out_of_n_sums(int n, int k, double lambda, double mu, const std::vector<double>& dates,
                                    int32_t seed, int32_t depth, uint32_t histories,
                                    uint32_t* stored = nullptr)
{
    Options options;
    TextSession s;
    EXPECT_TRUE(s.compile(k_out_of_n_text(n, k, lambda, mu))) << s.messages.str();
    const uint32_t down = initial_expression(s.rules, "sys", "down");
    EXPECT_NE(down, 0u);
    append_section(s.rules, SECTION_SESSION, observation_section(dates, {{{down}, {}, {}}}));
    EXPECT_TRUE(s.load()) << s.messages.str();
    simulation_set_option(SIMULATION_OPTION::GENERATOR_SEED, seed);
    simulation_set_option(SIMULATION_OPTION::MEMORISATION_DEPTH, depth);
    EXPECT_TRUE(simulation_start_monte_carlo()) << s.messages.str();
    const TLM_MC_VALUES *sums = nullptr, *squares = nullptr;
    uint32_t count = histories;
    EXPECT_TRUE(simulation_build_sequences(sums, squares, count));
    EXPECT_EQ(count, histories);
    if (stored != nullptr)
        *stored = mc().store.nb_cur();
    EXPECT_EQ(*sums, *squares); // an indicator is its own square
    return (*sums)[0];
}

} // namespace

TEST(MonteCarlo, KOutOfNUnavailabilityAgreesWithTheBinomialValue)
{
    const std::vector<double> dates = {0.25, 0.5, 1.0, 2.0, 4.0};
    struct Case {
        int n, k;
        double lambda, mu;
        int32_t seed;
    } cases[] = {{5, 3, 0.5, 1.0, 12345}, {4, 4, 0.2, 1.5, 99}, {6, 2, 1.0, 0.5, 2024}};
    const uint32_t histories = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n * 10 + c.k);
        const std::vector<double> sums =
            k_out_of_n_sums(c.n, c.k, c.lambda, c.mu, dates, c.seed, 0, histories);
        ASSERT_EQ(sums.size(), dates.size());
        for (size_t i = 0; i < dates.size(); ++i) {
            const double exact = k_out_of_n_unavailability(c.n, c.k, c.lambda, c.mu, dates[i]);
            const double estimate = sums[i] / histories;
            const double error = std::sqrt(exact * (1 - exact) / histories);
            EXPECT_NEAR(estimate, exact, 4 * error) << "at " << dates[i];
        }
    }
}

TEST(MonteCarlo, MemorisationGivesTheSameSums)
{
    const std::vector<double> dates = {0.5, 1.0, 3.0};
    const std::vector<double> plain = k_out_of_n_sums(4, 2, 0.4, 1.0, dates, 321, 0, 500);
    uint32_t stored_new = 0, stored_equal = 0;
    EXPECT_EQ(k_out_of_n_sums(4, 2, 0.4, 1.0, dates, 321, 1000, 500, &stored_new), plain);
    EXPECT_EQ(k_out_of_n_sums(4, 2, 0.4, 1.0, dates, 321, -1000, 500, &stored_equal), plain);
    // Searching for an equal state keeps one record per state of the system
    // (2^4); a new record per first visit keeps more.
    EXPECT_GT(stored_equal, 1u);
    EXPECT_LE(stored_equal, 16u);
    EXPECT_GT(stored_new, stored_equal);
}

TEST(MonteCarlo, OneHistoryGivesItsStepsAndValues)
{
    Options options;
    TextSession s;
    ASSERT_TRUE(s.compile(branching_text)) << s.messages.str();
    const uint32_t x = initial_expression(s.rules, "c", "seen");
    append_section(s.rules, SECTION_SESSION, observation_section({5.0}, {{{x}, {}, {}}}));
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(simulation_start_monte_carlo());
    int accepted = 0, refused = 0;
    for (int i = 0; i < 40; ++i) {
        const TLM_MC_VALUES* values = nullptr;
        const std::vector<TLM_STEP>* steps = nullptr;
        if (simulation_build_one_sequence(values, steps)) {
            ++accepted;
            ASSERT_EQ(steps->size(), 2u); // wear at 1, the choice at 1
            EXPECT_EQ((*steps)[0].date, 1.0);
            const double v = (*values)[0][0];
            EXPECT_TRUE(v == 2.0 || v == 3.0) << v;
        } else {
            ++refused;
            ASSERT_NE(steps, nullptr);
            EXPECT_EQ(mc().end_type, STATE_ERROR);
        }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

namespace {

// Two units in parallel: each fails (exponential law, its rate growing with
// the repairs of the first unit, the second unit failing only before 4.5),
// waits for an instantaneous choice between a quick repair and a slow one
// (uniform, triangular or exponential delays), and counts its repairs and
// their cost; an interaction stage raises and lowers an alarm while both are
// down, and the alarm may be silenced.  Observed: the cost, whether the alarm
// is raised and, at dates of their own, the number of repairs.
const char* const mixed_text = R"(STEPS_ORDER settle ;
OBJECT p1 ;
  ATTRIBUTE
    state DOMAIN INTEGER = 0 ;
    repairs DOMAIN INTEGER = 0 ;
    cost DOMAIN REAL = 0.0 ;
  OCCURRENCE
    fail IF state = 0 MAY_OCCUR FAULT f DIST EXP(0.7 + 0.1 * repairs) INDUCING state <-- 1 ;
    decide IF state = 1 MAY_OCCUR
      TRANSITION quick DIST INS(0.7) INDUCING state <-- 2
      OR_ELSE TRANSITION slow DIST INS(0.3) INDUCING state <-- 3 ;
    mend IF state = 2 MAY_OCCUR REPAIR r DIST UNI(0.2, 1.2)
      INDUCING state <-- 0, repairs <-- repairs + 1, cost <-- cost + 1.5 ;
    rebuild IF state = 3 MAY_OCCUR REPAIR r DIST TRIANG(0.5, 3.0, 1.0)
      INDUCING state <-- 0, repairs <-- repairs + 1, cost <-- cost + 4.0 ;
OBJECT p2 ;
  ATTRIBUTE
    state DOMAIN INTEGER = 0 ;
    repairs DOMAIN INTEGER = 0 ;
    cost DOMAIN REAL = 0.0 ;
  OCCURRENCE
    fail IF state = 0 AND CURRENT_DATE < 4.5 MAY_OCCUR FAULT f DIST EXP(0.4) INDUCING state <-- 1 ;
    decide IF state = 1 MAY_OCCUR
      TRANSITION quick DIST INS(0.5) INDUCING state <-- 2
      OR_ELSE TRANSITION slow DIST INS(0.5) INDUCING state <-- 3 ;
    mend IF state = 2 MAY_OCCUR REPAIR r DIST EXP(2.0)
      INDUCING state <-- 0, repairs <-- repairs + 1, cost <-- cost + 1.0 ;
    rebuild IF state = 3 MAY_OCCUR REPAIR r DIST UNI(1.0, 2.0)
      INDUCING state <-- 0, repairs <-- repairs + 1, cost <-- cost + 2.5 ;
OBJECT sys ;
  ATTRIBUTE
    alarm DOMAIN BOOLEAN = FALSE ;
    spent DOMAIN REAL = cost OF p1 + cost OF p2 ;
    raised DOMAIN BOOLEAN = alarm ;
    repaired DOMAIN INTEGER = repairs OF p1 + repairs OF p2 ;
  OCCURRENCE
    silence IF alarm MAY_OCCUR TRANSITION quiet DIST EXP(3.0) INDUCING alarm <-- FALSE ;
  INTERACTION
    raise STEP settle IF NOT alarm AND state OF p1 <> 0 AND state OF p2 <> 0 THEN alarm <-- TRUE ;
    lower STEP settle IF alarm AND (state OF p1 = 0 OR state OF p2 = 0) THEN alarm <-- FALSE ;
)";

// The sums and squares of `histories` histories of a compiled study with an
// observation table, for a seed and a memorisation depth, flattened record
// by record; the accepted count and the generator's next draw follow.
struct Recorded {
    std::vector<double> sums, squares;
    uint32_t count = 0;
    double next_draw = 0.0;
};

Recorded run_study(const std::string& text,
                   const std::function<SectionBytes(const std::string& rules)>& observations, int32_t seed,
                   int32_t depth, uint32_t histories)
{
    Options options;
    TextSession s;
    Recorded run;
    EXPECT_TRUE(s.compile(text)) << s.messages.str();
    append_section(s.rules, SECTION_SESSION, observations(s.rules));
    EXPECT_TRUE(s.load()) << s.messages.str();
    simulation_set_option(SIMULATION_OPTION::GENERATOR_SEED, seed);
    simulation_set_option(SIMULATION_OPTION::MEMORISATION_DEPTH, depth);
    EXPECT_TRUE(simulation_start_monte_carlo()) << s.messages.str();
    const TLM_MC_VALUES *sums = nullptr, *squares = nullptr;
    run.count = histories;
    EXPECT_TRUE(simulation_build_sequences(sums, squares, run.count));
    for (size_t i = 0; sums != nullptr && i < sums->size(); ++i) {
        run.sums.insert(run.sums.end(), (*sums)[i].begin(), (*sums)[i].end());
        run.squares.insert(run.squares.end(), (*squares)[i].begin(), (*squares)[i].end());
    }
    run.next_draw = current_generator->draw();
    return run;
}

} // namespace

// For fixed seeds the histories are those recorded here, to the last bit:
// the same draws in the same order and the same sums in the same order.
TEST(MonteCarlo, FixedSeedsGiveTheRecordedSums)
{
    auto mixed = [](const std::string& rules) {
        const uint32_t spent = initial_expression(rules, "sys", "spent");
        const uint32_t raised = initial_expression(rules, "sys", "raised");
        const uint32_t repaired = initial_expression(rules, "sys", "repaired");
        return observation_section({0.5, 1.5, 3.0, 6.0},
                                   {{{spent, raised}, {}, {}}, {{repaired}, {}, {2.0, 4.0}}});
    };
    auto branching = [](const std::string& rules) {
        return observation_section({3.0}, {{{initial_expression(rules, "c", "seen")}, {}, {0.5, 2.0}}});
    };
    auto k_out_of_n = [](const std::string& rules) {
        return observation_section({0.25, 1.0, 4.0}, {{{initial_expression(rules, "sys", "down")}, {}, {}}});
    };
    const std::string five_of_three = k_out_of_n_text(5, 3, 0.5, 1.0);
    // Sums and squares record by record, expression by expression, date by
    // date; the accepted count; the generator's next draw.
    const Recorded mixed_4242{{0x1.cp+3, 0x1.078p+8, 0x1.be8p+9, 0x1.1b9p+11, 0x1.2p+3, 0x1.fp+4, 0x1.58p+5,
                               0x1.ep+3, 0x1.17p+8, 0x1.66p+9},
                              {0x1.1p+4, 0x1.376p+9, 0x1.defp+11, 0x1.3759p+14, 0x1.2p+3, 0x1.fp+4, 0x1.58p+5,
                               0x1.ep+3, 0x1.cfp+8, 0x1.08cp+11},
                              300,
                              0x1.599f6f6600004p-1};
    const Recorded mixed_7{{0x1.9p+3, 0x1.8dp+7, 0x1.444p+9, 0x1.886p+10, 0x1.2p+3, 0x1.bp+4, 0x1.dp+4,
                            0x1p+3, 0x1.8p+7, 0x1.fap+8},
                           {0x1.d8p+3, 0x1.f0cp+8, 0x1.6e58p+11, 0x1.b872p+13, 0x1.2p+3, 0x1.bp+4, 0x1.dp+4,
                            0x1p+3, 0x1.22p+8, 0x1.788p+10},
                           200,
                           0x1.263033f000003p-1};
    const Recorded branching_5{{0x0p+0, 0x1.6dp+8}, {0x0p+0, 0x1.e38p+9}, 143, 0x1.1114006c00003p-2};
    const Recorded five_of_three_12345{
        {0x1.8p+1, 0x1.48p+5, 0x1.58p+6}, {0x1.8p+1, 0x1.48p+5, 0x1.58p+6}, 400, 0x1.eb8514f000006p-4};
    struct Case {
        const char* name;
        const std::string& text;
        std::function<SectionBytes(const std::string&)> observations;
        int32_t seed, depth;
        uint32_t histories;
        const Recorded& expected;
    } cases[] = {
        {"mixed", mixed_text, mixed, 4242, 0, 300, mixed_4242},
        {"mixed, new states memorised", mixed_text, mixed, 4242, 1000, 300, mixed_4242},
        {"mixed, equal states memorised", mixed_text, mixed, 4242, -1000, 300, mixed_4242},
        {"mixed, other seed", mixed_text, mixed, 7, 0, 200, mixed_7},
        {"branching, rejected histories", branching_text, branching, 5, 0, 200, branching_5},
        {"5 of 3", five_of_three, k_out_of_n, 12345, 0, 400, five_of_three_12345},
        {"5 of 3, memorised", five_of_three, k_out_of_n, 12345, 20, 400, five_of_three_12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recorded run = run_study(c.text, c.observations, c.seed, c.depth, c.histories);
        EXPECT_EQ(run.sums, c.expected.sums);
        EXPECT_EQ(run.squares, c.expected.squares);
        EXPECT_EQ(run.count, c.expected.count);
        EXPECT_EQ(run.next_draw, c.expected.next_draw);
    }
}

// Ten components, eight needed: twenty rules, of which only the two of the
// component that changed are drawn again after a step.  Recorded for one
// seed, with and without memorisation (the same histories either way).
TEST(MonteCarlo, TenComponentsGiveTheRecordedSums)
{
    auto k_out_of_n = [](const std::string& rules) {
        return observation_section({0.25, 1.0, 4.0}, {{{initial_expression(rules, "sys", "down")}, {}, {}}});
    };
    const std::string text = k_out_of_n_text(10, 8, 0.1, 1.0);
    const Recorded expected{
        {0x1p+1, 0x1.98p+5, 0x1.4ap+7}, {0x1p+1, 0x1.98p+5, 0x1.4ap+7}, 3000, 0x1.9c059f4c00005p-2};
    for (int32_t depth : {0, 1000, -1000}) {
        SCOPED_TRACE(depth);
        const Recorded run = run_study(text, k_out_of_n, 12345, depth, 3000);
        EXPECT_EQ(run.sums, expected.sums);
        EXPECT_EQ(run.squares, expected.squares);
        EXPECT_EQ(run.count, expected.count);
        EXPECT_EQ(run.next_draw, expected.next_draw);
    }
}
