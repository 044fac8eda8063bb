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
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/parse/expression_text.h"
#include "level1/parse/parse_trace.h"
#include "operators/operator_classes.h"
#include "tests/level1/kb_fixture.h"
#include "tests/operators/pump_base_fixture.h"

namespace {

// What the verification of one expression gave.
struct VERIFIED {
    // The verified node as expression_term prints it, conversions included, so both the chosen
    // typed operator and every wrapped operand can be compared as one string. An empty node gives
    // "-".
    std::string term;
    // Domain code left in the environment: 1 boolean, 2 integer, 3 real, 5 for the first
    // enumeration met, 0 for no value domain, or DOMAIN_ERROR after a failure.
    uint32_t domain;
    // 2 for an expression of literals, 0 for one that varies during the simulation, such as a
    // random draw.
    int constancy;
    // 1 while the expression holds an unknown of an equation in a linear position; a linearity
    // report normally brings it back to 0, so that nothing above reports again.
    int unknown;
    // The count returned by the verification. Warnings add 0, so a case can expect errors 0
    // together with a message.
    uint32_t errors;
    // Only what the verification itself reported, since verify_node empties the message text
    // before it starts. Several reports follow one another in the order they were made.
    std::string messages;
};

// Nodes of one test share the table `expressions`, and enumerations get their codes in order of
// first use. That is why some tests verify 'a' first, before they name domain 5.
class Verification : public kbtest::KnowledgeBaseItems {
protected:
    // The source node of a text read as a term (or, in mode 2, as a formula).
    TLM1_EXPRESSION source(const std::string& text, TEXT_MODE mode = TEXT_TERM)
    {
        // A text that cannot be read fails through EXPECT, not ASSERT, so the test goes on with an
        // empty node; the parser's messages are added to the failure output.
        const TLM1_EXPRESSION node = parse_expression_node(expressions, text.c_str(), &names, mode);
        EXPECT_TRUE(node) << text << "\n" << messages();
        return node;
    }

    // Verifies the node (against `required` when it is not 0) in `env`.
    VERIFIED verify_node(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env, uint32_t required = 0)
    {
        // Reading the messages also empties them. Without this call, what the parser or an earlier
        // case left behind would be counted in this result.
        messages();
        // The verification replaces `out` by the verified node and leaves `node` as it was read,
        // so a caller can verify the same source node again.
        TLM1_EXPRESSION out = node;
        // A required domain of 0 selects the plain verification, where the operator alone decides
        // the result. Any other value goes through verify_expression_domain, which also widens the
        // result to that domain or reports that it cannot.
        const uint32_t errors = required == 0
                                    ? node.verify(env, out)
                                    : TLM1_OPERATOR::verify_expression_domain(node, env, out, required);
        // The values are matched to the fields of VERIFIED by position, so their order here must
        // follow the order of the declaration. The errors were counted above, before the messages
        // are taken and emptied.
        return {term(out), env.result_domain, env.constancy, env.has_unknown, errors, messages()};
    }

    // Reads and verifies a text under the language in force, which governs both the keywords
    // accepted and the messages given.
    VERIFIED verify(const std::string& text, uint32_t required = 0)
    {
        // A new environment for each text keeps flags, bindings and the last result domain from
        // passing from one case to the next; the expression table is still shared.
        TLM1_VERIF_ENVIRONNEMENT env(tables());
        return verify_node(source(text), env, required);
    }

    // The text read with the French keywords, then verified with the
    // keywords and messages of `language`.
    VERIFIED verify_in(uint32_t language, const std::string& text, uint32_t required = 0)
    {
        // The text has to be read before the language changes, because the parser follows the
        // language as well: negation is read as NON 1 in French and as NOT 1 in English.
        set_language(LANGUAGE_FRENCH);
        const TLM1_EXPRESSION node = source(text);
        // The language stays set after the return, so a later verify() in the same test reads and
        // reports in it.
        set_language(language);
        TLM1_VERIF_ENVIRONNEMENT env(tables());
        return verify_node(node, env, required);
    }

    // Integer literals print bare and real ones as real(...), so the term also shows the
    // difference between 1 and a 1 that was widened: the latter gives integer_into_real(1).
    std::string term(const TLM1_EXPRESSION& node) const
    {
        return node ? expression_term(expressions, &names, node.index()) : std::string("-");
    }

    // A leaf of no value domain: an (unresolved-free) product of two literal sets.
    TLM1_EXPRESSION set_node()
    {
        // Literal operands need no name to be resolved. The node serves in two roles: as an
        // operand whose domain is 0, and as a set whose cardinality has no upper bound.
        return expressions.make_binary(&qop_gen_cartesian_product, expressions.make_integer_constant(1),
                                       expressions.make_integer_constant(2));
    }

    std::string verification_text(const TLM1_EXPRESSION& node) const
    {
        // The ZSTRING is held in a local so that it outlives the copy of its characters into the
        // returned string. A null text becomes an empty string, as a std::string cannot be built
        // from a null pointer.
        const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(node, &names);
        return text.text() != nullptr ? text.text() : "";
    }
};

// One row of a table: a text, the domain it is verified against (0: none)
// and what comes out, messages in French.
struct CASE {
    const char* text;
    // Passed on to verify(), where 0 skips the check against a domain; the value DOMAIN_NONE
    // therefore cannot be required through a row.
    uint32_t required;
    const char* term;
    uint32_t domain;
    int constancy;
    uint32_t errors;
    // Compared in full, with its line ends and tabs, so an empty string demands that nothing at
    // all was reported.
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

// The wider of the two operand domains, in the order boolean, integer, real, picks the variant,
// and the narrower operand is wrapped. In 1 + 2.5 the domains are 2 and 3: real wins, 1 becomes
// integer_into_real(1) and the sum becomes real_plus. Division and power go to real even for two
// integers, so 1 / 2 converts both sides.
TEST_F(Verification, BinaryComputationsTakeTheTypedOperatorOfThePromotedDomain)
{
    // A comparison has domain 1 whatever it compares. A binary operator without a variant still
    // gives its own result domain: 2.5 % 2 counts one error but keeps domain 2, and 1 ET 2 keeps
    // domain 1.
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
        // Domains for which the operator has no typed variant.
        {"1 ET 2", 0, "boolean_and(1, 2)", 1, 2, 1,
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression 1 ET 2.\n"},
        {"2.5 % 2", 0, "integer_modulo(real(2.5), 2)", 2, 2, 1,
         "Erreur  : Domaine REEL incompatible avec l'operateur dans l'expression 2.5 % 2.\n"},
        {"VRAI < FAUX", 0, "gen_less(true, false)", 1, 2, 1,
         "Erreur  : Domaine BOOLEEN incompatible avec l'operateur dans l'expression VRAI < FAUX.\n"},
    };
    // The macro expands in the test body, where the protected verify() can be called. It uses
    // EXPECT checks, so a failing row does not hide the rows after it, and it asks for an unknown
    // flag of 0 in each row since CASE has no column for it.
    CHECK_CASES(cases)
}

// Each symbol literal here brings its own enumeration, so 'a' and 'b' have different domains. For
// = and <> that is a warning: symbol_equal is still chosen and the count stays 0. For < the
// operator stays gen_less and one error is counted.
TEST_F(Verification, IncompatibleEnumerationsWarnOnlyForEquality)
{
    // The failed 'a' < 'b' still has the boolean domain 1, so the ET above it finds a valid
    // operand, takes boolean_and and adds no second report.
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
    // These texts hold no keywords, so they can be read directly in English without going through
    // verify_in. They cover the three outcomes: a warning for equality, an error for ordering, and
    // an error against a number.
    set_language(LANGUAGE_ENGLISH);
    const VERIFIED equal = verify("'a' = 'b'");
    EXPECT_EQ(equal.messages, "Warning : The domain 'a' is unsuitable with 'b' in 'a' = 'b'.\n");
    const VERIFIED less = verify("'a' < 'b'");
    EXPECT_EQ(less.messages,
              "Error   : The domain 'a' is unsuitable with the operator in the expression 'a' < 'b'.\n");
    const VERIFIED number = verify("'a' = 1");
    EXPECT_EQ(number.messages, "Error   : The domain 'a' is unsuitable with INTEGER in 'a' = 1.\n");
}

// A missing domain is reported on the operand that lacks it, not on the operator above. The same
// environment serves all the nodes of this test, which also shows that an earlier failure does not
// mark the later verifications.
TEST_F(Verification, AnOperandWithoutValueIsNamedOnceAndNotAgainAbove)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    const TLM1_EXPRESSION set = set_node();
    // The integer 1 and the set of domain 0 have no common domain, so the operator remains
    // gen_plus and the 1 is left unconverted.
    const TLM1_EXPRESSION sum =
        expressions.make_binary(&qop_gen_plus, expressions.make_integer_constant(1), set);
    // The set's own text is what the message must contain; a message about the whole sum would not
    // match.
    const std::string set_text = verification_text(set);
    VERIFIED v = verify_node(sum, env);
    EXPECT_EQ(v.term, "gen_plus(1, gen_cartesian_product(1, 2))");
    EXPECT_EQ(v.domain, 0u);
    EXPECT_EQ(v.errors, 1u);
    EXPECT_EQ(v.messages, "Erreur  : Domaine INCONNU incompatible avec l'operateur dans l'expression " +
                              set_text + ".\n");

