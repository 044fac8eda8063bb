// The level-0 grammar and its drivers: studies in both languages read into a
// parse context, precedence and the forms of names and calls, the parser's
// messages and limits, the semantic actions with their checks, equations,
// verification, and compiled rules files written from text that load into the
// runtime model and evaluate.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"
#include "level0/parse/parse_actions.h"
#include "level0/parse/parse_param.h"
#include "level0/parse/parse_verify.h"
#include "level0/parse/tlm0_grammar.h"
#include "level0/parse/tlm0_parser.h"
#include "level0/scan/scanner.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_catalogue.h"
#include "tests/common/full_disk.h"
#include "tests/level0/l0_fixture.h"

namespace {

using l0test::TempDir;

// Returns the joined path by value. Callers pass data(...).c_str() straight into a call, which
// holds because the temporary string lives until the end of that full expression; storing the
// pointer for later use would leave it dangling.
std::string data(const char* name) { return std::string(TLM_TEST_DATA) + "/level0/" + name; }

// Message catalogue, language, scanner mode and error count are global to the process, so the
// fixture saves the stream and both languages, sends the messages to its own buffer and starts
// each test from the same state. Tests then judge a parse by three things: the text in the buffer,
// the growth of the error count and the contents of the PARSE_PARAM they pass in.
class Level0Parse : public ::testing::Test {
public:
    void SetUp() override
    {
        // Each old value must be read before the line that replaces it, as TearDown has no other
        // source for it.
        saved_stream = level0_catalogue.stream;
        level0_catalogue.stream = &out;
        saved_language = l0_language();
        saved_keywords = level0_keyword_catalogue.language;
        l0_set_language(LANGUAGE_ENGLISH);
        // Unset, so that the first paragraph keyword of a study chooses the keyword language. Once
        // chosen it stays for the rest of the test, which means a second text parsed in the same
        // test is read with the keywords of the first.
        level0_keyword_catalogue.language = LANGUAGE_UNSET;
        // TearDown does not put the scanner mode back. Setting it here keeps the mode chosen by an
        // expression test from carrying over into the next test.
        yy_set_parse_mode(0);
    }
    void TearDown() override
    {
        // The stream has to be put back before the fixture goes away: the catalogue holds the
        // address of a member, and a later message would otherwise write to a destroyed buffer.
        level0_catalogue.stream = saved_stream;
        l0_set_language(saved_language);
        level0_keyword_catalogue.language = saved_keywords;
    }

    // Parses a text held in memory as a file of the temporary folder.
    bool parse_text(PARSE_PARAM& context, const std::string& text, bool and_verify = false)
    {
        const std::string path = dir.file("study.tk");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything reads it. Every call writes the same name, so a second text
        // replaces the first and messages keep naming study.tk.
        std::ofstream(path) << text;
        // With and_verify the whole driver runs: it opens the file itself, parses and then
        // verifies. Without it the text goes through parse_stream alone, which lets a test look at
        // the context as the grammar left it, before folding and control of the rules.
        if (and_verify)
            return parse_tlm0_file(context, path.c_str());
        FILE* file = std::fopen(path.c_str(), "r");
        // The error count is a running total and is not reset between parses, so success means
        // that it did not move during this one. Warnings do not raise it: a text can print
        // messages and still give true.
        const uint32_t errors = l0_error_count();
        parse_stream(context, file, path.c_str());
        std::fclose(file);
        return l0_error_count() == errors;
    }

    // Looks through everything printed since the buffer was last emptied. A test that parses
    // several texts calls out.str("") between them, or a message of an earlier text would satisfy
    // the check.
    bool said(const std::string& text) const { return out.str().find(text) != std::string::npos; }
    // Number of times a text was printed.
    int count(const std::string& text) const
    {
        int n = 0;
        // The search resumes one character after the start of the last match, not after its end,
        // so overlapping matches would be counted too.
        for (size_t at = out.str().find(text); at != std::string::npos; at = out.str().find(text, at + 1))
            ++n;
        return n;
    }

