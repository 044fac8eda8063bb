// State-graph sequences over small studies written as text: the starter and
// its law check, the exploration with its end probabilities and its guarded
// fold, the rates of a repairable component, the step matrix and its console
// form, target probabilities, and the probability of a path against the
// Erlang and hypoexponential closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "level0/sim/tlm_sequence_sri.h"
#include "tests/level0/l0_text_study.h"

using namespace l0test;

namespace {

TLM_SEQUENCE_LR& lr() { return *static_cast<TLM_SEQUENCE_LR*>(simulation_current_sequence()); }
TLM_STATE_SRI& initial() { return static_cast<TLM_STATE_SRI&>(*lr().first_state); }

// A component failing (rate 0.2) and repaired (rate 1.5); `failed` tells it is down.
const char* const component_text = R"(STEPS_ORDER
OBJECT c ;
  ATTRIBUTE
    up DOMAIN BOOLEAN = TRUE ;
    failed DOMAIN BOOLEAN = NOT up ;
  OCCURRENCE
    fail IF up MAY_OCCUR FAULT f DIST EXP(0.2) INDUCING up <-- FALSE ;
    repair IF NOT up MAY_OCCUR REPAIR r DIST EXP(1.5) INDUCING up <-- TRUE ;
)";

void explore_all()
{
    int branches = 0;
    while (lr().explore())
        ASSERT_LT(++branches, 10000);
}

double rate_to(const BLOCTAB<TLM_STEP>& list, uint32_t successor)
{
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        if (list.element(i)->successor == successor)
            return list.element(i)->date;
    return -1.0;
}

} // namespace

TEST(RateGraph, StarterRefusesOtherLawsAndNeedsAModel)
{
    TextSession s;
    simulation_register_messages();
    EXPECT_FALSE(simulation_start_rate_graph());
    EXPECT_TRUE(s.said("Model not loaded.") || s.said("n'est pas charg")) << s.messages.str();

    ASSERT_TRUE(s.compile(component_text)) << s.messages.str();
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(simulation_start_rate_graph()) << s.messages.str();
    EXPECT_EQ(lr().kind(), 5);
    EXPECT_EQ(lr().root, 1u);
    EXPECT_EQ(lr().store.nb_cur(), 1u);
    EXPECT_EQ(lr().rate_threshold, 0.0);
    EXPECT_FALSE(simulation_start_rate_graph());
    simulation_stop();

    for (const char* law : {"C_T(1.0)", "WEIBULL(2, 1.0, 1.0, 0.0)"}) {
        TextSession t;
        std::string text = component_text;
        text.replace(text.find("EXP(1.5)"), 8, law);
        ASSERT_TRUE(t.compile(text)) << t.messages.str();
        ASSERT_TRUE(t.load());
        EXPECT_FALSE(simulation_start_rate_graph());
        EXPECT_TRUE(t.said("Model not of the right type.") || t.said("n'est pas du type")) << law;
        EXPECT_EQ(simulation_runtime_model(), nullptr);
    }
}

