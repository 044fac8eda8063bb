// Printing of expressions in source form: the families in both languages,
// read back by the level-1 expression grammar; real literals; outside texts
// and names; line breaking and the expression writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/fiab_data.h"
#include "level1/parse/expression_text.h"
#include "level1/text/quoted_text.h"
#include "operators/operator_classes.h"
#include "support/messages/message_names.h"
#include "support/runner/program_runner.h"
#include "tests/level1/level1_parse_fixture.h"

namespace {

using l1test::Level1Parse;

// Checks the text made from expression trees, mostly by a round trip: a source text is parsed into
// a node, the node is printed, and the print is parsed again and compared. Where a test needs a
// given operator, the helpers build the node directly, and print marks a stream for the writers'
// or the messages' form before writing to it. Failure-record words and the instantiation flag are
// state outside the fixture, which TearDown resets. The later tests cover the writers of symbols,
// comments and broken lines, one of them through the C preprocessor.
class Printing : public Level1Parse {
protected:
    void TearDown() override
    {
        // This state outlives a test: a model name left here would change how names ending in _NM
        // print in the next one, and a false flag would turn line breaking off.
        fiab_param_values.clear();
        fiab_param_values.words[FIAB_WORD_NM_NAME] = 0;
        set_instantiation_done(true);
        Level1Parse::TearDown();
    }

    // The source form of a node, in the writers' form or the messages' one.
    std::string print(const TLM1_EXPRESSION& node, bool source = true, bool top = true)
    {
        std::ostringstream out;
        // The form is a mark on the stream, so it must be set before the node is printed. It
        // decides, for instance, whether 1/3 gets 7 or 16 digits.
        set_source_text_stream(out, source);
        node.print(out, &names, top);
        return out.str();
    }
    TLM1_EXPRESSION parsed(const std::string& text, TEXT_MODE mode)
    {
        return parse_expression_node(expressions, text.c_str(), &names, mode);
    }
    TLM1_EXPRESSION name(const char* text)
    {
        // This leaf is an object access, whereas parsing a bare name yields an unresolved name
        // access. Tests that read such a name back therefore compare texts, not nodes.
        return expressions.make_leaf(&qop_object_access, names.intern(text));
    }
    TLM1_EXPRESSION real(double value) { return expressions.make_real_constant(value); }

    struct CASE {
        TEXT_MODE mode;
        const char* text;
        const char* printed;
        const char* given = ""; // the word a given part is read back after
    };
    // Each text parses, prints as expected, and the print reads back as the same node.
    void check_table(const CASE* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const CASE& c = cases[i];
            const TLM1_EXPRESSION node = parsed(c.text, c.mode);
            // A failed ASSERT returns from check_table at once, so the remaining cases of the
            // table are not run.
            ASSERT_TRUE(node) << c.text << "\n" << take_messages();
            const std::string text = print(node);
            EXPECT_EQ(text, c.printed) << c.text;
            const std::string again = *c.given != '\0' ? std::string(c.given) + " " + text : text;
            // Nodes can be compared because both parses go into the same expression table, where
            // an equal expression gets the same node. Equality shows that the added parentheses
            // kept the grouping.
            EXPECT_EQ(parsed(again, c.mode), node) << "read back: " << again << "\n" << take_messages();
        }
    }
};