    std::ostringstream out;
    TempDir dir;

private:
    std::ostream* saved_stream = nullptr;
    unsigned saved_language = 0;
    uint32_t saved_keywords = 0;
};

// The tree of a parse-time expression as a prefix form: (op a b), names as
// attr or attr(object), constants as written.
std::string shape(const PARSE_EXPR_TAB& t, const PARSE_OPERAND& o);

// Works in turn with shape(): this one prints an operator node, shape() prints an operand and
// comes back here when the operand is itself a node. For "a - b - c" the outer node has a node as
// first operand, giving "(- " + "(- a b)" + " c)". The recursion goes one level deeper per level
// of the tree, so the tests with a hundred thousand levels check node numbers and values and do
// not print shapes.
std::string shape_node(const PARSE_EXPR_TAB& t, uint32_t n)
{
    const PARSE_EXPR& e = t.node(n);
    // This opcode only wraps a single operand, as when the whole expression is one name or
    // constant. It adds no parentheses: "state OF pump" prints as "state(pump)".
    if (e.opcode == OPC_GEN_EMPTY)
        return shape(t, e.op1);
    std::string s = "(";
    // An operator without a prefix text gives a null pointer here, and its infix text is used
    // instead. Both kinds therefore come out in the same form, "(MAX ...)" and "(+ ...)".
    const char* prefix = tlm_opcode_prefix_text(e.opcode);
    s += prefix != nullptr ? prefix : tlm_opcode_infix_text(e.opcode);
    // Absent operands leave no trace, so the number of operands can be read from the shape:
    // "(RAND)" has none, "(NOT a)" one, "(AND a b)" two.
    if (!e.op1.is_absent())
        s += " " + shape(t, e.op1);
    if (!e.op2.is_absent())
        s += " " + shape(t, e.op2);
    return s + ")";
}

std::string shape(const PARSE_EXPR_TAB& t, const PARSE_OPERAND& o)
{
    const SYMBOL_TAB& names = *t.symbols();
    switch (o.kind) {
    case OPERAND_EXPRESSION:
        return shape_node(t, o.node());
    case OPERAND_NAMED:
        // Object name 0 means that the name was written without an object. Keeping the two forms
        // apart matters before verification, when x and x(o) are still different operands.
        return o.object_name() != 0
                   ? std::string(names.text(o.attribute_name())) + "(" + names.text(o.object_name()) + ")"
                   : std::string(names.text(o.attribute_name()));
    case OPERAND_CONSTANT:
        switch (o.domain) {
        case DOMAIN_BOOLEAN:
            return o.boolean ? "true" : "false";
        case DOMAIN_INTEGER:
            return std::to_string(o.integer);
        // Printed with the default format of a stream, so 2.5 gives "2.5" and a real 1.0 would
        // give "1", the same as an integer.
        case DOMAIN_REAL: {
            std::ostringstream s;
            s << o.real;
            return s.str();
        }
        default:
            return std::string("'") + names.text(o.symbol) + "'";
        }
    default:
        return "?";
    }
}

// --------------------------------------------------------------- studies

TEST_F(Level0Parse, FrenchStudyIsReadIntoTheContext)
{
    PARSE_PARAM context(0);
    ASSERT_TRUE(parse_tlm0_file(context, data("pompe_fr.tk").c_str())) << out.str();
    // Stricter than the success of the parse: warnings are not counted as errors but would show up
    // here.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(level0_keyword_catalogue.language, LANGUAGE_FRENCH); // fixed by the first paragraph keyword

    // The tables of the parse context count from 1 through item() and element(). Names, types,
    // labels and descriptions are stored as symbol numbers, and go through text() to be compared.
    const SYMBOL_TAB& s = context.symbols;
    ASSERT_EQ(context.objects.nb(), 3u);
    EXPECT_STREQ(s.text(context.objects.item(1).name), "GLOBAL");
    EXPECT_STREQ(s.text(context.objects.item(1).type), "GLOBAL");
    const PARSE_OBJECT& pompe = context.objects.item(2);
    EXPECT_STREQ(s.text(pompe.name), "pompe");
    EXPECT_STREQ(s.text(pompe.type), "Pompe");
    EXPECT_STREQ(s.text(pompe.description), "pompe principale");
    ASSERT_EQ(pompe.interfaces.nb(), 1u);
    // At this stage an interface holds the name of the object it leads to. The test of the
    // compiled file finds the same interface holding object number 3 instead.
    EXPECT_STREQ(s.text(pompe.interfaces.item(1).objects.item(1)), "moteur");
    ASSERT_EQ(pompe.attributes.nb(), 4u);
    const TLM0_PARSE_ITEM& etat = pompe.attributes.item(1);
    EXPECT_EQ(etat.domain, DOMAIN_ENUMERATED);
    ASSERT_EQ(etat.symbolic_values.nb(), 2u);
    EXPECT_STREQ(s.text(etat.symbolic_values.item(2)), "panne");
    EXPECT_EQ(etat.modified, 1);                             // assigned by actions
    EXPECT_EQ(pompe.attributes.item(2).modified, 1);         // the unknown of an equation
    const TLM0_PARSE_ITEM& arret = pompe.attributes.item(4); // an effect
    EXPECT_EQ(arret.domain, DOMAIN_BOOLEAN);
    EXPECT_EQ(arret.kind, ATTRIBUTE_VARIABLE);
    EXPECT_EQ(arret.reinitialisation, 1);
    EXPECT_STREQ(s.text(arret.label), "arret de la pompe");

    // Types: the two declared, then the type of the GLOBAL object, which is
    // no declared type (a SORTE_DE name is not made a type).
    ASSERT_EQ(context.types.nb(), 3u);
    EXPECT_STREQ(s.text(context.types.item(3).name), "GLOBAL");
    EXPECT_STREQ(s.text(context.types.item(2).super_types.item(1)), "Organe");
    EXPECT_STREQ(s.text(context.types.item(2).description), "un moteur electrique");

    ASSERT_EQ(context.stages.nb(), 2u);
    EXPECT_EQ(context.stages.item(2).number, 3);
    EXPECT_STREQ(s.text(context.stages.item(1).label), "propagation des pannes");
    EXPECT_EQ(context.stages.item(1).inter_rules.nb(), 1u);
    EXPECT_EQ(context.stages.item(1).inter_rules.item(1), 2u); // the rule of moteur

    // Standard groups, renamed in the language of the text; named groups.
    ASSERT_EQ(context.groups.nb(), 4u);
    EXPECT_STREQ(s.text(context.groups.item(context.group_without_name).name), "SANS_NOM");
    EXPECT_STREQ(s.text(context.groups.item(context.group_all).name), "TOUT");
    EXPECT_STREQ(s.text(context.groups.item(4).label), "partie electrique");
    // Set 1 is the default {1, 2}; a rule naming a group gets {all, group}.
    EXPECT_EQ(context.default_group_set, 1u);
    ASSERT_EQ(context.group_sets.nb(), 3u);
    const PARSE_OCC_RULE& casse = context.occurrence_rules.item(1);
    // Two lookups in a row: a rule holds the number of a group set, and the set holds numbers of
    // groups. With two standard groups and two named ones, number 3 is the first named group.
    const PARSE_LIST& set = context.group_sets.item(casse.group_set).groups;
    ASSERT_EQ(set.nb(), 2u);
    EXPECT_EQ(set.item(1), context.group_all);
    EXPECT_EQ(set.item(2), 3u);
    EXPECT_EQ(context.occurrence_rules.item(2).group_set, 1u);
    EXPECT_EQ(context.groups.item(3).law_kinds, GROUP_LAW_2); // an exponential law

    const PARSE_TRANSITION& rupture = *casse.transitions.element(1);
    EXPECT_EQ(rupture.kind, TRANSITION_FAILURE);
    EXPECT_EQ(rupture.law, 2);
    EXPECT_EQ(rupture.actions.nb(), 2u);
    ASSERT_EQ(context.systems.nb(), 1u);
    EXPECT_EQ(context.systems.item(1).equations.nb(), 1u);
    EXPECT_EQ(context.equations.item(1).kind, 1);
    // Actions: 2 of rupture, 1 of reparee, 1 resolution, THEN and ELSE of propage.
    EXPECT_EQ(context.affectations.nb(), 6u);
    // The catalogue keeps a stack of headings such as the object being read. Every heading pushed
    // must have been popped by the end, or messages about something else would be printed under
    // it; most tests here check this after their parse.
    EXPECT_EQ(level0_catalogue.context_depth(), 0u);
}

TEST_F(Level0Parse, EnglishStudyAndLanguageOfASecondText)
{
    PARSE_PARAM context(0);
    ASSERT_TRUE(parse_tlm0_file(context, data("pump_en.tk").c_str())) << out.str();
    EXPECT_EQ(level0_keyword_catalogue.language, LANGUAGE_ENGLISH);
    const SYMBOL_TAB& s = context.symbols;
    EXPECT_STREQ(s.text(context.groups.item(context.group_without_name).name), "WITHOUT_NAME");
    EXPECT_STREQ(s.text(context.groups.item(context.group_all).name), "ALL");
    const PARSE_OCC_RULE& breaks = context.occurrence_rules.item(1);
    // Compared with the French study, which gives the same count of two actions for its first
    // failure.
    EXPECT_EQ(breaks.transitions.element(1)->actions.nb(), 2u);

    // Once the language is known, a French text is read with the English
    // keywords: its first paragraph keyword is a plain name.
    PARSE_PARAM french(0);
    // parse_text does not reset the keyword language, so the English one fixed by the first study
    // still holds. The error falls on the second word, as the first is accepted as an identifier.
    EXPECT_FALSE(parse_text(french, "ORDRE_DES_ETAPES e ;\n"));
    EXPECT_TRUE(said("Error on 'e'. parse error"));
}

TEST_F(Level0Parse, MessagesOfAFrenchTextAreFrench)
{
    // SetUp chose English for the messages; without this line the French text would be reported in
    // English.
    l0_set_language(LANGUAGE_UNSET); // taken from the text
    PARSE_PARAM context(0);
    EXPECT_FALSE(parse_text(
        context, "OBJET o ;\n  ATTRIBUT x DOMAINE REEL = 1 ; x DOMAINE REEL ;\n  ATTRIBUT y = ;\n"));
    // Two message forms are checked. A check made by a semantic action prints a heading with the
    // file and the line where the object starts, here 1, then its own "Ligne 2". A syntax error
    // gives the file and line itself, study.tk(3).
    EXPECT_TRUE(said("study.tk(1) : Pendant la lecture de l'objet o")) << out.str();
    EXPECT_TRUE(said("Ligne 2 : L'attribut x est deja declare"));
    EXPECT_TRUE(said("study.tk(3) : Erreur sur ';'. parse error.")); // the parser's words stay English
}

TEST_F(Level0Parse, ActionsWrittenAsText)
{
    PARSE_PARAM context(0);
    ASSERT_TRUE(parse_text(context,
                           "STEPS_ORDER e ;\nSYSTEM_NAMES s ;\nOBJECT o ; ATTRIBUTE x DOMAIN REAL ;\n"
                           "INTERACTION r STEP e THEN x <-- x + 1, SOLVE_SYSTEM(s), x(o) ;\n"));
    const DYNTAB<PARSE_CONSEQUENT>& actions = context.interaction_rules.item(1).then_actions;
    // An ASSERT and not an EXPECT: the loop below writes one entry of texts per action, and the
    // array has room for exactly three.
    ASSERT_EQ(actions.nb(), 3u);
    std::string texts[3];
    for (uint32_t i = 1; i <= actions.nb(); ++i) {
        std::ostringstream text;
        parse_consequent_text(actions.item(i), text, context.expressions);
        texts[i - 1] = text.str();
    }
    // Names written without object keep an empty object until verification.
    EXPECT_EQ(texts[0], "x()<--x() + 1");
    EXPECT_EQ(texts[1], "RESOUDRE_SYSTEME(s)"); // in French whatever the language
    // rfind with position 0 can match only at the start, so this tests a prefix and allows more
    // text after it. An action written as a bare name, x(o), has been given the value TRUE.
    EXPECT_EQ(texts[2].rfind("x(o)<--TRUE", 0), 0u) << texts[2];
}

// ---------------------------------------------------------------- grammar

TEST_F(Level0Parse, PrecedenceNamesAndCalls)
{
    // The shapes fix the precedence. Operators of one level group to the left, ** included. Unary
    // minus binds tighter than * but looser than **, so "- a ** b" negates the power. NOT binds
    // tighter than =. The ?= operator lies between * and **: "a * b ?= (1, 2.5)" tests b alone, "a
    // ** b ?= (1, 2)" tests the power. AT_LEAST n WITHIN takes just the next operand, which leaves
    // "+ b" outside. Lists nest to the right: (a, b, c) becomes (, a (, b c)).
    struct Case {
        const char* text;
        const char* shape;
    } cases[] = {
        {"a - b - c", "(- (- a b) c)"},
        {"a ** b ** c", "(** (** a b) c)"},
        {"NOT a AND b", "(AND (NOT a) b)"},
        {"- a * b", "(* (- a) b)"},
        {"- a ** b", "(- (** a b))"},
        {"NOT a = b", "(= (NOT a) b)"},
        {"a OR b AND c", "(OR a (AND b c))"},
        {"a + b * c % d", "(+ a (% (* b c) d))"},
        {"a * b ?= (1, 2.5)", "(* a (?= b (, 1 2.5)))"},
        {"a ** b ?= (1, 2)", "(?= (** a b) (, 1 2))"},
        {"AT_LEAST 2 WITHIN (a, b, c)", "(AT_LEAST 2 (, a (, b c)))"},
        {"AT_LEAST 2 WITHIN a + b", "(+ (AT_LEAST 2 a) b)"},
        {"AT_LEAST 1 WITHIN (a)", "(AT_LEAST 1 a)"},
        {"SIN(x)", "(SIN x)"},
        {"MAX(1, x)", "(MAX (, 1 x))"},
        {"state(pump)", "state(pump)"},
        {"state OF pump", "state(pump)"},
        {"g OF GLOBAL", "g(GLOBAL)"},
        {"g(GLOBAL)", "g(GLOBAL)"},
        {"RAND", "(RAND)"},
        {"RAND_EXP", "(RAND_EXP)"},
        {"CURRENT_DATE + STATE_TIME(b)", "(+ (CURRENT_DATE) (STATE_TIME b))"},
        {"'up' <> TRUE", "(<> 'up' true)"},
    };
    // A lone expression has no paragraph keyword from which the language could be taken, so the
    // scanner is told which keywords to use.
    yy_set_parse_mode(LANGUAGE_ENGLISH);
    l0_set_language(LANGUAGE_ENGLISH);
    for (const Case& c : cases) {
        PARSE_PARAM context(0);
        // The result is a node number in context.expressions, and 0 means that no expression was
        // read. A new context for each case keeps names and nodes of one text out of the next.
        const uint32_t n = parse_tlm0_expression(context.expressions, context.symbols, c.text);
        ASSERT_NE(n, 0u) << c.text << "\n" << out.str();
        EXPECT_EQ(shape_node(context.expressions, n), c.shape) << c.text;
    }
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(level0_catalogue.context_depth(), 0u);
}

TEST_F(Level0Parse, SyntaxErrorsOfExpressions)
{
    yy_set_parse_mode(LANGUAGE_ENGLISH);
    // Comparisons do not chain, whether with the same operator or with two different ones. The
    // others are a keyword that no production uses, an operand missing at the end, a parenthesis
    // left open, and a keyword after a complete expression.
    const char* wrong[] = {"a = b = c", "a < b <> c", "UNAVAILABILITY", "a +", "(a", "a DIST"};
    for (const char* text : wrong) {
        out.str("");
        PARSE_PARAM context(0);
        const uint32_t errors = l0_error_count();
        EXPECT_EQ(parse_tlm0_expression(context.expressions, context.symbols, text), 0u) << text;
        // At least one error and not exactly one, since a single faulty text may be reported more
        // than once: the scanner has its own message for a parenthesis still open at the end.
        EXPECT_GE(l0_error_count(), errors + 1) << text;
        EXPECT_EQ(level0_catalogue.context_depth(), 0u);
    }
    out.str("");
    PARSE_PARAM context(0);
    EXPECT_EQ(parse_tlm0_expression(context.expressions, context.symbols, "a = b = c"), 0u);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "While parsing") << out.str();
    EXPECT_TRUE(said("Error on '='. parse error."));

