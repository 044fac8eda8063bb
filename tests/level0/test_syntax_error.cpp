// The text of a syntax error: plain for the level-0 grammar, with the
// expected symbols for the grammar that asks for them.
#include "level0/scan/syntax_error.h"

#include <gtest/gtest.h>

TEST(SyntaxErrorText, PlainOrWithUpToFourExpectedSymbols)
{
    const char* names[] = {"ID", "\"<--\"", "FIN", "\""};
    struct Case {
        bool expecting;
        int count;
        const char* text;
    } cases[] = {
        {false, 0, "parse error"},
        {false, 1, "parse error"}, // the level-0 form never lists
        {false, 4, "parse error"},
        {true, 0, "parse error"},
        {true, 1, "parse error, expecting `ID'"},
        {true, 2, "parse error, expecting `ID' or `<--'"},
        {true, 4, "parse error, expecting `ID' or `<--' or `FIN' or `\"'"},
        {true, 5, "parse error"}, // too many to list
    };
    for (const Case& c : cases)
        EXPECT_EQ(syntax_error_text(c.expecting, c.count, names), c.text) << c.expecting << " " << c.count;
    EXPECT_EQ(syntax_error_text(true, 2, nullptr), "parse error");
    EXPECT_EQ(syntax_error_text(false), "parse error");
}