TEST_F(Printing, FamiliesInFrench)
{
    set_languages(1, 1);
    // The added parentheses show the grouping: ?= binds tighter than **, and ** tighter than unary
    // minus. A QQSOIT body takes in a OU b but ends at ::, while a DES_TERMES body stops before *
    // b.
    const CASE cases[] = {
        // Operators: parentheses inside operators only.
        {TEXT_TERM, "a + b * c", "a + (b * c)"},
        {TEXT_TERM, "a - b - c", "(a - b) - c"},
        {TEXT_TERM, "a / b % c", "(a / b) % c"},
        {TEXT_TERM, "a <> b ET c >= d OU NON e", "((a <> b) ET (c >= d)) OU (NON e)"},
        {TEXT_TERM, "NON (a ET b)", "NON (a ET b)"},
        {TEXT_TERM, "v INCLUS_DANS o", "v INCLUS_DANS o"},
        // Unary computations: -(x); a negation as a power's base or a choice's selector in parentheses.
        {TEXT_TERM, "- a ** b", "-(a ** b)"},
        {TEXT_TERM, "(- a) ** 2", "(-(a)) ** 2"},
        {TEXT_TERM, "(- a) ?= (1, 2)", "(-(a)) ?= (1, 2)"},
        {TEXT_TERM, "a ** b ** c", "(a ** b) ** c"},
        {TEXT_TERM, "a ** b ?= ( 1 , 2 )", "a ** (b ?= (1, 2))"},
        {TEXT_TERM, "SIN ( x + 1 )", "SIN(x + 1)"},
        {TEXT_TERM, "MAX ( x , 1 ) + MIN(y)", "MAX(x, 1) + MIN(y)"},
        {TEXT_TERM, "RAND + DATE_COURANTE", "RAND  + DATE_COURANTE "},
        {TEXT_TERM, "PANNE", "PANNE "},
        {TEXT_TERM, "PANNE DE MOI_MEME", "PANNE(MOI_MEME)"},
        {TEXT_TERM, "CARDINAL ( i DE p )", "CARDINAL(i DE p)"},
        {TEXT_TERM, "RAND_EXP ( 2 )", "RAND_EXP(2)"},
        // Literals, symbols and names.
        {TEXT_TERM, "2.5 + 3 + VRAI + FAUX", "((2.5 + 3) + VRAI) + FAUX"},
        {TEXT_TERM, "'rouge' = c", "'rouge' = c"},
        {TEXT_TERM, "|ET| + |1a| + |a b|", "(|ET| + |1a|) + |a b|"},
        // Accesses of a name: "DE" an object, else the call form.
        {TEXT_TERM, "etat DE p1", "etat DE p1"},
        {TEXT_TERM, "v ( o DE p )", "v DE o DE p"},
        {TEXT_TERM, "f ( 1 , 2 ) + g ( a + 1 )", "f(1, 2) + g(a + 1)"},
        {TEXT_CONSTANT_TERM, "v ( o ) + b DE o", "v(o) + b DE o"},
        // Choices, contexts, quantifiers and sets.
        {TEXT_TERM, "x ?= ( 1 , 2 , 3 )", "x ?= (1, 2, 3)"},
        {TEXT_TERM, "a :: b :: c", "a :: b :: c"},
        {TEXT_TERM, "QQSOIT x UN T ON_A a OU b :: c", "(QQSOIT x UN T ON_A (a OU b)) :: c"},
        {TEXT_TERM, "IL_EXISTE x UN T TELLE_QUE a", "(IL_EXISTE x UN T TEL_QUE a)"},
        {TEXT_TERM, "IL_EXISTE AU_MOINS 2 x INCLUS_DANS o TEL_QUE a",
         "(IL_EXISTE AU_MOINS 2  x INCLUS_DANS o TEL_QUE a)"},
        {TEXT_TERM, "AU_MOINS 2 PARMI ( b )", "(AU_MOINS 2 PARMI (b))"},
        {TEXT_TERM, "AU_MOINS 2 PARMI ( a , b , c )", "(AU_MOINS 2 PARMI (a, b, c))"},
        {TEXT_TERM, "SOMME POUR_TOUT x UN T DES_TERMES a * b", "(SOMME POUR_TOUT x UN T DES_TERMES a) * b"},
        {TEXT_TERM, "SOIT x UN T ET y UN U", "x UN T ET y UN U", "SOIT"},
        {TEXT_TERM, "SOIT x UN OBJET DE_TYPE T", "x UN OBJET DE_TYPE T", "SOIT"},
        {TEXT_TERM, "SOIT x UN o DE_TYPE T VERIFIANT a > 1", "x UN o DE_TYPE T VERIFIANT (a > 1)", "SOIT"},
        // Formulas and actions.
        {TEXT_FORMULA, "? x = 2 * y", "? x = (2 * y)"},
        {TEXT_ACTION, "a <-- 1 , NON b", "a <-- 1,\nb <-- FAUX"},
        {TEXT_ACTION, "o :: a <-- 1", "o :: a <-- 1"},
        {TEXT_ACTION_KEYWORDS, "o :: POUR_TOUT x UN T FAIRE a <-- 1",
         "o :: POUR_TOUT x UN T FAIRE (a <-- 1)"},
        {TEXT_ACTION_KEYWORDS, "CONSTRUIRE c UN T FAIRE x <-- 1", "(CONSTRUIRE c UN T FAIRE (x <-- 1))"},
        {TEXT_ACTION_KEYWORDS, "POUR_TOUT x UN T FAIRE a , b",
         "(POUR_TOUT x UN T FAIRE (a <-- VRAI)),\nb <-- VRAI"},
        {TEXT_ACTION_KEYWORDS, "ARRET_ALGO , ARRET", "ARRET(1),\nARRET"},
        {TEXT_ACTION_KEYWORDS, "ARRET_ERREUR \"m\" ( )", "ARRET( \"m\"())"},
        {TEXT_ACTION_KEYWORDS, "ECRIRE \"m\" ( )", "ECRIRE  \"m\"()"},
        {TEXT_ACTION_KEYWORDS, "ECRIRE \"v=%d\" ( v , w )", "ECRIRE  \"v=%d\"(v, w)"},
        {TEXT_ACTION_KEYWORDS, "NOMMER o \"n%d\" ( i )", "(NOMMER o   \"n%d\"(i))"},
        {TEXT_ACTION_KEYWORDS, "DETRUIRE o , TRANSFERT_VERS p", "DETRUIRE o,\nTRANSFERT_VERS p"},
        {TEXT_ACTION_KEYWORDS, "AJOUTER o DANS i DE p", "(AJOUTER o DANS i DE p)"},
        {TEXT_ACTION_KEYWORDS, "RESOUDRE_SYSTEME ( S )", "RESOUDRE_SYSTEME(S)"},
    };
    // Shorthands print in their long form, which must parse to the same node: the action NON b
    // gives b <-- FAUX, a bare b gives b <-- VRAI, and ARRET_ALGO gives ARRET(1).
    check_table(cases, std::size(cases));
}

