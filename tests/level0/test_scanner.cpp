// The scanner: keyword sets, literals and texts, language detection, action
// words, comments, line markers, text input, reports and fatal errors.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/messages/message_names.h"
#include "tests/level0/scanner_fixture.h"

using namespace scan_token;

namespace {

// One scanned token with its names turned into text, so a test can compare it after the scanner
// has moved on and reused its value record.
struct Token {
    int code;
    std::string text; // symbol text for ID, QUOTID, LITERAL_STRING
    uint32_t line;
    std::string file;
    int32_t integer;
    double real;
};

class Scanner : public ScannerTest {
protected:
    // Scans the whole text and returns its tokens. The end code is not among them, so an input
    // without tokens gives an empty vector.
    std::vector<Token> scan(const std::string& text, const ScanSetup& setup = ScanSetup())
    {
        std::vector<Token> tokens;
        scan_tokens(text, setup, [&](int code, const TOKEN_VALUE& v) {
            Token t{code, "", v.line, symbols.text(v.file), v.integer, v.real};
            // For other tokens the symbol field may still hold the name of an earlier token, as
            // TokenValueKeepsFieldsThatTheTokenDoesNotSet shows, so text stays empty for them.
            if (code == ID || code == QUOTID || code == LITERAL_STRING)
                t.text = symbols.text(v.symbol);
            tokens.push_back(t);
            // Returning false stops the scan: a scanner that never reached the end would otherwise
            // fill the memory.
            return tokens.size() <= 100000;
        });
        return tokens;
    }

