// Short texts read with the shared scanner and the level-1 grammar: which
// single token a text is, whether it is a name, and the expression it
// denotes.
//
// None of them may run during another parse.  Each leaves the scanner
// without input and the message contexts at the depth it found.
#pragma once

#include <cstdint>

#include "level1/expr/tlm1_expression.h"

class SYMBOL_TAB;

// The terminal code of a text that is exactly one token (names interned into
// table), else 0.  A null or empty text reports SCAN_no_string_to_parse; a
// text holding "#" or "(*" gives 0 without a message.
int scan_single_token(const char* text, SYMBOL_TAB* table);

// The symbol of a text that is exactly one identifier (ID) of the current
// keyword language, else 0 with SCAN_not_a_tlm_name.
uint32_t check_tlm_name(const char* text, SYMBOL_TAB* table);

// Expression texts, by mode:
//   1 a term, SOIT ..., ALORS with an action or FORMULE with a formula;
//   2 the two sides of a formula (the formula word is put in front, and
//     ? name unknowns are accepted);
//   3 an action of assignments (the then word is put in front);
//   4 an action with the action keywords CONSTRUIRE, ARRET ... (the same);
//   5 as 1, names in terms read as constant accesses;
//   any other mode behaves as 3.
// The words put in front are those of the scanner's keyword language.
// The top node built in `expressions`, or no node after a reported failure.
TLM1_EXPRESSION parse_expression_text(TLM1_EXPRESSION_TAB& expressions, const char* text, SYMBOL_TAB* names,
                               uint32_t mode);
