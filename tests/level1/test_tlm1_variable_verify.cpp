// The verification of variables: small bases read as level-1 text, each
// variable verified in the environment of its type, with the messages, the
// error count, the state and what verification leaves in the variable (its
// domain, its verified value, its reinitialisation, its characteristics and
// the instantiated copy of its reliability data).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm1_variable_verify.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "support/keywords/keywords.h"
#include "support/text/console_text.h"

#include "tests/level1/item_verify_fixture.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

// What the verification of one variable gave.
struct OUTCOME {
    // The value returned by the verification, that is the errors of this one run.
    uint32_t errors = 0;
    int32_t state = 0;
    std::string messages;
};

// Each test loads a base from text, verifies single variables of type T and then looks at the
// variable itself. The results stay in the base, so a second verification starts from the state
// the first one left.
class VariableVerification : public kbtest::KnowledgeBaseText {
protected:
    // Loads the base (which must parse without a message) of one type T.
    void base(const std::string& text)
    {
        // ASSERT_ macros return from the function they stand in and so need it to return void. The
        // empty messages checked next ensure that what a test reads later comes from the
        // verification and not from loading.
        ASSERT_TRUE(load(text)) << messages();
        ASSERT_EQ(messages(), "");
        ASSERT_NE(type("T"), nullptr);
    }

    // Looks the variable up again on each call. A wrong name fails the test and yields the dummy,
    // so that the caller's expression does not go through a null pointer.
    TLM1_VARIABLE& var(const char* name)
    {
        TLM1_VARIABLE* v = variable(type("T"), name);
        EXPECT_NE(v, nullptr) << name;
        return v != nullptr ? *v : dummy_;
    }

    // Verifies the variable of T in a verification environment of the base.
    OUTCOME verify(const char* name)
    {
        // A new environment for each call: whatever one verification leaves behind for the next is
        // in the variable, not in the environment.
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        env.current_type = type("T");
        OUTCOME o;
        // The :: is needed, because the member verify hides the function of the same name.
        o.errors = ::verify(env, var(name));
        o.state = var(name).state;
        // Reading the messages also empties them, so an outcome holds the text of its own run. The
        // conversion lets the accented text in the tests, written in UTF-8, be found.
        o.messages = utf8_from_latin1(messages().c_str()); // as the console shows them
        return o;
    }

    // The variable's verified value printed in source form.
    std::string verified_text(const char* name)
    {
        const TLM1_EXPRESSION node = kb.expressions.node(var(name).value.verified);
        std::ostringstream out;
        node.print(out, &kb.names, true);
        return out.str();
    }

    TLM1_VARIABLE dummy_;
};

// One variable of a small base and what its verification reports.
struct CASE {
    const char* text;     // the declarations of type T
    const char* variable; // the one verified
    uint32_t errors;
    const char* french; // the message that must be written (empty: none at all)
    const char* english;
};

// Both headings take one line, which keeps the line numbers in the messages the same in the two
// languages.
const char* const french_head = "TYPE T ;\n";
const char* const english_head = "CLASS T ;\n";