    std::vector<int> codes(const std::string& text, const ScanSetup& setup = ScanSetup())
    {
        std::vector<int> out;
        for (const Token& t : scan(text, setup))
            out.push_back(t.code);
        return out;
    }
};

// The fields are the language (1 French, 2 English, 0 not yet known), level-0 text, action
// keywords allowed, and input read as a file.
ScanSetup french0() { return ScanSetup{1, true, false, false}; }
ScanSetup english0() { return ScanSetup{2, true, false, false}; }
ScanSetup french1() { return ScanSetup{1, false, false, false}; }
ScanSetup english1() { return ScanSetup{2, false, false, false}; }
ScanSetup any_language() { return ScanSetup{0, false, false, false}; }
// File input accepts comments and line markers and puts "f.tk" with the line in its reports; plain
// text input does none of this.
ScanSetup with_file(ScanSetup s)
{
    s.as_file = true;
    return s;
}

// The same word is a keyword or an identifier depending on language, level and action state. Token
// codes keep one name for both languages, so IF in English text is expected as SI.
TEST_F(Scanner, KeywordSetsDecideBetweenKeywordAndIdentifier)
{
    struct Case {
        const char* name;
        ScanSetup setup;
        const char* prefix; // words scanned first (the action word)
        const char* word;
        int expected;
    };
    // Allowing actions is not enough: the action set comes into force after ALORS or THEN, which
    // is why these rows have a prefix.
    const ScanSetup french_actions{1, false, true, false};
    const ScanSetup english_actions{2, false, true, false};
    // The rows come in opposed pairs. DATE_COURANTE is a keyword in plain French text and an
    // identifier after ALORS, while ARRET goes the other way; POUR_TOUT stays a keyword after
    // ALORS.
    const Case cases[] = {
        {"SI in FRENCH_0", french0(), "", "SI", SI},
        {"SI in FRENCH_1", french1(), "", "SI", SI},
        {"SI in ANY_LANGUAGE", any_language(), "", "SI", SI},
        {"SI in ENGLISH_0", english0(), "", "SI", ID},
        {"SI in ENGLISH_1", english1(), "", "SI", ID},
        {"IF in ENGLISH_0", english0(), "", "IF", SI},
        {"IF in FRENCH_1", french1(), "", "IF", ID},
        {"SIX", french0(), "", "SIX", ID},
        {"SI_X", any_language(), "", "SI_X", ID},
        {"lower case", french1(), "", "si", ID},
        {"SOIT in FRENCH_0", french0(), "", "SOIT", ID},
        {"SOIT in FRENCH_1", french1(), "", "SOIT", SOIT},
        {"UN in FRENCH_0", french0(), "", "UN", ID},
        {"UNE in FRENCH_1", french1(), "", "UNE", UN},
        {"A in ENGLISH_1", english1(), "", "A", UN},
        {"AN in ENGLISH_1", english1(), "", "AN", UN},
        {"A in ENGLISH_0", english0(), "", "A", ID},
        {"history in FRENCH_0", french0(), "", "DATE_COURANTE", DATE_COURANTE},
        {"history in FRENCH_ACTIONS", french_actions, "ALORS ", "DATE_COURANTE", ID},
        {"history in ENGLISH_ACTIONS", english_actions, "THEN ", "STATE_TIME", ID},
        {"ARRET in FRENCH_ACTIONS", french_actions, "ALORS ", "ARRET", ARRET},
        {"ARRET in FRENCH_1", french1(), "", "ARRET", ID},
        {"ARRET in ANY_LANGUAGE", any_language(), "", "ARRET", ID},
        {"STOP_ERROR in ENGLISH_ACTIONS", english_actions, "THEN ", "STOP_ERROR", ARRET_ERREUR},
        {"level-1 words stay in FRENCH_ACTIONS", french_actions, "ALORS ", "POUR_TOUT", POURTOUT},
        {"common word", english0(), "", "MAXIMUM", MAXIMUM},
        {"two spellings", french0(), "", "EST_UNE", ESTUN},
        {"IS_AN", english1(), "", "IS_AN", ESTUN},
        {"TEL_QUE", french1(), "", "TEL_QUE", TQ},
        {"level-1 word in level-0 text", english0(), "", "FOR_ALL", ID},
        {"both languages in ANY_LANGUAGE", any_language(), "", "FOR_ALL", POURTOUT},
    };
    for (const Case& c : cases) {
        std::vector<int> got = codes(std::string(c.prefix) + c.word, c.setup);
        // Stops here on an empty result, since back() on an empty vector is undefined.
        ASSERT_FALSE(got.empty()) << c.name;
        // The last token is the word under test; the prefix, if there is one, comes before it.
        EXPECT_EQ(got.back(), c.expected) << c.name;
    }
}

TEST_F(Scanner, NumbersAndPunctuationFollowTheLongestMatch)
{
    const std::vector<Token> t = scan(
        ".5 1. 1.5.3 1e 1e+5 1.E5 0x10 12abc 99999999999 <>= <- : ?x ** *** ?= :: <-- >= <= %", french0());
    // Some inputs split in two: "1e" has no exponent digits and gives 1 and e, "<>=" gives NE and
    // EQ, "<-" gives LT and MOINS, "***" gives PUISSANCE and FOIS. The lone colon gives no token
    // at all, so nothing stands for it between MOINS and POINTINT.
    const std::vector<int> expected = {ID,
                                       LITERAL_REAL,
                                       LITERAL_REAL,
                                       ID,
                                       LITERAL_INTEGER,
                                       ID,
                                       LITERAL_REAL,
                                       LITERAL_REAL,
                                       LITERAL_INTEGER,
                                       ID,
                                       LITERAL_INTEGER,
                                       ID,
                                       LITERAL_INTEGER,
                                       NE,
                                       EQ,
                                       LT,
                                       MOINS,
                                       POINTINT,
                                       ID,
                                       PUISSANCE,
                                       PUISSANCE,
                                       FOIS,
                                       EXPR_COND,
                                       CONTEXT,
                                       ASSIGN,
                                       GE,
                                       LE,
                                       MODULO};
    // The codes are taken from the tokens already scanned; a second scan would report the two
    // faults again.
    std::vector<int> got;
    for (const Token& k : t)
        got.push_back(k.code);
    EXPECT_EQ(got, expected);
    ASSERT_EQ(t.size(), expected.size());
    // A real needs a digit before its point, so ".5" is an identifier, and "1.5.3" is the real 1.5
    // followed by the identifier ".3".
    EXPECT_EQ(t[0].text, ".5");
    EXPECT_EQ(t[1].real, 1.0);
    EXPECT_EQ(t[2].real, 1.5);
    EXPECT_EQ(t[3].text, ".3");
    EXPECT_EQ(t[4].integer, 1);
    EXPECT_EQ(t[5].text, "e");
    EXPECT_EQ(t[6].real, 1e5);
    EXPECT_EQ(t[7].real, 1e5);
    // There are no hexadecimal numbers: "0x10" is the integer 0 and the identifier x10.
    EXPECT_EQ(t[8].integer, 0);
    EXPECT_EQ(t[9].text, "x10");
    EXPECT_EQ(t[10].integer, 12);
    EXPECT_EQ(t[11].text, "abc");
    EXPECT_EQ(t[12].integer, 0); // beyond the range: refused, not clamped
    // The integer and the lone colon are reported, and the scan goes on.
    const std::string said = messages();
    EXPECT_NE(said.find("L'entier 99999999999 depasse 2147483647."), std::string::npos) << said;
    EXPECT_NE(said.find("Caractere ':' non reconnu"), std::string::npos) << said;
    EXPECT_EQ(scan_error, 1);
}

TEST_F(Scanner, QuotedTextsAndBarIdentifiers)
{
    // 'a''b' is two apostrophe texts; "a""b" holds an apostrophe; a bar
    // identifier keeps its blank; e acute in UTF-8 becomes one Latin-1 byte,
    // a three-byte form and a two-byte form beyond Latin-1 are copied as
    // they stand.
    const std::vector<Token> t = scan(
        "'a''b' \"a\"\"b\" |a b| '\xC3\xA9t\xC3\xA9' \"\xE2\x82\xAC\" '' x '\xC4\x80\xC2\xA0'", french1());
    // Nine tokens, because the first quoted group counts as two and the empty text counts as one.
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[0].code, QUOTID);
    EXPECT_EQ(t[0].text, "a");
    EXPECT_EQ(t[1].code, QUOTID);
    EXPECT_EQ(t[1].text, "b");
    EXPECT_EQ(t[2].code, LITERAL_STRING);
    EXPECT_EQ(t[2].text, "a'b");
    EXPECT_EQ(t[3].code, ID);
    EXPECT_EQ(t[3].text, "a b");
    // The bytes C3 A9 stand for U+00E9, which fits in one byte and becomes E9.
    EXPECT_EQ(t[4].text, "\xE9t\xE9");
    EXPECT_EQ(t[5].text, "\xE2\x82\xAC");
    EXPECT_EQ(t[6].code, QUOTID);
    // Two apostrophes side by side make an empty text, which is still a token and not an escaped
    // apostrophe.
    EXPECT_EQ(t[6].text, "");
    // The two forms meet in one text: C4 80 is U+0100, just past Latin-1, and stays; C2 A0 is
    // U+00A0 and shrinks to A0.
    EXPECT_EQ(t[8].text, "\xC4\x80\xA0");
    EXPECT_EQ(messages(), "");
}

