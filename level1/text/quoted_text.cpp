#include "level1/text/quoted_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <system_error>

#include "support/messages/message_catalogue.h"

// The keyword words of the scanner's rules, sorted, gathered from its source
// at build time (level1/CMakeLists.txt).
extern const char* const scanner_keyword_words[];
extern const uint32_t scanner_keyword_count;

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }
bool becomes_blank(unsigned char c) { return is_control(c) || c == '\\'; }

bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Whether two bytes in a row open or close a comment, of level-1 text or of the preprocessor.
bool is_comment_marker(char first, char second)
{
    return (first == '(' && second == '*') || (first == '*' && second == ')') ||
           (first == '/' && second == '*') || (first == '*' && second == '/');
}

// Writes the text with each byte that `blank` selects as a blank and the comment
// markers broken (when `break_markers`): a marker is broken by a blank put
// between its two bytes, as they are written.
template <class BLANK>
void write_filtered(std::ostream& os, std::string_view text, BLANK blank, bool break_markers)
{
    char last = '\0';
    for (char ch : text) {
        const char out = blank(static_cast<unsigned char>(ch)) ? ' ' : ch;
        if (break_markers && is_comment_marker(last, out))
            os << ' ';
        os << out;
        last = out;
    }
}

const int source_text_index = std::ios_base::xalloc();

// The text of the value in the general format with `precision` significant
// digits (or in exponent notation), and whether it reads back as the value.
std::string format_real(double value, std::chars_format format, int precision)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

bool reads_back(const std::string& text, double value)
{
    double read = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && read == value &&
           std::signbit(read) == std::signbit(value);
}

// The shortest text of the format that reads back as the value (precision
// from `from` up to the 17 digits that always do).
std::string shortest_real(double value, std::chars_format format, int from, int to)
{
    std::string text;
    for (int precision = from; precision <= to; ++precision) {
        text = format_real(value, format, precision);
        if (reads_back(text, value))
            break;
    }
    return text;
}

} // namespace

void write_quoted_text(std::ostream& os, std::string_view text)
{
    os << '"';
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"')
            os << "\"\"";
        else
            os << (becomes_blank(c) ? ' ' : ch);
    }
    os << '"';
}

void write_blanked_text(std::ostream& os, std::string_view text)
{
    write_filtered(os, text, becomes_blank, false);
}

std::string quoted_text(std::string_view text)
{
    std::ostringstream os;
    write_quoted_text(os, text);
    return os.str();
}

void write_quoted_symbol(std::ostream& os, std::string_view text)
{
    os << '\'';
    write_filtered(
        os, text, [](unsigned char c) { return is_control(c) || c == '\''; }, false);
    os << '\'';
}

void write_comment_text(std::ostream& os, std::string_view text)
{
    write_filtered(os, text, is_control, true);
}

bool is_scanner_keyword(std::string_view word)
{
    const char* const* first = scanner_keyword_words;
    const char* const* last = scanner_keyword_words + scanner_keyword_count;
    const auto at = std::lower_bound(
        first, last, word, [](const char* k, std::string_view w) { return std::string_view(k) < w; });
    return at != last && *at == word;
}

TLM_NAME_FORM tlm_name_form(std::string_view name)
{
    bool identifier = !name.empty();
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '|' || is_control(c))
            return TLM_NAME_FORM::REFUSED;
        if (i > 0 && ((name[i - 1] == '/' && c == '*') || (name[i - 1] == '*' && c == '/')))
            return TLM_NAME_FORM::REFUSED;
        if (!(is_letter(c) || c == '_' || c == '.' || (i > 0 && is_digit(c))))
            identifier = false;
    }
    return identifier && !is_scanner_keyword(name) ? TLM_NAME_FORM::PLAIN : TLM_NAME_FORM::BARRED;
}

bool write_tlm_name(std::ostream& os, std::string_view name)
{
    switch (tlm_name_form(name)) {
    case TLM_NAME_FORM::PLAIN:
        os << name;
        return true;
    case TLM_NAME_FORM::BARRED:
        os << '|' << name << '|';
        return true;
    case TLM_NAME_FORM::REFUSED:
        break;
    }
    os << '|';
    write_filtered(
        os, name, [](unsigned char c) { return is_control(c) || c == '|'; }, true);
    os << '|';
    return false;
}

bool write_checked_tlm_name(std::ostream& os, std::string_view name)
{
    if (write_tlm_name(os, name))
        return true;
    main_catalogue.report(msg::SCAN_not_a_tlm_name, std::string(name).c_str());
    return false;
}

std::string real_message_text(double value) { return format_real(value, std::chars_format::general, 7); }

std::string real_source_text(double value)
{
    // An infinity is what a literal beyond the range reads as.
    if (std::isinf(value))
        return value > 0 ? "1e+400" : "-1e+400";
    std::string text = real_message_text(value);
    if (std::isnan(value))
        return text;
    if (!reads_back(text, value))
        text = shortest_real(value, std::chars_format::general, 8, 17);
    // An integral text outside the 32-bit range would read back as a clamped integer.
    if (text.find_first_of(".e") == std::string::npos && std::fabs(value) > 2147483647.0)
        text = shortest_real(value, std::chars_format::scientific, 0, 16);
    return text;
}

void set_source_text_stream(std::ostream& os, bool source) { os.iword(source_text_index) = source ? 1 : 0; }

bool is_source_text_stream(std::ostream& os) { return os.iword(source_text_index) != 0; }