// Each row is read in both languages: the English base says what the French one says.
const CASE cases[] = {
    {" ATTRIBUT a PAR_DEFAUT 1 ;\n", "a", 1, "Le domaine de la variable a n'est pas defini.",
     "The variable a domain is not defined."},
    {" ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT 2.5 ;\n", "a", 1,
     "Le domaine de la facette = de la variable a definie en kb.tk(2) est incorrect.\n"
     "\tDomaine attendu : ENTIER.\n\t Domaine obtenu : REEL.",
     "The slot = domain of the variable a defined in kb.tk(2) is unsuitable.\n"
     "\tRequired Domain : INTEGER.\n\tResulted Domain : REAL."},
    {" ATTRIBUT a DOMAINE BOOLEEN PAR_DEFAUT 1 ;\n", "a", 1,
     "Le domaine de la facette = de la variable a definie en kb.tk(2) est incorrect.\n"
     "\tDomaine attendu : BOOLEEN.\n\t Domaine obtenu : ENTIER.",
     "The slot = domain of the variable a defined in kb.tk(2) is unsuitable.\n"
     "\tRequired Domain : BOOLEAN.\n\tResulted Domain : INTEGER."},
    {" ATTRIBUT c DOMAINE 'rouge' 'vert' PAR_DEFAUT 'bleu' ;\n", "c", 1,
     "Le domaine de la facette = de la variable c definie en kb.tk(2) est incorrect.\n"
     "\tDomaine attendu : 'rouge' 'vert'.\n\t Domaine obtenu : 'bleu'.",
     "The slot = domain of the variable c defined in kb.tk(2) is unsuitable.\n"
     "\tRequired Domain : 'rouge' 'vert'.\n\tResulted Domain : 'bleu'."},
    {" ATTRIBUT c DOMAINE 'rouge' 'vert' PAR_DEFAUT 3 ;\n", "c", 1,
     "Le domaine de la facette = de la variable c definie en kb.tk(2) est incorrect.\n"
     "\tDomaine attendu : 'rouge' 'vert'.\n\t Domaine obtenu : ENTIER.",
     "The slot = domain of the variable c defined in kb.tk(2) is unsuitable.\n"
     "\tRequired Domain : 'rouge' 'vert'.\n\tResulted Domain : INTEGER."},
    {" ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT 'rouge' ;\n", "a", 1,
     "Le domaine de la facette = de la variable a definie en kb.tk(2) est incorrect.\n"
     "\tDomaine attendu : ENTIER.\n\t Domaine obtenu : 'rouge'.",
     "The slot = domain of the variable a defined in kb.tk(2) is unsuitable.\n"
     "\tRequired Domain : INTEGER.\n\tResulted Domain : 'rouge'."},
    {" ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT 1 ;\n CONSTANTE k DOMAINE ENTIER PAR_DEFAUT a + 1 ;\n", "k", 1,
     "La valeur de la facette = de la variable k definie en kb.tk(3) n'est pas constante",
     "The slot value = of the variable k defined in kb.tk(3) is not a constant."},
    {" ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT 1 ;\n ATTRIBUT r DOMAINE ENTIER REINITIALISATION a ;\n", "r", 1,
     "La valeur de la facette REINITIALISATION de la variable r definie en kb.tk(3) n'est pas constante",
     "The slot value REINITIALISATION of the variable r defined in kb.tk(3) is not a constant."},
    {" CONSTANTE k DOMAINE ENTIER PAR_DEFAUT 1 ;\n CONSTANTE d DOMAINE ENTIER ROLE CONCEPTION PAR_DEFAUT k "
     ";\n",
     "d", 1,
     "La valeur de la facette = de la variable d definie en kb.tk(3) n'est pas constante de conception",
     "the slot = value of the variable d defined in kb.tk(3) is not a design constant."},
    {" ATTRIBUT a DOMAINE ENTIER ROLE REFERENCE ;\n", "a", 1,
     "La variable 'a' ne peut pas avoir une facette ROLE a REFERENCE.",
     "The variable 'a' slot ROLE  can't be defined as REFERENCE."},
    {" CONSTANTE k DOMAINE ENTIER ROLE PROVISOIRE PAR_DEFAUT 1 ;\n", "k", 1,
     "La constante 'k' ne peut pas avoir une facette ROLE a PROVISOIRE.",
     "The constant 'k' slot ROLE can't be defined as TEMPORARY."},
    {" ATTRIBUT a DOMAINE ENTIER ROLE CONCEPTION PAR_DEFAUT 1 ;\n", "a", 1,
     "L'attribut 'a' ne peut pas avoir une facette ROLE a CONCEPTION.",
     "The attribute 'a' slot ROLE can't be defined as DESIGN."},
    {" PANNE p ROLE CONCEPTION ;\n", "p", 1, "La panne 'p' ne peut pas avoir une facette ROLE a CONCEPTION.",
     "The failure 'p' slot ROLE can't be defined as DESIGN."},
    {" EFFET e ROLE CONCEPTION ;\n", "e", 1, "L'effet 'e' ne peut pas avoir une facette ROLE a CONCEPTION.",
     "The effet 'e' slot ROLE can't be defined as DESIGN."},
    // Accepted: a value of the domain or below it, constant values where the
    // kind or the role asks for them, the design role on a constant.
    {" ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT 1 ;\n ATTRIBUT b DOMAINE ENTIER PAR_DEFAUT a * 2 ;\n", "b", 0, "",
     ""},
    {" ATTRIBUT c DOMAINE 'rouge' 'vert' PAR_DEFAUT 'vert' ;\n", "c", 0, "", ""},
    {" ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT VRAI ;\n", "a", 0, "", ""},
    {" CONSTANTE k DOMAINE ENTIER PAR_DEFAUT 1 ;\n CONSTANTE d DOMAINE ENTIER PAR_DEFAUT k ;\n", "d", 0, "",
     ""},
    {" CONSTANTE d DOMAINE REEL ROLE CONCEPTION PAR_DEFAUT 2 * 3.5 ;\n", "d", 0, "", ""},
    {" CONSTANTE k DOMAINE ENTIER PAR_DEFAUT 1 ;\n ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT k ;\n", "a", 0, "",
     ""},
    {" ATTRIBUT t DOMAINE ENTIER ROLE PROVISOIRE PAR_DEFAUT 4 ;\n", "t", 0, "", ""},
    {" ATTRIBUT a DOMAINE ENTIER ;\n", "a", 0, "", ""},
    {" PANNE p ;\n", "p", 0, "", ""},
};