TEST_F(Scanner, StringsSpanLinesAndTokensCarryTheirLine)
{
    const std::vector<Token> t = scan("a\n\"one\ntwo\r\nthree\" b\r\nc\rd", with_file(french1()));
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].line, 1u);
    EXPECT_EQ(t[1].code, LITERAL_STRING);
    EXPECT_EQ(t[1].line, 2u); // the line where the text begins
    // Line ends inside a text are kept as written, with the carriage return.
    EXPECT_EQ(t[1].text, "one\ntwo\r\nthree");
    EXPECT_EQ(t[2].line, 4u);
    EXPECT_EQ(t[3].line, 5u);
    EXPECT_EQ(t[4].line, 6u); // a lone carriage return ends a line
    EXPECT_EQ(t[4].file, "f.tk");
}

// Calls the scanner directly, as a parser would. It writes into the caller's record just what the
// token carries, so values from earlier tokens stay there and must not be taken for those of the
// current one.
TEST_F(Scanner, TokenValueKeepsFieldsThatTheTokenDoesNotSet)
{
    scan_level0 = true;
    yy_set_parse_mode(1);
    yy_set_input(nullptr, "x + 7 ;");
    TOKEN_VALUE v{};
    ASSERT_EQ(yylex(&v), ID);
    const uint32_t x = v.symbol;
    ASSERT_EQ(yylex(&v), PLUS);
    EXPECT_EQ(v.symbol, x);
    // The form with two arguments fills its second one; the first may be null.
    ASSERT_EQ(yylex(nullptr, &v), LITERAL_INTEGER);
    EXPECT_EQ(v.integer, 7);
    EXPECT_EQ(v.symbol, x);
    // Text input sets neither file nor line, so both keep the zeros the record started with.
    EXPECT_EQ(v.file, 0u);
    EXPECT_EQ(v.line, 0u);
    EXPECT_STREQ(yytext, "7");
}