TEST(RateGraph, RepairableComponentGivesTheModelsRatesAndAStochasticMatrix)
{
    TextSession s;
    ASSERT_TRUE(s.compile(component_text)) << s.messages.str();
    append_section(s.rules, SECTION_TARGETS,
                   target_section({{initial_expression(s.rules, "c", "failed"), 0, 0}}));
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(simulation_start_rate_graph());
    lr().set_rate_threshold(10.0); // both states are slow
    do {
        explore_all();
        ASSERT_TRUE(lr().record_rates());
    } while (lr().next_root() != 0);
    ASSERT_EQ(lr().store.nb_cur(), 2u);
    EXPECT_DOUBLE_EQ(rate_to(lr().store.element(1)->successor_steps, 2), 0.2);
    EXPECT_DOUBLE_EQ(rate_to(lr().store.element(2)->successor_steps, 1), 1.5);
    EXPECT_EQ(lr().store.element(1)->successor_steps.nb_cur(), 1u);
    EXPECT_EQ(lr().store.element(2)->truncation_steps.nb_cur(), 0u);

    std::ostringstream rates;
    lr().print_rates(rates);
    EXPECT_EQ(rates.str(), "Matrice des taux de transition\n"
                           "Sortie de l'\xe9tat 1 (\xe9tat initial)\n"
                           "Vers l'\xe9tat 2 : 0.2\n"
                           "Sortie de l'\xe9tat 2\n"
                           "\tup DE c = FALSE\n"
                           "Vers l'\xe9tat 1 : 1.5\n");

    const double delta = 0.1;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(lr().build_step_matrix(delta));
    const std::string console = testing::internal::GetCapturedStdout();
    // Components: the sink, the target, the two memorised states.
    ASSERT_EQ(lr().step_matrix.size(), 4u);
    EXPECT_EQ(console.substr(0, 11), "Matrice Ch\n");
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 5);
    char row[200];
    std::snprintf(row, sizeof row, " %16.10g %16.10g %16.10g %16.10g\n", 0.0, 0.0, std::exp(-0.2 * delta),
                  1 - std::exp(-0.2 * delta));
    EXPECT_NE(console.find(row), std::string::npos) << console;
    for (const auto& r : lr().step_matrix) {
        double sum = 0.0;
        for (const TLM_STEP_ENTRY& e : r)
            sum += e.value;
        EXPECT_NEAR(sum, 1.0, 1e-15);
    }
    // Stepped long enough, the chain settles where the flows balance.
    for (int i = 0; i < 2000; ++i)
        lr().step_distribution();
    const double up = lr().distribution[2], down = lr().distribution[3];
    EXPECT_NEAR(up + down, 1.0, 1e-12);
    EXPECT_NEAR(up * (1 - std::exp(-0.2 * delta)), down * (1 - std::exp(-1.5 * delta)), 1e-12);

    // The target holds in memorised state 2: reported once, kind 2 afterwards.
    std::vector<double> out;
    s.messages.str("");
    EXPECT_TRUE(lr().target_probabilities(out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(out[0], up);
    EXPECT_DOUBLE_EQ(out[1], down);
    EXPECT_EQ(target_table[0].kind, 2u);
    EXPECT_TRUE(s.said("1")) << s.messages.str();
    EXPECT_FALSE(s.said("only fast"));
}

TEST(RateGraph, ExplorationSumsTheEndsOfItsBranches)
{
    // From the initial state an instantaneous choice: target (0.25),
    // absorbing (0.5), or a state that loops back to the initial one (0.25).
    const char* text = R"(STEPS_ORDER
OBJECT c ;
  ATTRIBUTE
    s DOMAIN INTEGER = 0 ;
    hit DOMAIN BOOLEAN = (s = 1) ;
  OCCURRENCE
    pick IF s = 0 MAY_OCCUR
      TRANSITION a DIST INS(0.25) INDUCING s <-- 1
      OR_ELSE TRANSITION b DIST INS(0.5) INDUCING s <-- 2
      OR_ELSE TRANSITION z DIST INS(0.0) INDUCING s <-- 9
      OR_ELSE TRANSITION c DIST INS(0.25) INDUCING s <-- 3 ;
    back IF s = 3 MAY_OCCUR TRANSITION r DIST EXP(2.0) INDUCING s <-- 0 ;
)";
    TextSession s;
    ASSERT_TRUE(s.compile(text)) << s.messages.str();
    append_section(s.rules, SECTION_TARGETS,
                   target_section({{initial_expression(s.rules, "c", "hit"), 1, 0}}));
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(simulation_start_rate_graph()) << s.messages.str();
    std::vector<int32_t> ends;
    while (lr().explore())
        ends.push_back(lr().end_type);
    EXPECT_EQ(ends, (std::vector<int32_t>{18, 7, 19}));
    EXPECT_DOUBLE_EQ(initial().target_mass[0], 0.25);
    EXPECT_DOUBLE_EQ(initial().end_mass[STATE_ABSORBING], 0.5);
    EXPECT_DOUBLE_EQ(initial().position_mass[1], 0.25);
    ASSERT_TRUE(lr().record_rates());
    // The initial state is instantaneous (rate 1): its loop back to itself.
    EXPECT_DOUBLE_EQ(rate_to(lr().store.element(1)->successor_steps, 1), 0.25);
    EXPECT_DOUBLE_EQ(rate_to(lr().store.element(1)->target_steps, 1), 0.25);
    EXPECT_DOUBLE_EQ(rate_to(lr().store.element(1)->truncation_steps, STATE_ABSORBING), 0.5);
    // A second exploration starts again from the initial state.
    EXPECT_TRUE(lr().explore());
    EXPECT_EQ(lr().end_type, 18);
}

