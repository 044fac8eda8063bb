// The interface between the level-1 grammar and what is built from a text.
//
// The grammar builds nothing but expression nodes: for every declaration,
// facet and item boundary it calls one operation of the parser object that
// started the parse.  Each operation of TLM_GENERAL_PARSER refuses its
// construct by default (SCAN_instruction_not_allowed with the construct's
// word, the scanner's file and line) and marks the parse failed, so a parser
// class accepts exactly the constructs whose operations it overrides.  The
// operations are listed once, as the rows of TLM_PARSER_OPERATIONS: the class
// declares them from the rows, their defaults refuse with the row's
// construct key, and a recording parser overrides every row.
//
// Arguments: a location points to the grammar value of the token that opens
// the construct (its file symbol and line); names, labels and strings are
// symbols of the parser's name table (0 = absent); an expression is a node
// index of its expression table (0 = absent); a name list is the grammar's
// shared list, valid only during the call (an operation that keeps the names
// copies them).
#pragma once

#include <cstdint>
#include <cstdio>

#include "level0/engine/vocabulary.h"
#include "level0/scan/scanner.h"
#include "support/messages/message_catalogue.h"
#include "utils/bloctab.h"

class TLM1_EXPRESSION;
class TLM1_EXPRESSION_TAB;
class SYMBOL_TAB;

// A list of name symbols.
using NAME_LIST = BLOCTAB<uint32_t>;