TEST_F(Scanner, FirstItemKeywordFixesTheLanguage)
{
    uint32_t word = 0;
    // The scanner stores the detected language through this pointer when the word is still zero.
    scan_language_word = &word;
    // OBJET is a keyword of French alone, so it settles the language for the rest of the input: SI
    // stays a keyword, while CLASS and IF become identifiers.
    const std::vector<Token> t = scan("OBJET o CLASS SI IF", any_language());
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].code, OBJET);
    EXPECT_EQ(t[2].code, ID); // English words are identifiers from now on
    EXPECT_EQ(t[3].code, SI);
    EXPECT_EQ(t[4].code, ID);
    EXPECT_EQ(yy_parse_mode(), 1);
    EXPECT_EQ(word, 1u);
    EXPECT_EQ(display.language, 1u);
    EXPECT_EQ(scan_keyword_set(), SCAN_FRENCH_1);

    // A language word already set is kept; level-0 text goes to ENGLISH_0.
    display.language = 1;
    word = 1;
    // STEPS_ORDER settles on English, and the keyword set follows the text. The word and the
    // display language were set to 1 beforehand and must stay there, so the two can differ from
    // the language being scanned.
    const std::vector<Token> e = scan("STEPS_ORDER GIVEN TYPE", ScanSetup{0, true, false, false});
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].code, ORDREETAPES);
    EXPECT_EQ(e[1].code, ID);
    EXPECT_EQ(e[2].code, ID);
    EXPECT_EQ(yy_parse_mode(), 2);
    EXPECT_EQ(word, 1u);
    EXPECT_EQ(display.language, 1u);
    EXPECT_EQ(scan_keyword_set(), SCAN_ENGLISH_0);

    // Outside ANY_LANGUAGE the same words change nothing.
    const std::vector<int> f = codes("OBJECT CLASS", french0());
    EXPECT_EQ(f, (std::vector<int>{ID, ID}));
    EXPECT_EQ(yy_parse_mode(), 1);
}

// Action keywords need both the permission of the setup and the action word in the right language.
// Each of the last two calls lacks one of these.
TEST_F(Scanner, ActionWordsEnableTheActionKeywords)
{
    EXPECT_EQ(codes("THEN BUILD IN", ScanSetup{0, false, true, false}),
              (std::vector<int>{ALORS, CONSTRUIRE, DANS}));
    EXPECT_EQ(yy_parse_mode(), 0); // the language is not changed
    EXPECT_EQ(codes("ALORS DETRUIRE", ScanSetup{1, true, true, false}), (std::vector<int>{ALORS, DETRUIRE}));
    // The setup is English, so ALORS is no action word: it does not switch the set, and DETRUIRE
    // stays an identifier too.
    EXPECT_EQ(codes("ALORS DETRUIRE", ScanSetup{2, true, true, false}), (std::vector<int>{ID, ID}));
    // THEN is a keyword here, but without the permission BUILD remains an identifier.
    EXPECT_EQ(codes("THEN BUILD", english1()), (std::vector<int>{ALORS, ID}));
}

