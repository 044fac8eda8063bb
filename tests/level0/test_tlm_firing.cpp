// Initialisation of the runtime model and the stabilisation of its stages:
// stage conditions, turn limits, the writer index and the stepwise firing.
#include <gtest/gtest.h>

#include "level0/engine/tlm_model.h"
#include "support/messages/message_names.h"
#include "tests/level0/l0_study.h"

using namespace l0test;

namespace {

// The runtime model of a study, its sub-model of every group, initialised.
struct Runtime {
    // Declared before init_ok, so the default initialiser of that flag has run when the
    // constructor body stores the result of initialise in it.
    TLM_RUNTIME_MODEL m;
    // The order of the calls matters: tables are loaded first, an empty group list then selects
    // everything, the values are laid out, and the wish for a writer index is set before
    // initialise runs. The outcome of initialise is kept in init_ok and not checked here, because
    // one test needs a model whose initialisation fails.
    explicit Runtime(Study& study, bool writer_index = false)
    {
        EXPECT_TRUE(m.load_from_tables(study.t)) << m.load_failure();
        EXPECT_TRUE(m.select_groups({}, true));
        m.layout_values();
        m.writer_index_wanted = writer_index;
        init_ok = m.initialise(true);
    }
    bool init_ok = false;
    // Object and attribute numbers start at 1 while the vectors start at 0. A number of 0 would
    // wrap round to a huge index, so only numbers returned by object() and attribute() may be
    // passed.
    TLM_ATTRIBUTE& a(uint32_t o, uint32_t n) { return m.objects[o - 1].attributes[n - 1]; }
    // Only the integer member of the value is read, so the attribute must have the integer domain.
    int32_t integer(ATTR_VALUES& v, uint32_t o, uint32_t n)
    {
        TLM_VALUE out;
        v.attribute_value(out, a(o, n));
        return out.integer;
    }
    // Boolean counterpart of integer(): any non-zero value counts as true.
    bool boolean(ATTR_VALUES& v, uint32_t o, uint32_t n)
    {
        TLM_VALUE out;
        v.attribute_value(out, a(o, n));
        return out.boolean != 0;
    }
};

// Counter x incremented by rule "inc" in stage E (turn limit given).
struct Counter : Study {
    uint32_t o, x;
    // The rule has no condition (0) and changes x in every turn, so the stage never settles by
    // itself. Only a limit can end it, and the final x tells how many turns were taken.
    explicit Counter(uint32_t turn_limit, uint32_t stage_condition = 0)
    {
        o = object("o");
        x = attribute(o, "x", DOMAIN_INTEGER, integer_const(0));
        const uint32_t e = stage("E", turn_limit, stage_condition);
        inter_rule("inc", o, 0, {assign(o, x, integer_plus(o, x, 1))}, {}, e);
    }
};

} // namespace

TEST(Firing, StageTurnLimitsAndRuleTurnLimit)
{
    { // A stage turn limit of 3 stops a stage that keeps changing, without error.
        Counter c(3);
        Runtime r(c);
        ATTR_VALUES v(r.m.initial_values);
        // The count is taken after the set-up and compared as a difference, so errors raised
        // earlier in the same process do not disturb the check.
        const uint32_t errors = l0_error_count();
        EXPECT_TRUE(r.m.stabilise(v));
        // Turns give x = 1, 2, 3; the third is the last one allowed.
        EXPECT_EQ(r.integer(v, c.o, c.x), 3);
        EXPECT_EQ(l0_error_count(), errors);
    }
    { // A rule-turn limit of 0 fails after the first turn that changed something.
        // A stage limit of 0 means no limit of its own: the stage runs on until the rule-turn
        // limit stops it.
        Counter c(0);
        Runtime r(c);
        // Must follow the construction of Runtime, because select_groups puts the limit back to
        // TLM_DEFAULT_RULE_TURNS.
        r.m.rule_turn_limit = 0;
        ATTR_VALUES v(r.m.initial_values);
        EXPECT_FALSE(r.m.stabilise(v));
        EXPECT_STREQ(l0_last_key(), msg::TLM_stage_not_stable);
        // The failure does not undo the turn already taken: x keeps the 1 it received.
        EXPECT_EQ(r.integer(v, c.o, c.x), 1);
    }
    { // The rule-turn limit wins over a larger stage limit.
        Counter c(100);
        Runtime r(c);
        r.m.rule_turn_limit = 7;
        ATTR_VALUES v(r.m.initial_values);
        EXPECT_FALSE(r.m.stabilise(v));
        // Seven turns of +1 are taken before the error, far below the 100 the stage would allow.
        EXPECT_EQ(r.integer(v, c.o, c.x), 7);
    }
}

