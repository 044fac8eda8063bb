// Domains, objects, cardinalities, element tests and the computing primitives of the classes.
//
// The primitives that evaluation and constant folding apply once operand values are known: the
// arithmetic and comparisons, the mathematical functions, the reductions of minimum and maximum
// lists, the absorbing and neutral elements, and the domain, object and cardinality answers.
//
// An operation a class owns whose body is not written yet behaves as its
// parent class's (TLM1_INHERITED).
#include "operators/operator_classes.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <ostream>

#include "level0/engine/eval_expr.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "operators/op_verification.h"
#include "operators/op_verify_access.h"
#include "support/messages/message_names.h"

namespace {

// 32-bit integer arithmetic wraps: it is computed unsigned.
int32_t wrapped(uint32_t value) { return static_cast<int32_t>(value); }

// A double converted to a signed 32-bit integer as level 0 converts it:
// outside the range (and for NaN) the most negative integer.
int32_t to_integer(double value) { return tlm_real_to_integer(value); }

// The message-key words of the functions' domain errors, interned once.
const uint32_t* domain_error(MESSAGE_NAME key, uint32_t& word, bool& set)
{
    // The word and its flag belong to the caller, one pair for one message key, and both go in by
    // reference so that the lookup can fill them. The pointer that comes back is what a compute()
    // method returns to say that its argument was refused.
    return cached_key_symbol(word, set, key);
}

// Static storage starts these at 0 and false, so nothing has to set them up before the first
// error. The logarithm pair serves both QOP_REAL_LN and QOP_REAL_LOG, which report the same key; a
// new key needs a pair of its own.
uint32_t division_by_zero_word, negative_sqrt_word, negative_log_word;
bool division_by_zero_set, negative_sqrt_set, negative_log_set;

// The first of the values, then each later one that `better` prefers strictly.
template <class T, class BETTER>
void reduce_list_values(const T* values, uint32_t count, T& result, BETTER better)
{
    // An empty list leaves `result` as the caller set it, so the caller must have given it a
    // meaningful value beforehand.
    if (count == 0)
        return;
    // Because `better` is strict, the earliest of equal values stays: in a minimum over 3, 1, 1
    // the second item replaces the first and the third changes nothing. For reals, a comparison
    // with NaN is false, so a NaN in first place stays and a later one is passed over.
    result = values[0];
    for (uint32_t i = 1; i < count; ++i)
        if (better(values[i], result))
            result = values[i];
}

// Whether the node is one of the given standard nodes of the table (identity only).
bool is_standard(const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB& table,
                 std::initializer_list<TLM1_EXPRESSION (TLM1_EXPRESSION_TAB::*)() const> which)
{
    // Each entry points to a getter that is called on the given table, and one match is enough.
    for (auto standard : which)
        if (node == (table.*standard)())
            return true;
    return false;
}

using TAB = TLM1_EXPRESSION_TAB;

} // namespace

// ---------------------------------------------------------------- domains and cardinalities

uint32_t QOP_CONTEXT::domain(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    // The context in operand 1 has no part in the domain.
    return node.operand2().domain(env);
}
uint32_t QOP_ASSIGNATION::domain(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    // The domain is the target's, not the value's: operand 1 is the attribute assigned, operand 2
    // the expression that QOP_ASSIGNATION::compile loads first.
    return node.operand1().domain(env);
}

uint32_t QOP_SYMBOL_ACCESS::domain(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    // Symbol, object and type leaves all keep their name in w1 and use the same lookup, so one
    // name gets the same domain from the three classes.
    return enumerated_domain_of_name(env, node.key().w1);
}
uint32_t QOP_OBJECT_ACCESS::domain(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    return enumerated_domain_of_name(env, node.key().w1);
}
uint32_t QOP_TYPE_ACCESS::domain(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    return enumerated_domain_of_name(env, node.key().w1);
}