TEST_F(Scanner, CommentsNestAndCountLines)
{
    const std::vector<Token> t = scan("a (* b (* c *) d *) e (* x ***) y\n(*\n\n*) z", with_file(french1()));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].text, "a");
    EXPECT_EQ(t[1].text, "e");
    EXPECT_EQ(t[2].text, "y");
    EXPECT_EQ(t[3].text, "z");
    EXPECT_EQ(t[3].line, 4u);
    EXPECT_EQ(scan_keyword_set(), SCAN_FRENCH_1); // restored after the comment
    EXPECT_EQ(messages(), "");

    // An unclosed comment reports the line on which it was opened.
    EXPECT_EQ(codes("a\nb\n(* open (* inner *)\n\n\n", with_file(french1())).size(), 2u);
    EXPECT_NE(messages().find("f.tk(3) : Fin de fichier dans un commentaire."), std::string::npos);
    EXPECT_EQ(scan_error, 1);
}

TEST_F(Scanner, LineMarkersSetTheLineAndTheFile)
{
    const std::vector<Token> t = scan("a\n# 12 \"base.tk\" 1 3\nb\nc\n"
                                      "# 1 \"<built-in>\"\r\nd\n"
                                      "# 7 plain.tk\re\n"
                                      "# 30 \"my file.tk\" 2\nf\n"
                                      "#pragma once\ng\n"
                                      "# 40\nh",
                                      with_file(french1()));
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[0].file, "f.tk");
    EXPECT_EQ(t[0].line, 1u);
    EXPECT_EQ(t[1].file, "base.tk");
    EXPECT_EQ(t[1].line, 12u);
    EXPECT_EQ(t[2].line, 13u);
    EXPECT_EQ(t[3].file, "<built-in>");
    EXPECT_EQ(t[3].line, 1u);
    EXPECT_EQ(t[4].file, "plain.tk"); // a name without quotes is kept whole
    EXPECT_EQ(t[4].line, 7u);
    EXPECT_EQ(t[5].file, "\"my"); // cut at the blank: one quote, kept
    EXPECT_EQ(t[5].line, 30u);
    EXPECT_EQ(t[6].file, "\"my"); // no number: line and file kept,
    EXPECT_EQ(t[6].line, 32u);    // the marker counts as a line
    EXPECT_EQ(t[7].file, "\"my"); // a number alone keeps the file
    EXPECT_EQ(t[7].line, 40u);
    EXPECT_EQ(messages(), "");
}

TEST_F(Scanner, LongMarkerAndLongTokenInFileInput)
{
    // A marker line is cut to what it keeps (here before the closing quote,
    // so the opening one stays); a token longer than the file buffer is read
    // whole.
    const std::string name(1000, 'n');
    // More than the file buffer holds, used once as an identifier and once between apostrophes,
    // since both must come through a refill whole.
    const std::string big(40000, 'x');
    const std::vector<Token> t =
        scan("# 5 \"" + name + "\"\n" + big + " '" + big + "' end", with_file(french1()));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].line, 5u);
    // The bounds are loose on purpose of the check: the name is cut somewhere between 200 and 268
    // characters, and the next line takes the actual length.
    EXPECT_LT(t[0].file.size(), 268u);
    EXPECT_GT(t[0].file.size(), 200u);
    // The opening quote plus as many letters as were kept, so the cut may shorten the name but not
    // alter it.
    EXPECT_EQ(t[0].file, "\"" + name.substr(0, t[0].file.size() - 1));
    EXPECT_EQ(t[0].text, big);
    EXPECT_EQ(t[1].text, big);
    EXPECT_EQ(t[2].text, "end");
}

