// The verification of equations: bases read as level-1 text, the equation q
// of type T verified in the environment of its type, with the messages in
// both languages, the error count and the kind that verification completes.
#include <gtest/gtest.h>

#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm1_equation_verify.h"
#include "level1/kb/tlm1_equation.h"
#include "level1/kb/tlm1_type.h"
#include "support/keywords/keywords.h"

#include "tests/level1/item_verify_fixture.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

// The parts of the equation q in each base.
using CASE = kbtest::VERIFY_CASE;

// Each row gives the same equation in both languages, then the error count and the two expected
// messages. The third row expects a message with a count of 0: a formula without an unknown is
// reported but not counted as an error. Rows four and five expect a message and a count of 1.
const CASE cases[] = {
    {"SYSTEME_EQUATIONS s1 FORMULE ?x = 2.0 * k", "EQUATION_SYSTEM s1 FORMULA ?x = 2.0 * k", 0, "", ""},
    {"SYSTEME_EQUATIONS s1 SI k > 1.0 FORMULE ?x + ?y = k",
     "EQUATION_SYSTEM s1 IF k > 1.0 FORMULA ?x + ?y = k", 0, "", ""},
    {"SYSTEME_EQUATIONS s1 FORMULE x = 2.0", "EQUATION_SYSTEM s1 FORMULA x = 2.0", 0,
     "La formule de q n'a pas d'inconnue", "The q formula doesn't include any unknown."},
    {"FORMULE ?x = 1.0", "FORMULA ?x = 1.0", 1, "L'equation q n'est pas rattachee a un systeme d'equation",
     "The equation q doesn't belong to any equations system."},
    {"SYSTEME_EQUATIONS s1 SI 1 FORMULE ?x = 1.0", "EQUATION_SYSTEM s1 IF 1 FORMULA ?x = 1.0", 1,
     "L'expression SI de q n'est pas booleenne. Domaine obtenu : ENTIER.",
     "The expression IF of q is not boolean. Resulted domain : INTEGER."},
};

class EquationVerification : public kbtest::KnowledgeBaseText,
                             public ::testing::WithParamInterface<kbtest::ROW_IN_LANGUAGE> {
protected:
    void base(bool french, const std::string& parts)
    {
        const std::string text =
            french ? "NOMS_DES_SYSTEMES s1 ;\nTYPE T ;\n ATTRIBUT x DOMAINE REEL ; y DOMAINE REEL ;\n"
                     " CONSTANTE k DOMAINE REEL PAR_DEFAUT 1.5 ;\n EQUATION q " +
                         parts + " ;\n"
                   : "SYSTEM_NAMES s1 ;\nCLASS T ;\n ATTRIBUTE x DOMAIN REAL ; y DOMAIN REAL ;\n"
                     " CONSTANT k DOMAIN REAL DEFAULT 1.5 ;\n EQUATION q " +
                         parts + " ;\n";
        ASSERT_TRUE(load(text)) << messages();
        // The log has to be empty after loading, so that what the test reads later comes from the
        // verification.
        ASSERT_EQ(messages(), "");
    }
};

TEST_P(EquationVerification, ReportsExactlyItsMessage)
{
    const auto [row, language] = GetParam();
    const CASE& c = cases[row];
    const bool french = language == LANGUAGE_FRENCH;
    set_language(language);
    base(french, french ? c.french_text : c.english_text);
    TLM1_EQUATION* q = find_equation(type("T")->equation_list(), id("q"));
    ASSERT_NE(q, nullptr);
    // The equation text gives no kind, so it starts as not given. Verification then sets it to
    // linear in each row, the ones that end with an error included.
    EXPECT_EQ(q->kind, EQUATION_KIND_NOT_GIVEN);

    TLM1_VERIF_ENVIRONNEMENT env(kb);
    env.current_type = type("T");
    EXPECT_EQ(verify(env, *q), c.errors);
    EXPECT_EQ(q->error_count, c.errors);
    EXPECT_EQ(q->kind, EQUATION_LINEAR);
    const std::string context =
        french ? "Lors de la verification de l'equation q," : "During the control of the equation q,";
    kbtest::expect_only_message(messages(), french ? c.french : c.english, "kb.tk(5) : " + context);
}

// The suite takes its row count from the table, so a new row in cases runs without a change here.
INSTANTIATE_TEST_SUITE_P(Table, EquationVerification, kbtest::rows_in_both_languages(std::size(cases)));

} // namespace