TEST_F(Printing, FamiliesInEnglish)
{
    set_languages(2, 2);
    // Several spellings share one print: AN comes out as A, and FAILURE OF o as FAILURE(o). Words
    // of the other language count as keywords too, so |ET| keeps its bars in English.
    const CASE cases[] = {
        {TEXT_TERM, "NOT a AND b OR c", "((NOT a) AND b) OR c"},
        {TEXT_TERM, "FOR_ANY x A T WE_HAVE a", "(FOR_ANY x A T WE_HAVE a)"},
        {TEXT_TERM, "IT_EXISTS x AN OBJECT OF_CLASS T SUCH_THAT x = MYSELF",
         "(IT_EXISTS x A OBJECT OF_CLASS T SUCH_THAT (x = MYSELF))"},
        {TEXT_TERM, "SUM FOR_ALL x A T OF_TERMS a", "(SUM FOR_ALL x A T OF_TERMS a)"},
        {TEXT_TERM, "FAILURE OF o OR WORKING ( p )", "FAILURE(o) OR WORKING(p)"},
        {TEXT_TERM, "state OF p1 = TRUE", "state OF p1 = TRUE"},
        {TEXT_TERM, "|AND| + |ET|", "|AND| + |ET|"},
        {TEXT_TERM, "GIVEN x A T AND y A U", "x A T AND y A U", "GIVEN"},
        {TEXT_ACTION_KEYWORDS, "FOR_ALL x A T DO a <-- 1 , STOP_ALGOS",
         "(FOR_ALL x A T DO (a <-- 1)),\nSTOP(2)"},
        {TEXT_ACTION_KEYWORDS, "WRITE \"q\" ( )", "WRITE  \"q\"()"},
    };
    check_table(cases, std::size(cases));
}

