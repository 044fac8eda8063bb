// The verification of rules reached through the control of their type: the
// group and step warnings, the parts of interaction rules with the scope of
// their GIVEN names, the number and laws of an occurrence rule's transitions
// and the mark of an occurrence rule that the verification of actions reads.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "level1/check/kb_verify.h"
#include "level1/check/object_control.h"
#include "level1/check/rule_verify.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_rule.h"
#include "tests/level1/rule_verify_fixture.h"

namespace {

using kbtest::count_of;

// The base fixture loads and controls texts. What this class adds is protection for a static
// switch of the occurrence rules and a short way to reach one rule of a type.
class RuleVerify : public kbtest::RuleVerification {
protected:
    void TearDown() override
    {
        // The switch is static, so it outlives the model and the test that set it. If it stayed
        // true, the table row that expects "must define two transitions at least" would depend on
        // the order in which the tests run.
        TLM1_OCCUR_RULE::single_instantaneous_transition = false;
        RuleVerification::TearDown();
    }

    // Both lookups are dereferenced without a check, so the type and the rule must already have
    // been read; call this only after a load that succeeded. The reference is to the rule held by
    // the type, so verifying or changing it changes the base itself.
    TLM1_OCCUR_RULE& occurrence(const char* type_name, const char* rule)
    {
        return *type(type_name)->occurrence_rules.find(id(rule));
    }
};

const char* const head = "CLASS c ;\n ATTRIBUTE a DOMAIN INTEGER ;\n";

// One row per check. The text controlled is declarations, then `head`, then rules, and both
// expected messages leave out the context line of the class, which the test puts in front itself.
struct MESSAGE_CASE {
    const char* what;
    const char* declarations; // of the base, before the class c
    const char* rules;        // the rules of the class c, after `head`
    bool failed;              // the control counts an error
    const char* english;      // the messages of the rule, from its context on
    const char* french;
};

const MESSAGE_CASE rule_cases[] = {
    {"an interaction rule without THEN", "", " INTERACTION r IF a = 1 ;\n", true,
     "kb.tk(3) : During the control of the interaction rule r,\n"
     "Error   : THEN is not defined in the interaction rule r.\n",
     "kb.tk(3) : Lors de la verification de la regle d'interaction r,\n"
     "Erreur  : La regle d'interaction r n'a pas defini de facette ALORS.\n"},
    {"a condition that is not boolean", "", " INTERACTION r IF a THEN a <-- 1 ;\n", true,
     "kb.tk(3) : During the control of the interaction rule r,\n"
     "Error   : The expression IF of r is not boolean. Resulted domain : INTEGER.\n",
     "kb.tk(3) : Lors de la verification de la regle d'interaction r,\n"
     "Erreur  : L'expression IF de r n'est pas booleenne. Domaine obtenu : INTEGER.\n"},
    {"an occurrence rule's condition that is not boolean", "",
     " OCCURRENCE o IF a MAY_OCCUR TRANSITION t DIST EXP ( 1.0 ) INDUCING a <-- 1 ;\n", true,
     "kb.tk(3) : During the control of the occurrence rule o,\n"
     "Error   : The expression IF of o is not boolean. Resulted domain : INTEGER.\n",
     "kb.tk(3) : Lors de la verification de la regle d'occurrence o,\n"
     "Erreur  : L'expression IF de o n'est pas booleenne. Domaine obtenu : INTEGER.\n"},
    {"an occurrence rule without transition", "", " OCCURRENCE o IF a = 1 ;\n", true,
     "kb.tk(3) : During the control of the occurrence rule o,\n"
     "Error   : No transition defined in the occurrence rule o.\n",
     "kb.tk(3) : Lors de la verification de la regle d'occurrence o,\n"
     "Erreur  : La regle d'occurrence o n'a pas defini de transition.\n"},
    {"a single instantaneous transition that may not occur", "",
     " OCCURRENCE o MAY_OCCUR TRANSITION t DIST INS ( 0.5 ) INDUCING a <-- 1 ;\n", true,
     "kb.tk(3) : During the control of the occurrence rule o,\n"
     "Error   : The rule o must define two transitions at least.\n",
     "kb.tk(3) : Lors de la verification de la regle d'occurrence o,\n"
     "Erreur  : La regle o doit definir deux transitions (au moins).\n"},
    {"two exponential transitions", "",
     " OCCURRENCE o MAY_OCCUR TRANSITION t DIST EXP ( 1.0 ) INDUCING a <-- 1\n"
     "   OR_ELSE TRANSITION u DIST EXP ( 2.0 ) INDUCING a <-- 2 ;\n",
     true,
     "kb.tk(3) : During the control of the occurrence rule o,\n"
     "Error   : The rule o can't define more than one transition.\n",
     "kb.tk(3) : Lors de la verification de la regle d'occurrence o,\n"
     "Erreur  : La regle o ne peut definir qu'une seule transition.\n"},
    {"a probability missing before the last transition", "",
     " OCCURRENCE o MAY_OCCUR TRANSITION t DIST INS ( 0.5 ) INDUCING a <-- 1\n"
     "   OR_ELSE TRANSITION u INDUCING a <-- 2 OR_ELSE TRANSITION v DIST INS ( 0.5 ) INDUCING a <-- 3 ;\n",
     true,
     "kb.tk(3) : During the control of the occurrence rule o,\n"
     "Error   : The transition u of the rule o hasn't defined a slot DIST.\n",
     "kb.tk(3) : Lors de la verification de la regle d'occurrence o,\n"
     "Erreur  : La transition u de la regle o n'a pas de facette LOI definie.\n"},
    {"a rule whose only transition has no law", "",
     " OCCURRENCE o MAY_OCCUR TRANSITION t INDUCING a <-- 1 ;\n", true,
     "kb.tk(3) : During the control of the occurrence rule o,\n"
     "Error   : The transition t of the rule o hasn't defined a slot DIST.\n",
     "kb.tk(3) : Lors de la verification de la regle d'occurrence o,\n"
     "Erreur  : La transition t de la regle o n'a pas de facette LOI definie.\n"},
    {"a transition whose law is not the rule's", "",
     " OCCURRENCE o MAY_OCCUR TRANSITION t DIST INS ( 0.5 ) INDUCING a <-- 1\n"
     "   OR_ELSE TRANSITION u DIST EXP ( 2.0 ) INDUCING a <-- 2 ;\n",
     true,
     "kb.tk(3) : During the control of the occurrence rule o,\n"
     "Error   : the distribution type of the transition u is not identical to the rule o one : 'EXP' for "
     "'INS'.\n",
     "kb.tk(3) : Lors de la verification de la regle d'occurrence o,\n"
     "Erreur  : La transition u n'a pas le meme type de loi que la regle o : 'EXP' au lieu de 'INS'.\n"},
    {"a rule without step once the base orders its steps", "STEPS_ORDER e ;\n",
     " INTERACTION r THEN a <-- 1 ;\n INTERACTION s STEP e THEN a <-- 2 ;\n", false,
     "kb.tk(4) : During the control of the interaction rule r,\n"
     "Warning : The rule r is not in a step scope.\n",
     "kb.tk(4) : Lors de la verification de la regle d'interaction r,\n"
     "Warning : La regle r n'appartient pas a une etape.\n"},
    {"a rule without group once another rule names one", "GROUP_NAMES g ;\n",
     " INTERACTION r GROUP g THEN a <-- 1 ;\n"
     " OCCURRENCE o MAY_OCCUR TRANSITION t DIST EXP ( 1.0 ) INDUCING a <-- 1 ;\n",
     false,
     "kb.tk(5) : During the control of the occurrence rule o,\n"
     "Warning : The rule o is not in a group scope.\n",
     "kb.tk(5) : Lors de la verification de la regle d'occurrence o,\n"
     "Warning : La regle o n'appartient pas a un groupe.\n"},
};

// Runs the table once per language and compares the complete text, so a message too many fails the
// test just as a missing one does.
TEST_F(RuleVerify, EachCheckReportsItsMessageInBothLanguages)
{
    for (const MESSAGE_CASE& c : rule_cases) {
        for (uint32_t language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
            SCOPED_TRACE(std::string(c.what) + (language == LANGUAGE_ENGLISH ? " (English)" : " (French)"));
            // A new model for each language and row: the class c is defined by every text, and
            // must not be met again from the round before.
            TLM1_MODEL model;
            const auto r = control_into(model, std::string(c.declarations) + head + c.rules, language);
            ASSERT_TRUE(r.loaded) << r.messages;
            // Only the presence of errors is compared, not their number. A warning must leave the
            // count at zero although it does produce text.
            EXPECT_EQ(r.errors != 0, c.failed);
            // Under the context of the class, on the line after the declarations.
            const std::string class_line =
                "kb.tk(" + std::to_string(1 + count_of(c.declarations, "\n")) + ") : ";
            // The class line is 1 plus the line ends of the declarations: 1 for an empty text, 2
            // for "STEPS_ORDER e ;" and its line end. The class context comes once, ahead of the
            // context of the rule, and equality also checks that order.
            EXPECT_EQ(r.messages,
                      class_line +
                          (language == LANGUAGE_ENGLISH ? "During the control of the class c,\n"
                                                        : "Lors de la verification du type c,\n") +
                          (language == LANGUAGE_ENGLISH ? c.english : c.french));
        }
    }
}

// The accepted counterparts of the refused instantaneous rules in the table. A lone transition
// passes when its probability is 1, written as an integer or as a real. Two transitions pass with
// 0.3 and 0.7, or with 0.3 and a last one without law, and only this last form sets the
// complement.
TEST_F(RuleVerify, ACertainSingleInstantaneousTransitionAndALastOneWithoutProbabilityAreAccepted)
{
    const struct {
        const char* transitions;
        uint8_t complement; // the last transition takes what the others leave
    } accepted[] = {
        {"TRANSITION t DIST INS ( 1 ) INDUCING a <-- 1", 0},
        {"TRANSITION t DIST INS ( 1.0 ) INDUCING a <-- 1", 0},
        {"TRANSITION t DIST INS ( 0.3 ) INDUCING a <-- 1 OR_ELSE TRANSITION u DIST INS ( 0.7 ) INDUCING a "
         "<-- 2",
         0},
        {"TRANSITION t DIST INS ( 0.3 ) INDUCING a <-- 1 OR_ELSE TRANSITION u INDUCING a <-- 2", 1},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.transitions);
        // Each text defines the class c and the rule o again, so each gets a model of its own.
        TLM1_MODEL model;
        const auto r = control_into(
            model, std::string(head) + " OCCURRENCE o MAY_OCCUR " + c.transitions + " ;\n", LANGUAGE_ENGLISH);
        ASSERT_TRUE(r.loaded) << r.messages;
        EXPECT_EQ(r.errors, 0u);
        EXPECT_EQ(r.messages, "");
        // The names are interned in the table of this local model, not in the fixture's, because a
        // symbol is only meaningful in the model whose types are searched.
        const TLM1_OCCUR_RULE& o =
            *model.types.find(model.names.intern("c"))->occurrence_rules.find(model.names.intern("o"));
        EXPECT_EQ(o.complement(), c.complement);
    }
}

