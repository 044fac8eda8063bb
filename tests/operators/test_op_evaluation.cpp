// The value operations of expression nodes: values and errors, reductions of
// partly known expressions, choice, AT_LEAST ... WITHIN, minimum and maximum
// of lists, variable accesses under the environment's flags, formatted texts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "operators/expression_list.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "tests/operators/node_fixture.h"

namespace {

using NODE = TLM1_EXPRESSION;

// One evaluation: known or not, the value when known, the reduced node, and
// the errors reported.
struct EXPECT_VALUE {
    const char* what;
    NODE node;
    // Copied into env.reduce before the evaluation. With 0 the value is still computed, but the
    // node generally comes back as it stands; the IF and MIN cases with an unknown operand show
    // where it is rebuilt all the same.
    uint8_t reduce;
    bool known;
    // One field serves the three types: each int32_t and each boolean is exact in a double, so
    // comparing through it loses nothing.
    double value; // integer, real or boolean (0/1) by the operation
    // Compared by index. This works because the table gives the same node for the same operator
    // and operands, so the node a case builds is the one the evaluation arrives at.
    NODE reduced; // expected reduced node; none: the node itself
    // The errors added by this evaluation, not the running total.
    uint32_t errors;
};

// The environment and its error count are shared by the cases of a test, so check_cases sets the
// reduce flag anew for each case and measures errors as a difference.
class Evaluation : public NODE_FIXTURE {
protected:
    // A node of the symbol domain: a format without conversion, whose value is its text.
    NODE text_symbol(const char* s) { return table.make_access(&qop_format, id(s), 0); }
    // Values that stay unknown before a simulation: a parameter (real or
    // boolean) and an integer computed from one.
    NODE param(const char* name) { return table.make_access(&qop_param_access, id(name), 0); }
    // The floor of an unknown real is an unknown integer. Repeated calls give the same node, so a
    // test may call x() again or keep the result.
    NODE x() { return un(qop_real_floor, param("px")); }

