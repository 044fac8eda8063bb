// The level-1 grammar on declaration texts: the parser operations it calls
// and their arguments, the refusing defaults, the parse errors with their
// recovery, the contexts, the languages and the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/level1/level1_parse_fixture.h"

namespace {

using l1test::count_of;
using l1test::Level1Parse;
using l1test::OUTCOME;
using CALLS = std::vector<std::string>;

TEST_F(Level1Parse, DeclarationsCallTheirOperations)
{
    struct CASE {
        const char* text;
        CALLS calls;
    };
    // Each text is paired with the whole list of calls it must cause, in order. A "-" is written
    // where the text gives no value, and f.tk:n gives the line. CARDINAL 2 JUSQUA INFINI gives (2,
    // -1), so -1 stands for no upper bound, while the single CARDINAL 3 gives 3 for both bounds.
    // Bare names in actions are turned into assignments: PROVOQUE a sets a to true, SINON NON b
    // sets b to false.
    const CASE cases[] = {
        {"ORDRE_DES_ETAPES a , b ;\n ETAPE 3 c ;",
         {"add_stage_level(f.tk:1, [a b], -, -)", "add_numbered_stage(f.tk:2, [c], 3)"}},
        {"ORDRE_DES_ETAPES a LIBELLE \"l\" CONDITION x > 1 ; b CONDITION y ;",
         {"add_stage_level(f.tk:1, [a], gen_greater(name(x), 1), l)",
          "add_stage_level(f.tk:1, [b], name(y), -)"}},
        {"NOMS_DES_GROUPES g1 LIBELLE \"x\" ; g2 ;", {"define_group(g1, x)", "define_group(g2, -)"}},
        {"NOMS_DES_SYSTEMES s1 ;", {"define_system(s1, -)"}},
        {"DESCRIPTION_BDC \"base\" ;", {"set_description(base)"}},
        {"TYPE t GR_NOEUD SORTE_DE u v ;\n DESCRIPTION \"d\" ;",
         {"begin_type(f.tk:1, t)", "set_graphic_kind(2)", "set_kind_of([u v])", "set_description(d)",
          "end_type()"}},
        {"TYPE t ; INTERFACE i CARDINAL 2 JUSQUA INFINI ; j CARDINAL 3 GENRE u = o1 o2 ;",
         {"begin_type(f.tk:1, t)", "begin_interface(f.tk:1, i)", "set_cardinality(2, -1)", "end_interface()",
          "begin_interface(f.tk:1, j)", "set_cardinality(3, 3)", "set_interface_kind(u)",
          "set_interface_objects([o1 o2])", "end_interface()", "end_type()"}},
        {"TYPE t ; ATTRIBUT a EDITION NON VISIBLE , MODIFIABLE ROLE CONCEPTION ;",
         {"begin_type(f.tk:1, t)", "begin_attribute(f.tk:1, a)", "reset_edition_flags()",
          "clear_edition_flag(2)", "set_edition_flag(4)", "set_role(2)", "end_attribute()", "end_type()"}},
        {"GLOBAL ATTRIBUT a DOMAINE 'x' 'y' PAR_DEFAUT 'x' REINITIALISATION a = 'y' ;",
         {"begin_type(f.tk:1, -)", "begin_attribute(f.tk:1, a)", "set_enumerated_domain([x y])",
          "set_default_value(f.tk:1, 'x')", "set_reinitialisation(f.tk:1, gen_equal(name(a), 'y'))",
          "end_attribute()", "end_type()"}},
        {"TYPE t ; CONSTANTE k DOMAINE REEL = 2.5 ; EFFET e = k > 1 ; PARAMETRE_LOI p = 3 ;",
         {"begin_type(f.tk:1, t)", "begin_constant(f.tk:1, k)", "set_domain(3)",
          "set_value(f.tk:1, real(2.5))", "end_constant()", "begin_effect(f.tk:1, e)",
          "set_value(f.tk:1, gen_greater(name(k), 1))", "end_effect()", "begin_law_parameter(f.tk:1, p)",
          "set_value(f.tk:1, 3)", "end_law_parameter()", "end_type()"}},
        {"TYPE t ; PANNE f DONNEES_FIABILISTES GROUPE g MODELE_PAR_DEFAUT MODELE_G MODELE_GLM lambda 1e-3 "
         "MODELE_REMPLACE REMPLACE h ;",
         {"begin_type(f.tk:1, t)", "begin_failure(f.tk:1, f)", "begin_reliability_data(f.tk:1)",
          "set_groups([g])", "set_default_model(4)", "begin_model_use(f.tk:1, 2)",
          "set_model_parameter(lambda, real(0.001))", "end_model_use()", "set_replaced_failure(name(h))",
          "end_reliability_data()", "end_failure()", "end_type()"}},
        {"TYPE t ;\nINTERACTION r1 ETAPE e1 e2 SI a ALORS b <-- 1 SINON NON b ;\n SOIT x UN u ;",
         {"begin_type(f.tk:1, t)", "begin_interaction_rule(f.tk:2, r1)", "set_stage(e1)", "set_stage(e2)",
          "set_condition(name(a))", "set_then(assignation(name(b), 1))",
          "set_else(assignation(name(b), false))", "end_interaction_rule()",
          "begin_interaction_rule(f.tk:3, -)", "set_given(alias_creation(x, of_type(object(u))))",
          "end_interaction_rule()", "end_type()"}},
        {"TYPE t ; OCCURRENCE o SI PANNE IL_PEUT_SE_PRODUIRE TRANSITION t1 LOI EXP ( 1 ) PROVOQUE a "
         "OU_BIEN REPARATION t2 REPARE f g LIBELLE \"r\" ;",
         {"begin_type(f.tk:1, t)", "begin_occurrence_rule(f.tk:1, o)", "set_condition(failure())",
          "begin_transition(f.tk:1, t1)", "set_law(EXP, 1)", "set_action(assignation(name(a), true))",
          "end_transition()", "begin_repair_transition(f.tk:1, t2)", "set_repaired([f g])", "set_label(r)",
          "end_transition()", "end_occurrence_rule()", "end_type()"}},
        {"TYPE t ; EQUATION e GENRE LINEAIRE SYSTEME_EQUATIONS s FORMULE 2 * ? x = y ;",
         {"begin_type(f.tk:1, t)", "begin_equation(f.tk:1, e)", "set_equation_kind(1)",
          "set_equation_system(s)", "set_formula(gen_equal(gen_mul(2, unknown_access(name(x))), name(y)))",
          "end_equation()", "end_type()"}},
        {"OBJET_SYSTEME s EST_UN t ;\n INTERACTION ALORS RESOUDRE_SYSTEME ( S ) ;",
         {"begin_object(f.tk:1, s, t, 1)", "begin_interaction_rule(f.tk:2, -)", "use_system(S)",
          "set_then(resolve_system(S))", "end_interaction_rule()", "end_object()"}},
        {"CONFIGURATION c DESCRIPTION \"d\" ; VALEURS v DE o = 1 ; w ( p ) = 2 ; x = 3 ;",
         {"begin_configuration(f.tk:1, c)", "set_description(d)", "begin_values(f.tk:1)",
          "set_configured_value(f.tk:1, o, v, 1)", "set_configured_value(f.tk:1, p, w, 2)",
          "set_configured_value(f.tk:1, -, x, 3)", "end_values()", "end_configuration()"}},
        {"MMODELE_FIABILISTE MODELE_WB ; CONSTANTE k = 1 ;",
         {"begin_reliability_model(f.tk:1, 8)", "begin_constant(f.tk:1, k)", "set_value(f.tk:1, 1)",
          "end_constant()", "end_reliability_model()"}},
    };
    for (const CASE& c : cases) {
        const OUTCOME o = parse(c.text);
        EXPECT_TRUE(o.accepted) << c.text << "\n" << o.messages;
        EXPECT_EQ(o.calls, c.calls) << c.text;
        EXPECT_EQ(o.messages, "") << c.text;
    }
}

TEST_F(Level1Parse, AnErroneousEntryIsDroppedAndTheFileGoesOn)
{
    const OUTCOME o = parse("TYPE t ;\n ATTRIBUT a DOMAINE ENTIER = 1 ; b DOMAINE ; c ;\n"
                            " CONSTANTE k = ; m = 2 ;");
    EXPECT_FALSE(o.accepted);
    // begin_attribute and begin_constant are called once the name is read, before the rest of the
    // entry is known to be right. An entry that fails is therefore closed by a drop call in place
    // of the end call: b and k are dropped, while a, c and m, in the same lists, go through as
    // usual. end_type still comes, so the type itself stays properly closed.
    const CALLS expected = {"begin_type(f.tk:1, t)",
                            "begin_attribute(f.tk:2, a)",
                            "set_domain(2)",
                            "set_value(f.tk:2, 1)",
                            "end_attribute()",
                            "begin_attribute(f.tk:2, b)",
                            "drop_attribute()",
                            "begin_attribute(f.tk:2, c)",
                            "end_attribute()",
                            "begin_constant(f.tk:3, k)",
                            "drop_constant()",
                            "begin_constant(f.tk:3, m)",
                            "set_value(f.tk:3, 2)",
                            "end_constant()",
                            "end_type()"};
    EXPECT_EQ(o.calls, expected);
    EXPECT_NE(o.messages.find("f.tk(2) : Erreur sur ';'. parse error, expecting `ENTIER' or `REEL' or "
                              "`BOOLEEN' or `QUOTID'."),
              std::string::npos)
        << o.messages;
    // More than four symbols may follow "=": the plain message.
    EXPECT_NE(o.messages.find("f.tk(3) : Erreur sur ';'. parse error."), std::string::npos) << o.messages;
}

TEST_F(Level1Parse, ErrorsDuringRecoveryAreNotReportedAgain)
{
    // The tokens after the first error are discarded until an entry can
    // follow: the second bad entry comes within three tokens of it.
    const OUTCOME o = parse("TYPE t ; ATTRIBUT a DOMAINE ; DOMAINE ; b ;");
    EXPECT_FALSE(o.accepted);
    // One message is expected for two bad entries, and end_type as the last call shows that the
    // parser got back to the type level after skipping them.
    EXPECT_EQ(count_of(o.messages, "parse error"), 1u) << o.messages;
    EXPECT_EQ(o.calls.back(), "end_type()");
}

TEST_F(Level1Parse, AnErrorOutsideAnyListAbandonsTheParse)
{
    const OUTCOME o = parse("TYPE t ;\nTYPE u SORTE_DE t ;\nCLASS v ;\nTYPE w ;");
    EXPECT_FALSE(o.accepted);
    // TYPE fixed French: CLASS is a name.
    EXPECT_EQ(o.calls,
              (CALLS{"begin_type(f.tk:1, t)", "end_type()", "begin_type(f.tk:2, u)", "set_kind_of([t])"}));
    EXPECT_NE(o.messages.find("f.tk(3) : Erreur sur 'CLASS'. parse error."), std::string::npos) << o.messages;
    EXPECT_EQ(keyword_catalogue.language, LANGUAGE_FRENCH);
}

TEST_F(Level1Parse, TheLanguagesAfterAParse)
{
    struct CASE {
        const char* text;
        uint32_t keywords, messages; // before
        uint32_t keywords_after, messages_after;
    };
    // The numbers are 0 for undetermined, 1 for French and 2 for English. The two languages can
    // end apart: the third row ends with English keywords and French messages. In the last row the
    // keywords are fixed to French and the messages are open, and the messages follow to 1.
    const CASE cases[] = {
        // Both undetermined: the English text makes both English, accepted or not.
        {"CLASS t ; ATTRIBUTE a DOMAIN INTEGER ;", 0, 0, 2, 2},
        {"CLASS t ; ATTRIBUTE a DOMAIN ;", 0, 0, 2, 2},
        // French messages stay French.
        {"CLASS t ;", 0, 1, 2, 1},
        {"TYPE t ;", 0, 2, 1, 2},
        // A fixed keyword language stays.
        {"TYPE t ;", 1, 0, 1, 1},
    };
    for (const CASE& c : cases) {
        set_languages(c.keywords, c.messages);
        parse(c.text);
        EXPECT_EQ(keyword_catalogue.language, c.keywords_after) << c.text;
        EXPECT_EQ(message_display.language, c.messages_after) << c.text;
    }
    // The last row leaves both languages at French, so they have to be opened again. CLASS then
    // chooses English early enough for the error later in the same text to be shown in English.
    set_languages(0, 0);
    const OUTCOME o = parse("CLASS t ; ATTRIBUTE a DOMAIN ;");
    EXPECT_NE(o.messages.find("f.tk(1) : Error on ';'."), std::string::npos) << o.messages;
}

TEST_F(Level1Parse, ARefusedConstructIsReportedAndTheRestParsed)
{
    const OUTCOME o =
        parse("CONFIGURATION x\nTYPE t ; ATTRIBUT a DOMAINE ;", {"begin_configuration", "end_type"});
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ(o.calls.front(), "begin_configuration(f.tk:1, x)");
    EXPECT_EQ(o.calls.back(), "end_type()");
    EXPECT_NE(o.messages.find("L'instruction CONFIGURATION n'est pas autorisee dans le modele f.tk(1)"),
              std::string::npos)
        << o.messages;
    // end_type refuses with the empty word.
    EXPECT_NE(o.messages.find("L'instruction  n'est pas autorisee dans le modele f.tk(2)"), std::string::npos)
        << o.messages;
    EXPECT_NE(o.messages.find("f.tk(2) : Erreur sur ';'."), std::string::npos) << o.messages;

    // A parser that refuses nothing accepts the same constructs.
    EXPECT_TRUE(parse("CONFIGURATION x\nTYPE t ;").accepted);
    // In English the construct has its English word.
    set_languages(2, 2);
    const OUTCOME english = parse("CLASS t ;", {"begin_type"});
    EXPECT_NE(english.messages.find("CLASS is prohibited in the model f.tk(1)"), std::string::npos)
        << english.messages;
}

TEST_F(Level1Parse, ContextsLastWhileTheirConstructIsRead)
{
    // The error inside SI is shown under its context; the next error, after
    // the entry was dropped, is not.
    const OUTCOME o = parse("TYPE t ; INTERACTION r SI a > ; s SI b ;\n ATTRIBUT x DOMAINE ;");
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ(count_of(o.messages, "Dans la facette SI,"), 1u) << o.messages;
    EXPECT_EQ(count_of(o.messages, "parse error"), 2u) << o.messages;

    // Contexts of a parse that is abandoned go too (checked on tear-down).
    const OUTCOME abandoned = parse("ORDRE_DES_ETAPES a CONDITION SOMME");
    EXPECT_FALSE(abandoned.accepted);
    EXPECT_NE(abandoned.messages.find("Dans la definition des etapes,"), std::string::npos)
        << abandoned.messages;
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

TEST_F(Level1Parse, ErrorRecoveryInsideATerm)
{
    // ( error ) stands for the symbol "Erreur"; the parse fails.
    const OUTCOME o = parse("TYPE t ; ATTRIBUT a = ( b + ) * 2 ;");
    EXPECT_FALSE(o.accepted);
    // The first two calls open the type and the attribute, so calls[2] is the value. The faulty (
    // b + ) is replaced as a whole and the product with 2 is still built on it.
    EXPECT_EQ(o.calls[2], "set_value(f.tk:1, gen_mul('Erreur', 2))");
    // ? name outside a formula: "syntax error" on '?', and the entry is dropped.
    const OUTCOME unknown = parse("TYPE t ; ATTRIBUT a = ? x ; b = 1 ;");
    EXPECT_FALSE(unknown.accepted);
    EXPECT_NE(unknown.messages.find("f.tk(1) : Erreur sur '?'. syntax error."), std::string::npos)
        << unknown.messages;
    EXPECT_EQ(unknown.calls,
              (CALLS{"begin_type(f.tk:1, t)", "begin_attribute(f.tk:1, a)", "drop_attribute()",
                     "begin_attribute(f.tk:1, b)", "set_value(f.tk:1, 1)", "end_attribute()", "end_type()"}));
    // The unknowns of a formula end with it.
    EXPECT_FALSE(parse("TYPE t ; EQUATION e FORMULE ? x = 1 LIBELLE \"l\" SI ? y ;").accepted);
}

TEST_F(Level1Parse, QuotedTextsKeepOnlyLatinOnePairsFolded)
{
    // C3 A9 encodes 3 * 64 + 41 = 233, which fits one byte and becomes E9. C4 80 encodes 4 * 64 +
    // 0 = 256, one too large for a byte, and stays as two.
    const OUTCOME o = parse("TYPE t ; ATTRIBUT a LIBELLE \"\xC3\xA9t\xC4\x80\" ;");
    EXPECT_TRUE(o.accepted) << o.messages;
    EXPECT_EQ(o.calls[2], "set_label(\xE9t\xC4\x80)");
    // C0 80 would fold to 0, so the pair is kept and no zero byte enters the text. In these
    // literals the letter after an escape must not be a hex digit, or C++ would read it as part of
    // the escape; t and z are not.
    const OUTCOME nul = parse("TYPE t ; ATTRIBUT a LIBELLE \"a\xC0\x80z\" ;");
    EXPECT_EQ(nul.calls[2], "set_label(a\xC0\x80z)");
}

TEST_F(Level1Parse, DeepTextsEndAsStackOverflow)
{
    const std::string head = "TYPE t ; ATTRIBUT a = ";
    // 10000 parentheses fill the stacks.
    const OUTCOME nested = parse(head + std::string(10000, '(') + "1" + std::string(10000, ')') + " ;");
    EXPECT_FALSE(nested.accepted);
    EXPECT_NE(nested.messages.find("parser stack overflow"), std::string::npos);
    // A left chain keeps the stacks shallow, but its tree is as deep as the text is long.
    std::string chain = head + "1";
    // Each " + 1" is reduced once it is complete, with the sum so far as its left operand, so each
    // addition puts one more level above the first literal.
    for (int i = 0; i < 10000; ++i)
        chain += " + 1";
    const OUTCOME left = parse(chain + " ;");
    EXPECT_FALSE(left.accepted);
    EXPECT_NE(left.messages.find("parser stack overflow"), std::string::npos);
    // One level less is accepted.
    std::string fits = head + "1";
    // 9998 additions make 9999 levels counting the first literal, against 10001 in the refused
    // chain. The accepted text has the same form as the refused one, so it is the depth that
    // decides and not the chain itself.
    for (int i = 0; i < 9998; ++i)
        fits += " + 1";
    EXPECT_TRUE(parse(fits + " ;").accepted);
}

} // namespace