    // A name that is not an operator applied to a number.
    out.str("");
    // Unlike the syntax errors above, this one is found by a semantic action. The message is
    // printed, yet parsing goes on and a node comes back. The line is 0 because a text held in
    // memory has no line numbers.
    EXPECT_NE(parse_tlm0_expression(context.expressions, context.symbols, "speed(3)"), 0u);
    EXPECT_TRUE(said("Line 0 : the operator speed is unknown")) << out.str();

    // Paragraphs read as an expression text leave nothing but symbols.
    out.str("");
    PARSE_PARAM other(0);
    // The text is well formed, hence no message, but it holds no expression to return. The 0 here
    // therefore does not mean that an error was reported.
    EXPECT_EQ(
        parse_tlm0_expression(other.expressions, other.symbols, "OBJECT o ; ATTRIBUTE x DOMAIN REAL = 1 ;"),
        0u);
    EXPECT_EQ(other.objects.nb(), 0u);
    EXPECT_EQ(other.groups.nb(), 0u);
    EXPECT_EQ(out.str(), "");
}

TEST_F(Level0Parse, ParseErrorInAFile)
{
    PARSE_PARAM context(0);
    const std::string text = "OBJECT o ;\n  ATTRIBUTE x DOMAIN REAL = ;\n";
    EXPECT_FALSE(parse_text(context, text, true));
    const std::string path = dir.file("study.tk");
    EXPECT_TRUE(said(path + "(2) : Error on ';'. parse error.")) << out.str();
    EXPECT_EQ(count(": Error on"), 1);
    EXPECT_TRUE(said("During the reading of the object o."));
    EXPECT_EQ(level0_catalogue.context_depth(), 0u);
    // The syntax error came before the object was complete, so it never reached the table. An
    // object with mere semantic errors is kept, as the test of the checks while reading shows.
    EXPECT_EQ(context.objects.nb(), 0u);
    EXPECT_EQ(scan_error, 1);

    // The level-0 message is the plain one, even where a single token could
    // follow, and there is one per failed parse.
    struct Plain {
        const char* text;
        const char* said;
    } plain[] = {{"OBJECT o IS_A ;\n", "(1) : Error on ';'. parse error."},
                 {"STEPS_ORDER a b ;\n", "(1) : Error on 'b'. parse error."},
                 {"OBJECT o IS_A p ;\nCLASS ;\n", "(2) : Error on ';'. parse error."}};
    for (const Plain& p : plain) {
        out.str("");
        PARSE_PARAM other(0);
        EXPECT_FALSE(parse_text(other, p.text)) << p.text;
        EXPECT_TRUE(said(p.said)) << out.str();
        EXPECT_EQ(count(": Error on"), 1) << out.str();
        EXPECT_EQ(out.str().find("expecting"), std::string::npos) << out.str();
    }

    // Keywords that no production uses are syntax errors.
    for (const char* t : {"OBJECT o ; CARDINAL ;", "OBJECT o ; OCCURRENCE r MAY_OCCUR UNAVAILABILITY u ;",
                          "CLASS t ; FORALL"}) {
        PARSE_PARAM c(0);
        EXPECT_FALSE(parse_text(c, t)) << t;
    }
}

