// Evaluation of compiled expressions: arithmetic and its faults, lists,
// conversions, short-circuits, random draws and initialisation on first use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "level0/engine/eval_expr.h"
#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_model.h"
#include "support/messages/message_names.h"
#include "tests/level0/l0_fixture.h"

using namespace l0test;

namespace {

// NaN compares unequal even to itself, so these tests pass it as an operand and never list it as
// an expected value.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Besides being the lower bound, this is the result expected when a real that does not fit, or
// NaN, is converted to an integer.
constexpr int32_t INT_MIN32 = std::numeric_limits<int32_t>::min();
constexpr int32_t INT_MAX32 = std::numeric_limits<int32_t>::max();

// A table without objects and the values that evaluate over it.
struct Eval {
    std::vector<TLM_OBJECT> objects;
    SYMBOL_TAB names;
    // The table is handed the addresses of the two members above it. Members are constructed in
    // declaration order, so both exist by then.
    EVAL_EXPR_TAB table{&objects, &names};
    ATTR_VALUES values;

    // The layout runs once, over a table with no attributes. Expressions added later are evaluated
    // without laying the block out again.
    Eval() { values.layout(&table, nullptr); }
    // The number returned is what eval and expr() take; 0 is kept for "no expression".
    uint32_t add(const TLM_EXPR& e) { return table.add(e); }
    TLM_VALUE eval(uint32_t n)
    {
        TLM_VALUE v;
        values.value_of_expression(v, n);
        return v;
    }
    TLM_VALUE eval(const TLM_EXPR& e) { return eval(add(e)); }
    // Builds the list (a, (b, c ...)) with the given separation opcode.
    TLM_OPERAND list(uint16_t separation, const std::vector<TLM_OPERAND>& items)
    {
        // The list is built from its end. For (10, 20, 30) the tail starts as 30, becomes (20,
        // 30), then (10, (20, 30)). A single item is returned as it stands, with no separation
        // instruction. The items must not be empty, since back() needs an element.
        TLM_OPERAND tail = items.back();
        for (size_t i = items.size() - 1; i-- > 0;)
            tail = expr(add(ins(separation, items[i], tail)));
        return tail;
    }
};

// Runs an evaluation and tells which key it reported, "" when none.
template <class F> std::string reported(F&& f)
{
    // The last key outlives the evaluation that set it, so a change in the error count is what
    // tells whether f reported anything. When f reports several errors, the key of the last one is
    // returned.
    const uint32_t before = l0_error_count();
    f();
    return l0_error_count() == before ? "" : l0_last_key();
}

} // namespace

