// The expression grammar through the expression-text entry (the node of
// each production, precedence and grouping, calls, unknowns, the five
// modes), and the single-token and name checks.
#include <gtest/gtest.h>

#include <string>

#include "level0/scan/scan_tokens.h"
#include "level1/parse/expression_text.h"
#include "level1/text/token_text.h"
#include "operators/operator_table.h"
#include "operators/tlm1_operator.h"
#include "tests/level1/level1_parse_fixture.h"

namespace {

using l1test::Level1Parse;

// Compares the printed form of each node, operator first with its operands nested in parentheses,
// against the expected text. Since nesting shows the grouping, precedence errors change the
// string. A text that does not parse prints as "null", so accepted and refused texts can share one
// table.
TEST_F(Level1Parse, ExpressionNodes)
{
    // The mode is part of the input, not a label: the same text may build a node in one mode and
    // be refused in another, so rows repeat a text with different modes.
    struct CASE {
        TEXT_MODE mode;
        const char* text;
        const char* node;
    };
    // Chains show the side on which operators group. "a - b - c" nests to the left, so with 5, 2,
    // 1 it means (5 - 2) - 1 = 2 and not 5 - (2 - 1) = 4, while "a :: b :: c" nests to the right.
    // Unary minus binds looser than ** but tighter than *, and NON binds looser than ** but
    // tighter than ET. Comparisons do not chain: "a = b = c" gives "null", yet "(a = b) = c" is
    // accepted because the parentheses close the first one.
    const CASE cases[] = {
        {TEXT_TERM, "a + b * c", "gen_plus(name(a), gen_mul(name(b), name(c)))"},
        {TEXT_TERM, "a - b - c", "gen_minus(gen_minus(name(a), name(b)), name(c))"},
        {TEXT_TERM, "a / b % c", "integer_modulo(gen_div(name(a), name(b)), name(c))"},
        {TEXT_TERM, "(a = b) = c", "gen_equal(gen_equal(name(a), name(b)), name(c))"},
        {TEXT_TERM, "a <> b ET c >= d OU e <= f ET g < h",
         "boolean_or(boolean_and(gen_not_equal(name(a), name(b)), "
         "gen_greater_or_eq(name(c), name(d))), boolean_and("
         "gen_less_or_eq(name(e), name(f)), gen_less(name(g), name(h))))"},
        {TEXT_TERM, "NON a ** b", "boolean_not(real_power(name(a), name(b)))"},
        {TEXT_TERM, "NON a ET b", "boolean_and(boolean_not(name(a)), name(b))"},
        {TEXT_TERM, "- a ** b", "gen_unary_minus(real_power(name(a), name(b)))"},
        {TEXT_TERM, "- a * b", "gen_mul(gen_unary_minus(name(a)), name(b))"},
        {TEXT_TERM, "a ** b ** c", "real_power(real_power(name(a), name(b)), name(c))"},
        {TEXT_TERM, "a ** b ?= ( 1 , 2 )", "real_power(name(a), gen_if(name(b), free_separation(1, 2)))"},
        {TEXT_TERM, "x ?= ( 1 , 2 )", "gen_if(name(x), free_separation(1, 2))"},
        {TEXT_TERM, "a :: b :: c", "context(name(a), context(name(b), name(c)))"},
        {TEXT_TERM, "QQSOIT x UN T ON_A a OU b :: c",
         "context(for_any(alias_creation(x, of_type(object(T))), boolean_or(name(a), name(b))), name(c))"},
        {TEXT_TERM, "IL_EXISTE x UN T TELLE_QUE a",
         "it_exists(alias_creation(x, of_type(object(T))), name(a))"},
        {TEXT_TERM, "IL_EXISTE AU_MOINS 2 x INCLUS_DANS o TEL_QUE a",
         "it_exists(k_out_of_n(2, k_out_of_n_alias_creation(x, of_type(object(o)))), name(a))"},
        {TEXT_TERM, "AU_MOINS 2 PARMI ( a , b , c )",
         "within(2, bool_separation(bool_separation(name(a), name(b)), name(c)))"},
        {TEXT_TERM, "SOMME POUR_TOUT x UN T DES_TERMES a * b",
         "gen_mul(gen_sum(alias_creation(x, of_type(object(T))), name(a)), name(b))"},
        {TEXT_TERM, "PRODUIT POUR_TOUT x UN T DES_TERMES a",
         "gen_product(alias_creation(x, of_type(object(T))), name(a))"},
        {TEXT_TERM, "v INCLUS_DANS o", "included_in(name(v), object(o))"},
        {TEXT_TERM, "CARDINAL DE o", "cardinal(object(o))"},
        {TEXT_TERM, "CARDINAL ( o DE p )", "cardinal(object(o, object(p)))"},
        {TEXT_TERM, "MARCHE ( o )", "working(object(o))"},
        {TEXT_TERM, "PANNE", "failure()"},
        {TEXT_TERM, "PANNE DE MOI_MEME", "failure(object())"},
        {TEXT_TERM, "RAND + DATE_COURANTE", "gen_plus(rand(), date())"},
        {TEXT_TERM, "INTEGRALE ( a ) + TEMPS_DE_SEJOUR ( b )",
         "gen_plus(real_integral(name(a)), boolean_st_time(name(b)))"},
        {TEXT_TERM, "DEJA_REALISE ( a )", "boolean_realized(name(a))"},
        {TEXT_TERM, "'rouge' = c", "gen_equal('rouge', name(c))"},
        {TEXT_TERM, "2.5 + 3 + VRAI + FAUX", "gen_plus(gen_plus(gen_plus(real(2.5), 3), true), false)"},
        {TEXT_TERM, "MOI_MEME", "object()"},
        // Calls: a function, a variable of an object, a name over its argument.
        {TEXT_TERM, "EXP ( x )", "real_exp(name(x))"},
        {TEXT_TERM, "MAX ( x , 1 )", "gen_max(free_separation(name(x), 1))"},
        {TEXT_TERM, "RAND_EXP ( 2 ) + Exp ( x )", "gen_plus(rnd_exp(2), name(Exp, object(x)))"},
        {TEXT_TERM, "v ( o )", "name(v, object(o))"},
        {TEXT_TERM, "v DE o", "name(v, object(o))"},
        {TEXT_TERM, "v ( o DE p )", "name(v, object(o, object(p)))"},
        {TEXT_TERM, "f ( 1 , 2 )", "name(f, free_separation(1, 2))"},
        {TEXT_TERM, "f ( a + 1 )", "name(f, gen_plus(name(a), 1))"},
        // Given parts.
        {TEXT_TERM, "SOIT x UN T ET y UN U",
         "gen_cartesian_product(alias_creation(x, of_type(object(T))), alias_creation(y, "
         "of_type(object(U))))"},
        {TEXT_TERM, "SOIT x UN T , SOIT y UN U",
         "gen_cartesian_product(alias_creation(x, of_type(object(T))), alias_creation(y, "
         "of_type(object(U))))"},
        {TEXT_TERM, "SOIT x UN OBJET DE_TYPE T", "alias_creation(x, of_type(-, type_access(T)))"},
        {TEXT_TERM, "SOIT x UN o DE_TYPE T VERIFIANT a > 1",
         "alias_creation(x, verifying(of_type(object(o), type_access(T)), gen_greater(name(a), 1)))"},
        // Actions.
        {TEXT_TERM, "ALORS a , b , c",
         "action_separation(action_separation(assignation(name(a), true), assignation(name(b), true)), "
         "assignation(name(c), true))"},
        {TEXT_ACTION, "a <-- 1 , NON b",
         "action_separation(assignation(name(a), 1), assignation(name(b), false))"},
        {TEXT_ACTION, "o :: a <-- 1", "context(object(o), assignation(name(a), 1))"},
        {TEXT_ACTION, "( a , b )",
         "action_separation(assignation(name(a), true), assignation(name(b), true))"},
        {TEXT_ACTION, "v ( o ) <-- x DE p", "assignation(name(v, object(o)), name(x, object(p)))"},
        {TEXT_ACTION_KEYWORDS, "CONSTRUIRE c UN T FAIRE x <-- 1",
         "create(alias_creation(c, of_type(object(T))), assignation(name(x), 1))"},
        {TEXT_ACTION_KEYWORDS, "POUR_TOUT x UN T FAIRE a , b",
         "action_separation(for_all(alias_creation(x, of_type(object(T))), assignation(name(a), true)), "
         "assignation(name(b), true))"},
        {TEXT_ACTION_KEYWORDS, "ARRET_ALGO", "stop(1)"},
        {TEXT_ACTION_KEYWORDS, "ARRET_ALGOS", "stop(2)"},
        {TEXT_ACTION_KEYWORDS, "ARRET", "stop()"},
        {TEXT_ACTION_KEYWORDS, "ARRET ( a > 1 )", "stop(gen_greater(name(a), 1))"},
        {TEXT_ACTION_KEYWORDS, "ARRET ( \"m\" ( ) )", "stop(format(m))"},
        {TEXT_ACTION_KEYWORDS, "ARRET_ERREUR \"m\" ( )", "stop(format(m))"},
        {TEXT_ACTION_KEYWORDS, "ECRIRE \"v=%d\" ( v )", "write(format(v=%d, name(v)))"},
        {TEXT_ACTION_KEYWORDS, "NOMMER o \"n%d\" ( i )", "name(object(o), format(n%d, name(i)))"},
        {TEXT_ACTION_KEYWORDS, "DETRUIRE o , TRANSFERT_VERS p",
         "action_separation(destroy(object(o)), transfert_to(object(p)))"},
        {TEXT_ACTION_KEYWORDS, "AJOUTER o DANS i DE p , SUPPRIMER o DANS j",
         "action_separation(interface_add(object(o), object(i, object(p))), interface_del(object(o), "
         "object(j)))"},
        {TEXT_ACTION_KEYWORDS, "RESOUDRE_SYSTEME ( S )", "resolve_system(S)"},
        {TEXT_ACTION, "CONSTRUIRE c UN T FAIRE x <-- 1", "null"}, // CONSTRUIRE is a name here
        // Formulas.
        {TEXT_FORMULA, "a = b", "gen_equal(name(a), name(b))"},
        {TEXT_FORMULA, "? x = 2 * y", "gen_equal(unknown_access(name(x)), gen_mul(2, name(y)))"},
        {TEXT_TERM, "FORMULE a = b", "gen_equal(name(a), name(b))"},
        {TEXT_TERM, "? x = 2 * y", "null"},
        // Mode 5: names in terms are constants.
        {TEXT_CONSTANT_TERM, "a + b DE o", "gen_plus(constant(a), constant(b, object(o)))"},
        {TEXT_CONSTANT_TERM, "v ( o )", "constant(v, constant(o))"},
        // Syntax errors and misplaced texts.
        {TEXT_TERM, "a = b = c", "null"},
        {TEXT_TERM, "a < b < c", "null"},
        {TEXT_TERM, "( a + ) * 2", "null"},
        {TEXT_TERM, "TYPE t ;", "null"},
        {TEXT_TERM, "a b", "null"},
    };
    // The first language rules which keywords the scanner knows, the second the language of
    // messages. The rows use French keywords, so the first must be set before any of them is
    // parsed.
    set_languages(LANGUAGE_FRENCH, LANGUAGE_FRENCH);
    for (const CASE& c : cases) {
        // The mode is printed with the text on failure because the text alone does not identify a
        // row: "v ( o )" is listed under two modes.
        EXPECT_EQ(expression(c.text, c.mode), c.node) << "mode " << c.mode << ": " << c.text;
        // Refused rows leave messages behind. They are drawn off and dropped at each turn, since
        // this test judges nodes only and the wording is checked in ExpressionTextMessages.
        take_messages();
    }
}

// The words of the nodes themselves: operator ids, symbols, operand nodes
// and the table's literals.
TEST_F(Level1Parse, NodesAreThoseOfTheTable)
{
    set_languages(LANGUAGE_FRENCH, LANGUAGE_FRENCH);
    // The product binds tighter than the sum, so the root is the plus, its first operand the name
    // a and its second the whole product b * 1.
    const TLM1_EXPRESSION sum = parse_expression_node(expressions, "a + b * 1", &names, TEXT_TERM);
    ASSERT_TRUE(sum);
    // The handle carries its table along with the node, which is what lets the operands below be
    // reached from it without passing the table again.
    EXPECT_EQ(sum.table(), &expressions);
    EXPECT_EQ(sum.key().op, qop_gen_plus_id);
    // A name leaf is identified by the unresolved access id and the symbol of the name, with 0 in
    // the last word of the key.
    EXPECT_EQ(sum.operand1().key(), (TLM1_EXPRESSION_KEY{unresolved_name_access_id, names.find("a"), 0}));
    const TLM1_EXPRESSION product = sum.operand2();
    EXPECT_EQ(product.key().op, qop_gen_mul_id);
    EXPECT_EQ(product.operand1().key().op, unresolved_name_access_id);
    // The literal 1 must give the table's own node for integer one, so the comparison is between
    // nodes and not just between values.
    EXPECT_EQ(product.operand2(), expressions.integer_one_node());

    // A known function name becomes the operator itself, whose id is looked up by name. An unknown
    // word before parentheses stays a name with an argument, as "Exp ( x )" does in the node table
    // above, where EXP is recognised and Exp is not.
    const TLM1_EXPRESSION call = parse_expression_node(expressions, "SIN ( a )", &names, TEXT_TERM);
    ASSERT_TRUE(call);
    EXPECT_EQ(call.key().op, TLM1_OPERATOR::function_by_name("SIN")->id());
    // The a of this text and the a of the earlier sum are one node, although they come from two
    // separate parses: equal leaves in the same table are shared.
    EXPECT_EQ(call.operand1(), sum.operand1());
    // A call with a single operand leaves the last word of the key at 0.
    EXPECT_EQ(call.key().w2, 0u);

    // The keyword carries its level as an ordinary operand: ARRET_ALGOS stores the integer
    // constant 2, where ARRET_ALGO stores 1 and a bare ARRET has no operand.
    const TLM1_EXPRESSION stop =
        parse_expression_node(expressions, "ARRET_ALGOS", &names, TEXT_ACTION_KEYWORDS);
    EXPECT_EQ(stop.key().op, qop_stop_id);
    EXPECT_EQ(stop.operand1().key(), integer_key(2));
    // As an action, "NON b" sets b to false, so the root is an assignment whose second operand is
    // the table's false node. In a term the same NON would build boolean_not.
    const TLM1_EXPRESSION set = parse_expression_node(expressions, "NON b", &names, TEXT_ACTION);
    EXPECT_EQ(set.key().op, qop_assignation_id);
    EXPECT_EQ(set.operand2(), expressions.false_node());
}

// Relies on the table holding one node per distinct content: two spellings of the same expression
// must then return the same index, and callers can compare indices instead of walking trees.
TEST_F(Level1Parse, EqualTextsAreOneNode)
{
    set_languages(LANGUAGE_FRENCH, LANGUAGE_FRENCH);
    const uint32_t a =
        parse_expression_text(expressions, "ARRET ( \"m\" ( ) )", &names, TEXT_ACTION_KEYWORDS);
    const uint32_t b =
        parse_expression_text(expressions, "ARRET_ERREUR \"m\" ( )", &names, TEXT_ACTION_KEYWORDS);
    // Index 0 is the failure result. Without this check two failed parses would both give 0 and
    // the equality below would pass for the wrong reason.
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(parse_expression_text(expressions, "v ( o )", &names, TEXT_TERM),
              parse_expression_text(expressions, "v DE o", &names, TEXT_TERM));
    // The node entry gives the node of the index entry.
    EXPECT_EQ(parse_expression_node(expressions, "v DE o", &names, TEXT_TERM).index(),
              parse_expression_text(expressions, "v ( o )", &names, TEXT_TERM));
    // On a syntax error the node entry returns a handle that tests false, the counterpart of index
    // 0 from the index entry.
    EXPECT_FALSE(parse_expression_node(expressions, "a +", &names, TEXT_TERM));
    take_messages();
}

// A refused text must do two things, give no node and explain why, so each row checks both the
// "null" result and the message.
TEST_F(Level1Parse, ExpressionTextMessages)
{
    // The message is a fragment searched for in the collected text, so whatever surrounds it does
    // not matter here.
    struct CASE {
        TEXT_MODE mode;
        const char* text;
        const char* message;
    };
    // The quoted word is the token at which the parser gave up. In "a = b = c" it is the second
    // '=', and after "a +" it is empty because the text ran out. With TEXT_ACTION, CONSTRUIRE is
    // read as a plain name, so the error falls on the following 'c' and not on the keyword.
    const CASE cases[] = {
        {TEXT_TERM, "TYPE t ;", "L'expression est incorrecte"},
        {TEXT_TERM, "? x = 1", "Erreur sur '?'. syntax error."},
        {TEXT_TERM, "a = b = c", "Erreur sur '='. parse error"},
        {TEXT_ACTION, "CONSTRUIRE c UN T FAIRE x", "Erreur sur 'c'. parse error"},
        {TEXT_TERM, "", "Undefined message"},
        {TEXT_TERM, "a +", "Erreur sur ''. parse error"},
    };
    set_languages(LANGUAGE_FRENCH, LANGUAGE_FRENCH);
    for (const CASE& c : cases) {
        EXPECT_EQ(expression(c.text, c.mode), "null") << c.text;
        // Taking the messages empties the store, so they are kept in a local for both the search
        // and the failure output.
        const std::string messages = take_messages();
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.text << "\n" << messages;
    }
    // A null text is a legal argument: it gives index 0 and the same message as an empty text.
    EXPECT_EQ(parse_expression_text(expressions, nullptr, &names, TEXT_TERM), 0u);
    EXPECT_NE(take_messages().find("Undefined message"), std::string::npos);
}

TEST_F(Level1Parse, ExpressionTextsFollowTheScannersLanguage)
{
    // The two languages differ on purpose. If both were the same, a parser that looked at the
    // message language to recognise keywords would still pass.
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_FRENCH);
    EXPECT_EQ(expression("NOT a AND b"), "boolean_and(boolean_not(name(a)), name(b))");
    // The word put in front is the scanner's: THEN, not the messages' ALORS.
    EXPECT_EQ(expression("a <-- 1", TEXT_ACTION), "assignation(name(a), 1)");
    EXPECT_EQ(expression("a = b", TEXT_FORMULA), "gen_equal(name(a), name(b))");
    // The bare x after DO is an action, and an action made of a name alone assigns true to it,
    // hence the assignation in the expected node.
    EXPECT_EQ(expression("BUILD c A T DO x", TEXT_ACTION_KEYWORDS),
              "create(alias_creation(c, of_type(object(T))), assignation(name(x), true))");
    // NON is no keyword for the English scanner. It is read as a name followed by another name,
    // the same shape as "a b", which the grammar refuses.
    EXPECT_EQ(expression("NON a"), "null");
    take_messages();
}