TEST_F(Level0Parse, DeepTextsParse)
{
    // Nesting takes the parser's stacks one entry or so per level; they grow
    // on the heap, so that a hundred thousand levels parse.
    yy_set_parse_mode(LANGUAGE_ENGLISH);
    const int levels = 100000;
    // Builds head, then part n times, then tail. With n = 2, ("1", " + (1", 2, "") gives "1 + (1 +
    // (1", to which the caller adds the closing parentheses.
    auto repeated = [](const char* head, const char* part, int n, const char* tail) {
        std::string s = head;
        for (int i = 0; i < n; ++i)
            s += part;
        return s + tail;
    };
    // The texts are deep in different ways. "1+1+1" groups to the left, so its tree is deep on the
    // first operand; "1 + (1 + (1" is deep on the second. The rest nest plain parentheses, an
    // argument list and the two prefix operators.
    const std::string texts[] = {
        std::string(levels, '(') + "1" + std::string(levels, ')'),
        repeated("1", "+1", levels, ""),
        repeated("1", " + (1", levels, "") + std::string(levels, ')'),
        repeated("MAX(1", ",1", levels, ")"),
        repeated("", "- ", levels, "1"),
        repeated("", "NOT ", levels, "TRUE"),
    };
    // The texts run to hundreds of thousands of characters, so failure output is cut to the first
    // few.
    for (const std::string& text : texts) {
        out.str("");
        PARSE_PARAM context(0);
        EXPECT_NE(parse_tlm0_expression(context.expressions, context.symbols, text.c_str()), 0u)
            << text.substr(0, 40) << out.str().substr(0, 200);
        EXPECT_FALSE(said("parser stack overflow"));
        EXPECT_EQ(level0_catalogue.context_depth(), 0u);
    }

    // In a file, inside an equation.
    out.str("");
    PARSE_PARAM context(0);
    // The sum stands beside an unknown, so the equation must also be split into its linear form,
    // with the constants moved to the right-hand side, at the same depth.
    const std::string text =
        repeated("OBJECT o ; ATTRIBUTE x DOMAIN REAL ; EQUATION e FORMULA ?x", " + 1", levels, " = 0 ;\n");
    EXPECT_TRUE(parse_text(context, text)) << out.str().substr(0, 300);
    EXPECT_EQ(level0_catalogue.context_depth(), 0u);
}