    // T chooses the operation: int32_t calls integer_value, double calls real_value, and any other
    // type, here uint8_t, calls boolean_value.
    template <class T> void check_cases(const std::vector<EXPECT_VALUE>& cases)
    {
        for (const EXPECT_VALUE& c : cases) {
            env.reduce = c.reduce;
            const uint32_t before = errors();
            T value{};
            // Starts as the node itself, so an evaluation that finds nothing to reduce may leave
            // the output alone and still pass the comparison below.
            NODE reduced = c.node;
            bool known;
            if constexpr (std::is_same_v<T, int32_t>)
                known = c.node.integer_value(env, value, reduced);
            else if constexpr (std::is_same_v<T, double>)
                known = c.node.real_value(env, value, reduced);
            else
                known = c.node.boolean_value(env, value, reduced);
            EXPECT_EQ(known, c.known) << c.what;
            // The value is compared when it was both expected and obtained; a disagreement about
            // being known has been reported just above.
            if (c.known && known) {
                if constexpr (std::is_same_v<T, double>)
                    EXPECT_DOUBLE_EQ(value, c.value) << c.what;
                else
                    EXPECT_EQ(static_cast<double>(value), c.value) << c.what;
            }
            // A known value's reduced node is only checked when the case names one.
            if (!c.known || c.reduced) {
                // An unknown expression for which the case names no reduced node must come back as
                // itself.
                EXPECT_EQ(reduced.index(), (c.reduced ? c.reduced : c.node).index())
                    << c.what << ": reduced to "
                    << TLM1_EXPRESSION_TAB::expression_text(reduced, &names).text();
            }
            EXPECT_EQ(errors() - before, c.errors) << c.what;
        }
    }
};

// An absorbing operand gives a value although x is unknown, even with reduce at 0. A neutral
// operand gives no value but lets the node shrink, and that depends on the flag: 1 * x becomes x
// with 1 and stays 1 * x with 0.
TEST_F(Evaluation, IntegerValuesAndReductions)
{
    const NODE X = x();
    // The right side can be computed and the left cannot, so the reduction replaces the inner sum
    // alone and gives x + 3.
    const NODE plus_x_3 = bin(qop_integer_plus, X, bin(qop_integer_plus, I(1), I(2)));
    // Zero is neutral on the right of a minus. On the left it does not simply vanish: the
    // subtraction becomes a unary minus.
    const NODE minus_0_x = bin(qop_integer_minus, I(0), X);
    // A zero divisor is one error and leaves the node unchanged, also when the dividend is
    // unknown. 0 % x, on the other hand, is known to be 0 without x.
    const NODE modulo_7_0 = bin(qop_integer_modulo, I(7), I(0));
    const NODE times_1_x = bin(qop_integer_mul, I(1), X);
    // Positions count from 1, and the last item also serves as the default: 1 gives 10, 2 gives
    // 20, and 0, 3 and 7 all give 30.
    const NODE choices = list({I(10), I(20), I(30)});
    // With the selector unknown no item can be chosen, but the items themselves are reduced: 1 + 1
    // becomes 2 while reduce is 0.
    const NODE if_x = bin(qop_integer_if, X, list({I(10), bin(qop_integer_plus, I(1), I(1))}));
    // 13! is 6227020800, above INT32_MAX. The factorial then stays unknown without an error,
    // whereas a negative operand is reported; 12!, or 479001600, is the largest that fits.
    const NODE fact_13 = un(qop_integer_fact, I(13));
    const NODE fact_neg = un(qop_integer_fact, I(-1));
    // The remainder takes the sign of the dividend: -7 % 2 is -1 and 7 % -2 is 1. INT32_MIN % -1
    // must give 0 although the C++ expression is undefined, because its quotient overflows.
    // Negating INT32_MIN, or taking its ABS, wraps back to INT32_MIN.
    const std::vector<EXPECT_VALUE> cases = {
        {"2 + 3", bin(qop_integer_plus, I(2), I(3)), 0, true, 5, {}, 0},
        {"wraps", bin(qop_integer_plus, I(INT32_MAX), I(1)), 0, true, INT32_MIN, {}, 0},
        {"0 * x", bin(qop_integer_mul, I(0), X), 0, true, 0, {}, 0},
        {"x * 0", bin(qop_integer_mul, X, I(0)), 1, true, 0, {}, 0},
        {"1 * x, reduce", times_1_x, 1, false, 0, X, 0},
        {"1 * x, no reduce", times_1_x, 0, false, 0, times_1_x, 0},
        {"x - 0", bin(qop_integer_minus, X, I(0)), 1, false, 0, X, 0},
        {"0 - x", minus_0_x, 1, false, 0, un(qop_integer_unary_minus, X), 0},
        {"x + (1 + 2), reduce", plus_x_3, 1, false, 0, bin(qop_integer_plus, X, I(3)), 0},
        {"x + (1 + 2), no reduce", plus_x_3, 0, false, 0, plus_x_3, 0},
        {"7 % 0", modulo_7_0, 1, false, 0, modulo_7_0, 1},
        {"x % 0", bin(qop_integer_modulo, X, I(0)), 1, false, 0, bin(qop_integer_modulo, X, I(0)), 1},
        {"0 % x", bin(qop_integer_modulo, I(0), X), 0, true, 0, {}, 0},
        {"-7 % 2", bin(qop_integer_modulo, I(-7), I(2)), 0, true, -1, {}, 0},
        {"7 % -2", bin(qop_integer_modulo, I(7), I(-2)), 0, true, 1, {}, 0},
        {"INT32_MIN % -1", bin(qop_integer_modulo, I(INT32_MIN), I(-1)), 0, true, 0, {}, 0},
        {"-INT32_MIN", un(qop_integer_unary_minus, I(INT32_MIN)), 0, true, INT32_MIN, {}, 0},
        {"ABS(INT32_MIN)", un(qop_integer_abs, I(INT32_MIN)), 0, true, INT32_MIN, {}, 0},
        {"ABS(-4)", un(qop_integer_abs, I(-4)), 0, true, 4, {}, 0},
        {"-(x + (1 + 2))", un(qop_integer_unary_minus, plus_x_3), 1, false, 0,
         un(qop_integer_unary_minus, bin(qop_integer_plus, X, I(3))), 0},
        {"FACT(0)", un(qop_integer_fact, I(0)), 0, true, 1, {}, 0},
        {"FACT(12)", un(qop_integer_fact, I(12)), 0, true, 479001600, {}, 0},
        {"FACT(13) does not fit", fact_13, 1, false, 0, fact_13, 0},
        {"FACT(-1)", fact_neg, 1, false, 0, fact_neg, 1},
        {"TRUE as integer", un(qop_bool_into_integer, B(true)), 0, true, 1, {}, 0},
        {"IF 2", bin(qop_integer_if, I(2), choices), 0, true, 20, {}, 0},
        {"IF 1", bin(qop_integer_if, I(1), choices), 0, true, 10, {}, 0},
        {"IF 0", bin(qop_integer_if, I(0), choices), 0, true, 30, {}, 0},
        {"IF 3", bin(qop_integer_if, I(3), choices), 0, true, 30, {}, 0},
        {"IF 7", bin(qop_integer_if, I(7), choices), 0, true, 30, {}, 0},
        {"IF chosen unknown", bin(qop_integer_if, I(1), list({plus_x_3, I(5)})), 1, false, 0,
         bin(qop_integer_plus, X, I(3)), 0},
        // Its list of choices is reduced item by item.
        {"IF x rebuilds whatever the flag", if_x, 0, false, 0, bin(qop_integer_if, X, list({I(10), I(2)})),
         0},
        {"MAX(3, 9, 1)", un(qop_integer_max, list({I(3), I(9), I(1)})), 0, true, 9, {}, 0},
        {"MIN(4, -2, -2)", un(qop_integer_min, list({I(4), I(-2), I(-2)})), 0, true, -2, {}, 0},
        {"MIN(3, x, 1 + 1)", un(qop_integer_min, list({I(3), X, bin(qop_integer_plus, I(1), I(1))})), 0,
         false, 0, un(qop_integer_min, list({I(3), X, I(2)})), 0},
    };
    check_cases<int32_t>(cases);
}

TEST_F(Evaluation, RealValuesAndReductions)
{
    const NODE P = param("p");
    // The exponent evaluates to a fraction, for which a negative base has no real power: one
    // error, and the node comes back whole, inner division included. The same base with exponent
    // 3.0 gives -512.0.
    const NODE root = bin(qop_real_power, R(-8.0), bin(qop_real_div, R(1.0), R(3.0)));
    const NODE zero_neg = bin(qop_real_power, R(0.0), R(-1.0));
    // The result depends on p: 1 when p is 0, 0 when p is positive, an error when p is negative.
    // So there is neither a value nor an error yet, unlike 1.0 ** p and p ** 0.0, which are 1.0
    // whatever p is.
    const NODE zero_p = bin(qop_real_power, R(0.0), P);
    // The zero divisor is reported although the dividend is unknown.
    const NODE by_zero = bin(qop_real_div, P, R(0.0));
    // The integral gets no value even from a constant operand, but with reduce its operand is
    // still simplified, here to 3.0.
    const NODE integral = un(qop_real_integral, bin(qop_real_plus, R(1.0), R(2.0)));
    const NODE sqrt_neg = un(qop_real_sqrt, R(-1.0));
    const NODE ln_zero = un(qop_real_ln, R(0.0));
    // lfact is the natural logarithm of the factorial, so LFACT(5) is log(120) and LFACT(0) is
    // log(1), or 0.0. A negative operand is an error, as for the factorial itself.
    const NODE lfact_neg = un(qop_integer_lfact, I(-2));
    const std::vector<EXPECT_VALUE> cases = {
        {"(-8) ** (1/3)", root, 1, false, 0, root, 1},
        {"(-8) ** 3", bin(qop_real_power, R(-8.0), R(3.0)), 0, true, -512.0, {}, 0},
        {"0 ** -1", zero_neg, 1, false, 0, zero_neg, 1},
        {"2 ** 0.5", bin(qop_real_power, R(2.0), R(0.5)), 0, true, std::sqrt(2.0), {}, 0},
        {"p ** 0", bin(qop_real_power, P, R(0.0)), 0, true, 1.0, {}, 0},
        {"1 ** p", bin(qop_real_power, R(1.0), P), 0, true, 1.0, {}, 0},
        {"p ** 1", bin(qop_real_power, P, R(1.0)), 1, false, 0, P, 0},
        {"0 ** p has no value", zero_p, 1, false, 0, zero_p, 0},
        {"p / 0", by_zero, 1, false, 0, by_zero, 1},
        {"0 / p", bin(qop_real_div, R(0.0), P), 0, true, 0.0, {}, 0},
        {"6 / 4", bin(qop_real_div, R(6.0), R(4.0)), 0, true, 1.5, {}, 0},
        {"0.0 * p", bin(qop_real_mul, R(0.0), P), 0, true, 0.0, {}, 0},
        {"p - 0.0", bin(qop_real_minus, P, R(0.0)), 1, false, 0, P, 0},
        {"0.0 - p", bin(qop_real_minus, R(0.0), P), 1, false, 0, un(qop_real_unary_minus, P), 0},
        {"1.0 * p", bin(qop_real_mul, R(1.0), P), 1, false, 0, P, 0},
        {"p + (1 + 2)", bin(qop_real_plus, P, bin(qop_real_plus, R(1.0), R(2.0))), 1, false, 0,
         bin(qop_real_plus, P, R(3.0)), 0},
        {"integer 3 as real", un(qop_integer_into_real, I(3)), 0, true, 3.0, {}, 0},
        {"ABS(-2.5)", un(qop_real_abs, R(-2.5)), 0, true, 2.5, {}, 0},
        {"SQRT(-1)", sqrt_neg, 1, false, 0, sqrt_neg, 1},
        {"LN(0)", ln_zero, 1, false, 0, ln_zero, 1},
        {"LFACT(5)", un(qop_integer_lfact, I(5)), 0, true, std::log(120.0), {}, 0},
        {"LFACT(0)", un(qop_integer_lfact, I(0)), 0, true, 0.0, {}, 0},
        {"LFACT(-2)", lfact_neg, 1, false, 0, lfact_neg, 1},
        {"INTEGRAL(1 + 2)", integral, 1, false, 0, un(qop_real_integral, R(3.0)), 0},
        {"INTEGRAL(1 + 2), no reduce", integral, 0, false, 0, integral, 0},
        {"parameter", P, 1, false, 0, P, 0},
        {"MAX(2.5, 3)", un(qop_real_max, list({R(2.5), R(3.0)})), 0, true, 3.0, {}, 0},
        {"IF 1 of reals", bin(qop_real_if, I(1), list({R(0.25), P})), 0, true, 0.25, {}, 0},
    };
    check_cases<double>(cases);
}

// One known operand can settle an OR or an AND from either side. When it is neutral instead, the
// node reduces to the unknown operand, so b AND TRUE becomes b.
TEST_F(Evaluation, BooleanValuesAndReductions)
{
    const NODE b = param("b"), X = x();
    // The computable side is reduced in place and the operands keep their order: the result is 3 =
    // x, not x = 3.
    const NODE eq_x = bin(qop_integer_equal, bin(qop_integer_plus, I(1), I(2)), X);
    // Integer literals designate no object, so the comparison stays unknown, without an error,
    // although both operands are the same node.
    const NODE objects_eq = bin(qop_object_equal, I(1), I(1));
    const std::vector<EXPECT_VALUE> cases = {
        {"TRUE OR b", bin(qop_boolean_or, B(true), b), 0, true, 1, {}, 0},
        {"b OR TRUE", bin(qop_boolean_or, b, B(true)), 0, true, 1, {}, 0},
        {"b AND FALSE", bin(qop_boolean_and, b, B(false)), 0, true, 0, {}, 0},
        {"b AND TRUE", bin(qop_boolean_and, b, B(true)), 1, false, 0, b, 0},
        {"FALSE OR b", bin(qop_boolean_or, B(false), b), 1, false, 0, b, 0},
        {"NOT TRUE", un(qop_boolean_not, B(true)), 0, true, 0, {}, 0},
        {"TRUE = FALSE", bin(qop_boolean_equal, B(true), B(false)), 0, true, 0, {}, 0},
        {"3 < 4", bin(qop_integer_less, I(3), I(4)), 0, true, 1, {}, 0},
        {"2.5 >= 3", bin(qop_real_greater_or_eq, R(2.5), R(3.0)), 0, true, 0, {}, 0},
        {"(1 + 2) = x", eq_x, 1, false, 0, bin(qop_integer_equal, I(3), X), 0},
        {"a = a", bin(qop_symbol_equal, S("a"), S("a")), 0, true, 1, {}, 0},
        {"a <> b", bin(qop_symbol_not_equal, S("a"), S("b")), 0, true, 1, {}, 0},
        {"no object designated", objects_eq, 1, false, 0, objects_eq, 0},
        {"REALIZED(b)", un(qop_boolean_realized, b), 1, false, 0, un(qop_boolean_realized, b), 0},
    };
    check_cases<uint8_t>(cases);
}

// With a known count, a TRUE item is dropped and lowers the count by one, and a FALSE item is
// dropped. With n unknown items left, a count of 0 or less gives TRUE, a count above n gives
// FALSE, a count of 1 gives an OR, a count of n gives an AND, and otherwise a smaller node of the
// same kind remains. So 2 of (TRUE, b, c) is 1 of (b, c), or b OR c, while 3 of the same list is b
// AND c.
TEST_F(Evaluation, AtLeastWithin)
{
    const NODE b = param("b"), c = param("c"), d = param("d"), X = x();
    // A single item is passed bare, without a list around it, as in 0 of (b).
    auto within = [&](NODE k, NODE items) { return bin(qop_within, k, items); };
    const NODE two_of = within(I(2), list({B(true), b, c}));
    // With an unknown count, TRUE items have to stay because there is nothing to subtract them
    // from, while FALSE items still go; if nothing is left, the node becomes x <= 0. Without
    // reduce, -3 of (b) has the known value TRUE but its node is returned whole.
    const std::vector<EXPECT_VALUE> cases = {
        {"2 of (TRUE, b, c)", two_of, 1, false, 0, bin(qop_boolean_or, b, c), 0},
        {"2 of (TRUE, b, c), no reduce", two_of, 0, false, 0, two_of, 0},
        {"3 of (TRUE, b, c)", within(I(3), list({B(true), b, c})), 1, false, 0, bin(qop_boolean_and, b, c),
         0},
        {"4 of (TRUE, b, c)", within(I(4), list({B(true), b, c})), 1, true, 0, table.false_node(), 0},
        {"0 of (b)", within(I(0), b), 1, true, 1, table.true_node(), 0},
        {"-3 of (b), no reduce", within(I(-3), b), 0, true, 1, within(I(-3), b), 0},
        {"2 of (TRUE, TRUE, b)", within(I(2), list({B(true), B(true), b})), 1, true, 1, table.true_node(), 0},
        {"2 of (b, c, d, FALSE)", within(I(2), list({b, c, d, B(false)})), 1, false, 0,
         within(I(2), list({b, c, d})), 0},
        {"2 of (TRUE, b, c, d)", within(I(2), list({B(true), b, c, d})), 1, false, 0,
         bin(qop_boolean_or, bin(qop_boolean_or, b, c), d), 0},
        {"2 of (TRUE, b)", within(I(2), list({B(true), b})), 1, false, 0, b, 0},
        {"x of (TRUE, b, FALSE)", within(X, list({B(true), b, B(false)})), 1, false, 0,
         within(X, list({B(true), b})), 0},
        {"x of (FALSE)", within(X, B(false)), 1, false, 0,
         bin(qop_integer_less_or_eq, X, table.integer_zero_node()), 0},
        {"2 of (1 < 2, b AND TRUE, c)",
         within(I(2), list({bin(qop_integer_less, I(1), I(2)), bin(qop_boolean_and, b, B(true)), c})), 1,
         false, 0, bin(qop_boolean_or, b, c), 0},
    };
    check_cases<uint8_t>(cases);
}

TEST_F(Evaluation, ListsFlattenInSourceOrder)
{
    const NODE X = x();
    std::vector<TLM1_LIST_ENTRY> entries;
    // Both operands of the outer separator are lists themselves, so the items lie at different
    // depths and must still come out from left to right.
    const NODE l = bin(qop_free_separation, list({I(1), B(true)}), list({R(2.5), text_symbol("a"), X}));
    // False because one item, x, could not be evaluated. The entries are filled in nevertheless,
    // with x kept as a node.
    EXPECT_FALSE(evaluate_expression_list(l, entries, env));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].kind, TLM1_LIST_ENTRY::INTEGER);
    EXPECT_EQ(entries[0].integer, 1);
    EXPECT_EQ(entries[1].kind, TLM1_LIST_ENTRY::BOOLEAN);
    EXPECT_EQ(entries[1].boolean, 1);
    EXPECT_EQ(entries[2].kind, TLM1_LIST_ENTRY::REAL);
    EXPECT_EQ(entries[2].real, 2.5);
    EXPECT_EQ(entries[3].kind, TLM1_LIST_ENTRY::SYMBOL);
    EXPECT_EQ(entries[3].symbol, id("a"));
    EXPECT_EQ(entries[4].kind, TLM1_LIST_ENTRY::NOT_EVALUATED);
    EXPECT_EQ(entries[4].node, X);
    // Rebuilding yields the very node that list() makes, so the original nesting is not preserved:
    // the entries are chained again in one standard shape.
    EXPECT_EQ(rebuild_expression_list(entries, env),
              list({I(1), B(true), R(2.5), S("a"), X})); // the symbol as a leaf
    // The vector still holds five entries from the call above. The size of 2 afterwards shows that
    // the function replaces the contents and does not append.
    EXPECT_TRUE(evaluate_expression_list(list({I(1), I(2)}), entries, env));
    EXPECT_EQ(entries.size(), 2u);

    // A long list nests deeply on its first operand.
    NODE longest = I(0);
    // Each step puts the whole list so far under the first operand, so a walk that recursed once
    // for each item would go about 200000 calls deep and could exhaust the stack.
    for (int32_t i = 1; i < 200000; ++i)
        longest = bin(qop_free_separation, longest, I(i % 1000));
    EXPECT_TRUE(evaluate_expression_list(longest, entries, env));
    ASSERT_EQ(entries.size(), 200000u);
    EXPECT_EQ(entries[199999].integer, 199999 % 1000);
    int32_t largest = 0;
    // The reduction operators have to cope with the same depth, not just the flattening function.
    // The largest item is 999, from i % 1000.
    EXPECT_TRUE(un(qop_integer_max, longest).integer_value(env, largest));
    EXPECT_EQ(largest, 999);
}

