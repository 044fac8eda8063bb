// Verification of expression nodes and the verification-record operations of the families.
//
// An operation a class owns whose body is not written yet behaves as its
// parent class's (TLM1_INHERITED).
#include "operators/operator_classes.h"

#include <ostream>

#include "level1/check/tlm1_environment.h"

// ---------------------------------------------------------------- the family defaults

uint32_t QOP_WITH_ONE_EXPR::set_domain(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                       uint32_t domain) const
{
    env.result_domain = domain;
    return 0;
}
uint32_t QOP_WITH_ONE_EXPR::set_constancy(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                          int8_t constancy) const
{
    env.constancy = constancy;
    return 0;
}
uint32_t QOP_WITH_ONE_EXPR::set_unknown_flag(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                             uint8_t has_unknown) const
{
    env.has_unknown = has_unknown;
    return 0;
}

uint32_t QOP_WITH_TWO_EXPRS::combine_domains(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                             uint32_t, uint32_t) const
{
    env.result_domain = DOM_NONE;
    return 0;
}
// An expression is as constant as its least constant operand.
uint32_t QOP_WITH_TWO_EXPRS::combine_constancy(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                               int8_t constancy1, int8_t constancy2) const
{
    env.constancy = constancy1 < constancy2 ? constancy1 : constancy2;
    return 0;
}
uint32_t QOP_WITH_TWO_EXPRS::combine_unknown_flags(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                                   uint8_t flag1, uint8_t flag2) const
{
    env.has_unknown = flag1 != 0 || flag2 != 0 ? 1 : 0;
    return 0;
}
uint32_t QOP_WITH_TWO_EXPRS::combine_item_counts(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                                 uint32_t, uint32_t) const
{
    env.item_count = 1;
    return 0;
}
void QOP_WITH_TWO_EXPRS::prepare_second_operand(TLM1_VERIF_ENVIRONNEMENT&, uint8_t) const {}

// ---------------------------------------------------------------- lists and division

// A list of n items counts n.
uint32_t QOP_SEPARATION::combine_item_counts(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                             uint32_t count1, uint32_t count2) const
{
    env.item_count = count1 + count2;
    return 0;
}
// The larger code, compared unsigned: an error (all bits set) wins.
uint32_t QOP_FREE_SEPARATION::combine_domains(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                              uint32_t domain1, uint32_t domain2) const
{
    env.result_domain = domain1 > domain2 ? domain1 : domain2;
    return 0;
}
uint32_t QOP_ACTION_SEPARATION::combine_domains(const TLM1_EXPRESSION_KEY&, TLM1_VERIF_ENVIRONNEMENT& env,
                                                uint32_t, uint32_t) const
{
    env.result_domain = DOM_NONE;
    return 0;
}
// The divisor is verified under the opposite linearity requirement.
void QOP_GEN_DIV::prepare_second_operand(TLM1_VERIF_ENVIRONNEMENT& env, uint8_t numerator) const
{
    env.numerator = numerator == 0 ? 1 : 0;
}

TLM1_INHERITED(QOP_WITH_ONE_EXPR, TLM1_OPERATOR, verify)
TLM1_INHERITED(QOP_WRITE, QOP_WITH_ONE_EXPR, verify)
TLM1_INHERITED(QOP_STOP, QOP_WITH_ONE_EXPR, set_domain)
TLM1_INHERITED(QOP_TRANSFERT_TO, QOP_WITH_ONE_EXPR, verify)
TLM1_INHERITED(QOP_DESTROY, QOP_WITH_ONE_EXPR, verify)
TLM1_INHERITED(QOP_UNARY_COMPUTATION, QOP_WITH_ONE_EXPR, set_domain)
TLM1_INHERITED(QOP_UNARY_COMPUTATION, QOP_WITH_ONE_EXPR, set_unknown_flag)
TLM1_INHERITED(QOP_EXPAND_ON_OBJECT_FAILURE, QOP_UNARY_COMPUTATION, set_constancy)
TLM1_INHERITED(QOP_REAL_RND_FCT, QOP_UNARY_COMPUTATION, verify)
TLM1_INHERITED(QOP_GEN_MIN_MAX, QOP_UNARY_COMPUTATION, set_domain)
TLM1_INHERITED(QOP_WITH_TWO_EXPRS, TLM1_OPERATOR, verify)
TLM1_INHERITED(QOP_ALIAS_AND_EXPR, QOP_PREFIXED, verify)
TLM1_INHERITED(QOP_ALIAS_AND_EXPR, QOP_PREFIXED, combine_domains)
TLM1_INHERITED(QOP_CREATE, QOP_ALIAS_AND_EXPR, verify)
TLM1_INHERITED(QOP_WITHIN, QOP_PREFIXED, combine_domains)
TLM1_INHERITED(QOP_K_OUT_OF_N, QOP_PREFIXED, combine_domains)
TLM1_INHERITED(QOP_NAME, QOP_PREFIXED, verify)
TLM1_INHERITED(QOP_INTERFACE_MODIFY, QOP_PREFIXED, verify)
TLM1_INHERITED(QOP_ASSIGNATION, QOP_WITH_TWO_EXPRS, verify)
TLM1_INHERITED(QOP_GEN_IF, QOP_WITH_TWO_EXPRS, combine_domains)
TLM1_INHERITED(QOP_GEN_IF, QOP_WITH_TWO_EXPRS, combine_unknown_flags)
TLM1_INHERITED(QOP_BINARY_COMPUTATION, QOP_WITH_TWO_EXPRS, combine_domains)
TLM1_INHERITED(QOP_SEPARATION, QOP_BINARY_COMPUTATION, verify)
TLM1_INHERITED(QOP_REAL_POWER, QOP_BINARY_ARITHMETIC, combine_unknown_flags)
TLM1_INHERITED(QOP_INTEGER_MODULO, QOP_BINARY_ARITHMETIC, combine_unknown_flags)
TLM1_INHERITED(QOP_GEN_MUL, QOP_BINARY_PRIORITARY_OP, combine_unknown_flags)
TLM1_INHERITED(QOP_GEN_DIV, QOP_BINARY_PRIORITARY_OP, combine_unknown_flags)
TLM1_INHERITED(QOP_BOOLEAN_ACCESS, QOP_ACCESS, verify)
TLM1_INHERITED(QOP_INTEGER_ACCESS, QOP_ACCESS, verify)
TLM1_INHERITED(QOP_REAL_ACCESS, QOP_ACCESS, verify)
TLM1_INHERITED(QOP_RESOLVE_SYSTEM, QOP_ACCESS, verify)
TLM1_INHERITED(QOP_GEN_SYMBOL_ACCESS, QOP_ACCESS, verify)
TLM1_INHERITED(QOP_FORMAT, QOP_SYMBOL_AND_EXPR, verify)
TLM1_INHERITED(QOP_GEN_PRODUCT, QOP_ALIAS_AND_EXPR, combine_unknown_flags)
TLM1_INHERITED(QOP_GEN_MAXIMUM, QOP_ALIAS_AND_EXPR, combine_unknown_flags)
TLM1_INHERITED(QOP_GEN_MINIMUM, QOP_ALIAS_AND_EXPR, combine_unknown_flags)
