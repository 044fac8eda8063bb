// Simulation states and their transitions: the chain of a path, the history
// operators, the interactive time bookkeeping, which rules are due, choices,
// durations, and the simultaneous and dependent occurrence checks.
#include <gtest/gtest.h>

#include <memory>

#include "level0/engine/tlm_law.h"
#include "level0/sim/tlm_state.h"
#include "support/messages/message_names.h"
#include "tests/level0/l0_study.h"

using namespace l0test;

namespace {

struct Runtime {
    TLM_RUNTIME_MODEL m;
    explicit Runtime(Study& study)
    {
        EXPECT_TRUE(m.load_from_tables(study.t)) << m.load_failure();
        EXPECT_TRUE(m.select_groups({}, true));
        m.layout_values();
        EXPECT_TRUE(m.initialise(true));
    }
    TLM_ATTRIBUTE& a(uint32_t o, uint32_t n) { return m.objects[o - 1].attributes[n - 1]; }
    double value(TLM_STATE& s, uint32_t expression)
    {
        TLM_VALUE v;
        return s.value_of_expression(v, expression).real;
    }
};

// Occurrence rules of given laws, all enabled, each with a constant first
// parameter (and the instantaneous ones with two transitions).
struct Laws : Study {
    uint32_t o;
    Laws(std::vector<std::pair<uint32_t, double>> rules)
    {
        o = object("o");
        attribute(o, "n", DOMAIN_INTEGER, integer_const(0));
        int k = 0;
        for (auto [law, p] : rules) {
            const std::string name = "r" + std::to_string(++k);
            if (law == 1)
                occur_rule(name.c_str(), o, 0, 1,
                           {{"a", TRANSITION_PLAIN, {real_const(p)}, {}},
                            {"b", TRANSITION_PLAIN, {real_const(1 - p)}, {}}});
            else
                occur_rule(name.c_str(), o, 0, law, {{"t", TRANSITION_PLAIN, {real_const(p)}, {}}});
        }
    }
};

struct Policy {
    Policy()
    {
        simulation_register_messages();
        tlm_simultaneous_report = tlm_dependent_report = true;
    }
    ~Policy() { tlm_simultaneous_report = tlm_dependent_report = true; }
};

} // namespace

TEST(State, ChainAndHistoryOperators)
{
    Study s;
    const uint32_t o = s.object("o");
    const uint32_t b = s.attribute(o, "b", DOMAIN_BOOLEAN, s.boolean_const(false));
    const uint32_t integral = s.add(ins(OPC_INTEGRAL, real(2.0)));
    const uint32_t sojourn = s.add(ins(OPC_SOJOURN_TIME, attr(o, b)));
    const uint32_t realized = s.add(ins(OPC_ALREADY_REALIZED, attr(o, b)));
    const uint32_t now = s.add(ins(OPC_CURRENT_DATE, TLM_OPERAND()));
    Runtime r(s);
    auto* s1 = new TLM_STATE(&r.m);
    std::unique_ptr<TLM_STATE> owner(s1);
    s1->set_dates(0);
    s1->next_date = 1;
    TLM_STATE* s2 = s1->clone(nullptr);
    s1->link_after(s2);
    s2->set_dates(1);
    s2->next_date = 3;
    s2->set_value(r.a(o, b), TLM_VALUE::of_boolean(true));
    TLM_STATE* s3 = s2->clone(nullptr);
    s2->link_after(s3);
    s3->set_dates(3);
    s3->current_date = 4;
    s3->set_value(r.a(o, b), TLM_VALUE::of_boolean(false));
    EXPECT_EQ(r.value(*s3, integral), 2 * 1 + 2 * 2 + 2 * 1);
    EXPECT_EQ(r.value(*s3, sojourn), 2.0);
    EXPECT_EQ(r.value(*s3, now), 4.0);
    TLM_VALUE v;
    EXPECT_TRUE(s3->value_of_expression(v, realized).boolean);
    EXPECT_FALSE(s1->value_of_expression(v, realized).boolean);
    // Deleting the middle state links its neighbours.
    delete s2;
    EXPECT_EQ(s1->successor, s3);
    EXPECT_EQ(s3->predecessor, s1);
    EXPECT_FALSE(s3->value_of_expression(v, realized).boolean);
    s1->clear_successors();
    EXPECT_EQ(s1->successor, nullptr);
    // The kinds.
    TLM_STATE_INT i(&r.m);
    TLM_STATE_MC mc(&r.m);
    TLM_STATE_SRI sri(&r.m);
    EXPECT_EQ(s1->kind(), 1);
    EXPECT_EQ(i.kind(), 1);
    EXPECT_EQ(mc.kind(), 3);
    EXPECT_EQ(sri.kind(), 4);
    std::unique_ptr<TLM_STATE> c(sri.clone(nullptr));
    EXPECT_EQ(c->kind(), 4);
}

