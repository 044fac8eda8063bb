// An interactive session over small studies: load, groups, start, listings,
// choice, firing, backtracking, options, actions and value readers, with the
// answers the workbench receives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "level0/sim/tlm_sequence.h"
#include "support/messages/message_names.h"
#include "tests/common/full_disk.h"
#include "tests/common/program_runner.h"
#include "tests/level0/l0_study.h"

using namespace l0test;

namespace {

// A pump that fails and is repaired (exponential laws), with an alarm set by
// an interaction rule, and a valve that sticks and then jams or frees itself
// (an instantaneous choice of three transitions).
struct PumpStudy : Study {
    // These hold the numbers that object() and attribute() hand out. Attribute numbers start at 1,
    // so code reaching into the study's tables subtracts one, as in attributes[study.working - 1].
    uint32_t pump, working, failures, lambda, alarm;
    uint32_t valve, position;

    // The order of the calls below fixes the numbers the tests rely on. Occurrence rules count
    // from 1 in order of declaration: fail is 1, repair 2, stick 3 and decide 4. Adding or moving
    // a rule changes the expected numbers in the step checks and the index occur_rules[1] used for
    // repair.
    PumpStudy()
    {
        pump = object("pump");
        working = attribute(pump, "working", DOMAIN_BOOLEAN, boolean_const(true));
        failures = attribute(pump, "failures", DOMAIN_INTEGER, integer_const(0));
        lambda = attribute(pump, "lambda", DOMAIN_REAL, real_const(0.001), false);
        alarm = attribute(pump, "alarm", DOMAIN_BOOLEAN, boolean_const(false), true, true);
        valve = object("valve");
        position = attribute(valve, "position", DOMAIN_INTEGER, integer_const(0));

        const uint32_t e1 = stage("E1");
        // Assigning a constant makes this rule settle: the first turn turns the alarm on, the
        // second changes nothing, and the stage is stable.
        inter_rule("raise_alarm", pump, not_of(pump, working), {assign(pump, alarm, boolean_const(true))}, {},
                   e1);

        // The 2 goes with the rules whose transitions the session lists as exponential, and the 1
        // given to decide goes with an instantaneous choice.
        occur_rule("fail", pump, boolean_of(pump, working), 2,
                   {{"fails",
                     TRANSITION_FAILURE,
                     {real_of(pump, lambda)},
                     {assign(pump, working, boolean_const(false)),
                      assign(pump, failures, integer_plus(pump, failures, 1))}}});
        occur_rule("repair", pump, not_of(pump, working), 2,
                   {{"repaired",
                     TRANSITION_REPAIR,
                     {real_const(0.1)},
                     {assign(pump, working, boolean_const(true))}}});
        occur_rule("stick", valve, integer_equals(valve, position, 0), 2,
                   {{"sticks",
                     TRANSITION_FAILURE,
                     {real_const(0.002)},
                     {assign(valve, position, integer_const(1))}}});
        // The three probabilities add up to 1 (0.3 + 0.7 + 0.0). The transition half has
        // probability zero and is still listed, so the tests can tell being listed from being
        // likely. Transitions count from 1 in this order, so jam is 1.
        occur_rule(
            "decide", valve, integer_equals(valve, position, 1), 1,
            {{"jam", TRANSITION_FAILURE, {real_const(0.3)}, {assign(valve, position, integer_const(2))}},
             {"free", TRANSITION_PLAIN, {real_const(0.7)}, {assign(valve, position, integer_const(3))}},
             {"half",
              TRANSITION_UNAVAILABILITY,
              {real_const(0.0)},
              {assign(valve, position, integer_const(4))}}});
    }
};

// Sets English for the lifetime of the object and then puts back the former language. Tests that
// compare message texts declare it before the Session, so it is destroyed after it and the
// language holds until the session is gone.
struct English {
    // The member initialiser runs before the constructor body, so it reads the language before
    // English replaces it.
    uint32_t saved = l0_language();
    English() { l0_set_language(LANGUAGE_ENGLISH); }
    ~English() { l0_set_language(saved); }
};

// Valid only while a simulation is running: after simulation_stop the current sequence is null,
// and this would dereference it. Take the reference again after each start.
TLM_SEQUENCE& sequence() { return *simulation_current_sequence(); }

} // namespace

