// Texts that are not our own, written into level-1 text.
//
// Labels, descriptions, names, formats and other texts that come from outside
// (XML, requests, the workbench) are written into level-1 text in a form that
// the scanner reads back as the same text and that the preprocessor, which
// reads the file again, leaves alone.  A level-1 string has no escape, so
// such a text must not be able to end its string or comment early, nor start
// a line of its own:
//  - between double quotes, a '"' is doubled (the scanner reads a doubled
//    quote back as an apostrophe), and a backslash (an escape to the
//    preprocessor), a line end or any other control character becomes a blank;
//  - in a quoted symbol, an apostrophe or a control character becomes a blank;
//  - in a comment, "(*", "*)", "/*" and "*/" are broken by a blank, and a
//    control character becomes a blank;
//  - a name the scanner would not read back as that identifier (a keyword, a
//    digit or another byte that cannot start or continue an identifier) goes
//    between bars; one that holds a bar, a control character, "/*" or "*/"
//    cannot be written at all (SCAN_not_a_tlm_name).
// Every other byte is written as it is.
//
// Real literals have two forms: the one of messages, 7 significant digits,
// and the one of the writers, the shortest text that reads back as the same
// double; both are locale-independent.
#pragma once

#include <cstdint>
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

// The symbol between apostrophes, each apostrophe or control character of it a blank.
void write_quoted_symbol(std::ostream& os, std::string_view text);
// The text of a comment (without its delimiters): the comment openers and
// closers broken by a blank, control characters as blanks.
void write_comment_text(std::ostream& os, std::string_view text);

// How a name is written in level-1 text.
enum class TLM_NAME_FORM {
    PLAIN,   // as it is: the scanner reads it as that identifier
    BARRED,  // between bars
    REFUSED, // holds a bar, a control character, "/*" or "*/": it cannot be written
};
TLM_NAME_FORM tlm_name_form(std::string_view name);
// Writes the name in its form; false for a refused name, which is written
// between bars with its bars and control characters as blanks and its
// comment markers broken, so that the text around it still reads.
bool write_tlm_name(std::ostream& os, std::string_view name);
// As write_tlm_name; a refused name is reported (SCAN_not_a_tlm_name).
bool write_checked_tlm_name(std::ostream& os, std::string_view name);
// Whether the scanner reads the word as a keyword in one of its keyword sets.
bool is_scanner_keyword(std::string_view word);

// A real literal: 7 significant digits in the shortest of fixed and exponent
// notation (an integral value without a point), for messages.
std::string real_message_text(double value);
// A real literal for the writers: the message form when it reads back as the
// same double, else the shortest such text; an integral value outside the
// signed 32-bit range in exponent notation (it would read back as an integer);
// an infinity as a literal beyond the range of doubles, which reads back as it.
std::string real_source_text(double value);

// A stream marked as a writer's receives real literals in their source form;
// any other, in their message form.
void set_source_text_stream(std::ostream& os, bool source);
bool is_source_text_stream(std::ostream& os);