TEST(State, InteractiveTimeBookkeeping)
{
    Laws s({{2, 2.0}});
    Runtime r(s);
    TLM_STATE_INT first(&r.m);
    EXPECT_EQ(first.elapsed_time, 0.0);
    EXPECT_EQ(first.sequence_probability, 1.0);
    EXPECT_EQ(first.advance_to_next_date(), nullptr);
    EXPECT_EQ(first.successor, nullptr);
    ASSERT_TRUE(first.successors());
    EXPECT_EQ(first.total_rate, 2.0);
    EXPECT_EQ(first.step_probability, 1.0);
    first.step_probability = 0.25;
    auto* next = static_cast<TLM_STATE_INT*>(first.advance_to_next_date());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->elapsed_time, 0.5);
    EXPECT_EQ(next->sequence_probability, 0.25);
    EXPECT_EQ(first.successor, next);
    first.clear_successors();

    // Timed rules without an exponential one: a total rate of 0 leaves the
    // step probability at -1 and the step lasts the date difference.
    Laws weibull({{4, 1.0}});
    Runtime w(weibull);
    TLM_STATE_INT state(&w.m);
    ASSERT_TRUE(state.successors());
    EXPECT_EQ(state.total_rate, 0.0);
    EXPECT_EQ(state.step_probability, -1.0);
    state.next_date = 3.0;
    auto* later = static_cast<TLM_STATE_INT*>(state.advance_to_next_date());
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->elapsed_time, 3.0);
    EXPECT_EQ(later->sequence_probability, 1.0);
    EXPECT_EQ(later->entry_date, 3.0);
    state.clear_successors();
}

TEST(State, DueRulesByLaw)
{
    struct Case {
        std::vector<std::pair<uint32_t, double>> rules;
        uint32_t mode;
        std::vector<uint32_t> due;
        double next_date, next_constant;
    } cases[] = {
        {{}, STATE_NOTHING_DUE, {}, -1, -1},
        // An instantaneous rule hides the stochastic ones; the constant delay
        // still sets its date.
        {{{2, 0.5}, {3, 4.0}, {1, 0.3}, {2, 0.1}}, STATE_INSTANTANEOUS, {3}, 0, 4},
        // Constant delays of 5 and 7: only 5; a third one of 5 joins it.
        {{{3, 5.0}, {3, 7.0}, {3, 5.0}}, STATE_TIMED, {1, 3}, 5, 5},
        {{{3, 7.0}, {3, 5.0}}, STATE_TIMED, {2}, 5, 5},
        {{{2, 0.5}, {3, 7.0}}, STATE_TIMED, {1, 2}, 0, 7},
    };
    for (const Case& c : cases) {
        Laws s(c.rules);
        Runtime r(s);
        TLM_STATE st(&r.m);
        EXPECT_TRUE(st.successors());
        EXPECT_EQ(st.mode, c.mode);
        EXPECT_EQ(st.due, c.due);
        EXPECT_EQ(st.next_date, c.next_date);
        EXPECT_EQ(st.next_constant_date, c.next_constant);
    }
    { // A stochastic rule hidden by an instantaneous one cannot be chosen.
        Laws s({{2, 0.5}, {1, 0.3}});
        Runtime r(s);
        TLM_STATE st(&r.m);
        st.successors();
        EXPECT_EQ(st.due, (std::vector<uint32_t>{2}));
        EXPECT_FALSE(st.select_transition(1, 1));
        EXPECT_TRUE(st.select_transition(2, 2));
        EXPECT_EQ(st.record(2).chosen, 2u);
    }
    { // The instantaneous choice is the likeliest transition, the first on ties.
        Laws s({{1, 0.2}, {1, 0.5}});
        Runtime r(s);
        TLM_STATE st(&r.m);
        st.successors();
        EXPECT_EQ(st.record(1).chosen, 2u);
        EXPECT_EQ(st.record(2).chosen, 1u);
        EXPECT_EQ(st.state_class(), STATE_CLASS_INSTANTANEOUS);
    }
    { // A negative constant delay is refused.
        Laws s({{3, -1.0}});
        Runtime r(s);
        TLM_STATE st(&r.m);
        EXPECT_FALSE(st.successors());
        EXPECT_STREQ(l0_last_key(), msg::TLM_TC_error);
        EXPECT_TRUE(st.due.empty());
    }
}

