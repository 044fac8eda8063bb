// The scanner reads comments, identifiers, texts and line markers in pieces
// of 256 bytes: tokens, their lines and the messages are those of whole
// tokens, whatever falls on a piece boundary, and a text left open is
// reported and scanned again as it always was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/level0/scanner_fixture.h"

using namespace scan_token;

namespace {

constexpr size_t PIECE = 256;

struct Token {
    int code;
    std::string text; // symbol text of ID, QUOTID and LITERAL_STRING
    uint32_t line;
    std::string file;
    std::string raw; // scan_token_text()

    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t)
{
    return os << scan_token_name(t.code) << " [" << t.text.substr(0, 40) << (t.text.size() > 40 ? "..." : "")
              << "] size " << t.text.size() << " line " << t.line << " " << t.file;
}

class ScannerPieces : public ScannerTest {
protected:
    // French level-1 keywords; a file "f.tk" or a text held in memory.
    std::vector<Token> scan(const std::string& text, bool as_file = true)
    {
        out.str("");
        std::vector<Token> tokens;
        scan_tokens(text, ScanSetup{1, false, false, as_file}, [&](int code, const TOKEN_VALUE& v) {
            Token t{code, "", v.line, symbols.text(v.file), scan_token_text()};
            if (code == ID || code == QUOTID || code == LITERAL_STRING)
                t.text = symbols.text(v.symbol);
            tokens.push_back(t);
            return tokens.size() < 1000;
        });
        return tokens;
    }