// The domain of the variable the access names: without object, the one the
// current items hold; else that of the object's static type, or of the
// object it names.  0 when there is none.
const TLM1_VARIABLE* QOP_VARIABLE_ACCESS::designated_variable(const TLM1_EXPRESSION& node,
                                                              TLM1_ENVIRONNEMENT& env)
{
    // The key holds the attribute's name in w1; operand 2 is the optional object, the same layout
    // that QOP_VARIABLE_ACCESS::compile reads.
    const uint32_t name = node.key().w1;
    const TLM1_EXPRESSION object = node.operand2();
    if (!object)
        return env.find_variable(name);
    // A static type settles the question. If the environment lacks that type, or the type lacks
    // the variable, the answer is null, and the object is not tried afterwards.
    if (const uint32_t type_name = object.object_type(env); type_name != 0) {
        const TLM1_TYPE* type = environment_type(env, type_name);
        return type != nullptr ? type->variables.find(name) : nullptr;
    }
    // Reached only when the object node has no static type. An object leaf, for example, answers
    // its own name from object_value, and the variable is then looked up among those of that
    // object.
    const TLM1_OBJECT* owner = environment_object(env, object.object_value(env));
    return owner != nullptr ? owner->variables.find(name) : nullptr;
}

// Sees through nested unknown accesses to the variable access beneath them. Two unknown accesses
// around a variable v give v's variable; around a sum they give null. The node is taken by value
// because the loop moves it down.
const TLM1_VARIABLE* QOP_VARIABLE_ACCESS::variable_behind_unknowns(TLM1_EXPRESSION node,
                                                                   TLM1_ENVIRONNEMENT& env)
{
    while (node.key().op == qop_unknown_access_id)
        node = node.operand1();
    // This test must come before the call: designated_variable reads w1 as a variable name and
    // operand 2 as an object, which holds only for a variable access.
    if (node.key().op != qop_variable_access_id)
        return nullptr;
    return designated_variable(node, env);
}

uint32_t QOP_VARIABLE_ACCESS::domain(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const TLM1_VARIABLE* variable = designated_variable(node, env);
    // A variable that cannot be found gives DOMAIN_NONE and no report from here, so the caller has
    // to test for it.
    return variable != nullptr ? variable->domain() : uint32_t{DOMAIN_NONE};
}

// An object leaf, like an alias further down, stands for exactly one object, so its lower and
// upper bounds are both 1.
int32_t QOP_OBJECT_ACCESS::min_cardinality(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 1; }
int32_t QOP_OBJECT_ACCESS::max_cardinality(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 1; }
int32_t QOP_ALIAS_ACCESS::min_cardinality(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 1; }
int32_t QOP_ALIAS_ACCESS::max_cardinality(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 1; }
// A variable access counts for no object at all. As a factor of a product it gives 0 with a
// bounded partner, but -1 with an unbounded one.
int32_t QOP_VARIABLE_ACCESS::min_cardinality(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 0; }
int32_t QOP_VARIABLE_ACCESS::max_cardinality(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 0; }

// Multiplies two counts in which any negative number means unbounded; the result is then -1, as it
// is for a product too large for 32 bits.
int32_t QOP_GEN_CARTESIAN_PRODUCT::product_cardinality(int32_t m1, int32_t m2)
{
    // Tested before multiplying, since -1 times -1 would pass for a count of 1, and 0 times -1 for
    // an empty product.
    if (m1 < 0 || m2 < 0)
        return -1;
    // The product of two non-negative 32-bit counts always fits in 64 bits. In 32 bits, 65536 *
    // 65536 would wrap to 0 and look like an empty set.
    const int64_t product = int64_t(m1) * int64_t(m2);
    // 46340 * 46340 = 2147395600 is still returned as a count; 46341 * 46341 = 2147488281 exceeds
    // INT32_MAX and becomes -1.
    return product > INT32_MAX ? -1 : static_cast<int32_t>(product);
}

// The smallest count of a product is taken as its largest.
int32_t QOP_GEN_CARTESIAN_PRODUCT::max_cardinality(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    // An operand may itself be a product, so the counts build up through the nesting: (2 x 3) x 4
    // gives 6, then 24. One unbounded factor makes every enclosing product unbounded.
    return product_cardinality(node.operand1().max_cardinality(env), node.operand2().max_cardinality(env));
}
int32_t QOP_GEN_CARTESIAN_PRODUCT::min_cardinality(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    return max_cardinality(node, env);
}

// The objects an alias ranges over: as many as the set of a plain typed set
// {objects, no type filter}; unbounded for any other set.
int32_t QOP_ALIAS_CREATION::max_cardinality(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const TLM1_EXPRESSION set = node.operand2();
    // The operator is checked first because w1 and w2 have the meaning wanted here only in an
    // of-type key. With a type filter in w2, the count of operand 1 would be no more than an upper
    // bound, yet min_cardinality returns this same number as the lower one.
    if (set.key().op == qop_of_type_id && set.key().w1 != 0 && set.key().w2 == 0)
        return set.operand1().max_cardinality(env);
    // The same -1 that product_cardinality takes as unbounded.
    return -1;
}
int32_t QOP_ALIAS_CREATION::min_cardinality(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    return max_cardinality(node, env);
}

