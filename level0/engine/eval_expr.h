// The expression table of a runtime model, which knows the model's objects,
// and the arithmetic helpers shared by evaluation and constant folding.
// The evaluation itself is an operation of ATTR_VALUES (attr_index.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "level0/engine/attr_index.h"
#include "level0/engine/tlm_expr.h"

class EVAL_EXPR_TAB : public TLM_EXPR_TAB {
public:
    EVAL_EXPR_TAB(std::vector<TLM_OBJECT>* objects, const SYMBOL_TAB* names, uint32_t capacity = 0);

    // {object name, attribute name} of attribute m of object n; {0, 0} out of range.
    std::pair<uint32_t, uint32_t> attribute_names(uint32_t object, uint32_t attribute) const override;
    // The names of the attribute stored at the place: the object whose number
    // has the low 16 bits kept and whose attribute of that number is stored
    // there (a study may have more than 65 535 objects).
    std::pair<uint32_t, uint32_t> place_names(const TLM_OPERAND& operand) const override;
    // Attribute m of object n (both 1-based); null when out of range.
    TLM_ATTRIBUTE* attribute(uint32_t object, uint32_t attribute) const;
    std::vector<TLM_OBJECT>* objects() const { return objects_; }
    void set_objects(std::vector<TLM_OBJECT>* objects) { objects_ = objects; }

    // Expression operands become direct instruction references; with the flag,
    // attribute operands become storage places.
    void resolve_operands(bool attributes_to_places);
    bool is_constant_operand(const TLM_OPERAND& operand) const;
    bool is_constant_instruction(const TLM_EXPR& instruction) const;

private:
    std::vector<TLM_OBJECT>* objects_;
};

// n! for n >= 0 when it fits a signed 32-bit integer; false otherwise.
bool tlm_factorial(int32_t n, int32_t& result);
// ln(n!) for n >= 0.
double tlm_ln_factorial(int32_t n);
// Real to integer as the level-0 conversions do it: truncation toward zero;
// NaN and values outside the 32-bit range give INT32_MIN.
int32_t tlm_real_to_integer(double x);
