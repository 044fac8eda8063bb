// Quoted texts in level-1 text.
//
// Labels, descriptions and other texts that come from outside (XML, requests,
// the workbench) are written into level-1 text between double quotes.  A
// level-1 string has no escape and the file is read again through the
// preprocessor, so such a text must not be able to end its string early or
// start a line of its own: a '"' is doubled (the scanner reads a doubled quote
// back as an apostrophe), and a backslash (an escape to the preprocessor), a
// line end or any other control character becomes a blank.  Every other byte
// is written as it is.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

// The text between double quotes, made safe as described above.
void write_quoted_text(std::ostream& os, std::string_view text);
std::string quoted_text(std::string_view text);
// The text without quotes around it, a backslash, a line end or any other
// control character written as a blank: for the pieces that a writer puts
// between quotes of another kind (the values of an enumerated domain).
void write_blanked_text(std::ostream& os, std::string_view text);