TEST_F(Printing, RealLiterals)
{
    struct CASE {
        double value;
        const char* message;
        const char* source;
    };
    // Messages carry 7 significant digits; the source form adds more where the value needs them,
    // so 0.1 stays short while 1/3 takes 16. Integral values are written plainly up to 2147483647,
    // the largest 32-bit integer; one more gives 2.147483648e+09. Infinity becomes 1e+400, a
    // literal above the largest double.
    const CASE cases[] = {
        {0.00001, "1e-05", "1e-05"},
        {1234567.0, "1234567", "1234567"},
        {12345678.0, "1.234568e+07", "12345678"},
        {-2.5, "-2.5", "-2.5"},
        {1.0e100, "1e+100", "1e+100"},
        {0.1, "0.1", "0.1"},
        {100.0, "100", "100"},
        {1.0 / 3.0, "0.3333333", "0.3333333333333333"},
        {2147483647.0, "2.147484e+09", "2147483647"},
        {2147483648.0, "2.147484e+09", "2.147483648e+09"},
        {-3.0e9, "-3e+09", "-3e+09"},
        {1.0e15, "1e+15", "1e+15"},
        {4.9e-324, "4.940656e-324", "4.940656e-324"},
        {std::numeric_limits<double>::infinity(), "inf", "1e+400"},
    };
    for (const auto& c : cases) {
        const TLM1_EXPRESSION node = real(c.value);
        EXPECT_EQ(print(node, false), c.message) << c.value;
        EXPECT_EQ(print(node, true), c.source) << c.value;
        EXPECT_EQ(std::string(TLM1_EXPRESSION_TAB::expression_text(node, &names).text()), c.message);
    }
    // Every source form reads back, through the scanner, as the same value.
    const double values[] = {0.1,
                             1.0 / 3.0,
                             2147483648.0,
                             -2147483649.0,
                             6.02214076e23,
                             1e-300,
                             12345678.9,
                             9007199254740993.0,
                             std::nextafter(1.0, 2.0),
                             1.7976931348623157e308};
    for (double value : values) {
        // The sign is dropped so that the text is a single literal; the grammar reads a leading
        // minus as an operator.
        const std::string text = print(real(std::fabs(value)));
        const TLM1_EXPRESSION back = parsed(text, TEXT_TERM);
        ASSERT_TRUE(back) << text;
        double read = 0.0;
        TLM1_ENVIRONMENT_TABLES tables;
        tables.expressions = &expressions;
        TLM1_ENVIRONNEMENT env(tables);
        ASSERT_EQ(back.key().op, qop_real_access_id) << text << ": an integral real reads back as an integer";
        ASSERT_TRUE(back.real_value(env, read));
        EXPECT_EQ(read, std::fabs(value)) << text;
    }
}

// A writer's stream may carry a locale with another decimal point and digit
// groups: literals are written the same.
struct COMMA_POINT : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character of value 3 asks for groups of three digits, so a plain << of the integer
    // 1234567 would give 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(Printing, LiteralsIgnoreTheStreamLocale)
{
    const TLM1_EXPRESSION node =
        expressions.make_binary(&qop_gen_plus, expressions.make_integer_constant(1234567), real(2.5));
    for (bool source : {false, true}) {
        std::ostringstream out;
        // The locale takes ownership of the facet and deletes it.
        out.imbue(std::locale(std::locale::classic(), new COMMA_POINT));
        set_source_text_stream(out, source);
        node.print(out, &names, true);
        EXPECT_EQ(out.str(), "1234567 + 2.5");
    }
}

