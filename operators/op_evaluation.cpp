// Values of expression nodes in an environment.
//
// Evaluation is partial: an unknown value gives false, and may hand back a reduced node.
//
// An operation a class owns whose body is not written yet behaves as its
// parent class's (TLM1_INHERITED).
#include "operators/operator_classes.h"

#include <cstring>
#include <ostream>

#include "level1/check/tlm1_environment.h"

// ---------------------------------------------------------------- literals

bool QOP_BOOLEAN_ACCESS::boolean_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&, uint8_t& value,
                                       TLM1_EXPRESSION&) const
{
    value = node.key().w1 != 0 ? 1 : 0;
    return true;
}

bool QOP_INTEGER_ACCESS::integer_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&, int32_t& value,
                                       TLM1_EXPRESSION&) const
{
    value = static_cast<int32_t>(node.key().w1);
    return true;
}

bool QOP_REAL_ACCESS::real_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&, double& value,
                                 TLM1_EXPRESSION&) const
{
    const uint64_t bits = uint64_t(node.key().w2) << 32 | node.key().w1;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// Symbols, objects, aliases and types: the node's first word.
bool QOP_GEN_SYMBOL_ACCESS::symbol_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&, uint32_t& value,
                                         TLM1_EXPRESSION&) const
{
    value = node.key().w1;
    return true;
}

// ---------------------------------------------------------------- family evaluations

bool QOP_BINARY_ARITHMETIC::evaluate_integers(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, int32_t&,
                                              TLM1_EXPRESSION&) const
{
    return false;
}
bool QOP_BINARY_ARITHMETIC::evaluate_reals(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, double&,
                                           TLM1_EXPRESSION&) const
{
    return false;
}

bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_booleans(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, uint8_t&,
                                                       TLM1_EXPRESSION&) const
{
    return false;
}
bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_integers(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, uint8_t&,
                                                       TLM1_EXPRESSION&) const
{
    return false;
}
bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_reals(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, uint8_t&,
                                                    TLM1_EXPRESSION&) const
{
    return false;
}
bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_symbols(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, uint8_t&,
                                                      TLM1_EXPRESSION&) const
{
    return false;
}

// Both operands must designate an object; nothing is reduced.
bool QOP_BINARY_BOOLEAN_COMPUTATION::evaluate_objects(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                                      uint8_t& value, TLM1_EXPRESSION&) const
{
    const uint32_t a = node.operand1().object_value(env);
    if (a == 0)
        return false;
    const uint32_t b = node.operand2().object_value(env);
    if (b == 0)
        return false;
    value = compare_objects(a, b) ? 1 : 0;
    return true;
}

// The typed arithmetic and comparisons take their value from the family evaluation of their kind.
#define TLM1_VALUE_BY(cls, op, evaluation)                                                                   \
    TLM1_RET_##op cls::op TLM1_SIG_##op { return evaluation TLM1_ARGS_##op; }
TLM1_VALUE_BY(QOP_INTEGER_PLUS, integer_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_MINUS, integer_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_MUL, integer_value, evaluate_integers)
TLM1_VALUE_BY(QOP_REAL_PLUS, real_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_MINUS, real_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_MUL, real_value, evaluate_reals)
TLM1_VALUE_BY(QOP_BOOLEAN_OR, boolean_value, evaluate_booleans)
TLM1_VALUE_BY(QOP_BOOLEAN_AND, boolean_value, evaluate_booleans)
TLM1_VALUE_BY(QOP_BOOLEAN_EQUAL, boolean_value, evaluate_booleans)
TLM1_VALUE_BY(QOP_BOOLEAN_NOT_EQUAL, boolean_value, evaluate_booleans)
TLM1_VALUE_BY(QOP_INTEGER_EQUAL, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_NOT_EQUAL, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_GREATER, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_GREATER_OR_EQ, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_LESS, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_INTEGER_LESS_OR_EQ, boolean_value, evaluate_integers)
TLM1_VALUE_BY(QOP_REAL_EQUAL, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_NOT_EQUAL, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_GREATER, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_GREATER_OR_EQ, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_LESS, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_REAL_LESS_OR_EQ, boolean_value, evaluate_reals)
TLM1_VALUE_BY(QOP_SYMBOL_EQUAL, boolean_value, evaluate_symbols)
TLM1_VALUE_BY(QOP_SYMBOL_NOT_EQUAL, boolean_value, evaluate_symbols)
TLM1_VALUE_BY(QOP_OBJECT_EQUAL, boolean_value, evaluate_objects)
TLM1_VALUE_BY(QOP_OBJECT_NOT_EQUAL, boolean_value, evaluate_objects)
#undef TLM1_VALUE_BY