// Evaluations are repeated on the same expressions, so a reduction that made fresh nodes each time
// would let the table grow without end. The second pass must find the nodes of the first.
TEST_F(Evaluation, RepeatedEvaluationMakesNoNewNodes)
{
    const NODE X = x(), b = param("b");
    const NODE nodes[] = {
        un(qop_integer_min, list({I(3), X, bin(qop_integer_plus, I(4), I(5))})),
        bin(qop_integer_if, I(1), list({bin(qop_integer_plus, X, bin(qop_integer_plus, I(4), I(6))), I(0)})),
        bin(qop_within, I(2), list({B(true), b, param("c"), param("d")})),
        bin(qop_integer_plus, X, bin(qop_integer_mul, I(7), I(8))),
    };
    env.reduce = 1;
    for (const NODE& n : nodes) {
        int32_t iv = 0;
        uint8_t bv = 0;
        NODE first = n, second = n;
        // The operator decides which operation applies: AT_LEAST ... WITHIN is boolean and the
        // other three expressions are integers.
        const bool boolean = n.key().op == qop_within_id;
        if (boolean)
            n.boolean_value(env, bv, first);
        else
            n.integer_value(env, iv, first);
        // Taken after the first evaluation, which may add its reduced nodes, for example x + 56
        // for x + 7 * 8. From here on the count must not change.
        const uint32_t count = table.nb_cur();
        if (boolean)
            n.boolean_value(env, bv, second);
        else
            n.integer_value(env, iv, second);
        EXPECT_EQ(table.nb_cur(), count) << TLM1_EXPRESSION_TAB::expression_text(n, &names).text();
        EXPECT_EQ(first, second);
        // Guards the test itself: if nothing had been reduced, the two checks above would hold
        // trivially.
        EXPECT_NE(first, n);
    }
}

