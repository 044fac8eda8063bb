// The computing primitives of the operator classes: wrapping integer
// arithmetic, IEEE comparisons, the mathematical functions and their domain
// errors, list reductions, absorbing and neutral elements, cardinalities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

namespace {

// A NaN is unequal to everything, itself included, so results that may be one are tested with
// std::isnan and not with EXPECT_EQ.
const double nan_value = std::numeric_limits<double>::quiet_NaN();

// The key text a domain error names, or "" when the function computed.
template <class OP, class T> std::string domain_error(const OP& op, double x, T& result)
{
    // compute answers null when it has stored a result, and otherwise points to the symbol of a
    // message key. Turning the key into text lets a case name the expected error and lets a
    // failure print it.
    const uint32_t* key = op.compute(x, result);
    return key == nullptr ? std::string() : std::string(MESSAGE_KEY::from_symbol(*key).text());
}

// Results are taken modulo 2^32 and read as signed: 46341 * 46341 is 2147488281, just above
// INT32_MAX, and less 4294967296 gives -2147479015. Signed overflow is undefined in C++, so these
// functions must not compute in plain int32_t.
TEST(Computation, IntegerArithmeticWraps)
{
    struct CASE {
        const QOP_BINARY_ARITHMETIC* op;
        int32_t a, b, result;
    };
    const CASE cases[] = {
        {&qop_integer_plus, INT32_MAX, 1, INT32_MIN},  {&qop_integer_plus, -5, 3, -2},
        {&qop_integer_minus, INT32_MIN, 1, INT32_MAX}, {&qop_integer_minus, 0, INT32_MIN, INT32_MIN},
        {&qop_integer_mul, 65536, 65536, 0},           {&qop_integer_mul, -1, INT32_MIN, INT32_MIN},
        {&qop_integer_mul, 46341, 46341, -2147479015}, {&qop_integer_mul, -7, 6, -42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.op->combine_integers(c.a, c.b), c.result) << c.op->row().instance_name << " " << c.a;
    EXPECT_EQ(qop_real_minus.combine_reals(1.5, 4.0), -2.5);
    // Zero times infinity is NaN in IEEE arithmetic. With both values known, zero must not be
    // treated as an absorbing operand here.
    EXPECT_TRUE(std::isnan(qop_real_mul.combine_reals(0.0, INFINITY)));
}

// A NaN makes these comparisons false, except not_equal. So less_or_eq must not be computed as the
// negation of greater: for 1.0 and NaN greater is false, and its negation would answer true.
TEST(Computation, RealComparisonsFollowIeee)
{
    struct CASE {
        const QOP_BINARY_BOOLEAN_COMPUTATION* op;
        double a, b;
        bool result;
    };
    const CASE cases[] = {
        {&qop_real_equal, nan_value, nan_value, false},
        {&qop_real_not_equal, nan_value, nan_value, true},
        {&qop_real_less_or_eq, 1.0, nan_value, false},
        {&qop_real_greater_or_eq, nan_value, 1.0, false},
        {&qop_real_less, 1.0, 2.0, true},
        {&qop_real_greater, 1.0, 2.0, false},
        {&qop_real_equal, 0.0, -0.0, true},
        {&qop_real_less_or_eq, 2.0, 2.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.op->compare_reals(c.a, c.b), c.result) << c.op->row().instance_name << " " << c.a;
    // Read as unsigned, INT32_MIN would be 2147483648 and not less than 0.
    EXPECT_TRUE(qop_integer_less.compare_integers(INT32_MIN, 0)); // signed
    // 2 and 1 are different bytes with the same truth value, so comparing the raw bytes would give
    // the wrong answer.
    EXPECT_TRUE(qop_boolean_equal.compare_booleans(2, 1));        // any non-zero byte is true
    EXPECT_TRUE(qop_boolean_or.compare_booleans(0, 7));
    EXPECT_FALSE(qop_boolean_and.compare_booleans(1, 0));
}

// The limits differ by function: sqrt accepts 0.0, while ln and log refuse 0.0 as well as negative
// numbers, under one common key.
TEST(Computation, RealFunctionsReportTheirDomainErrors)
{
    struct CASE {
        const QOP_UNARY_REAL_COMPUTATION* op;
        double x;
        const char* error; // "" when computed
        double result;
    };
    const CASE cases[] = {
        {&qop_real_sqrt, -1.0, msg::INST_negative_sqrt, 0},
        {&qop_real_sqrt, 0.0, "", 0.0},
        {&qop_real_ln, 0.0, msg::INST_negative_log, 0},
        {&qop_real_log, 0.0, msg::INST_negative_log, 0},
        {&qop_real_log, -3.0, msg::INST_negative_log, 0},
        {&qop_real_log, 100.0, "", 2.0},
        {&qop_real_ln, 1.0, "", 0.0},
        {&qop_real_exp, 0.0, "", 1.0},
        {&qop_real_cosinus, 0.0, "", 1.0},
    };
    for (const auto& c : cases) {
        // No case expects -99.0 as a computed result, so a store made before an error is reported
        // would show.
        double result = -99.0;
        EXPECT_EQ(domain_error(*c.op, c.x, result), c.error)
            << c.op->row().instance_name << "(" << c.x << ")";
        // An error case expects the preset back; the 0 in its result column is not used.
        EXPECT_EQ(result, *c.error != '\0' ? -99.0 : c.result) << "an error leaves the output unset";
    }
    // cos of the double nearest to pi/2 is not exactly 0: the tangent is large and finite.
    double tangent = 0.0;
    // Half of the double nearest to pi lies slightly beside the pole, where the cosine is about
    // 6.1e-17. The tangent is then about 1.6e16, above the bound tested next.
    EXPECT_EQ(domain_error(qop_real_tangent, std::acos(-1.0) / 2, tangent), "");
    EXPECT_GT(tangent, 1e15);
    EXPECT_TRUE(std::isfinite(tangent));
    // A NaN is no domain error: it gives the function's NaN.
    for (const QOP_UNARY_REAL_COMPUTATION* op :
         {static_cast<const QOP_UNARY_REAL_COMPUTATION*>(&qop_real_sqrt),
          static_cast<const QOP_UNARY_REAL_COMPUTATION*>(&qop_real_log),
          static_cast<const QOP_UNARY_REAL_COMPUTATION*>(&qop_real_sinus)}) {
        double result = 0.0;
        EXPECT_EQ(domain_error(*op, nan_value, result), "") << op->row().instance_name;
        EXPECT_TRUE(std::isnan(result)) << op->row().instance_name;
    }
}

// INT32_MIN is a proper result as well as the answer for a NaN, an infinity or a value out of
// range, and no domain error tells them apart. The range applies to the rounded value: ceil of
// 2147483646.5 is 2147483647 and fits, ceil of 2147483647.5 is 2147483648 and does not.
TEST(Computation, RoundingGivesTheMostNegativeIntegerOutsideTheRange)
{
    struct CASE {
        const QOP_REAL_INTO_INTEGER* op;
        double x;
        int32_t result;
    };
    // The in-range nint rows agree with floor(x + 0.5): 2.5 gives floor(3.0) = 3 and -2.5 gives
    // floor(-2.0) = -2. Halves go upwards, whereas std::round would take -2.5 to -3.
    const CASE cases[] = {
        {&qop_real_nint, 2.5, 3},
        {&qop_real_nint, -2.5, -2},
        {&qop_real_nint, -2.7, -3}, // the nearest integer, as level 0 computes it
        {&qop_real_nint, -0.4, 0},
        {&qop_real_nint, 0.49999999999999994, 1}, // x + 0.5 rounds to 1.0 first, as at level 0
        {&qop_real_ceil, -1.5, -1},
        {&qop_real_floor, -1.5, -2},
        {&qop_real_ceil, 2147483647.0, INT32_MAX},
        {&qop_real_floor, -2147483648.0, INT32_MIN},
        {&qop_real_ceil, 2147483646.5, INT32_MAX},
        {&qop_real_ceil, 2147483647.5, INT32_MIN},
        {&qop_real_floor, -2147483648.5, INT32_MIN},
        {&qop_real_nint, 3e9, INT32_MIN},
        {&qop_real_nint, nan_value, INT32_MIN},
        {&qop_real_ceil, nan_value, INT32_MIN},
        {&qop_real_floor, -INFINITY, INT32_MIN},
    };
    for (const auto& c : cases) {
        // 12345 is no expected result, so an output left unset would be noticed.
        int32_t result = 12345;
        EXPECT_EQ(domain_error(*c.op, c.x, result), "");
        EXPECT_EQ(result, c.result) << c.op->row().instance_name << "(" << c.x << ")";
    }
}

TEST(Computation, MinimumAndMaximumKeepTheEarlierOfTies)
{
    const double reals[] = {1.0, 3.0, 3.0, 2.0};
    double real = 0.0;
    // The maximum comes back through the last argument. The returned 0 is not its position, since
    // the first 3.0 stands at index 1.
    EXPECT_EQ(qop_real_max.reduce_reals(reals, 4, real), 0u);
    EXPECT_EQ(real, 3.0);
    const int32_t integers[] = {4, -7, -7};
    int32_t integer = 0;
    qop_integer_min.reduce_integers(integers, 3, integer);
    EXPECT_EQ(integer, -7);
    // A NaN after the first value is skipped; a NaN first stays.
    const double later[] = {2.0, nan_value, 1.0};
    // A later value replaces the current one when it is strictly smaller: NaN < 2.0 is false and
    // 1.0 < 2.0 is true, so 1.0 results. With the NaN first, 5.0 > NaN is false and the NaN
    // remains.
    qop_gen_min.reduce_reals(later, 3, real);
    EXPECT_EQ(real, 1.0);
    const double first[] = {nan_value, 5.0};
    qop_gen_max.reduce_reals(first, 2, real);
    EXPECT_TRUE(std::isnan(real));
    const double negative_zero[] = {0.0, -0.0};
    qop_real_min.reduce_reals(negative_zero, 2, real);
    // 0.0 and -0.0 compare equal, so the sign bit is what shows which of the tied values was kept.
    EXPECT_FALSE(std::signbit(real)); // -0.0 is not strictly smaller
}

TEST(Computation, ElementsAreRecognisedByIdentity)
{
    TLM1_EXPRESSION_TAB t;
    // The two real zeros are distinct nodes, as are the two real ones. An operator may accept one
    // and not the other, so each case has to say which it means.
    const TLM1_EXPRESSION zero = t.real_zero_node(), real_of_zero = t.real_of_integer_zero_node();
    const TLM1_EXPRESSION one = t.real_one_node(), real_of_one = t.real_of_integer_one_node();
    struct CASE {
        const TLM1_OPERATOR* op;
        TLM1_EXPRESSION node;
        bool absorbing, neutral;
    };
    const CASE cases[] = {
        {&qop_integer_mul, t.integer_zero_node(), true, false},
        {&qop_integer_mul, t.integer_one_node(), false, true},
        {&qop_real_mul, real_of_zero, true, false},
        {&qop_real_mul, real_of_one, false, true},
        {&qop_real_div, zero, true, false},
        {&qop_real_power, zero, false, false}, // 0 ** 0 is 1: no absorbing element
        {&qop_real_power, real_of_zero, false, false},
        {&qop_real_power, one, false, true},
        {&qop_real_plus, zero, false, true},
        {&qop_real_plus, real_of_zero, false, false}, // only the real zero
        {&qop_real_minus, real_of_zero, false, true},
        {&qop_integer_minus, t.integer_zero_node(), false, true},
        {&qop_boolean_or, t.true_node(), true, false},
        {&qop_boolean_or, t.false_node(), false, true},
        {&qop_boolean_and, t.false_node(), true, false},
        {&qop_boolean_and, t.true_node(), false, true},
        {&qop_integer_modulo, t.integer_zero_node(), false, false}, // never simplified
        {&qop_integer_modulo, t.integer_one_node(), false, false},
        {&qop_real_unary_minus, real_of_zero, false, true},
        {&qop_integer_into_real, zero, false, true},
        {&qop_gen_plus, t.integer_zero_node(), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.op->is_absorbing_element(c.node, t), c.absorbing) << c.op->row().instance_name;
        EXPECT_EQ(c.op->is_neutral_element(c.node, t), c.neutral) << c.op->row().instance_name;
    }
    // A literal of the same value made elsewhere is not an element: identity only.
    TLM1_EXPRESSION_TAB other;
    // The node is the integer zero of another table and is tested against t, so its operator and
    // value are not enough to make it an element.
    EXPECT_FALSE(qop_integer_mul.is_absorbing_element(other.integer_zero_node(), t));
    // 0.0 / p is 0.0 but p / 0.0 is an error, so the zero of a division absorbs as the first
    // operand alone. A product absorbs from either side.
    EXPECT_FALSE(qop_real_div.absorbs_on_both_sides());
    EXPECT_FALSE(qop_real_power.absorbs_on_both_sides());
    EXPECT_TRUE(qop_integer_mul.absorbs_on_both_sides());
}

// -1 stands for unbounded and is also the answer when the product exceeds INT32_MAX: 65535 * 32768
// is 2147450880 and fits, 65536 * 32768 is 2^31 and does not. An unbounded side also wins over an
// empty one, so 0 x -1 is -1.
TEST(Computation, ProductCardinalityIsExactOrUnbounded)
{
    struct CASE {
        int32_t m1, m2, result;
    };
    const CASE cases[] = {
        {3, 4, 12},
        {100000, 100000, -1},
        {-1, 3, -1},
        {3, -1, -1},
        {0, 3, 0},
        {0, -1, -1},
        {1, INT32_MAX, INT32_MAX},
        {65536, 32768, -1},
        {65535, 32768, 2147450880},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QOP_GEN_CARTESIAN_PRODUCT::product_cardinality(c.m1, c.m2), c.result)
            << c.m1 << " x " << c.m2;
}

TEST(Computation, SetCardinalitiesOfAliasesAndProducts)
{
    TLM1_EXPRESSION_TAB t;
    TLM1_ENVIRONMENT_TABLES tables;
    // Nodes refer to their children by index, so the environment is given the table in which they
    // are made.
    tables.expressions = &t;
    TLM1_ENVIRONNEMENT env(tables);
    const TLM1_EXPRESSION object = t.make_leaf(&qop_object_access, 7);
    const TLM1_EXPRESSION type = t.make_leaf(&qop_type_access, 8);
    // x A o: the objects of the set; x A OBJECT OF_CLASS T, and a filtered set: unbounded.
    const TLM1_EXPRESSION plain =
        t.make_access(&qop_alias_creation, 1, t.make_binary(&qop_of_type, object, {}).index());
    const TLM1_EXPRESSION typed =
        t.make_access(&qop_alias_creation, 2, t.make_binary(&qop_of_type, {}, type).index());
    const TLM1_EXPRESSION filtered = t.make_access(
        &qop_alias_creation, 3,
        t.make_binary(&qop_verifying, t.make_binary(&qop_of_type, object, {}), t.true_node()).index());
    EXPECT_EQ(plain.max_cardinality(env), 1);
    EXPECT_EQ(plain.min_cardinality(env), 1);
    EXPECT_EQ(typed.max_cardinality(env), -1);
    // The set under the filter holds one object and the condition is the constant TRUE, yet no
    // bound is derived from either.
    EXPECT_EQ(filtered.min_cardinality(env), -1);
    EXPECT_EQ(t.make_binary(&qop_gen_cartesian_product, plain, plain).max_cardinality(env), 1);
    const TLM1_EXPRESSION unbounded = t.make_binary(&qop_gen_cartesian_product, plain, typed);
    // One unbounded side is enough to make both the maximum and the minimum of the product
    // unbounded.
    EXPECT_EQ(unbounded.max_cardinality(env), -1);
    EXPECT_EQ(unbounded.min_cardinality(env), -1);
    // A variable access answers 0, which is distinct from the -1 of an unbounded set.
    EXPECT_EQ(t.make_access(&qop_variable_access, 4, 0).min_cardinality(env), 0);
}

} // namespace
