// ZSTRING: ownership, appends (including from its own text), comparison and
// the in-place edits.
#include "support/text/zstring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Zstring, NullIsEmptyAndCopiesAreDeep)
{
    ZSTRING empty(nullptr);
    EXPECT_EQ(empty.text(), nullptr);
    EXPECT_TRUE(empty == ZSTRING(""));
    EXPECT_TRUE(empty != ZSTRING("a"));

    ZSTRING a("abc");
    ZSTRING b(a);
    EXPECT_NE(a.text(), b.text());
    b.append("d");
    EXPECT_STREQ(a.text(), "abc");
    EXPECT_STREQ(b.text(), "abcd");
    a.assign(a);
    EXPECT_STREQ(a.text(), "abc");
    a.assign(a.text() + 1); // a part of its own text
    EXPECT_STREQ(a.text(), "bc");
    a.assign(static_cast<const char*>(nullptr));
    EXPECT_EQ(a.text(), nullptr);
    EXPECT_STREQ(ZSTRING(int32_t(-42)).text(), "-42");
}

TEST(Zstring, AppendsChain)
{
    ZSTRING s;
    s.append('x');
    s.append(int32_t(12));
    (s += "-") += ZSTRING("y");
    EXPECT_STREQ(s.text(), "x12-y");
    s.append(s.text()); // its own text, while the buffer grows
    EXPECT_STREQ(s.text(), "x12-yx12-y");
    s += s;
    EXPECT_EQ(s.length(), 20u);
}

TEST(Zstring, InPlaceEdits)
{
    ZSTRING s("A/B/Cd");
    s.replace_char('/', '\\');
    EXPECT_STREQ(s.text(), "A\\B\\Cd");
    s.to_lower();
    EXPECT_STREQ(s.text(), "a\\b\\cd");
    s.truncate(10);
    EXPECT_STREQ(s.text(), "a\\b\\cd");
    s.truncate(3);
    EXPECT_STREQ(s.text(), "a\\b");
    s.overwrite("xy");
    EXPECT_STREQ(s.text(), "xy");
    s.overwrite("longer text"); // grows rather than overflowing
    EXPECT_STREQ(s.text(), "longer text");
}

} // namespace
