// Expression texts read with the shared scanner and the level-1 grammar (the
// single-token and name checks are those of level1/text/token_text.h).
//
// None may run during another parse.  Each leaves the scanner without input
// and the message contexts at the depth it found.
#pragma once

#include <cstdint>

#include "level1/expr/tlm1_expression.h"

class SYMBOL_TAB;

// Expression texts, by mode:
//   1 a term, SOIT ..., ALORS with an action or FORMULE with a formula;
//   2 the two sides of a formula (the formula word is put in front, and
//     ? name unknowns are accepted);
//   3 an action of assignments (the then word is put in front);
//   4 an action with the action keywords CONSTRUIRE, ARRET ... (the same);
//   5 as 1, names in terms read as constant accesses;
//   any other mode behaves as 3.
// The words put in front are those of the scanner's keyword language.
// The top node built in `expressions`, or 0 after a reported failure.
uint32_t parse_expression_text(TLM1_EXPRESSION_TAB& expressions, const char* text, SYMBOL_TAB* names,
                               uint32_t mode);
// The same as a node of `expressions` (its node 0 after a failure).
inline TLM1_EXPRESSION parse_expression_node(TLM1_EXPRESSION_TAB& expressions, const char* text,
                                             SYMBOL_TAB* names, uint32_t mode)
{
    return expressions.node(parse_expression_text(expressions, text, names, mode));
}