TEST_F(Printing, PowersAndConversions)
{
    const TLM1_EXPRESSION x = name("x"), y = name("y"), two = real(2.0);
    const TLM1_EXPRESSION x_real = expressions.make_unary(&qop_integer_into_real, x);
    EXPECT_EQ(print(x_real), " x"); // the conversion's word is empty
    EXPECT_EQ(print(expressions.make_binary(&qop_real_power, x_real, two)), "x ** 2");
    EXPECT_EQ(print(expressions.make_binary(&qop_real_power, expressions.make_unary(&qop_real_unary_minus, x),
                                            two)),
              "(-(x)) ** 2");
    // A negative constant needs parentheses as a base, because -2 ** y would be read as -(2 ** y).
    // The same holds below for a constant under a conversion.
    EXPECT_EQ(print(expressions.make_binary(&qop_real_power, real(-2.0), y)), "(-2) ** y");
    EXPECT_EQ(print(expressions.make_binary(
                  &qop_real_power,
                  expressions.make_unary(&qop_integer_into_real, expressions.make_integer_constant(-3)), y)),
              "(-3) ** y");
    // With top false the power is printed as if it were an operand, so it brings its own
    // parentheses.
    EXPECT_EQ(print(expressions.make_binary(&qop_real_power, x, two), true, false), "(x ** 2)");
}

TEST_F(Printing, AccessesAndParameters)
{
    const uint32_t lambda = names.intern("lambda_NM");
    const TLM1_EXPRESSION bare = expressions.make_access(&qop_variable_access, lambda, 0);
    EXPECT_EQ(print(bare), "lambda_NM");
    // This word holds a name index. Once it is set, the NM ending lambda_NM is replaced by that
    // name in the output, while the node itself stays the same.
    fiab_param_values.words[FIAB_WORD_MODEL_NAME] = names.intern("P1");
    EXPECT_EQ(print(bare), "lambda_P1");
    EXPECT_EQ(print(expressions.make_access(&qop_variable_access, lambda, name("o").index())),
              "lambda_P1 DE o");
    EXPECT_EQ(print(expressions.make_leaf(&qop_alias_access, 0)), "MOI_MEME");
    EXPECT_EQ(print(expressions.make_binary(&qop_of_type, {},
                                            expressions.make_leaf(&qop_type_access, names.intern("T")))),
              "OBJET DE_TYPE T");

    // A parameter prints its value in the record, the failure's name left out of it; else its default.
    const TLM1_EXPRESSION parameter = expressions.make_leaf(&qop_param_access, 3);
    // With no value in the record the default depends on the parameter: 0 for word 3, VRAI for the
    // condition, and no text for FIAB_WORD_NM.
    EXPECT_EQ(print(parameter), "0");
    EXPECT_EQ(print(expressions.make_leaf(&qop_param_access, FIAB_WORD_CONDITION)), "VRAI");
    EXPECT_EQ(print(expressions.make_leaf(&qop_param_access, FIAB_WORD_NM)), "");
    // Unlike the model name's word, this one holds an expression index. The bare name that printed
    // as lambda_P1 above now gives lambda_NM.
    fiab_param_values.words[3] = expressions.make_binary(&qop_gen_mul, bare, real(2.0)).index();
    EXPECT_EQ(print(parameter), "lambda_NM * 2");
    EXPECT_EQ(print(parameter, true, false), "(lambda_NM * 2)");
    // Printing a parameter changes the shared record for a moment; a model name not put back would
    // alter later prints of names such as lambda_NM.
    EXPECT_EQ(fiab_param_values.words[FIAB_WORD_MODEL_NAME], names.find("P1")) << "restored after the call";

    EXPECT_EQ(cardinality_text(3), "3");
    EXPECT_EQ(cardinality_text(-1), "INFINI");
    set_languages(2, 2);
    EXPECT_EQ(cardinality_text(-1), "INFINITY");
    EXPECT_EQ(print(expressions.make_leaf(&qop_alias_access, 0)), "MYSELF");
}