TEST(RateGraph, FoldOfAStateThatNeverLeavesIsGuarded)
{
    // After the failure the only continuation changes nothing: the walk
    // comes back to the failed state for ever.
    std::string text = component_text;
    text.replace(text.find("INDUCING up <-- TRUE"), 20, "INDUCING up <-- FALSE");
    TextSession s;
    ASSERT_TRUE(s.compile(text)) << s.messages.str();
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(simulation_start_rate_graph());
    explore_all();
    EXPECT_DOUBLE_EQ(initial().end_mass[STATE_ABSORBING], 1.0);
    for (double v : initial().end_mass)
        EXPECT_TRUE(std::isfinite(v));
    for (double v : initial().position_mass)
        EXPECT_TRUE(std::isfinite(v));

    // Without a due transition the exploration ends at once.
    TextSession none;
    ASSERT_TRUE(none.compile("STEPS_ORDER\nOBJECT c ;\n  ATTRIBUTE up DOMAIN BOOLEAN = TRUE ;\n"));
    ASSERT_TRUE(none.load());
    ASSERT_TRUE(simulation_start_rate_graph());
    EXPECT_FALSE(lr().explore());
}

TEST(RateGraph, PathProbabilityFollowsTheClosedForms)
{
    // A pure-birth chain: the rate of step i is 1 + growth * i.
    auto path = [](double growth, int m, double t) {
        std::ostringstream text;
        text
            << "STEPS_ORDER\nOBJECT c ;\n  ATTRIBUTE\n    n DOMAIN INTEGER = 0 ;\n    r DOMAIN REAL = 1.0 ;\n"
            << "  OCCURRENCE\n    go IF n < 20 MAY_OCCUR TRANSITION t DIST EXP(r) INDUCING n <-- n + 1, "
            << "r <-- r + " << growth << " ;\n";
        TextSession s;
        EXPECT_TRUE(s.compile(text.str())) << s.messages.str();
        EXPECT_TRUE(s.load());
        EXPECT_TRUE(simulation_start_rate_graph());
        for (int i = 0; i < m; ++i) {
            static_cast<TLM_STATE_SRI*>(lr().current_state)->first_branch();
            EXPECT_TRUE(lr().fire());
        }
        return lr().path_probability(t);
    };
    for (double t : {0.1, 1.0, 3.0, 8.0}) {
        SCOPED_TRACE(t);
        // Erlang: 4 sojourns of rate 1.
        double erlang = 1.0, term = 1.0;
        for (int j = 0; j < 4; ++j) {
            erlang -= std::exp(-t) * term;
            term *= t / (j + 1);
        }
        EXPECT_NEAR(path(0.0, 4, t), erlang, 1e-12);
        // Hypoexponential: rates 1, 1.5, 2.
        const double rates[3] = {1.0, 1.5, 2.0};
        double hypo = 1.0;
        for (int i = 0; i < 3; ++i) {
            double c = 1.0;
            for (int j = 0; j < 3; ++j)
                if (j != i)
                    c *= rates[j] / (rates[j] - rates[i]);
            hypo -= c * std::exp(-rates[i] * t);
        }
        EXPECT_NEAR(path(0.5, 3, t), hypo, 1e-12);
    }
    EXPECT_EQ(exponential_sum_probability({}, 1.0), 1.0);
    EXPECT_EQ(exponential_sum_probability({1.0}, 0.0), 0.0);
    EXPECT_EQ(exponential_sum_probability({0.0, 1.0}, 5.0), 0.0);
    // Rates within the tolerance are one rate with a multiplicity.
    EXPECT_NEAR(exponential_sum_probability({2.0, 2.0 * (1 + 1e-9)}, 1.5),
                1 - std::exp(-3.0) - 3.0 * std::exp(-3.0), 1e-9);
    // Mixed: Erlang(2, 1) then an exponential of rate 3, against the
    // convolution written out.
    const double t = 1.2;
    const double mixed = 1 - 0.75 * std::exp(-t) - 1.5 * t * std::exp(-t) - 0.25 * std::exp(-3 * t);
    EXPECT_NEAR(exponential_sum_probability({1.0, 3.0, 1.0}, t), mixed, 1e-12);
}