// The English texts of the same messages, row for row.
// The English form of a French declaration text.
std::string in_english(std::string text)
{
    // Words missing here pass through unchanged, as ROLE, REFERENCE and the quoted symbols must. A
    // new row that uses another French keyword, FAUX for example, needs its pair added. The
    // trailing spaces keep ATTRIBUT from matching inside ATTRIBUTE.
    const std::pair<const char*, const char*> words[] = {
        {"ATTRIBUT ", "ATTRIBUTE "}, {"CONSTANTE ", "CONSTANT "},
        {"PANNE ", "FAILURE "},      {"EFFET ", "EFFECT "},
        {"DOMAINE ", "DOMAIN "},     {"ENTIER", "INTEGER"},
        {"BOOLEEN", "BOOLEAN"},      {"REEL", "REAL"},
        {"PAR_DEFAUT ", "DEFAULT "}, {"CONCEPTION", "DESIGN"},
        {"PROVISOIRE", "TEMPORARY"}, {"VRAI", "TRUE"},
    };
    for (const auto& [french, english] : words) {
        // The search resumes one character after the last match, so it moves on even if a
        // replacement were to begin with the word it replaces. No pair adds or removes a line
        // break, so the line numbers hold.
        for (size_t at = text.find(french); at != std::string::npos; at = text.find(french, at + 1))
            text.replace(at, std::string(french).size(), english);
    }
    return text;
}

class VariableCases : public VariableVerification,
                      public ::testing::WithParamInterface<kbtest::ROW_IN_LANGUAGE> {};

TEST_P(VariableCases, ReportExactlyTheirMessage)
{
    // The parameter is a row number of the table and a language, so a failing case can be traced
    // back to its row.
    const auto [row, language] = GetParam();
    const CASE& c = cases[row];
    const bool french = language == LANGUAGE_FRENCH;
    // The language is chosen before the load, as the base is written with the keywords of that
    // language.
    set_language(language);
    base(french ? std::string(french_head) + c.text : std::string(english_head) + in_english(c.text));
    const OUTCOME o = verify(c.variable);
    EXPECT_EQ(o.errors, c.errors) << o.messages;
    // The state must agree with the count: any error gives the state with errors, none gives the
    // plain verified one.
    EXPECT_EQ(o.state, c.errors != 0 ? VARIABLE_VERIFIED_WITH_ERRORS : VARIABLE_VERIFIED);
    const std::string context =
        french ? "Lors de la verification de la variable " : "During the control of the variable ";
    // The line is the variable's own and not that of the type. For k declared second, the context
    // starts with kb.tk(3) and names k.
    const std::string at = "kb.tk(" + std::to_string(var(c.variable).line) + ") : ";
    kbtest::expect_only_message(o.messages, french ? c.french : c.english, at + context + c.variable + ",");
}

