// The one scanner of the processor, shared by the level-0 and the level-1
// grammars.
//
// It turns a preprocessed source file (with the preprocessor's line markers)
// or a text held in memory into the tokens of scan_tokens.h.  The French and
// English keywords are part of its lexical rules; which of them are
// recognised depends on the keyword set, chosen from the language mode, the
// level and the action mode, and changed by language detection, the action
// words and comments.  The state is process-wide: one scan at a time.
//
// Calling order for one parse: set scan_catalogue and scan_symbols (and, as
// needed, scan_language_word, scan_level0, scan_actions);
// yy_set_parse_mode(language); yy_set_input(file, name) or
// yy_set_input(nullptr, text); call yylex until it returns 0; read
// scan_error and yy_parse_mode(); yy_set_input(nullptr, nullptr).
//
// A fatal error (memory exhausted, a read error on the input, an inconsistent
// buffer) writes its message and a line feed on the error stream and ends the
// process with exit code 2.
#pragma once

#include <cstdint>
#include <cstdio>

#include "level0/scan/scan_tokens.h"

class MESSAGE_CATALOGUE;
class SYMBOL_TAB;

// The leading part of each grammar's value record that the scanner fills.
// Every token sets file and line; symbol, integer and real are set only by
// the tokens that carry them and otherwise keep what the record held.
struct TOKEN_VALUE {
    uint32_t file; // symbol of the source file name; 0 while scanning a text
    uint32_t line;
    uint32_t symbol; // ID, QUOTID, LITERAL_STRING
    int32_t integer; // LITERAL_INTEGER
    double real;     // LITERAL_REAL
};

// The keyword sets (the current set is the scanner's start condition).
enum SCAN_KEYWORD_SET : int {
    SCAN_FRENCH_0 = 1,
    SCAN_ENGLISH_0,
    SCAN_FRENCH_1,
    SCAN_ENGLISH_1,
    SCAN_FRENCH_ACTIONS,
    SCAN_ENGLISH_ACTIONS,
    SCAN_ANY_LANGUAGE,
    SCAN_IN_COMMENT,
};

// Set by the caller before a scan.
extern SYMBOL_TAB* scan_symbols;          // identifiers, texts and file names are interned here
extern MESSAGE_CATALOGUE* scan_catalogue; // receives the scanner's reports
extern uint32_t* scan_language_word;      // the caller's language word, or null
extern bool scan_level0;                  // level-0 text
extern bool scan_actions;                 // the action keywords follow ALORS / THEN

// Read by the grammars and the drivers.
extern uint8_t scan_error; // an error was reported during the scan or the parse
extern uint32_t scan_line;
extern uint32_t scan_file; // symbol of the current file name; 0 for a text
extern char* yytext;       // text of the last match (see scan_token_text)

// Records the language mode (1 French, 2 English, other: not yet known); a
// display language or caller's language word that is still 0 takes it too.
void yy_set_parse_mode(int32_t mode);
int32_t yy_parse_mode();

// Chooses the input: a stream with its name (or null to keep the current
// file name), or with a null stream a text, copied.  Both null: releases the
// input and returns to the state between parses.
void yy_set_input(FILE* file, const char* name_or_text);

// The next token code, or 0 at the end of the input; fills *value.
int yylex(TOKEN_VALUE* value);
// The form the grammars call: the position argument is not used.
int yylex(void* position, TOKEN_VALUE* value);
// The text of the token just returned as it stands in the input, quotes
// included (yytext holds only the last piece of a long one).
const char* scan_token_text();

// Introspection for tests and developer tools.
SCAN_KEYWORD_SET scan_keyword_set();
int32_t scan_parenthesis_depth();