TEST_F(RuleVerify, TheComplementIsClearedWhenTheRuleIsVerifiedAgain)
{
    // With 0.3 on t and no law on u, the first verification must set the complement. The second
    // one, further down, starts from that leftover value.
    ASSERT_TRUE(control(std::string(head) +
                            " OCCURRENCE o MAY_OCCUR TRANSITION t DIST INS ( 0.3 ) INDUCING a <-- 1"
                            " OR_ELSE TRANSITION u INDUCING a <-- 2 ;\n",
                        LANGUAGE_ENGLISH)
                    .loaded);
    TLM1_OCCUR_RULE& o = occurrence("c", "o");
    // Asserted, not just expected: if the mark were not 1 here, finding 0 at the end would prove
    // nothing about its being cleared.
    ASSERT_EQ(o.complement(), 1);
    // The last transition is given its probability: nothing is left to complete.
    o.transitions().element(2)->set_law(LAW_INSTANTANEOUS, kb.expressions.make_real_constant(0.7).index(),
                                        kb.names);
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    // The environment is new, so the class has to be entered before the rule is verified by hand;
    // the actions of the rule name the attribute a of c.
    enter_type(env, "c");
    EXPECT_EQ(verify(env, o), 0u);
    // Now t has 0.3 and u has 0.7, so no transition is left without probability. Verification has
    // to write the 0 itself; one that only ever set the mark would leave the old 1.
    EXPECT_EQ(o.complement(), 0);
    EXPECT_EQ(messages(), "");
}