TEST_F(Scanner, ByteOrderMarkIsSkippedAnywhere)
{
    // The mark gives no token but still separates: x and y on its two sides are two identifiers,
    // not one.
    EXPECT_EQ(codes("\xEF\xBB\xBFSI x\xEF\xBB\xBFy", french0()), (std::vector<int>{SI, ID, ID}));
    EXPECT_EQ(messages(), "");
}

TEST_F(Scanner, TextInputRefusesCommentsAndMarkers)
{
    // The opening of a comment is reported as an unknown "(" and ends the input, so c is not
    // scanned. Other unknown characters, such as the lone colon in the number test, let a text
    // scan go on.
    EXPECT_EQ(codes("a (* b *) c", french1()), (std::vector<int>{ID}));
    EXPECT_EQ(messages(), "Erreur de syntaxe. Caractere '(' non reconnu.\n");
    EXPECT_EQ(scan_error, 1);
    TOKEN_VALUE v{};
    EXPECT_EQ(yylex(&v), 0); // the input stays ended

    // messages() returns what was written since the last clearing, so it is emptied before each
    // new comparison.
    out.str("");
    EXPECT_EQ(codes("a # 3 \"x\"\nb", french1()), (std::vector<int>{ID}));
    EXPECT_EQ(messages(), "Erreur de syntaxe. Caractere '#' non reconnu.\n");

    out.str("");
    // These two debug comments are the exception in text input: they are accepted, give no token
    // and are not reported.
    EXPECT_EQ(codes("(*DEBUG_PARSER*) a (*DEBUG_SCANNER*)", french1()), (std::vector<int>{ID}));
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(scan_error, 0); // cleared by the new input
}

TEST_F(Scanner, UnbalancedParenthesesAreReportedAtTheEnd)
{
    // The check comes at the end of input, so the tokens are delivered as usual and the report
    // follows. Two opened and one closed leave a depth of 1.
    EXPECT_EQ(codes("((a)", french1()), (std::vector<int>{LPAR, LPAR, ID, RPAR}));
    EXPECT_EQ(messages(), "Fin de lecture dans une parenthese.\n");
    EXPECT_EQ(scan_parenthesis_depth(), 1);

    out.str("");
    codes("a\n(b\n(c)\n\n", with_file(french1()));
    EXPECT_EQ(messages(), "f.tk(2) : Fin de fichier dans une parenthese.\n");

    out.str("");
    // This sets the language of the reports; the text itself is still scanned as French.
    display.language = 2;
    // One closing parenthesis too many is reported with the same words as one too few.
    codes("a)", french1());
    EXPECT_EQ(messages(), "End of string in parenthesis\n");
}

TEST_F(Scanner, UnrecognisedBytesAreReportedOneByOne)
{
    display.language = 2;
    // Outside quotes an accented letter is not decoded: its two UTF-8 bytes are refused
    // separately, giving three reports with the one for "$". The scan goes on and still finds b.
    EXPECT_EQ(codes("a\n$ \xC3\xA9 b", with_file(french1())), (std::vector<int>{ID, ID}));
    EXPECT_EQ(messages(), "f.tk(2) : syntax error. The character '$' is not recognized.\n"
                          "f.tk(2) : syntax error. The character '\xC3' is not recognized.\n"
                          "f.tk(2) : syntax error. The character '\xA9' is not recognized.\n");
    EXPECT_EQ(scan_error, 1);
}

