// The verification of computing expressions: a source text is parsed into
// the expression table and verified in an environment on a small knowledge
// base; the verified node (as a term), its record and the messages in both
// languages are checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/parse/parse_trace.h"
#include "operators/operator_classes.h"
#include "tests/level1/kb_fixture.h"

namespace {

// What the verification of one expression gave.
struct VERIFIED {
    std::string term;
    uint32_t domain;
    int constancy;
    int unknown;
    uint32_t errors;
    std::string messages;
};

class Verification : public kbtest::KnowledgeBaseItems {
protected:
    // The source node of a text read as a term (or, in mode 2, as a formula).
    TLM1_EXPRESSION source(const std::string& text, uint32_t mode = 1)
    {
        const TLM1_EXPRESSION node = expressions.parse_expression_text(text.c_str(), &names, mode);
        EXPECT_TRUE(node) << text << "\n" << messages();
        return node;
    }

    // Verifies the node (against `required` when it is not 0) in `env`.
    VERIFIED verify_node(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env, uint32_t required = 0)
    {
        messages();
        TLM1_EXPRESSION out = node;
        const uint32_t errors = required == 0
                                    ? node.verify(env, out)
                                    : TLM1_OPERATOR::verify_expression_domain(node, env, out, required);
        return {term(out), env.result_domain, env.constancy, env.has_unknown, errors, messages()};
    }

    VERIFIED verify(const std::string& text, uint32_t required = 0)
    {
        TLM1_VERIF_ENVIRONNEMENT env(tables());
        return verify_node(source(text), env, required);
    }

    // The text read with the French keywords, then verified with the
    // keywords and messages of `language`.
    VERIFIED verify_in(uint32_t language, const std::string& text, uint32_t required = 0)
    {
        set_language(LANGUAGE_FRENCH);
        const TLM1_EXPRESSION node = source(text);
        set_language(language);
        TLM1_VERIF_ENVIRONNEMENT env(tables());
        return verify_node(node, env, required);
    }

    std::string term(const TLM1_EXPRESSION& node) const
    {
        return node ? expression_term(expressions, &names, node.index()) : std::string("-");
    }

    // A leaf of no value domain: an (unresolved-free) product of two literal sets.
    TLM1_EXPRESSION set_node()
    {
        return expressions.make_binary(&qop_gen_cartesian_product, expressions.make_integer_constant(1),
                                       expressions.make_integer_constant(2));
    }