// A fault gives the value 0.0 along with its key. Division faults on a zero of either sign. Power
// faults on a negative base with a fractional exponent (-8 to the 1/3) and on a zero base with
// exponent 0 or -1, whereas -8 cubed is a plain -512.
TEST(Eval, RealArithmeticFaults)
{
    struct Case {
        uint16_t op;
        double a, b;
        double value;
        const char* key;
    } cases[] = {
        {OPC_REAL_DIV, 5, 0.0, 0.0, msg::TLM_zero_divide},
        {OPC_REAL_DIV, 5, -0.0, 0.0, msg::TLM_zero_divide},
        {OPC_REAL_DIV, 5, 2, 2.5, ""},
        {OPC_REAL_POWER, -8, 1.0 / 3, 0.0, msg::TLM_pow_error},
        {OPC_REAL_POWER, -8, 3, -512, ""},
        {OPC_REAL_POWER, 0, 0, 0.0, msg::TLM_pow_error},
        {OPC_REAL_POWER, 0, -1, 0.0, msg::TLM_pow_error},
        {OPC_REAL_POWER, 0, 2, 0.0, ""},
        {OPC_REAL_MIN, 1, 2, 1, ""},
        {OPC_REAL_MAX, 1, 2, 2, ""},
    };
    for (const Case& c : cases) {
        // A new table for each case keeps expressions and values of one case out of the next.
        Eval e;
        TLM_VALUE v;
        EXPECT_EQ(reported([&] { v = e.eval(ins(c.op, real(c.a), real(c.b))); }), c.key)
            << c.op << " " << c.a;
        // Exact comparison works because the expected values are exactly representable. It does
        // not tell 0.0 from -0.0, which is why the zero cases further down use signbit.
        EXPECT_EQ(v.real, c.value) << c.op << " " << c.a << " " << c.b;
    }
    // NaN passed to a logarithm must be reported like a non-positive argument rather than carried
    // through; a check written as "a <= 0" would miss it, as that comparison is false for NaN. LOG
    // is the base 10 logarithm: 100 gives 2.
    struct Unary {
        uint16_t op;
        double a;
        double value;
        const char* key;
    } unary[] = {
        {OPC_REAL_LN, 0, 0.0, msg::TLM_log_error},     {OPC_REAL_LOG, -1, 0.0, msg::TLM_log_error},
        {OPC_REAL_LN, NaN, 0.0, msg::TLM_log_error},   {OPC_REAL_LOG, 100, 2.0, ""},
        {OPC_REAL_SQRT, -1, 0.0, msg::TLM_sqrt_error}, {OPC_REAL_SQRT, 4, 2.0, ""},
    };
    for (const Unary& c : unary) {
        Eval e;
        TLM_VALUE v;
        EXPECT_EQ(reported([&] { v = e.eval(ins(c.op, real(c.a))); }), c.key) << c.op << " " << c.a;
        EXPECT_EQ(v.real, c.value) << c.op << " " << c.a;
    }
    Eval e;
    TLM_VALUE v;
    // Negative zero is not below zero, so the square root accepts it and gives it back with its
    // sign, as IEEE 754 does.
    EXPECT_EQ(reported([&] { v = e.eval(ins(OPC_REAL_SQRT, real(-0.0))); }), "");
    EXPECT_TRUE(v.real == 0.0 && std::signbit(v.real));
    // MIN and MAX of equal values give the first operand.
    EXPECT_TRUE(std::signbit(e.eval(ins(OPC_REAL_MIN, real(-0.0), real(0.0))).real));
    // With the operands swapped the sign of the result changes too, which shows that position
    // decides between equal values, not the sign of the zero.
    EXPECT_FALSE(std::signbit(e.eval(ins(OPC_REAL_MIN, real(0.0), real(-0.0))).real));
    EXPECT_TRUE(std::signbit(e.eval(ins(OPC_REAL_MAX, real(-0.0), real(0.0))).real));
}

// Signed overflow is undefined in C++, so the engine has to wrap modulo 2^32 explicitly: 65536 *
// 65536 is 2^32 and gives 0. INT_MIN32 modulo -1 needs its own care, as the C++ % operator is
// undefined there. The remainder takes the sign of the dividend: -7 modulo 3 is -1, 7 modulo -3 is
// 1.
TEST(Eval, IntegerArithmeticWrapsAndHasNoUndefinedResult)
{
    struct Case {
        uint16_t op;
        int32_t a, b;
        int32_t value;
        const char* key;
    } cases[] = {
        {OPC_INTEGER_PLUS, INT_MAX32, 1, INT_MIN32, ""},
        {OPC_INTEGER_MINUS, INT_MIN32, 1, INT_MAX32, ""},
        {OPC_INTEGER_MUL, INT_MIN32, -1, INT_MIN32, ""},
        {OPC_INTEGER_MUL, 65536, 65536, 0, ""},
        {OPC_INTEGER_MODULO, 7, 0, 0, msg::TLM_zero_divide},
        {OPC_INTEGER_MODULO, INT_MIN32, -1, 0, ""},
        {OPC_INTEGER_MODULO, -7, 3, -1, ""},
        {OPC_INTEGER_MODULO, 7, -3, 1, ""},
        {OPC_INTEGER_SEPARATION, 2, 3, 5, ""},
        {OPC_INTEGER_MIN, 2, 3, 2, ""},
        {OPC_INTEGER_MAX, 2, 3, 3, ""},
    };
    for (const Case& c : cases) {
        Eval e;
        TLM_VALUE v;
        EXPECT_EQ(reported([&] { v = e.eval(ins(c.op, integer(c.a), integer(c.b))); }), c.key) << c.op;
        EXPECT_EQ(v.integer, c.value) << c.op << " " << c.a << " " << c.b;
    }
    Eval e;
    // 2^31 has no 32-bit signed form, so negation wraps back to INT_MIN32. ABS does the same,
    // hence its result can be negative.
    EXPECT_EQ(e.eval(ins(OPC_INTEGER_UNARY_MINUS, integer(INT_MIN32))).integer, INT_MIN32);
    EXPECT_EQ(e.eval(ins(OPC_INTEGER_ABS, integer(INT_MIN32))).integer, INT_MIN32);
    EXPECT_EQ(e.eval(ins(OPC_INTEGER_ABS, integer(-4))).integer, 4);
}