// Walks one path through the pump study: the pump fails, the valve sticks, the valve jams, then
// everything is undone. The checks build on each other, so a firing added in the middle changes
// the later step counts and values.
TEST(Session, InteractiveRunFiresBacktracksAndAnswers)
{
    English english;
    PumpStudy study;
    Session s;
    ASSERT_TRUE(s.start(study));
    EXPECT_EQ(s.labels().back(), "Simulator sucessfully started");
    const int32_t working = simulation_register_variable("pump", "working", true);
    const int32_t failures = simulation_register_variable("pump", "failures", true);
    // A refused registration answers -1, and the readers below need a real handle, so the test
    // stops here if either one is negative.
    ASSERT_GE(working, 0);
    ASSERT_GE(failures, 0);
    EXPECT_TRUE(simulation_boolean_value(working));

    // Initial state: two exponential rules due.
    s.clear();
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS));
    EXPECT_EQ(s.first("STATE_TYPE"), "EXP_N");
    EXPECT_EQ(s.texts("NAME"), (std::vector<std::string>{"fail", "stick"}));
    EXPECT_EQ(s.texts("TRANSITION"), (std::vector<std::string>{"fails", "sticks"}));
    // With several exponential transitions due, none is chosen beforehand. An instantaneous choice
    // or a single due transition does get one, as later checks show.
    EXPECT_EQ(s.count("TRANSITION_CHOOSED"), 0u);
    // The rule fail has a single transition and child(1) reaches it, so children are counted from
    // 1.
    const XML_NODE* fails = s.answer.find_child("RULE")->find_child("LIST_TRANSITIONS")->child(1);
    EXPECT_STREQ(fails->find_attribute("LAW_VALUE")->value(), "0.001");
    EXPECT_STREQ(fails->find_attribute("TRANS_TYPE")->value(), "FAILURE");
    EXPECT_EQ(s.labels().back(), "Action completed");

    // The pump fails: the alarm rule fires in the stabilisation.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "pump", nullptr, "fails"));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    EXPECT_FALSE(simulation_boolean_value(working));
    EXPECT_EQ(simulation_integer_value(failures), 1);
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_MODIFIED);
    // The object's own entry carries a name but no value, which is why there are four names and
    // three values. The alarm appears beside the two attributes set by the transition, so the list
    // covers the stabilisation as well as the firing.
    EXPECT_EQ(s.texts("NAME"), (std::vector<std::string>{"pump", "working", "failures", "alarm"}));
    EXPECT_EQ(s.texts("VALUE"), (std::vector<std::string>{"FALSE", "1", "TRUE"}));
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_RULES);
    const XML_NODE* rules = s.answer.find_child("LIST_RULES");
    ASSERT_NE(rules, nullptr);
    // The rule applied in both turns of the stage: the second found it stable.
    ASSERT_EQ(rules->nb_children(), 2u);
    EXPECT_STREQ(rules->child(1)->find_attribute("ACTION")->value(), "THEN");
    EXPECT_STREQ(rules->child(1)->find_attribute("RULE_NAME")->value(), "raise_alarm");
    EXPECT_STREQ(rules->child(1)->find_attribute("OBJECT")->value(), "pump");
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS);
    // The conditions of fail and repair are opposites, so exactly one of them is due in a settled
    // state. The rule stick does not depend on the pump and stays due.
    EXPECT_EQ(s.texts("NAME"), (std::vector<std::string>{"repair", "stick"}));

    // The valve sticks: an instantaneous choice, the likeliest chosen.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "valve", nullptr, "sticks"));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS);
    EXPECT_EQ(s.first("STATE_TYPE"), "INS_N");
    EXPECT_EQ(s.first("OCC_TYPE"), "INS");
    // 0.7 is the largest of 0.3, 0.7 and 0.0, so free is chosen without a request. The chosen
    // transition is listed under its own tag and left out of the TRANSITION entries, which leaves
    // jam and half.
    EXPECT_EQ(s.texts("TRANSITION_CHOOSED"), (std::vector<std::string>{"free"}));
    EXPECT_EQ(s.texts("TRANSITION"), (std::vector<std::string>{"jam", "half"}));
    s.clear();
    // An explicit choice replaces the one made beforehand: jam fires below although free was the
    // likelier.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "valve", nullptr, "jam"));
    EXPECT_EQ(s.labels(),
              (std::vector<std::string>{"The transition 'jam' successfully set", "Action completed"}));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    // A variable registered in the middle of a run reads the current state at once, here the 2
    // that jam has just assigned.
    const int32_t position = simulation_register_variable("valve", "position", true);
    EXPECT_EQ(simulation_integer_value(position), 2);
    // One step for the initial state plus one for each of the three firings. A firing is recorded
    // in the step of the state it leaves, so steps[2] holds rule 4 (decide) with transition 1
    // (jam), and the last step stays empty until something fires from it.
    ASSERT_EQ(sequence().steps.size(), 4u);
    EXPECT_EQ(sequence().steps[2].fired.size(), 1u);
    EXPECT_EQ(sequence().steps[2].fired[0].rule, 4u);
    EXPECT_EQ(sequence().steps[2].fired[0].transition, 1u);
    EXPECT_TRUE(sequence().steps[3].fired.empty());

    // Back one step, then to the start; a further backtrack is refused.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::BACKTRACK));
    // Undoing jam brings the valve back from 2 to 1, the value set by sticks. The last step is
    // dropped, and the step returned to loses its record of jam, so another transition can be
    // fired from it.
    EXPECT_EQ(simulation_integer_value(position), 1);
    EXPECT_EQ(sequence().steps.size(), 3u);
    EXPECT_TRUE(sequence().steps.back().fired.empty());
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::BACKTRACK_ALL));
    EXPECT_TRUE(simulation_boolean_value(working));
    EXPECT_EQ(sequence().steps.size(), 1u);
    EXPECT_EQ(sequence().current_state, sequence().first_state);
    // The rules due are those of the start again, fail and stick.
    EXPECT_EQ(sequence().current_state->due.size(), 2u);
    // A refused action fails and says why, once: it is not also "completed".
    s.clear();
    EXPECT_FALSE(simulation_do_action(SIMULATION_ACTION::BACKTRACK));
    EXPECT_EQ(s.labels(), (std::vector<std::string>{"Already at the beginning of the sequence."}));
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_MODIFIED);
    // An empty list is an answer and not a refusal, so the action still completes after the
    // message.
    EXPECT_EQ(s.labels(), (std::vector<std::string>{"No attribute is modified.", "Action completed"}));
}

// Follows LIST_OBJECT for one object, for all objects and for an unknown one, then takes a
// variable out of the listing.
TEST(Session, ShowVariablesOfObjects)
{
    English english;
    PumpStudy study;
    Session s;
    ASSERT_TRUE(s.start(study));
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, "pump");
    EXPECT_EQ(s.texts("NAME"), (std::vector<std::string>{"pump", "working", "failures", "lambda", "alarm"}));
    // Four values for five names, because the object's entry has no value. The variables are
    // listed without having been registered by the test.
    EXPECT_EQ(s.texts("VALUE"), (std::vector<std::string>{"TRUE", "0", "0.001", "FALSE"}));
    s.clear();
    // A null name asks for every object, here the pump and the valve.
    simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, nullptr);
    EXPECT_EQ(s.count("OBJECT"), 2u);
    s.clear();
    EXPECT_FALSE(simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, "nowhere"));
    EXPECT_EQ(s.labels(), (std::vector<std::string>{"The object'nowhere' is not defined."}));
    // The name is checked before anything is written: a refused request leaves no empty list in
    // the answer.
    EXPECT_EQ(s.count("LIST_VARIABLES"), 0u);
    // An object whose variables are all unregistered answers nothing.
    simulation_register_variable("valve", "position", false);
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, "valve");
    // The position was the valve's only variable, so taking it out leaves nothing to show. The
    // answer then holds a message and no list element.
    EXPECT_EQ(s.count("LIST_VARIABLES"), 0u);
    EXPECT_EQ(s.labels().front(), "No variable to display.");
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, nullptr);
    // In the listing of all objects, one without registered variables is left out, so only the
    // pump remains.
    EXPECT_EQ(s.count("OBJECT"), 1u);
}