    std::string verification_text(const TLM1_EXPRESSION& node) const
    {
        const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(node, &names);
        return text.text() != nullptr ? text.text() : "";
    }
};

// One row of a table: a text, the domain it is verified against (0: none)
// and what comes out, messages in French.
struct CASE {
    const char* text;
    uint32_t required;
    const char* term;
    uint32_t domain;
    int constancy;
    uint32_t errors;
    const char* messages;
};

// A table of texts: each verified, its term, record and messages checked.
#define CHECK_CASES(cases)                                                                                   \
    for (const CASE& c : cases) {                                                                            \
        const VERIFIED v = verify(c.text, c.required);                                                       \
        EXPECT_EQ(v.term, c.term) << c.text;                                                                 \
        EXPECT_EQ(v.domain, c.domain) << c.text;                                                             \
        EXPECT_EQ(v.constancy, c.constancy) << c.text;                                                       \
        EXPECT_EQ(v.unknown, 0) << c.text;                                                                   \
        EXPECT_EQ(v.errors, c.errors) << c.text;                                                             \
        EXPECT_EQ(v.messages, c.messages) << c.text;                                                         \
    }

TEST_F(Verification, BinaryComputationsTakeTheTypedOperatorOfThePromotedDomain)
{
    const CASE cases[] = {
        {"1 + 2.5", 0, "real_plus(integer_into_real(1), real(2.5))", 3, 2, 0, ""},
        {"1 + 2", 0, "integer_plus(1, 2)", 2, 2, 0, ""},
        {"VRAI + 1", 0, "integer_plus(bool_into_integer(true), 1)", 2, 2, 0, ""},
        {"2.5 - VRAI", 0, "real_minus(real(2.5), bool_into_real(true))", 3, 2, 0, ""},
        {"2 * 3", 0, "integer_mul(2, 3)", 2, 2, 0, ""},
        {"1 / 2", 0, "real_div(integer_into_real(1), integer_into_real(2))", 3, 2, 0, ""},
        {"7 % 2", 0, "integer_modulo(7, 2)", 2, 2, 0, ""},
        {"2 ** 3", 0, "real_power(integer_into_real(2), integer_into_real(3))", 3, 2, 0, ""},
        {"1 = 2.5", 0, "real_equal(integer_into_real(1), real(2.5))", 1, 2, 0, ""},
        {"VRAI <> FAUX", 0, "boolean_not_equal(true, false)", 1, 2, 0, ""},
        {"1 <= 2", 0, "integer_less_or_eq(1, 2)", 1, 2, 0, ""},
        {"VRAI ET FAUX", 0, "boolean_and(true, false)", 1, 2, 0, ""},
        {"'a' = 'a'", 0, "symbol_equal('a', 'a')", 1, 2, 0, ""},
        // The operands' errors: the operator says nothing more about them.
        {"1 ET 2", 0, "boolean_and(1, 2)", 1, 2, 1,
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression 1 ET 2.\n"},
        {"2.5 % 2", 0, "integer_modulo(real(2.5), 2)", 2, 2, 1,
         "Erreur  : Domaine REEL incompatible avec l'operateur dans l'expression 2.5 % 2.\n"},
        {"VRAI < FAUX", 0, "gen_less(true, false)", 1, 2, 1,
         "Erreur  : Domaine BOOLEEN incompatible avec l'operateur dans l'expression VRAI < FAUX.\n"},
    };
    CHECK_CASES(cases)
}

TEST_F(Verification, IncompatibleEnumerationsWarnOnlyForEquality)
{
    const CASE cases[] = {
        {"'a' = 'b'", 0, "symbol_equal('a', 'b')", 1, 2, 0,
         "Warning : Domaine 'a' incompatible avec 'b' dans 'a' = 'b'.\n"},
        {"'a' <> 'b'", 0, "symbol_not_equal('a', 'b')", 1, 2, 0,
         "Warning : Domaine 'a' incompatible avec 'b' dans 'a' <> 'b'.\n"},
        // The ordering comparisons have no symbolic variant (domain 5 is the first enumeration's code).
        {"'a' < 'b'", 0, "gen_less('a', 'b')", 1, 2, 1,
         "Erreur  : Domaine 'a' incompatible avec l'operateur dans l'expression 'a' < 'b'.\n"},
        // A condition on the failed comparison reports nothing more.
        {"('a' < 'b') ET VRAI", 0, "boolean_and(gen_less('a', 'b'), true)", 1, 2, 1,
         "Erreur  : Domaine 'a' incompatible avec l'operateur dans l'expression 'a' < 'b'.\n"},
        // An enumeration against a number is an error even for equality.
        {"'a' = 1", 0, "gen_equal('a', 1)", 1, 2, 1,
         "Erreur  : Domaine 'a' incompatible avec ENTIER dans 'a' = 1.\n"},
    };
    CHECK_CASES(cases)
}

TEST_F(Verification, IncompatibleDomainsInEnglish)
{
    set_language(LANGUAGE_ENGLISH);
    const VERIFIED equal = verify("'a' = 'b'");
    EXPECT_EQ(equal.messages, "Warning : The domain 'a' is unsuitable with 'b' in 'a' = 'b'.\n");
    const VERIFIED less = verify("'a' < 'b'");
    EXPECT_EQ(less.messages,
              "Error   : The domain 'a' is unsuitable with the operator in the expression 'a' < 'b'.\n");
    const VERIFIED number = verify("'a' = 1");
    EXPECT_EQ(number.messages, "Error   : The domain 'a' is unsuitable with INTEGER in 'a' = 1.\n");
}

TEST_F(Verification, AnOperandWithoutValueIsNamedOnceAndNotAgainAbove)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    const TLM1_EXPRESSION set = set_node();
    const TLM1_EXPRESSION sum =
        expressions.make_binary(&qop_gen_plus, expressions.make_integer_constant(1), set);
    const std::string set_text = verification_text(set);
    VERIFIED v = verify_node(sum, env);
    EXPECT_EQ(v.term, "gen_plus(1, gen_cartesian_product(1, 2))");
    EXPECT_EQ(v.domain, 0u);
    EXPECT_EQ(v.errors, 1u);
    EXPECT_EQ(v.messages, "Erreur  : Domaine INCONNU incompatible avec l'operateur dans l'expression " +
                              set_text + ".\n");

    // Above an operand that failed: nothing more, and the failure goes up.
    for (const char* text : {"(NON 1) + 2", "((NON 1) + 2) * 3", "2.5 - ABS(NON 1)"}) {
        v = verify_node(source(text), env);
        EXPECT_EQ(v.errors, 1u) << text;
        EXPECT_EQ(v.domain, DOM_ERROR) << text;
        EXPECT_EQ(v.messages,
                  "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 1.\n")
            << text;
    }
}

TEST_F(Verification, ConversionsOnlyWiden)
{
    struct CONVERSION {
        const char* text;
        uint32_t required;
        const char* term;
        uint32_t errors;
        const char* message; // French, then English
        const char* english;
    };
    const CONVERSION cases[] = {
        {"VRAI", 2, "bool_into_integer(true)", 0, "", ""},
        {"VRAI", 3, "bool_into_real(true)", 0, "", ""},
        {"1", 3, "integer_into_real(1)", 0, "", ""},
        {"1", 2, "1", 0, "", ""},
        {"2.5", 2, "real(2.5)", 1,
         "Erreur  : Le domaine de 2.5 est incorrect.\n\tDomaine attendu : ENTIER.\n\t Domaine obtenu : "
         "REEL.\n",
         "Error   : the domain of 2.5 is unsuitable.\n\tRequired Domain : INTEGER.\n\tResulted Domain : "
         "REAL.\n"},
        {"1", 1, "1", 1,
         "Erreur  : Le domaine de 1 est incorrect.\n\tDomaine attendu : BOOLEEN.\n\t Domaine obtenu : "
         "ENTIER.\n",
         "Error   : the domain of 1 is unsuitable.\n\tRequired Domain : BOOLEAN.\n\tResulted Domain : "
         "INTEGER.\n"},
        {"'a'", 3, "'a'", 1,
         "Erreur  : Le domaine de 'a' est incorrect.\n\tDomaine attendu : REEL.\n\t Domaine obtenu : 'a'.\n",
         "Error   : the domain of 'a' is unsuitable.\n\tRequired Domain : REAL.\n\tResulted Domain : 'a'.\n"},
        {"1", 5, "1", 1,
         "Erreur  : Le domaine de 1 est incorrect.\n\tDomaine attendu : 'a'.\n\t Domaine obtenu : ENTIER.\n",
         "Error   : the domain of 1 is unsuitable.\n\tRequired Domain : 'a'.\n\tResulted Domain : "
         "INTEGER.\n"},
        {"'b'", 5, "'b'", 0, "", ""}, // one enumeration passes for another
    };
    verify("'a'"); // domain 5 is the enumeration {'a'}
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        for (const CONVERSION& c : cases) {
            const VERIFIED v = verify_in(language, c.text, c.required);
            EXPECT_EQ(v.term, c.term) << c.text << " as " << c.required;
            EXPECT_EQ(v.errors, c.errors) << c.text << " as " << c.required;
            EXPECT_EQ(v.messages, language == LANGUAGE_FRENCH ? c.message : c.english)
                << c.text << " as " << c.required;
        }
    }
}