TEST_F(Printing, HostileOutsideTextsReadBackAsOneToken)
{
    // A symbol, a format and names from outside: each reads back as one token
    // holding the text, less what cannot be written.
    const TLM1_EXPRESSION symbol =
        expressions.make_leaf(&qop_symbol_access, names.intern("it's\n#include x"));
    // The apostrophe would end the quoted symbol, and the line end would put #include at the start
    // of a line, where a preprocessor acts on it. Each is written as one blank.
    EXPECT_EQ(print(symbol), "'it s #include x'");
    const TLM1_EXPRESSION back = parsed(print(symbol), TEXT_TERM);
    ASSERT_TRUE(back);
    EXPECT_STREQ(names.text(back.key().w1), "it s #include x");

    const TLM1_EXPRESSION format =
        expressions.make_access(&qop_format, names.intern("say \"%d\"\n*) #define"), name("v").index());
    const TLM1_EXPRESSION write = expressions.make_unary(&qop_write, format);
    EXPECT_EQ(print(write), "ECRIRE  \"say \"\"%d\"\" *) #define\"(v)");
    const TLM1_EXPRESSION written = parsed(print(write), TEXT_ACTION_KEYWORDS);
    ASSERT_TRUE(written) << take_messages();
    // A double quote is written twice inside a format and comes back as one apostrophe, so the
    // format's name differs after the round trip and its text is compared instead of the node.
    EXPECT_STREQ(names.text(written.operand1().key().w1), "say '%d' *) #define");

    EXPECT_EQ(print(name("a b(* c")), "|a b(* c|");
    const TLM1_EXPRESSION barred = parsed(print(name("a b(* c")), TEXT_TERM);
    ASSERT_TRUE(barred);
    EXPECT_STREQ(names.text(barred.key().w1), "a b(* c");
}

// Hostile outside texts in an action, written into a file, read through the
// preprocessor and parsed: the same action, and nothing else.
TEST_F(Printing, HostileTextsSurviveThePreprocessor)
{
    if (*preprocessor_path() == '\0')
        GTEST_SKIP() << "no C preprocessor";
    // If these directives took effect, the first would pull in another file and the second would
    // replace ECRIRE, the very word that opens the printed action.
    const uint32_t format = names.intern("x\n#include \"/etc/passwd\"\n#define ECRIRE *) /* \\");
    // A working #define v 1 would turn the v of the second action into 1, which the last check, on
    // |ET| <-- v, would show.
    const TLM1_EXPRESSION arguments = expressions.make_binary(
        &qop_free_separation, expressions.make_leaf(&qop_symbol_access, names.intern("a'\n#define v 1")),
        name("define"));
    const TLM1_EXPRESSION action = expressions.make_binary(
        &qop_action_separation,
        expressions.make_unary(&qop_write, expressions.make_access(&qop_format, format, arguments.index())),
        expressions.make_binary(&qop_assignation, name("ET"), name("v")));
    std::ostringstream written;
    TLM1_EXPRESSION_TAB::write_expression(written, &names, expressions, action.index(), 70, "",
                                          message_keys().intern(msg::INST_op_no_name), "");

    char folder[] = "/tmp/printing_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string source = std::string(folder) + "/action.tk";
    {
        std::ofstream file(source, std::ios::binary);
        file << written.str() << '\n';
    }
    // Both paths are the same, so the preprocessed text replaces the file that is read next.
    ASSERT_TRUE(precompile_file(&main_catalogue, source.c_str(), source.c_str(), "")) << take_messages();
    std::ifstream file(source, std::ios::binary);
    std::string text, line;
    // Searching backwards from position 0 tests the prefix alone. Quoted text is not broken across
    // lines, so no piece of the format can start a line with # and be dropped here.
    while (std::getline(file, line))
        if (line.rfind("#", 0) != 0) // the preprocessor's line markers
            text += line + '\n';
    std::filesystem::remove_all(folder);

    const TLM1_EXPRESSION back = parsed(text, TEXT_ACTION_KEYWORDS);
    ASSERT_TRUE(back) << text << take_messages();
    // The format lost its line ends and backslash, and its quotes read back as apostrophes.
    ASSERT_EQ(back.key().op, qop_action_separation_id) << text;
    const TLM1_EXPRESSION format_back = back.operand1().operand1();
    // The two blanks at the end are the one already in the text and the one written for the
    // backslash. In the argument below, the two after a stand for the apostrophe and the line end.
    EXPECT_STREQ(names.text(format_back.key().w1), "x #include '/etc/passwd' #define ECRIRE *) /*  ");
    EXPECT_EQ(print(format_back.operand2()), "'a  #define v 1', define");
    EXPECT_EQ(print(back.operand2()), "|ET| <-- v");
}