TEST(Session, ChoiceErrors)
{
    English english;
    PumpStudy study;
    Session s;
    ASSERT_TRUE(s.start(study));
    // One refused choice and its exact message. A null field stands for a name the request leaves
    // out.
    struct Case {
        const char* object;
        const char* rule;
        const char* transition;
        const char* message;
    } cases[] = {
        {"nowhere", nullptr, "fails", "The object'nowhere' is not defined."},
        {"pump", nullptr, "repaired", "The transition 'repaired' can't be applied in this state."},
        {"pump", "stick", "fails", "The transition 'fails' can't be applied in this state."},
        {"valve", nullptr, nullptr, "The transition '' can't be applied in this state."},
    };
    // The rows cover an unknown object, a transition that exists but is not due (repaired while
    // the pump works), a rule that belongs to another object, and no transition name. The last is
    // refused because two transitions are due, so the choice is not evident; the name is then
    // printed as empty.
    for (const Case& c : cases) {
        s.clear();
        EXPECT_FALSE(
            simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, c.object, c.rule, c.transition))
            << c.message;
        // Comparing the whole list, after clearing it for each row, also proves that a refusal
        // gives one message and no "Action completed".
        EXPECT_EQ(s.labels(), (std::vector<std::string>{c.message}));
    }
    // Rule named: accepted.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "pump", "fail", "fails"));
}

// A study with one rule that disables itself. The first state has a single due transition, and the
// state after it has none.
TEST(Session, AbsorbingStateRefusesChoice)
{
    English english;
    Study study;
    const uint32_t o = study.object("o");
    const uint32_t done = study.attribute(o, "done", DOMAIN_BOOLEAN, study.boolean_const(false));
    // The rule requires done to be false and its only effect sets it true, so it can fire once and
    // nothing is due afterwards.
    study.occur_rule("finish", o, study.not_of(o, done), 2,
                     {{"ends",
                       TRANSITION_PLAIN,
                       {study.real_const(1.0)},
                       {study.assign(o, done, study.boolean_const(true))}}});
    Session s;
    ASSERT_TRUE(s.start(study));
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS);
    EXPECT_EQ(s.first("STATE_TYPE"), "EXP_1");
    // A lone due transition is already chosen, which is why the request below may leave out all
    // three names.
    EXPECT_EQ(s.texts("TRANSITION_CHOOSED"), (std::vector<std::string>{"ends"}));
    // The single transition fires without naming it.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, nullptr, nullptr, nullptr));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    s.clear();
    simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS);
    EXPECT_EQ(s.texts("STATE_TYPE"), (std::vector<std::string>{"ABS"}));
    EXPECT_EQ(s.count("RULE"), 0u);
    s.clear();
    // The names were valid in the previous state. With nothing due, the answer is about the state
    // and not about the transition.
    EXPECT_FALSE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "o", nullptr, "ends"));
    EXPECT_EQ(s.labels().front(), "Absorbing state : transition is not applied.");
}

// The steps that Session::start would run are written out here, because the turn limit has to be
// set after the groups and before the start.
TEST(Session, StartFailsWhenTheInitialStateNeverSettles)
{
    English english;
    Study study;
    // The rule flip has condition 0, which means no condition, so each turn adds 1 to n and no
    // turn finds the stage unchanged.
    const uint32_t o = study.object("o");
    const uint32_t n = study.attribute(o, "n", DOMAIN_INTEGER, study.integer_const(0));
    const uint32_t e = study.stage("E");
    // Every change of n makes the stage oscillate: it never stabilises.
    study.inter_rule("flip", o, 0, {study.assign(o, n, study.integer_plus(o, n, 1))}, {}, e);
    study.occur_rule("go", o, 0, 2, {{"step", TRANSITION_PLAIN, {study.real_const(1.0)}, {}}});
    Session s;
    const std::string file = s.dir.file("study.rir");
    ASSERT_TRUE(study.write(file));
    ASSERT_TRUE(simulation_load_model(file.c_str()));
    BLOCTAB<ZSTRING> none(4);
    ASSERT_TRUE(simulation_define_groups(none, false));
    // The option needs a loaded model, and the start runs the first stabilisation, so this is the
    // only point where the limit can take effect on it.
    ASSERT_TRUE(simulation_set_option(SIMULATION_OPTION::RULE_TURNS, 5));
    // The initial stabilisation itself fails: the start fails and drops the model.
    EXPECT_FALSE(simulation_start_interactive());
    // Unlike a start refused because the groups are missing, which keeps the model, a start that
    // fails while stabilising leaves none loaded. A new attempt has to begin with the load.
    EXPECT_EQ(simulation_runtime_model(), nullptr);
    EXPECT_EQ(s.labels().back(), "Stage E is not stable after 5 turns.");
}

// The start succeeds because n is 0 and grow does not apply. The transition then sets n to 1, and
// grow raises it to 2, 3 and so on, one per turn, until the limit stops it.
TEST(Session, FailedFiringStaysOnItsState)
{
    English english;
    Study study;
    const uint32_t o = study.object("o");
    const uint32_t n = study.attribute(o, "n", DOMAIN_INTEGER, study.integer_const(0));
    const uint32_t e = study.stage("E");
    // Once n is 1 the stage never settles.
    const uint32_t positive = study.add(ins(OPC_INTEGER_GREATER, attr(o, n), integer(0)));
    study.inter_rule("grow", o, positive, {study.assign(o, n, study.integer_plus(o, n, 1))}, {}, e);
    study.occur_rule(
        "go", o, study.integer_equals(o, n, 0), 2,
        {{"step", TRANSITION_PLAIN, {study.real_const(1.0)}, {study.assign(o, n, study.integer_const(1))}}});
    Session s;
    ASSERT_TRUE(s.start(study));
    // The limit may also be changed while the simulation runs; the firing below uses the new
    // value.
    ASSERT_TRUE(simulation_set_option(SIMULATION_OPTION::RULE_TURNS, 20));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "o", nullptr, "step"));
    s.clear();
    // The action answers true even though the new state could not be stabilised. The failure shows
    // in the message and in end_type, so a caller cannot rely on the result alone.
    EXPECT_TRUE(
        simulation_do_action(SIMULATION_ACTION::FIRE)); // the due transitions of the old state are recomputed
    EXPECT_EQ(s.labels(),
              (std::vector<std::string>{"Stage E is not stable after 20 turns.", "Action completed"}));
    // The unfinished state is discarded: the sequence is still on its first state with one step,
    // and that step no longer records the transition.
    EXPECT_EQ(sequence().current_state, sequence().first_state);
    EXPECT_EQ(sequence().end_type, 1);
    ASSERT_EQ(sequence().steps.size(), 1u);
    EXPECT_TRUE(sequence().steps[0].fired.empty());
    // The rule go requires n to be 0, so its being due again shows that the increments of the
    // failed firing did not reach this state.
    EXPECT_EQ(sequence().current_state->due.size(), 1u);
    // The sequence stays usable.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "o", nullptr, "step"));
}