// Variables of an object, each with the value 5 + its line unless stated.
class VariableAccess : public Evaluation {
protected:
    // The variables are first collected in pending_, then declared in the object, and the object
    // is added to the table last. p1 is looked up afterwards, so it points into the table and not
    // to the local object, which ends with the constructor.
    VariableAccess()
    {
        TLM1_OBJECT object(id("p1"), id("pompe"), false);
        add(object, "attribute", VARIABLE_ATTRIBUTE, ROLE_STANDARD, I(5));
        add(object, "constant", VARIABLE_CONSTANT, ROLE_STANDARD, I(6));
        add(object, "design", VARIABLE_CONSTANT, ROLE_DESIGN, I(7));
        add(object, "temporary", VARIABLE_ATTRIBUTE, ROLE_TEMPORARY, I(8));
        // The reference returned by add is used at once, because the next add may move the
        // vector's elements and leave it dangling.
        add(object, "kept_out", VARIABLE_ATTRIBUTE, ROLE_STANDARD, I(9)).flags = VARIABLE_NOT_EVALUATED;
        add(object, "no_value", VARIABLE_ATTRIBUTE, ROLE_STANDARD, NODE());
        add(object, "simulated", VARIABLE_ATTRIBUTE, ROLE_STANDARD, I(10)).level0_index = 0;
        // The value refers to the variable itself, so reading it can never finish without a check
        // for loops.
        add(object, "loop", VARIABLE_ATTRIBUTE, ROLE_STANDARD, bin(qop_integer_plus, var("loop"), I(1)));
        // Reading this variable requires reading another, so the flags must also hold for the
        // inner access.
        add(object, "doubled", VARIABLE_ATTRIBUTE, ROLE_STANDARD,
            bin(qop_integer_mul, var("attribute"), I(2)));
        for (TLM1_VARIABLE& v : pending_)
            object.declare_variable(v, names);
        objects.add(object);
        p1 = objects.find(id("p1"));
    }
    // Appends to pending_ with defaults the caller may still change through the returned
    // reference. A null NODE as value gives a variable without one.
    TLM1_VARIABLE& add(TLM1_OBJECT&, const char* name, VARIABLE_KIND kind, uint8_t role, NODE value)
    {
        TLM1_VARIABLE& v = pending_.emplace_back(FILE_READ_ELT(0, 1), id(name), kind);
        v.role = role;
        v.domain_code = DOMAIN_INTEGER;
        // The variable keeps the index of its value's node, so the node has to come from the
        // fixture's table.
        v.value.resolved = value.index();
        return v;
    }
    TLM1_OBJECT* p1 = nullptr;

private:
    std::vector<TLM1_VARIABLE> pending_;
};

