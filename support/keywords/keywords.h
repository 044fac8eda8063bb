// Keyword tables of the modelling languages.
//
// The bilingual keywords live as display records in keyword_catalogue (level 1)
// and level0_keyword_catalogue (level 0).  Several enumerations (domains,
// edition modes, roles, characteristics, transition kinds, laws, reliability
// models and their parameters) are stored as small codes; a slot table maps
// each code to the key of its keyword, and the operations below turn a code
// into its keyword and a text back into a code.  Slot 0 of most tables holds
// ALL_unknown_keyword, printed for codes outside the table.
//
// Language arguments: 0 the language of keyword_catalogue, 1 French, 2 English.
#pragma once

#include "support/messages/message_row.h"

#include <cstdint>

extern const DISPLAY_ROW keyword_table[];        // 363 records, level 1
extern const DISPLAY_ROW level0_keyword_table[]; // 58 records, level 0

// Slot tables: key symbols of message_keys() indexed by code; 0 = no keyword.
extern uint32_t domain_keys[6];
extern uint32_t edition_keys[2][16]; // [0] first column, [1] second column
extern uint32_t role_keys[15];
extern uint32_t characteristic_keys[6];
extern uint32_t transition_kind_keys[5];
extern uint32_t linear_keys[2];
extern uint32_t boolean_keys[2]; // slot 0 false, slot 1 true
extern uint32_t model_kind_keys[9];
extern uint32_t law_parameter_keys[16];
extern uint32_t law_keys[40];
extern uint32_t law_alias_keys[5];
extern uint32_t graphic_rule_keys[9]; // slots 1-8 filled by the graphic descriptions

// Fixed upper-case names used as values in XML files (not translated).
extern const char* const model_kind_xml_names[9];
extern const char* const law_parameter_xml_names[16];
extern const char* const config_kind_names[6];

// The start-up values of the slot tables: slot 0 the key of the empty text
// (domains and edition modes: no key; graphic rules: ALL_unknown_keyword).
void clear_keyword_tables();
// Puts the keys into every slot table but graphic_rule_keys.
void fill_keyword_tables();

// Code to keyword.
const char* domain_keyword(int32_t code, uint32_t language);
const char* edition_keyword(int32_t code, uint32_t language);
const char* role_keyword(int32_t code, uint32_t language);
const char* boolean_keyword(int32_t value, uint32_t language);
const char* characteristic_keyword(int32_t kind);
const char* linear_keyword(int32_t value);
const char* transition_kind_keyword(int32_t kind);
const char* law_keyword(int32_t code);
const char* fiab_param_keyword(int32_t code);
const char* fiab_model_keyword(int32_t code);
const char* xml_fiab_param_name(int32_t code);
const char* xml_fiab_model_name(int32_t code);
const char* config_kind_name(int32_t code);

// Text to code (a keyword matches its key text, its French or English word).
int32_t role_code(const char* text);
int32_t edition_code(const char* text);
int32_t characteristic_code(const char* text);
int32_t boolean_code(const char* text); // 0 false, 1 true, -1 neither
int32_t law_code(const char* text);
int32_t xml_fiab_param_code(const char* text);
int32_t xml_fiab_model_code(const char* text);
int32_t config_kind_code(const char* text);