// Takes each entry point through the phases of a session: no model, loaded, groups defined,
// running, stopped. The order of the calls is what is being tested.
TEST(Session, OptionsActionsAndReadersOutsideASimulation)
{
    English english;
    Session s;
    // Without a model each call has a neutral answer: false for options, actions and printing, 0
    // for an integer, null for a symbol and -1 for a registration.
    EXPECT_FALSE(simulation_set_option(SIMULATION_OPTION::RULE_TURNS, 5));
    EXPECT_FALSE(simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS));
    EXPECT_EQ(simulation_integer_value(0), 0);
    EXPECT_EQ(simulation_symbol_value(0), nullptr);
    EXPECT_EQ(simulation_register_variable("pump", "working", true), -1);
    EXPECT_FALSE(simulation_print_model("x"));

    PumpStudy study;
    study.t.groups[1].name = study.s("ALL"); // "TOUT" is looked up as "ALL" in English
    const std::string file = s.dir.file("study.rir");
    ASSERT_TRUE(study.write(file));
    ASSERT_TRUE(simulation_load_model(file.c_str()));
    // No start before the groups are selected: the model keeps its place.
    s.clear();
    EXPECT_FALSE(simulation_start_interactive());
    EXPECT_FALSE(simulation_start_monte_carlo());
    EXPECT_FALSE(simulation_start_rate_graph());
    // One message for each of the three starts.
    EXPECT_EQ(s.labels(), (std::vector<std::string>(3, "Model not complete.")));
    EXPECT_FALSE(simulation_do_action(SIMULATION_ACTION::LIST_MODIFIED));
    ASSERT_NE(simulation_runtime_model(), nullptr);
    BLOCTAB<ZSTRING> all(4);
    all.add(ZSTRING("TOUT"));
    ASSERT_TRUE(simulation_define_groups(all, true));
    TLM_RUNTIME_MODEL* m = simulation_runtime_model();
    EXPECT_EQ(m->rule_turn_limit, TLM_DEFAULT_RULE_TURNS);
    // Zero and negative limits are accepted without error and leave the default in force, so the
    // result does not tell the caller that the value was not used.
    EXPECT_TRUE(simulation_set_option(SIMULATION_OPTION::RULE_TURNS, 0));
    EXPECT_TRUE(simulation_set_option(SIMULATION_OPTION::RULE_TURNS, -7));
    EXPECT_EQ(m->rule_turn_limit, TLM_DEFAULT_RULE_TURNS);
    EXPECT_TRUE(simulation_set_option(SIMULATION_OPTION::RULE_TURNS, 50));
    EXPECT_EQ(m->rule_turn_limit, 50u);
    EXPECT_TRUE(simulation_set_option(SIMULATION_OPTION::MIN_PROBABILITY, 0.25));
    // This option is read back from a global, while the turn limit and the settings belong to the
    // model.
    EXPECT_EQ(min_probability, 0.25);
    // Option numbers made by a cast also answer true; the result does not show whether an option
    // had any effect.
    EXPECT_TRUE(simulation_set_option(static_cast<SIMULATION_OPTION>(0), 9));
    EXPECT_TRUE(simulation_set_option(static_cast<SIMULATION_OPTION>(12), 9));
    // FIRST_SETTING lands in settings[0].
    EXPECT_TRUE(simulation_set_option(SIMULATION_OPTION::FIRST_SETTING, 2));
    EXPECT_EQ(m->settings[0], 2);
    s.clear();
    // Defining the groups is not enough for actions; they need a started sequence.
    EXPECT_FALSE(simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS));
    EXPECT_EQ(s.labels(), (std::vector<std::string>{"Model not complete."}));
    // Groups once per model with occurrence rules.
    EXPECT_FALSE(simulation_define_groups(all, true));
    EXPECT_EQ(s.labels().back(), "Model already complete.");
    ASSERT_TRUE(simulation_start_interactive());
    // The refused second start leaves the running simulation alone, as the actions below show.
    EXPECT_FALSE(simulation_start_interactive());
    EXPECT_EQ(s.labels().back(), "A simulation is already running.");
    s.clear();
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::PRINT_MODEL));
    // A number that names no action gets the same answer as PRINT_MODEL: the message, then
    // completion, and true.
    EXPECT_TRUE(simulation_do_action(static_cast<SIMULATION_ACTION>(-1)));
    EXPECT_EQ(s.labels(), (std::vector<std::string>{
                              "This function is not available in RN5 V3 simulator.", "Action completed",
                              "This function is not available in RN5 V3 simulator.", "Action completed"}));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::NONE));
    // Restart builds a new initial state.
    TLM_STATE* first = sequence().first_state;
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "pump", nullptr, "fails"));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    // Restarting drops the firing just made and leaves one step, with the model still loaded.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::RESTART));
    EXPECT_NE(sequence().first_state, nullptr);
    EXPECT_EQ(sequence().current_state, sequence().first_state);
    EXPECT_EQ(sequence().steps.size(), 1u);
    (void)first;
    // Stopping releases the sequence and the model together, and the readers go back to their
    // neutral answers. A second stop does nothing, so callers need not check first.
    simulation_stop();
    EXPECT_EQ(simulation_runtime_model(), nullptr);
    EXPECT_EQ(simulation_current_sequence(), nullptr);
    EXPECT_EQ(simulation_integer_value(0), 0);
    simulation_stop(); // nothing left to stop
}