// X(operation, parameters, arguments, argument kinds, construct key)
// Argument kinds, one letter per argument: l location, s symbol, e
// expression, n number, L name list.
// clang-format off
#define TLM_PARSER_OPERATIONS(X) \
    X(set_action, (uint32_t action), (action), "e", msg::INST_op_name_action) \
    X(set_condition, (uint32_t condition), (condition), "e", msg::INST_op_name_condition) \
    X(set_default_value, (const TOKEN_VALUE* location, uint32_t value), (location, value), "le", msg::INST_op_name_default_or_init_value) \
    X(set_description, (uint32_t text), (text), "s", msg::INST_description_keyword) \
    X(set_enumerated_domain, (const NAME_LIST* names), (names), "L", msg::INST_op_no_name) \
    X(set_edition_flag, (uint8_t flag), (flag), "n", msg::INST_edition_keyword) \
    X(reset_edition_flags, (), (), "", msg::INST_op_no_name) \
    X(clear_edition_flag, (uint8_t flag), (flag), "n", msg::INST_op_no_name) \
    X(set_role, (uint32_t role), (role), "n", msg::INST_role_keyword) \
    X(set_graphic_kind, (uint32_t kind), (kind), "n", msg::INST_gr_kind_keyword) \
    X(set_equation_kind, (EQUATION_KIND kind), (kind), "n", msg::INST_op_no_name) \
    X(set_else, (uint32_t action), (action), "e", msg::INST_op_name_else) \
    X(set_formula, (uint32_t formula), (formula), "e", msg::INST_op_name_formula) \
    X(set_given, (uint32_t given), (given), "e", msg::INST_op_name_given) \
    X(define_group, (uint32_t name, uint32_t label), (name, label), "ss", msg::INST_group_keyword) \
    X(set_groups, (const NAME_LIST* names), (names), "L", msg::INST_groups_name_keyword) \
    X(set_value, (const TOKEN_VALUE* location, uint32_t value), (location, value), "le", msg::INST_op_init_value_keyword) \
    X(set_label, (uint32_t text), (text), "s", msg::INST_label_keyword) \
    X(set_law, (uint32_t law, uint32_t parameters), (law, parameters), "se", msg::INST_law_parameter_keyword) \
    X(set_cardinality, (int32_t minimum, int32_t maximum), (minimum, maximum), "nn", msg::INST_op_cardinal_keyword) \
    X(set_interface_objects, (const NAME_LIST* names), (names), "L", msg::INST_op_no_name) \
    X(set_reinitialisation, (const TOKEN_VALUE* location, uint32_t value), (location, value), "le", msg::INST_reinitialisation_keyword) \
    X(set_repaired, (const NAME_LIST* names), (names), "L", msg::INST_reparation_keyword) \
    X(set_stage, (uint32_t stage), (stage), "s", msg::INST_stage_keyword) \
    X(add_stage_level, (const TOKEN_VALUE* location, const NAME_LIST* names, uint32_t condition, uint32_t label), (location, names, condition, label), "lLes", msg::INST_order_stage_keyword) \
    X(add_numbered_stage, (const TOKEN_VALUE* location, const NAME_LIST* names, int32_t number), (location, names, number), "lLn", msg::INST_order_stage_keyword) \
    X(set_kind_of, (const NAME_LIST* names), (names), "L", msg::INST_kind_of_keyword) \
    X(set_equation_system, (uint32_t system), (system), "s", msg::INST_equation_system_keyword) \
    X(define_system, (uint32_t name, uint32_t label), (name, label), "ss", msg::INST_system_name_keyword) \
    X(set_then, (uint32_t action), (action), "e", msg::INST_op_name_then) \
    X(set_interface_kind, (uint32_t type), (type), "s", msg::INST_kind_keyword) \
    X(set_configured_value, (const TOKEN_VALUE* location, uint32_t object, uint32_t variable, uint32_t value), (location, object, variable, value), "lsse", msg::INST_value_keyword) \
    X(begin_attribute, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_attribute_keyword) \
    X(begin_configuration, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_configuration_keyword) \
    X(begin_constant, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_constant_keyword) \
    X(begin_effect, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_effect_keyword) \
    X(begin_equation, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_equation_keyword) \
    X(begin_failure, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_failure_keyword) \
    X(begin_failure_transition, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_failure_transition_keyword) \
    X(begin_unavailability_transition, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_indisp_transition_keyword) \
    X(begin_interaction_rule, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_interaction_keyword) \
    X(begin_interface, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_interface_keyword) \
    X(begin_law_parameter, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_law_parameter_keyword) \
    X(begin_object, (const TOKEN_VALUE* location, uint32_t name, uint32_t type, uint32_t kind), (location, name, type, kind), "lssn", msg::INST_object_keyword) \
    X(begin_occurrence_rule, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_occurrence_keyword) \
    X(begin_repair_transition, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_reparation_keyword) \
    X(begin_transition, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_transition_transition_keyword) \
    X(begin_type, (const TOKEN_VALUE* location, uint32_t name), (location, name), "ls", msg::INST_type_keyword) \
    X(begin_reliability_model, (const TOKEN_VALUE* location, uint32_t kind), (location, kind), "ln", msg::INST_type_keyword) \
    X(begin_values, (const TOKEN_VALUE* location), (location), "l", msg::INST_valeurs_keyword) \
    X(end_attribute, (), (), "", msg::INST_op_no_name) \
    X(end_configuration, (), (), "", msg::INST_op_no_name) \
    X(end_constant, (), (), "", msg::INST_op_no_name) \
    X(end_effect, (), (), "", msg::INST_op_no_name) \
    X(end_equation, (), (), "", msg::INST_op_no_name) \
    X(end_failure, (), (), "", msg::INST_op_no_name) \
    X(end_interaction_rule, (), (), "", msg::INST_op_no_name) \
    X(end_interface, (), (), "", msg::INST_op_no_name) \
    X(end_law_parameter, (), (), "", msg::INST_op_no_name) \
    X(end_object, (), (), "", msg::INST_op_no_name) \
    X(end_occurrence_rule, (), (), "", msg::INST_op_no_name) \
    X(end_transition, (), (), "", msg::INST_op_no_name) \
    X(end_type, (), (), "", msg::INST_op_no_name) \
    X(end_reliability_model, (), (), "", msg::INST_op_no_name) \
    X(end_values, (), (), "", msg::INST_op_no_name) \
    X(set_domain, (uint32_t domain), (domain), "n", msg::INST_domain_keyword) \
    X(drop_attribute, (), (), "", msg::INST_op_no_name) \
    X(drop_configuration, (), (), "", msg::INST_op_no_name) \
    X(drop_constant, (), (), "", msg::INST_op_no_name) \
    X(drop_effect, (), (), "", msg::INST_op_no_name) \
    X(drop_equation, (), (), "", msg::INST_op_no_name) \
    X(drop_failure, (), (), "", msg::INST_op_no_name) \
    X(drop_interaction_rule, (), (), "", msg::INST_op_no_name) \
    X(drop_interface, (), (), "", msg::INST_op_no_name) \
    X(drop_law_parameter, (), (), "", msg::INST_op_no_name) \
    X(drop_object, (), (), "", msg::INST_op_no_name) \
    X(drop_occurrence_rule, (), (), "", msg::INST_op_no_name) \
    X(drop_transition, (), (), "", msg::INST_op_no_name) \
    X(drop_reliability_model, (), (), "", msg::INST_op_no_name) \
    X(drop_type, (), (), "", msg::INST_op_no_name) \
    X(recover_values, (), (), "", msg::INST_op_no_name) \
    X(begin_reliability_data, (const TOKEN_VALUE* location), (location), "l", msg::INST_op_no_name) \
    X(end_reliability_data, (), (), "", msg::INST_op_no_name) \
    X(set_default_model, (uint32_t kind), (kind), "n", msg::INST_op_no_name) \
    X(set_replaced_failure, (uint32_t failure), (failure), "e", msg::INST_op_no_name) \
    X(begin_model_use, (const TOKEN_VALUE* location, uint32_t kind), (location, kind), "ln", msg::INST_op_no_name) \
    X(end_model_use, (), (), "", msg::INST_op_no_name) \
    X(set_model_parameter, (uint32_t name, uint32_t value), (name, value), "se", msg::INST_op_no_name)