TEST_F(Level0Parse, DeepExpressionsAreVerifiedCompiledLoadedAndEvaluated)
{
    const std::string path = dir.file("deep.tk");
    const std::string rules = dir.file("deep.rir");
    // The complete chain: parse and verify, write the rules file, read it back into a runtime
    // model, lay out the values, then compute the initial ones. The results go out through the two
    // reference parameters because the ASSERT macros of GoogleTest can only be used in a function
    // that returns void.
    auto load = [&](PARSE_PARAM& context, TLM_RUNTIME_MODEL& model) {
        ASSERT_TRUE(parse_tlm0_file(context, path.c_str())) << out.str().substr(0, 300);
        ASSERT_TRUE(compile_tlm0_model(context, rules.c_str()));
        ASSERT_TRUE(tlm_load_rules_file(model, rules.c_str())) << model.load_failure();
        model.layout_values();
        ASSERT_TRUE(model.initialise(true));
    };

    // Every '+' converts its boolean operand: typing makes the tree half as
    // deep again as the text, here 150 000 levels.
    const int alternations = 50000;
    // Since + binds tighter than =, two alternations give "((1 = 1) + 1 = 1) + 1 = 1". Each round
    // turns the truth value over: true counts as 1, and 1 + 1 = 1 is false; false counts as 0, and
    // 0 + 1 = 1 is true. After 50 000 rounds the value is back to true. Each round adds three
    // levels to the tree: the comparison, the sum and the conversion.
    std::string value = std::string(alternations, '(') + "1 = 1";
    for (int i = 0; i < alternations; ++i)
        value += ") + 1 = 1";
    // The same text is taken through with two fold levels, and both must give the same value.
    for (uint8_t fold : {0, 1}) {
        std::ofstream(path) << "OBJECT o ; ATTRIBUTE x DOMAIN BOOLEAN REINITIALISATION " + value + " ;\n";
        PARSE_PARAM context(fold);
        TLM_RUNTIME_MODEL model;
        load(context, model);
        TLM_VALUE v;
        // The runtime model uses plain vectors counted from 0, while the tables of the parse
        // context count from 1.
        model.initial_values.attribute_value(v, model.objects[0].attributes[0]);
        EXPECT_TRUE(v.boolean); // an even number of alternations
    }

    // A sum of 100 000 terms over the objects of a study, written as the
    // treatments write a sum over objects: its value, and its text in the
    // model printed back.
    const int objects = 1000, terms = 100000;
    std::ofstream text(path);
    for (int i = 0; i < objects; ++i)
        text << "OBJECT u" << i << " ; ATTRIBUTE k DOMAIN INTEGER = " << i << " ;\n";
    // Opens terms - 2 parentheses; the loop closes one after every term but the first and the
    // last, which balances them. With 4 terms the text would be "((k(u0) + k(u1)) + k(u2)) +
    // k(u3)".
    text << "OBJECT plant ; ATTRIBUTE total DOMAIN INTEGER = " << std::string(terms - 2, '(') << "k(u0)";
    // Starts at 0 because the first term, k(u0), is 0. The terms run a hundred times through the
    // values 0 to 999, each run adding 499 500, so the sum is 49 950 000 and fits a 32-bit
    // integer.
    int64_t expected = 0;
    for (int i = 1; i < terms; ++i) {
        text << " + k(u" << i % objects << ")" << (i < terms - 1 ? ")" : "");
        expected += i % objects;
    }
    text << " ;\n";
    // This stream has a name and would stay open to the end of the test. It must be closed, and so
    // flushed, before load() reads the file.
    text.close();
    PARSE_PARAM context(0);
    TLM_RUNTIME_MODEL model;
    load(context, model);
    TLM_VALUE v;
    // The object plant is written after all the others, so it is the last of the model.
    model.initial_values.attribute_value(v, model.objects.back().attributes[0]);
    EXPECT_EQ(v.integer, expected);
    std::ostringstream printed;
    model.print(printed);
    const std::string dump = printed.str();
    // Only the two ends of the printed sum are compared. The last term has i = 99 999, and 99 999
    // % 1000 is 999, hence k(u999) before the semicolon.
    EXPECT_NE(dump.find("=" + std::string(terms - 2, '(') + "k(u0) + k(u1)) + k(u2))"), std::string::npos);
    EXPECT_NE(dump.find(") + k(u998)) + k(u999);"), std::string::npos);
}

// ------------------------------------------------------ semantic actions

TEST_F(Level0Parse, ChecksWhileReading)
{
    PARSE_PARAM context(0);
    const std::string text = R"(STEPS_ORDER s1 ;
SYSTEM_NAMES sy ; sy ;
GROUP_NAMES g1 ; g2 ; g1 ;
OBJECT o ;
  DESCRIPTION "first" ;
  DESCRIPTION "second" ;
  ATTRIBUTE
    a DOMAIN INTEGER = 1 REINITIALISATION 2 ;
    b REINITIALISATION 2 DOMAIN INTEGER = 1 ;
    c DOMAIN REAL LABEL "l1" LABEL "l2" ;
    a DOMAIN REAL ;
    nodomain = 1 ;
  CONSTANT
    k = 3 ;
  DIST_PARAMETER
    p = 2 ;
  EFFECT
    e LABEL "effect" ;
  OCCURRENCE
    r1 GROUP g2 g1 MAY_OCCUR TRANSITION t DIST EXP(1.0) ;
    r2 GROUP g1 g2 IF a = 1 IF a = 2 MAY_OCCUR TRANSITION t DIST NOSUCHLAW(1.0) ;
    r3 GROUP g1 g1 GROUP g2 MAY_OCCUR TRANSITION t DIST EXP(1.0) ;
    r4 GROUP nosuch MAY_OCCUR TRANSITION t DIST EXP(1.0) ;
    r5 MAY_OCCUR TRANSITION t DIST EXP(1.0) ;
  INTERACTION
    i1 STEP 2 THEN a <-- 1 ;
    i2 STEP s1 nosuchstep THEN a <-- 1 THEN b <-- 2 ELSE c ELSE a <-- 3 ;
  EQUATION
    skipped FORMULA a = b ;
)";
    EXPECT_FALSE(parse_text(context, text));
    struct Expect {
        const char* text;
        int times;
    } expected[] = {
        {"Line 2 : the system sy has already been defined", 1},
        {"Line 3 : the group g1 has already been defined.", 1},
        {"Line 6 : a description has already been defined.", 1},
        {"Line 8 : the attribute a has already included the value de reinitialisation.", 1},
        {"Line 9 : the attribute b can't get in the same time a reinitialisation value and a default value",
         1},
        {"Line 10 : the attribute c has already included the label l1.", 1},
        {"Line 11 : the attribute a has already been defined.", 1},
        {"Line 12 : the attribute nodomain has no domain.", 1},
        {"Line 14 : the attribute k has no domain.", 1},
        {"Line 21 : The slot IF has already been defined.", 1},
        {"Line 21 : the law NOSUCHLAW is unknown", 1},
        {"Line 22 : the group g1 has already been used.", 1},
        {"Line 22 : the slot GROUP has already been defined.", 1},
        {"Line 23 : the group nosuch is not defined.", 1},
        {"Line 26 : rule without step.", 1},
        {"Line 27 : the step nosuchstep is unknown.", 1},
        {"Line 27 : The slot THEN has already been defined.", 1},
        {"Line 27 : the slot ELSE has already been defined.", 1},
        {"Line 29 : The equation is not used.", 1},
    };
    // The exact count matters as much as the text, since a check that reported the same fault
    // twice would fail here.
    for (const Expect& e : expected)
        EXPECT_EQ(count(e.text), e.times) << e.text << "\n" << out.str();
    EXPECT_EQ(level0_catalogue.context_depth(), 0u);

    const SYMBOL_TAB& s = context.symbols;
    const PARSE_OBJECT& o = context.objects.item(1);
    EXPECT_STREQ(s.text(o.description), "second"); // a second description replaces the first
    ASSERT_EQ(o.attributes.nb(), 5u);              // a, b, c, p, e (k and the second a refused)
    const TLM0_PARSE_ITEM& a = o.attributes.item(1);
    // A default value and a REINITIALISATION exclude each other, and the one written first stays:
    // a keeps its default 1, b keeps its reinitialisation. Labels and descriptions go the other
    // way, the last one written being stored.
    EXPECT_EQ(a.reinitialisation, 0);
    EXPECT_EQ(shape_node(context.expressions, a.value), "1");
    EXPECT_EQ(o.attributes.item(2).reinitialisation, 1);
    EXPECT_STREQ(s.text(o.attributes.item(3).label), "l2");
    // A distribution parameter written without a domain is made real, whereas the constant k
    // written in the same way was refused.
    const TLM0_PARSE_ITEM& p = o.attributes.item(4);
    EXPECT_EQ(p.kind, ATTRIBUTE_LAW_PARAMETER);
    EXPECT_EQ(p.domain, DOMAIN_REAL);
    const TLM0_PARSE_ITEM& e = o.attributes.item(5);
    EXPECT_EQ(e.domain, DOMAIN_BOOLEAN);
    EXPECT_EQ(e.reinitialisation, 1);
    EXPECT_EQ(shape_node(context.expressions, e.value), "false");

    // Group sets: r1 and r2 share {all, g1, g2}; r5 has the default set.
    ASSERT_EQ(context.occurrence_rules.nb(), 5u);
    const auto& rules = context.occurrence_rules;
    // r1 names g2 g1 and r2 names g1 g2. The order does not count: both get the same set number,
    // and the set holds the group of all rules besides the two named.
    EXPECT_EQ(rules.item(1).group_set, rules.item(2).group_set);
    EXPECT_EQ(context.group_sets.item(rules.item(1).group_set).groups.nb(), 3u);
    EXPECT_EQ(rules.item(5).group_set, context.default_group_set);
    EXPECT_EQ(shape_node(context.expressions, rules.item(2).condition), "(= a 1)"); // the first kept
    // 0 marks a law whose name was not found; the transition itself is kept.
    EXPECT_EQ(rules.item(2).transitions.element(1)->law, 0);

    const auto& inter = context.interaction_rules;
    ASSERT_EQ(inter.nb(), 2u);
    // The 2 in STEP 2 names no step, so i1 was reported as having none, but it is not dropped. In
    // i2 the unknown step is left out and s1 alone remains.
    ASSERT_EQ(inter.item(1).stages.nb(), 1u);
    EXPECT_EQ(inter.item(1).stages.item(1), 1u); // put in stage 1
    EXPECT_EQ(inter.item(2).stages.nb(), 1u);
    EXPECT_EQ(inter.item(2).then_actions.nb(), 2u); // a second THEN still appends
    EXPECT_EQ(inter.item(2).else_actions.nb(), 2u);
    const PARSE_CONSEQUENT& bare = inter.item(2).else_actions.item(1);
    EXPECT_EQ(shape_node(context.expressions, bare.value), "true");
    EXPECT_EQ(context.equations.nb(), 0u); // the skipped equation is not added
}