TEST(Firing, StageConditionFalseAtEntryTakesNoTurn)
{
    Counter c(0, 0);
    // The condition needs an expression in the tables of c, which exist only once c is built. It
    // therefore replaces the 0 given to the constructor, and must do so before Runtime loads the
    // tables.
    c.t.stages[0].condition = c.boolean_const(false);
    Runtime r(c);
    ATTR_VALUES v(r.m.initial_values);
    EXPECT_TRUE(r.m.stabilise(v));
    EXPECT_EQ(r.integer(v, c.o, c.x), 0);
    TLM_STEP_RECORD step;
    step.mode = STEP_EACH_RULE;
    TLM_USED_RULES used;
    used.capacity = 10;
    // In this mode a pause before the rule would return -1. The immediate 1 shows that no rule was
    // reached.
    EXPECT_EQ(r.m.stabilise_traced(v, step, 0, &used), 1);
    // Not even a stage marker is recorded for a stage that is skipped.
    EXPECT_TRUE(used.entries.empty());
    // A finished run leaves stage 0 in the record, whereas a pause leaves the number of the stage
    // it waits in, counted from 1.
    EXPECT_EQ(step.stage, 0u);
}

TEST(Firing, WriterIndexStartsEachTurnFromTheStageEntry)
{
    Study s;
    const uint32_t o = s.object("o");
    const uint32_t x = s.attribute(o, "x", DOMAIN_INTEGER, s.integer_const(0));
    const uint32_t e = s.stage("E");
    s.inter_rule("one", o, 0, {s.assign(o, x, s.integer_plus(o, x, 1))}, {}, e);
    s.inter_rule("ten", o, 0, {s.assign(o, x, s.integer_plus(o, x, 10))}, {}, e);
    {
        Runtime r(s, true);
        // Both rules write x, yet it is watched once.
        ASSERT_EQ(r.m.run_stages[0].watched.size(), 1u);
        // There is one entry for each rule that writes x, in the order of the rule table.
        // Affectations are numbered from 1 across all rules, so the one of rule "ten" is number 2.
        const auto& entries = r.m.writer_entries(&r.a(o, x), 1);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].rule->number, 1u);
        EXPECT_EQ(entries[1].then_affectation, 2u);
        ATTR_VALUES v(r.m.initial_values);
        EXPECT_TRUE(r.m.stabilise(v));
        // In the first turn x goes 0 -> 1 -> 11, the second rule seeing what the first stored. The
        // second turn starts again from the entry value 0 and also ends at 11, so the stage is
        // stable.
        EXPECT_EQ(r.integer(v, o, x), 11);
        // The stepwise form agrees.
        ATTR_VALUES w(r.m.initial_values);
        TLM_STEP_RECORD step;
        step.mode = STEP_NEVER_PAUSE;
        EXPECT_EQ(r.m.stabilise_traced(w, step, 0, nullptr), 1);
        EXPECT_EQ(r.integer(w, o, x), 11);
    }
    { // Without the index the two rules keep adding up.
        Runtime r(s, false);
        // No stage limit is set and x grows in every turn, so this limit is what ends the run.
        r.m.rule_turn_limit = 4;
        ATTR_VALUES v(r.m.initial_values);
        EXPECT_FALSE(r.m.stabilise(v));
        // Each turn adds 1 + 10 to the result of the turn before: 11, 22, 33, 44.
        EXPECT_EQ(r.integer(v, o, x), 44);
    }
}