// The same rule, with its lone probability of 0.5, is an error in the table above. Here only the
// static switch differs, and the rule gives neither error nor message.
TEST_F(RuleVerify, TheSingleInstantaneousSwitchLetsAnyProbabilityStandAlone)
{
    // Set before the control, since the verification that runs inside it is what has to see the
    // switch. TearDown puts it back.
    TLM1_OCCUR_RULE::single_instantaneous_transition = true;
    const auto r = control(std::string(head) +
                               " OCCURRENCE o MAY_OCCUR TRANSITION t DIST INS ( 0.5 ) INDUCING a <-- 1 ;\n",
                           LANGUAGE_ENGLISH);
    EXPECT_EQ(r.errors, 0u);
    EXPECT_EQ(r.messages, "");
}

TEST_F(RuleVerify, TheNamesAGivenPartBindsLastUntilTheEndOfItsRule)
{
    // Both rules use x, but only r binds it, and r comes first. If the binding outlived its rule,
    // s would find x and the text would give no error.
    const auto r =
        control(std::string(head) + " INTERACTION r GIVEN x AN OBJECT OF_CLASS c THEN a OF x <-- 1 ;\n"
                                    " INTERACTION s THEN a OF x <-- 2 ;\n",
                LANGUAGE_ENGLISH);
    ASSERT_TRUE(r.loaded) << r.messages;
    // Only the rule without the GIVEN part fails to find x.
    EXPECT_EQ(count_of(r.messages, "During the control of the interaction rule r,"), 0u) << r.messages;
    // Tested as "some" and not as an exact count, since what matters is that s is reported, not
    // how many messages an unknown name gives.
    EXPECT_NE(count_of(r.messages, "During the control of the interaction rule s,"), 0u) << r.messages;
    EXPECT_NE(r.errors, 0u);

    // The environment is given back as it was, the level kept in the rule.
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    enter_type(env, "c");
    // An outer name and a further level give the environment a state of its own before the rule is
    // verified. On an untouched environment, a verification that simply reset everything could
    // pass for one that restores it.
    env.declare_name(id("outer"));
    env.next_level();
    const uint32_t level = env.level;
    const uint32_t bindings = env.binding_count();
    TLM1_INTER_RULE& rule = *type("c")->interaction_rules.find(id("r"));
    EXPECT_EQ(verify(env, rule), 0u) << messages();
    // The rule keeps the level it was entered at, which is the level its own names have to be
    // taken back to.
    EXPECT_EQ(rule.saved_level(), level);
    EXPECT_EQ(env.level, level);
    EXPECT_EQ(env.binding_count(), bindings);
    // The count alone could hide an exchange of one binding for another. The name on top shows
    // that x has gone and that the caller's binding is the one that stayed.
    EXPECT_EQ(env.top_binding()->name, id("outer"));
}

