// The level-0 grammar's interface to its drivers: the value record of the
// parser's stacks, the tables the actions fill, the process-wide work records
// of the items being read, and the parser itself.
//
// A driver binds the tables (tlm0_bind_tables), sets up the scanner, runs
// tlm0_yyparse and releases the work records afterwards
// (tlm0_release_work_records).  One level-0 parse runs at a time.
#pragma once

#include <cstdint>
#include <type_traits>

#include "level0/parse/parse_param.h"
#include "level0/scan/scanner.h"

// One entry of the value stack: the scanner's fields, then what the actions
// fill for nonterminals.
struct TLM0_VALUE : TOKEN_VALUE {
    PARSE_LIST* names;       // etape_id.., id_list
    PARSE_OPERAND expr;      // expressions and names
    uint32_t unknown;        // inconnue, inconnue_coef
    PARSE_LINEAR_FORM terms; // equa_comp, equa_exp
    uint32_t groups;         // facette_groupe
};

// Largest number of entries the parser's stacks may hold (held on the
// heap): the deepest parenthesised expression is about as deep.
constexpr uint32_t TLM0_MAX_STACK_DEPTH = 10000000;

// What the grammar's actions fill, bound by the driver: the parse context
// (its declaration tables), and the expression and symbol tables into which
// expressions and names go (the context's own, or those of an expression
// parse).
extern PARSE_PARAM* tlm0_context;
extern PARSE_EXPR_TAB* tlm0_expressions;
extern SYMBOL_TAB* tlm0_symbols;

// Work records of the items being read (emptied at the start of each item).
extern PARSE_OBJECT current_object;
extern TLM0_PARSE_ITEM current_item;
extern PARSE_INTERFACE current_interface;
extern PARSE_TYPE current_type;
extern PARSE_EQUATION current_equation;
extern DYNTAB<PARSE_WORK_TERM> equation_unknowns;
extern PARSE_OCC_RULE current_occurrence_rule;
extern PARSE_TRANSITION current_transition;
extern PARSE_INTER_RULE current_interaction_rule;
extern PARSE_CONSEQUENT current_action;
extern DYNTAB<PARSE_CONSEQUENT>* action_target;
extern PARSE_LIST name_list;
extern PARSE_GROUP_SET group_list;
// Expression number of a parsed single expression; 0 after a file.
extern uint32_t parse_result;

// Parses the scanner's current input: 0 accepted, 1 after a syntax error, 2
// when the stacks would pass TLM0_MAX_STACK_DEPTH entries or their memory
// could not be had.
int tlm0_yyparse();
// The parser's error report: SCAN_parse_error (or SCAN_parse_error_expr for a
// text) with the current token and the message.
void tlm0_yyerror(const char* message);
// Releases the storage of the work records and empties them.
void tlm0_release_work_records();

static_assert(std::is_trivially_copyable_v<TLM0_VALUE>, "the parser's stacks are moved as bytes");