TEST_F(Printing, NameForms)
{
    struct CASE {
        const char* name;
        TLM_NAME_FORM form;
    };
    const CASE cases[] = {
        {"pompe", TLM_NAME_FORM::PLAIN},    {"_v.2", TLM_NAME_FORM::PLAIN},
        {".x", TLM_NAME_FORM::PLAIN},       {"ET", TLM_NAME_FORM::BARRED},
        {"AND", TLM_NAME_FORM::BARRED},     {"SOIT", TLM_NAME_FORM::BARRED},
        {"VRAI", TLM_NAME_FORM::BARRED},    {"INFINITY", TLM_NAME_FORM::BARRED},
        {"1a", TLM_NAME_FORM::BARRED},      {"a b", TLM_NAME_FORM::BARRED},
        {"caf\xe9", TLM_NAME_FORM::BARRED}, {"", TLM_NAME_FORM::BARRED},
        {"a-b", TLM_NAME_FORM::BARRED},     {"a(*b*)", TLM_NAME_FORM::BARRED},
        {"a'\"b", TLM_NAME_FORM::BARRED},   {"a|b", TLM_NAME_FORM::REFUSED},
        {"a\nb", TLM_NAME_FORM::REFUSED},   {"a\tb", TLM_NAME_FORM::REFUSED},
        {"a/*b", TLM_NAME_FORM::REFUSED},   {"a*/b", TLM_NAME_FORM::REFUSED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tlm_name_form(c.name), c.form) << c.name;
        if (c.form == TLM_NAME_FORM::REFUSED)
            continue;
        const std::string text = print(name(c.name));
        const TLM1_EXPRESSION back = parsed(text, TEXT_TERM);
        ASSERT_TRUE(back) << text << "\n" << take_messages();
        // A keyword in bars must come back as a name: |VRAI| is not the truth value.
        EXPECT_EQ(back.key().op, unresolved_name_access_id) << text;
        EXPECT_STREQ(names.text(back.key().w1), c.name) << text;
    }
    // A refused name is reported when a writer checks it; the text around it still reads.
    std::ostringstream out;
    EXPECT_FALSE(write_checked_tlm_name(out, "a|b\n/*c"));
    EXPECT_EQ(out.str(), "|a b / *c|");
    EXPECT_NE(take_messages().find("a|b"), std::string::npos);
    EXPECT_TRUE(write_checked_tlm_name(out, "ok"));
    EXPECT_EQ(take_messages(), "");
}

TEST(OutsideTexts, QuotedSymbolsAndComments)
{
    struct CASE {
        const char* text;
        const char* symbol;
        const char* comment;
    };
    // The two writers protect different things. A symbol has to stay within its apostrophes and on
    // one line, so comment marks pass unchanged; a comment text must not contain a comment mark,
    // so a blank splits each one. In (*) both marks share the star, hence ( * ).
    const CASE cases[] = {
        {"plain", "'plain'", "plain"},
        {"it's", "'it s'", "it's"},
        {"a\n#include b", "'a #include b'", "a #include b"},
        {"x *) y", "'x *) y'", "x * ) y"},
        {"(*(*", "'(*(*'", "( *( *"},
        {"(*)", "'(*)'", "( * )"},
        {"/* c */", "'/* c */'", "/ * c * /"},
        {"\"q\\", "'\"q\\'", "\"q\\"},
    };
    for (const auto& c : cases) {
        std::ostringstream symbol, comment;
        write_quoted_symbol(symbol, c.text);
        write_comment_text(comment, c.text);
        EXPECT_EQ(symbol.str(), c.symbol) << c.text;
        EXPECT_EQ(comment.str(), c.comment) << c.text;
        EXPECT_EQ(comment.str().find("(*"), std::string::npos);
        EXPECT_EQ(comment.str().find("*)"), std::string::npos);
    }
}