// The effect e is assigned in both rules in the same way, so a difference in the messages can only
// come from the kind of rule.
TEST_F(RuleVerify, AnOccurrenceRuleMarksTheEnvironmentWhileItsActionsAreVerified)
{
    // An assignment of an effect is reported inside an occurrence rule only.
    const auto r = control("CLASS c ;\n EFFECT e ;\n ATTRIBUTE a DOMAIN INTEGER ;\n"
                           " INTERACTION r THEN e <-- TRUE ;\n"
                           " OCCURRENCE o MAY_OCCUR TRANSITION t DIST EXP ( 1.0 ) INDUCING e <-- TRUE ;\n",
                           LANGUAGE_ENGLISH);
    ASSERT_TRUE(r.loaded) << r.messages;
    // Exactly one message for two assignments: the one in the interaction rule r stays silent.
    EXPECT_EQ(count_of(r.messages, "reinitialised attribute"), 1u) << r.messages;
    // The order shows the nesting of the contexts: the occurrence rule, then its transition, then
    // the message itself. It also ties the single message to o and not to r.
    expect_in_order(r.messages, {"During the control of the occurrence rule o,",
                                 "During the control of the transition t,", "reinitialised attribute"});

    // The mark is given back as the caller had it.
    TLM1_OCCUR_RULE& o = occurrence("c", "o");
    // Both start values are needed. A verification that always left 0 would pass with the first,
    // and one that always left 1 would pass with the second.
    for (uint8_t before : {0, 1}) {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        enter_type(env, "c");
        env.in_occurrence_rule = before;
        // The result is not used: only the mark after the call is of interest in this loop.
        verify(env, o);
        EXPECT_EQ(env.in_occurrence_rule, before);
    }
    // Reads off what the repeated verifications reported, which is not under test here.
    messages();
}

