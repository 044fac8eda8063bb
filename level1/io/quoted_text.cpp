/*
 * Writes text byte by byte for level-1 strings, with one shared test for the bytes that turn into
 * blanks; a"b comes out as "a""b" when quoted, and as a"b when only blanked.
 */
#include "level1/io/quoted_text.h"

#include <sstream>

namespace {

bool becomes_blank(unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\'; }

} // namespace

void write_quoted_text(std::ostream& os, std::string_view text)
{
    os << '"';
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20,
        // so accented letters would be blanked without this cast.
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
    for (char ch : text)
        os << (becomes_blank(static_cast<unsigned char>(ch)) ? ' ' : ch);
}

std::string quoted_text(std::string_view text)
{
    std::ostringstream os;
    write_quoted_text(os, text);
    return os.str();
}