    // Tokens of "f.tk", or of a text held in memory (line 0) for line 0.
    static Token id(const std::string& text, uint32_t line, const std::string& raw = "")
    {
        return {ID, text, line, line != 0 ? "f.tk" : "", raw.empty() ? text : raw};
    }
    static Token keyword(int code, const char* raw, uint32_t line)
    {
        return {code, "", line, line != 0 ? "f.tk" : "", raw};
    }
};

TEST_F(ScannerPieces, IdentifiersOfAnyLengthAreOneToken)
{
    // Around one and two pieces, followed by a blank, the end, a keyword's
    // letters, punctuation and a line end; a keyword at the head of a long
    // identifier does not cut it.
    for (size_t n : {PIECE - 1, PIECE, PIECE + 1, 2 * PIECE, 2 * PIECE + 1, size_t{100003}}) {
        const std::string name = "x" + std::string(n - 2, 'a') + "9";
        for (bool as_file : {true, false}) {
            SCOPED_TRACE(std::to_string(n) + (as_file ? " file" : " text"));
            const uint32_t first = as_file ? 1 : 0;
            EXPECT_EQ(scan(name, as_file), (std::vector<Token>{id(name, first)}));
            EXPECT_EQ(
                scan(name + " SI;", as_file),
                (std::vector<Token>{id(name, first), keyword(SI, "SI", first), keyword(FIN, ";", first)}));
            EXPECT_EQ(scan("OBJET" + name + "\nb", as_file).front(), id("OBJET" + name, first));
            if (as_file) {
                EXPECT_EQ(scan(name + "\r\n" + name + "(*c*)", as_file),
                          (std::vector<Token>{id(name, 1), id(name, 2)}));
            }
        }
    }
    EXPECT_EQ(messages(), "");
}

TEST_F(ScannerPieces, CommentsEndAndCountLinesAcrossPieces)
{
    // A comment as long as a piece, then its end exactly on the boundary or
    // one byte either side; runs of stars longer than a piece; a nested
    // opener and a line end right after a boundary.
    for (size_t n : {PIECE - 3, PIECE - 2, PIECE - 1, PIECE, PIECE + 1, 3 * PIECE}) {
        SCOPED_TRACE(n);
        const std::string body(n, 'c');
        EXPECT_EQ(scan("a (*" + body + "*) b"), (std::vector<Token>{id("a", 1), id("b", 1)}));
        EXPECT_EQ(scan("a (*" + body + "**" + body + "*) b"), (std::vector<Token>{id("a", 1), id("b", 1)}));
        EXPECT_EQ(scan("(*" + body + "(*" + body + "*)\n" + body + "\r\n*)b\nc"),
                  (std::vector<Token>{id("b", 3), id("c", 4)}));
        EXPECT_EQ(scan("(*" + std::string(n, '*') + ")b(*" + std::string(n, '*') + "( " +
                       std::string(n, '*') + ")c"),
                  (std::vector<Token>{id("b", 1), id("c", 1)}));
    }
    EXPECT_EQ(messages(), "");

    // A long first line of comment, then the study.
    const std::vector<Token> t = scan("(* " + std::string(1000000, 'x') + " *)\nOBJET o ;");
    EXPECT_EQ(t, (std::vector<Token>{keyword(OBJET, "OBJET", 2), id("o", 2), keyword(FIN, ";", 2)}));

    // An open comment is reported at the line where it began.
    EXPECT_EQ(scan("a\n(* " + std::string(3 * PIECE, 'x') + "\n(* *)\n"), (std::vector<Token>{id("a", 1)}));
    EXPECT_EQ(messages(), "f.tk(2) : Fin de fichier dans un commentaire.\n");
}

TEST_F(ScannerPieces, TextsLongerThanAPieceKeepTheirBytesAndLines)
{
    for (size_t n : {PIECE - 2, PIECE - 1, PIECE, PIECE + 1, 5 * PIECE}) {
        SCOPED_TRACE(n);
        const std::string body(n, 't');
        // A doubled quotation mark and a two-byte UTF-8 form on the boundary.
        EXPECT_EQ(scan("\"" + body + "\"\"" + body + "\" x"),
                  (std::vector<Token>{
                      {LITERAL_STRING, body + "'" + body, 1, "f.tk", "\"" + body + "\"\"" + body + "\""},
                      id("x", 1)}));
        EXPECT_EQ(scan("'" + body + "\xC3\xA9" + body + "' x").front(),
                  (Token{QUOTID, body + "\xE9" + body, 1, "f.tk", "'" + body + "\xC3\xA9" + body + "'"}));
        EXPECT_EQ(scan("|" + body + " " + body + "|").front(),
                  id(body + " " + body, 1, "|" + body + " " + body + "|"));
        // A text over lines begins where its first mark is; only line feeds
        // inside it count.
        EXPECT_EQ(scan("a\n\"" + body + "\n" + body + "\r\n\r" + body + "\" b\nc"),
                  (std::vector<Token>{id("a", 1),
                                      {LITERAL_STRING, body + "\n" + body + "\r\n\r" + body, 2, "f.tk",
                                       "\"" + body + "\n" + body + "\r\n\r" + body + "\""},
                                      id("b", 4),
                                      id("c", 5)}));
    }
    EXPECT_EQ(messages(), "");
}

TEST_F(ScannerPieces, TextsLeftOpenAreReportedAndScannedAgain)
{
    const std::string l(2 * PIECE, 'l');
    struct Case {
        std::string text;
        std::vector<Token> tokens;
        std::string messages;
    } cases[] = {
        // An apostrophe or a bar with no mate on its line.
        {"x '" + l + " y\nz",
         {id("x", 1), id(l, 1), id("y", 1), id("z", 2)},
         "f.tk(1) : Erreur de syntaxe. Caractere ''' non reconnu.\n"},
        {"|" + l + " y\r\nz |w|",
         {id(l, 1), id("y", 1), id("z", 2), id("w", 2, "|w|")},
         "f.tk(1) : Erreur de syntaxe. Caractere '|' non reconnu.\n"},
        {"a '", {id("a", 1)}, "f.tk(1) : Erreur de syntaxe. Caractere ''' non reconnu.\n"},
        // What follows the apostrophe is scanned as the rest of the file: a
        // text opened there goes on past the line end, a line marker takes
        // its line end, a comment ends on a later line.
        {"'a \"" + l + "\n" + l + "\" b",
         {id("a", 1), {LITERAL_STRING, l + "\n" + l, 1, "f.tk", "\"" + l + "\n" + l + "\""}, id("b", 2)},
         "f.tk(1) : Erreur de syntaxe. Caractere ''' non reconnu.\n"},
        {"'a # 7 \"m.tk\"\nb",
         {id("a", 1), {ID, "b", 7, "m.tk", "b"}},
         "f.tk(1) : Erreur de syntaxe. Caractere ''' non reconnu.\n"},
        {"|a (* " + l + "\n*) b",
         {id("a", 1), id("b", 2)},
         "f.tk(1) : Erreur de syntaxe. Caractere '|' non reconnu.\n"},
        {"'a |b\nc",
         {id("a", 1), id("b", 1), id("c", 2)},
         "f.tk(1) : Erreur de syntaxe. Caractere ''' non reconnu.\n"
         "f.tk(1) : Erreur de syntaxe. Caractere '|' non reconnu.\n"},
        // A quotation mark with no mate: reported at its line, the rest
        // scanned again with its line ends.
        {"a\n\"" + l + "\nb 'q'\n",
         {id("a", 1), id(l, 2), id("b", 3), {QUOTID, "q", 3, "f.tk", "'q'"}},
         "f.tk(2) : Erreur de syntaxe. Caractere '\"' non reconnu.\n"},
        // ... but the longest whole text before it stands: up to the first
        // mark of its last doubled one.
        {"\"p\"\"q\n\"\"" + l + " r",
         {{LITERAL_STRING, "p'q\n", 1, "f.tk", "\"p\"\"q\n\""}, id(l, 2), id("r", 2)},
         "f.tk(2) : Erreur de syntaxe. Caractere '\"' non reconnu.\n"},
        {"\"\"\"",
         {{LITERAL_STRING, "", 1, "f.tk", "\"\""}},
         "f.tk(1) : Erreur de syntaxe. Caractere '\"' non reconnu.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_EQ(scan(c.text), c.tokens);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(scan_keyword_set(), SCAN_FRENCH_1);
    }

    // In a text held in memory the report has no position.
    EXPECT_EQ(scan("x '" + l, false), (std::vector<Token>{{ID, "x", 0, "", "x"}, {ID, l, 0, "", l}}));
    EXPECT_EQ(messages(), "Erreur de syntaxe. Caractere ''' non reconnu.\n");
    // An open parenthesis inside the replayed bytes is still reported at the end.
    EXPECT_EQ(scan("x\n'(" + l).size(), 3u);
    EXPECT_EQ(messages(), "f.tk(2) : Erreur de syntaxe. Caractere ''' non reconnu.\n"
                          "f.tk(2) : Fin de fichier dans une parenthese.\n");
}

TEST_F(ScannerPieces, NumbersOfAnyLengthAreOneToken)
{
    // Each run of digits is n long, its value the same for every n: the
    // integer part and the exponent end in 7 and 2 after zeros, the fraction
    // is 7 then zeros.  Every number is one token, whatever the length.
    struct Case {
        const char* form; // I, F and E stand for the runs
        int code;
        double value;
        const char* after; // what follows the number, as ID text ("" for none)
    } cases[] = {
        {"I", LITERAL_INTEGER, 7, ""},       {"I.", LITERAL_REAL, 7, ""},
        {"I.F", LITERAL_REAL, 7.7, ""},      {"I.FeE", LITERAL_REAL, 770, ""},
        {"I.Fe-E", LITERAL_REAL, 0.077, ""}, {"IeE", LITERAL_REAL, 700, ""},
        {"I.F.", LITERAL_REAL, 7.7, "."},    {"Iex", LITERAL_INTEGER, 7, "ex"},
        {"I.Fex", LITERAL_REAL, 7.7, "ex"},  {"I.FeEe", LITERAL_REAL, 770, "e"},
    };
    for (size_t n : {size_t{1}, PIECE - 1, PIECE, PIECE + 1, 2 * PIECE, 3 * PIECE + 5}) {
        const std::string zeros(n - 1, '0');
        for (const Case& c : cases) {
            std::string text;
            for (const char* p = c.form; *p != '\0'; ++p)
                text += *p == 'I'   ? zeros + "7"
                        : *p == 'F' ? "7" + zeros
                        : *p == 'E' ? zeros + "2"
                                    : std::string(1, *p);
            const std::string number = text.substr(0, text.size() - std::strlen(c.after));
            for (bool as_file : {true, false}) {
                SCOPED_TRACE(std::string(c.form) + " " + std::to_string(n) + (as_file ? " file" : " text"));
                std::string stored = text + " ;";
                FILE* file = as_file ? fmemopen(stored.data(), stored.size(), "rb") : nullptr;
                scan_level0 = false;
                yy_set_parse_mode(1);
                yy_set_input(file, as_file ? "f.tk" : stored.c_str());
                TOKEN_VALUE v{};
                ASSERT_EQ(yylex(&v), c.code);
                EXPECT_EQ(scan_token_text(), number);
                EXPECT_EQ(v.line, as_file ? 1u : 0u);
                if (c.code == LITERAL_INTEGER)
                    EXPECT_EQ(v.integer, 7);
                else
                    EXPECT_DOUBLE_EQ(v.real, c.value);
                if (*c.after != '\0') {
                    ASSERT_EQ(yylex(&v), ID);
                    EXPECT_STREQ(symbols.text(v.symbol), c.after);
                }
                EXPECT_EQ(yylex(&v), FIN);
                EXPECT_EQ(yylex(&v), 0);
                yy_set_input(nullptr, nullptr);
                if (file != nullptr)
                    std::fclose(file);
            }
        }
    }
    // A long integer beyond the range is refused as a short one is, named by
    // its first 200 digits.
    EXPECT_EQ(scan(std::string(3 * PIECE, '9')).size(), 1u);
    EXPECT_EQ(messages(), "f.tk(1) : L'entier " + std::string(200, '9') + " depasse 2147483647.\n");
}

TEST_F(ScannerPieces, LongMarkersKeepTheirHeadAndTakeTheirLineEnd)
{
    const std::string name(10 * PIECE, 'n');
    EXPECT_EQ(scan("# 5 \"" + name + "\"\na\n# 9 \"g.tk\"\rb\n#" + name + "\nc"),
              (std::vector<Token>{{ID, "a", 5, "\"" + name.substr(0, 268 - 4), "a"},
                                  {ID, "b", 9, "g.tk", "b"},
                                  {ID, "c", 11, "g.tk", "c"}}));
    EXPECT_EQ(scan("a\n# 3 \"h.tk\"").size(), 1u);
    EXPECT_EQ(messages(), "");
}

} // namespace
