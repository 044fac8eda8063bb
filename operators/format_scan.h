#pragma once
// The texts of formatted-text expressions ("...%8.3f...", args): their cut into literal pieces and
// conversions, shared by the verification (which counts the conversions against the arguments) and by
// evaluation (which renders each conversion from a value). The text never reaches the printf family: a
// conversion is rendered by format_integer / format_real / format_text from its parsed fields alone.
//
// Grammar: "%%" is a literal "%"; a conversion is "%", a run of digits and dots, then one of d i e E f g G
// s. The width is the first number of the run, the precision the number after the first dot (an empty one
// is 0, as in C); later dots and their digits are ignored. A run that begins with "0" asks for zero padding
// of numbers, as it always did. Anything else after "%", or a width or precision above
// FORMAT_FIELD_LIMIT, is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t FORMAT_FIELD_LIMIT = 1024;

struct FORMAT_PIECE {
    enum KIND : uint8_t { LITERAL, CONVERSION } kind;
    std::string text;       // LITERAL: text with each "%%" made "%"; CONVERSION: as written ("%8.3f")
    char conversion = 0;    // one of d i e E f g G s
    int32_t width = -1;     // -1 when not given
    int32_t precision = -1; // -1 when not given
};

// Cuts format into pieces (appended to pieces, which is cleared first). False on the first refused
// conversion; then *bad (when given) holds its text from the "%" to the offending character included (to
// the end of the format when it stops early).
bool scan_format(std::string_view format, std::vector<FORMAT_PIECE>& pieces, std::string* bad = nullptr);

// Number of CONVERSION pieces.
size_t conversion_count(const std::vector<FORMAT_PIECE>& pieces);

// True for the conversions that write a number as a real (e E f g G).
bool is_real_conversion(char conversion);

// Render one conversion piece, in the "C" form whatever the locale, appending to out. format_integer
// writes an integer for d and i and widens it for a real conversion; format_real writes a real for a real
// conversion; format_text writes a text for s. Any other pairing writes the value in its default form
// (an integer in decimal, a real as %g would, a text as it stands) with the piece's width.
void format_integer(const FORMAT_PIECE& piece, int32_t value, std::string& out);
void format_real(const FORMAT_PIECE& piece, double value, std::string& out);
void format_text(const FORMAT_PIECE& piece, std::string_view value, std::string& out);
