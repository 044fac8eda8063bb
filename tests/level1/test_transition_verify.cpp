// The verification of transitions within their occurrence rule, reached
// through the control of their type: the INDUCING part each kind needs, the
// failures named by failure, unavailability and repair transitions, and the
// law parameters checked against the domains of their law.
#include <gtest/gtest.h>

#include <string>

#include "tests/level1/rule_verify_fixture.h"

namespace {

using kbtest::count_of;

// Checks what the control of a type reports about the transitions in its occurrence rules. Each
// test joins a class text and a rule, has the fixture load and control it, and then compares the
// error count and the messages. Loading must succeed first, because the faults planted here are
// found by the control and not by the reading. Warnings appear in the messages without adding to
// the errors, so the two are checked separately.
class TransitionVerify : public kbtest::RuleVerification {};

// A class with a failure f and an attribute a; the rule o holds the
// transition, whose messages follow the contexts of the rule and the
// transition, both on line 3.
const char* const head = "CLASS c ;\n FAILURE f ;\n ATTRIBUTE a DOMAIN INTEGER ;\n";

// A row with failed false may still expect a message: it is then a warning, and the error count
// must stay 0.
struct TRANSITION_CASE {
    const char* what;
    const char* transition; // after "OCCURRENCE o MAY_OCCUR "
    bool failed;
    const char* english; // the message after the transition's context; "" for none
    const char* french;
};

// The rows use the f and a declared in head. Since f is a failure, FAULT f needs no INDUCING part,
// while FAULT a gets the warning unless it has one. A law that takes pairs has its count rounded
// up to a full pair: POINT with 3 parameters asks for 4, and ERL with 4 is accepted as two pairs.
// The accented letter in the French texts is the single byte \xe8, so these messages are not
// UTF-8.
const TRANSITION_CASE transition_cases[] = {
    {"a plain transition without INDUCING", "TRANSITION t DIST EXP ( 1.0 )", false,
     "Warning : The slot INDUCING is not defined for the transition t.\n",
     "Warning : Facette PROVOQUE absente pour transition t\n"},
    {"a plain transition with INDUCING", "TRANSITION t DIST EXP ( 1.0 ) INDUCING a <-- 1", false, "", ""},
    {"a failure transition of a failure", "FAULT f DIST EXP ( 1.0 )", false, "", ""},
    {"a failure transition of an attribute", "FAULT a DIST EXP ( 1.0 )", false,
     "Warning : The slot INDUCING is not defined for the transition a.\n",
     "Warning : Facette PROVOQUE absente pour transition a\n"},
    {"a failure transition of an attribute, with INDUCING", "FAULT a DIST EXP ( 1.0 ) INDUCING a <-- 1",
     false, "", ""},
    {"an unavailability with a timed law", "UNAVAILABILITY f DIST EXP ( 1.0 )", true,
     "Error   : The distribution type of the transition UNAVAILIBILITY f is not INS.\n",
     "Erreur  : Le type de loi de la transition INDISPONIBILITE f n'est pas instantane\n"},
    {"an instantaneous unavailability", "UNAVAILABILITY f DIST INS ( 1 )", false, "", ""},
    {"an unavailability of an attribute", "UNAVAILABILITY a DIST INS ( 1 )", false,
     "Warning : The slot INDUCING is not defined for the transition a.\n",
     "Warning : Facette PROVOQUE absente pour transition a\n"},
    {"a repair of a failure", "REPAIR r REPAIRS f DIST EXP ( 1.0 )", false, "", ""},
    {"a repair of something else", "REPAIR r REPAIRS f a DIST EXP ( 1.0 )", true,
     "Error   : a is not a failure for the transition r.\n",
     "Erreur  : a n'est pas une panne pour la transition r\n"},
    {"a repair without repaired failure or INDUCING", "REPAIR r DIST EXP ( 1.0 )", false,
     "Warning : The slot INDUCING is not defined for the transition r.\n",
     "Warning : Facette PROVOQUE absente pour transition r\n"},
    {"a repair with INDUCING only", "REPAIR r DIST EXP ( 1.0 ) INDUCING a <-- 0", false, "", ""},
    {"a law given too many parameters", "FAULT f DIST EXP ( 1.0 , 2.0 )", true,
     "Error   : the expression DIST of f has too many parameters : 2 instead of 1.\n",
     "Erreur  : L'expression DIST de f a trop de param\xe8"
     "tres : 2 au lieu de 1 attendus.\n"},
    {"pairs of parameters one short", "FAULT f DIST POINT ( 1.0 , 2.0 , 3.0 )", true,
     "Error   : the expression DIST of f has not enought parameters : 3 instead of 4.\n",
     "Erreur  : L'expression DIST de f n'a pas assez de param\xe8"
     "tres : 3 au lieu de 4 attendus.\n"},
    {"repeated pairs of parameters", "FAULT f DIST ERL ( 1.0 , 2 , 3.0 , 4 )", false, "", ""},
    {"an integer given as a real", "FAULT f DIST EXP ( 1 )", false, "", ""},
};

TEST_F(TransitionVerify, EachKindChecksWhatItNeedsInBothLanguages)
{
    for (const TRANSITION_CASE& c : transition_cases) {
        for (uint32_t language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
            const bool english = language == LANGUAGE_ENGLISH;
            SCOPED_TRACE(std::string(c.what) + (english ? " (English)" : " (French)"));
            // A new model for each row and language keeps the class c of one pass out of the next.
            TLM1_MODEL model;
            const auto r = control_into(
                model, std::string(head) + " OCCURRENCE o MAY_OCCUR " + c.transition + " ;\n", language);
            ASSERT_TRUE(r.loaded) << r.messages;
            EXPECT_EQ(r.errors != 0, c.failed) << r.messages;
            const std::string message = english ? c.english : c.french;
            if (message.empty()) {
                EXPECT_EQ(r.messages, "");
                // Leaving here also protects the comparison below: in an empty text rfind gives
                // npos, and substr would throw.
                continue;
            }
            // The name is the second word. In "FAULT f DIST EXP ( 1.0 )" the first space is at 5,
            // so name points at index 6, and the next line cuts at the following space, leaving
            // "f".
            const char* name = c.transition + std::string(c.transition).find(' ') + 1;
            const std::string transition_name(name, std::string(name).find(' '));
            EXPECT_EQ(r.messages.substr(r.messages.rfind("kb.tk(1) : ")),
                      std::string(english ? "kb.tk(1) : During the control of the class c,\n"
                                            "kb.tk(4) : During the control of the occurrence rule o,\n"
                                            "kb.tk(4) : During the control of the transition "
                                          : "kb.tk(1) : Lors de la verification du type c,\n"
                                            "kb.tk(4) : Lors de la verification de la regle d'occurrence o,\n"
                                            "kb.tk(4) : Lors de la verification de la transition ") +
                          transition_name + ",\n" + message)
                << r.messages;
        }
    }
}

TEST_F(TransitionVerify, AFailureMayBeOneTheClassInherits)
{
    // Class h declares no failure itself. If the lookup stopped at its own members, FAULT f would
    // bring the INDUCING warning and REPAIRS f the "not a failure" error, so the empty messages
    // prove that the inherited f is found.
    const auto r = control("CLASS p ;\n FAILURE f ;\nCLASS h KIND_OF p ;\n"
                           " OCCURRENCE o MAY_OCCUR FAULT f DIST EXP ( 1.0 ) ;\n"
                           "  m MAY_OCCUR REPAIR r REPAIRS f DIST EXP ( 2.0 ) ;\n",
                           LANGUAGE_ENGLISH);
    ASSERT_TRUE(r.loaded) << r.messages;
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(type("h")->state, TYPE_CONTROLLED);
}

TEST_F(TransitionVerify, EveryRepairedNameThatIsNoFailureIsReportedInOrder)
{
    const auto r =
        control(std::string(head) + " OCCURRENCE o MAY_OCCUR REPAIR r REPAIRS x f y DIST EXP ( 1.0 ) ;\n",
                LANGUAGE_ENGLISH);
    // The failure f stands between the two wrong names, so a check that stopped at the first
    // error, or at the first valid name, would not reach y and would count fewer than 2.
    EXPECT_EQ(r.errors, 2u);
    expect_in_order(r.messages, {"Error   : x is not a failure for the transition r.\n",
                                 "Error   : y is not a failure for the transition r.\n"});
    // The ordered search alone would accept extra reports; the count shows that f is not reported
    // and that x and y are each reported once.
    EXPECT_EQ(count_of(r.messages, "not a failure"), 2u);
}

TEST_F(TransitionVerify, ParametersAndActionAreVerifiedUnderTheTransition)
{
    const auto r = control(std::string(head) + " OCCURRENCE o MAY_OCCUR FAULT f DIST EXP ( rate )"
                                               " INDUCING nowhere <-- 1 ;\n",
                           LANGUAGE_ENGLISH);
    ASSERT_TRUE(r.loaded) << r.messages;
    // Both rate and nowhere are undeclared. A wrong parameter must not keep the action from being
    // verified, so the messages below need both names, the law's first, each under its own context
    // of the transition.
    EXPECT_NE(r.errors, 0u);
    // The law's keyword and then the action's name the parts in their contexts.
    expect_in_order(r.messages, {"During the control of the transition f,", "DIST of f", "rate",
                                 "During the control of the transition f,", "MAY_OCCUR of f", "nowhere"});
    // Errors found deep in a transition must reach the state of the class that holds the rule.
    EXPECT_EQ(type("c")->state, TYPE_FAILED);
}

} // namespace