INSTANTIATE_TEST_SUITE_P(Table, VariableCases, kbtest::rows_in_both_languages(std::size(cases)));

// The missing parts are filled in, not just tolerated: the domain becomes BOOLEAN, and the false
// node is put in both the source and the verified stage. The resolved stage stays 0.
TEST_F(VariableVerification, AFailureWithoutDomainNorValueIsBooleanAndFalse)
{
    base("TYPE T ;\n PANNE p ;\n EFFET e ;\n");
    for (const char* name : {"p", "e"}) {
        EXPECT_EQ(verify(name).errors, 0u) << name;
        EXPECT_EQ(var(name).domain(), DOMAIN_BOOLEAN);
        const uint32_t false_node = kb.expressions.false_node().index();
        EXPECT_EQ(var(name).value, (DEFERRED_EXPRESSION{false_node, false_node, 0})) << name;
    }
}

// Constants and failures refuse reinitialisation, and effects refuse to go without it. An effect
// that says nothing is set to true.
TEST_F(VariableVerification, ReinitialisationFollowsTheKind)
{
    base("TYPE T ;\n CONSTANTE k DOMAINE ENTIER PAR_DEFAUT 1 ;\n PANNE p ;\n EFFET e ; f ; g ;\n");
    // As a companion document or a request may give them.
    var("k").set_reinitialised(true);
    var("p").set_reinitialised(true);
    var("f").set_reinitialised(false);
    // The setter takes a boolean and cannot express this third state, so the field is written
    // directly.
    var("g").reinitialisation = REINIT_NOT_GIVEN;
    const struct {
        const char* name;
        uint32_t errors;
        const char* message;
        uint32_t reinitialisation;
    } rows[] = {
        {"k", 1, "Une constante ou une panne ne peut pas être reinitialisée.", REINIT_TRUE},
        {"p", 1, "Une constante ou une panne ne peut pas être reinitialisée.", REINIT_TRUE},
        {"f", 1, "Un effet est toujours reinitialisé.", REINIT_FALSE},
        {"g", 0, "", REINIT_TRUE},
        {"e", 0, "", REINIT_TRUE},
    };
    for (const auto& r : rows) {
        const OUTCOME o = verify(r.name);
        EXPECT_EQ(o.errors, r.errors) << r.name << o.messages;
        if (*r.message != 0)
            EXPECT_EQ(count_of(o.messages, r.message), 1u) << r.name << o.messages;
        else
            EXPECT_EQ(o.messages, "") << r.name;
        // Where there is an error the setting stays as it was given: f keeps its refused false and
        // is not corrected to true.
        EXPECT_EQ(var(r.name).reinitialisation, r.reinitialisation) << r.name;
    }
    set_language(LANGUAGE_ENGLISH);
    // Back to the declared state, so that both variables are verified afresh and report in
    // English.
    var("k").state = VARIABLE_DECLARED;
    var("f").state = VARIABLE_DECLARED;
    EXPECT_EQ(count_of(verify("k").messages, "Any constant or failure can't be reinitialised."), 1u);
    EXPECT_EQ(count_of(verify("f").messages, "An effect is always reinitialised."), 1u);
}

TEST_F(VariableVerification, FailuresAndEffectsMustBeBoolean)
{
    base("TYPE T ;\n PANNE p ;\n EFFET e ;\n");
    var("p").set_domain(DOMAIN_INTEGER, kb.names);
    var("e").domain_code = DOMAIN_REAL;
    for (const char* name : {"p", "e"}) {
        const OUTCOME o = verify(name);
        // The wrong domain costs exactly one error, even though neither variable was given a
        // value.
        EXPECT_EQ(o.errors, 1u) << name << o.messages;
        EXPECT_EQ(count_of(o.messages, "Les domaines des pannes et des effets doivent être booleens."), 1u)
            << o.messages;
    }
    set_language(LANGUAGE_ENGLISH);
    var("p").state = VARIABLE_DECLARED;
    EXPECT_EQ(count_of(verify("p").messages, "The failures domain and the effects domain are booleans"), 1u);
}