TEST(Eval, FactorialsAndConversions)
{
    // 12! = 479001600 is the last factorial that fits in 32 signed bits; 13! = 6227020800 does
    // not. Larger and negative arguments report the same key and give 0.
    struct Fact {
        int32_t n;
        int32_t value;
        const char* key;
    } facts[] = {
        {0, 1, ""},
        {1, 1, ""},
        {2, 2, ""},
        {5, 120, ""},
        {12, 479001600, ""},
        {13, 0, msg::TLM_fact_error},
        {-1, 0, msg::TLM_fact_error},
        {INT_MAX32, 0, msg::TLM_fact_error},
    };
    for (const Fact& f : facts) {
        Eval e;
        TLM_VALUE v;
        EXPECT_EQ(reported([&] { v = e.eval(ins(OPC_INTEGER_FACT, integer(f.n))); }), f.key) << f.n;
        EXPECT_EQ(v.integer, f.value) << f.n;
    }
    Eval e;
    EXPECT_DOUBLE_EQ(e.eval(ins(OPC_INTEGER_LNFACT, integer(3))).real, std::log(6.0));
    EXPECT_DOUBLE_EQ(e.eval(ins(OPC_INTEGER_LNFACT, integer(1))).real, 0.0);
    // lgamma(n + 1) is ln(n!). 100000! is far beyond the range of a double, so the logarithm
    // cannot be taken from the factorial itself. The result is above a million, and the tolerance
    // leaves room for rounding.
    EXPECT_NEAR(e.eval(ins(OPC_INTEGER_LNFACT, integer(100000))).real, std::lgamma(100001.0), 1e-6);
    // EXPECT_EQ deduces its argument types, so the implicit conversion to const char* that fills
    // the case tables is not applied here and the text is named outright.
    EXPECT_EQ(reported([&] { e.eval(ins(OPC_INTEGER_LNFACT, integer(-2))); }), msg::TLM_fact_error.text);
    // Folding and evaluation share these helpers.
    int32_t f = 0;
    // Success is the return value and the factorial comes back through the reference; f starts at
    // 0 so that an untouched result would fail the next check.
    EXPECT_TRUE(tlm_factorial(5, f));
    EXPECT_EQ(f, 120);

    // NINT sends halves upward, as floor(x + 0.5) does: -2.5 gives -2, where std::lround would
    // give -3. Values out of range and NaN give INT_MIN32. Since -2147483648.0 converts to that
    // same number legitimately, the result alone does not reveal a failed conversion.
    struct Conversion {
        uint16_t op;
        double x;
        int32_t value;
    } conversions[] = {
        {OPC_REAL_NINT, 2.5, 3},
        {OPC_REAL_NINT, -2.5, -2},
        {OPC_REAL_NINT, -1.7, -2},
        {OPC_REAL_FLOOR, -0.5, -1},
        {OPC_REAL_CEIL, 1.2, 2},
        {OPC_REAL_CEIL, NaN, INT_MIN32},
        {OPC_REAL_FLOOR, 1e10, INT_MIN32},
        {OPC_REAL_NINT, -3e9, INT_MIN32},
        {OPC_REAL_FLOOR, -2147483648.0, INT_MIN32},
        {OPC_REAL_FLOOR, 2147483647.0, INT_MAX32},
    };
    for (const Conversion& c : conversions)
        EXPECT_EQ(e.eval(ins(c.op, real(c.x))).integer, c.value) << c.op << " " << c.x;
    EXPECT_EQ(e.eval(ins(OPC_INTEGER_INTO_REAL, integer(-3))).real, -3.0);
    EXPECT_EQ(e.eval(ins(OPC_BOOL_INTO_INTEGER, boolean(true))).integer, 1);
    EXPECT_EQ(e.eval(ins(OPC_BOOL_INTO_REAL, boolean(false))).real, 0.0);
}