TEST_F(Scanner, NoInputGivesTheEndWithoutReading)
{
    yy_set_input(nullptr, nullptr);
    TOKEN_VALUE v{};
    // With neither file nor text, the first call already gives the end code 0.
    EXPECT_EQ(yylex(&v), 0);
    // The file buffer is reused by a second file and released by the reset.
    EXPECT_EQ(codes("x", with_file(french1())).size(), 1u);
    EXPECT_EQ(codes("y z", with_file(french1())).size(), 2u);
    EXPECT_EQ(codes("t", french1()).size(), 1u);
}

TEST_F(Scanner, KnowledgeBaseCatalogueHoldsItsOwnWords)
{
    EXPECT_STREQ(main_catalogue.record(msg::SCAN_syntax_error).texts[1],
                 "%s(%d) : Syntax error. The character '%c' is unknown.");
    EXPECT_STREQ(main_catalogue.record(msg::SCAN_eof_during_parenthesis_expr).texts[1],
                 "End of string during parenthesis");
}

// The same reports word as the catalogue they go to: the level-0 wording
// above, the knowledge-base wording in main_catalogue, in both languages.
TEST_F(Scanner, MainCatalogueReportsInItsOwnWording)
{
    std::ostringstream main_out;
    // The catalogue is a global that other tests use, so its stream and language are saved before
    // being changed.
    std::ostream* saved_stream = main_catalogue.stream;
    const uint32_t saved_language = main_catalogue.language();
    main_catalogue.stream = &main_out;
    scan_catalogue = &main_catalogue;
    // Two faults, an unknown character and an open parenthesis, each in file and in text input.
    // Run once per language, this gives the eight lines compared below, English first.
    const auto scan_faults = [&] {
        codes("a\n$", with_file(french1()));
        codes("$", french1());
        codes("a\n(b\n", with_file(french1()));
        codes("(a", french1());
    };
    main_catalogue.set_language(2);
    scan_faults();
    main_catalogue.set_language(1);
    scan_faults();
    main_catalogue.set_language(saved_language);
    main_catalogue.stream = saved_stream;
    EXPECT_EQ(main_out.str(), "f.tk(2) : Syntax error. The character '$' is unknown.\n"
                              "Syntax error. The character '$' is unknown.\n"
                              "f.tk(2) : end of file during parenthesis.\n"
                              "End of string during parenthesis\n"
                              "f.tk(2) : Erreur de syntaxe. Caractere '$' non reconnu.\n"
                              "Erreur de syntaxe. Caractere '$' non reconnu.\n"
                              "f.tk(2) : Fin de fichier dans une parenthese.\n"
                              "Fin de lecture dans une parenthese.\n");
    // Nothing may reach the level-0 stream while the reports go to the other catalogue.
    EXPECT_EQ(messages(), "");
}

TEST(ScannerDeathTest, ReadErrorEndsTheProcessWithCode2)
{
    // In this style the test program is started again for the child instead of only being forked,
    // which suits a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so its exit leaves the test program running. The text
    // is matched against what the child writes to standard error.
    EXPECT_EXIT(
        {
            FILE* dir = std::fopen("/", "r"); // reading a folder fails
            SYMBOL_TAB symbols;
            scan_symbols = &symbols;
            yy_set_input(dir, "folder");
            TOKEN_VALUE v{};
            yylex(&v);
        },
        ::testing::ExitedWithCode(2), "input in flex scanner failed");
}

TEST(ScannerTokens, NamesFollowTheCodes)
{
    EXPECT_STREQ(scan_token_name(LITERAL_INTEGER), "LITERAL_INTEGER");
    EXPECT_STREQ(scan_token_name(392), "UNARYMINUS");
    EXPECT_STREQ(scan_token_name(402), "DE");
    EXPECT_STREQ(scan_token_name(0), "END");
    // Codes without a name give null rather than a default text, so a caller has to check before
    // printing. Here 403 lies just past the last named code tested, 402.
    EXPECT_EQ(scan_token_name(403), nullptr);
    EXPECT_EQ(scan_token_name(257), nullptr);
}

} // namespace