TEST(LineBreaking, BreaksAtBlanksAndParenthesesOutsideQuotes)
{
    struct CASE {
        const char* text;
        uint32_t first, indent, width;
        const char* written;
    };
    const CASE cases[] = {
        {"short text", 0, 4, 70, "short text"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, 4, 10, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"aaa bbb ccc ddd", 0, 4, 8, "aaa bbb\n\tccc\n\tddd"},
        {"aaa bbb ccc ddd", 0, 4, 12, "aaa bbb ccc\n\tddd"},
        {"aaa bbb ccc ddd", 0, 2, 8, "aaa bbb\n  ccc\n  ddd"},
        {"f(xxxxxxxxxx)", 0, 4, 5, "f(\n\txxxxxxxxxx)"},
        {"a \"b c d e f\" g", 0, 4, 5, "a\n\t\"b c d e f\"\n\tg"},
        {"a |b c d e| f", 0, 4, 5, "a\n\t|b c d e|\n\tf"},
        {"a 'b c d e' f", 0, 4, 5, "a\n\t'b c d e'\n\tf"},
        {"one,\ntwo", 0, 4, 70, "one,\n\ttwo"},
        {"aaa bbb", 5, 4, 8, "aaa\n\tbbb"},
    };
    // A piece without a break point is written whole even when it exceeds the width, and so is
    // quoted or barred text. A line end already in the text is kept and followed by the indent.
    for (const auto& c : cases) {
        std::ostringstream out;
        line_breaking_write(out, c.text, c.first, c.indent, c.width);
        EXPECT_EQ(out.str(), c.written) << c.text;
    }
}

TEST_F(Printing, WriteExpressionIndentsContinuationLines)
{
    std::string text = "a";
    // This adds 25 terms of three letters. The flat print has 1 + 25 * 6 = 151 columns plus 24
    // pairs of parentheses, 199 in all, so a width of 70 calls for at least two breaks.
    for (char c = 'b'; c <= 'z'; ++c)
        text += std::string(" + ") + c + c + c;
    const TLM1_EXPRESSION node = parsed(text, TEXT_TERM);
    ASSERT_TRUE(node);
    const uint32_t key = message_keys().intern(msg::INST_condition_keyword);
    std::ostringstream out;
    // The lead of two tabs and two blanks makes 10 columns at four to the tab; the keyword, the
    // separator and the expression follow it.
    TLM1_EXPRESSION_TAB::write_expression(out, &names, expressions, node.index(), 70, "\t\t  ", key, " ");
    const std::string written = out.str();
    EXPECT_EQ(written.rfind("\t\t  ", 0), 0u);
    size_t lines = 0;
    for (size_t at = written.find('\n'); at != std::string::npos; at = written.find('\n', at + 1)) {
        ++lines;
        EXPECT_EQ(written.compare(at + 1, 3, "\t\t\t"), 0) << "continuation indent of 12 columns: three tabs";
        // Position at + 4 is the first character after the three tabs; with no tab or blank there,
        // the indent is exactly 12 columns.
        EXPECT_NE(written[at + 4], '\t');
        EXPECT_NE(written[at + 4], ' ');
    }
    EXPECT_GE(lines, 2u) << written;
    // Without line breaking, one line.
    set_instantiation_done(false);
    std::ostringstream flat;
    TLM1_EXPRESSION_TAB::write_expression(flat, &names, expressions, node.index(), 70, "\t", key, " ");
    EXPECT_EQ(flat.str().find('\n'), std::string::npos);
    EXPECT_EQ(flat.str(), "\t" + std::string(keyword_text(key)) + " " + print(node));
    // The writer's form of reals, whatever the stream's own mark.
    std::ostringstream real_text;
    // This stream was not marked by set_source_text_stream, so the 16 digits show that
    // write_expression chooses the source form itself.
    TLM1_EXPRESSION_TAB::write_expression(real_text, &names, expressions, real(1.0 / 3.0).index(), 70, "",
                                          key, "");
    EXPECT_EQ(real_text.str(), std::string(keyword_text(key)) + "0.3333333333333333");
}

} // namespace