TEST_F(Verification, ConversionOfAnOperandThatCannotBeWidened)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    const TLM1_EXPRESSION expression = source("2.5 + 1");
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM1_EXPRESSION converted = expressions.make_real_constant(2.5);
        const TLM1_EXPRESSION before = converted;
        messages();
        EXPECT_EQ(TLM1_OPERATOR::verify_conversion(expression, converted, env, DOM_REAL, DOM_INTEGER), 1u);
        EXPECT_EQ(converted, before) << "a refused conversion leaves the node";
        EXPECT_EQ(messages(),
                  language == LANGUAGE_FRENCH
                      ? "Erreur  : La conversion REEL vers ENTIER est impossible dans l'expression "
                        "2.5 + 1\n"
                      : "Error   : The conversion REAL to INTEGER is unsuitable in the expression "
                        "2.5 + 1.\n");
    }
    // An object compared with an integer: the integer cannot become an object.
    const TLM1_EXPRESSION object = expressions.make_leaf(&qop_alias_access, sym("o"));
    const TLM1_EXPRESSION compared =
        expressions.make_binary(&qop_gen_equal, object, expressions.make_integer_constant(3));
    set_language(LANGUAGE_FRENCH);
    const VERIFIED v = verify_node(compared, env);
    EXPECT_EQ(v.term, "object_equal(alias_access(o), 3)");
    EXPECT_EQ(v.domain, 1u);
    EXPECT_EQ(v.errors, 1u);
    EXPECT_EQ(v.messages,
              "Erreur  : La conversion ENTIER vers OBJET est impossible dans l'expression o = 3\n");
}