// Follows a symbol attribute and the date through one firing, to show that a duration set by
// request becomes the date seen by the transition's own effects.
TEST(Session, SymbolReaderAndDurations)
{
    English english;
    Study study;
    const uint32_t o = study.object("o");
    const uint32_t colour = study.attribute(o, "colour", DOMAIN_ENUMERATED,
                                            study.add(ins(OPC_SYMBOL_ACCESS, symbol(study.s("red")))));
    // Expression number 0 means no initial value. Such a symbol reads as an empty string, while
    // null is the answer when no simulation is running.
    const uint32_t none = study.attribute(o, "none", DOMAIN_ENUMERATED, 0);
    // The attribute numbers start at 1 and the vector at 0, hence the subtraction. This fills in
    // the symbols each attribute may take, and it has to happen before the study is written.
    study.t.objects[0].attributes[colour - 1].values = {study.s("red"), study.s("blue")};
    study.t.objects[0].attributes[none - 1].values = {study.s("red")};
    const uint32_t date = study.attribute(o, "date", DOMAIN_REAL, study.real_const(0.0));
    // The expression is evaluated when the effect is applied, so date receives the time of the
    // firing and not that of the study's start.
    const uint32_t now = study.add(ins(OPC_CURRENT_DATE, TLM_OPERAND()));
    const uint32_t red = study.add(ins(OPC_SYMBOL_EQUAL, attr(o, colour), symbol(study.s("red"))));
    study.occur_rule("paint", o, red, 2,
                     {{"blue",
                       TRANSITION_PLAIN,
                       {study.real_const(0.5)},
                       {study.assign(o, colour, study.add(ins(OPC_SYMBOL_ACCESS, symbol(study.s("blue"))))),
                        study.assign(o, date, now)}}});
    Session s;
    ASSERT_TRUE(s.start(study));
    const int32_t c = simulation_register_variable("o", "colour", true);
    const int32_t n = simulation_register_variable("o", "none", true);
    const int32_t d = simulation_register_variable("o", "date", true);
    EXPECT_STREQ(simulation_symbol_value(c), "red");
    EXPECT_STREQ(simulation_symbol_value(n), "");
    // An unknown attribute and an unknown object give the same -1.
    EXPECT_EQ(simulation_register_variable("o", "nothing", true), -1);
    EXPECT_EQ(simulation_register_variable("p", "colour", true), -1);
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "o", nullptr, "blue"));
    s.clear();
    // A negative duration is refused without losing the choice: the next request sets 2.5 on the
    // same transition without choosing it again.
    EXPECT_FALSE(simulation_do_action(SIMULATION_ACTION::TRANSITION_DURATION, -1.0));
    EXPECT_EQ(s.labels().front(), "Error while modifying the transition duration.");
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::TRANSITION_DURATION, 2.5));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    EXPECT_STREQ(simulation_symbol_value(c), "blue");
    // The start is at date 0, so a duration of 2.5 fires at 2.5. The value has an exact binary
    // form, so comparing for equality is sound. The same date is stored in the step that was left.
    EXPECT_EQ(simulation_real_value(d), 2.5);
    EXPECT_EQ(sequence().steps[0].date, 2.5);
}

// Covers the wait for a rules file that is still being generated, then the refusals. The sleep
// function is replaced, so the waits are counted and take no time.
TEST(Session, LoadingRefusals)
{
    English english;
    Session s;
    // Never readable: 50 waits, then the generation error.
    int waits = 0;
    auto* saved = simulation_sleep;
    simulation_sleep = [](uint32_t) {};
    // The replacement is a plain function pointer, so the lambda cannot capture anything. It
    // reaches the local count through this static pointer, which is aimed at it again on each run.
    static int* counter;
    counter = &waits;
    simulation_sleep = [](uint32_t ms) {
        EXPECT_EQ(ms, 100u);
        ++*counter;
    };
    EXPECT_FALSE(simulation_load_model(s.dir.file("missing.rir").c_str()));
    // 50 waits of 100 ms make 5 seconds before the load gives up.
    EXPECT_EQ(waits, 50);
    EXPECT_EQ(s.labels().back(), "Error during the generation of the RIR file.");

    // Readable after a few waits: the file appears while we wait.
    PumpStudy study;
    // Static for the same reason as the counter: the lambda that writes the file has no captures.
    static Study* pending;
    static std::string late;
    pending = &study;
    late = s.dir.file("late.rir");
    waits = 0;
    simulation_sleep = [](uint32_t) {
        // The file is written during the 20th wait, and the equality test writes it once. The next
        // look finds it, so the count stops at 20 and not at 50.
        if (++*counter == 20)
            pending->write(late);
    };
    EXPECT_TRUE(simulation_load_model(late.c_str()));
    EXPECT_EQ(waits, 20);
    // The real function has to be back before the test ends, because the replacement reaches local
    // objects through the static pointers.
    simulation_sleep = saved;

    // A second load is refused and keeps the first model.
    TLM_RUNTIME_MODEL* m = simulation_runtime_model();
    EXPECT_FALSE(simulation_load_model(late.c_str()));
    EXPECT_EQ(s.labels().back(), "Model already loaded.");
    EXPECT_EQ(simulation_runtime_model(), m);
    // Without this stop the loads below would be refused because a model is already loaded, and
    // the file checks would never be reached.
    simulation_stop();

    // An empty file, and a file that is not a rules file.
    const std::string empty = s.dir.file("empty.rir");
    std::ofstream(empty).close();
    EXPECT_FALSE(simulation_load_model(empty.c_str()));
    // An empty file counts as one not yet generated and gets the same error as a missing one. A
    // file with content that cannot be understood gets the loading error instead. Neither leaves a
    // model behind.
    EXPECT_EQ(s.labels().back(), "Error during the generation of the RIR file.");
    EXPECT_EQ(simulation_runtime_model(), nullptr);
    const std::string junk = s.dir.file("junk.rir");
    std::ofstream(junk) << "not a rules file at all";
    EXPECT_FALSE(simulation_load_model(junk.c_str()));
    EXPECT_EQ(s.labels().back(), "Error during loading of the RIR file.");
    EXPECT_EQ(simulation_runtime_model(), nullptr);
}

