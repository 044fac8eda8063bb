// Characteristics: the common part of variables, rules, equations and
// interface definitions.
//
// TLM1_CHARACTERISTIC holds the item's name, its error count (the setters add
// their reports to it), the item that holds it (owner), the type it inherits
// or redefines it from (origin, 0 when defined where it stands) and its label.
// TLM1_ED_CHARACTERISTIC adds the edition flags and the role.  All names and
// labels are symbols of the knowledge base's name table.
#pragma once

#include <cstdint>
#include <iosfwd>

class SYMBOL_TAB;

class TLM1_CHARACTERISTIC {
public:
    TLM1_CHARACTERISTIC() = default;
    explicit TLM1_CHARACTERISTIC(uint32_t name_id) : name(name_id) {}

    // Stores the label; one already set is reported (SCAN_label_defined_twice
    // with the item's name) and counted first.  Returns the error count.
    uint32_t set_label(uint32_t new_label, const SYMBOL_TAB& names);
    // Takes the other's origin and label where they are not 0.
    void merge(const TLM1_CHARACTERISTIC& other);
    // When a label is set: a line end, the indent, the label keyword, a blank
    // and the label between double quotes (written safely for the preprocessor).
    void write_label(const char* indent, std::ostream& out, const SYMBOL_TAB& names) const;

    uint32_t name = 0;
    uint32_t error_count = 0;
    uint32_t owner = 0;
    uint32_t origin = 0;
    uint32_t label = 0;
};

// Edition levels (cumulative): 1 not visible, 3 visible, 7 changeable; bit 8 mandatory.
// Roles: 1 standard, 2 design, 4 reference, 8 temporary (0: not given).
enum : uint8_t {
    EDITION_NOT_VISIBLE = 1,
    EDITION_VISIBLE = 3,
    EDITION_CHANGEABLE = 7,
    EDITION_MANDATORY = 8,
    ROLE_STANDARD = 1,
    ROLE_DESIGN = 2,
    ROLE_REFERENCE = 4,
    ROLE_TEMPORARY = 8,
};

// XML selection flags of the characteristics, shared by the items' writers.
enum : uint32_t {
    XML_EDITION = 8,
    XML_ROLE = 16,
    XML_LABEL = 32,
};

class TLM1_ED_CHARACTERISTIC : public TLM1_CHARACTERISTIC {
public:
    TLM1_ED_CHARACTERISTIC() = default;
    explicit TLM1_ED_CHARACTERISTIC(uint32_t name_id) : TLM1_CHARACTERISTIC(name_id) {}

    // Stores the role; returns the error count.
    uint32_t set_role(uint8_t new_role);
    // The characteristic merge, then the other's edition, role and reserved word where not 0.
    void merge(const TLM1_ED_CHARACTERISTIC& other);
    void set_all_editions() { edition = EDITION_CHANGEABLE; }
    void clear_editions(uint8_t bits) { edition &= static_cast<uint8_t>(~bits); }
    // Edition 0 becomes 7, one without bit 2 becomes 1, one with bit 2 but not
    // bit 4 becomes 3; role 0 becomes 1.  Reports nothing.
    void complete_defaults();

    uint8_t edition = 0;
    uint8_t role = 0;
    uint32_t reserved = 0;
};
