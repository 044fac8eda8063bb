// The instantiation of the rules of an object: the parts of each copy
// resolved from their verified nodes, with and without folding of
// constants; the copies an interaction rule gives; the occurrence rules with
// their complement, their failure and repair transitions and the checks of
// their law parameters.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "level1/inst/rule_instantiation.h"
#include "tests/level1/rule_inst_fixture.h"

namespace {

using kbtest::count_of;

// Adds nothing to the shared fixture; the separate name gives these tests a suite of their own.
class RuleInst : public kbtest::RuleInstantiation {};

// Class c is left open at the end: each test appends its own rules to it and then declares the
// object x that carries them.
const char* const base_head = "CLASS c ;\n"
                              " ATTRIBUTE a DOMAIN INTEGER ;\n"
                              " FAILURE fa ;\n"
                              " FAILURE fb ;\n";

// With folding, 1 = 1 drops both the condition and the ELSE part, while 1 = 2 moves the ELSE
// action into THEN under the condition NOT FALSE. A false condition without ELSE gives no copy at
// all. Without folding the comparisons stay as written, but a literal FALSE and a missing
// condition are decided all the same.
TEST_F(RuleInst, TheConditionDecidesWhichPartsACopyKeeps)
{
    ASSERT_TRUE(verify_base(std::string(base_head) +
                            " INTERACTION known_true IF 1 = 1 THEN a <-- 2 ELSE a <-- 3 ;\n"
                            " INTERACTION known_false IF 1 = 2 THEN a <-- 2 ELSE a <-- 3 ;\n"
                            " INTERACTION only_then IF 1 = 2 THEN a <-- 2 ;\n"
                            " INTERACTION literal_false IF FALSE THEN a <-- 2 ELSE a <-- 3 ;\n"
                            " INTERACTION unconditional THEN a <-- 2 ELSE a <-- 3 ;\n"
                            "SYSTEM_OBJECT x IS_A c ;\n"))
        << messages();
    // Takes what the verification wrote, so that the comparisons below see only the messages of
    // the instantiation. The call in the assertion above does not do this, as it runs only when
    // the assertion fails.
    messages();
    const struct {
        const char* rule;
        bool fold;
        const char* text; // of the instantiated copy; empty: not added
    } cases[] = {
        {"known_true", true, "\t  known_true\n\t\tTHEN a OF x <-- 2;\n"},
        {"known_true", false,
         "\t  known_true\n\t\tIF 1 = 1\n\t\tTHEN a OF x <-- 2\n\t\tELSE a OF x <-- 3;\n"},
        {"known_false", true, "\t  known_false\n\t\tIF NOT FALSE\n\t\tTHEN a OF x <-- 3;\n"},
        {"known_false", false,
         "\t  known_false\n\t\tIF 1 = 2\n\t\tTHEN a OF x <-- 2\n\t\tELSE a OF x <-- 3;\n"},
        {"only_then", true, ""},
        {"literal_false", false, "\t  literal_false\n\t\tIF NOT FALSE\n\t\tTHEN a OF x <-- 3;\n"},
        {"unconditional", false, "\t  unconditional\n\t\tTHEN a OF x <-- 2;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + (c.fold ? " (folded)" : ""));
        TLM0_INST_ENVIRONNEMENT& e = enter("x", c.fold);
        TLM1_INTER_RULE& rule = inter_rule("x", c.rule);
        // Taken before the call, to have the stages of the verified rule to compare with
        // afterwards.
        const TLM1_INTER_RULE before(rule);
        TLM1_INTER_RULE_TAB target;
        EXPECT_EQ(instantiate(e, rule, target), 0u);
        EXPECT_EQ(messages(), "");
        // An empty text stands for a rule that leaves the target table empty, which is still a
        // success with no error and no message.
        if (c.text[0] == '\0') {
            EXPECT_EQ(target.nb_cur(), 0u);
        } else {
            ASSERT_EQ(target.nb_cur(), 1u);
            EXPECT_EQ(text_of(*target.element(1)), c.text);
        }
        // The rule itself is left as it was verified, and so is the environment.
        EXPECT_EQ(rule.condition_stages(), before.condition_stages());
        EXPECT_EQ(rule.then_stages(), before.then_stages());
        EXPECT_EQ(rule.else_stages(), before.else_stages());
        // Whatever levels and values the instantiation added must be gone again: the level is back
        // to the one the rule saved, and no value is left beyond the bindings.
        EXPECT_EQ(e.level, rule.saved_level());
        EXPECT_EQ(e.values.nb_cur(), e.binding_count());
    }
}

// In split the last transition gives no law, so it gets the instantaneous one with what the others
// leave: 1 - (0.5 + 0.3) = 0.2. Folding reduces this to the number; without it the formula stays,
// with the later probability first. The rule never loses its only transition when 1 = 2 is folded,
// and keeps it otherwise.
TEST_F(RuleInst, AnOccurrenceRuleCompletesItsLastProbabilityAndDropsATransitionsNeverFired)
{
    ASSERT_TRUE(
        verify_base(std::string(base_head) +
                    " OCCURRENCE split MAY_OCCUR TRANSITION t DIST INS ( 0.3 ) INDUCING a <-- 1"
                    " OR_ELSE TRANSITION u DIST INS ( 0.5 ) INDUCING a <-- 2"
                    " OR_ELSE TRANSITION v INDUCING a <-- 3 ;\n"
                    " OCCURRENCE never IF 1 = 2 MAY_OCCUR TRANSITION w DIST EXP ( 0.1 ) INDUCING a <-- 1 ;\n"
                    "SYSTEM_OBJECT x IS_A c ;\n"))
        << messages();
    messages();
    const struct {
        const char* rule;
        bool fold;
        uint32_t transitions; // left after instantiation
        const char* last;     // probability of the last transition
    } cases[] = {
        {"split", true, 3, "0.2"},
        {"split", false, 3, "1 - (0.5 + 0.3)"},
        {"never", true, 0, ""},
        {"never", false, 1, "0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + (c.fold ? " (folded)" : ""));
        TLM0_INST_ENVIRONNEMENT& e = enter("x", c.fold);
        // An occurrence rule is instantiated in place, unlike an interaction rule, which fills a
        // target table. Working on a copy keeps the verified rule usable for the next case.
        TLM1_OCCUR_RULE copy(occur_rule("x", c.rule));
        EXPECT_EQ(instantiate(e, copy), 0u);
        EXPECT_EQ(messages(), "");
        ASSERT_EQ(copy.transitions().nb_cur(), c.transitions);
        // Elements are numbered from 1, so a rule left without transitions has no last one to look
        // at.
        if (c.transitions == 0)
            continue;
        const TLM1_TRANSITION& last = *copy.transitions().element(c.transitions);
        EXPECT_EQ(source(last.law_parameter_stages().resolved), c.last);
        // The rule never uses EXP, whose code is 2; the last transition of split must be
        // instantaneous although it names no law.
        EXPECT_EQ(last.law_code(), c.rule == std::string("never") ? 2u : LAW_INSTANTANEOUS);
    }
}

// A failure adds the test that its variable is still FALSE and an assignment to TRUE; a repair
// adds the test that a variable is TRUE and assignments to FALSE. The added test stands before the
// rule's own condition, or alone when the rule has none.
TEST_F(RuleInst, FailuresAndRepairsAddTheirTestsToTheConditionAndTheirAssignmentsToTheAction)
{
    ASSERT_TRUE(verify_base(std::string(base_head) +
                            " OCCURRENCE breaks IF a = 1 MAY_OCCUR FAULT fa DIST EXP ( 0.01 ) ;\n"
                            " OCCURRENCE unavailable MAY_OCCUR UNAVAILABILITY fb DIST INS ( 0.1 )"
                            " OR_ELSE TRANSITION ok INDUCING a <-- 0 ;\n"
                            " OCCURRENCE fixes IF a = 1 MAY_OCCUR REPAIR r REPAIRS fa fb DIST EXP ( 0.1 )"
                            " INDUCING a <-- 2 ;\n"
                            " OCCURRENCE other MAY_OCCUR FAULT leak DIST EXP ( 0.01 ) INDUCING a <-- 4 ;\n"
                            " OCCURRENCE silent MAY_OCCUR TRANSITION quiet DIST EXP ( 1.0 ) ;\n"
                            "SYSTEM_OBJECT x IS_A c ;\n"))
        << messages();
    messages();
    {
        // A transition left without action is a warning; it stays.
        TLM0_INST_ENVIRONNEMENT& e = enter("x", false);
        TLM1_OCCUR_RULE copy(occur_rule("x", "silent"));
        // The warning is written but not counted, so the result is still 0 errors.
        EXPECT_EQ(instantiate(e, copy), 0u);
        EXPECT_EQ(messages(),
                  "During the instanciation of the occurrence rule silent,\n"
                  "During the instanciation of the transition quiet,\n"
                  "Warning : The slot INDUCING is empty after instantiation for the transition quiet.\n");
        EXPECT_EQ(copy.transitions().nb_cur(), 1u);
    }
    // In fixes, the tests of the two repaired failures are joined by OR, so one present failure is
    // enough, yet both variables are reset. They come out as fb then fa, the reverse of the order
    // in REPAIRS. In unavailable, UNAVAILABILITY gives the same kind of transition as FAULT.
    const struct {
        const char* rule;
        const char* condition;
        const char* action;   // of the first transition
        TRANSITION_KIND kind; // of the first transition
    } cases[] = {
        {"breaks", "(fa OF x = FALSE) AND (a OF x = 1)", "fa OF x <-- TRUE", TRANSITION_FAILURE},
        {"unavailable", "fb OF x = FALSE", "fb OF x <-- TRUE", TRANSITION_FAILURE},
        {"fixes", "((fb OF x = TRUE) OR (fa OF x = TRUE)) AND (a OF x = 1)",
         "fb OF x <-- FALSE,\nfa OF x <-- FALSE,\na OF x <-- 2", TRANSITION_REPAIR},
        // A failure transition that names no failure variable changes nothing.
        {"other", "", "a OF x <-- 4", TRANSITION_FAILURE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        TLM0_INST_ENVIRONNEMENT& e = enter("x", false);
        TLM1_OCCUR_RULE copy(occur_rule("x", c.rule));
        EXPECT_EQ(instantiate(e, copy), 0u);
        EXPECT_EQ(messages(), "");
        EXPECT_EQ(source(copy.condition_stages().resolved), c.condition);
        // Only the first transition is compared; unavailable has a second one, ok, which is not
        // looked at here.
        const TLM1_TRANSITION& first = *copy.transitions().element(1);
        EXPECT_EQ(source(first.action_stages().resolved), c.action);
        EXPECT_EQ(first.kind(), c.kind);
    }
    // The repairs come first, as one action, then the transition's own.
    TLM0_INST_ENVIRONNEMENT& e = enter("x", false);
    TLM1_OCCUR_RULE copy(occur_rule("x", "fixes"));
    instantiate(e, copy);
    // The printed text of the whole action is the same however its assignments are grouped, so the
    // grouping is checked on the operands of the expression node.
    const TLM1_EXPRESSION action =
        kb.expressions.node(copy.transitions().element(1)->action_stages().resolved);
    EXPECT_EQ(source(action.operand1().index()), "fb OF x <-- FALSE,\nfa OF x <-- FALSE");
    EXPECT_EQ(source(action.operand2().index()), "a OF x <-- 2");
}

// The number that opens a range message is the position of the parameter: WEI with 4 is refused at
// position 1, and WEI with -1.0 at position 2. The message for EXP gives no position. Each refused
// law must count as exactly one error in both languages.
TEST_F(RuleInst, LawParametersAreCheckedOnceTheirValuesAreKnown)
{
    const struct {
        const char* law;
        const char* english; // empty: accepted
        const char* french;
    } cases[] = {
        {"INS ( 1.5 )", "1 must be within [0,1]. Resulted value : 1.5",
         "1 est hors de l'intervalle [0 ; 1] : 1.5"},
        {"INS ( 0.5 )", "", ""},
        {"EXP ( -0.5 )", "The distribution parameter value is negative : -0.5.",
         "La valeur de loi est negative : -0.5"},
        // An integer bound is printed as the number it is.
        {"WEI ( 4 , 1.0 , 1.0 , 1.0 )", "1 must be within [1,3]. Resulted value : 4",
         "1 est hors de l'intervalle [1 ; 3] : 4"},
        {"WEI ( 2 , -1.0 , 1.0 , 1.0 )", "2 is negative : -1.", "2 est negatif : -1"},
        {"GAMMA ( 3 , 1.0 , 1.0 , 1.0 )", "1 must be within [1,2]. Resulted value : 3",
         "1 est hors de l'intervalle [1 ; 2] : 3"},
        // A value known only in a simulation is not checked.
        {"EXP ( b - 10.0 )", "", ""},
    };
    // Builds one rule per case, o0, o1 and so on, so that the index of a case leads to its rule.
    // An INS case also gets a second transition without a law, which takes the complement: for 0.5
    // that is 1 - 0.5 = 0.5.
    std::string text = "CLASS d ;\n ATTRIBUTE a DOMAIN INTEGER ;\n ATTRIBUTE b DOMAIN REAL ;\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += " OCCURRENCE o" + std::to_string(i) + " MAY_OCCUR TRANSITION t" + std::to_string(i) +
                " DIST " + cases[i].law + " INDUCING a <-- 1" +
                (std::string(cases[i].law).starts_with("INS")
                     ? " OR_ELSE TRANSITION z" + std::to_string(i) + " INDUCING a <-- 2"
                     : "") +
                " ;\n";
    ASSERT_TRUE(verify_base(text + "SYSTEM_OBJECT y IS_A d ;\n")) << messages();
    messages();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.law);
        for (uint32_t language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
            set_languages(LANGUAGE_ENGLISH, language);
            // Folding is on, so that a parameter such as -0.5 is reduced to a value that can be
            // checked; b - 10.0 depends on an attribute and stays an expression.
            TLM0_INST_ENVIRONNEMENT& e = enter("y", true);
            // Copied again for each language, so that the second pass starts from the verified
            // parameters and not from an already instantiated rule.
            TLM1_OCCUR_RULE copy(occur_rule("y", ("o" + std::to_string(i)).c_str()));
            const uint32_t errors = instantiate(e, copy);
            const std::string out = messages();
            const char* expected = language == LANGUAGE_ENGLISH ? c.english : c.french;
            EXPECT_EQ(errors, expected[0] != '\0' ? 1u : 0u) << out;
            // The expected text is searched for, since the output may hold other lines around it;
            // an accepted law must write nothing at all.
            if (expected[0] != '\0')
                EXPECT_EQ(count_of(out, expected), 1u) << out;
            else
                EXPECT_EQ(out, "");
        }
    }
}

// The names y and z each run over the objects p and q of class d, which gives 2 x 2 = 4 copies,
// including those where both names stand for the same object.
TEST_F(RuleInst, AGivenPartGivesOneNamedCopyPerCombination)
{
    ASSERT_TRUE(verify_base("CLASS d ;\n ATTRIBUTE v DOMAIN INTEGER ;\n"
                            "CLASS c ;\n ATTRIBUTE a DOMAIN INTEGER ;\n"
                            " INTERACTION pairs GIVEN y AN OBJECT OF_CLASS d AND z AN OBJECT OF_CLASS d"
                            " IF v OF y < v OF z THEN a <-- v OF y ;\n"
                            " INTERACTION none GIVEN y AN OBJECT OF_CLASS c AND z AN OBJECT OF_CLASS d"
                            " THEN a <-- v OF z ;\n"
                            "SYSTEM_OBJECT p IS_A d ;\nSYSTEM_OBJECT q IS_A d ;\nSYSTEM_OBJECT x IS_A c ;\n"))
        << messages();
    messages();
    // The number in a copy's name comes from a counter shared by all rules. It is reset here so
    // that the names start at xx1 whatever ran before.
    TLM1_RULE::reset_unique_names();
    // Without folding the condition of each copy is kept as written, so the text shows which
    // objects were put in for y and z.
    TLM0_INST_ENVIRONNEMENT& e = enter("x", false);
    TLM1_INTER_RULE_TAB target;
    EXPECT_EQ(instantiate(e, inter_rule("x", "pairs"), target), 0u);
    EXPECT_EQ(messages(), "");
    // The last name varies fastest; each copy has a name of its own and no
    // GIVEN part.
    std::string texts;
    for (uint32_t i = 1; i <= target.nb_cur(); ++i)
        texts += text_of(*target.element(i));
    EXPECT_EQ(texts, "\t  pairs_xx1\n\t\tIF v OF p < v OF p\n\t\tTHEN a OF x <-- v OF p;\n"
                     "\t  pairs_xx2\n\t\tIF v OF p < v OF q\n\t\tTHEN a OF x <-- v OF p;\n"
                     "\t  pairs_xx3\n\t\tIF v OF q < v OF p\n\t\tTHEN a OF x <-- v OF q;\n"
                     "\t  pairs_xx4\n\t\tIF v OF q < v OF q\n\t\tTHEN a OF x <-- v OF q;\n");
    // The values bound to y and z must be removed once the last combination is done.
    EXPECT_EQ(e.values.nb_cur(), e.binding_count());

    // Combinations go on from the counter; two names over two and one
    // objects give two copies.
    TLM1_INTER_RULE_TAB more;
    // Only x is of class c, so y has one choice and z has two: 1 x 2 = 2 copies. The four copies
    // of pairs used the numbers 1 to 4, so these get 5 and 6.
    EXPECT_EQ(instantiate(e, inter_rule("x", "none"), more), 0u);
    ASSERT_EQ(more.nb_cur(), 2u);
    EXPECT_EQ(text(more.element(1)->name_id()), std::string("none_xx5"));
    EXPECT_EQ(text(more.element(2)->name_id()), std::string("none_xx6"));
}

} // namespace