// A folder exists, so it is not taken for a file still being generated; it fails at the reading
// stage. The loader is then called directly to check the key of its message, which does not depend
// on the language.
TEST(Session, DirectoryIsNoRulesFile)
{
    English english;
    Session s;
    const std::string folder = s.dir.file("folder.rir");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_FALSE(simulation_load_model(folder.c_str()));
    EXPECT_EQ(s.labels().back(), "Error during loading of the RIR file.");
    EXPECT_EQ(simulation_runtime_model(), nullptr);

    TLM_RUNTIME_MODEL model;
    EXPECT_FALSE(tlm_load_rules_file(model, folder.c_str()));
    EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_error_in_loading_rir);
}

// The model printed onto the full device, onto a full disk, into a folder,
// or where no file can be made: each is a failure with its report, and no
// regular file is left under the name.
TEST(Session, PrintingThatFailsIsReported)
{
    PumpStudy study;
    Session s;
    ASSERT_TRUE(s.start(study));
    // Printing reports through the main catalogue, which has its own language and its own answer
    // node. Both are set here and put back below; the node points into the local session and must
    // be detached before that is destroyed.
    main_catalogue.answer_node = &s.answer;
    const uint32_t main_language = main_catalogue.language();
    main_catalogue.set_language(LANGUAGE_ENGLISH);

    test_common::FullDisk disk;
    const std::string folder = s.dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string nowhere = s.dir.file("no/such/folder/model.tk");
    // Two messages for two moments of failure. The device /dev/full opens normally and refuses the
    // writes, so its file "can't be created"; a folder or a path with missing parents already
    // fails at the opening.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"/dev/full", "The file /dev/full can't be created."},
        {folder, "Can't open file " + folder},
        {nowhere, "Can't open file " + nowhere},
    };
    // The full disk may not be mounted where the tests run; its case is then left out and the
    // others still run.
    if (disk.mounted())
        cases.push_back({disk.file("model.tk"), "The file " + disk.file("model.tk") + " can't be created."});
    for (const auto& [file, label] : cases) {
        s.clear();
        // The count accumulates over the process, so each case compares it with its value just
        // before the call.
        const uint32_t errors = main_catalogue.error_count;
        EXPECT_FALSE(simulation_print_model(file.c_str())) << file;
        EXPECT_EQ(main_catalogue.error_count, errors + 1) << file;
        EXPECT_EQ(s.labels(), (std::vector<std::string>{label}));
    }
    struct stat st;
    // lstat does not follow links, so even a dangling link left under the name would be found.
    EXPECT_NE(::lstat(disk.file("model.tk").c_str(), &st), 0);
    // Clearing up after a failed print must not remove or replace the device itself.
    EXPECT_TRUE(test_common::full_device_intact());

    s.clear();
    const std::string good = s.dir.file("model.tk");
    EXPECT_TRUE(simulation_print_model(good.c_str()));
    EXPECT_TRUE(s.labels().empty());
    main_catalogue.answer_node = nullptr;
    main_catalogue.set_language(main_language);
    std::ifstream in(good);
    std::string first;
    std::getline(in, first);
    // The good file is read back to its first line, since a true result alone would not show that
    // something was written.
    EXPECT_EQ(first, "ORDRE_DES_ETAPES");
}

TEST(Session, GroupNames)
{
    English english;
    PumpStudy study;
    // "repair" belongs to group G only (with the group of all rules).
    study.t.occur_rules[1].group_set = study.group_set_of("G");
    // The first two groups are the rules without a group name and all the rules. They are renamed
    // to the English words that SANS_NOM and TOUT are looked up as.
    study.t.groups[0].name = study.s("WITHOUT_NAME");
    study.t.groups[1].name = study.s("ALL");
    Session s;
    const std::string file = s.dir.file("study.rir");
    ASSERT_TRUE(study.write(file));
    ASSERT_TRUE(simulation_load_model(file.c_str()));
    BLOCTAB<ZSTRING> bad(4);
    bad.add(ZSTRING("nope"));
    bad.add(ZSTRING("never"));
    s.clear();
    EXPECT_FALSE(simulation_define_groups(bad, false));
    // Every unknown name in the list is reported; the check does not stop at the first.
    EXPECT_EQ(s.labels(), (std::vector<std::string>{"Unknown group : nope.", "Unknown group : never."}));
    // The mask stays at zero, so the refused call has selected nothing and the groups can still be
    // defined on this model, as the next call does.
    EXPECT_EQ(simulation_runtime_model()->law_mask, 0u);
    // "SANS_NOM" is the group of the rules that name none, in the current language.
    BLOCTAB<ZSTRING> unnamed(4);
    unnamed.add(ZSTRING("SANS_NOM"));
    ASSERT_TRUE(simulation_define_groups(unnamed, false));
    // Four occurrence rules less repair, which names group G, leaves fail, stick and decide.
    EXPECT_EQ(simulation_runtime_model()->selected_occur_rules.size(), 3u);
}

// Drives the sequence below the level of actions, pausing at each rule, and reads the values at
// each pause. No message text is compared, so the language does not matter.
TEST(Session, AdvanceStepsThroughFiringAndStages)
{
    Study study;
    const uint32_t o = study.object("o");
    const uint32_t x = study.attribute(o, "x", DOMAIN_INTEGER, study.integer_const(0));
    const uint32_t y = study.attribute(o, "y", DOMAIN_INTEGER, study.integer_const(0));
    const uint32_t e = study.stage("E");
    study.inter_rule("copy", o, study.integer_equals(o, x, 1), {study.assign(o, y, study.integer_const(1))},
                     {}, e);
    study.occur_rule(
        "go", o, study.integer_equals(o, x, 0), 2,
        {{"step", TRANSITION_PLAIN, {study.real_const(1.0)}, {study.assign(o, x, study.integer_const(1))}}});
    Session s;
    ASSERT_TRUE(s.start(study));
    const int32_t px = simulation_register_variable("o", "x", true);
    const int32_t py = simulation_register_variable("o", "y", true);
    // The cast relies on the interactive start having created this derived type, which offers the
    // stepping calls.
    auto& seq = static_cast<TLM_SEQUENCE_INT&>(sequence());
    struct Expect {
        int32_t x, y;
        size_t due;
    } calls[] = {
        {0, 0, 0}, // a new state at the next date, paused before the rule fires
        {1, 0, 0}, // the transition fired, paused before the interaction rule
        {1, 1, 0}, // the rule fired once
        {1, 1, 0}, // the second turn finds the stage stable: the due rules follow
    };
    // Each call resumes where the previous one paused, so the rows form one continuous run and
    // cannot be reordered.
    for (const Expect& c : calls) {
        ASSERT_TRUE(seq.advance(STEP_EACH_RULE));
        EXPECT_EQ(simulation_integer_value(px), c.x);
        EXPECT_EQ(simulation_integer_value(py), c.y);
    }
    auto* last = static_cast<TLM_STATE_INT*>(seq.current_state);
    // Zero means that no stage is left to run in this state.
    EXPECT_EQ(last->stepping.stage, 0u);
    // The rule go requires x to be 0 and x is now 1, so the final state has nothing due.
    EXPECT_EQ(last->mode, STATE_NOTHING_DUE);
    EXPECT_EQ(seq.steps.size(), 2u);
    EXPECT_EQ(seq.steps[0].fired.size(), 1u);
    // Two equal pairs, one for each turn of the stage: the rule is recorded in the second turn
    // too, although y was already 1.
    EXPECT_EQ(last->used_rules.entries, (std::vector<int32_t>{1 << 24, 1, 1 << 24, 1}));
}

