// The cut of format texts into pieces, and the rendering of each allowed conversion, compared with the C
// library's own output for the same conversion.

#include "operators/format_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Checks scan_format and the three renderers in two ways: against hand-written pieces, and against
// what snprintf gives for the same conversion and value. The comparison tests go through
// expect_c_library_output, which cuts each format once with one_conversion and renders the
// resulting piece for each value. This helper passes a single value to snprintf, so its type after
// default promotion must be the one the conversion expects. Its buffer holds the longest result
// asked for, the largest double under %1024.1024f: 309 digits, a point and 1024 decimals.
std::string c_library(const char* spec, auto value)
{
    char buffer[4096];
    std::snprintf(buffer, sizeof buffer, spec, value);
    return buffer;
}

// Uses EXPECT throughout because ASSERT cannot be used in a function that returns a value. When
// the scan gives no piece, an empty literal is returned, so the caller goes on and fails on its
// own comparisons instead of reading pieces[0] of an empty vector.
FORMAT_PIECE one_conversion(const std::string& spec)
{
    std::vector<FORMAT_PIECE> pieces;
    EXPECT_TRUE(scan_format(spec, pieces)) << spec;
    EXPECT_EQ(pieces.size(), 1u) << spec;
    EXPECT_EQ(pieces.empty() ? FORMAT_PIECE::LITERAL : pieces[0].kind, FORMAT_PIECE::CONVERSION) << spec;
    return pieces.empty() ? FORMAT_PIECE{FORMAT_PIECE::LITERAL, {}} : pieces[0];
}

// Every conversion of the table rendered from every value as the C library writes it; `as_c` gives
// the value handed to the C library.
template <class T, class RENDER, class AS_C>
void expect_c_library_output(const std::vector<const char*>& specs, const std::vector<T>& values,
                             RENDER render, AS_C as_c)
{
    for (const char* spec : specs) {
        const FORMAT_PIECE piece = one_conversion(spec);
        for (const T& v : values) {
            std::string out;
            render(piece, v, out);
            EXPECT_EQ(out, c_library(spec, as_c(v))) << spec << " " << v;
        }
    }
}

TEST(FormatScan, CutsLiteralsAndConversions)
{
    // The doubled percent sign belongs to the surrounding literal and does not split it: "a%%b "
    // is one piece, and the "%%" after %d opens the piece "% of ". That makes three literals and
    // four conversions, seven pieces in all.
    std::vector<FORMAT_PIECE> pieces;
    ASSERT_TRUE(scan_format("a%%b %8.3f, %d%% of %s%.2e", pieces));
    ASSERT_EQ(pieces.size(), 7u);
    EXPECT_EQ(pieces[0].kind, FORMAT_PIECE::LITERAL);
    EXPECT_EQ(pieces[0].text, "a%b ");
    EXPECT_EQ(pieces[1].text, "%8.3f");
    EXPECT_EQ(pieces[1].conversion, 'f');
    EXPECT_EQ(pieces[1].width, 8);
    EXPECT_EQ(pieces[1].precision, 3);
    EXPECT_EQ(pieces[2].text, ", ");
    EXPECT_EQ(pieces[3].text, "%d");
    EXPECT_EQ(pieces[3].width, -1);
    EXPECT_EQ(pieces[3].precision, -1);
    EXPECT_EQ(pieces[4].text, "% of ");
    EXPECT_EQ(pieces[5].conversion, 's');
    EXPECT_EQ(pieces[6].kind, FORMAT_PIECE::CONVERSION);
    EXPECT_EQ(pieces[6].precision, 2);
    EXPECT_EQ(pieces[6].width, -1);
    EXPECT_EQ(conversion_count(pieces), 4u);
}

TEST(FormatScan, FieldNumbers)
{
    // A number that is not given is -1, while a point without digits gives precision 0, so "%5d"
    // has precision -1 and "%7.f" has 0. Leading zeros do not change the width: "%0012.4g" is 12
    // wide. After a second point the first precision stays: "%8.3.2f" keeps 3 and "%..4f" keeps 0.
    // 1024 is accepted for both numbers.
    struct Case {
        const char* text;
        int32_t width, precision;
    } cases[] = {
        {"%5d", 5, -1},    {"%.3d", -1, 3},     {"%7.f", 7, 0},
        {"%8.3.2f", 8, 3}, {"%..4f", -1, 0},    {"%1024.1024e", 1024, 1024},
        {"%0d", 0, -1},    {"%0012.4g", 12, 4}, {"%.s", -1, 0},
        {"%3..9G", 3, 0},
    };
    for (const Case& c : cases) {
        const FORMAT_PIECE piece = one_conversion(c.text);
        EXPECT_EQ(piece.width, c.width) << c.text;
        EXPECT_EQ(piece.precision, c.precision) << c.text;
        EXPECT_EQ(piece.text, c.text);
    }
}

TEST(FormatScan, LiteralsOnly)
{
    // The vector starts with a leftover piece, so the empty result shows that scan_format clears
    // its output first.
    std::vector<FORMAT_PIECE> pieces{{FORMAT_PIECE::CONVERSION, "%d"}};
    ASSERT_TRUE(scan_format("", pieces));
    EXPECT_TRUE(pieces.empty());
    ASSERT_TRUE(scan_format("%%%%", pieces));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].text, "%%");
    EXPECT_EQ(conversion_count(pieces), 0u);
}

