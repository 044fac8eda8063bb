// Expression texts read with the shared scanner and the level-1 grammar (the
// single-token and name checks are those of level1/text/token_text.h).
//
// None may run during another parse.  Each leaves the scanner without input
// and the message contexts at the depth it found.
#pragma once

#include <cstdint>

#include "level1/expr/tlm1_expression.h"

class SYMBOL_TAB;

// What the level-1 grammar reads: a declaration text, or an expression text
// of one of five modes.  The words put in front of an expression text are
// those of the scanner's keyword language.
enum TEXT_MODE : uint32_t {
    TEXT_DECLARATIONS = 0,    // a declaration text, whose constructs go to a parser object
    TEXT_TERM = 1,            // a term, SOIT ..., ALORS with an action or FORMULE with a formula
    TEXT_FORMULA = 2,         // the two sides of a formula (the formula word is put in
                              // front, and ? name unknowns are accepted)
    TEXT_ACTION = 3,          // an action of assignments (the then word is put in front)
    TEXT_ACTION_KEYWORDS = 4, // an action with the action keywords CONSTRUIRE, ARRET ... (the same)
    TEXT_CONSTANT_TERM = 5,   // as TEXT_TERM, names in terms read as constant accesses
};

// An expression text read in its mode (TEXT_TERM to TEXT_CONSTANT_TERM).
// The top node built in `expressions`, or 0 after a reported failure.
uint32_t parse_expression_text(TLM1_EXPRESSION_TAB& expressions, const char* text, SYMBOL_TAB* names,
                               TEXT_MODE mode);
// The same as a node of `expressions` (its node 0 after a failure).
inline TLM1_EXPRESSION parse_expression_node(TLM1_EXPRESSION_TAB& expressions, const char* text,
                                             SYMBOL_TAB* names, TEXT_MODE mode)
{
    return expressions.node(parse_expression_text(expressions, text, names, mode));
}