TEST_F(Verification, ArgumentListsAgainstRequiredDomains)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    const uint32_t context = sym("f");
    struct LIST_CASE {
        const char* text; // verified items joined by commas
        std::vector<uint32_t> required;
        bool check_extra;
        const char* term;
        uint32_t errors;
        uint32_t position;
        const char* messages;
    };
    const LIST_CASE cases[] = {
        {"MAX(VRAI, 1, 2.5)",
         {3},
         true,
         "free_separation(free_separation(bool_into_real(true), integer_into_real(1)), real(2.5))",
         0,
         3,
         ""},
        // Past the end of the list, extra items are accepted unless they are checked cyclically.
        {"MAX(1, 2.5, 2.5)",
         {3, 2},
         false,
         "free_separation(free_separation(integer_into_real(1), real(2.5)), real(2.5))",
         1,
         3,
         "Erreur  : Le domaine de 2.5, 2eme operande de f est incorrect.\n\tDomaine attendu : ENTIER.\n\t "
         "Domaine "
         "obtenu : REEL.\n"},
        {"MAX(1, 2, 2.5)",
         {3, 2},
         true,
         "free_separation(free_separation(integer_into_real(1), 2), real(2.5))",
         0,
         3,
         ""},
        {"MAX(1, 2, 2.5, 2.5)",
         {3, 2},
         true,
         "free_separation(free_separation(free_separation(integer_into_real(1), 2), real(2.5)), real(2.5))",
         1,
         4,
         "Erreur  : Le domaine de 2.5, 4eme operande de f est incorrect.\n\tDomaine attendu : ENTIER.\n\t "
         "Domaine "
         "obtenu : REEL.\n"},
        {"MAX(1, VRAI)",
         {1},
         true,
         "free_separation(1, true)",
         1,
         2,
         "Erreur  : L'expression 1, 1er operande de f n'est pas booleenne. Domaine obtenu : ENTIER.\n"},
        {"MAX('a', 'b')", {5}, true, "free_separation('a', 'b')", 0, 2, ""},
        {"MAX(1, 2.5)", {}, true, "free_separation(1, real(2.5))", 0, 2, ""},
    };
    for (const LIST_CASE& c : cases) {
        // The argument list of a parsed call, its items verified one by one.
        const TLM1_EXPRESSION call = source(c.text);
        TLM1_EXPRESSION list = call.operand1();
        uint32_t position = 0;
        messages();
        const uint32_t errors =
            TLM1_OPERATOR::verify_operand_domains(list, env, context, c.required, position, c.check_extra);
        EXPECT_EQ(term(list), c.term) << c.text;
        EXPECT_EQ(errors, c.errors) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
        EXPECT_EQ(messages(), c.messages) << c.text;
    }
    set_language(LANGUAGE_ENGLISH);
    TLM1_EXPRESSION list = source("MAX(1, 2)").operand1();
    uint32_t position = 0;
    const uint32_t required[] = {1};
    EXPECT_EQ(TLM1_OPERATOR::verify_operand_domains(list, env, context, required, position, true), 2u);
    EXPECT_EQ(messages(),
              "Error   : The expression 1, 1er operande of f is not boolean. Resulted domain : INTEGER.\n"
              "Error   : The expression 2, 2eme operande of f is not boolean. Resulted domain : INTEGER.\n")
        << "the description stays in French";
}

} // namespace