// Parsing a given part opens a message context that error texts quote. A failed parse stops before
// the normal end of that part, so each failure here is followed by a look at the depth or at the
// next message.
TEST_F(Level1Parse, FailedTextsLeaveNoContext)
{
    set_languages(LANGUAGE_FRENCH, LANGUAGE_FRENCH);
    // The error is reported inside the given part's context, which goes with it.
    EXPECT_EQ(expression("SOIT x UN T VERIFIANT a >"), "null");
    // The message must name the enclosing part, which shows that the context was still open when
    // the error was reported; only then does a depth of 0 afterwards prove that it was removed.
    EXPECT_NE(take_messages().find("Dans la facette SOIT,"), std::string::npos);
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
    // Here the text ends inside an open parenthesis, so the parse stops one level deeper than in
    // the case before.
    EXPECT_EQ(expression("SOIT x UN T VERIFIANT ( a"), "null");
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
    take_messages();
    // A later message carries no stale context.
    EXPECT_EQ(expression("a +"), "null");
    EXPECT_EQ(take_messages().find("Dans la facette"), std::string::npos);
    // A deep text ends as an overflow, with no context left either.
    std::string deep = "SOIT x UN T VERIFIANT ";
    // Each NON has to wait for its operand, so none can be completed before the final a and the
    // parser's stack grows at every turn. 10001 of them are enough to overflow it.
    for (int i = 0; i < 10001; ++i)
        deep += "NON ";
    // An overflow is reported to the caller just as a syntax error is: no node, and a message that
    // tells the two apart.
    EXPECT_EQ(expression(deep + "a"), "null");
    EXPECT_NE(take_messages().find("parser stack overflow"), std::string::npos);
}