TEST(Firing, StepModeZeroFiresOneRulePerCall)
{
    Study s;
    const uint32_t o = s.object("o");
    const uint32_t a = s.attribute(o, "a", DOMAIN_BOOLEAN, s.boolean_const(false));
    const uint32_t b = s.attribute(o, "b", DOMAIN_BOOLEAN, s.boolean_const(false));
    const uint32_t e = s.stage("E");
    s.inter_rule("ra", o, 0, {s.assign(o, a, s.boolean_const(true))}, {}, e);
    // The condition reads a, which rule "ra" has set earlier in the same turn, so "rb" already
    // fires in the first turn.
    s.inter_rule("rb", o, s.boolean_of(o, a), {s.assign(o, b, s.boolean_const(true))}, {}, e);
    Runtime r(s);
    ATTR_VALUES v(r.m.initial_values);
    TLM_STEP_RECORD step;
    step.mode = STEP_EACH_RULE;
    TLM_USED_RULES used;
    used.capacity = 100;
    struct Expect {
        int result;
        bool a, b;
    } calls[] = {
        {-1, false, false}, // pause before ra
        {-1, true, false},  // ra fired, pause before rb
        {-1, true, true},   // rb fired, the turn ends, pause before ra of turn 2
        {-1, true, true},   // ra again
        {1, true, true},    // rb again: the stage is stable
    };
    // The same step record goes into each call and carries the position from one pause to the
    // next. A fresh record would start the stabilisation again.
    for (const Expect& c : calls) {
        EXPECT_EQ(r.m.stabilise_traced(v, step, 0, &used), c.result);
        EXPECT_EQ(r.boolean(v, o, a), c.a);
        EXPECT_EQ(r.boolean(v, o, b), c.b);
    }
    const int32_t marker = 1 << 24;
    // Each turn opens with a marker followed by the numbers of the rules used. The second turn
    // lists both rules again although it changes no value, because firing is recorded, not change.
    EXPECT_EQ(used.entries, (std::vector<int32_t>{marker, 1, 2, marker, 1, 2}));
    // With a capacity of 1 only the stage markers go on growing.
    ATTR_VALUES w(r.m.initial_values);
    TLM_STEP_RECORD again;
    again.mode = STEP_NEVER_PAUSE;
    TLM_USED_RULES small;
    small.capacity = 1;
    EXPECT_EQ(r.m.stabilise_traced(w, again, 0, &small), 1);
    // The marker of turn 1 fills the list, so rules 1 and 2 are dropped in both turns, while the
    // marker of turn 2 is still appended.
    EXPECT_EQ(small.entries, (std::vector<int32_t>{marker, marker}));
}

TEST(Firing, StepModeTwoPausesBeforeEachNewStage)
{
    Study s;
    const uint32_t o = s.object("o");
    const uint32_t a = s.attribute(o, "a", DOMAIN_BOOLEAN, s.boolean_const(false));
    const uint32_t b = s.attribute(o, "b", DOMAIN_BOOLEAN, s.boolean_const(false));
    s.inter_rule("ra", o, 0, {s.assign(o, a, s.boolean_const(true))}, {}, s.stage("E1"));
    s.inter_rule("rb", o, 0, {s.assign(o, b, s.boolean_const(true))}, {}, s.stage("E2"));
    Runtime r(s);
    ATTR_VALUES v(r.m.initial_values);
    TLM_STEP_RECORD step;
    step.mode = STEP_EACH_STAGE;
    // There is no pause before the first stage: this call runs E1 until it is stable and returns
    // in front of E2.
    EXPECT_EQ(r.m.stabilise_traced(v, step, 0, nullptr), -1);
    EXPECT_TRUE(r.boolean(v, o, a));
    EXPECT_FALSE(r.boolean(v, o, b));
    EXPECT_EQ(step.stage, 2u);
    // The unchanged record makes the second call resume at E2 and finish.
    EXPECT_EQ(r.m.stabilise_traced(v, step, 0, nullptr), 1);
    EXPECT_TRUE(r.boolean(v, o, b));
}

TEST(Firing, InitialisationFailures)
{
    Study s;
    const uint32_t o = s.object("o");
    const uint32_t x = s.attribute(o, "x", DOMAIN_INTEGER, 0);
    // The expression needs the number of x, known only after attribute() has returned, so it
    // replaces the empty one here. Reading x while x is being initialised cannot give a value.
    s.t.objects[0].attributes[x - 1].initial = s.integer_plus(o, x, 1); // x = x + 1
    s.attribute(o, "y", DOMAIN_REAL, 0);                                // no expression: zero
    Runtime r(s);
    EXPECT_FALSE(r.init_ok);
    EXPECT_FALSE(r.m.initialised);
    EXPECT_STREQ(l0_last_key(), msg::TLM_attr_init_error);
    EXPECT_EQ(r.a(o, 1).init_state, INIT_FAILED);
    // The failure of x does not stop the pass: y is still initialised.
    EXPECT_EQ(r.a(o, 2).init_state, INIT_DONE);
}

