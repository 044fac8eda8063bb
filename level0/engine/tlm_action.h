// Actions of level 0: affectations (the assignment of an expression's value
// to an attribute, or the solution of an equation system), their table, the
// application of affectation lists to a set of attribute values, and their
// printing.  Rules and transitions refer to affectations by number (from 1).
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

class ATTR_VALUES;
class TLM_EXPR_TAB;
class SYMBOL_TAB;
struct TLM_SYSTEM;

enum : uint8_t {
    AFFECTATION_ASSIGNMENT = 1,
    AFFECTATION_SOLVE_SYSTEM = 2,
};

// One affectation: 16 bytes, exactly the record of the compiled rules file.
struct TLM_AFFECTATION {
    uint8_t kind = 0;
    uint8_t unused[3] = {0, 0, 0};
    uint32_t object = 0;    // 1-based object of the assigned attribute
    uint32_t attribute = 0; // 1-based attribute within the object
    uint32_t value = 0;     // kind 1: expression number; kind 2: system number
};
static_assert(sizeof(TLM_AFFECTATION) == 16, "an affectation is 16 bytes");

using TLM_AFFECTATION_LIST = std::vector<uint32_t>;

// True when the number occurs in the list.
bool affectation_list_contains(const TLM_AFFECTATION_LIST& list, uint32_t number);

class TLM_AFFECTATION_TAB : public std::vector<TLM_AFFECTATION> {
public:
    virtual ~TLM_AFFECTATION_TAB() = default;

    // Applies affectation n (1-based) to the values.
    bool apply(uint32_t number, ATTR_VALUES& values);
    // Applies every affectation of the list in order, even after a failure;
    // true when all succeeded.
    static bool apply_list(const TLM_AFFECTATION_LIST& list, TLM_AFFECTATION_TAB& table, ATTR_VALUES& values);
    // An affectation of an unknown kind: asserts, evaluates, gives false.
    virtual bool apply_unknown(const TLM_AFFECTATION& affectation, ATTR_VALUES& values);
    // The list as level-0 text: "a(o)<--expr,RESOUDRE s".
    static void print_list(const TLM_AFFECTATION_LIST& list, std::ostream& out,
                           const TLM_EXPR_TAB& expressions, const TLM_AFFECTATION_TAB& affectations,
                           const std::vector<TLM_SYSTEM>* systems);
};