// A code comes back only when the whole text is exactly one token; 0 stands for every refusal in
// the table, whatever its cause.
TEST_F(Level1Parse, SingleTokens)
{
    struct CASE {
        const char* text;
        int code;
        // Tells whether the scan must report something, because the code 0 alone does not separate
        // silent refusals from reported ones.
        bool message;
    };
    // Extra text after a first token, as in "a b" or "a#b", is refused in silence. An empty text
    // and a string left open also give 0, but with a message.
    const CASE cases[] = {
        {"<--", scan_token::ASSIGN, false},
        {"Pump_1", scan_token::ID, false},
        {"12", scan_token::LITERAL_INTEGER, false},
        {"a b", 0, false},
        {"a#b", 0, false},
        {"x(*", 0, false},
        {"", 0, true},
        {"\"open", 0, true},
    };
    set_languages(LANGUAGE_FRENCH, LANGUAGE_FRENCH);
    for (const CASE& c : cases) {
        EXPECT_EQ(scan_single_token(c.text, &names), c.code) << c.text;
        // Taking the messages also clears them, so a report from one row cannot be counted against
        // the next.
        EXPECT_EQ(!take_messages().empty(), c.message) << c.text;
    }
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

// A word is a valid name or not depending on the scanner's language, because keywords are
// excluded. Acceptance gives the symbol and no message; refusal gives 0 and a message.
TEST_F(Level1Parse, NameCheck)
{
    struct CASE {
        uint32_t language;
        const char* text;
        bool name;
    };
    // Under language 1, TYPE is refused and CLASS accepted; under 2 it is the reverse; under 0
    // both are refused. The text is taken as it stands, without trimming: " Pump " fails because
    // of its spaces.
    const CASE cases[] = {
        {1, "Pump_1", true}, {1, "Pump 1", false}, {1, "1abc", false}, {1, "a#b", false},
        {1, "x(*", false},   {1, " Pump ", false}, {1, "TYPE", false}, {1, "CLASS", true},
        {2, "TYPE", true},   {2, "CLASS", false},  {0, "TYPE", false}, {0, "CLASS", false},
        {1, "", false},
    };
    for (const CASE& c : cases) {
        // Only the scanner's language follows the row. The message language stays French so that
        // one expected refusal text serves all rows.
        set_languages(c.language, LANGUAGE_FRENCH);
        const uint32_t symbol = check_tlm_name(c.text, &names);
        const std::string messages = take_messages();
        if (c.name) {
            EXPECT_EQ(symbol, names.find(c.text)) << c.text;
            // The equality above would also hold if both sides were 0, so the symbol is checked to
            // be a real one as well.
            EXPECT_NE(symbol, 0u) << c.text;
            EXPECT_EQ(messages, "") << c.text;
        } else {
            EXPECT_EQ(symbol, 0u) << c.text;
            EXPECT_NE(messages.find("n'est pas un identificateur TALMEK"), std::string::npos)
                << c.text << "\n"
                << messages;
        }
    }
}

} // namespace
