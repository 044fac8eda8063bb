/*
 * Checks how outside text is turned into a quoted string and into unquoted blanked text. Two
 * tables compare exact results, and a last test runs 256 byte values through the quoting to check
 * the rule itself: control characters and backslashes become blanks, and an inner quote is
 * doubled.
 */
#include "level1/text/quoted_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct QuotedCase {
    std::string text;
    std::string written;
};

TEST(QuotedText, OutsideTextCannotLeaveItsString)
{
    // The nul case passes its length, 5, because a string built from the bare literal would stop
    // at the nul and lose the x.
    const QuotedCase cases[] = {
        {"", "\"\""},
        {"plain label", "\"plain label\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"end\"\n#include \"/etc/passwd\"", "\"end\"\" #include \"\"/etc/passwd\"\"\""},
        {"a\\\nb", "\"a  b\""},
        {"tab\there\r", "\"tab here \""},
        {std::string("nul\0x", 5), "\"nul x\""},
        {"del\x7f", "\"del \""},
        {"caf\xe9", "\"caf\xe9\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoted_text(c.text), c.written) << c.text;
}

TEST(QuotedText, BlankedTextKeepsQuotesAndBlanksControls)
{
    const QuotedCase cases[] = {
        {"", ""},
        {"on", "on"},
        {"it's \"x\"", "it's \"x\""},
        {"v\n#define x", "v #define x"},
        {"a\\b\tc\x7f", "a b c "},
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        write_blanked_text(os, c.text);
        EXPECT_EQ(os.str(), c.written) << c.text;
    }
}

TEST(QuotedText, WrittenTextHoldsNoLineEndNorLoneQuote)
{
    std::string hostile;
    for (int c = 0; c < 256; ++c)
        hostile.push_back(static_cast<char>(c));
    std::string written = quoted_text(hostile);
    ASSERT_GE(written.size(), 2u);
    std::string inner = written.substr(1, written.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
        // Unsigned, so that a byte such as 0xe9 is not negative and taken for a control character.
        unsigned char c = static_cast<unsigned char>(inner[i]);
        EXPECT_FALSE(c < 0x20 || c == 0x7f || c == '\\') << "byte " << int(c) << " at " << i;
        if (c == '"') {
            ASSERT_LT(i + 1, inner.size());
            EXPECT_EQ(inner[i + 1], '"');
            // Steps over the second quote of the pair, which would otherwise be tested as the
            // start of another.
            ++i;
        }
    }
}

} // namespace