TEST(Eval, ListsSelectionsAndAtLeast)
{
    Eval e;
    // The nested form is (10, (20, 30)), so reaching the k-th element means following the right
    // operand k - 1 times.
    const TLM_OPERAND abc = e.list(OPC_INTEGER_SEPARATION, {integer(10), integer(20), integer(30)});
    struct {
        int32_t k;
        int32_t value;
    } picks[] = {{0, 30}, {7, 30}, {-1, 30}, {1, 10}, {2, 20}, {3, 30}};
    // Positions count from 1, and a position outside the list picks the last element: 0, 7 and -1
    // all give 30.
    for (const auto& p : picks)
        EXPECT_EQ(e.eval(ins(OPC_INTEGER_SELECT, integer(p.k), abc)).integer, p.value) << p.k;
    EXPECT_EQ(e.values.list_length(abc), 3u);
    EXPECT_EQ(e.values.list_length(integer(4)), 1u);
    // A list evaluated as an integer is the sum of its elements.
    EXPECT_EQ(e.values.integer_operand(abc), 60);

    // The separation opcode matches the element type here, and so does the selection opcode that
    // reads the list.
    const TLM_OPERAND reals = e.list(OPC_REAL_SEPARATION, {real(1.5), real(2.5)});
    EXPECT_EQ(e.eval(ins(OPC_REAL_SELECT, integer(2), reals)).real, 2.5);
    const TLM_OPERAND symbols = e.list(OPC_SYMBOL_SEPARATION, {symbol(7), symbol(9)});
    EXPECT_EQ(e.eval(ins(OPC_SYMBOL_SELECT, integer(1), symbols)).symbol, 7u);
    const TLM_OPERAND flags = e.list(OPC_BOOL_SEPARATION, {boolean(false), boolean(true)});
    EXPECT_TRUE(e.eval(ins(OPC_BOOLEAN_SELECT, integer(2), flags)).boolean);

    // AT_LEAST k AMONG (true, false, true): the list counts as integers.
    auto counted = [&](bool b) { return expr(e.add(ins(OPC_BOOL_INTO_INTEGER, boolean(b)))); };
    const TLM_OPERAND tft = e.list(OPC_INTEGER_SEPARATION, {counted(true), counted(false), counted(true)});
    // The list sums to 1 + 0 + 1 = 2, which reaches 2 but not 3.
    EXPECT_TRUE(e.eval(ins(OPC_AT_LEAST, integer(2), tft)).boolean);
    EXPECT_FALSE(e.eval(ins(OPC_AT_LEAST, integer(3), tft)).boolean);
}

TEST(Eval, ShortCircuitsAndComparisons)
{
    Eval e;
    // 1.0 / 0.0 > 0.0 would report a division by zero.
    const TLM_OPERAND faulty =
        expr(e.add(ins(OPC_REAL_GREATER, expr(e.add(ins(OPC_REAL_DIV, real(1), real(0)))), real(0))));
    // An empty key shows that the right operand was not evaluated; the Boolean result alone would
    // not.
    EXPECT_EQ(reported([&] { EXPECT_FALSE(e.eval(ins(OPC_BOOLEAN_AND, boolean(false), faulty)).boolean); }),
              "");
    EXPECT_EQ(reported([&] { EXPECT_TRUE(e.eval(ins(OPC_BOOLEAN_OR, boolean(true), faulty)).boolean); }), "");
    // With a left operand that does not settle the result, the same right operand does report.
    // Without this check, the silence above could come from an operand that never faults.
    EXPECT_EQ(reported([&] { e.eval(ins(OPC_BOOLEAN_AND, boolean(true), faulty)); }),
              msg::TLM_zero_divide.text);

    EXPECT_FALSE(e.eval(ins(OPC_REAL_EQUAL, real(NaN), real(NaN))).boolean);
    EXPECT_TRUE(e.eval(ins(OPC_REAL_NOT_EQUAL, real(NaN), real(NaN))).boolean);
    EXPECT_TRUE(e.eval(ins(OPC_REAL_EQUAL, real(0.0), real(-0.0))).boolean);
    EXPECT_TRUE(e.eval(ins(OPC_INTEGER_LESS, integer(-1), integer(0))).boolean);
    EXPECT_TRUE(e.eval(ins(OPC_SYMBOL_NOT_EQUAL, symbol(2), symbol(3))).boolean);
    EXPECT_TRUE(e.eval(ins(OPC_BOOLEAN_NOT, boolean(false))).boolean);
    EXPECT_TRUE(e.eval(ins(OPC_BOOLEAN_EQUAL, boolean(true), boolean(true))).boolean);
    // History operators have no value over plain values.
    EXPECT_EQ(e.eval(ins(OPC_SOJOURN_TIME, boolean(true))).real, 0.0);
    EXPECT_FALSE(e.eval(ins(OPC_ALREADY_REALIZED, boolean(true))).boolean);
    EXPECT_EQ(e.eval(TLM_EXPR(OPC_CURRENT_DATE)).real, 0.0);
    // No expression: a value of kind 0.
    EXPECT_EQ(e.eval(0).kind, 0);
    // A number past the end of the table is answered like 0, without reading outside it.
    EXPECT_EQ(e.eval(9999).kind, 0);
}