    // Above an operand that failed: nothing more, and the failure goes up.
    for (const char* text : {"(NON 1) + 2", "((NON 1) + 2) * 3", "2.5 - ABS(NON 1)"}) {
        // NON 1 fails first and gives DOMAIN_ERROR. Each operator above sees that value, adds no
        // message and passes it up: ((NON 1) + 2) * 3 goes through two levels and still ends with
        // one error.
        v = verify_node(source(text), env);
        EXPECT_EQ(v.errors, 1u) << text;
        EXPECT_EQ(v.domain, DOMAIN_ERROR) << text;
        EXPECT_EQ(v.messages,
                  "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 1.\n")
            << text;
    }
}

// A required domain can be reached from a narrower one only: boolean to integer or real, and
// integer to real. An equal domain leaves the node alone. A refused conversion counts one error
// and also leaves the node as it was, so 2.5 required as integer stays real(2.5).
TEST_F(Verification, ConversionsOnlyWiden)
{
    struct CONVERSION {
        const char* text;
        // Uses the same codes as the result domain; 5 relies on {'a'} being the first enumeration
        // used in the test.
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
    // Using {'a'} before the rows fixes its code whatever their order; otherwise a row that named
    // 'b' first could take code 5 and change the expected messages.
    verify("'a'"); // domain 5 is the enumeration {'a'}
    // The same rows run twice over one expression table: the terms and error counts must agree in
    // both languages, and only the messages may differ.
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

// Calls the conversion step directly, because a whole expression would reject or widen its
// operands before asking for a conversion from real to integer.
TEST_F(Verification, ConversionOfAnOperandThatCannotBeWidened)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    // Serves only as the expression named in the message; the node to convert is a separate one,
    // so the text 2.5 + 1 appears although the converted node is 2.5.
    const TLM1_EXPRESSION expression = source("2.5 + 1");
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM1_EXPRESSION converted = expressions.make_real_constant(2.5);
        // A copy of the handle, since verify_conversion takes `converted` as the node to replace.
        const TLM1_EXPRESSION before = converted;
        messages();
        // The last two arguments are the domain held and the domain wanted. Going from 3 to 2
        // would narrow the value, so the call returns one error.
        EXPECT_EQ(TLM1_OPERATOR::verify_conversion(expression, converted, env, DOMAIN_REAL, DOMAIN_INTEGER),
                  1u);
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
    // The object decides the variant, so gen_equal becomes object_equal even though 3 cannot be
    // converted and stays bare. The comparison keeps domain 1 beside its one error.
    const TLM1_EXPRESSION compared =
        expressions.make_binary(&qop_gen_equal, object, expressions.make_integer_constant(3));
    // The loop above ends in English, and the expected message below is French.
    set_language(LANGUAGE_FRENCH);
    const VERIFIED v = verify_node(compared, env);
    EXPECT_EQ(v.term, "object_equal(alias_access(o), 3)");
    EXPECT_EQ(v.domain, 1u);
    EXPECT_EQ(v.errors, 1u);
    EXPECT_EQ(v.messages,
              "Erreur  : La conversion ENTIER vers OBJET est impossible dans l'expression o = 3\n");
}

// Items are taken from left to right and item n is matched with the n-th required domain. With
// check_extra the required list starts again when it runs out; without it the remaining items are
// accepted as they are.
TEST_F(Verification, ArgumentListsAgainstRequiredDomains)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    // The symbol is used only to name the owner of the list in the messages, as in "1er operande
    // de f".
    const uint32_t context = sym("f");
    struct LIST_CASE {
        const char* text; // verified items joined by commas
        // An empty list requires nothing: MAX(1, 2.5) against {} keeps the integer 1 unconverted.
        std::vector<uint32_t> required;
        // Decides what becomes of the items beyond the length of `required`.
        bool check_extra;
        const char* term;
        uint32_t errors;
        // The count of items gone through when the call ends. Items in error are counted too, so
        // it equals the length of the list in these rows.
        uint32_t position;
        const char* messages;
    };
    // For MAX(1, 2, 2.5, 2.5) against {3, 2} with the cyclic check, the items meet domains 3, 2, 3
    // and 2. The first is widened, the second and third fit, and the fourth, a real against
    // integer, gives the only error. A required boolean has a message of its own, as for MAX(1,
    // VRAI) against {1}.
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
        // MAX is there only to have the parser build a separation list. The call itself is not
        // verified, so its own promotion cannot convert the items before verify_operand_domains
        // sees them.
        TLM1_EXPRESSION list = call.operand1();
        // The caller starts the position at 0, and the function advances it through the reference;
        // the rank shown in a message is counted from 1.
        uint32_t position = 0;
        // Clears the text so that the comparison below sees the reports of this list alone.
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
    // One required domain for two items: with the cyclic check both 1 and 2 are held against
    // boolean, which gives two errors. A plain array is accepted here just as the vectors are
    // above.
    const uint32_t required[] = {1};
    EXPECT_EQ(TLM1_OPERATOR::verify_operand_domains(list, env, context, required, position, true), 2u);
    EXPECT_EQ(messages(),
              "Error   : The expression 1, 1er operande of f is not boolean. Resulted domain : INTEGER.\n"
              "Error   : The expression 2, 2eme operande of f is not boolean. Resulted domain : INTEGER.\n")
        << "the description stays in French";
}

// The operand is raised to the nearest domain the operator accepts: -VRAI works on an integer,
// SIN(1) on a real. The result may have another domain than the operand, as NINT(2) works on
// integer_into_real(2) and gives integer 2.
TEST_F(Verification, UnaryComputationsWidenTheirOperand)
{
    // A unary operator that refuses its operand gives DOMAIN_ERROR, unlike the binary ones, which
    // keep their result domain. NON and FACT still print as their typed class, while the minus on
    // 'a' stays gen_unary_minus. The draw RAND_EXP(2) leaves its integer parameter unconverted.
    const CASE cases[] = {
        {"-1", 0, "integer_unary_minus(1)", 2, 2, 0, ""},
        {"-2.5", 0, "real_unary_minus(real(2.5))", 3, 2, 0, ""},
        {"-VRAI", 0, "integer_unary_minus(bool_into_integer(true))", 2, 2, 0, ""},
        {"ABS(2.5)", 0, "real_abs(real(2.5))", 3, 2, 0, ""},
        {"SIN(1)", 0, "real_sinus(integer_into_real(1))", 3, 2, 0, ""},
        {"NINT(2)", 0, "real_nint(integer_into_real(2))", 2, 2, 0, ""},
        {"FACT(VRAI)", 0, "integer_fact(bool_into_integer(true))", 2, 2, 0, ""},
        {"INTEGRALE(1)", 0, "real_integral(integer_into_real(1))", 3, 2, 0, ""},
        {"NON VRAI", 0, "boolean_not(true)", 1, 2, 0, ""},
        // A random draw is real and changes during the simulation.
        {"RAND_EXP(2)", 0, "rnd_exp(2)", 3, 0, 0, ""},
        {"NON 1", 0, "boolean_not(1)", DOMAIN_ERROR, 2, 1,
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 1.\n"},
        {"FACT(2.5)", 0, "integer_fact(real(2.5))", DOMAIN_ERROR, 2, 1,
         "Erreur  : Domaine REEL incompatible avec l'operateur dans l'expression FACT(2.5).\n"},
        {"-'a'", 0, "gen_unary_minus('a')", DOMAIN_ERROR, 2, 1,
         "Erreur  : Domaine 'a' incompatible avec l'operateur dans l'expression -('a').\n"},
        // Above a failed operand nothing more is said.
        {"SIN(NON 1)", 0, "real_sinus(boolean_not(1))", DOMAIN_ERROR, 2, 1,
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 1.\n"},
    };
    CHECK_CASES(cases)
    set_language(LANGUAGE_ENGLISH);
    // NOT is the English spelling read by the parser now; the expression inside the message is
    // printed with the same keyword.
    EXPECT_EQ(verify("NOT 1").messages,
              "Error   : The domain INTEGER is unsuitable with the operator in the expression NOT 1.\n");
}

// The whole list is scanned for its widest domain before any item is converted. In MIN(2.5, 1, 3)
// the widest is real, so both 1 and 3 are wrapped although they come after the item that decided
// it.
TEST_F(Verification, MinimumAndMaximumConvertEveryItem)
{
    // Two booleans are raised to integer, as there is no boolean minimum or maximum in use here.
    // When an item has failed, the operator stays gen_max and the other items keep their form:
    // MAX(1, NON 1) still holds a bare 1.
    const CASE cases[] = {
        {"MAX(1, 2.5)", 0, "real_max(free_separation(integer_into_real(1), real(2.5)))", 3, 2, 0, ""},
        {"MIN(1, VRAI)", 0, "integer_min(free_separation(1, bool_into_integer(true)))", 2, 2, 0, ""},
        {"MAX(VRAI, FAUX)", 0,
         "integer_max(free_separation(bool_into_integer(true), bool_into_integer(false)))", 2, 2, 0, ""},
        {"MIN(2.5, 1, 3)", 0,
         "real_min(free_separation(free_separation(real(2.5), integer_into_real(1)), integer_into_real(3)))",
         3, 2, 0, ""},
        {"MAX('a', 'a')", 0, "gen_max(free_separation('a', 'a'))", DOMAIN_ERROR, 2, 1,
         "Erreur  : Domaine 'a' incompatible avec l'operateur dans l'expression MAX('a', 'a').\n"},
        {"MAX(1, NON 1)", 0, "gen_max(free_separation(1, boolean_not(1)))", DOMAIN_ERROR, 2, 1,
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 1.\n"},
    };
    CHECK_CASES(cases)
}

// The selector and the choices follow separate rules: a boolean selector is widened to integer,
// while the choices are brought to their own widest domain, which becomes the domain of the
// result. Two boolean choices remain boolean, unlike the items of MAX.
TEST_F(Verification, ChoicesTakeTheDomainOfTheirWidestChoice)
{
    // The rows with symbolic choices expect 5 as their result domain, so {'a'} must be the first
    // enumeration used.
    verify("'a'"); // domain 5 is the enumeration {'a'}
    // A refused selector also stops the conversion of the choices: 2.5 ?= (1, 2.5) stays gen_if
    // with a bare 1, yet its domain is 3, the widest choice. In 2 ?= (1, 'a') the enumeration
    // counts as the widest, so symbol_if is chosen and the 1 is the item in error.
    const CASE cases[] = {
        {"1 ?= (1, 2.5)", 0, "real_if(1, free_separation(integer_into_real(1), real(2.5)))", 3, 2, 0, ""},
        {"VRAI ?= (1, 2)", 0, "integer_if(bool_into_integer(true), free_separation(1, 2))", 2, 2, 0, ""},
        {"2 ?= (VRAI, FAUX)", 0, "boolean_if(2, free_separation(true, false))", 1, 2, 0, ""},
        {"2 ?= ('a', 'a')", 0, "symbol_if(2, free_separation('a', 'a'))", 5, 2, 0, ""},
        {"2 ?= (1, 'a')", 0, "symbol_if(2, free_separation(1, 'a'))", 5, 2, 1,
         "Erreur  : Le domaine de 1, 1er operande de ?= est incorrect.\n\tDomaine attendu : 'a'.\n\t Domaine "
         "obtenu : ENTIER.\n"},
        // A selector that is neither boolean nor integer: the choices keep their domain.
        {"2.5 ?= (1, 2.5)", 0, "gen_if(real(2.5), free_separation(1, real(2.5)))", 3, 2, 1,
         "Erreur  : Le domaine de 2.5, expression de choix de ?= est incorrect.\n\tDomaine attendu : "
         "ENTIER.\n\t "
         "Domaine obtenu : REEL.\n"},
        // A failed selector is still reported, with an empty obtained domain.
        {"(NON 1) ?= (1, 2)", 0, "gen_if(boolean_not(1), free_separation(1, 2))", 2, 2, 2,
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 1.\n"
         "Erreur  : Le domaine de NON 1, expression de choix de ?= est incorrect.\n\tDomaine attendu : "
         "ENTIER.\n\t "
         "Domaine obtenu : .\n"},
        // A failed choice: no typed replacement and nothing more.
        {"2 ?= (1, NON 1)", 0, "gen_if(2, free_separation(1, boolean_not(1)))", DOMAIN_ERROR, 2, 1,
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 1.\n"},
    };
    CHECK_CASES(cases)
    EXPECT_EQ(verify_in(LANGUAGE_ENGLISH, "2.5 ?= (1, 2.5)").messages,
              "Error   : the 2.5, expression de choix domain of ?= is unsuitable.\n\tRequired Domain : "
              "INTEGER.\n\tResulted Domain : REAL.\n");
}

// The count must be an integer as it stands: VRAI is refused here, whereas the selector of ?=
// would widen it. Count and items are checked independently, so AU_MOINS 2.5 PARMI (3) gives two
// errors.
TEST_F(Verification, WithinCountsBooleansAgainstAnInteger)
{
    // An error found by the operator itself gives DOMAIN_ERROR. When both operands had already
    // failed, it reports nothing and keeps the boolean domain 1. A single item is not wrapped in a
    // bool_separation.
    const CASE cases[] = {
        {"AU_MOINS 2 PARMI (VRAI, FAUX)", 0, "within(2, bool_separation(true, false))", 1, 2, 0, ""},
        {"AU_MOINS VRAI PARMI (VRAI, FAUX)", 0, "within(true, bool_separation(true, false))", DOMAIN_ERROR, 2,
         1, "Erreur  : L'expression VRAI n'est pas de domaine ENTIER. Domaine obtenu : BOOLEEN\n"},
        {"AU_MOINS 2 PARMI (3)", 0, "within(2, 3)", DOMAIN_ERROR, 2, 1,
         "Erreur  : L'expression 3 n'est pas booleenne. Domaine obtenu : ENTIER.\n"},
        {"AU_MOINS 2.5 PARMI (3)", 0, "within(real(2.5), 3)", DOMAIN_ERROR, 2, 2,
         "Erreur  : L'expression 2.5 n'est pas de domaine ENTIER. Domaine obtenu : REEL\n"
         "Erreur  : L'expression 3 n'est pas booleenne. Domaine obtenu : ENTIER.\n"},
        // Failed operands are not reported again.
        {"AU_MOINS (NON 1) PARMI (NON 2)", 0, "within(boolean_not(1), boolean_not(2))", 1, 2, 2,
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 1.\n"
         "Erreur  : Domaine ENTIER incompatible avec l'operateur dans l'expression NON 2.\n"},
    };
    CHECK_CASES(cases)
    EXPECT_EQ(verify_in(LANGUAGE_ENGLISH, "AU_MOINS 2.5 PARMI (3)").messages,
              "Error   : The expression 2.5 domain is not INTEGER. Resulted domain : REAL\n"
              "Error   : The expression 3 is not boolean. Resulted domain : INTEGER.\n");
}

// Inside a divisor the numerator flag decides on which side of a division an unknown is linear.
// Each division must therefore give it back as found, or the operators verified next would judge
// their unknowns by the wrong side.
TEST_F(Verification, TheNumeratorFlagComesBackAfterADivision)
{
    // Both starting values are tried, as a division that simply set the flag to 1 at its end would
    // pass with one of them.
    for (uint8_t numerator : {0, 1}) {
        TLM1_VERIF_ENVIRONNEMENT env(tables());
        env.numerator = numerator;
        // Three divisions, each in the divisor of the one before, so the flag has to be given back
        // at every level and not only at the outermost one.
        const VERIFIED v = verify_node(source("1 / (2 / (3 / 4.5))"), env);
        EXPECT_EQ(v.errors, 0u);
        EXPECT_EQ(v.domain, 3u);
        EXPECT_EQ(env.numerator, numerator) << "the divisors' flag does not leak out";
    }
}

// Includes texts with conversions, a warning and an error, because verifying again must repeat the
// same outcome and not only the same node.
TEST_F(Verification, VerifyingTwiceGivesTheSameNode)
{
    for (const char* text : {"1 + 2.5", "2 ?= (1, 2.5)", "MAX(1, VRAI)", "-VRAI", "'a' = 'b'", "NON 1"}) {
        const TLM1_EXPRESSION node = source(text);
        TLM1_VERIF_ENVIRONNEMENT env(tables());
        TLM1_EXPRESSION first = node;
        TLM1_EXPRESSION second = node;
        const uint32_t errors = node.verify(env, first);
        // Taken after the first run, which may add typed and conversion nodes. An unchanged count
        // afterwards shows that the second run found those nodes in the table instead of adding
        // equal ones.
        const uint32_t count = expressions.nb_cur();
        EXPECT_EQ(node.verify(env, second), errors) << text;
        // Compares the node handles, not their printed terms, so an equal copy stored at another
        // index would fail.
        EXPECT_EQ(first, second) << text;
        EXPECT_EQ(expressions.nb_cur(), count) << text << ": no new node the second time";
        messages();
    }
}

// The family operations, given the operands' records, on keys of literal nodes.
class RecordOperations : public Verification {
protected:
    // The keys are built without verifying anything, so a test can hand an operator flags or
    // domains that its literal operands would not have. The default second operand is the empty
    // node, for unary operators.
    TLM1_EXPRESSION_KEY key(const TLM1_OPERATOR& op, const TLM1_EXPRESSION& a, const TLM1_EXPRESSION& b = {})
    {
        // Operator id, then the index of each operand. An operation may rewrite the key in place,
        // and the tests read k.op and k.w2 back to see it.
        return {op.id(), a.index(), b.index()};
    }
    TLM1_EXPRESSION one() { return expressions.make_integer_constant(1); }
    TLM1_EXPRESSION two() { return expressions.make_integer_constant(2); }
};

// Feeds the flags of both operands straight to combine_unknown_flags, which covers each
// combination without having to write an equation for it.
TEST_F(RecordOperations, LinearityOfTheTwoOperandComputations)
{
    struct FLAGS {
        const QOP_WITH_TWO_EXPRS* op;
        // numerator tells on which side of an enclosing division the node stands; flag1 and flag2
        // say whether the first and second operand hold an unknown.
        uint8_t numerator, flag1, flag2;
        // The flag expected in the environment afterwards, which is what an operator above would
        // receive.
        uint8_t result;
        bool reported;
    };
    // Sums and comparisons accept unknowns on either side, a product on one side only. A division
    // with flags 0 and 1 is reported when numerator is 1 and accepted when it is 0. Modulo and
    // power refuse any unknown. A choice reports one too but leaves the flag of its second
    // operand: 1, 0 gives 0 and 0, 1 gives 1.
    const FLAGS cases[] = {
        {&qop_gen_plus, 1, 1, 1, 1, false},      {&qop_gen_minus, 1, 0, 1, 1, false},
        {&qop_gen_equal, 1, 1, 0, 1, false},     {&qop_gen_sum, 1, 0, 1, 1, false},
        {&qop_gen_mul, 1, 1, 1, 0, true},        {&qop_gen_mul, 1, 0, 1, 1, false},
        {&qop_real_mul, 1, 1, 0, 1, false},      {&qop_gen_mul, 1, 0, 0, 0, false},
        {&qop_gen_div, 1, 1, 0, 1, false},       {&qop_gen_div, 1, 0, 1, 0, true},
        {&qop_real_div, 0, 0, 1, 1, false},      {&qop_real_div, 0, 1, 0, 0, true},
        {&qop_integer_modulo, 1, 1, 0, 0, true}, {&qop_real_power, 1, 0, 1, 0, true},
        {&qop_real_power, 1, 0, 0, 0, false},    {&qop_gen_if, 1, 1, 0, 0, true},
        {&qop_gen_if, 1, 0, 1, 1, true},         {&qop_real_if, 1, 0, 0, 0, false},
    };
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    for (const FLAGS& c : cases) {
        TLM1_EXPRESSION_KEY k = key(*c.op, one(), two());
        // The key is inserted only to get a node whose text can be printed for the expected
        // message; the operation itself works on the key.
        const std::string text = verification_text(expressions.insert_node(k));
        env.numerator = c.numerator;
        messages();
        // The flags come from the row, not from the operands: the literals 1 and 2 hold no unknown
        // themselves.
        const uint32_t errors = c.op->combine_unknown_flags(k, env, c.flag1, c.flag2);
        const std::string label = std::string(c.op->row().instance_name) + " " + std::to_string(c.flag1) +
                                  std::to_string(c.flag2) + " numerator " + std::to_string(c.numerator);
        EXPECT_EQ(env.has_unknown, c.result) << label;
        EXPECT_EQ(errors, c.reported ? 1u : 0u) << label;
        EXPECT_EQ(messages(),
                  c.reported ? "Erreur  : Probleme de linearite sur cette expression : " + text + "\n" : "")
            << label;
    }
    set_language(LANGUAGE_ENGLISH);
    TLM1_EXPRESSION_KEY k = key(qop_gen_mul, one(), two());
    qop_gen_mul.combine_unknown_flags(k, env, 1, 1);
    EXPECT_EQ(messages(), "Error   : Linearity problem on the expression 1 * 2.\n");
}

// Covers unary minus as well as ABS, SIN and MAX: with a flag of 1 each reports once and clears
// the flag, and with a flag of 0 each stays silent.
TEST_F(RecordOperations, EveryFunctionOfAnUnknownIsNotLinear)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    // The casts give the braced list one element type, without which the loop could not deduce it
    // from pointers to different operator classes.
    for (const QOP_UNARY_COMPUTATION* op : {static_cast<const QOP_UNARY_COMPUTATION*>(&qop_real_unary_minus),
                                            static_cast<const QOP_UNARY_COMPUTATION*>(&qop_real_abs),
                                            static_cast<const QOP_UNARY_COMPUTATION*>(&qop_real_sinus),
                                            static_cast<const QOP_UNARY_COMPUTATION*>(&qop_real_max)}) {
        TLM1_EXPRESSION_KEY k = key(*op, expressions.make_real_constant(2.5));
        const std::string text = verification_text(expressions.insert_node(k));
        messages();
        EXPECT_EQ(op->set_unknown_flag(k, env, 1), 1u) << op->row().instance_name;
        EXPECT_EQ(env.has_unknown, 0) << op->row().instance_name;
        EXPECT_EQ(messages(), "Erreur  : Probleme de linearite sur cette expression : " + text + "\n");
        // The message of the first call was read, and so removed, by the check above; the empty
        // text expected next belongs to this second call alone.
        EXPECT_EQ(op->set_unknown_flag(k, env, 0), 0u);
        EXPECT_EQ(messages(), "");
    }
}

// Over one element a product or an extremum is just its body, so an unknown stays linear. Over
// more elements it would be multiplied by itself or compared with others, and the check therefore
// looks at the largest cardinality the set can have.
TEST_F(RecordOperations, ProductsOverSetsStayLinearOnlyOverOneElement)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    // {alias, set of one object}: at most one element; any other set is unbounded.
    const TLM1_EXPRESSION one_object = expressions.make_binary(
        &qop_of_type, expressions.make_leaf(&qop_object_access, sym("o")), TLM1_EXPRESSION());
    // An aggregate's first operand is an alias creation that binds x over a set; its second is the
    // body. Both sets are given in that same form.
    const TLM1_EXPRESSION single = expressions.make_access(&qop_alias_creation, sym("x"), one_object.index());
    const TLM1_EXPRESSION unbounded =
        expressions.make_access(&qop_alias_creation, sym("x"), set_node().index());
    // The report names the alias creation with its set, not the whole aggregate, so the expected
    // text is taken from that node.
    const std::string unbounded_text = verification_text(unbounded);
    for (const QOP_ALIAS_AND_EXPR* op : {static_cast<const QOP_ALIAS_AND_EXPR*>(&qop_gen_product),
                                         static_cast<const QOP_ALIAS_AND_EXPR*>(&qop_real_maximum),
                                         static_cast<const QOP_ALIAS_AND_EXPR*>(&qop_gen_minimum)}) {
        TLM1_EXPRESSION_KEY k = key(*op, single, one());
        // The text is emptied once for two calls that must both stay silent; the check for an
        // empty text comes after the second of them.
        messages();
        // The first flag belongs to the set and the second to the body. The body holds the
        // unknown, and the set has at most one element, so the flag is kept.
        EXPECT_EQ(op->combine_unknown_flags(k, env, 0, 1), 0u);
        EXPECT_EQ(env.has_unknown, 1) << op->row().instance_name;
        k = key(*op, unbounded, one());
        // Without an unknown the cardinality does not matter, so even an unbounded set gives no
        // report.
        EXPECT_EQ(op->combine_unknown_flags(k, env, 0, 0), 0u);
        EXPECT_EQ(env.has_unknown, 0);
        EXPECT_EQ(messages(), "");
        // The same key with an unknown in its body is refused; the flag is then 0, so an operator
        // above does not report the same unknown again.
        EXPECT_EQ(op->combine_unknown_flags(k, env, 0, 1), 1u);
        EXPECT_EQ(env.has_unknown, 0);
        EXPECT_EQ(messages(),
                  "Erreur  : La cardinalite INFINI de l'expression " + unbounded_text +
                      " est trop elevee pour que la formule soit lineaire. Cardinalite requise : 1\n")
            << op->row().instance_name;
    }
    // A sum stays linear whatever its range.
    TLM1_EXPRESSION_KEY k = key(qop_gen_sum, unbounded, one());
    // Adding up terms that each hold an unknown keeps the formula linear, so the unbounded set
    // that the product refused is accepted here.
    EXPECT_EQ(qop_gen_sum.combine_unknown_flags(k, env, 0, 1), 0u);
    EXPECT_EQ(env.has_unknown, 1);
}

// combine_domains rewrites the key: it replaces the general operator by the typed class and wraps
// the body when it must be widened. The test gives it the body's domain, so no set has to resolve.
TEST_F(RecordOperations, AggregatesTakeTheTypedClassOfTheirTerm)
{
    struct AGGREGATE {
        const QOP_ALIAS_AND_EXPR* op;
        // The domain claimed for the body, whatever the body really is. The node passed is the
        // literal true in each row, which is why a claimed integer leaves "true" unwrapped while a
        // claimed boolean under a sum gives bool_into_integer(true).
        uint32_t body_domain;
        const QOP_ALIAS_AND_EXPR* typed; // null: the operator stays
        // The domain of the whole aggregate, which is DOMAIN_ERROR both when the operator refuses
        // the body and when the body had failed before.
        uint32_t domain;
        const char* body; // the body's term after conversion
        uint32_t errors;
    };
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    const TLM1_EXPRESSION set = expressions.make_access(&qop_alias_creation, sym("x"), set_node().index());
    // The error rows differ in their cause: a minimum over an enumeration and an existence over an
    // integer are refused with one error, while a sum whose body already has DOMAIN_ERROR passes
    // it on with none. A body of DOMAIN_NONE under for_all is no error either and gives 0.
    const AGGREGATE cases[] = {
        {&qop_gen_sum, DOMAIN_BOOLEAN, &qop_integer_sum, 2, "bool_into_integer(true)", 0},
        {&qop_gen_sum, DOMAIN_INTEGER, &qop_integer_sum, 2, "true", 0},
        {&qop_gen_product, DOMAIN_REAL, &qop_real_product, 3, "true", 0},
        {&qop_gen_maximum, DOMAIN_INTEGER, &qop_integer_maximum, 2, "true", 0},
        {&qop_gen_minimum, DOMAIN_ENUMERATED + 3, nullptr, DOMAIN_ERROR, "true", 1},
        {&qop_it_exists, DOMAIN_BOOLEAN, &qop_it_exists, 1, "true", 0},
        {&qop_it_exists, DOMAIN_INTEGER, nullptr, DOMAIN_ERROR, "true", 1},
        {&qop_for_any, DOMAIN_BOOLEAN, nullptr, 1, "true", 0},
        {&qop_for_all, DOMAIN_NONE, nullptr, 0, "true", 0},
        {&qop_gen_sum, DOMAIN_ERROR, nullptr, DOMAIN_ERROR, "true", 0},
    };
    for (const AGGREGATE& c : cases) {
        TLM1_EXPRESSION_KEY k = key(*c.op, set, expressions.true_node());
        messages();
        // DOMAIN_NONE stands for the first operand, the set, which has no value domain of its own.
        const uint32_t errors = c.op->combine_domains(k, env, DOMAIN_NONE, c.body_domain);
        const std::string label =
            std::string(c.op->row().instance_name) + " of " + std::to_string(c.body_domain);
        // The operator is compared by id after the call; a null `typed` means that the id placed
        // in the key must still be there.
        EXPECT_EQ(k.op, (c.typed != nullptr ? c.typed : c.op)->id()) << label;
        EXPECT_EQ(env.result_domain, c.domain) << label;
        EXPECT_EQ(term(expressions.node(k.w2)), c.body) << label;
        EXPECT_EQ(errors, c.errors) << label;
        // Kept in a variable because reading the messages empties them, and the text is needed
        // both for the check and for the failure output.
        const std::string reported = messages();
        EXPECT_EQ(reported.find("incompatible avec l'operateur dans l'expression") != std::string::npos,
                  c.errors != 0)
            << label << ": " << reported;
    }
}

// A boolean K is refused rather than widened, like the count of AU_MOINS ... PARMI. A K that had
// already failed adds no error of its own.
TEST_F(RecordOperations, KOutOfNWantsAnIntegerK)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    struct K_CASE {
        uint32_t domain;
        uint32_t errors;
    };
    for (const K_CASE& c : {K_CASE{DOMAIN_INTEGER, 0}, K_CASE{DOMAIN_ERROR, 0}, K_CASE{DOMAIN_REAL, 1},
                            K_CASE{DOMAIN_BOOLEAN, 1}}) {
        // The 2.5 only supplies the text of the message; the domain that is judged comes from the
        // row, so the same key serves for integer, boolean and failed counts.
        TLM1_EXPRESSION_KEY k = key(qop_k_out_of_n, expressions.make_real_constant(2.5), set_node());
        const std::string text = verification_text(expressions.insert_node(k));
        messages();
        EXPECT_EQ(qop_k_out_of_n.combine_domains(k, env, c.domain, DOMAIN_NONE), c.errors);
        EXPECT_EQ(env.result_domain, 1u) << "a K out of N is boolean in every case";
        // Only the real and boolean rows produce a message, so the expected text needs just those
        // two domain names; for the other rows it is built but not compared.
        const std::string expected = "Erreur  : L'expression " + text +
                                     " n'est pas de domaine ENTIER. Domaine obtenu : " +
                                     (c.domain == DOMAIN_REAL ? "REEL" : "BOOLEEN") + "\n";
        EXPECT_EQ(messages(), c.errors != 0 ? expected : "");
    }
}

TEST_F(Verification, AnAggregateGivesBackItsBindingLevel)
{
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    // Starts above 0 so that a verification that reset the level to 0, instead of giving back the
    // caller's value, would be noticed.
    env.level = 3;
    const TLM1_EXPRESSION sum = source("SOMME POUR_TOUT x UN s DES_TERMES 2");
    const VERIFIED v = verify_node(sum, env);
    EXPECT_EQ(env.level, 3u);
    EXPECT_EQ(env.binding_count(), 0u);
    // The level and the bindings must be given back whether or not the set resolves; the domain
    // and the typed sum are expected only when it does.
    if (v.errors == 0) {
        EXPECT_EQ(v.domain, 2u);
        EXPECT_EQ(v.term.compare(0, 12, "integer_sum("), 0) << v.term;
    }
}

// FAILURE and WORKING test the failures of their owner.
TEST_F(Verification, FailureTestsDependOnTheFailuresOfTheirOwner)
{
    // Two types that share a constant "size"; only the second also has a failure variable, so the
    // difference in the results can come from that variable alone.
    TLM1_TYPE plain(sym("Pump"));
    TLM1_TYPE failing(sym("Valve"));
    failing.variables.add(TLM1_VARIABLE(FILE_READ_ELT(), sym("leak"), VARIABLE_FAILURE));
    failing.variables.add(TLM1_VARIABLE(FILE_READ_ELT(), sym("size"), VARIABLE_CONSTANT));
    plain.variables.add(TLM1_VARIABLE(FILE_READ_ELT(), sym("size"), VARIABLE_CONSTANT));
    // A failure variable that was removed from its table counts no more.
    TLM1_TYPE emptied(sym("Tank"));
    // The variable is added and released at once, so the type once held a failure but has none
    // left. It must be treated like Pump and not like Valve.
    emptied.variables.release(
        emptied.variables.add(TLM1_VARIABLE(FILE_READ_ELT(), sym("crack"), VARIABLE_FAILURE)));
    TLM1_OBJECT object(sym("p1"), sym("Pump"), true);
    // The model has a failure of its own, so a case that warns in spite of it shows that the type
    // or the object was asked first.
    TLM1_FIAB_MODEL_MODEL model(sym("M"));
    model.variables.add(TLM1_VARIABLE(FILE_READ_ELT(), sym("break"), VARIABLE_FAILURE));
    struct OWNER {
        TLM1_TYPE* type;
        TLM1_OBJECT* object;
        TLM1_FIAB_MODEL_MODEL* model;
        int constancy;
        const char* messages;
    };
    // The owner is the type if there is one, else the object, else the model. With Pump, p1 and
    // the model all set, the warning names Pump; without the type it names p1. An owner with
    // failures gives constancy 0, as the test can change during the simulation; otherwise it is 2,
    // and without any owner there is no warning either.
    const OWNER cases[] = {
        {&plain, nullptr, nullptr, 2,
         "Warning : Utilisation de MARCHE / PANNE sur le type ou objet 'Pump' sans PANNE\n"},
        {&failing, nullptr, nullptr, 0, ""},
        {&emptied, nullptr, nullptr, 2,
         "Warning : Utilisation de MARCHE / PANNE sur le type ou objet 'Tank' sans PANNE\n"},
        {&plain, &object, &model, 2,
         "Warning : Utilisation de MARCHE / PANNE sur le type ou objet 'Pump' sans PANNE\n"},
        {nullptr, &object, &model, 2,
         "Warning : Utilisation de MARCHE / PANNE sur le type ou objet 'p1' sans PANNE\n"},
        {nullptr, nullptr, &model, 0, ""},
        {nullptr, nullptr, nullptr, 2, ""}, // no owner
    };
    for (const char* text : {"PANNE", "MARCHE"})
        for (const OWNER& c : cases) {
            // Built again for each owner, so that the three pointers set below are the only
            // context the test depends on.
            TLM1_VERIF_ENVIRONNEMENT env(tables());
            env.current_type = c.type;
            env.current_object = c.object;
            env.current_fiab_model = c.model;
            const VERIFIED v = verify_node(source(text), env);
            EXPECT_EQ(v.domain, 1u) << text;
            EXPECT_EQ(v.constancy, c.constancy) << text << " " << c.messages;
            EXPECT_EQ(v.errors, 0u) << "a warning counts 0";
            EXPECT_EQ(v.messages, c.messages) << text;
        }
    set_language(LANGUAGE_ENGLISH);
    TLM1_VERIF_ENVIRONNEMENT env(tables());
    env.current_type = &plain;
    EXPECT_EQ(verify_node(source("FAILURE"), env).messages,
              "Warning : WORKING / FAILURE Can't be used in the class or the object Pump without FAILURE.\n");
}

// Source texts verified in the base of pumps and motors, where names resolve:
// unknowns of equations, sets of interfaces of each cardinality, objects that
// fail or not.
class SourceVerification : public kbtest::PumpBase {
protected:
    // One row: a text verified where given (as the left side of an equation
    // when it holds an unknown), and what comes out, messages in French.
    struct ROW {
        const char* text;
        // Where the names are looked up: inside the type pompe, inside the object p1, or with no
        // current item at all.
        WHERE where;
        const char* node;
        uint32_t domain;
        int constancy;
        // Expected flag of the verified left side. It is 1 only when the unknown is accepted, and
        // 0 once a report has been made.
        int unknown;
        uint32_t errors;
        const char* messages;
    };

    // Verifies the text in env: as the left side of an equation when it
    // holds an unknown ("? name"), else as a term.
    kbtest::PUMP_VERIFIED verify_text(TLM1_VERIF_ENVIRONNEMENT& env, const std::string& text)
    {
        // The blank after the question mark matters: it tells an unknown, as in "? debit", from
        // the choice operator "?=". So k ?= (debit, 2) is read as a term and 1 ?= (? debit, 2.5)
        // as an equation.
        if (text.find("? ") == std::string::npos)
            return verify_in(env, text);
        // Unknowns are read as part of a formula, so " = 0" is added to make the text an equation.
        const TLM1_EXPRESSION formula =
            parse_expression_node(kb.expressions, (text + " = 0").c_str(), &kb.names, TEXT_FORMULA);
        EXPECT_TRUE(formula) << text << "\n" << messages();
        messages();
        // Only the left side is verified, so the added equality shows up neither in the expected
        // term nor in the messages, and its own rules on unknowns play no part.
        return verify_node(env, formula.operand1());
    }

    void check(std::initializer_list<ROW> rows)
    {
        for (const ROW& r : rows) {
            // Every row gets its own environment, placed afresh, so bindings, flags and owner
            // cannot come from the row before.
            TLM1_VERIF_ENVIRONNEMENT env(kb);
            place(env, r.where);
            const std::string text = r.text;
            const kbtest::PUMP_VERIFIED v = verify_text(env, text);
            // Adds the text and the messages actually obtained to any failure below, for this row
            // only, as the trace ends with the loop body.
            SCOPED_TRACE(text + "\n" + v.messages);
            EXPECT_EQ(v.node, r.node);
            EXPECT_EQ(v.domain, r.domain);
            EXPECT_EQ(v.constancy, r.constancy);
            EXPECT_EQ(v.has_unknown, r.unknown);
            EXPECT_EQ(v.errors, r.errors);
            EXPECT_EQ(v.messages, registered_text(r.messages));
        }
    }
};

// Products, divisions (the unknown in a numerator or in a divisor), unary
// functions and aggregates over sets of each cardinality: after a report the
// node's flag is 0, so nothing above reports again.
TEST_F(SourceVerification, Linearity)
{
    // In 1 / (1 / ? debit) the inner division stands in a divisor, where an unknown below is
    // accepted; the outer one then finds it in its own divisor and reports the whole text. In 1 /
    // (? debit / 2) the inner division reports and clears the flag, so the outer one is silent.
    // With ?= the list of choices reports first. Sets are judged by their upper bound: moteur and
    // secours pass, paire with 3 and aval with INFINI do not.
    check({
        {"? debit * ? debit", IN_PUMP,
         "real_mul(unknown_access(variable_access(debit)), unknown_access(variable_access(debit)))", 3, 0, 0,
         1, "Erreur  : Probleme de linearite sur cette expression : ? debit * ? debit\n"},
        {"2 * ? debit", IN_PUMP, "real_mul(integer_into_real(2), unknown_access(variable_access(debit)))", 3,
         0, 1, 0, ""},
        {"? debit / 2", IN_PUMP, "real_div(unknown_access(variable_access(debit)), integer_into_real(2))", 3,
         0, 1, 0, ""},
        {"2 / ? debit", IN_PUMP, "real_div(integer_into_real(2), unknown_access(variable_access(debit)))", 3,
         0, 0, 1, "Erreur  : Probleme de linearite sur cette expression : 2 / ? debit\n"},
        {"1 / (1 / ? debit)", IN_PUMP,
         "real_div(integer_into_real(1), real_div(integer_into_real(1), "
         "unknown_access(variable_access(debit))))",
         3, 0, 0, 1, "Erreur  : Probleme de linearite sur cette expression : 1 / ( 1 / ? debit)\n"},
        {"1 / (? debit / 2)", IN_PUMP,
         "real_div(integer_into_real(1), real_div(unknown_access(variable_access(debit)), "
         "integer_into_real(2)))",
         3, 0, 0, 1, "Erreur  : Probleme de linearite sur cette expression : ? debit / 2\n"},
        {"- ? debit", IN_PUMP, "real_unary_minus(unknown_access(variable_access(debit)))", 3, 0, 0, 1,
         "Erreur  : Probleme de linearite sur cette expression : -(? debit)\n"},
        {"ABS(? debit)", IN_PUMP, "real_abs(unknown_access(variable_access(debit)))", 3, 0, 0, 1,
         "Erreur  : Probleme de linearite sur cette expression : ABS(? debit)\n"},
        {"? debit + debit", IN_PUMP,
         "real_plus(unknown_access(variable_access(debit)), variable_access(debit))", 3, 0, 1, 0, ""},
        {"1 ?= (? debit, 2.5)", IN_PUMP,
         "real_if(1, free_separation(unknown_access(variable_access(debit)), real(2.5)))", 3, 0, 0, 1,
         "Erreur  : L'emploi d'inconnues est interdit dans l'expression : ? debit, 2.5\n"},
        {"SOMME POUR_TOUT x UN aval DES_TERMES ? debit", IN_PUMP,
         "real_sum(alias_creation(x, of_type(interface_access(aval))), "
         "unknown_access(variable_access(debit)))",
         3, 0, 1, 0, ""},
        {"PRODUIT POUR_TOUT x UN moteur DES_TERMES ? debit", IN_PUMP,
         "real_product(alias_creation(x, of_type(interface_access(moteur))), "
         "unknown_access(variable_access(debit)))",
         3, 0, 1, 0, ""},
        {"MINIMUM POUR_TOUT x UN secours DES_TERMES ? debit", IN_PUMP,
         "real_minimum(alias_creation(x, of_type(interface_access(secours))), "
         "unknown_access(variable_access(debit)))",
         3, 0, 1, 0, ""},
        {"PRODUIT POUR_TOUT x UN aval DES_TERMES ? debit", IN_PUMP,
         "real_product(alias_creation(x, of_type(interface_access(aval))), "
         "unknown_access(variable_access(debit)))",
         3, 0, 0, 1,
         "Erreur  : La cardinalite INFINI de l'expression x UN aval est trop elevee pour que la formule soit "
         "lineaire. Cardinalite requise : 1\n"},
        {"MAXIMUM POUR_TOUT x UN paire DES_TERMES ? debit", IN_PUMP,
         "real_maximum(alias_creation(x, of_type(interface_access(paire))), "
         "unknown_access(variable_access(debit)))",
         3, 0, 0, 1,
         "Erreur  : La cardinalite 3 de l'expression x UN paire est trop elevee pour que la formule soit "
         "lineaire. Cardinalite requise : 1\n"},
    });
}

// Aggregates take the typed class of their body, whose names resolve in the
// type of the set; a set that fails leaves its body unverified.  K out of N
// and within want an integer K; a list is as constant as its least constant
// item.
TEST_F(SourceVerification, AggregatesKOutOfNWithinAndLists)
{
    // x takes the type of its set, so age DE x resolves over aval while vitesse DE x resolves over
    // moteur only. When the set itself fails, ailleurs stays an unresolved name and only the set
    // is reported. A real K leaves IL_EXISTE boolean but gives DOMAIN_ERROR for PARMI. MAX(k, 2)
    // has constancy 1, the lower of k's 1 and the literal's 2.
    check({
        {"SOMME POUR_TOUT x UN aval DES_TERMES age DE x", IN_PUMP,
         "integer_sum(alias_creation(x, of_type(interface_access(aval))), variable_access(age, "
         "alias_access(x)))",
         2, 0, 0, 0, ""},
        {"MAXIMUM POUR_TOUT x UN moteur DES_TERMES vitesse DE x", IN_PUMP,
         "real_maximum(alias_creation(x, of_type(interface_access(moteur))), variable_access(vitesse, "
         "alias_access(x)))",
         3, 0, 0, 0, ""},
        {"PRODUIT POUR_TOUT x UN aval DES_TERMES (age DE x > 1)", IN_PUMP,
         "integer_product(alias_creation(x, of_type(interface_access(aval))), "
         "bool_into_integer(integer_greater(variable_access(age, alias_access(x)), 1)))",
         2, 0, 0, 0, ""},
        {"IL_EXISTE x UN aval TELLE_QUE age DE x > 1", IN_PUMP,
         "it_exists(alias_creation(x, of_type(interface_access(aval))), integer_greater(variable_access(age, "
         "alias_access(x)), 1))",
         1, 0, 0, 0, ""},
        {"SOMME POUR_TOUT x UN aval DES_TERMES vitesse DE x", IN_PUMP,
         "gen_sum(alias_creation(x, of_type(interface_access(aval))), name(vitesse, alias_access(x)))",
         DOMAIN_ERROR, 2, 0, 1, "Erreur  : L'acces a cet element est impossible : vitesse DE x\n"},
        {"SOMME POUR_TOUT x UN aval DES_TERMES 'a'", IN_PUMP,
         "gen_sum(alias_creation(x, of_type(interface_access(aval))), 'a')", DOMAIN_ERROR, 2, 0, 1,
         "Erreur  : Domaine 'a' incompatible avec l'operateur dans l'expression (SOMME POUR_TOUT x UN aval "
         "DES_TERMES 'a').\n"},
        {"SOMME POUR_TOUT x UN nulle_part DES_TERMES ailleurs", IN_PUMP,
         "gen_sum(alias_creation(x, of_type(object(nulle_part))), name(ailleurs))", 0, 2, 0, 1,
         "Erreur  : L'élément nulle_part n'est ni un alias, ni un objet, ni une interface\n"},
        {"IL_EXISTE AU_MOINS 2 x INCLUS_DANS aval TELLE_QUE age DE x > 1", IN_PUMP,
         "it_exists(k_out_of_n(2, k_out_of_n_alias_creation(x, of_type(interface_access(aval)))), "
         "integer_greater(variable_access(age, alias_access(x)), 1))",
         1, 0, 0, 0, ""},
        {"IL_EXISTE AU_MOINS debit x INCLUS_DANS aval TELLE_QUE age DE x > 1", IN_PUMP,
         "it_exists(k_out_of_n(variable_access(debit), k_out_of_n_alias_creation(x, "
         "of_type(interface_access(aval)))), integer_greater(variable_access(age, alias_access(x)), 1))",
         1, 0, 0, 1,
         "Erreur  : L'expression AU_MOINS debit  x INCLUS_DANS aval n'est pas de domaine ENTIER. Domaine "
         "obtenu : REEL\n"},
        {"AU_MOINS k PARMI (marche, debit > 1)", IN_PUMP,
         "within(variable_access(k), bool_separation(variable_access(marche), "
         "real_greater(variable_access(debit), integer_into_real(1))))",
         1, 0, 0, 0, ""},
        {"MAX(debit, 1)", IN_PUMP, "real_max(free_separation(variable_access(debit), integer_into_real(1)))",
         3, 0, 0, 0, ""},
        {"MAX(k, 2)", IN_PUMP, "integer_max(free_separation(variable_access(k), 2))", 2, 1, 0, 0, ""},
        {"k ?= (debit, 2)", IN_PUMP,
         "real_if(variable_access(k), free_separation(variable_access(debit), integer_into_real(2)))", 3, 0,
         0, 0, ""},
        {"AU_MOINS debit PARMI (marche)", IN_PUMP, "within(variable_access(debit), variable_access(marche))",
         DOMAIN_ERROR, 0, 0, 1,
         "Erreur  : L'expression debit n'est pas de domaine ENTIER. Domaine obtenu : REEL\n"},
    });
}

// A failure test of an operand wants one object, then tests the failures of
// its static type, else of the object it names; without operand, those of
// the current item.
TEST_F(SourceVerification, FailureTests)
{
    // Both bounds of an interface count: secours is refused because it may be empty, paire and
    // aval because they may hold several objects, and moteur passes. A wrong cardinality is an
    // error that keeps domain 1, while debit, which is no object, gives DOMAIN_ERROR. An object
    // without failures only brings a warning and makes the test constant.
    check({
        {"PANNE", IN_PUMP, "failure()", 1, 2, 0, 0,
         "Warning : Utilisation de MARCHE / PANNE sur le type ou objet 'pompe' sans PANNE\n"},
        {"PANNE", IN_P1, "failure()", 1, 2, 0, 0,
         "Warning : Utilisation de MARCHE / PANNE sur le type ou objet 'p1' sans PANNE\n"},
        {"PANNE(moteur)", IN_PUMP, "failure(interface_access(moteur))", 1, 0, 0, 0, ""},
        {"MARCHE DE m1", NOWHERE, "working(object_access(m1))", 1, 0, 0, 0, ""},
        {"PANNE DE p1", NOWHERE, "failure(object_access(p1))", 1, 2, 0, 0,
         "Warning : Utilisation de MARCHE / PANNE sur le type ou objet 'p1' sans PANNE\n"},
        {"IL_EXISTE x UN moteur TELLE_QUE PANNE(x)", IN_PUMP,
         "it_exists(alias_creation(x, of_type(interface_access(moteur))), failure(alias_access(x)))", 1, 0, 0,
         0, ""},
        {"PANNE(secours)", IN_PUMP, "failure(interface_access(secours))", 1, 2, 0, 1,
         "Erreur  : La cardinalite 0 de l'interface secours est trop petite. Cardinalite requise : 1\n"},
        {"MARCHE(aval)", IN_PUMP, "working(interface_access(aval))", 1, 2, 0, 1,
         "Erreur  : La cardinalite INFINI de l'interface aval est trop elevee. Cardinalite requise : 1\n"},
        {"PANNE(paire)", IN_PUMP, "failure(interface_access(paire))", 1, 2, 0, 1,
         "Erreur  : La cardinalite 3 de l'interface paire est trop elevee. Cardinalite requise : 1\n"},
        {"PANNE(debit)", IN_PUMP, "failure(object(debit))", DOMAIN_ERROR, 2, 0, 1,
         "Erreur  : L'élément debit n'est ni un alias, ni un objet, ni une interface\n"},
    });
}

// A draw takes the parameters of its law, in number (a repeated group in
// whole groups) and domain; it is real and varies.
TEST_F(SourceVerification, RandomDraws)
{
    // An integer is accepted where a real parameter is wanted and is not wrapped, as rnd_exp(2)
    // shows. The domain stays 3 and the constancy 0 even when the parameters are wrong, so nothing
    // above has to report again. For RAND_POINT three values leave a group incomplete, and the
    // message asks for 4.
    check({
        {"RAND_EXP(2.5)", IN_PUMP, "rnd_exp(real(2.5))", 3, 0, 0, 0, ""},
        {"RAND_EXP(2)", IN_PUMP, "rnd_exp(2)", 3, 0, 0, 0, ""},
        {"RAND_EXP(2.5, 1.0)", IN_PUMP, "rnd_exp(free_separation(real(2.5), real(1)))", 3, 0, 0, 1,
         "Erreur  : L'expression LOI de RAND_EXP a trop de paramètres : 2 au lieu de 1 attendus.\n"},
        {"RAND_UNI(1.0)", IN_PUMP, "rnd_uni(real(1))", 3, 0, 0, 1,
         "Erreur  : L'expression LOI de RAND_UNI n'a pas assez de paramètres : 1 au lieu de 2 attendus.\n"},
        {"RAND_UNI(debit, 2.0)", IN_PUMP, "rnd_uni(free_separation(variable_access(debit), real(2)))", 3, 0,
         0, 0, ""},
        {"RAND_WEI(1, 2.0, 3.0, 4.0)", IN_PUMP,
         "rnd_wei(free_separation(free_separation(free_separation(1, real(2)), real(3)), real(4)))", 3, 0, 0,
         0, ""},
        {"RAND_POINT(1.0, 2.0, 3.0)", IN_PUMP,
         "rnd_ppp(free_separation(free_separation(real(1), real(2)), real(3)))", 3, 0, 0, 1,
         "Erreur  : L'expression LOI de RAND_POINT n'a pas assez de paramètres : 3 au lieu de 4 attendus.\n"},
        {"RAND_POINT(1.0, 2.0, 3.0, 4.0)", IN_PUMP,
         "rnd_ppp(free_separation(free_separation(free_separation(real(1), real(2)), real(3)), real(4)))", 3,
         0, 0, 0, ""},
        {"RAND_EXP('a')", IN_PUMP, "rnd_exp('a')", 3, 0, 0, 1,
         "Erreur  : Le domaine de LOI de RAND_EXP est incorrect.\n\tDomaine attendu : REEL.\n\t Domaine "
         "obtenu : 'a'.\n"},
    });
}

// The same reports in English, from texts read with the English keywords.
TEST_F(SourceVerification, MessagesInEnglish)
{
    // Set before the rows are read, since FAILURE and OF are keywords only in this language's
    // reading of the texts.
    set_language(LANGUAGE_ENGLISH);
    struct ENGLISH {
        const char* text;
        const char* messages;
    };
    const ENGLISH rows[] = {
        {"2 / ? debit", "Error   : Linearity problem on the expression 2 / ? debit.\n"},
        {"FAILURE(secours)",
         "Error   : The cardinality 0 of the interface secours is too small. Required cardinality : 1.\n"},
        {"FAILURE OF p1",
         "Warning : WORKING / FAILURE Can't be used in the class or the object p1 without FAILURE.\n"},
        {"RAND_EXP(2.5, 1.0)",
         "Error   : the expression DIST of RAND_EXP has too many parameters : 2 instead of 1.\n"},
        {"RAND_UNI(1.0)",
         "Error   : the expression DIST of RAND_UNI has not enought parameters : 1 instead of 2.\n"},
        {"RAND_EXP('a')", "Error   : the DIST domain of RAND_EXP is unsuitable.\n\tRequired Domain : "
                          "REAL.\n\tResulted Domain : 'a'.\n"},
    };
    for (const ENGLISH& r : rows) {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        // The rows are placed in the type pompe, yet FAILURE OF p1 warns about p1: a failure test
        // with an operand looks at that operand and not at the current item.
        place(env, IN_PUMP);
        // Goes through verify_text so that the row with an unknown is read as the left side of an
        // equation, as in the French tables.
        EXPECT_EQ(verify_text(env, r.text).messages, r.messages) << r.text;
    }
}

} // namespace
