// The value domains of a knowledge base.
//
// A domain code is 1 boolean, 2 integer, 3 real, 4 object, or 5 and above an
// enumerated domain: a list of symbol names (name ids of the knowledge base,
// in declaration order) at that 1-based position of the table.  Codes 1 to 4
// are built in and hold empty lists.  0 is no domain (or not yet known) and
// DOMAIN_ERROR (all bits set) an incompatible combination, for which an
// error has been reported.  Codes are compared as unsigned numbers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "level0/engine/vocabulary.h"
#include "utils/bloctab.h"

class SYMBOL_TAB;
class XML_NODE;

// The symbols of one enumerated domain, in declaration order.
struct TLM_DOMAIN_VALUES {
    static constexpr uint32_t BLOCK = 4;
    BLOCTAB<uint32_t> values{BLOCK};
};

class TLM_DOMAIN_TAB {
public:
    static constexpr uint32_t MODEL_BLOCK = 32;

    // The four built-in domains, with empty lists.
    explicit TLM_DOMAIN_TAB(uint32_t block_size = MODEL_BLOCK);

    // Number of codes (built-in ones included).
    uint32_t nb_domains() const { return lists_.nb_cur(); }
    // The list of a code; null for 0 and for a code beyond the table.
    const BLOCTAB<uint32_t>* values(uint32_t code) const;

    // The code of the first enumerated domain holding exactly the given values
    // (the same symbols as many times each, in any order); otherwise a copy of
    // the list is appended and its new code returned.
    uint32_t find_or_add(const BLOCTAB<uint32_t>& values);
    // True when some value of b's list belongs to a's list.
    bool intersects(uint32_t a, uint32_t b) const;
    // 0 when a or b is 0 or incompatible; the larger one when both are built
    // in; otherwise 5 when their lists intersect, else incompatible.
    uint32_t promote_domains(uint32_t a, uint32_t b) const;

    // The keyword of a built-in code (or of 0, or the unknown keyword for an
    // incompatible code) in the current language; for an enumerated code, its
    // values each between single quotes, separated by blanks, or "ENUMERE"
    // without a name table.
    std::string domain_text(uint32_t code, const SYMBOL_TAB* names) const;
    void write_text(std::ostream& out, uint32_t code, const SYMBOL_TAB* names) const;
    // Nothing for code 0; otherwise a child DOMAIN holding TYPE (the French
    // keyword) and, for an enumerated code, one ENUM_VALUE per value.
    void write_xml(uint32_t code, XML_NODE* parent, const SYMBOL_TAB& names) const;

private:
    BLOCTAB<TLM_DOMAIN_VALUES> lists_;
};

// 0 when a or b is 0 or incompatible; 5 when either is enumerated; else the smaller one.
uint32_t lower_domain(uint32_t a, uint32_t b);

// The symbols of the domain code, in declaration order; empty for a built-in
// code and for a code beyond the table.
std::vector<uint32_t> domain_value_list(const TLM_DOMAIN_TAB& domains, uint32_t code);