TEST(Eval, RandomDraws)
{
    Eval e;
    // The generator is not set to a known state here, so the draws are checked against their
    // range, both ends included, and not against exact values.
    for (int i = 0; i < 20; ++i) {
        const double u = e.eval(TLM_EXPR(OPC_RAND)).real;
        EXPECT_TRUE(u >= 0.0 && u <= 1.0);
        // The two bounds reach the uniform draw as one list operand, lower bound first.
        const TLM_OPERAND ab = e.list(OPC_REAL_SEPARATION, {real(1.0), real(3.0)});
        const double x = e.eval(ins(OPC_RAND_UNI, ab)).real;
        EXPECT_TRUE(x >= 1.0 && x <= 3.0) << x;
    }
    TLM_VALUE v;
    // A negative parameter is reported and gives 0.0 in place of a draw.
    EXPECT_EQ(reported([&] { v = e.eval(ins(OPC_RAND_EXP, real(-1.0))); }), msg::TLM_exp_error.text);
    EXPECT_EQ(v.real, 0.0);
}

TEST(Eval, InitialisationOnFirstUse)
{
    // Object o: a = b + 1, b = a + 1 (a loop), c without initial value, d = 4.
    std::vector<TLM_OBJECT> objects(1);
    SYMBOL_TAB names;
    EVAL_EXPR_TAB table(&objects, &names);
    TLM_OBJECT& o = objects[0];
    o.name = names.intern("o");
    for (const char* n : {"a", "b", "c", "d"}) {
        TLM_ATTRIBUTE a;
        a.name = names.intern(n);
        a.domain = DOMAIN_INTEGER;
        a.variable = 1;
        o.attributes.push_back(a);
    }
    // Object and attribute numbers start at 1 while the vector starts at 0: attr(1, 2) is b, held
    // in attributes[1].
    o.attributes[0].initial = table.add(ins(OPC_INTEGER_PLUS, attr(1, 2), integer(1)));
    o.attributes[1].initial = table.add(ins(OPC_INTEGER_PLUS, attr(1, 1), integer(1)));
    o.attributes[3].initial = table.add(ins(OPC_INTEGER_ACCESS, integer(4)));
    ATTR_VALUES values;
    // The layout gives each attribute its place in the value block, so it follows the last
    // push_back and precedes the first read.
    values.layout(&table, nullptr);

    // The count carries over from earlier evaluations, so the checks below are relative to it.
    const uint32_t before = l0_error_count();
    TLM_VALUE v;
    // Reading a starts b, which asks for a again while a is still being initialised. That closes
    // the loop: one report, and both attributes end as failed.
    values.attribute_value(v, o.attributes[0]);
    EXPECT_EQ(l0_error_count(), before + 1); // the loop is reported once
    EXPECT_STREQ(l0_last_key(), msg::TLM_init_loop);
    EXPECT_EQ(o.attributes[0].init_state, INIT_FAILED);
    EXPECT_EQ(o.attributes[1].init_state, INIT_FAILED);
    values.attribute_value(v, o.attributes[0]);
    EXPECT_EQ(l0_error_count(), before + 1); // failed: not reported again

    // Unlike a failed attribute, one without an initial value stays INIT_NOT_DONE, so both reads
    // report and the count goes from before + 1 to before + 3.
    values.attribute_value(v, o.attributes[2]);
    values.attribute_value(v, o.attributes[2]);
    EXPECT_EQ(l0_error_count(), before + 3);
    EXPECT_STREQ(l0_last_key(), msg::TLM_attr_used_before_init);
    EXPECT_EQ(o.attributes[2].init_state, INIT_NOT_DONE);

    values.attribute_value(v, o.attributes[3]);
    EXPECT_EQ(v.integer, 4);
    EXPECT_EQ(o.attributes[3].init_state, INIT_DONE);
    EXPECT_EQ(l0_error_count(), before + 3);
}