// Runs the command-line tool as a separate process on script files and checks its exit code and
// its text output, first for a script that succeeds and then for one full of refusals.
TEST(Session, DeveloperProgramRunsAScript)
{
    const std::string tool = std::string(TLM_BINARY_DIR) + "/tools/tlm_session";
    if (::access(tool.c_str(), X_OK) != 0)
        GTEST_SKIP() << "tlm_session is not built";
    PumpStudy study;
    Session s;
    const std::string file = s.dir.file("study.rir");
    ASSERT_TRUE(study.write(file));
    const std::string script = s.dir.file("script.txt");
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before the tool reads it.
    std::ofstream(script)
        << "language en\ngroups\nstart\nlist\nfire pump fails\nmodified\nrules\nshow valve\n"
           "backall\nprint "
        << s.dir.file("model.tk") << "\nstop\n";
    test_common::ProgramRunner runner(tool);
    auto run = [&](const std::string& script_file) {
        const int status = runner.run({file, script_file});
        return std::make_pair(status, runner.out());
    };
    auto [code, text] = run(script);
    EXPECT_EQ(code, 0);
    EXPECT_NE(text.find("<STATE_TYPE>EXP_N</STATE_TYPE>"), std::string::npos) << text;
    EXPECT_NE(text.find("RULE_NAME=\"raise_alarm\""), std::string::npos) << text;
    EXPECT_NE(text.find("0 command(s) failed"), std::string::npos) << text;

    // Commands that fail answer FAUX with their one message and are counted;
    // a start before the groups is refused, and nothing after it crashes.
    const std::string failing = s.dir.file("failing.txt");
    // Eight of these commands fail. The first start, modified, show, rules and list come before
    // the groups, which makes five; back, show nowhere and fire pump nothing come after the second
    // start, which makes three. The groups, the second start and stop succeed.
    std::ofstream(failing) << "language en\nstart\nmodified\nshow\nrules\nlist\n"
                              "groups\nstart\nback\nshow nowhere\nfire pump nothing\nstop\n";
    std::tie(code, text) = run(failing);
    // The exit code says only that something failed; the number is in the text.
    EXPECT_EQ(code, 1);
    EXPECT_NE(text.find("8 command(s) failed"), std::string::npos) << text;
    // Cuts out the answer to one request, searching from a given position. The closing quote in
    // the pattern keeps "show" from matching "show nowhere". A request that is not found gives an
    // empty string, which makes the RESULT checks fail.
    const auto answer_of = [&](const std::string& request, size_t from = 0) {
        const size_t at = text.find("<ANSWER REQUEST=\"" + request + "\"", from);
        return at == std::string::npos ? std::string() : text.substr(at, text.find("</ANSWER>", at) - at);
    };
    EXPECT_NE(answer_of("start").find("RESULT=\"FAUX\""), std::string::npos) << text;
    EXPECT_NE(answer_of("start").find("Model not complete."), std::string::npos) << text;
    // The script holds two start commands. Searching from the groups request skips the refused one
    // and finds the second.
    EXPECT_NE(answer_of("start", text.find("REQUEST=\"groups\"")).find("RESULT=\"VRAI\""), std::string::npos)
        << text;
    for (const char* request : {"back", "show nowhere", "fire pump nothing"}) {
        const std::string answer = answer_of(request);
        EXPECT_NE(answer.find("RESULT=\"FAUX\""), std::string::npos) << request << text;
        EXPECT_EQ(answer.find("Action completed"), std::string::npos) << request << text;
        // The first and the last error tag are the same one, so the answer holds a single message.
        EXPECT_EQ(answer.find("<ERROR>"), answer.rfind("<ERROR>")) << request << text;
    }
    // This file comes from the print command of the first script; the failing script prints
    // nothing.
    std::ifstream model(s.dir.file("model.tk"));
    std::string first;
    std::getline(model, first);
    EXPECT_EQ(first, "ORDRE_DES_ETAPES");
}