TEST(State, ChoiceAndDuration)
{
    { // Two exponential rules: choosing one postpones the other.
        Laws s({{2, 1.0}, {2, 3.0}});
        Runtime r(s);
        TLM_STATE_INT st(&r.m);
        ASSERT_TRUE(st.successors());
        EXPECT_EQ(st.total_rate, 4.0);
        EXPECT_EQ(st.step_probability, 0.25);
        EXPECT_TRUE(st.select_transition(2, 1));
        EXPECT_EQ(st.record(2).date, 0.0);
        EXPECT_EQ(st.record(1).date, TLM_NEVER);
        EXPECT_EQ(st.step_probability, 0.75);
        EXPECT_FALSE(st.select_transition(2, 2));
        EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_error_choose_transition);
        // A duration of 0.5 moves the chosen rule and the next date.
        st.entry_date = 10;
        st.record(2).date = st.next_date = 10;
        EXPECT_TRUE(st.transition_duration(0.5, true));
        EXPECT_EQ(st.next_date, 10.5);
        EXPECT_EQ(st.record(2).date, 10.5);
        TLM_STEP step;
        st.transitions_at_date(step);
        EXPECT_EQ(step.date, 10.5);
        ASSERT_EQ(step.fired.size(), 1u);
        EXPECT_EQ(step.fired[0], (TLM_FIRED{2, 1}));
    }
    { // With a constant delay due at 12, a duration of 0.5 from 10 is refused.
        Laws s({{3, 2.0}});
        Runtime r(s);
        TLM_STATE st(&r.m);
        st.set_dates(10);
        ASSERT_TRUE(st.successors());
        EXPECT_EQ(st.next_constant_date, 12.0);
        EXPECT_FALSE(st.transition_duration(0.5, true));
        EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_error_trans_duration);
        EXPECT_TRUE(st.transition_duration(2.0, false));
        EXPECT_FALSE(st.transition_duration(-1.0, false));
    }
}

TEST(State, SimultaneousOccurrencesReportOnce)
{
    Policy policy;
    Laws s({{1, 0.4}, {1, 0.4}});
    Runtime r(s);
    r.m.settings[0] = 1;
    TLM_STATE st(&r.m);
    const uint32_t warnings = level0_catalogue.warning_count;
    EXPECT_TRUE(st.successors());
    EXPECT_EQ(st.due, (std::vector<uint32_t>{1}));
    EXPECT_EQ(st.record(2).chosen, 0u);
    EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_simultaneous_occurrences);
    EXPECT_FALSE(tlm_simultaneous_report);
    EXPECT_TRUE(st.successors());
    EXPECT_EQ(st.due, (std::vector<uint32_t>{1}));
    EXPECT_EQ(level0_catalogue.warning_count, warnings + 1);
    // Policy 2: an error, the operation fails.
    tlm_simultaneous_report = true;
    r.m.settings[0] = 2;
    EXPECT_FALSE(st.successors());
    EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_simultaneous_occurrences_error);
}

TEST(State, DependentOccurrences)
{
    Policy policy;
    Study s;
    const uint32_t o = s.object("o");
    const uint32_t x = s.attribute(o, "x", DOMAIN_INTEGER, s.integer_const(0));
    const uint32_t y = s.attribute(o, "y", DOMAIN_INTEGER, s.integer_const(0));
    s.occur_rule("first", o, s.integer_equals(o, x, 0), 1,
                 {{"t", TRANSITION_PLAIN, {s.real_const(1.0)}, {s.assign(o, x, s.integer_const(1))}}});
    s.occur_rule("second", o, s.integer_equals(o, x, 0), 1,
                 {{"t", TRANSITION_PLAIN, {s.real_const(1.0)}, {s.assign(o, y, s.integer_const(1))}}});
    Runtime r(s);
    TLM_STATE st(&r.m);
    ASSERT_TRUE(st.successors());
    ASSERT_EQ(st.due.size(), 2u);
    { // Policy 1: the invalidated occurrence still fires, with one warning.
        r.m.settings[1] = 1;
        std::unique_ptr<TLM_STATE> next(st.apply_transitions(nullptr));
        ASSERT_NE(next, nullptr);
        TLM_VALUE v;
        next->attribute_value(v, r.m.objects[0].attributes[y - 1]);
        EXPECT_EQ(v.integer, 1);
        EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_dependent_occurrences);
        EXPECT_FALSE(tlm_dependent_report);
    }
    { // Policy 2 stops the firing.
        tlm_dependent_report = true;
        r.m.settings[1] = 2;
        EXPECT_EQ(st.apply_transitions(nullptr), nullptr);
        EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_dependent_occurrences_error);
        EXPECT_EQ(st.successor, nullptr);
    }
}

TEST(State, MonteCarloDates)
{
    { // An exponential rule with rate 0 is never due.
        Laws s({{2, 0.0}});
        Runtime r(s);
        TLM_STATE_MC st(&r.m);
        EXPECT_TRUE(st.successors());
        EXPECT_TRUE(st.due.empty());
        EXPECT_EQ(st.record(1).date, -1.0);
    }
    { // A constant delay is the date; an exponential one is drawn after now.
        Laws s({{3, 2.0}, {2, 1.0}});
        Runtime r(s);
        TLM_STATE_MC st(&r.m);
        st.set_dates(1);
        EXPECT_TRUE(st.successors());
        EXPECT_EQ(st.record(1).date, 3.0);
        EXPECT_GE(st.record(2).date, 1.0);
        EXPECT_EQ(st.due.size(), 1u);
    }
    { // A conditional law with a negative T0 is refused.
        const uint32_t law = 32;
        const int32_t count = tlm_law_parameter_count(law);
        ASSERT_GE(count, 1);
        std::vector<double> p(count, 1.0);
        p.back() = -1.0;
        double date = 0;
        EXPECT_FALSE(draw_firing_date(law, p, date, 1000));
        EXPECT_STREQ(l0_last_key(), msg::TLM_T0_error);
    }
}