TEST_F(Level0Parse, LinearFormsOfEquations)
{
    yy_set_parse_mode(LANGUAGE_ENGLISH);
    // Each formula is brought to the form sum of coefficient * unknown = right-hand side. "?x * 2
    // + 3 = 5" gives coefficient 2 and 5 - 3. Terms of the same unknown are joined with the
    // positive ones first, so "- ?x + ?x * 3" gives (- 3 1). ?x(o) and ?x stay two terms, as the
    // missing object is not yet filled in.
    struct Case {
        const char* formula;
        const char* rhs;
        const char* coefficients; // of each term, in order
    } cases[] = {
        {"?x * 2 + 3 = 5", "(- 5 3)", "2 "},
        {"?x = 4", "4", "1 "},
        {"4 = ?x", "4", "1 "},
        {"2 * ?x - ?y / 4 = 0", "0", "2 (- (/ 1 4)) "},
        {"-(?x + 1) = 2", "(+ 1 2)", "(- 1) "},
        {"?x + ?x = 2", "2", "(+ 1 1) "},
        {"?x - ?x * 3 = 2", "2", "(- 1 3) "},
        {"- ?x + ?x * 3 = 2", "2", "(- 3 1) "},
        {"?x - 1 = ?y + 2", "(+ 1 2)", "1 (- 1) "},
        {"1 - ?x = 0", "(- 0 1)", "(- 1) "},
        {"?x(o) + ?x = 1", "1", "1 1 "},
    };
    for (const Case& c : cases) {
        PARSE_PARAM context(0);
        const std::string text =
            std::string("OBJECT o ; ATTRIBUTE x DOMAIN REAL ; y DOMAIN REAL ; EQUATION e FORMULA ") +
            c.formula + " ;\n";
        // Parsed without verification, so the coefficients still appear as the operations that
        // built them and not as folded numbers.
        ASSERT_TRUE(parse_text(context, text)) << c.formula << out.str();
        ASSERT_EQ(context.equations.nb(), 1u);
        const PARSE_EQUATION& e = context.equations.item(1);
        // Node 0 means that nothing was left on the right-hand side; it is shown as "0" so that it
        // compares like a written zero.
        const std::string rhs = e.rhs != 0 ? shape_node(context.expressions, e.rhs) : "0";
        EXPECT_EQ(rhs, c.rhs) << c.formula;
        std::string coefficients;
        // Each shape is followed by a blank, the last one included, which is why the expected
        // strings end with one.
        for (uint32_t i = 1; i <= e.terms.nb(); ++i)
            coefficients += shape_node(context.expressions, e.terms.item(i).coefficient) + " ";
        EXPECT_EQ(coefficients, c.coefficients) << c.formula;
    }
}

// ------------------------------------------------------------ verification