// clang-format on

class TLM_GENERAL_PARSER {
public:
    // Keeps the tables (not owned); ok is set by each parse.
    TLM_GENERAL_PARSER(SYMBOL_TAB* names, TLM1_EXPRESSION_TAB* expressions);
    virtual ~TLM_GENERAL_PARSER() = default;
    TLM_GENERAL_PARSER(const TLM_GENERAL_PARSER&) = delete;
    TLM_GENERAL_PARSER& operator=(const TLM_GENERAL_PARSER&) = delete;

    // Parses an open stream (file_name for its messages) with this parser
    // receiving the constructs.  True when the text was accepted, no parse
    // error was reported and no operation failed.  The keyword language the
    // scanner ended with is kept in keyword_catalogue (and becomes the
    // message language while that is undetermined); the message contexts
    // are back at their depth.
    bool parse(FILE* file, const char* file_name);
    // Opens and parses a source file.
    virtual bool scan_file(const char* file_name) = 0;

    // RESOUDRE_SYSTEME ( name ) in an action: accepted silently by default.
    virtual void use_system(uint32_t system);

#define TLM_PARSER_DECLARE(operation, parameters, arguments, kinds, construct)                               \
    virtual void operation parameters;
    TLM_PARSER_OPERATIONS(TLM_PARSER_DECLARE)
#undef TLM_PARSER_DECLARE

    // Reports key (an error) with the construct's word in the message
    // language, the scanner's file name and line; marks the parse failed.
    void report_not_allowed(MESSAGE_KEY key, MESSAGE_KEY construct);
    void mark_failed() { ok_ = false; }
    bool ok() const { return ok_; }

    // The node index of a node of the expression table, 0 for any other
    // number (the grammar's nodes are indexes already).
    uint32_t node_index(uint32_t node) const;
    // The node of a 1-based index of the expression table.
    TLM1_EXPRESSION expression(uint32_t index) const;

    SYMBOL_TAB* names() const { return names_; }
    TLM1_EXPRESSION_TAB* expressions() const { return expressions_; }

private:
    SYMBOL_TAB* names_;
    TLM1_EXPRESSION_TAB* expressions_;
    bool ok_ = false;
};
