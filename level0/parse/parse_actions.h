// The semantic operations of the level-0 grammar: what the actions call to
// record what they read in the parse context bound to the grammar
// (tlm0_context, tlm0_expressions, tlm0_symbols of tlm0_grammar.h) and in the
// work records of the items being read.  They check what can be checked while
// reading (declarations made twice, unknown groups, items without domain),
// report on level0_catalogue and let the parse go on; everything that needs
// the whole study is left to verification.
//
// Also the standard groups of a context, made before a parse and renamed
// after it, the linear forms of equations, and the writing of an action as
// level-0 text.
#pragma once

#include <cstdint>
#include <ostream>

#include "level0/parse/parse_param.h"

// ------------------------------------------------ expressions for the grammar
// Node builders over the bound expression table.
PARSE_OPERAND grammar_make_operator(uint16_t opcode, const PARSE_OPERAND& first, const PARSE_OPERAND& second,
                                    uint32_t line);
uint32_t grammar_store(const PARSE_OPERAND& operand);
PARSE_OPERAND grammar_boolean(bool value, uint32_t line);
PARSE_OPERAND grammar_integer(int32_t value);
PARSE_OPERAND grammar_real(double value);
PARSE_OPERAND grammar_symbol(uint32_t symbol);
PARSE_OPERAND grammar_name(uint32_t object, uint32_t attribute, uint32_t line);
void grammar_set_global_object(uint32_t name);

// ------------------------------------------------------------------- items
// Empties the item work record and starts an item of the current object.
void start_item(uint32_t name, ATTRIBUTE_KIND kind);
// Gives the item its value unless it has one (SCAN_attribute_value_declared_twice
// with the qualifier) or a reinitialisation value (SCAN_attribute_reinit_declared_twice).
void set_value(TLM0_PARSE_ITEM& item, uint32_t expression, uint8_t reinitialisation, const char* qualifier);
// A label of 0 does nothing; a second label reports and replaces the first.
void set_label(TLM0_PARSE_ITEM& item, uint32_t label);
// The same for the domain.
void set_domain(TLM0_PARSE_ITEM& item, int32_t domain);
// Appends a quoted value of a symbolic domain (repeats kept).
void add_symbolic_value(TLM0_PARSE_ITEM& item, uint32_t symbol);
// Adds the finished item to the current object unless its name is taken
// (SCAN_attribute_declared_twice) or it has no domain (SCAN_attribute_domain_unknown).
void add_item(const TLM0_PARSE_ITEM& item);

// ---------------------------------------------------------------- objects
// Sets the current object's description; a second one reports and replaces it.
void set_object_description(uint32_t description, uint32_t line);
void add_interface(const PARSE_INTERFACE& interface);

// ----------------------------------------------------------------- groups
// Creates once per context the two standard groups and the default group set.
void init_group_sets(PARSE_PARAM& context);
// Renames the two standard group symbols to their words in the current
// level-0 keyword language.
void rename_standard_groups(PARSE_PARAM& context);
// Inserts the named group into the list in ascending order
// (SCAN_unknown_subset, SCAN_subset_added_twice).
void add_group_to_list(uint32_t line, uint32_t name, PARSE_GROUP_SET& list);
// Number of the group set equal to the list, appended when new.
uint32_t close_group_list(const PARSE_GROUP_SET& list);
// Sets a rule's group set (0: the default set); a second one reports and is ignored.
void set_rule_groups(PARSE_RULE& rule, uint32_t line, uint32_t group_set);

// ------------------------------------------------------------------ rules
// Empties the transition work record; actions go to its list.
void start_transition(TRANSITION_KIND kind);
void add_transition(const PARSE_TRANSITION& transition);
// Appends to the list action_target designates.
void add_action(const PARSE_CONSEQUENT& action);

// -------------------------------------------------------------- equations
// Appends a working term {no coefficient, line, object, attribute}; its number.
uint32_t declare_unknown(uint32_t line, uint32_t object, uint32_t attribute);
void negate_terms(PARSE_LINEAR_FORM& form);
// Adds the signed expression e (-n: the negation of n) to the form's constant.
void add_constant_term(PARSE_LINEAR_FORM& form, int32_t expression);
// L := L + R; a term of the same unknown as one of L is merged into it.
void add_terms(PARSE_LINEAR_FORM& left, const PARSE_LINEAR_FORM& right);
// The equation's right-hand side and terms from the form.
void set_formula(const PARSE_LINEAR_FORM& form, PARSE_EQUATION& equation);

// Writes an action as level-0 text.
void parse_consequent_text(const PARSE_CONSEQUENT& action, std::ostream& out,
                           const PARSE_EXPR_TAB& expressions);