TEST_F(Level0Parse, VerificationOfConstantsStagesAndRules)
{
    PARSE_PARAM context(2);
    const std::string text = R"(STEPS_ORDER s1, s1 ; s2 ; s3, s1 ;
SYSTEM_NAMES sys ;
OBJECT o ;
  ATTRIBUTE
    x DOMAIN REAL = a ;
    n DOMAIN INTEGER = 0 ;
  CONSTANT
    a DOMAIN INTEGER = b + 1 ;
    b DOMAIN INTEGER = 2 ;
    c1 DOMAIN INTEGER = c2 ;
    c2 DOMAIN INTEGER = c1 ;
  OCCURRENCE
    split MAY_OCCUR TRANSITION t1 DIST INS(0.2) OR_ELSE FAULT f DIST INS(0.3) OR_ELSE REPAIR t3 ;
    bad MAY_OCCUR TRANSITION u1 DIST EXP(1.0) OR_ELSE TRANSITION u2 DIST EXP(2.0) ;
    counts MAY_OCCUR TRANSITION v DIST POINT(1.0, 2.0, 3.0) ;
  INTERACTION
    both STEP s2 s3 THEN a <-- 1, x <-- 2.0 ;
  EQUATION
    e EQUATION_SYSTEM sys nosys FORMULA ?n = 1 ;
    f EQUATION_SYSTEM sys FORMULA ?x = 1 ;
    g FORMULA ?n = 1 ;
)";
    EXPECT_FALSE(parse_text(context, text, true));
    struct Expect {
        const char* text;
        int times;
    } expected[] = {
        {"Line 1 : the step name s1 has already been used for the same step.", 1},
        {"Line 1 : The step s1 has already been defined for the step s3", 2}, // once per name s1 of stage 1
        {"Line 1 : The step s1 has already been defined for the step s1", 1},
        {"the expression is not a constant.", 2},
        {"Line 14 : the transition u1 has no distribution INS", 1},
        {"Line 14 : the transition u2 has no distribution INS", 1},
        {"Line 15 : the distribution law has not the right number of parameters (waited 2 : obtained 3)", 1},
        {"the attribute or the constant a(o) is unknown.", 1},
        {"the system nosys is not defined.", 1},
        {"Line 21 : the unknown n(o) must be real.", 1},
        {"(21) : During the control of the equation g.", 1},
        {"study.tk(19) : During the control of the equation e.", 1},
        {"During the control of the transition v.", 1},
        {"During the control of the occurrence rule bad.", 2}, // above each of its two reports
    };
    for (const Expect& e : expected)
        EXPECT_EQ(count(e.text), e.times) << e.text << "\n" << out.str();
    EXPECT_EQ(level0_catalogue.context_depth(), 0u);

    const PARSE_OBJECT& o = context.objects.item(1);
    // b is folded first, then a in the second pass (fold level 2).
    const TLM0_PARSE_ITEM& a = o.attributes.item(3);
    EXPECT_EQ(context.expressions.node(a.first_value).opcode, OPC_INTEGER_ACCESS);
    // b is 2 and a is b + 1, so a single integer 3 has replaced the sum.
    EXPECT_EQ(context.expressions.node(a.first_value).op1.integer, 3);
    EXPECT_EQ(o.attributes.item(2).modified, 1); // an equation unknown, even of the wrong domain

    // The last alternative completes the instantaneous ones; failures go last.
    const PARSE_OCC_RULE& split = context.occurrence_rules.item(1);
    ASSERT_EQ(split.transitions.nb_cur(), 3u);
    // The text has the order t1, f, t3. The repair t3 moves ahead of the failure f, so positions
    // in this list are not those of the text.
    EXPECT_STREQ(context.symbols.text(split.transitions.element(1)->name), "t1");
    EXPECT_STREQ(context.symbols.text(split.transitions.element(2)->name), "t3");
    EXPECT_STREQ(context.symbols.text(split.transitions.element(3)->name), "f");
    const PARSE_TRANSITION& t3 = *split.transitions.element(2);
    // t3 was written without a distribution. It takes the instantaneous law of its neighbours,
    // with the probability that they leave over as its one parameter.
    EXPECT_EQ(t3.law, 1);
    ASSERT_EQ(t3.parameters.nb(), 1u);
    // Verified expressions are numbered in this table of instructions and not among the parse
    // nodes, so the parameters of t3 and the values of affectations must be looked up here.
    const TLM_EXPR_TAB& compiled = context.expressions.instructions();
    const TLM_EXPR& complement = compiled.at(t3.parameters.item(1)); // 1.0 - (0.2 + 0.3), folded
    EXPECT_EQ(complement.opcode, OPC_REAL_ACCESS);
    EXPECT_DOUBLE_EQ(complement.op1.real, 0.5);

    // The rule of two stages stands in both; its constant target made {1, 0, 0, 0}.
    EXPECT_EQ(context.stages.item(2).inter_rules.nb(), 1u);
    EXPECT_EQ(context.stages.item(3).inter_rules.nb(), 1u);
    const PARSE_INTER_RULE& both = context.interaction_rules.item(1);
    const PARSE_AFFECTATION& refused = context.affectations.item(both.then_actions.item(1).affectation);
    EXPECT_EQ(refused.kind, 1u);
    // The three fields are unsigned, so a sum of 0 shows that each of them is 0.
    EXPECT_EQ(refused.object + refused.attribute + refused.value, 0u);
    const PARSE_AFFECTATION& accepted = context.affectations.item(both.then_actions.item(2).affectation);
    EXPECT_EQ(accepted.object, 1u);
    EXPECT_EQ(accepted.attribute, 1u);
    EXPECT_EQ(compiled.at(accepted.value).opcode, OPC_REAL_ACCESS);
    // f alone reached its system.
    ASSERT_EQ(context.systems.item(1).equations.nb(), 1u);
    // Equations are numbered in the order of the text: e is 1, f is 2. e also names an unknown
    // system and g names none, so neither is listed.
    EXPECT_EQ(context.systems.item(1).equations.item(1), 2u);
}

TEST_F(Level0Parse, UnknownLawAndWarningsOnly)
{
    // A law the grammar did not find: reported again by verification.
    PARSE_PARAM context(0);
    EXPECT_FALSE(parse_text(context, "OBJECT o ; OCCURRENCE r MAY_OCCUR TRANSITION t ;\n", true));
    // The transition has no DIST, so the name in the message is empty and two blanks stand next to
    // each other.
    EXPECT_TRUE(said("Line 1 : the law  is unknown")) << out.str();

    // Warnings do not stop a text from being verified and accepted.
    out.str("");
    PARSE_PARAM warned(0);
    const uint32_t errors = l0_error_count();
    EXPECT_TRUE(parse_text(warned,
                           "SYSTEM_NAMES s ; s ;\nOBJECT o ; ATTRIBUTE x DOMAIN REAL = 1.0 ;\n"
                           "EQUATION e FORMULA 1 = 2 ;\n",
                           true))
        << out.str();
    EXPECT_TRUE(said("has already been defined"));
    EXPECT_TRUE(said("The equation is not used."));
    // Both texts found above are warnings: the repeated system name and the equation without an
    // unknown, which is left out.
    EXPECT_EQ(l0_error_count(), errors);
}

// --------------------------------------------------------------- drivers

TEST_F(Level0Parse, DriversReportFilesTheyCannotOpen)
{
    PARSE_PARAM context(0);
    const std::string missing = dir.file("missing.tk");
    EXPECT_FALSE(parse_tlm0_file(context, missing.c_str()));
    EXPECT_EQ(count("The file " + missing + " can't be open."), 1) << out.str();
    // A file that cannot be opened must leave the context as it was built, with its single initial
    // symbol and not even the standard groups. The same context is then used again below for a
    // study that does parse.
    EXPECT_EQ(context.symbols.nb_symbols(), 1u);
    EXPECT_EQ(context.groups.nb(), 0u);
    // A folder opens as a stream but is no text.
    const std::string folder = dir.path.string();
    EXPECT_FALSE(parse_tlm0_file(context, folder.c_str()));
    EXPECT_EQ(count("The file " + folder + " can't be open."), 1) << out.str();
    EXPECT_EQ(context.symbols.nb_symbols(), 1u);

    ASSERT_TRUE(parse_tlm0_file(context, data("pump_en.tk").c_str()));
    const std::string nowhere = dir.file("no/such/folder/model.rir");
    EXPECT_FALSE(compile_tlm0_model(context, nowhere.c_str()));
    EXPECT_TRUE(said("The file " + nowhere + " can't be open."));
    EXPECT_FALSE(std::ifstream(nowhere).good());
}