TEST(FormatScan, RefusedConversions)
{
    // `bad` is the refused conversion from its percent sign up to the character that stopped the
    // scan, or to the end of the text: "%-5d" gives "%-" and "end %5" gives "%5". 1025 is just
    // above the accepted limit, and the fourteen-digit width would not fit in 32 bits. In "%d %p"
    // the valid %d does not save the text.
    struct Case {
        const char* text;
        const char* bad;
    } cases[] = {
        {"50% of", "% "},
        {"%", "%"},
        {"end %5", "%5"},
        {"%-5d", "%-"},
        {"%ld", "%l"},
        {"%x", "%x"},
        {"%n", "%n"},
        {"%*d", "%*"},
        {"%1025d", "%1025d"},
        {"%.1025f", "%.1025f"},
        {"%99999999999999d", "%99999999999999d"},
        {"%5.2u", "%5.2u"},
        {"%d %p", "%p"},
        {"%c", "%c"},
    };
    for (const Case& c : cases) {
        std::vector<FORMAT_PIECE> pieces;
        std::string bad;
        EXPECT_FALSE(scan_format(c.text, pieces, &bad)) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
        // The refusal must not depend on the caller asking for the offending text.
        EXPECT_FALSE(scan_format(c.text, pieces)) << c.text;
    }
}

TEST(FormatRender, IntegersMatchTheCLibrary)
{
    // The specs cover the cases where C's rules meet: a precision switches off zero padding, so
    // "%08.3d" pads 7 to "     007", and "%.0d" writes nothing at all for 0. INT32_MIN is there
    // because its magnitude does not fit in an int32_t.
    const std::vector<const char*> specs = {"%d",    "%i",     "%5d",  "%05d", "%.3d",
                                            "%8.3d", "%08.3d", "%.0d", "%1d",  "%012i"};
    const std::vector<int32_t> values = {0, 7, -7, 123456, INT32_MAX, INT32_MIN};
    expect_c_library_output(specs, values, format_integer, [](auto v) { return v; });
}

TEST(FormatRender, RealsMatchTheCLibrary)
{
    const std::vector<const char*> specs = {
        "%f",      "%e",     "%E",      "%g",    "%G",  "%.0f",  "%.0e", "%.0g",        "%.3f",    "%10.4f",
        "%010.4f", "%12.3e", "%012.3E", "%.10g", "%9G", "%.17g", "%5.f", "%1024.1024f", "%.1024e", "%0.2f"};
    // Both zeros check the sign, 0.5 and -2.5 the rounding of ties under "%.0f", and 999999.5 the
    // change to exponent form under "%g". Infinities and NaN are padded with blanks even where the
    // format asks for zeros.
    const std::vector<double> values = {0.0,
                                        -0.0,
                                        0.5,
                                        -2.5,
                                        1.0 / 3.0,
                                        123456789.0,
                                        1e-300,
                                        1e300,
                                        2.5e-5,
                                        1e15,
                                        -1e-7,
                                        0.125,
                                        999999.5,
                                        std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::denorm_min(),
                                        INFINITY,
                                        -INFINITY,
                                        NAN};
    expect_c_library_output(specs, values, format_real, [](auto v) { return v; });
}

TEST(FormatRender, IntegersWidenedForRealConversions)
{
    // T is named because it cannot be deduced from a braced list. The integer is widened for
    // snprintf, since passing an int to a real conversion is undefined behaviour.
    expect_c_library_output<int32_t>({"%f", "%8.2e", "%G", "%06.1f"}, {0, -3, 42, INT32_MIN}, format_integer,
                                     [](int32_t v) { return static_cast<double>(v); });
}

TEST(FormatRender, TextsMatchTheCLibrary)
{
    const std::vector<const char*> specs = {"%s", "%8s", "%.2s", "%6.3s", "%.0s", "%1s"};
    const std::vector<const char*> values = {"", "a", "valve", "two words"};
    expect_c_library_output(specs, values, format_text, [](auto v) { return v; });
}

TEST(FormatRender, MismatchWritesTheDefaultFormInTheWidth)
{
    // When the argument does not suit the conversion, only the width counts: precision and zero
    // padding are dropped. So "%.1s" leaves 42 whole, and "%05d" of -2.5 is padded with a blank to
    // " -2.5".
    enum Kind { INTEGER, REAL, TEXT };
    struct Case {
        const char* spec;
        Kind kind;
        double value; // integer and real arguments
        const char* expected;
    } cases[] = {
        {"%s", INTEGER, 42, "42"},     {"%5s", INTEGER, -42, "  -42"},   {"%.1s", INTEGER, 42, "42"},
        {"%s", REAL, 0.5, "0.5"},      {"%8s", REAL, 1e100, "  1e+100"}, {"%d", REAL, 2.5, "2.5"},
        {"%05d", REAL, -2.5, " -2.5"}, {"%d", TEXT, 0, "pump"},          {"%6.2f", TEXT, 0, "  pump"},
        {"%i", TEXT, 0, "pump"},
    };
    for (const Case& c : cases) {
        const FORMAT_PIECE piece = one_conversion(c.spec);
        // The text begins with "<" to show that the renderers append to `out` and do not replace
        // it.
        std::string out = "<";
        if (c.kind == INTEGER)
            format_integer(piece, static_cast<int32_t>(c.value), out);
        if (c.kind == REAL)
            format_real(piece, c.value, out);
        if (c.kind == TEXT)
            format_text(piece, "pump", out);
        EXPECT_EQ(out, std::string("<") + c.expected) << c.spec;
    }
}

} // namespace