// An ordinary attribute needs variable_values, and reduce alone does not open it. A standard
// constant is read under reduce, and the design and temporary roles are read with both flags at 0.
// A variable marked as not evaluated, or without a value, stays unknown even with both set.
TEST_F(VariableAccess, FlagsDecideWhatMayBeRead)
{
    struct CASE {
        const char* name;
        uint8_t reduce, variable_values;
        bool known;
        int32_t value;
    };
    const CASE cases[] = {
        {"attribute", 0, 0, false, 0},
        {"attribute", 1, 0, false, 0},
        {"attribute", 0, 1, true, 5},
        {"constant", 0, 0, false, 0},
        {"constant", 1, 0, true, 6},
        {"design", 0, 0, true, 7},
        {"temporary", 0, 0, true, 8},
        {"kept_out", 1, 1, false, 0},
        {"no_value", 1, 1, false, 0},
        {"doubled", 0, 1, true, 10},
        {"doubled", 1, 0, false, 0},
        // While a simulation holds the variable its level-1 value is not read:
        // none runs here, and the simulation answers 0.
        {"simulated", 0, 1, true, 0},
    };
    // The names in the table carry no object, so they are looked up in the current one.
    env.set_current_object(p1);
    for (const CASE& c : cases) {
        env.reduce = c.reduce;
        env.variable_values = c.variable_values;
        // No case expects -1, so a value left unset while reported as known would be noticed.
        int32_t value = -1;
        EXPECT_EQ(var(c.name).integer_value(env, value), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(value, c.value) << c.name;
        }
        // Checked after failed reads too: an entry left behind would make a later read of the same
        // variable look like a loop.
        EXPECT_EQ(env.evaluation_chain.nb_cur(), 0u) << c.name << " left in the evaluation chain";
    }
    // A variable that may not be read yet is merely unknown; none of the cases above counts as an
    // error.
    EXPECT_EQ(errors(), 0u) << messages.str();
}