TEST_F(Level0Parse, CompiledFileOntoAFullDiskIsReportedAndRemoved)
{
    PARSE_PARAM context(0);
    ASSERT_TRUE(parse_tlm0_file(context, data("pump_en.tk").c_str())) << out.str();
    const uint32_t errors = l0_error_count();
    struct stat st;

    // A name that leads to the full device: the write fails, the link and the
    // device stay (only a regular file is removed).
    const std::string link = dir.file("model.rir");
    // Writing to /dev/full fails as on a disk with no space left, without any disk having to be
    // filled.
    ASSERT_EQ(::symlink("/dev/full", link.c_str()), 0);
    EXPECT_FALSE(compile_tlm0_model(context, link.c_str()));
    EXPECT_EQ(l0_error_count(), errors + 1);
    EXPECT_EQ(count("The file " + link + " can't be created."), 1) << out.str();
    // lstat looks at the link itself and does not follow it, so this shows that the name was not
    // removed.
    EXPECT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(test_common::full_device_intact());

    test_common::FullDisk disk;
    // Mounting may not be possible where the tests run. The checks on the link are already done by
    // then, and only the case of a regular file is skipped.
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const std::string rules = disk.file("model.rir");
    EXPECT_FALSE(compile_tlm0_model(context, rules.c_str()));
    // Counted from before the first failure, so each failed compilation adds exactly one error.
    EXPECT_EQ(l0_error_count(), errors + 2);
    EXPECT_EQ(count("The file " + rules + " can't be created."), 1) << out.str();
    EXPECT_NE(::lstat(rules.c_str(), &st), 0); // nothing left under the name
}

TEST_F(Level0Parse, ErrorsReportedWhileFoldingRefuseTheStudy)
{
    // FACT(13) does not fit 32 bits: folding reports it and goes on with 0.
    for (const uint8_t fold_level : {1, 2}) {
        PARSE_PARAM context(fold_level);
        const uint32_t errors = l0_error_count();
        out.str("");
        EXPECT_FALSE(parse_text(context,
                                "OBJECT o ; CONSTANT n DOMAIN INTEGER = FACT(13) ;\n"
                                "ATTRIBUTE x DOMAIN INTEGER = FACT(13) + n ;\n",
                                true))
            << int(fold_level);
        EXPECT_GT(l0_error_count(), errors) << int(fold_level);
        EXPECT_TRUE(said("fact")) << out.str();
    }
}

TEST_F(Level0Parse, EmptyTextIsAnEmptyStudy)
{
    PARSE_PARAM context(0);
    ASSERT_TRUE(parse_text(context, "", true));
    EXPECT_EQ(parse_result, 0u);
    EXPECT_EQ(context.groups.nb(), 2u); // the standard groups only
    const std::string rules = dir.file("empty.rir");
    ASSERT_TRUE(compile_tlm0_model(context, rules.c_str()));
    TLM_RUNTIME_MODEL model;
    ASSERT_TRUE(tlm_load_rules_file(model, rules.c_str())) << model.load_failure();
    EXPECT_EQ(model.objects.size(), 0u);
    // The default set is written even when no rule uses it. Its members are group numbers, which
    // still count from 1 in the runtime model.
    ASSERT_EQ(model.group_sets.size(), 1u);
    EXPECT_EQ(model.group_sets[0], (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(out.str(), "");
}

TEST_F(Level0Parse, CompiledFileOfATextLoadsAndEvaluates)
{
    const std::string rules = dir.file("model.rir");
    // Compiling must replace the whole file. If the new content were laid over this one, the old
    // tail would remain and the check of the file size below would fail.
    std::ofstream(rules) << "an older file, longer than the header of a rules file ..."
                         << std::string(400, 'x');
    const uint32_t errors = l0_error_count();
    {
        // The context is destroyed at the end of this block, so everything checked later comes
        // from the file alone.
        PARSE_PARAM context(0);
        ASSERT_TRUE(parse_tlm0_file(context, data("pompe_fr.tk").c_str())) << out.str();
        ASSERT_TRUE(compile_tlm0_model(context, rules.c_str())) << out.str();
    }
    EXPECT_EQ(l0_error_count(), errors);

    // The header describes exactly the sections written.
    const std::vector<uint8_t> bytes = l0test::read_bytes(rules);
    // Puts four bytes together, lowest first. The last one is made unsigned before the shift,
    // since shifting an int by 24 could run into its sign bit.
    auto word = [&](size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
               static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    // From byte 16 the header holds pairs of words, a position and a size, eight bytes per
    // section. Sections 0 to 13 take 14 * 8 = 112 bytes, so the header ends at 128, where the
    // first section starts.
    EXPECT_EQ(word(16), 128u);
    EXPECT_EQ(word(20), 0u);
    EXPECT_EQ(word(16 + 8 * 4) | word(20 + 8 * 4), 0u);   // session table
    EXPECT_EQ(word(16 + 8 * 12) | word(20 + 8 * 12), 0u); // target records
    EXPECT_EQ(word(20 + 8 * 5), 4u);                      // an empty extra table
    // The last section must end exactly at the end of the file, with nothing of the older content
    // after it.
    EXPECT_EQ(word(16 + 8 * 13) + word(20 + 8 * 13), bytes.size());

    TLM_RUNTIME_MODEL model;
    ASSERT_TRUE(tlm_load_rules_file(model, rules.c_str())) << model.load_failure();
    ASSERT_EQ(model.objects.size(), 3u);
    ASSERT_EQ(model.occur_rules.size(), 2u);
    EXPECT_EQ(model.occur_rules[0].law, 2u);
    ASSERT_EQ(model.objects[1].interfaces.size(), 1u);
    EXPECT_EQ(model.objects[1].interfaces[0].objects[0], 3u);
    // The steps are done by hand here: the loaded expressions are put in place and the values laid
    // out, without the call to initialise() that the test of deep expressions makes.
    model.expressions = model.loaded;
    model.layout_values();
    ATTR_VALUES state(model.initial_values);

    // The failure's actions, then the resolution of 2 q = 5 - 3.
    const TLM_TRANSITION& rupture = model.occur_rules[0].transitions[0];
    // Both lists of actions are applied to the same state, one after the other. This first one
    // sets the state of the pump to panne and its effect to true.
    ASSERT_TRUE(TLM_AFFECTATION_TAB::apply_list(rupture.affectations, model.affectations, state));
    TLM_VALUE v;
    state.attribute_value(v, model.objects[1].attributes[0]);
    EXPECT_STREQ(model.names.text(v.symbol), "panne");
    state.attribute_value(v, model.objects[1].attributes[3]);
    EXPECT_TRUE(v.boolean);
    const TLM_INTER_RULE& resoudre = model.inter_rules[0];
    ASSERT_TRUE(TLM_AFFECTATION_TAB::apply_list(resoudre.then_list, model.affectations, state));
    state.attribute_value(v, model.objects[1].attributes[1]);
    // 2 q = 5 - 3 gives q = 2 / 2 = 1, found by the action that solves the system and not by a
    // plain assignment.
    EXPECT_DOUBLE_EQ(v.real, 1.0);
    // mu = lambda * 100 reads the constant of GLOBAL.
    state.attribute_value(v, model.objects[0].attributes[1]);
    EXPECT_DOUBLE_EQ(v.real, 0.1);
    // Checked once more at the end, so that loading and evaluating are covered as well as
    // compiling.
    EXPECT_EQ(l0_error_count(), errors);
}

} // namespace
