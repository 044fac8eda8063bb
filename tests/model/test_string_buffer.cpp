// Character buffer, String() conversions and the interface of external
// functions.
#include <gtest/gtest.h>

#include <string>

#include "model/arrays/array_buffers.h"
#include "model/messages/model_messages.h"
#include "model/strings/string_buffer.h"
#include "tests/model/model_test_support.h"
#include "tests/model/model_trap_fixture.h"

namespace {

// Each test runs its calls through the fixture's failure(), which hands back the text of the
// raised error, or an empty text when the call went through.
struct StringBufferTest : ModelTrapTest {};

TEST_F(StringBufferTest, ConversionsAsFormatted)
{
    struct Case {
        const char* got;
        const char* expected;
    };
    // Taken before the table is built, because filling the table makes the conversions. The texts
    // stay on the buffer together, so an early result must survive the later ones until the loop
    // compares it.
    char* mark = GetStringMark();
    // The third argument of StringOfReal counts significant digits: 3.14159 with width 8 and
    // precision 3 gives 3.14 after four blanks. For StringOfInteger it is a minimum digit count,
    // so 42 becomes 042 and is then padded to width 5. A flag of 1 pads on the right, 0 on the
    // left. StringOfRealFormat takes its format without the percent sign.
    const Case cases[] = {
        {StringOfReal(3.14159, 8, 3), "    3.14"},
        {StringOfRealJustified(3.14159, 1, 8, 3), "3.14    "},
        {StringOfRealJustified(3.14159, 0, 8, 3), "    3.14"},
        {StringOfRealDefault(1.0 / 3.0, 0, 0), "0.333333"},
        {StringOfInteger(42, 5, 3), "  042"},
        {StringOfIntegerJustified(-7, 1, 4), "-7  "},
        {StringOfIntegerJustified(-7, 0, 4), "  -7"},
        {StringOfBoolean(0, 0, 7), "  false"},
        {StringOfBoolean(1, 1, 6), "true  "},
        {StringOfRealFormat(2.5, "6.2f"), "  2.50"},
        {StringOfRealFormat(2.5, "-+10.3E"), "+2.500E+00"},
        {StringOfRealFormat(0.5, "a"), "0x1p-1"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.got, c.expected);
        EXPECT_GE(c.got, mark); // every result lives on the buffer
        EXPECT_LT(c.got, GetStringMark());
    }
}

TEST_F(StringBufferTest, LimitsRaiseTheConversionError)
{
    struct Case {
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*convert)();
        // Expected first line of the report, compared as exact text; rewording a checked condition
        // in the buffer code breaks these cases.
        const char* condition;
    } cases[] = {
        {[] { StringOfReal(1, 40, 3); }, "precision<40 && minwidth<40"},
        {[] { StringOfReal(1, 3, 40); }, "precision<40 && minwidth<40"},
        {[] { StringOfInteger(1, 40, 1); }, "precision<40 && minwidth<40"},
        {[] { StringOfIntegerJustified(1, 0, 40); }, "minwidth<40"},
        {[] { StringOfBoolean(1, 0, 40); }, "minwidth<40"},
        {[] { StringOfRealDefault(1, 0, 40); }, "precision<40 && minwidth<40"},
        // A negative width is a left-justified width of its magnitude: bounded
        // by the work area.
        {[] { StringOfReal(1, -150, 3); }, "buf[99]=='\\0'"},
        {[] { StringOfRealFormat(1, "150.2f"); }, "buf[99]=='\\0'"},
        // Formats other than one conversion of e, f, g or a.
        {[] { StringOfRealFormat(1, "d"); }, "buf[99]=='\\0'"},
        {[] { StringOfRealFormat(1, "s"); }, "buf[99]=='\\0'"},
        {[] { StringOfRealFormat(1, "f%s"); }, "buf[99]=='\\0'"},
        {[] { StringOfRealFormat(1, "Lf"); }, "buf[99]=='\\0'"},
        {[] { StringOfRealFormat(1, "*.2f"); }, "buf[99]=='\\0'"},
        {[] { StringOfRealFormat(1, "g "); }, "buf[99]=='\\0'"},
        {[] { StringOfRealFormat(1, ""); }, "buf[99]=='\\0'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = splitLines(failure(c.convert));
        // An assertion that leaves the test, since the lines below index the first three entries.
        ASSERT_GE(lines.size(), 3u) << c.condition;
        EXPECT_EQ(lines[0], c.condition);
        EXPECT_EQ(lines[1], "The following error was detected at time: 0");
        EXPECT_EQ(lines[2], ""); // the message is the empty text
    }
    // 39 is the largest width and precision accepted; the cases above fail at 40.
    EXPECT_EQ(failure([] { StringOfReal(1, 39, 39); }), "");
}

TEST_F(StringBufferTest, AllocationNearTheEnd)
{
    // The room check is strict and counts the terminator. With ten characters left, length 8 gives
    // 8 + 1 < 10 and fits, while length 9 gives 10 < 10 and is refused.
    stringmark = Endsimplestring - 10;
    EXPECT_EQ(failure([] { AllocateSimpleString(8); }), "");
    // Set again because the successful allocation has used up the room.
    stringmark = Endsimplestring - 10;
    // This variant reports lack of room by a null result instead of an error, and leaves the mark
    // where it was.
    EXPECT_EQ(externalAllocateStringOrNull(9), nullptr);
    EXPECT_EQ(stringmark, Endsimplestring - 10);
    std::string report = failure([] { AllocateSimpleString(9); });
    EXPECT_NE(report.find("stringmark+len+1<Endsimplestring\n"), std::string::npos);
    EXPECT_NE(report.find("Room to allocate string"), std::string::npos);
    EXPECT_NE(failure([] { externalAllocateString(9); }), "");
    // A negative length would satisfy the room condition, as it points below the end, so it has to
    // be refused separately.
    EXPECT_NE(failure([] { AllocateSimpleString(-5); }), "");
    EXPECT_EQ(stringmark, Endsimplestring - 10);

    stringmark = simplestring;
    char* room = externalAllocateString(20);
    EXPECT_STREQ(room, "");
    // 20 characters plus the terminator.
    EXPECT_EQ(stringmark, simplestring + 21);
}

TEST_F(StringBufferTest, MarksConcatAndKeep)
{
    EXPECT_STREQ(StringOrEmpty(nullptr), "");
    char* mark = GetStringMark();
    const char* a = StringConcat("ab", "cd");
    EXPECT_STREQ(a, "abcd");
    const char* b = StringConcat(nullptr, "x");
    const char* kept = StringConcat("keep", "me");
    StringConcat("after", "");
    // The kept text moves down to the mark; everything else is released.
    const char* moved = KeepStringAtMark(kept, mark);
    EXPECT_EQ(moved, mark);
    EXPECT_STREQ(moved, "keepme");
    // Six characters and the terminator of keepme, counted from the old mark: the texts allocated
    // before and after it no longer take up room.
    EXPECT_EQ(GetStringMark(), mark + 7);
    (void)b;

    // A text below the mark: released down to the mark, the text unchanged.
    char* mark2 = GetStringMark();
    StringConcat("junk", "");
    EXPECT_EQ(KeepStringAtMark(moved, mark2), moved);
    EXPECT_EQ(GetStringMark(), mark2);
    // A null mark is ignored, so the buffer position stays as it is.
    SetStringMark(nullptr);
    EXPECT_EQ(GetStringMark(), mark2);
}

TEST_F(StringBufferTest, MessagesAndErrorsOfExternalFunctions)
{
    externalMessage("as it stands");
    externalFormatMessage(" %d|%s\n", 7, "x");
    // Neither call adds a blank or a line end; both come from the format text.
    EXPECT_EQ(capture.messages(), "as it stands 7|x\n");

    std::string longText(5000, 'z');
    std::string report = failure([&] { externalFormatError("%s", longText.c_str()); });
    // Cut to 3999 characters, then printed as a model message (998).
    EXPECT_NE(report.find(std::string(998, 'z')), std::string::npos);
    // The position found equals the length of the time line, so the message follows it directly,
    // with no condition line in front as the failed checks have.
    EXPECT_EQ(failure([] { externalError("plain"); }).find("plain"),
              std::string("The following error was detected at time: 0\n").size());
}

} // namespace
