// The level-1 grammar's interface to its drivers: the value record of the
// parser's stacks, the parse-wide state, the parser and its error report.
//
// A driver (TLM_GENERAL_PARSER::parse, the expression-text entries) fills
// level1_parse, sets up the scanner, runs parse_level1 and resets the
// scanner's input afterwards.  One level-1 parse runs at a time.
#pragma once

#include <cstdint>
#include <type_traits>

#include "level0/scan/scanner.h"
#include "level1/parse/expression_text.h"
#include "level1/parse/general_parser.h"

class TLM1_EXPRESSION_TAB;
class MESSAGE_CATALOGUE;
class SYMBOL_TAB;

// One entry of the value stack: the scanner's fields, then what the
// reductions fill.
struct TLM1_VALUE : TOKEN_VALUE {
    uint32_t expression;    // node of an expression nonterminal, 0 = none
    uint32_t depth;         // levels of that node's tree (0 for none)
    uint8_t edition_flag;   // terme_ed: 2 VISIBLE, 4 MODIFIABLE, 8 OBLIGATOIRE
    NAME_LIST* names;       // liste_ids, enum_ids, enum_quote_ids: the shared list
    uint8_t model_kind;     // type_modele: FIAB_MODEL_FIGE to FIAB_MODEL_WB
    uint32_t role;          // type_role: 1, 2, 4, 8
    uint32_t context_depth; // a context push: the depth before it
};
static_assert(std::is_trivially_copyable_v<TLM1_VALUE>, "the parser's stacks are moved as bytes");

// The deepest expression tree the grammar builds; a deeper one ends the
// parse as a stack overflow, so that no later walk of a tree can exhaust the
// native stack.
constexpr uint32_t TLM1_MAX_EXPRESSION_DEPTH = 10000;

struct LEVEL1_PARSE_STATE {
    TLM_GENERAL_PARSER* parser = nullptr; // null in expression texts: no operation is called
    SYMBOL_TAB* names = nullptr;
    TLM1_EXPRESSION_TAB* expressions = nullptr; // where the nodes are built
    MESSAGE_CATALOGUE* catalogue = nullptr;     // the grammar's and the scanner's reports
    TEXT_MODE mode = TEXT_DECLARATIONS;
    bool equation_unknowns = false; // ? name is accepted
    uint32_t result = 0;            // top node of an expression text
    NAME_LIST name_list{16};        // every name list of the grammar
};
extern LEVEL1_PARSE_STATE level1_parse;

// Runs the grammar on the scanner's input with level1_parse set: 0 accepted,
// 1 abandoned (an error recovery could not get past), 2 stack overflow (the
// stacks past 10000 entries or an expression past
// TLM1_MAX_EXPRESSION_DEPTH levels).
int parse_level1();
// SCAN_parse_error (file, line, token, text) or, for a text,
// SCAN_parse_error_expr (token, text), plain; an error sets scan_error.
void report_parse_error(const char* text);

// Traces the automaton's steps on the error stream while set.
void set_level1_parse_trace(bool on);

// The records of the grammar and of the expression-text entries, entered
// into main_catalogue at start-up.
extern const MESSAGE_ROW level1_grammar_rows[];