// The order is BOOLEAN below INTEGER below REAL. A value from below is wrapped in a conversion
// node, which becomes the verified value, while the source value stays as it was read.
TEST_F(VariableVerification, AValueBelowTheDomainIsConvertedUpToIt)
{
    base("TYPE T ;\n ATTRIBUT x DOMAINE REEL PAR_DEFAUT 2 ;\n ATTRIBUT y DOMAINE REEL PAR_DEFAUT 2.5 ;\n"
         " ATTRIBUT b DOMAINE ENTIER PAR_DEFAUT FAUX ;\n");
    const uint32_t source = var("x").value.read;
    var("x").value.resolved = source; // a value given for the study is dropped with the conversion
    EXPECT_EQ(verify("x").errors, 0u);
    EXPECT_NE(var("x").value.verified, source);
    // The source 2 is the operand of the new node, so the conversion is built on top of it and
    // does not replace it by 2.0.
    EXPECT_EQ(kb.expressions.node(var("x").value.verified).operand1().index(), source);
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    EXPECT_EQ(kb.expressions.node(var("x").value.verified).domain(env), DOMAIN_REAL);
    // The resolved value set above was the unconverted node; keeping it would leave an integer in
    // a real variable.
    EXPECT_EQ(var("x").value.resolved, 0u);

    EXPECT_EQ(verify("y").errors, 0u);
    // The value 2.5 is already REAL, so no node is added and both stages have the same index.
    EXPECT_EQ(var("y").value.verified, var("y").value.read); // already of the domain
    EXPECT_EQ(verify("b").errors, 0u);
    // FAUX, a boolean, is converted up to INTEGER in the same way.
    EXPECT_EQ(kb.expressions.node(var("b").value.verified).operand1().index(), var("b").value.read);
}

// The state decides whether there is anything to do. After a run without errors the next one
// returns at once; after a run with errors the work is done and reported again.
TEST_F(VariableVerification, AVariableVerifiedWithoutErrorsIsNotVerifiedAgain)
{
    base(
        "TYPE T ;\n ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT 1 ;\n ATTRIBUT b DOMAINE ENTIER PAR_DEFAUT 1.5 ;\n");
    EXPECT_EQ(verify("a").errors, 0u);
    // The domain is changed behind the verification's back and the state left alone, so the change
    // goes unnoticed. Code that alters a verified variable must set it back to declared to have it
    // checked.
    var("a").domain_code = DOMAIN_BOOLEAN; // would now be refused
    const OUTCOME again = verify("a");
    EXPECT_EQ(again.errors, 0u);
    EXPECT_EQ(again.messages, "");
    EXPECT_EQ(again.state, VARIABLE_VERIFIED);

    const OUTCOME first = verify("b");
    EXPECT_EQ(first.errors, 1u);
    const OUTCOME second = verify("b");
    EXPECT_EQ(second.errors, 1u);
    // The second run repeats the whole report, so a failed variable is neither silent nor reported
    // twice within one run.
    EXPECT_EQ(second.messages, first.messages);
    EXPECT_EQ(second.state, VARIABLE_VERIFIED_WITH_ERRORS);
    // An instantiated variable is skipped as well: 1.5 still does not fit the integer domain, yet
    // no error is counted.
    var("b").state = VARIABLE_INSTANTIATED;
    EXPECT_EQ(verify("b").errors, 0u);
}

