// XML writer: layouts, escaping and the text of reals.
//
// Two layouts: indented (one tab per level, a line end after every element;
// files) and compact (no indentation, no line end; answers on the socket).
// XML_NODE::write and XML_NODE::write_document (declared with the model)
// are defined with the writer.  Texts are ISO-8859-1 bytes, written as they
// are (the declaration says so), but for the control characters that XML 1.0
// cannot carry: each is written as a blank, so every document is well-formed.
#pragma once

#include <cstdint>
#include <ostream>

// Whole documents are written indented while true (the default); the server
// clears it while it writes an answer to the socket.
extern bool xml_pretty;

// The deepest indentation written: deeper levels stay at this many tabs.
constexpr int XML_MAX_INDENT = 63;

// The text with '"', '&', '<' and '>' escaped, the control characters other
// than tab, line feed and carriage return written as blanks; every other byte
// unchanged.
void write_escaped(std::ostream& os, const char* text);
// n tabs (at most XML_MAX_INDENT); nothing for a negative n.
void write_indent(std::ostream& os, int n);

// The text of a real, interned in name_table: with a count of significant
// digits (fixed-point, trailing zeros trimmed) or with a printf format for
// one double; "+INF", "-INF" and "NaN" for values that are not finite.
uint32_t number_symbol(double value, int digits);
uint32_t number_symbol(double value, const char* format);