TEST_F(VariableAccess, ObjectsAndMissingVariables)
{
    int32_t value = 0;
    env.variable_values = 1;
    EXPECT_TRUE(var("attribute", "p1").integer_value(env, value)); // no current object needed
    EXPECT_EQ(value, 5);
    EXPECT_EQ(errors(), 0u);

    // Without a current object an unqualified name cannot be looked up, and this is reported,
    // unlike a variable the flags keep closed.
    EXPECT_FALSE(var("attribute").integer_value(env, value)); // no current object
    EXPECT_EQ(errors(), 1u);
    env.set_current_object(p1);
    EXPECT_FALSE(var("missing").integer_value(env, value));
    EXPECT_FALSE(var("attribute", "p2").integer_value(env, value)); // no such object
    // One more error for the missing variable and one for the missing object.
    EXPECT_EQ(errors(), 3u);
    EXPECT_NE(messages.str().find("missing"), std::string::npos) << messages.str();
}

TEST_F(VariableAccess, LoopsAreReportedAndLeaveTheChainEmpty)
{
    env.set_current_object(p1);
    int32_t value = 0;
    // Read where it may not be read, then where it may: no false loop.
    EXPECT_FALSE(var("attribute").integer_value(env, value));
    // The same access is tried again with the flag changed, so the refusal before must not have
    // been remembered or left in the chain.
    env.variable_values = 1;
    EXPECT_TRUE(var("attribute").integer_value(env, value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(errors(), 0u) << messages.str();

    // The second visit to the variable finds it already in the evaluation chain: the read stops
    // with a single error, whose text shows the path taken.
    EXPECT_FALSE(var("loop").integer_value(env, value));
    EXPECT_EQ(errors(), 1u);
    EXPECT_NE(messages.str().find("loop <- loop"), std::string::npos) << messages.str();
    EXPECT_EQ(env.evaluation_chain.nb_cur(), 0u);
    // Leaving the loop has to clear the chain for later reads as well. This one goes through two
    // variables and adds no error.
    EXPECT_TRUE(var("doubled").integer_value(env, value));
    EXPECT_EQ(value, 10);
    EXPECT_EQ(errors(), 1u);
}

TEST_F(VariableAccess, AssignmentsHaveNoValueButReduceTheirSides)
{
    env.set_current_object(p1);
    const NODE target = var("attribute");
    const NODE assignment = bin(qop_assignation, target, bin(qop_integer_plus, I(1), I(2)));
    int32_t value = 0;
    NODE reduced = assignment;
    EXPECT_FALSE(assignment.integer_value(env, value, reduced)); // rebuilt whatever the reduce flag
    // The right side is reduced to 3, while the target stays an access to the variable, since it
    // says where to store.
    EXPECT_EQ(reduced, bin(qop_assignation, target, I(3)));
    const NODE unchanged = bin(qop_assignation, target, x());
    // Neither side can be reduced here, so rebuilding the assignment must give back the same node
    // and add none to the table.
    const uint32_t count = table.nb_cur();
    reduced = unchanged;
    EXPECT_FALSE(unchanged.integer_value(env, value, reduced));
    EXPECT_EQ(reduced, unchanged);
    EXPECT_EQ(table.nb_cur(), count);
    EXPECT_EQ(errors(), 0u) << messages.str();
}

// The history of a variable is not its current value: the operand of a
// history operator is read without the current values of variables.
TEST_F(VariableAccess, HistoryOperatorsReadNoCurrentValues)
{
    env.set_current_object(p1);
    env.variable_values = 1;
    env.reduce = 1;
    double value = 0.0;
    // With variable_values at 1 the attribute would normally read as 5. Under the integral it
    // stays an access, because replacing it by 5 would treat today's value as the whole history.
    const NODE of_attribute = un(qop_real_integral, un(qop_integer_into_real, var("attribute")));
    NODE reduced = of_attribute;
    EXPECT_FALSE(of_attribute.real_value(env, value, reduced));
    EXPECT_EQ(reduced, of_attribute);
    // The flag is switched off for the operand alone; were it not put back, the reads that follow
    // would fail.
    EXPECT_EQ(env.variable_values, 1) << "the flag is restored";
    // The design constant is readable without the flag, so it may be replaced even under a history
    // operator: 7 is converted and the node becomes the integral of 7.0.
    const NODE of_design = un(qop_real_integral, un(qop_integer_into_real, var("design")));
    reduced = of_design;
    EXPECT_FALSE(of_design.real_value(env, value, reduced));
    EXPECT_EQ(reduced, un(qop_real_integral, R(7.0)));
    EXPECT_EQ(errors(), 0u) << messages.str();
}

// Expected texts come from the C library and are not written out, so the comparison follows its
// rounding and padding. Results longer than 255 characters would be cut.
std::string c_format(const char* format, auto... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

TEST_F(Evaluation, FormattedTexts)
{
    // The format's text is stored as a name and the arguments as the index of a node or list; a
    // null node means no arguments.
    auto format = [&](const char* text, NODE arguments) {
        return table.make_access(&qop_format, id(text), arguments.index());
    };
    auto text = [&](NODE n) {
        const ZSTRING t = n.text_value(env);
        // The text pointer may be null, and building a std::string from null is undefined. Both a
        // null and an empty text therefore read as "" in the cases.
        return std::string(t.text() != nullptr ? t.text() : "");
    };
    struct CASE {
        NODE node;
        std::string expected;
    };
    // Arguments adapt to their conversion: the integer 3 is printed by %f as 3.0, and a boolean
    // prints as 1 or 0 under %s and %d alike. A conversion without an argument prints nothing,
    // surplus arguments are ignored, and a single unknown argument makes the whole text empty, so
    // "%d of %s" does not even show its 3.
    const CASE cases[] = {
        {format("%d and %.2f", list({I(2), R(0.5)})), c_format("%d and %.2f", 2, 0.5)},
        {format("n=%5d|%-3d", list({I(-42)})), ""}, // refused: never rendered
        {format("%5.1f%%", I(3)), c_format("%5.1f%%", 3.0)},
        {format("%s-%s-%d", list({text_symbol("pump"), B(true), B(false)})), "pump-1-0"},
        {format("%e %g", list({bin(qop_real_div, R(1.0), R(3.0)), R(1e-10)})),
         c_format("%e %g", 1.0 / 3.0, 1e-10)},
        {format("%d, %d.", I(1)), "1, ."},
        {format("%d", list({I(1), I(2)})), "1"},
        {format("plain 100%% text", NODE()), "plain 100% text"},
        {format("%d of %s", list({I(3), x()})), ""},
        {format("%8.3s|", text_symbol("valve")), c_format("%8.3s|", "valve")},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(text(c.node), c.expected) << names.text(c.node.key().w1);

    uint32_t symbol = 0;
    // As a symbol the format yields the identifier of its rendered text, which can then be found
    // among the names.
    EXPECT_TRUE(format("pump %d", I(7)).symbol_value(env, symbol));
    EXPECT_EQ(symbol, names.find("pump 7"));
    // With an unknown argument there is no text, hence no symbol.
    EXPECT_FALSE(format("pump %d", x()).symbol_value(env, symbol));
    // Covers the whole test: the refused format, the missing argument and the unknown one are not
    // reported as errors either.
    EXPECT_EQ(errors(), 0u);
}

} // namespace
