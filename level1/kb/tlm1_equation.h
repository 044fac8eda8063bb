// Equations: the named linear relations of types and objects.
//
// An equation carries its source position, a characteristic part (name,
// error count, owner, origin, label), its kind (linear is the only one), its
// formula and condition (node indexes of the knowledge base's expression
// table), the equation system it belongs to and, once instantiated, its
// linear terms.  Each part is given once: a second value is reported with the
// equation's name and replaces the first.  Equations are plain records kept
// by value, in declaration order, in the equation list of their holder.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level0/engine/vocabulary.h"
#include "level1/kb/file_read_elt.h"
#include "level1/kb/tlm1_characteristic.h"
#include "utils/bloctab.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class XML_NODE;

// One term of an instantiated equation: the variable access of the unknown
// (0 for the constant term, always the first) and its coefficient (0 = none).
struct LINEAR_TERM {
    uint32_t unknown = 0;
    uint32_t coefficient = 0;
    bool operator==(const LINEAR_TERM&) const = default;
};

class TLM1_EQUATION : public FILE_READ_ELT, public TLM1_CHARACTERISTIC {
public:
    static constexpr uint32_t TERM_BLOCK = 10;

    TLM1_EQUATION() = default;
    // An equation of that position and name, every other part 0, no linear terms.
    TLM1_EQUATION(const FILE_READ_ELT& position, uint32_t name_id)
        : FILE_READ_ELT(position), TLM1_CHARACTERISTIC(name_id)
    {
    }

    // Set once: a part already set is reported with the equation's name and
    // counted; the new value is stored in either case.  Each returns the
    // equation's error count.
    uint32_t set_condition(uint32_t node, const SYMBOL_TAB& names);
    uint32_t set_kind(EQUATION_KIND new_kind, const SYMBOL_TAB& names);
    uint32_t set_formula(uint32_t node, const SYMBOL_TAB& names);
    uint32_t set_system(uint32_t system_name, const SYMBOL_TAB& names);

    // A redefinition: the other's origin and label where set, its position,
    // and each of kind, formula, condition and system where the other has it.
    // Returns 0.
    uint32_t merge(const TLM1_EQUATION& other);

    // Appends an EQUATION element: NAME, SYSTEM, KIND, CONDITION and FORMULA,
    // each only when set.
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions) const;
    // The equation in level-1 text, ended by ";\n"; nothing without a formula.
    std::ostream& write_text(std::ostream& out, const SYMBOL_TAB& names,
                             const TLM1_EXPRESSION_TAB& expressions) const;

    EQUATION_KIND kind = EQUATION_KIND_NOT_GIVEN;
    uint32_t formula = 0;   // node index, 0 = none
    uint32_t condition = 0; // node index, 0 = none
    uint32_t system = 0;    // name of the equation system, 0 = none
    BLOCTAB<LINEAR_TERM> linear_terms{TERM_BLOCK};
};

// The equation lists of types and objects, in declaration order.
using TLM1_EQUATION_LIST = BLOCTAB<TLM1_EQUATION>;
inline constexpr uint32_t EQUATION_LIST_BLOCK = 10;

// The first equation of the list with that name, null when none.
TLM1_EQUATION* find_equation(const TLM1_EQUATION_LIST& equations, uint32_t name_id);