// An object leaf designates the object it names; a type leaf names its type.
uint32_t QOP_OBJECT_ACCESS::object_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&) const
{
    // designated_variable uses this name to reach the object's own variables when the node has no
    // static type.
    return node.key().w1;
}
uint32_t QOP_TYPE_ACCESS::object_type(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT&) const
{
    // A non-zero answer here makes designated_variable look in the type's variables rather than in
    // an object's.
    return node.key().w1;
}

// ---------------------------------------------------------------- arithmetic

int32_t QOP_BINARY_ARITHMETIC::combine_integers(int32_t, int32_t) const { return 0; }
// These zeros are defaults for the value type that a class does not compute. The integer operators
// below define only combine_integers and the real ones only combine_reals, so a caller must choose
// the method by the operator's type: the wrong one gives 0 without any error.
double QOP_BINARY_ARITHMETIC::combine_reals(double, double) const { return 0.0; }

int32_t QOP_INTEGER_PLUS::combine_integers(int32_t a, int32_t b) const
{
    // Signed overflow is undefined in C++, unsigned is not: 2147483647 + 1 becomes 2147483648
    // unsigned, which reads back as -2147483648.
    return wrapped(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t QOP_INTEGER_MINUS::combine_integers(int32_t a, int32_t b) const
{
    // -2147483648 - 1 gives 2147483647 by the same wrapping.
    return wrapped(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t QOP_INTEGER_MUL::combine_integers(int32_t a, int32_t b) const
{
    // The low 32 bits of a product are the same signed or unsigned, so negative operands come out
    // right: -2 * 3 is 4294967294 * 3, which wraps to 4294967290 and reads back as -6.
    return wrapped(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
double QOP_REAL_PLUS::combine_reals(double a, double b) const { return a + b; }
double QOP_REAL_MINUS::combine_reals(double a, double b) const { return a - b; }
double QOP_REAL_MUL::combine_reals(double a, double b) const { return a * b; }

TLM1_EXPRESSION QOP_WITH_TWO_EXPRS::coefficient_of_second(TLM1_EXPRESSION_TAB&,
                                                          const TLM1_EXPRESSION& coefficient) const
{
    // The default fits operators such as a plus, where operand 2 contributes just as it stands.
    // Operators that negate, invert or otherwise transform operand 2 override it below.
    return coefficient;
}

// ---------------------------------------------------------------- absorbing and neutral elements

#define TLM1_ELEMENTS(cls, op, ...)                                                                          \
    bool cls::op(const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB& table) const                        \
    {                                                                                                        \
        return is_standard(node, table, {__VA_ARGS__});                                                      \
    }
// An absorbing element fixes the result whatever the other operand is (x * 0 is 0); a neutral one
// leaves the other operand as the result (x * 1 is x). As is_standard compares identity and not
// value, a real zero and a converted integer zero are separate nodes and each must be named to be
// recognised.
TLM1_ELEMENTS(QOP_INTEGER_MUL, is_absorbing_element, &TAB::integer_zero_node)
TLM1_ELEMENTS(QOP_INTEGER_MUL, is_neutral_element, &TAB::integer_one_node)
TLM1_ELEMENTS(QOP_REAL_MUL, is_absorbing_element, &TAB::real_zero_node, &TAB::real_of_integer_zero_node)
TLM1_ELEMENTS(QOP_REAL_MUL, is_neutral_element, &TAB::real_one_node, &TAB::real_of_integer_one_node)
TLM1_ELEMENTS(QOP_REAL_DIV, is_absorbing_element, &TAB::real_zero_node, &TAB::real_of_integer_zero_node)
TLM1_ELEMENTS(QOP_REAL_DIV, is_neutral_element, &TAB::real_one_node, &TAB::real_of_integer_one_node)
TLM1_ELEMENTS(QOP_REAL_POWER, is_neutral_element, &TAB::real_one_node, &TAB::real_of_integer_one_node)
// The operands of a modulo are integers: these real nodes never occur there.
TLM1_ELEMENTS(QOP_INTEGER_MODULO, is_absorbing_element, &TAB::real_zero_node, &TAB::real_of_integer_zero_node)
TLM1_ELEMENTS(QOP_INTEGER_MODULO, is_neutral_element, &TAB::real_one_node, &TAB::real_of_integer_one_node)
TLM1_ELEMENTS(QOP_INTEGER_PLUS, is_neutral_element, &TAB::integer_zero_node)
TLM1_ELEMENTS(QOP_REAL_PLUS, is_neutral_element, &TAB::real_zero_node)
TLM1_ELEMENTS(QOP_INTEGER_MINUS, is_neutral_element, &TAB::integer_zero_node)
TLM1_ELEMENTS(QOP_REAL_MINUS, is_neutral_element, &TAB::real_zero_node, &TAB::real_of_integer_zero_node)
TLM1_ELEMENTS(QOP_BOOLEAN_OR, is_absorbing_element, &TAB::true_node)
TLM1_ELEMENTS(QOP_BOOLEAN_OR, is_neutral_element, &TAB::false_node)
TLM1_ELEMENTS(QOP_BOOLEAN_AND, is_absorbing_element, &TAB::false_node)
TLM1_ELEMENTS(QOP_BOOLEAN_AND, is_neutral_element, &TAB::true_node)
TLM1_ELEMENTS(QOP_INTEGER_UNARY_MINUS, is_neutral_element, &TAB::integer_zero_node)
TLM1_ELEMENTS(QOP_REAL_UNARY_MINUS, is_neutral_element, &TAB::real_zero_node, &TAB::real_of_integer_zero_node)
TLM1_ELEMENTS(QOP_BOOL_INTO_INTEGER, is_neutral_element, &TAB::real_of_integer_zero_node,
              &TAB::real_zero_node)
TLM1_ELEMENTS(QOP_BOOL_INTO_REAL, is_neutral_element, &TAB::real_of_integer_zero_node, &TAB::real_zero_node)
TLM1_ELEMENTS(QOP_INTEGER_INTO_REAL, is_neutral_element, &TAB::real_of_integer_zero_node,
              &TAB::real_zero_node)
#undef TLM1_ELEMENTS

// 0 ** x is 1 for x = 0: a known 0 decides nothing while x is unknown.
bool QOP_REAL_POWER::is_absorbing_element(const TLM1_EXPRESSION&, const TLM1_EXPRESSION_TAB&) const
{
    return false;
}

// The coefficient that operand 2 brings, given its own coefficient x.
TLM1_EXPRESSION QOP_INTEGER_MINUS::coefficient_of_second(TLM1_EXPRESSION_TAB& table,
                                                         const TLM1_EXPRESSION& coefficient) const
{
    // In a - b, a term of b with coefficient 3 counts as -3, hence the unary minus around the
    // coefficient.
    return table.make_unary(&qop_integer_unary_minus, coefficient);
}
TLM1_EXPRESSION QOP_REAL_MINUS::coefficient_of_second(TLM1_EXPRESSION_TAB& table,
                                                      const TLM1_EXPRESSION& coefficient) const
{
    // The real counterpart has to use the real unary minus, so that the coefficient node stays in
    // the real domain.
    return table.make_unary(&qop_real_unary_minus, coefficient);
}
TLM1_EXPRESSION QOP_GEN_DIV::coefficient_of_second(TLM1_EXPRESSION_TAB& table,
                                                   const TLM1_EXPRESSION& coefficient) const
{
    // Dividing by something of coefficient 4 contributes 1 / 4. Passing `this` builds the quotient
    // with the very division operator being treated, whichever subclass that is.
    return table.make_binary(this, table.real_one_node(), coefficient);
}
TLM1_EXPRESSION QOP_REAL_POWER::coefficient_of_second(TLM1_EXPRESSION_TAB& table,
                                                      const TLM1_EXPRESSION&) const
{
    // The coefficient is ignored: a factor inside an exponent is not a factor of the power, so the
    // answer is the constant 1.
    return table.real_one_node();
}
TLM1_EXPRESSION QOP_INTEGER_MODULO::coefficient_of_second(TLM1_EXPRESSION_TAB& table,
                                                          const TLM1_EXPRESSION&) const
{
    return table.real_one_node();
}

// ---------------------------------------------------------------- comparisons

bool QOP_BINARY_BOOLEAN_COMPUTATION::compare_booleans(uint8_t, uint8_t) const { return false; }
// Each operator below overrides the comparison of its own operand type; the others stay at these
// defaults. A call for the wrong type therefore answers false, even on a "not equal" operator, and
// does not signal a mistake.
bool QOP_BINARY_BOOLEAN_COMPUTATION::compare_integers(int32_t, int32_t) const { return false; }
bool QOP_BINARY_BOOLEAN_COMPUTATION::compare_reals(double, double) const { return false; }
bool QOP_BINARY_BOOLEAN_COMPUTATION::compare_symbols(uint32_t, uint32_t) const { return false; }
bool QOP_BINARY_BOOLEAN_COMPUTATION::compare_objects(uint32_t, uint32_t) const { return false; }

// Any non-zero byte counts as true, here and in the three boolean operators that follow.
bool QOP_BOOLEAN_OR::compare_booleans(uint8_t a, uint8_t b) const { return a != 0 || b != 0; }
bool QOP_BOOLEAN_AND::compare_booleans(uint8_t a, uint8_t b) const { return a != 0 && b != 0; }
// Both sides are reduced to true or false first; comparing the raw bytes would make 1 and 2 differ
// although both mean true.
bool QOP_BOOLEAN_EQUAL::compare_booleans(uint8_t a, uint8_t b) const { return (a != 0) == (b != 0); }
bool QOP_BOOLEAN_NOT_EQUAL::compare_booleans(uint8_t a, uint8_t b) const { return (a != 0) != (b != 0); }
bool QOP_INTEGER_EQUAL::compare_integers(int32_t a, int32_t b) const { return a == b; }
bool QOP_INTEGER_NOT_EQUAL::compare_integers(int32_t a, int32_t b) const { return a != b; }
bool QOP_INTEGER_GREATER::compare_integers(int32_t a, int32_t b) const { return a > b; }
bool QOP_INTEGER_GREATER_OR_EQ::compare_integers(int32_t a, int32_t b) const { return a >= b; }
bool QOP_INTEGER_LESS::compare_integers(int32_t a, int32_t b) const { return a < b; }
bool QOP_INTEGER_LESS_OR_EQ::compare_integers(int32_t a, int32_t b) const { return a <= b; }
// IEEE 754 relations: false with a NaN, but for "not equal".
bool QOP_REAL_EQUAL::compare_reals(double a, double b) const { return a == b; }
bool QOP_REAL_NOT_EQUAL::compare_reals(double a, double b) const { return a != b; }
// With a NaN, a > b and a <= b are both false, so none of these four relations may be rewritten as
// the negation of another.
bool QOP_REAL_GREATER::compare_reals(double a, double b) const { return a > b; }
bool QOP_REAL_GREATER_OR_EQ::compare_reals(double a, double b) const { return a >= b; }
bool QOP_REAL_LESS::compare_reals(double a, double b) const { return a < b; }
bool QOP_REAL_LESS_OR_EQ::compare_reals(double a, double b) const { return a <= b; }
// Symbols and objects are compared by number, never by text, and have equality tests only, no
// ordering.
bool QOP_SYMBOL_EQUAL::compare_symbols(uint32_t a, uint32_t b) const { return a == b; }
bool QOP_SYMBOL_NOT_EQUAL::compare_symbols(uint32_t a, uint32_t b) const { return a != b; }
bool QOP_OBJECT_EQUAL::compare_objects(uint32_t a, uint32_t b) const { return a == b; }
bool QOP_OBJECT_NOT_EQUAL::compare_objects(uint32_t a, uint32_t b) const { return a != b; }

// ---------------------------------------------------------------- mathematical functions

const uint32_t* QOP_REAL_EXP::compute(double x, double& result) const
{
    // The contract of the compute() methods: null means that `result` has been set; a non-null
    // pointer leads to the message-key word of the error, and `result` has not been touched. An
    // overflow is no error here: exp(1000) gives infinity and null.
    result = std::exp(x);
    return nullptr;
}
const uint32_t* QOP_REAL_SINUS::compute(double x, double& result) const
{
    // The argument is in radians, as for the cosine and tangent.
    result = std::sin(x);
    return nullptr;
}
const uint32_t* QOP_REAL_COSINUS::compute(double x, double& result) const
{
    result = std::cos(x);
    return nullptr;
}
const uint32_t* QOP_REAL_TANGENT::compute(double x, double& result) const
{
    // Only a cosine of exactly 0 is refused. An argument merely close to a pole goes on to
    // std::tan and gives a very large number.
    if (std::cos(x) == 0.0)
        return domain_error(msg::INST_divison_by_zero, division_by_zero_word, division_by_zero_set);
    result = std::tan(x);
    return nullptr;
}
const uint32_t* QOP_REAL_SQRT::compute(double x, double& result) const
{
    // Negative zero and NaN both fail this test and go on to std::sqrt, which returns them
    // unchanged, so a NaN spreads without a message.
    if (x < 0.0)
        return domain_error(msg::INST_negative_sqrt, negative_sqrt_word, negative_sqrt_set);
    result = std::sqrt(x);
    return nullptr;
}
const uint32_t* QOP_REAL_LN::compute(double x, double& result) const
{
    // Zero is refused along with the negatives, because its logarithm would be minus infinity. A
    // NaN passes the test and comes out as NaN.
    if (x <= 0.0)
        return domain_error(msg::INST_negative_log, negative_log_word, negative_log_set);
    result = std::log(x);
    return nullptr;
}
const uint32_t* QOP_REAL_LOG::compute(double x, double& result) const
{
    // Same limits and same message as QOP_REAL_LN; only the base, 10, differs.
    if (x <= 0.0)
        return domain_error(msg::INST_negative_log, negative_log_word, negative_log_set);
    result = std::log10(x);
    return nullptr;
}
const uint32_t* QOP_REAL_CEIL::compute(double x, int32_t& result) const
{
    // Rounding happens in double, then the conversion: 2.1 gives 3 and -2.1 gives -2, while 3e9 is
    // out of range and gives -2147483648 with no error returned.
    result = to_integer(std::ceil(x));
    return nullptr;
}
const uint32_t* QOP_REAL_FLOOR::compute(double x, int32_t& result) const
{
    // Rounds towards minus infinity, not towards zero: -2.1 gives -3.
    result = to_integer(std::floor(x));
    return nullptr;
}
// The nearest integer, halves rounded up, as the level-0 engine computes it:
// NINT(2.5) = 3, NINT(-2.5) = -2, NINT(-2.7) = -3.
const uint32_t* QOP_REAL_NINT::compute(double x, int32_t& result) const
{
    // For -2.5 the sum is -2.0 and its floor -2; for -2.7 it is -2.2 and the floor -3. std::round
    // must not replace this, since it takes halves away from zero and would give -3 for -2.5.
    result = to_integer(std::floor(x + 0.5));
    return nullptr;
}

// ---------------------------------------------------------------- lists of values

uint32_t QOP_GEN_MIN::reduce_reals(const double* values, uint32_t count, double& result) const
{
    // The relation passed in is all that separates minimum from maximum. The return value is 0
    // even for an empty list, so it does not tell the caller that `result` was left alone.
    reduce_list_values(values, count, result, [](double v, double r) { return v < r; });
    return 0;
}
uint32_t QOP_GEN_MIN::reduce_integers(const int32_t* values, uint32_t count, int32_t& result) const
{
    reduce_list_values(values, count, result, [](int32_t v, int32_t r) { return v < r; });
    return 0;
}
uint32_t QOP_GEN_MAX::reduce_reals(const double* values, uint32_t count, double& result) const
{
    reduce_list_values(values, count, result, [](double v, double r) { return v > r; });
    return 0;
}
uint32_t QOP_GEN_MAX::reduce_integers(const int32_t* values, uint32_t count, int32_t& result) const
{
    reduce_list_values(values, count, result, [](int32_t v, int32_t r) { return v > r; });
    return 0;
}

// ---------------------------------------------------------------- expansions and aggregates

const TLM1_OPERATOR* QOP_FAILURE::combining_operator() const { return &qop_boolean_or; }
// The dual of QOP_FAILURE: a group fails as soon as one member does, and works only while all of
// them do.
const TLM1_OPERATOR* QOP_WORKING::combining_operator() const { return &qop_boolean_and; }

// By default there is no value for an expansion over nothing: the node is empty and tests false.
// Used as an operand it would make compile_operand report its parent, so classes with a sensible
// value for the empty case override this.
TLM1_EXPRESSION QOP_ALIAS_AND_EXPR::empty_value(TLM1_ENVIRONNEMENT&) const { return {}; }

// The untyped class cannot choose between integer and real multiplication, so it answers null; the
// typed classes below supply the operator.
const QOP_WITH_TWO_EXPRS* QOP_GEN_PRODUCT::combining_operator() const { return nullptr; }
const QOP_WITH_TWO_EXPRS* QOP_INTEGER_PRODUCT::combining_operator() const { return &qop_integer_mul; }
const QOP_WITH_TWO_EXPRS* QOP_REAL_PRODUCT::combining_operator() const { return &qop_real_mul; }
TLM1_EXPRESSION QOP_INTEGER_PRODUCT::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    // A product of no factors is 1, the neutral element of the multiplication that joins the
    // factors.
    return env.expression_table->integer_one_node();
}
TLM1_EXPRESSION QOP_REAL_PRODUCT::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    return env.expression_table->real_one_node();
}

// Null for the same reason as QOP_GEN_PRODUCT: the operator depends on the value type.
const QOP_WITH_TWO_EXPRS* QOP_GEN_SUM::combining_operator() const { return nullptr; }
const QOP_WITH_TWO_EXPRS* QOP_INTEGER_SUM::combining_operator() const { return &qop_integer_plus; }
const QOP_WITH_TWO_EXPRS* QOP_REAL_SUM::combining_operator() const { return &qop_real_plus; }
TLM1_EXPRESSION QOP_INTEGER_SUM::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    // A sum of no terms is 0, the neutral element of plus.
    return env.expression_table->integer_zero_node();
}
TLM1_EXPRESSION QOP_REAL_SUM::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    return env.expression_table->real_zero_node();
}

// The terms of a maximum or minimum become the argument list of MAX or MIN.
const QOP_WITH_TWO_EXPRS* QOP_GEN_MAXIMUM::combining_operator() const { return &qop_free_separation; }
// The separation only collects the terms. QOP_GEN_MIN_MAX::compile flattens such a list and nests
// it to the left, so the terms a, b, c become op(op(a, b), c).
const QOP_WITH_TWO_EXPRS* QOP_INTEGER_MAXIMUM::combining_operator() const { return &qop_free_separation; }
const QOP_WITH_TWO_EXPRS* QOP_REAL_MAXIMUM::combining_operator() const { return &qop_free_separation; }
TLM1_EXPRESSION QOP_INTEGER_MAXIMUM::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    // Zero is a convention for the empty case, not a neutral element: it must not be added to real
    // terms, or the maximum of -3 and -5 would become 0.
    return env.expression_table->integer_zero_node();
}
TLM1_EXPRESSION QOP_REAL_MAXIMUM::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    return env.expression_table->real_zero_node();
}
const QOP_WITH_TWO_EXPRS* QOP_GEN_MINIMUM::combining_operator() const { return &qop_free_separation; }
const QOP_WITH_TWO_EXPRS* QOP_INTEGER_MINIMUM::combining_operator() const { return &qop_free_separation; }
const QOP_WITH_TWO_EXPRS* QOP_REAL_MINIMUM::combining_operator() const { return &qop_free_separation; }
TLM1_EXPRESSION QOP_INTEGER_MINIMUM::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    // The same convention as for the maximum; mixed in with the terms 4 and 7, this zero would
    // wrongly become the minimum.
    return env.expression_table->integer_zero_node();
}
TLM1_EXPRESSION QOP_REAL_MINIMUM::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    return env.expression_table->real_zero_node();
}

const QOP_WITH_TWO_EXPRS* QOP_IT_EXISTS::combining_operator() const { return &qop_boolean_or; }
TLM1_EXPRESSION QOP_IT_EXISTS::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    // With no candidate nothing exists; false is also the neutral element of the "or" that joins
    // the cases.
    return env.expression_table->false_node();
}
// Joined by "and": the condition must hold for every object, not just for one of them.
const QOP_WITH_TWO_EXPRS* QOP_FOR_ANY::combining_operator() const { return &qop_boolean_and; }
TLM1_EXPRESSION QOP_FOR_ANY::empty_value(TLM1_ENVIRONNEMENT& env) const
{
    // A condition over no objects holds, and true is the neutral element of "and".
    return env.expression_table->true_node();
}
// Joins actions, not values. QOP_ACTION_SEPARATION::compile walks the resulting chain first
// operand first, so the order of joining is the order in which the action records are appended.
const QOP_WITH_TWO_EXPRS* QOP_FOR_ALL::combining_operator() const { return &qop_action_separation; }
const QOP_WITH_TWO_EXPRS* QOP_CREATE::combining_operator() const { return &qop_separation; }