// Checks the target search, the search for an equal earlier state, and the handling of very long
// or absent names.
TEST(Session, TargetsEqualStatesAndBoundedNames)
{
    English english;
    PumpStudy study;
    Session s;
    EXPECT_FALSE(simulation_start_interactive());
    EXPECT_STREQ(l0_last_key(), msg::TLMSEQ_error_model_not_loaded);
    ASSERT_TRUE(s.start(study));
    EXPECT_TRUE(target_table.empty());
    EXPECT_TRUE(observation_table.dates.empty());
    EXPECT_TRUE(observation_table.records.empty());
    // Targets are numbered from 1, and 0 means that none was found.
    EXPECT_EQ(sequence().next_target(0, TARGET_ANY_KIND), 0u);
    EXPECT_EQ(sequence().find_equal_state(nullptr), nullptr);
    // Targets read the current state: the pump working, of kind 2 then 1.
    TLM_RUNTIME_MODEL* m = simulation_runtime_model();
    uint32_t working = 0;
    // Finds the number of the first expression that reads a boolean place, to use it as the target
    // condition. Expressions count from 1, so a working still at 0 means nothing was found.
    for (uint32_t n = 1; n <= m->expressions.count(); ++n)
        if (m->expressions.at(n).opcode == OPC_BOOLEAN_ACCESS &&
            m->expressions.at(n).op1.kind == OPERAND_PLACE) {
            working = n;
            break;
        }
    ASSERT_NE(working, 0u);
    target_table = {
        {0, working, TARGET_OBSERVED, 0}, {0, working, TARGET_STOP, 1}, {0, working, TARGET_STOP, 0}};
    EXPECT_EQ(sequence().next_target(0, TARGET_ANY_KIND), 1u);
    // Entry 1 is of another kind, and entry 2 wants an instantaneous state while the current one
    // is exponential, so the answer is 3.
    EXPECT_EQ(sequence().next_target(0, TARGET_STOP), 3u); // the filter of 1 wants an instantaneous state
    // The search begins after the given position, so starting from 1 passes over the only observed
    // target.
    EXPECT_EQ(sequence().next_target(1, TARGET_OBSERVED), 0u);
    // A path back to an equal state.
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "pump", nullptr, "fails"));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "pump", nullptr, "repaired"));
    EXPECT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    uint32_t position = 0;
    EXPECT_EQ(sequence().find_equal_state(&position), nullptr); // failures counts 1 now
    // The pump works again after the repair, so the condition holds in this new state as it did at
    // the start.
    EXPECT_EQ(sequence().next_target(0, TARGET_OBSERVED), 1u);
    // The table is global and would otherwise carry these targets into later simulations.
    target_table.clear();
    // Names from requests are cut by the catalogue's formatting.
    const std::string long_name(5000, 'n');
    s.clear();
    EXPECT_FALSE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, long_name.c_str(), nullptr, "x"));
    ASSERT_EQ(s.labels().size(), 1u);
    // A name of 5000 characters gives one message below 2000 characters: the text is shortened and
    // the request is still refused normally.
    EXPECT_LT(s.labels()[0].size(), 2000u);
    // Printing without a file name reports on the main catalogue.
    main_catalogue.answer_node = &s.answer;
    const uint32_t main_language = main_catalogue.language();
    main_catalogue.set_language(LANGUAGE_ENGLISH);
    s.clear();
    // A null file name is reported as a file that cannot be opened, with "null" printed in place
    // of the name.
    EXPECT_FALSE(simulation_print_model(nullptr));
    main_catalogue.answer_node = nullptr;
    main_catalogue.set_language(main_language);
    EXPECT_EQ(s.labels(), (std::vector<std::string>{"Can't open file null"}));
}

// Records a path of three firings, replays it from its steps, replays a damaged copy, then starts
// directly from the values reached.
TEST(Session, ReplayAndStartFromValues)
{
    PumpStudy study;
    Session s;
    ASSERT_TRUE(s.start(study));
    ASSERT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "pump", nullptr, "fails"));
    ASSERT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    ASSERT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "valve", nullptr, "sticks"));
    ASSERT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    ASSERT_TRUE(simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, "valve", nullptr, "jam"));
    ASSERT_TRUE(simulation_do_action(SIMULATION_ACTION::FIRE));
    // The values are taken before the replay, because replaying replaces the current state they
    // come from.
    ATTR_VALUES reached(*sequence().current_state);
    // The last step belongs to the current state and records no firing, so the path is the first
    // three of the four steps.
    std::vector<TLM_STEP> taken(sequence().steps.begin(), sequence().steps.end() - 1);
    // Zero means the whole path was replayed. Otherwise the result is the position, counted from
    // 1, of the entry that failed: damaging wrong[1] gives 2.
    EXPECT_EQ(sequence().replay(taken), 0);
    EXPECT_TRUE(sequence().current_state->same_own_part(reached));
    EXPECT_EQ(sequence().steps.size(), 4u);
    // A step naming a transition that is not due fails at its entry.
    std::vector<TLM_STEP> wrong = taken;
    wrong[1].fired.push_back({1, 1}); // the pump cannot fail again in the second state
    EXPECT_EQ(sequence().replay(wrong), 2);
    // The first state takes given values.
    EXPECT_TRUE(sequence().start_from_values(reached));
    EXPECT_EQ(sequence().current_state, sequence().first_state);
    EXPECT_TRUE(sequence().first_state->same_own_part(reached));
    EXPECT_EQ(sequence().steps.size(), 1u);
}

TEST(Session, StartLeavesAMarkedFirstStabilisationToTheSteps)
{
    PumpStudy study;
    // The pump starts out failed, so raise_alarm has something to do in the first stabilisation
    // and the alarm shows whether it has run. The change must come before the study is written.
    study.t.objects[0].attributes[study.working - 1].initial = study.boolean_const(false);
    Session s;
    const std::string file = s.dir.file("study.rir");
    ASSERT_TRUE(study.write(file));
    ASSERT_TRUE(simulation_load_model(file.c_str()));
    BLOCTAB<ZSTRING> all(4);
    ASSERT_TRUE(simulation_define_groups(all, false));
    // Marking the rule makes the start leave the first stabilisation undone. The mark is set on
    // the loaded model before the start, which would otherwise run the stage itself.
    simulation_runtime_model()->inter_rules[0].flags = 0x100;
    ASSERT_TRUE(simulation_start_interactive());
    auto& seq = static_cast<TLM_SEQUENCE_INT&>(sequence());
    auto* first = static_cast<TLM_STATE_INT*>(seq.current_state);
    // This value means that the stabilisation has not begun, unlike 0, which the same field holds
    // once no stage is left.
    EXPECT_EQ(first->stepping.stage, UINT32_MAX);
    const int32_t alarm = simulation_register_variable("pump", "alarm", true);
    EXPECT_FALSE(simulation_boolean_value(alarm)); // not stabilised yet
    ASSERT_TRUE(seq.advance(STEP_EACH_STAGE));
    // The first stabilisation works on the state in place: no new state is made, and the pointer
    // taken above stays valid for the checks that follow.
    EXPECT_EQ(seq.current_state, first);
    EXPECT_TRUE(simulation_boolean_value(alarm));
    EXPECT_EQ(first->stepping.stage, 0u);
    EXPECT_EQ(first->due.size(), 2u); // repair and stick
}