TEST_F(VariableVerification, AnInheritedVerifiedValueIsCheckedAgainstTheHeirsDomainOnly)
{
    base("TYPE T ;\n ATTRIBUT x DOMAINE REEL PAR_DEFAUT 2 ;\n");
    ASSERT_EQ(verify("x").errors, 0u);
    // As inheritance copies it into an heir, which redefines the domain.
    TLM1_VARIABLE heir = var("x");
    // The heir brings its verified value with it. The origin marks it as inherited, and the
    // declared state makes the verification look at it.
    heir.origin = id("T");
    heir.state = VARIABLE_DECLARED;
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    env.current_type = type("T");
    EXPECT_EQ(::verify(env, heir), 0u);
    // The value was converted to REAL in the ancestor; the heir must keep that same node in every
    // stage and not have it built again.
    EXPECT_EQ(heir.value, var("x").value); // not verified again
    EXPECT_EQ(messages(), "");

    heir.state = VARIABLE_DECLARED;
    // The source 2 would fit INTEGER, but the check uses the inherited verified value, which is
    // the conversion to REAL. This is why the message gives REEL as the domain obtained.
    heir.domain_code = DOMAIN_INTEGER;
    EXPECT_EQ(::verify(env, heir), 1u);
    EXPECT_EQ(count_of(messages(),
                       "Le domaine de la facette = de la variable x definie en kb.tk(2) est incorrect.\n"
                       "\tDomaine attendu : ENTIER.\n\t Domaine obtenu : REEL."),
              1u);
}

TEST_F(VariableVerification, TheValueIsVerifiedUnderTheContextsOfTheVariableAndItsFacet)
{
    base("TYPE T ;\n\n ATTRIBUT a DOMAINE ENTIER\n   PAR_DEFAUT inconnu ;\n");
    const OUTCOME o = verify("a");
    // At least one error: the test pins the contexts of the report, not how many errors an unknown
    // name gives.
    EXPECT_GE(o.errors, 1u);
    // Position 0 requires the variable's context to open the report, ahead of that of the facet.
    EXPECT_EQ(o.messages.find("kb.tk(3) : Lors de la verification de la variable a,"), 0u) << o.messages;
    EXPECT_EQ(count_of(o.messages, "kb.tk(4) : L'expression = de a est incorrecte,"), 1u) << o.messages;
}

TEST_F(VariableVerification, CharacteristicsGetTheirDefaults)
{
    // The first variable gives neither edition nor role, the second gives both: defaults must fill
    // the gaps of a and leave b as declared.
    base("TYPE T ;\n ATTRIBUT a DOMAINE ENTIER ;\n b DOMAINE ENTIER EDITION NON VISIBLE ROLE PROVISOIRE ;\n");
    verify("a");
    verify("b");
    EXPECT_EQ(var("a").edition, EDITION_CHANGEABLE);
    EXPECT_EQ(var("a").role, ROLE_STANDARD);
    EXPECT_EQ(var("b").edition, EDITION_NOT_VISIBLE);
    EXPECT_EQ(var("b").role, ROLE_TEMPORARY);
}

// Three failures cover the cases: p has a model, q has the keyword with no model after it, and r
// has no data.
TEST_F(VariableVerification, ReliabilityDataGetAnInstantiatedCopyOrAreDropped)
{
    base("TYPE T ;\n PANNE p DONNEES_FIABILISTES MODELE_GLM GAMMA 0.1 LAMBDA 0.001 MU 0.1 ;\n q "
         "DONNEES_FIABILISTES ;\n"
         " r ;\n");
    // Loading must leave a data object in q, or the later check that the verification removed it
    // would prove nothing.
    ASSERT_NE(var("q").fiab_data(), nullptr);
    for (const char* name : {"p", "q", "r"})
        EXPECT_EQ(verify(name).errors, 0u) << name;
    ASSERT_NE(var("p").instantiated_fiab_data(), nullptr);
    // The copy starts as unmodified; that mark is what tells a later change by the study from the
    // declared data.
    EXPECT_EQ(var("p").instantiated_fiab_data()->modified, 0);
    EXPECT_EQ(var("p").instantiated_fiab_data()->chosen_kind(), var("p").fiab_data()->chosen_kind());
    // Data without a model are dropped altogether: q ends up like r, with neither declared nor
    // instantiated data, and this is not an error.
    EXPECT_EQ(var("q").fiab_data(), nullptr);
    EXPECT_EQ(var("q").instantiated_fiab_data(), nullptr);
    EXPECT_EQ(var("r").instantiated_fiab_data(), nullptr);
}

} // namespace
