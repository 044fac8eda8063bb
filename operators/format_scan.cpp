// The cut of a format text into pieces, and the rendering of one conversion from a value. The rendering
// writes digits with std::to_chars, which follows the C library's conversions in the "C" locale, and adds
// the precision of integers, the padding and the letter case here, so that no text from a knowledge base
// is ever handed to the printf family.

#include "operators/format_scan.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::string_view CONVERSIONS = "dieEfgGs";

// A field number of the run, capped just above the limit so that a long run of digits cannot overflow.
int32_t field_number(std::string_view digits)
{
    int32_t n = 0;
    for (char c : digits) {
        n = n * 10 + (c - '0');
        if (n > FORMAT_FIELD_LIMIT)
            return FORMAT_FIELD_LIMIT + 1;
    }
    return n;
}

void append_literal(std::vector<FORMAT_PIECE>& pieces, std::string_view text)
{
    if (text.empty())
        return;
    if (pieces.empty() || pieces.back().kind != FORMAT_PIECE::LITERAL)
        pieces.push_back({FORMAT_PIECE::LITERAL, {}});
    pieces.back().text.append(text);
}

bool zero_padded(const FORMAT_PIECE& piece) { return piece.text.size() > 1 && piece.text[1] == '0'; }

// Appends body to out, right-justified in the piece's width: with zeros after the sign when zeros is set,
// else with blanks.
void pad(const FORMAT_PIECE& piece, std::string_view body, bool zeros, std::string& out)
{
    const size_t width = piece.width > 0 ? static_cast<size_t>(piece.width) : 0;
    const size_t fill = body.size() < width ? width - body.size() : 0;
    if (!zeros) {
        out.append(fill, ' ');
        out.append(body);
        return;
    }
    if (!body.empty() && body[0] == '-') {
        out.push_back('-');
        body.remove_prefix(1);
    }
    out.append(fill, '0');
    out.append(body);
}

// An integer written in decimal with at least `digits` digits (C's precision of d: none for 0 with 0).
void decimal(int32_t value, int32_t digits, const FORMAT_PIECE& piece, bool zeros, std::string& out)
{
    char buffer[16];
    const int64_t wide = value;
    const uint64_t magnitude = wide < 0 ? static_cast<uint64_t>(-wide) : static_cast<uint64_t>(wide);
    char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    std::string_view written(buffer, static_cast<size_t>(end - buffer));
    if (digits == 0 && magnitude == 0)
        written = {};
    std::string body;
    if (value < 0)
        body.push_back('-');
    if (digits > 0 && written.size() < static_cast<size_t>(digits))
        body.append(digits - written.size(), '0');
    body.append(written);
    pad(piece, body, zeros, out);
}

// A real by a real conversion (e E f g G) with the given precision.
void real_digits(char conversion, int32_t precision, double value, const FORMAT_PIECE& piece, bool zeros,
                 std::string& out)
{
    const bool upper = conversion == 'E' || conversion == 'G';
    if (!std::isfinite(value)) {
        std::string body = std::signbit(value) ? "-" : "";
        body += std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        pad(piece, body, false, out);
        return;
    }
    // The longest form: 309 integer digits of a fixed double, a sign, a point and the precision.
    char buffer[2 * FORMAT_FIELD_LIMIT];
    const std::chars_format form = conversion == 'f'                        ? std::chars_format::fixed
                                   : conversion == 'g' || conversion == 'G' ? std::chars_format::general
                                                                            : std::chars_format::scientific;
    const int32_t digits = precision < 0 ? 6 : precision;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, form, digits);
    std::string body(buffer, result.ptr);
    if (upper)
        for (char& c : body)
            if (c == 'e')
                c = 'E';
    pad(piece, body, zeros, out);
}

} // namespace

bool scan_format(std::string_view format, std::vector<FORMAT_PIECE>& pieces, std::string* bad)
{
    pieces.clear();
    size_t i = 0;
    while (i < format.size()) {
        const size_t percent = format.find('%', i);
        if (percent == std::string_view::npos) {
            append_literal(pieces, format.substr(i));
            break;
        }
        append_literal(pieces, format.substr(i, percent - i));
        if (percent + 1 < format.size() && format[percent + 1] == '%') {
            append_literal(pieces, "%");
            i = percent + 2;
            continue;
        }
        size_t end = percent + 1;
        while (end < format.size() &&
               (std::isdigit(static_cast<unsigned char>(format[end])) || format[end] == '.'))
            ++end;
        const std::string_view run = format.substr(percent + 1, end - percent - 1);
        FORMAT_PIECE piece{FORMAT_PIECE::CONVERSION, {}};
        const size_t dot = run.find('.');
        const std::string_view width = run.substr(0, dot);
        if (!width.empty())
            piece.width = field_number(width);
        if (dot != std::string_view::npos) {
            const std::string_view rest = run.substr(dot + 1);
            piece.precision = field_number(rest.substr(0, rest.find('.')));
        }
        const bool known = end < format.size() && CONVERSIONS.find(format[end]) != std::string_view::npos;
        if (!known || piece.width > FORMAT_FIELD_LIMIT || piece.precision > FORMAT_FIELD_LIMIT) {
            if (bad)
                *bad = std::string(format.substr(percent, end + 1 - percent));
            return false;
        }
        piece.conversion = format[end];
        piece.text = std::string(format.substr(percent, end + 1 - percent));
        pieces.push_back(std::move(piece));
        i = end + 1;
    }
    return true;
}

size_t conversion_count(const std::vector<FORMAT_PIECE>& pieces)
{
    size_t n = 0;
    for (const FORMAT_PIECE& piece : pieces)
        n += piece.kind == FORMAT_PIECE::CONVERSION;
    return n;
}

bool is_real_conversion(char conversion) { return conversion && std::strchr("eEfgG", conversion); }

void format_integer(const FORMAT_PIECE& piece, int32_t value, std::string& out)
{
    if (is_real_conversion(piece.conversion))
        return format_real(piece, value, out);
    const bool integer = piece.conversion == 'd' || piece.conversion == 'i';
    // C ignores the zero flag of an integer conversion that has a precision.
    const bool zeros = integer && zero_padded(piece) && piece.precision < 0;
    decimal(value, integer ? piece.precision : -1, piece, zeros, out);
}

void format_real(const FORMAT_PIECE& piece, double value, std::string& out)
{
    if (is_real_conversion(piece.conversion))
        return real_digits(piece.conversion, piece.precision, value, piece, zero_padded(piece), out);
    real_digits('g', -1, value, piece, false, out);
}

void format_text(const FORMAT_PIECE& piece, std::string_view value, std::string& out)
{
    if (piece.conversion == 's' && piece.precision >= 0 &&
        value.size() > static_cast<size_t>(piece.precision))
        value = value.substr(0, static_cast<size_t>(piece.precision));
    pad(piece, value, false, out);
}
