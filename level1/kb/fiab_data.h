// Reliability data of failures, and the parameter record of their models.
//
// A failure variable may carry reliability data: the standard reliability
// models that describe it (model uses, at most one per kind, each with the
// values of its law parameters as expression nodes), the default model, the
// failure it replaces, and the groups and condition of the rules its model
// generates.  TLM0_FIAB_DATA is the instantiated form a variable holds; it
// knows whether data given for the study was merged into it.
//
// While one failure's model is emitted or written, the process-wide
// FIAB_PARAM_VALUES record holds the failure's values: its condition (word 0),
// its parameters (words 1-15), the access of the failure itself ("NM", word
// 16), that access's name form (word 17) and the failure's name (word 18),
// which expand_nm substitutes for "NM" in the model's names.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "level1/kb/file_read_elt.h"
#include "level1/kb/group_cond.h"
#include "level1/kb/xml_flags.h"
#include "utils/bloctab.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class XML_NODE;

// Reliability-model kinds (1-8) and law parameters (1-15).
enum : uint8_t {
    FIAB_MODEL_FIGE = 1,
    FIAB_MODEL_GLM = 2,
    FIAB_MODEL_GLTM = 3,
    FIAB_MODEL_G = 4,
    FIAB_MODEL_F = 5,
    FIAB_MODEL_TA = 6,
    FIAB_MODEL_TPE = 7,
    FIAB_MODEL_WB = 8,
    FIAB_LAST_MODEL = 8,
    FIAB_LAST_PARAMETER = 15,
};

// Words of the parameter record beyond the parameters.
enum : uint32_t {
    FIAB_WORD_CONDITION = 0,
    FIAB_WORD_NM = 16,
    FIAB_WORD_NM_NAME = 17,
    FIAB_WORD_MODEL_NAME = 18,
    FIAB_NB_WORDS = 19,
};

// The parameter codes of a kind, in table order (block 10); empty for FIGE and
// for a code outside 2-8.
BLOCTAB<uint8_t> fiab_model_parameters(uint32_t kind);
// The record word a model's expression names: "NM" 16 (17 in name form),
// "condition" 0, else the code of a parameter's fixed name or keyword, 0 when unknown.
uint32_t fiab_parameter_code(const char* text, bool name_form);

// One model named by a failure's reliability data.
struct TLM_FIAB_MODEL_USE {
    FILE_READ_ELT position;
    uint8_t kind = 0;
    uint32_t parameters[FIAB_LAST_PARAMETER + 1] = {}; // node of each parameter code's value, 0 = not given

    TLM_FIAB_MODEL_USE() = default;
    TLM_FIAB_MODEL_USE(const FILE_READ_ELT& where, uint8_t model_kind) : position(where), kind(model_kind) {}

    void clear_parameters();
    // Stores the value of a parameter code (1-15); without overwrite, one
    // already given is reported (SCAN_parameter_defined_twice) and kept.
    // Returns the report's result, else 0.
    uint32_t set_parameter(uint32_t code, uint32_t node, bool overwrite);
    // Every parameter the other gives replaces this use's value.
    void merge(const TLM_FIAB_MODEL_USE& other);
};

// The groups and the condition of the head are those of the rules the
// failure's model generates.
class TLM_FIAB_DATA : public TLM1_GROUP_COND {
public:
    static constexpr uint32_t USE_BLOCK = 8;

    TLM_FIAB_DATA() = default;
    explicit TLM_FIAB_DATA(const FILE_READ_ELT& where) : TLM1_GROUP_COND(where) {}

    // Without overwrite, a value already set is reported
    // (SCAN_default_model_defined_twice, SCAN_replace_failure_defined_twice)
    // and kept.  Return the report's result, else 0.
    uint32_t set_default_model(uint8_t kind, bool overwrite);
    uint32_t set_replace_failure(uint32_t node, bool overwrite);
    // The use of that kind, appended (without parameters) when there is none.
    TLM_FIAB_MODEL_USE* add_model_use(const FILE_READ_ELT& where, uint8_t kind);
    // The first use of that kind, null when none.
    TLM_FIAB_MODEL_USE* find_model_use(uint8_t kind) const;
    // The model a failure is emitted with: the default model, else the kind of
    // the first use, else 0.
    uint8_t chosen_kind() const;

    // Overlay of other data: its condition and groups when given, its replaced
    // failure when given (always when exact), its default model when given,
    // and its uses (parameters merged into a use of the same kind, else
    // appended).  When exact, the uses of a kind the other does not use go.
    void merge(const TLM_FIAB_DATA& other, bool exact);

    // The level-1 text of the data.
    void write_text(std::ostream& out, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& table) const;
    // The data of an instantiated failure, after its declaration: the replaced
    // failure as a comment, then the model as a macro call.
    void write_instantiated_text(std::ostream& out, uint32_t failure, const SYMBOL_TAB& names,
                                 const TLM1_EXPRESSION_TAB& table) const;
    // Children of the node selected by XML_FIAB_MODELS and XML_FIAB_GROUP_COND.
    void write_xml(XML_NODE* node, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& table,
                   uint32_t flags) const;

    // The condition of the generated rules, stored as it stands.
    void set_condition(uint32_t node) { condition_ = {node, 0, 0}; }

    uint8_t default_model = 0;     // kind code, 0 = not given
    uint32_t replaced_failure = 0; // access to the replaced failure, 0 = none
    BLOCTAB<TLM_FIAB_MODEL_USE> model_uses{USE_BLOCK};
};

// The instantiated reliability data of a variable.
class TLM0_FIAB_DATA : public TLM_FIAB_DATA {
public:
    TLM0_FIAB_DATA() = default;
    // Built from declared data: not modified.
    explicit TLM0_FIAB_DATA(const TLM_FIAB_DATA& data) : TLM_FIAB_DATA(data) {}
    TLM0_FIAB_DATA(const TLM0_FIAB_DATA&) = default;
    TLM0_FIAB_DATA& operator=(const TLM0_FIAB_DATA&) = default;

    // Data given for the study: merged (not exact), then marked modified.
    void merge_for_study(const TLM_FIAB_DATA& other);

    uint8_t modified = 0;
};

// The parameter record of the failure whose model is being emitted or written.
struct FIAB_PARAM_VALUES {
    uint32_t words[FIAB_NB_WORDS] = {};

    // word[code] := value; for code 16, word 17 := the name when not 0, else the value.
    void set(uint32_t code, uint32_t value, uint32_t name = 0);
    // Every word but 17 := 0.
    void clear();
    uint32_t operator[](uint32_t code) const { return code < FIAB_NB_WORDS ? words[code] : 0; }
};
extern FIAB_PARAM_VALUES fiab_param_values;

// The symbol's text with every "NM" replaced by the name of word 18 of the
// record, or that name appended when the text holds no "NM"; the text as it
// stands while word 18 is 0.
std::string expand_nm(uint32_t symbol, const SYMBOL_TAB& names);
// The symbol itself while word 18 is 0, else the symbol of the expanded text.
uint32_t expand_nm_symbol(uint32_t symbol, SYMBOL_TAB& names);
