// The level-0 parse and compile drivers: reading a level-0 text into a parse
// context, parsing a single level-0 expression, verifying a parsed study, and
// writing a verified context as a compiled rules file.
//
// Calling sequence of a compilation: build a PARSE_PARAM (fold level 0 for a
// simulation, 1 for a fault tree); parse_tlm0_file on the text; only when it
// returned true, compile_tlm0_model on the rules file name; drop the context.
// Success is judged by the error count of level0_catalogue; one parse or
// compilation at a time in a process.
#pragma once

#include <cstdint>
#include <cstdio>

#include "level0/parse/parse_param.h"

// Reads an open level-0 text stream (its file name for the messages) into
// the context.  After a failed parse the message contexts it pushed are
// removed; after a successful one the standard groups get their words in the
// level-0 language.
void parse_stream(PARSE_PARAM& context, FILE* file, const char* name);

// Parses a level-0 expression text into the expression table, names interned
// into the symbol table; its expression number, or 0 (a syntax error, or a
// text of paragraphs, which is read and discarded).
uint32_t parse_tlm0_expression(PARSE_EXPR_TAB& expressions, SYMBOL_TAB& symbols, const char* text);

// Opens, parses and, when the parse drew no error, verifies a level-0 text
// (a folder is refused like a file that does not open).  True when the study
// was read without a new error and accepted.
bool parse_tlm0_file(PARSE_PARAM& context, const char* file_name);

// Writes a verified context as a compiled rules file (created or
// overwritten).  True when every byte reached the file without a new error;
// a write that failed (a full disk) reports ALL_error_in_create_file, and a
// file that drew an error is removed.
bool compile_tlm0_model(PARSE_PARAM& context, const char* file_name);

// Parses and verifies the level-0 text file in a fresh parse context (its
// expressions folded by fold_level: 0 none, 1 constant operators, 2 also
// named constants), then, when that succeeded, compiles it into the rules
// file.  True when both succeeded; the parser's and compiler's messages say why not.
bool compile_level0_text(const char* text_file, const char* rules_file, uint8_t fold_level);