TLM1_INHERITED(QOP_BOOL_INTO_INTEGER, QOP_WITH_ONE_EXPR, integer_value)
TLM1_INHERITED(QOP_BOOL_INTO_REAL, QOP_WITH_ONE_EXPR, real_value)
TLM1_INHERITED(QOP_INTEGER_INTO_REAL, QOP_WITH_ONE_EXPR, real_value)
TLM1_INHERITED(QOP_UNKNOWN_ACCESS, QOP_WITH_ONE_EXPR, real_value)
TLM1_INHERITED(QOP_BOOLEAN_NOT, QOP_UNARY_COMPUTATION, boolean_value)
TLM1_INHERITED(QOP_REAL_INTEGRAL, QOP_UNARY_COMPUTATION, real_value)
TLM1_INHERITED(QOP_BOOLEAN_ST_TIME, QOP_UNARY_COMPUTATION, real_value)
TLM1_INHERITED(QOP_BOOLEAN_REALIZED, QOP_UNARY_COMPUTATION, boolean_value)
TLM1_INHERITED(QOP_INTEGER_FACT, QOP_UNARY_COMPUTATION, integer_value)
TLM1_INHERITED(QOP_INTEGER_LFACT, QOP_UNARY_COMPUTATION, real_value)
TLM1_INHERITED(QOP_ZEROARY_COMPUTATION, QOP_UNARY_COMPUTATION, real_value)
TLM1_INHERITED(QOP_REAL_INTO_INTEGER, QOP_UNARY_COMPUTATION, integer_value)
TLM1_INHERITED(QOP_REAL_RND_FCT, QOP_UNARY_COMPUTATION, real_value)
TLM1_INHERITED(QOP_UNARY_REAL_COMPUTATION, QOP_UNARY_COMPUTATION, real_value)
TLM1_INHERITED(QOP_INTEGER_UNARY_MINUS, QOP_GEN_UNARY_MINUS, integer_value)
TLM1_INHERITED(QOP_REAL_UNARY_MINUS, QOP_GEN_UNARY_MINUS, real_value)
TLM1_INHERITED(QOP_INTEGER_ABS, QOP_GEN_ABS, integer_value)
TLM1_INHERITED(QOP_REAL_ABS, QOP_GEN_ABS, real_value)
TLM1_INHERITED(QOP_GEN_MIN_MAX, QOP_UNARY_COMPUTATION, integer_value)
TLM1_INHERITED(QOP_GEN_MIN_MAX, QOP_UNARY_COMPUTATION, real_value)
TLM1_INHERITED(QOP_WITHIN, QOP_PREFIXED, boolean_value)
TLM1_INHERITED(QOP_ASSIGNATION, QOP_WITH_TWO_EXPRS, integer_value)
TLM1_INHERITED(QOP_ASSIGNATION, QOP_WITH_TWO_EXPRS, real_value)
TLM1_INHERITED(QOP_ASSIGNATION, QOP_WITH_TWO_EXPRS, boolean_value)
TLM1_INHERITED(QOP_ASSIGNATION, QOP_WITH_TWO_EXPRS, symbol_value)
TLM1_INHERITED(QOP_BOOLEAN_IF, QOP_GEN_IF, boolean_value)
TLM1_INHERITED(QOP_INTEGER_IF, QOP_GEN_IF, integer_value)
TLM1_INHERITED(QOP_REAL_IF, QOP_GEN_IF, real_value)
TLM1_INHERITED(QOP_SYMBOL_IF, QOP_GEN_IF, symbol_value)
TLM1_INHERITED(QOP_REAL_POWER, QOP_BINARY_ARITHMETIC, real_value)
TLM1_INHERITED(QOP_INTEGER_MODULO, QOP_BINARY_ARITHMETIC, integer_value)
TLM1_INHERITED(QOP_REAL_DIV, QOP_GEN_DIV, real_value)
TLM1_INHERITED(QOP_PARAM_ACCESS, QOP_ACCESS, real_value)
TLM1_INHERITED(QOP_PARAM_ACCESS, QOP_ACCESS, boolean_value)
TLM1_INHERITED(QOP_FORMAT, QOP_SYMBOL_AND_EXPR, text_value)
TLM1_INHERITED(QOP_FORMAT, QOP_SYMBOL_AND_EXPR, symbol_value)
TLM1_INHERITED(QOP_VARIABLE_ACCESS, QOP_SYMBOL_AND_EXPR_ACCESS, integer_value)
TLM1_INHERITED(QOP_VARIABLE_ACCESS, QOP_SYMBOL_AND_EXPR_ACCESS, real_value)
TLM1_INHERITED(QOP_VARIABLE_ACCESS, QOP_SYMBOL_AND_EXPR_ACCESS, boolean_value)
TLM1_INHERITED(QOP_VARIABLE_ACCESS, QOP_SYMBOL_AND_EXPR_ACCESS, symbol_value)