TEST(Eval, LongInitialisationChainsStopInsteadOfExhaustingTheStack)
{
    // a1 = a2 + 1, a2 = a3 + 1, ..., the last one 0.
    const uint32_t n = MAX_INIT_DEPTH + 100;
    std::vector<TLM_OBJECT> objects(1);
    SYMBOL_TAB names;
    EVAL_EXPR_TAB table(&objects, &names);
    for (uint32_t i = 1; i <= n; ++i) {
        TLM_ATTRIBUTE a;
        a.domain = DOMAIN_INTEGER;
        a.variable = 1;
        // Attribute i is worth n - i: the last one is 0 and each earlier one adds 1.
        a.initial = i < n ? table.add(ins(OPC_INTEGER_PLUS, attr(1, i + 1), integer(1)))
                          : table.add(ins(OPC_INTEGER_ACCESS, integer(0)));
        objects[0].attributes.push_back(a);
    }
    ATTR_VALUES values;
    values.layout(&table, nullptr);
    TLM_VALUE v;
    const uint32_t errors = l0_error_count();
    values.attribute_value(v, objects[0].attributes[0]);
    // One report is expected for the whole chain, although many started attributes are unwound
    // after the stop.
    EXPECT_EQ(l0_error_count(), errors + 1);
    EXPECT_STREQ(l0_last_key(), msg::TLM_init_loop);
    // The attribute where the chain stopped was never started: read on its
    // own, the rest of the chain is short enough.
    EXPECT_EQ(objects[0].attributes[MAX_INIT_DEPTH].init_state, INIT_NOT_DONE);
    // This attribute has number MAX_INIT_DEPTH + 1, so its value is n - 1 - MAX_INIT_DEPTH = 99.
    // The 100 attributes left must stay within the limit for this read to succeed.
    values.attribute_value(v, objects[0].attributes[MAX_INIT_DEPTH]);
    EXPECT_EQ(v.integer, static_cast<int32_t>(n - 1 - MAX_INIT_DEPTH));
    EXPECT_EQ(l0_error_count(), errors + 1);
}

// Nesting multiplies here: up to 2000 attributes pending, each 2000 instructions deep, would be 4
// million nested evaluations. A limit that looked at the number of pending attributes alone would
// not reflect that depth.
TEST(Eval, ChainsOfDeepInitialValuesStopToo)
{
    // 2000 attributes, each initial value 2000 instructions deep over the next.
    const uint32_t n = 2000, depth = 2000;
    std::vector<TLM_OBJECT> objects(1);
    SYMBOL_TAB names;
    EVAL_EXPR_TAB table(&objects, &names);
    for (uint32_t i = 1; i <= n; ++i) {
        TLM_ATTRIBUTE a;
        a.domain = DOMAIN_INTEGER;
        a.variable = 1;
        // The innermost instruction reads the next attribute, so that attribute is started with
        // the whole depth of this one still on the stack. The loop below wraps it in 1999
        // additions of 0, which makes 2000 instructions and leaves the value unchanged.
        uint32_t top = table.add(ins(OPC_INTEGER_ACCESS, i < n ? attr(1, i + 1) : integer(0)));
        for (uint32_t d = 1; d < depth; ++d)
            top = table.add(ins(OPC_INTEGER_PLUS, expr(top), integer(0)));
        a.initial = top;
        objects[0].attributes.push_back(a);
    }
    ATTR_VALUES values;
    values.layout(&table, nullptr);
    TLM_VALUE v;
    const uint32_t errors = l0_error_count();
    values.attribute_value(v, objects[0].attributes[0]);
    // Running out of depth is reported once, under the same key as a true loop, though this chain
    // has an end.
    EXPECT_EQ(l0_error_count(), errors + 1);
    EXPECT_STREQ(l0_last_key(), msg::TLM_init_loop);
}