TEST(Firing, InteractionRuleFire)
{
    Study s;
    const uint32_t o = s.object("o");
    const uint32_t a = s.attribute(o, "a", DOMAIN_BOOLEAN, s.boolean_const(false));
    const uint32_t n = s.attribute(o, "n", DOMAIN_INTEGER, s.integer_const(0));
    const uint32_t e = s.stage("E");
    s.inter_rule("r", o, s.boolean_of(o, a), {s.assign(o, n, s.integer_const(1))},
                 {s.assign(o, n, s.integer_const(-1))}, e);
    s.inter_rule("empty", o, s.boolean_of(o, a), {}, {}, e);
    Runtime r(s);
    ATTR_VALUES v(r.m.initial_values);
    // Called directly, without the stage loop, fire returns -1 when the second list is applied, 1
    // for the first and 0 when there was nothing to apply.
    EXPECT_EQ(r.m.inter_rules[0].fire(r.m.affectations, v), -1);
    EXPECT_EQ(r.integer(v, o, n), -1);
    v.set_value(r.a(o, a), TLM_VALUE::of_boolean(true));
    EXPECT_EQ(r.m.inter_rules[0].fire(r.m.affectations, v), 1);
    // The condition is true by now, but the list it selects is empty, hence 0 and not 1.
    EXPECT_EQ(r.m.inter_rules[1].fire(r.m.affectations, v), 0);
}

TEST(Firing, ReportsOfTheStepwiseStabilisation)
{
    Session session; // collects the messages
    // The expected labels are English texts and the language is global, so it is set here and
    // released at the end of the test.
    l0_set_language(LANGUAGE_ENGLISH);
    Counter c(2);
    Runtime r(c);
    ATTR_VALUES v(r.m.initial_values);
    TLM_STEP_RECORD step;
    step.mode = STEP_NEVER_PAUSE;
    EXPECT_EQ(r.m.stabilise_traced(
                  v, step, FIRING_REPORT_STAGES | FIRING_REPORT_RULES | FIRING_REPORT_CHANGES, nullptr),
              1);
    // Each turn reports its rule and then the change it made. After the last turn come the closing
    // line of the stage and the change over the whole stage, 0 -> 2. It is the turn limit of 2
    // that ends the stage.
    EXPECT_EQ(
        session.labels(),
        (std::vector<std::string>{"Rule inc of o used : THEN", "\tx(o)\t0 -> 1", "Rule inc of o used : THEN",
                                  "\tx(o)\t1 -> 2", "Stage E is stable after 2 turns.", "\tx(o)\t0 -> 2"}));
    l0_set_language(LANGUAGE_UNSET);
}

TEST(Firing, StagesRunInTheirOrder)
{
    Study s;
    const uint32_t o = s.object("o");
    const uint32_t x = s.attribute(o, "x", DOMAIN_INTEGER, s.integer_const(1));
    const uint32_t a = s.attribute(o, "a", DOMAIN_INTEGER, s.integer_const(0));
    const uint32_t b = s.attribute(o, "b", DOMAIN_INTEGER, s.integer_const(0));
    const uint32_t first = s.stage("E1");
    const uint32_t a_positive = s.add(ins(OPC_INTEGER_GREATER, attr(o, a), integer(0)));
    // The condition holds only after the first stage has set a to 2. Were E2 entered first, a
    // would be 0, the stage would be skipped and b would stay 0.
    const uint32_t second = s.stage("E2", 0, a_positive);
    // The rule of the second stage comes first in the rule table.
    s.inter_rule("double", o, 0, {s.assign(o, b, s.add(ins(OPC_INTEGER_MUL, attr(o, a), integer(2))))}, {},
                 second);
    s.inter_rule("next", o, 0, {s.assign(o, a, s.integer_plus(o, x, 1))}, {}, first);
    // Both ways of running a turn must give a = 1 + 1 = 2 and then b = 2 * 2 = 4.
    for (bool index : {false, true}) {
        Runtime r(s, index);
        ATTR_VALUES v(r.m.initial_values);
        EXPECT_TRUE(r.m.stabilise(v));
        EXPECT_EQ(r.integer(v, o, a), 2);
        EXPECT_EQ(r.integer(v, o, b), 4);
    }
}
