// Decomposition of equation formulas into linear terms.
//
// An operation a class owns whose body is not written yet behaves as its
// parent class's (TLM1_INHERITED).
#include "operators/operator_classes.h"

#include <ostream>

#include "level1/check/tlm1_environment.h"

TLM1_INHERITED(QOP_UNKNOWN_ACCESS, QOP_WITH_ONE_EXPR, linear_terms)
TLM1_INHERITED(QOP_REAL_RND_FCT, QOP_UNARY_COMPUTATION, linear_terms)
TLM1_INHERITED(QOP_BINARY_PRIORITARY_OP, QOP_BINARY_ARITHMETIC, linear_terms)
TLM1_INHERITED(QOP_REAL_EQUAL, QOP_GEN_EQUAL, linear_terms)