// The attribute b is declared in the heir h and not in p, where the rule is written. The same rule
// must therefore fail in the one and pass in the other, which holds only if it is verified in the
// scope of each type.
TEST_F(RuleVerify, AnInheritedRuleIsVerifiedInTheHeir)
{
    // The heir's own attribute is what the inherited rule assigns.
    const auto r = control("CLASS p ;\n INTERACTION r THEN b <-- 1 ;\n"
                           "CLASS h KIND_OF p ;\n ATTRIBUTE b DOMAIN INTEGER ;\n",
                           LANGUAGE_ENGLISH);
    // Loading succeeds even though p fails afterwards: the unknown b is found by the control, not
    // by the reading.
    ASSERT_TRUE(r.loaded) << r.messages;
    EXPECT_EQ(type("h")->state, TYPE_CONTROLLED) << r.messages;
    EXPECT_EQ(type("p")->state, TYPE_FAILED) << r.messages;
}

// A part verified from the node it was read as, into a verified stage of
// its own: the read node stays; where it names variables, the verified one
// differs (the names resolved into accesses).
void expect_verified(const DEFERRED_EXPRESSION& part, const char* what, bool names_variables = true)
{
    SCOPED_TRACE(what);
    // A stage that holds no node is 0, so these two lines say that the part was both read and
    // verified.
    EXPECT_NE(part.read, 0u);
    EXPECT_NE(part.verified, 0u);
    // A part made of constants, such as the 1 of EXP ( 1 ), has no name to resolve, so its
    // verified node is not required to differ from the one read.
    if (names_variables) {
        EXPECT_NE(part.verified, part.read);
    }
    // Verification fills its own stage and leaves the later one empty.
    EXPECT_EQ(part.resolved, 0u);
}

// Covers the seven deferred parts of the two kinds of rules at once: they are verified by the
// load, verified again by hand, and then one of them is replaced.
TEST_F(RuleVerify, EachPartKeepsTheNodeItWasReadAsAndItsVerifiedNode)
{
    const auto r =
        control(std::string(head) +
                    " INTERACTION r GIVEN x AN OBJECT OF_CLASS c IF a OF x = 1"
                    " THEN a <-- 2 ELSE a <-- 3 ;\n"
                    " OCCURRENCE o IF a = 2 MAY_OCCUR TRANSITION t DIST EXP ( 1 ) INDUCING a <-- 1 ;\n",
                LANGUAGE_ENGLISH);
    ASSERT_TRUE(r.loaded) << r.messages;
    ASSERT_EQ(r.errors, 0u) << r.messages;
    TLM1_INTER_RULE& rule = *type("c")->interaction_rules.find(id("r"));
    TLM1_OCCUR_RULE& o = occurrence("c", "o");
    // Elements are numbered from 1, so this is the first and only transition, t.
    const TLM1_TRANSITION& t = *o.transitions().element(1);
    // This array and `what` below run in parallel; a part added to one needs its label at the same
    // place in the other.
    const DEFERRED_EXPRESSION* parts[] = {
        &rule.given_stages(),  &rule.condition_stages(),  &rule.then_stages(), &rule.else_stages(),
        &o.condition_stages(), &t.law_parameter_stages(), &t.action_stages()};
    const char* what[] = {"GIVEN", "IF", "THEN", "ELSE", "occurrence IF", "DIST", "INDUCING"};
    std::vector<DEFERRED_EXPRESSION> first;
    for (size_t i = 0; i < std::size(parts); ++i) {
        expect_verified(*parts[i], what[i],
                        parts[i] != &rule.given_stages() && parts[i] != &t.law_parameter_stages());
        // A copy of the stages as they stand now. The pointers in `parts` lead to the live rules,
        // so without the copy the later comparison would set each part against itself.
        first.push_back(*parts[i]);
    }
    // The plain accessors give the node as read, even after verification. Code that wants the
    // verified one has to go through the stages.
    EXPECT_EQ(rule.condition(), rule.condition_stages().read);
    EXPECT_EQ(t.law_parameter(), t.law_parameter_stages().read);

    // Verified again (as a second verification of the base does), the rules
    // start from the nodes read: no error, the same stages.
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    enter_type(env, "c");
    EXPECT_EQ(verify(env, rule), 0u);
    EXPECT_EQ(verify(env, o), 0u);
    EXPECT_EQ(messages(), "");
    // Had the second pass started from the verified nodes, it would have resolved accesses that
    // were resolved already. Equal stages show that it began again from the nodes read.
    for (size_t i = 0; i < std::size(parts); ++i)
        EXPECT_EQ(*parts[i], first[i]) << what[i];

    // A part given anew is a part read, with no verified stage.
    const uint32_t other = kb.expressions.true_node().index();
    // The rule has a verified condition at this point, so the setter has an old stage to clear. If
    // it kept it, the rule would go on with the verified form of a condition it no longer has.
    rule.set_condition(other, kb.names);
    messages();
    EXPECT_EQ(rule.condition_stages(), (DEFERRED_EXPRESSION{other, 0, 0}));
}

