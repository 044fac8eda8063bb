// The text of a syntax error, built in one place for both grammars.
//
// The level-0 grammar reports the plain "parse error"; the level-1 grammar
// lists what could have followed.  Each grammar hands over the grammar names
// of the symbols that its automaton expects in the state where it stopped.
#pragma once

#include <string>

// The most expected symbols that the message lists; with more it says
// "parse error" alone.
constexpr int SYNTAX_ERROR_LISTED = 4;

// "parse error"; with `expecting` and 1 to SYNTAX_ERROR_LISTED names,
// "parse error, expecting `A' or `B'" (a name written in double quotes in
// the grammar loses them).  count is the number of expected symbols, names
// holds the first min(count, SYNTAX_ERROR_LISTED) of them.
std::string syntax_error_text(bool expecting, int count = 0, const char* const* names = nullptr);
