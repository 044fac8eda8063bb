// One configuration of a study: a named set of values given to variables of
// objects before the study is instantiated.
//
// A configuration is read from a configuration text (or its XML form) into a
// record held by the reader, then copied into the study's configuration table
// (TLM0_MODEL::add_configuration).  It keeps its source position, its
// description and its name as name ids, its kind, the names of the manual
// rules it switches on and the values it assigns; the names in an assignment
// are resolved only when the study is verified.
#pragma once

#include <cstdint>

#include "level1/kb/file_read_elt.h"
#include "utils/bloctab.h"

class SYMBOL_TAB;

// Kinds of configuration (0 until the configuration is added to a study).
enum TLM0_CONFIGURATION_KIND : uint8_t {
    CONFIG_KIND_NONE = 0,
    CONFIG_KIND_PROFILE = 1,
    CONFIG_KIND_BASE = 2,
    CONFIG_KIND_OVERLOAD = 3,
    CONFIG_KIND_VARIANT = 4,
    CONFIG_KIND_FLAG = 5,
};

// The variable of one object: object name id (0: the system object of the
// GLOBAL type) and variable name id.
struct TLM0_CONFIG_ASSOCIATION {
    uint32_t object = 0;
    uint32_t variable = 0;

    void set(uint32_t object_name, uint32_t variable_name)
    {
        object = object_name;
        variable = variable_name;
    }
};

// A value given to a variable: where it was written, the value expression as
// read (node index) and the two results of its later resolution (0 until then).
struct TLM0_CONFIG_AFFECTATION {
    TLM0_CONFIG_ASSOCIATION target;
    uint32_t file = 0;
    uint32_t line = 0;
    uint32_t source_value = 0;
    uint32_t resolution = 0;
    uint32_t resolved_value = 0;
};

class TLM0_CONFIGURATION : public FILE_READ_ELT {
public:
    static constexpr uint32_t RULE_BLOCK = 4;
    static constexpr uint32_t LIST_BLOCK = 10;

    TLM0_CONFIGURATION() = default;
    TLM0_CONFIGURATION(uint32_t file_name, uint32_t line_number, uint32_t name_id)
        : FILE_READ_ELT(file_name, line_number), name(name_id)
    {
    }

    // Takes the description when there is none yet; a second one is
    // reported (CONFIG_description_defined_twice) and the first kept.
    // Returns the error count.
    uint32_t set_description(uint32_t label_id, const SYMBOL_TAB& names);
    // Appends one assignment of value (node index) to variable of object.
    void add_assignment(uint32_t object, uint32_t variable, const FILE_READ_ELT& position, uint32_t value);

    uint32_t label = 0;       // description, 0 = none
    uint32_t name = 0;        // 0 = unnamed
    uint32_t flag_object = 0; // object carrying the configuration's variable, 0 until verified
    uint8_t kind = CONFIG_KIND_NONE;
    BLOCTAB<uint32_t> manual_rules{RULE_BLOCK};
    BLOCTAB<TLM0_CONFIG_AFFECTATION> assignments{LIST_BLOCK};
};

// The fixed name of a kind ("PROFIL", "BASE", ...), "UNKNOWN" for any other code.
const char* configuration_kind_name(uint32_t kind);