TEST_F(RuleVerify, TheInheritedRulesOfAnObjectTakeTheVerificationOfItsType)
{
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    // Only loaded, not controlled: the object below has to be added while the rules of c are still
    // unverified.
    ASSERT_TRUE(load(std::string(head) +
                     " INTERACTION r IF a = 1 THEN a <-- 2 ;\n"
                     " OCCURRENCE o MAY_OCCUR TRANSITION t DIST INS ( 0.3 ) INDUCING a <-- 1"
                     " OR_ELSE TRANSITION u INDUCING a <-- 2 ;\n"))
        << messages();
    // An ordinary object: its rules come from its type when it is built,
    // before the type verifies them, and its control leaves them to the type.
    kb.objects.add(TLM1_OBJECT(FILE_READ_ELT(id("kb.tk"), 9), id("x"), id("c"), false));
    ASSERT_TRUE(verify_knowledge_base(kb)) << messages();
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    // The leading :: is required. The fixture has a member named control, which would otherwise
    // hide the function that controls an object.
    EXPECT_EQ(::control(env, *object("x")), 0u);
    EXPECT_EQ(messages(), "");

    const TLM1_OBJECT& x = *object("x");
    const TLM1_INTER_RULE& mine = *x.interaction_rules.find(id("r"));
    const TLM1_INTER_RULE& types = *type("c")->interaction_rules.find(id("r"));
    // A non-zero origin tells that the rule came to the object by inheritance, and it is such
    // rules whose control is left to the type.
    EXPECT_NE(mine.origin, 0u);
    expect_verified(mine.condition_stages(), "IF");
    // The nodes must be the same ones as in the type, not merely equivalent: the object takes over
    // the result and does not verify its own copy.
    EXPECT_EQ(mine.condition_stages(), types.condition_stages());
    EXPECT_EQ(mine.then_stages(), types.then_stages());

    const TLM1_OCCUR_RULE& o = *x.occurrence_rules.find(id("o"));
    // The complement is worked out by the verification too, so it has to reach the object with the
    // stages. Here u has no law and takes what the 0.3 of t leaves.
    EXPECT_EQ(o.complement(), 1);
    for (uint32_t p = 1; p <= 2; ++p)
        EXPECT_EQ(o.transitions().element(p)->action_stages(),
                  occurrence("c", "o").transitions().element(p)->action_stages());
    // The law parameter is the constant 0.3, so its verified node may be the one read.
    expect_verified(o.transitions().element(1)->law_parameter_stages(), "DIST", false);
}

} // namespace
