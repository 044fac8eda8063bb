// Parse-time expressions: typing with its conversions and messages, name
// resolution, named constants, folding (and its agreement with evaluation),
// compilation, printing, copying and marks.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "level0/engine/attr_index.h"
#include "level0/engine/eval_expr.h"
#include "level0/engine/l0_services.h"
#include "level0/parse/parse_param.h"
#include "level0/scan/scanner.h"
#include "support/messages/message_catalogue.h"

namespace {

// Each test builds operands with I, R, B, S, N, op and list, turns them into a node number with
// store, then runs check, fold or verify_expression and reads the rewritten nodes back through top
// and child. The messages of the catalogue land in out, so a test can compare their text or prove
// that there were none.
class ParseExpr : public ::testing::Test {
public:
    void SetUp() override
    {
        // The catalogue stream and the language are global, so they are saved before being changed
        // and put back in TearDown. Without this, later tests would write into another stream or
        // read messages in another language.
        saved_stream = level0_catalogue.stream;
        saved_language = l0_language();
        level0_catalogue.stream = &out;
        // Several tests compare whole message texts, so the language must be fixed here whatever
        // the previous setting was.
        l0_set_language(2);
        make_context(1);
    }
    void TearDown() override
    {
        // The stream must go back before the fixture dies, because out is a member and the
        // catalogue would be left pointing at a destroyed stream.
        level0_catalogue.stream = saved_stream;
        l0_set_language(saved_language);
    }

    // A context of the fold level with two objects:
    //   O: x integer, r real, b1..b3 boolean, col symbolic, c constant = 4
    //   GLOBAL: A real, g constant = 2.5
    void make_context(uint8_t fold_level)
    {
        // Replacing ctx destroys the previous context with its symbols and nodes. Node numbers,
        // symbol numbers and item pointers taken before a call to make_context must not be used
        // after it; build the expression again instead.
        ctx = std::make_unique<PARSE_PARAM>(fold_level);
        PARSE_OBJECT o;
        o.name = s("O");
        // The order of these items and of the two objects matters: compiled operands refer to
        // attributes by position. O is object 1, x is its attribute 1, r is 2 and c is 7, and
        // later tests expect those numbers.
        add_item(o, "x", DOMAIN_INTEGER, ATTRIBUTE_VARIABLE, 0);
        add_item(o, "r", DOMAIN_REAL, ATTRIBUTE_VARIABLE, 0);
        add_item(o, "b1", DOMAIN_BOOLEAN, ATTRIBUTE_VARIABLE, 0);
        add_item(o, "b2", DOMAIN_BOOLEAN, ATTRIBUTE_VARIABLE, 0);
        add_item(o, "b3", DOMAIN_BOOLEAN, ATTRIBUTE_VARIABLE, 0);
        add_item(o, "col", DOMAIN_ENUMERATED, ATTRIBUTE_VARIABLE, 0);
        // The value of an item is the number of a stored node, so the constant 4 is stored first
        // and its node number kept in the item. The variables pass 0 since they have no value
        // expression.
        add_item(o, "c", DOMAIN_INTEGER, ATTRIBUTE_CONSTANT, store(I(4)));
        ctx->add_object(o);
        PARSE_OBJECT g;
        g.name = s("GLOBAL");
        add_item(g, "A", DOMAIN_REAL, ATTRIBUTE_VARIABLE, 0);
        add_item(g, "g", DOMAIN_REAL, ATTRIBUTE_CONSTANT, store(R(2.5)));
        ctx->add_object(g);
        // GLOBAL can be named as the global object once it has been added. The ASSERT macros
        // return from the enclosing function, which must therefore return void; a failure here
        // leaves make_context, not the test that called it.
        ASSERT_TRUE(x().set_global_object(s("GLOBAL")));
        // Verification types the constants' values first.
        ASSERT_TRUE(x().check(item("O", "c")->value, object("O")));
        ASSERT_TRUE(x().check(item("GLOBAL", "g")->value, object("GLOBAL")));
        // Whatever was written during the set-up is dropped, so a test that expects an empty out
        // sees just its own messages.
        out.str("");
    }

    // The name of the object must be set before its items are added, because each item copies it.
    void add_item(PARSE_OBJECT& o, const char* name, int32_t domain, ATTRIBUTE_KIND kind, uint32_t value)
    {
        TLM0_PARSE_ITEM it;
        it.name = s(name);
        it.object = o.name;
        it.domain = domain;
        it.kind = kind;
        it.value = it.first_value = value;
        it.line = 1;
        o.attributes.add(it);
    }

    PARSE_EXPR_TAB& x() { return ctx->expressions; }
    uint32_t s(const char* text) { return ctx->symbols.intern(text); }
    const PARSE_OBJECT* object(const char* name) { return ctx->objects.element(ctx->find_object(s(name))); }
    TLM0_PARSE_ITEM* item(const char* o, const char* a) { return object(o)->find_attribute(s(a)); }

    static PARSE_OPERAND I(int32_t v) { return make_integer_constant(v, 3); }
    static PARSE_OPERAND R(double v) { return make_real_constant(v, 3); }
    static PARSE_OPERAND B(bool v) { return make_boolean_constant(v, 3); }
    PARSE_OPERAND S(const char* v) { return make_symbol_constant(s(v), 3); }
    // Without an object the name carries 0 in its place. Resolution fills it in later, and until
    // then it prints with empty parentheses, as in x().
    PARSE_OPERAND N(const char* attribute, const char* o = nullptr)
    {
        return make_name(o ? s(o) : 0, s(attribute), 3);
    }
    // The node is created in the expression table of the current context, so the operands must
    // have been built in that same context.
    PARSE_OPERAND op(uint16_t opcode, const PARSE_OPERAND& a, const PARSE_OPERAND& b)
    {
        return x().make_operator(opcode, a, b, 3);
    }
    PARSE_OPERAND op(uint16_t opcode, const PARSE_OPERAND& a) { return x().make_operator(opcode, a, 3); }
    // A right-nested list, as the grammar builds it.
    PARSE_OPERAND list(std::initializer_list<PARSE_OPERAND> items)
    {
        std::vector<PARSE_OPERAND> v(items);
        // The list needs at least one item, as back() on an empty vector is undefined. A single
        // item comes back as it is, with no separation node, which is how MAX of one integer gets
        // a plain operand.
        PARSE_OPERAND tail = v.back();
        // The decrement sits in the condition, so the unsigned index stops cleanly at 0. For three
        // items a, b, c the body runs with i = 1 then i = 0 and gives a SEP (b SEP c), two
        // separation nodes.
        for (size_t i = v.size() - 1; i-- > 0;)
            tail = op(OPC_GEN_SEPARATION, v[i], tail);
        return tail;
    }
    uint32_t store(const PARSE_OPERAND& o) { return ctx->expressions.store(o); }

    PARSE_EXPR& top(uint32_t n) { return x().node(n); }
    // This makes sense only for an operand of kind OPERAND_EXPRESSION, whose node number it
    // follows. Where a conversion is expected, the tests assert the kind before calling it.
    PARSE_EXPR& child(const PARSE_OPERAND& o) { return x().node(o.node()); }
    std::string printed(uint32_t n)
    {
        std::ostringstream s;
        x().print_expression(s, n, true);
        return s.str();
    }
    // The wrapping in std::string makes this a comparison of text rather than of pointers. It
    // looks at the last report alone, so it does not tell how many there were; tests that care
    // compare l0_error_count as well.
    bool reported(const char* key) const { return std::string(l0_last_key()) == key; }

    std::unique_ptr<PARSE_PARAM> ctx;
    std::ostringstream out;
    std::ostream* saved_stream = nullptr;
    unsigned saved_language = 0;
};

TEST_F(ParseExpr, MixedSumWidensAndFolds)
{
    // Typing puts a conversion node around the 2, so the sum becomes a real one. Folding then
    // rewrites the same node n into an access to the constant 2.0 + 3.5 = 5.5, and whoever holds n
    // needs no update.
    const uint32_t n = store(op(OPC_GEN_PLUS, I(2), R(3.5)));
    ASSERT_TRUE(x().check(n, object("O")));
    EXPECT_EQ(top(n).opcode, OPC_REAL_PLUS);
    EXPECT_EQ(top(n).nature, DOMAIN_REAL);
    ASSERT_EQ(top(n).op1.kind, OPERAND_EXPRESSION);
    EXPECT_EQ(child(top(n).op1).opcode, OPC_INTEGER_INTO_REAL);
    EXPECT_EQ(top(n).op1.domain, DOMAIN_REAL);
    EXPECT_EQ(x().fold(n), DOMAIN_REAL);
    EXPECT_EQ(top(n).opcode, OPC_REAL_ACCESS);
    // Exact equality is right here: 2, 3.5 and 5.5 are all represented exactly in binary.
    EXPECT_EQ(top(n).op1.real, 5.5);
    EXPECT_EQ(out.str(), "");
}

TEST_F(ParseExpr, OperatorTypingTable)
{
    struct Case {
        const char* name;
        std::function<PARSE_OPERAND()> build;
        int expected_opcode; // typed opcode, or -1 when typing fails
        const char* key;     // the report of a failure
        int converted;       // conversion opcode expected on the first operand, or -1
    };
    // The cases pin the typing rules: division and power work on reals even for integers, booleans
    // become integers in arithmetic and in ordering, but a product of booleans is an AND. Symbols
    // take part in comparisons for equality, not in arithmetic. A value of -1 in the last column
    // means the conversion is not checked, as for MIN of one boolean, where node n itself becomes
    // the conversion.
    const Case cases[] = {
        {"product of booleans", [&] { return op(OPC_GEN_MUL, B(true), B(false)); }, OPC_BOOLEAN_AND, "", -1},
        {"boolean plus integer", [&] { return op(OPC_GEN_PLUS, B(true), I(1)); }, OPC_INTEGER_PLUS, "",
         OPC_BOOL_INTO_INTEGER},
        {"symbol plus integer", [&] { return op(OPC_GEN_PLUS, S("red"), I(1)); }, -1,
         msg::VER_uncompatible_operands, -1},
        {"integer division", [&] { return op(OPC_GEN_DIV, I(7), I(2)); }, OPC_REAL_DIV, "",
         OPC_INTEGER_INTO_REAL},
        {"symbols compared", [&] { return op(OPC_GEN_EQUAL, S("red"), N("col")); }, OPC_SYMBOL_EQUAL, "", -1},
        {"AND of integers", [&] { return op(OPC_GEN_AND, I(1), I(2)); }, -1, msg::VER_not_boolean_operands,
         -1},
        {"modulo of reals", [&] { return op(OPC_GEN_MODULO, R(1), R(2)); }, -1, msg::VER_not_integer_operands,
         -1},
        {"booleans ordered", [&] { return op(OPC_GEN_LESS, B(true), B(false)); }, OPC_INTEGER_LESS, "",
         OPC_BOOL_INTO_INTEGER},
        {"power of integers", [&] { return op(OPC_GEN_POWER, I(2), N("x")); }, OPC_REAL_POWER, "",
         OPC_INTEGER_INTO_REAL},
        {"NOT of an integer", [&] { return op(OPC_GEN_NOT, I(1)); }, -1, msg::VER_not_boolean_operand, -1},
        {"minus of a boolean", [&] { return op(OPC_GEN_UNARY_MINUS, B(true)); }, OPC_INTEGER_UNARY_MINUS, "",
         OPC_BOOL_INTO_INTEGER},
        {"SIN of an integer", [&] { return op(OPC_GEN_SIN, N("x")); }, OPC_REAL_SIN, "",
         OPC_INTEGER_INTO_REAL},
        {"FACT of a real", [&] { return op(OPC_GEN_FACT, R(2)); }, -1, msg::VER_not_integer_operand, -1},
        {"SIN of a symbol", [&] { return op(OPC_GEN_SIN, S("red")); }, -1, msg::VER_not_numeric_operand, -1},
        {"NOT of a symbol", [&] { return op(OPC_GEN_NOT, N("col")); }, -1, msg::VER_not_boolean_operand, -1},
        {"NINT of an integer", [&] { return op(OPC_GEN_NINT, I(3)); }, OPC_REAL_NINT, "",
         OPC_INTEGER_INTO_REAL},
        {"CEIL of a boolean", [&] { return op(OPC_GEN_CEIL, B(true)); }, -1, msg::VER_not_numeric_operand,
         -1},
        {"RAND with an operand", [&] { return op(OPC_GEN_RAND, I(1)); }, -1, msg::VER_error_nb_operands, -1},
        {"RAND", [&] { return op(OPC_GEN_RAND, PARSE_OPERAND()); }, OPC_RAND, "", -1},
        {"MIN of integer and real",
         [&] {
             // The integer comes first on purpose: it is the item that needs widening, so the
             // conversion shows up on the first operand of the typed node.
             return op(OPC_GEN_MIN, list({I(3), R(1.5)}));
         },
         OPC_REAL_MIN, "", OPC_INTEGER_INTO_REAL},
        {"MAX of one integer", [&] { return op(OPC_GEN_MAX, N("x")); }, OPC_INTEGER_ACCESS, "", -1},
        {"MIN of one boolean", [&] { return op(OPC_GEN_MIN, B(true)); }, OPC_BOOL_INTO_INTEGER, "", -1},
        {"MIN of one symbol", [&] { return op(OPC_GEN_MIN, S("red")); }, -1, msg::VER_not_numeric_operand,
         -1},
        {"SIN of two operands",
         [&] {
             // Two arguments reach a function of one operand as a single separation node, so the
             // refusal must come from counting the list.
             return op(OPC_GEN_SIN, list({R(1), R(2)}));
         },
         -1, msg::VER_error_nb_operands, -1},
        {"history operator", [&] { return op(OPC_GEN_ALREADY_REALIZED, N("b1")); }, OPC_ALREADY_REALIZED, "",
         -1},
        {"integral of an integer", [&] { return op(OPC_GEN_INTEGRAL, N("x")); }, OPC_INTEGRAL, "",
         OPC_INTEGER_INTO_REAL},
    };
    for (const Case& c : cases) {
        out.str("");
        // All cases share one context and one global counter, so the count is taken before each
        // case and the checks below look at the difference.
        const uint32_t errors = l0_error_count();
        const uint32_t n = store(c.build());
        const bool typed = x().check(n, object("O"));
        if (c.expected_opcode < 0) {
            EXPECT_FALSE(typed) << c.name;
            // A nature of -1 marks a node that is not typed. It stays so after a failure, which
            // lets a caller tell a refused node from a typed one.
            EXPECT_EQ(top(n).nature, -1) << c.name;
            EXPECT_TRUE(reported(c.key)) << c.name << ": " << l0_last_key();
            // Exactly one report is expected, so a failure must not be announced again at another
            // level of the typing.
            EXPECT_EQ(l0_error_count(), errors + 1) << c.name;
            continue;
        }
        EXPECT_TRUE(typed) << c.name << ": " << out.str();
        EXPECT_EQ(top(n).opcode, c.expected_opcode) << c.name;
        // A typed node must keep its nature in step with its opcode: the nature is the result
        // domain of the opcode it was given.
        EXPECT_EQ(top(n).nature, tlm_opcode_result_nature(top(n).opcode)) << c.name;
        EXPECT_EQ(l0_error_count(), errors) << c.name;
        if (c.converted >= 0) {
            ASSERT_EQ(top(n).op1.kind, OPERAND_EXPRESSION) << c.name;
            EXPECT_EQ(child(top(n).op1).opcode, c.converted) << c.name;
        }
    }
}

TEST_F(ParseExpr, MessagesNameTheLineAndTheOperator)
{
    const uint32_t a = store(op(OPC_GEN_PLUS, S("red"), I(1)));
    EXPECT_FALSE(x().check(a, object("O")));
    EXPECT_NE(out.str().find("Line 3 : operands of + don't match."), std::string::npos) << out.str();

    // The law functions report under the context of their operator.
    out.str("");
    // One parameter is given where the law waits for two, so the message must hold both numbers as
    // well as the name of the operator.
    const uint32_t b = store(op(OPC_GEN_RAND_UNI, R(1)));
    EXPECT_FALSE(x().check(b, object("O")));
    EXPECT_NE(out.str().find("During the control of the operator RAND_UNI."), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("(waited 2 : obtained 1)"), std::string::npos) << out.str();
    // The context opened for the operator must be closed on the failing path too, or later
    // messages would still be printed under RAND_UNI.
    EXPECT_EQ(level0_catalogue.context_depth(), 0u);

    // A failed node is typed again, and reports again, at each request.
    const uint32_t errors = l0_error_count();
    EXPECT_FALSE(x().check(a, object("O")));
    EXPECT_EQ(l0_error_count(), errors + 1);
}

TEST_F(ParseExpr, LawParameterCounts)
{
    // Parameters go in pairs: three are refused with "waited 2", while the four of the next
    // expression are accepted.
    const uint32_t point = store(op(OPC_GEN_RAND_POINT, list({R(1), R(2), R(3)})));
    EXPECT_FALSE(x().check(point, object("O")));
    EXPECT_NE(out.str().find("(waited 2 : obtained 3)"), std::string::npos) << out.str();

    const uint32_t pairs = store(op(OPC_GEN_RAND_POINT, list({R(1), I(2), R(3), N("x")})));
    ASSERT_TRUE(x().check(pairs, object("O")));
    EXPECT_EQ(top(pairs).opcode, OPC_RAND_POINT);
    // The list mixes reals, an integer and an integer attribute. Its first link is typed as a list
    // of reals, which is what the law reads.
    EXPECT_EQ(child(top(pairs).op1).opcode, OPC_REAL_SEPARATION);
    // The length counts items, not nodes: four items are held by three separation nodes.
    EXPECT_EQ(x().list_length(top(pairs).op1), 4u);

    // A single integer parameter is read as a real by the draw.
    const uint32_t exp = store(op(OPC_GEN_RAND_EXP, I(2)));
    ASSERT_TRUE(x().check(exp, object("O")));
    EXPECT_EQ(top(exp).opcode, OPC_RAND_EXP);
    ASSERT_EQ(top(exp).op1.kind, OPERAND_EXPRESSION);
    EXPECT_EQ(child(top(exp).op1).opcode, OPC_INTEGER_INTO_REAL);

    // A symbolic parameter is refused, not read as a number.
    const uint32_t sym = store(op(OPC_GEN_RAND_UNI, list({S("red"), R(1)})));
    EXPECT_FALSE(x().check(sym, object("O")));
    EXPECT_TRUE(reported(msg::VER_rdn_fct_operands));
}

TEST_F(ParseExpr, AtLeastCountsTheTrueElements)
{
    // The first operand is the required count and the second the list of booleans. Typing gives
    // the list an integer nature, because the operator adds up how many items are true.
    const uint32_t n = store(op(OPC_GEN_AT_LEAST, I(2), list({N("b1"), N("b2"), N("b3")})));
    ASSERT_TRUE(x().check(n, object("O")));
    EXPECT_EQ(top(n).opcode, OPC_AT_LEAST);
    EXPECT_EQ(child(top(n).op2).opcode, OPC_INTEGER_SEPARATION);
    EXPECT_EQ(child(top(n).op2).nature, DOMAIN_INTEGER);

    const uint32_t bad = store(op(OPC_GEN_AT_LEAST, I(2), list({N("b1"), R(1.0)})));
    EXPECT_FALSE(x().check(bad, object("O")));
    EXPECT_TRUE(reported(msg::VER_not_boolean_operands));

    // The count must be an integer: 2.0 is refused although it is a whole number, and with another
    // message than a wrong item in the list.
    const uint32_t real_count = store(op(OPC_GEN_AT_LEAST, R(2), list({N("b1"), N("b2")})));
    EXPECT_FALSE(x().check(real_count, object("O")));
    EXPECT_TRUE(reported(msg::VER_at_least_operands));
}

TEST_F(ParseExpr, SelectionTypesAndFolds)
{
    struct Case {
        const char* name;
        std::function<PARSE_OPERAND()> build;
        bool folds;
        int32_t value;
    };
    // The selector counts from 1, and a value outside the list picks the last item: with {10, 20},
    // both 5 and 0 give 20. A boolean selector is read as a number, so true picks the first item,
    // 10.
    const Case cases[] = {
        {"second of three",
         [&] {
             return op(OPC_GEN_SELECT, I(2), list({I(10), I(20), I(30)}));
         },
         true, 20},
        {"beyond the list",
         [&] {
             return op(OPC_GEN_SELECT, I(5), list({I(10), I(20)}));
         },
         true, 20},
        {"below one",
         [&] {
             return op(OPC_GEN_SELECT, I(0), list({I(10), I(20)}));
         },
         true, 20},
        {"constant chosen beside an attribute",
         [&] {
             // Folding needs the selector and the chosen item to be constant, not the whole list.
             // Item 2 is the constant 20, so the variable x beside it does no harm.
             return op(OPC_GEN_SELECT, I(2), list({N("x"), I(20)}));
         },
         true, 20},
        {"attribute chosen",
         [&] {
             // Here the chosen item is x, whose value is not known at parse time, so the selection
             // has to stay as it was typed.
             return op(OPC_GEN_SELECT, I(1), list({N("x"), I(20)}));
         },
         false, 0},
        {"boolean selector",
         [&] {
             return op(OPC_GEN_SELECT, B(true), list({I(10), I(20)}));
         },
         true, 10},
    };
    for (const Case& c : cases) {
        const uint32_t n = store(c.build());
        ASSERT_TRUE(x().check(n, object("O"))) << c.name << out.str();
        EXPECT_EQ(top(n).opcode, OPC_INTEGER_SELECT) << c.name;
        // fold returns the domain of the value when it replaced the node, or -1 when it left the
        // expression in place.
        const int32_t folded = x().fold(n);
        if (c.folds) {
            EXPECT_EQ(folded, DOMAIN_INTEGER) << c.name;
            EXPECT_EQ(top(n).opcode, OPC_INTEGER_ACCESS) << c.name;
            EXPECT_EQ(top(n).op1.integer, c.value) << c.name;
        } else {
            EXPECT_EQ(folded, -1) << c.name;
            EXPECT_EQ(top(n).opcode, OPC_INTEGER_SELECT) << c.name;
        }
    }

    // Mixed integer and real alternatives become reals; symbols do not mix.
    const uint32_t mixed = store(op(OPC_GEN_SELECT, I(1), list({I(1), R(2.5)})));
    ASSERT_TRUE(x().check(mixed, object("O")));
    // The selector picks the integer 1, yet the result is real: the type comes from all the
    // alternatives, not from the one that will be chosen.
    EXPECT_EQ(top(mixed).opcode, OPC_REAL_SELECT);
    EXPECT_EQ(child(top(mixed).op2).opcode, OPC_REAL_SEPARATION);
    const uint32_t symbols = store(op(OPC_GEN_SELECT, I(1), list({S("red"), R(2.5)})));
    const uint32_t errors = l0_error_count();
    EXPECT_FALSE(x().check(symbols, object("O")));
    EXPECT_EQ(l0_error_count(), errors + 1); // refused with a message
    // A real selector is refused even when its value is whole, unlike the boolean one accepted
    // above.
    const uint32_t real_selector = store(op(OPC_GEN_SELECT, R(1), list({I(1), I(2)})));
    EXPECT_FALSE(x().check(real_selector, object("O")));
    EXPECT_TRUE(reported(msg::VER_if_operands));
}

// Every folded value equals the value that evaluation gives the unfolded
// expression, messages included.
TEST_F(ParseExpr, FoldingAgreesWithEvaluation)
{
    struct Case {
        const char* name;
        // Each builder runs twice, once in each context, since the nodes of the first are gone
        // when the second is made. It therefore receives the fixture and returns a fresh operand.
        std::function<PARSE_OPERAND(ParseExpr&)> build;
        bool folds;
        const char* key; // message of both the fold and the evaluation, or ""
    };
    // The cases sit at the edges where two implementations could part. The product 65536 * 65536
    // is 2^32, beyond 32 bits. 13! = 6227020800 exceeds INT32_MAX while 12! = 479001600 would fit.
    // INT32_MIN % -1 is undefined for the plain C++ operator. Domain errors such as SQRT -1 still
    // fold, with their message; a zero divisor does not.
    const Case cases[] = {
        {"7 % -2", [](ParseExpr& t) { return t.op(OPC_GEN_MODULO, I(7), I(-2)); }, true, ""},
        {"-7 % 2", [](ParseExpr& t) { return t.op(OPC_GEN_MODULO, I(-7), I(2)); }, true, ""},
        {"INT_MIN % -1", [](ParseExpr& t) { return t.op(OPC_GEN_MODULO, I(INT32_MIN), I(-1)); }, true, ""},
        {"7 / 2", [](ParseExpr& t) { return t.op(OPC_GEN_DIV, I(7), I(2)); }, true, ""},
        {"wrapping sum", [](ParseExpr& t) { return t.op(OPC_GEN_PLUS, I(INT32_MAX), I(1)); }, true, ""},
        {"wrapping product", [](ParseExpr& t) { return t.op(OPC_GEN_MUL, I(65536), I(65536)); }, true, ""},
        {"FACT 5", [](ParseExpr& t) { return t.op(OPC_GEN_FACT, I(5)); }, true, ""},
        {"FACT 0", [](ParseExpr& t) { return t.op(OPC_GEN_FACT, I(0)); }, true, ""},
        {"FACT 13", [](ParseExpr& t) { return t.op(OPC_GEN_FACT, I(13)); }, true, msg::TLM_fact_error},
        {"FACT -1", [](ParseExpr& t) { return t.op(OPC_GEN_FACT, I(-1)); }, true, msg::TLM_fact_error},
        {"LNFACT 1", [](ParseExpr& t) { return t.op(OPC_GEN_LNFACT, I(1)); }, true, ""},
        {"LNFACT 10", [](ParseExpr& t) { return t.op(OPC_GEN_LNFACT, I(10)); }, true, ""},
        {"LN 0", [](ParseExpr& t) { return t.op(OPC_GEN_LN, R(0.0)); }, true, msg::TLM_log_error},
        {"LOG 100", [](ParseExpr& t) { return t.op(OPC_GEN_LOG, I(100)); }, true, ""},
        {"SQRT -1", [](ParseExpr& t) { return t.op(OPC_GEN_SQRT, R(-1.0)); }, true, msg::TLM_sqrt_error},
        {"NINT -1.7", [](ParseExpr& t) { return t.op(OPC_GEN_NINT, R(-1.7)); }, true, ""},
        {"NINT 2.5", [](ParseExpr& t) { return t.op(OPC_GEN_NINT, R(2.5)); }, true, ""},
        {"NINT of a huge real", [](ParseExpr& t) { return t.op(OPC_GEN_NINT, R(1e300)); }, true, ""},
        {"CEIL -0.5", [](ParseExpr& t) { return t.op(OPC_GEN_CEIL, R(-0.5)); }, true, ""},
        {"power", [](ParseExpr& t) { return t.op(OPC_GEN_POWER, I(2), R(0.5)); }, true, ""},
        {"power of a negative", [](ParseExpr& t) { return t.op(OPC_GEN_POWER, R(-2), R(0.5)); }, true,
         msg::TLM_pow_error},
        {"zero to the zero", [](ParseExpr& t) { return t.op(OPC_GEN_POWER, R(0), I(0)); }, true,
         msg::TLM_pow_error},
        {"ABS INT_MIN", [](ParseExpr& t) { return t.op(OPC_GEN_ABS, I(INT32_MIN)); }, true, ""},
        {"MAX of three",
         [](ParseExpr& t) {
             return t.op(OPC_GEN_MAX, t.list({I(3), I(9), I(4)}));
         },
         true, ""},
        {"MIN of reals",
         [](ParseExpr& t) {
             return t.op(OPC_GEN_MIN, t.list({R(3), R(-0.5)}));
         },
         true, ""},
        {"AT_LEAST",
         [](ParseExpr& t) {
             return t.op(OPC_GEN_AT_LEAST, I(2), t.list({B(true), B(false), B(true)}));
         },
         true, ""},
        {"comparison of reals", [](ParseExpr& t) { return t.op(OPC_GEN_GREATER_OR_EQ, I(3), R(2.5)); }, true,
         ""},
        {"symbols", [](ParseExpr& t) { return t.op(OPC_GEN_NOT_EQUAL, t.S("red"), t.S("blue")); }, true, ""},
        {"boolean logic",
         [](ParseExpr& t) { return t.op(OPC_GEN_OR, B(false), t.op(OPC_GEN_NOT, B(false))); }, true, ""},
        {"nested", [](ParseExpr& t) { return t.op(OPC_GEN_MINUS, t.op(OPC_GEN_UNARY_MINUS, I(3)), B(true)); },
         true, ""},
        {"division by zero", [](ParseExpr& t) { return t.op(OPC_GEN_DIV, R(1), R(0)); }, false,
         msg::TLM_zero_divide},
        {"remainder by zero", [](ParseExpr& t) { return t.op(OPC_GEN_MODULO, I(5), I(0)); }, false,
         msg::TLM_zero_divide},
    };
    for (const Case& c : cases) {
        // Evaluation of the unfolded expression.
        make_context(0);
        uint32_t n = store(c.build(*this));
        ASSERT_TRUE(x().check(n, object("O"))) << c.name << out.str();
        const int32_t domain = top(n).nature;
        // At fold level 0 even an expression of constants is left alone, which is what gives
        // evaluation something to compute.
        EXPECT_EQ(x().fold(n), -1) << c.name;
        const uint32_t compiled = x().compile(x().instructions(), n);
        EVAL_EXPR_TAB table(nullptr, &ctx->symbols);
        // The instructions are copied in their order, because operands refer to other instructions
        // by number and compiled is such a number too.
        for (const TLM_EXPR& e : x().instructions().instructions())
            table.add(e);
        ATTR_VALUES values;
        values.set_expressions(&table);
        // Typing and compilation are over, so from here on anything in out was written by the
        // evaluation.
        out.str("");
        TLM_VALUE evaluated;
        values.value_of_expression(evaluated, compiled);
        // The key is read only if something was written; otherwise the key of an earlier case
        // could be taken for a message of this one.
        const std::string evaluation_key = out.str().empty() ? "" : l0_last_key();
        EXPECT_EQ(evaluation_key, c.key) << c.name;

        // The folded expression, at fold level 1.
        make_context(1);
        // The expression is built anew, as the former n belonged to the context that make_context
        // has just replaced.
        n = store(c.build(*this));
        ASSERT_TRUE(x().check(n, object("O"))) << c.name;
        out.str("");
        const int32_t folded = x().fold(n);
        // For a zero divisor the fold must give up silently. The message belongs to the
        // evaluation, which was checked above, and reporting it here as well would announce it
        // twice.
        if (!c.folds) {
            EXPECT_EQ(folded, -1) << c.name;
            EXPECT_EQ(out.str(), "") << c.name;
            continue;
        }
        // The domain must equal the one found at level 0, because it decides which field of the
        // constant is compared below. Hence an ASSERT.
        ASSERT_EQ(folded, domain) << c.name;
        EXPECT_EQ(top(n).nature, domain) << c.name;
        EXPECT_EQ(top(n).op1.kind, OPERAND_CONSTANT) << c.name;
        const std::string fold_key = out.str().empty() ? "" : l0_last_key();
        EXPECT_EQ(fold_key, c.key) << c.name;
        const PARSE_OPERAND& v = top(n).op1;
        switch (domain) {
        case DOMAIN_BOOLEAN:
            // Only the truth of the two values is compared, not the number that stands for true.
            EXPECT_EQ(v.boolean != 0, evaluated.boolean != 0) << c.name;
            break;
        case DOMAIN_INTEGER:
            EXPECT_EQ(v.integer, evaluated.integer) << c.name;
            break;
        case DOMAIN_REAL:
            // Reals are compared bit by bit, which is stricter than ==. The ceiling of -0.5 is
            // -0.0 in C, and == would accept 0.0 in its place; it would also reject two identical
            // NaN values.
            EXPECT_EQ(std::memcmp(&v.real, &evaluated.real, sizeof(double)), 0)
                << c.name << ": " << v.real << " / " << evaluated.real;
            break;
        default:
            EXPECT_EQ(v.symbol, evaluated.symbol) << c.name;
        }
    }
}

TEST_F(ParseExpr, FoldedValuesOfTheUsualCases)
{
    struct Case {
        const char* name;
        std::function<PARSE_OPERAND(ParseExpr&)> build;
        double value; // read in the domain of the result
    };
    // These are absolute values, where the previous test compares two computations that could be
    // wrong together. The remainder takes the sign of the dividend: 7 % -2 is 1 and -7 % 2 is -1.
    // NINT of -2.5 gives -2, where round() of the C library would give -3. LN of 0 folds to 0.0.
    const Case cases[] = {
        {"7 % -2", [](ParseExpr& t) { return t.op(OPC_GEN_MODULO, I(7), I(-2)); }, 1},
        {"-7 % 2", [](ParseExpr& t) { return t.op(OPC_GEN_MODULO, I(-7), I(2)); }, -1},
        {"7 / 2", [](ParseExpr& t) { return t.op(OPC_GEN_DIV, I(7), I(2)); }, 3.5},
        {"FACT 5", [](ParseExpr& t) { return t.op(OPC_GEN_FACT, I(5)); }, 120},
        {"LNFACT 1", [](ParseExpr& t) { return t.op(OPC_GEN_LNFACT, I(1)); }, 0.0},
        {"LN 0", [](ParseExpr& t) { return t.op(OPC_GEN_LN, R(0.0)); }, 0.0},
        {"NINT -1.7", [](ParseExpr& t) { return t.op(OPC_GEN_NINT, R(-1.7)); }, -2},
        {"NINT -2.5", [](ParseExpr& t) { return t.op(OPC_GEN_NINT, R(-2.5)); }, -2},
        {"wrapping sum", [](ParseExpr& t) { return t.op(OPC_GEN_PLUS, I(INT32_MAX), I(1)); }, INT32_MIN},
        {"AT_LEAST 2 of 3",
         [](ParseExpr& t) {
             return t.op(OPC_GEN_AT_LEAST, I(2), t.list({B(true), B(false), B(true)}));
         },
         1},
    };
    for (const Case& c : cases) {
        const uint32_t n = store(c.build(*this));
        ASSERT_TRUE(x().check(n, object("O"))) << c.name;
        const int32_t d = x().fold(n);
        ASSERT_NE(d, -1) << c.name;
        const PARSE_OPERAND& v = top(n).op1;
        // One column of doubles serves for three domains, since a double holds each 32-bit integer
        // exactly and a boolean reads as 0 or 1.
        const double got = d == DOMAIN_REAL ? v.real : d == DOMAIN_INTEGER ? v.integer : v.boolean;
        EXPECT_EQ(got, c.value) << c.name;
    }
}

TEST_F(ParseExpr, NamedConstantsByFoldLevel)
{
    // An attribute's value that is the bare name of the constant c = 4.
    for (uint8_t level : {1, 2}) {
        make_context(level);
        uint32_t n = store(N("c"));
        // verify_expression types, converts, folds and, with true as last argument, compiles. It
        // takes n by reference and replaces the node number with an instruction number, so from
        // here n is an index into instructions() and no longer fits top(n).
        ASSERT_TRUE(x().verify_expression(n, object("O"), DOMAIN_INTEGER, true)) << out.str();
        const TLM_EXPR& e = x().instructions().at(n);
        EXPECT_EQ(e.opcode, OPC_INTEGER_ACCESS);
        // At level 1 a bare name stays a reference to the constant, so the compiled text still
        // shows where the value comes from. At level 2 the reference gives way to the value 4.
        if (level == 1) {
            EXPECT_EQ(e.op1.kind, OPERAND_ATTRIBUTE);
            EXPECT_EQ(e.op1.first(), ctx->find_object(s("O")));
            EXPECT_EQ(e.op1.second(), 7u);
        } else {
            EXPECT_EQ(e.op1.kind, OPERAND_CONSTANT);
            EXPECT_EQ(e.op1.integer, 4);
        }
    }
    // A constant of the GLOBAL object inside an operator, at level 1.
    make_context(1);
    // Inside an operator the constant is replaced already at level 1, unlike the bare name above:
    // 2.5 * 2 is folded into the single value 5.0.
    uint32_t n = store(op(OPC_GEN_MUL, N("g"), I(2)));
    ASSERT_TRUE(x().verify_expression(n, object("O"), DOMAIN_REAL, true));
    EXPECT_EQ(x().instructions().at(n).opcode, OPC_REAL_ACCESS);
    EXPECT_EQ(x().instructions().at(n).op1.real, 5.0);
    // A variable is not a named constant.
    EXPECT_EQ(x().named_constant(s("O"), s("x")).domain, -1);
}

TEST_F(ParseExpr, NamesResolveThroughTheGlobalObject)
{
    PARSE_OPERAND a = N("A");
    // O has no A, so the search goes on in the global object. The operand is passed as a variable
    // because the name of the object that was found is written into it.
    const TLM0_PARSE_ITEM* it = x().resolve_variable(a, object("O"), true, 3);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it, item("GLOBAL", "A"));
    EXPECT_EQ(a.object_name(), s("GLOBAL"));

    PARSE_OPERAND z = N("z");
    EXPECT_EQ(x().resolve_variable(z, object("O"), true, 9), nullptr);
    EXPECT_NE(out.str().find("Line 9 : the attribute or the constant z(GLOBAL) is unknown."),
              std::string::npos)
        << out.str();

    PARSE_OPERAND p = N("x", "P");
    // An object written in the name must exist: the search does not fall back on GLOBAL when P is
    // unknown.
    EXPECT_EQ(x().resolve_variable(p, object("O"), true, 4), nullptr);
    EXPECT_NE(out.str().find("Line 4 : the object P is unknown."), std::string::npos) << out.str();

    PARSE_OPERAND bare = N("x");
    // With no current object a bare name has no place to be looked up first, and the report is
    // about the object rather than the attribute.
    EXPECT_EQ(x().resolve_variable(bare, nullptr, true, 5), nullptr);
    EXPECT_TRUE(reported(msg::VER_unknown_object));

    // Constants may be read in expressions, not written.
    PARSE_OPERAND c1 = N("c"), c2 = N("c");
    EXPECT_NE(x().resolve_variable(c1, object("O"), true, 1), nullptr);
    // The third argument says whether constants are accepted; with false, c is reported like an
    // unknown name. A second operand is used because the first call may have written the object
    // into c1.
    EXPECT_EQ(x().resolve_variable(c2, object("O"), false, 1), nullptr);
    EXPECT_TRUE(reported(msg::VER_unknown_variable));

    // A name of another object, written with its object.
    PARSE_OPERAND other = N("A", "GLOBAL");
    EXPECT_EQ(x().resolve_variable(other, object("O"), false, 1), item("GLOBAL", "A"));
}

TEST_F(ParseExpr, VerifyAgainstADomain)
{
    // An integer expression where a real is expected keeps its number and
    // becomes a conversion.
    uint32_t n = store(op(OPC_GEN_PLUS, N("x"), I(1)));
    const uint32_t number = n;
    ASSERT_TRUE(x().check(n, object("O")));
    ASSERT_TRUE(x().convert_to_domain(n, DOMAIN_REAL));
    // The node keeps its number and becomes the conversion, while the sum moves to a new child.
    // Anything that stored the number, such as the value of an item, thus sees the converted
    // expression.
    EXPECT_EQ(top(number).opcode, OPC_INTEGER_INTO_REAL);
    EXPECT_EQ(child(top(number).op1).opcode, OPC_INTEGER_PLUS);
    EXPECT_FALSE(x().convert_to_domain(n, DOMAIN_INTEGER)); // now real: wider than integer

    uint32_t sym = store(N("col"));
    EXPECT_FALSE(x().verify_expression(sym, object("O"), DOMAIN_INTEGER, true));
    EXPECT_NE(out.str().find("Line 3 : the expression is not within the domain INTEGER."), std::string::npos)
        << out.str();
    uint32_t sym2 = store(N("col"));
    EXPECT_TRUE(x().verify_expression(sym2, object("O"), DOMAIN_ENUMERATED, false));
    uint32_t boolean = store(N("b1"));
    EXPECT_TRUE(x().verify_expression(boolean, object("O"), DOMAIN_REAL, false));
    // Verified with false, the expression is not compiled, so the variable still holds a node
    // number and top may be used on it.
    EXPECT_EQ(top(boolean).opcode, OPC_BOOL_INTO_REAL);
    // This fails in typing, before there is a domain to compare with: the result is false although
    // the expected domain is the one NOT would give.
    uint32_t failing = store(op(OPC_GEN_NOT, I(1)));
    EXPECT_FALSE(x().verify_expression(failing, object("O"), DOMAIN_BOOLEAN, true));
}

TEST_F(ParseExpr, CompilationPutsChildrenFirst)
{
    uint32_t n = store(op(OPC_GEN_MUL, op(OPC_GEN_PLUS, N("x"), I(1)), N("r")));
    ASSERT_TRUE(x().verify_expression(n, object("O"), DOMAIN_REAL, true));
    const PARSE_TLM_EXPR_TAB& t = x().instructions();
    // After compilation n is the number of the root instruction. It equals the count because the
    // children are written before it.
    ASSERT_EQ(n, t.count());
    // x + 1, its conversion, then the product.
    ASSERT_EQ(t.count(), 3u);
    EXPECT_EQ(t.at(1).opcode, OPC_INTEGER_PLUS);
    EXPECT_EQ(t.at(1).op1.kind, OPERAND_ATTRIBUTE);
    // For an attribute the two parts are the positions of object and attribute, both from 1: here
    // O and x.
    EXPECT_EQ(t.at(1).op1.first(), 1u);
    EXPECT_EQ(t.at(1).op1.second(), 1u);
    EXPECT_EQ(t.at(1).op2.kind, OPERAND_CONSTANT);
    EXPECT_EQ(t.at(2).opcode, OPC_INTEGER_INTO_REAL);
    EXPECT_EQ(t.at(2).op1.kind, OPERAND_EXPRESSION);
    EXPECT_EQ(t.at(2).op1.first(), 1u);
    EXPECT_EQ(t.at(3).opcode, OPC_REAL_MUL);
    // For an expression operand the first part is the number of the instruction to read, here the
    // conversion. It is always smaller than the number of the instruction that uses it.
    EXPECT_EQ(t.at(3).op1.first(), 2u);
    EXPECT_EQ(t.at(3).op2.kind, OPERAND_ATTRIBUTE);
    EXPECT_EQ(t.attribute_names(1, 2), std::make_pair(s("O"), s("r")));
}

TEST_F(ParseExpr, PrintingAndCopying)
{
    const uint32_t n = store(op(OPC_GEN_AT_LEAST, I(2), list({N("b1"), N("b2")})));
    const uint32_t m = store(op(OPC_GEN_SIN, op(OPC_GEN_PLUS, N("x", "O"), R(1.5))));
    // Both texts are taken before typing, so the names are as written: b1() without its object,
    // x(O) with it.
    EXPECT_EQ(printed(n), "AT_LEAST 2 WITHIN ( b1() , b2())");
    EXPECT_EQ(printed(m), "SIN((x(O) + 1.5))");

    // A deep copy: typing the copy leaves the original untouched.
    const uint32_t nodes = x().nb_nodes();
    const uint32_t copy = x().duplicate(m);
    // Two nodes are copied, the SIN and the sum. The name and the constant are held in the
    // operands of the sum and need no node.
    EXPECT_EQ(x().nb_nodes(), nodes + 2);
    EXPECT_EQ(copy, x().nb_nodes());
    EXPECT_EQ(printed(copy), printed(m));
    ASSERT_TRUE(x().check(copy, object("O")));
    EXPECT_EQ(top(copy).opcode, OPC_REAL_SIN);
    EXPECT_EQ(top(m).opcode, OPC_GEN_SIN);
    // The copy must have its own child. With a shared one, typing the copy would have changed the
    // sum under the original as well.
    EXPECT_NE(top(copy).op1.node(), top(m).op1.node());
}

// The parse-time text of an expression as read, and the text of its compiled
// instructions: one layout, but for the operand of NOT (in parentheses at
// parse time only) and for the names, which only compilation resolves.
TEST_F(ParseExpr, ParseTimeAndCompiledTexts)
{
    struct Case {
        const char* name;
        std::function<PARSE_OPERAND()> build;
        int32_t domain;
        const char* parsed;
        const char* compiled;
    };
    const Case cases[] = {
        {"negation", [&] { return op(OPC_GEN_NOT, N("b1")); }, DOMAIN_BOOLEAN, "NOT(b1())", "NOT b1(O)"},
        {"negation inside a conjunction", [&] { return op(OPC_GEN_AND, op(OPC_GEN_NOT, N("b1")), N("b2")); },
         DOMAIN_BOOLEAN, "NOT(b1()) AND b2()", "NOT b1(O) AND b2(O)"},
        {"unary minus", [&] { return op(OPC_GEN_UNARY_MINUS, N("x")); }, DOMAIN_INTEGER, "-(x())", "-(x(O))"},
        {"nested sum", [&] { return op(OPC_GEN_MUL, op(OPC_GEN_PLUS, N("x"), I(1)), N("r")); }, DOMAIN_REAL,
         "(x() + 1) * r()", "(x(O) + 1) * r(O)"},
        {"call of a list",
         [&] {
             // The two texts differ in more than names here: at parse time the list prints flat,
             // whereas the compiled form is a chain of two-operand calls, MAX of 1 and the MAX of
             // the rest.
             return op(OPC_GEN_MAX, list({I(1), N("x", "O"), I(3)}));
         },
         DOMAIN_INTEGER, "MAX( 1 ,  x(O) , 3 , )", "MAX(1 , MAX(x(O) , 3))"},
        {"selection",
         [&] {
             return op(OPC_GEN_SELECT, N("x"), list({R(1.5), N("r")}));
         },
         DOMAIN_REAL, "x() ?=  1.5 , r()", "x(O) ?=( 1.5 , r(O))"},
        {"at least",
         [&] {
             return op(OPC_GEN_AT_LEAST, I(1), list({N("b1"), N("b2")}));
         },
         DOMAIN_BOOLEAN, "AT_LEAST 1 WITHIN ( b1() , b2())", "AT_LEAST 1 WITHIN ( b1(O) , b2(O))"},
        {"no operand", [&] { return op(OPC_GEN_RAND, PARSE_OPERAND()); }, DOMAIN_REAL, " RAND ", " RAND "},
    };
    for (const Case& c : cases) {
        uint32_t n = store(c.build());
        // The parse-time text must be taken first, since the verification below rewrites the nodes
        // and turns n into an instruction number.
        EXPECT_EQ(printed(n), c.parsed) << c.name;
        ASSERT_TRUE(x().verify_expression(n, object("O"), c.domain, true)) << c.name << out.str();
        std::ostringstream compiled;
        x().instructions().print_expression(compiled, n, true);
        EXPECT_EQ(compiled.str(), c.compiled) << c.name;
    }
}

// A sum of 100 000 terms, as an expansion over that many objects gives, on
// either side: typed (converting its integer terms), copied, printed,
// compiled and folded with no limit of depth and within the native stack.
TEST_F(ParseExpr, DeepExpressionsHaveNoDepthLimit)
{
    const uint32_t depth = 100000;
    // The flag picks the side that grows: (e + t) + t on the left, t + (t + e) on the right. Both
    // are needed, as code that loops along one side may still recurse along the other.
    auto sum = [&](bool left, const PARSE_OPERAND& bottom, const PARSE_OPERAND& term) {
        PARSE_OPERAND e = bottom;
        for (uint32_t i = 1; i < depth; ++i)
            e = left ? op(OPC_GEN_PLUS, e, term) : op(OPC_GEN_PLUS, term, e);
        return store(e);
    };
    for (bool left : {true, false}) {
        // x + 1.5 + 1.5 ...: typing converts x, printing nests the sum.
        const uint32_t n = sum(left, N("x"), R(1.5));
        std::string expected;
        if (left) {
            // There are depth - 1 sums and the outermost prints without parentheses, which leaves
            // depth - 2 pairs. With a depth of 4 this is ((x() + 1.5) + 1.5) + 1.5.
            expected = std::string(depth - 2, '(') + "x()";
            for (uint32_t i = 1; i < depth; ++i)
                expected += i < depth - 1 ? " + 1.5)" : " + 1.5";
        } else {
            for (uint32_t i = 1; i < depth; ++i)
                expected += i == 1 ? "1.5 + " : "(1.5 + ";
            // The right-hand form closes its parentheses together at the end: with a depth of 4 it
            // reads 1.5 + (1.5 + (1.5 + x())).
            expected += "x()" + std::string(depth - 2, ')');
        }
        EXPECT_EQ(printed(n), expected) << left;
        const uint32_t copy = x().duplicate(n);
        EXPECT_EQ(printed(copy), expected) << left;

        // The verification overwrites the number it is given, so it works on a copy of the
        // constant n. The message of a failure is cut to 300 characters, as the text of such an
        // expression can be very long.
        uint32_t slot = n;
        uint32_t errors = l0_error_count();
        ASSERT_TRUE(x().verify_expression(slot, object("O"), DOMAIN_REAL, true)) << out.str().substr(0, 300);
        EXPECT_EQ(l0_error_count(), errors);
        const PARSE_TLM_EXPR_TAB& t = x().instructions();
        EXPECT_EQ(t.at(slot).opcode, OPC_REAL_PLUS);
        std::ostringstream compiled;
        t.print_expression(compiled, slot, true);
        EXPECT_EQ(compiled.str().size(), expected.size() + 1) << left; // x() becomes x(O)

        // Constants only: folded into the sum's value.
        uint32_t constant = sum(left, I(1), I(1));
        ASSERT_TRUE(x().verify_expression(constant, object("O"), DOMAIN_INTEGER, true));
        ASSERT_EQ(x().instructions().at(constant).opcode, OPC_INTEGER_ACCESS);
        // One bottom term and depth - 1 further terms, each equal to 1, add up to depth, that is
        // 100000.
        EXPECT_EQ(x().instructions().at(constant).op1.integer, static_cast<int32_t>(depth));

        // A typing error at the bottom is reported once, and fails the whole sum.
        errors = l0_error_count();
        uint32_t wrong = sum(left, op(OPC_GEN_PLUS, S("red"), I(1)), I(1));
        EXPECT_FALSE(x().verify_expression(wrong, object("O"), DOMAIN_INTEGER, true));
        // The sums above the bad term must fail without a message of their own; otherwise one
        // mistake would give about 100000 reports.
        EXPECT_EQ(l0_error_count(), errors + 1);
        EXPECT_TRUE(reported(msg::VER_uncompatible_operands));
    }
}

TEST_F(ParseExpr, ConstantsWithoutLineTakeTheScannerLine)
{
    scan_line = 42;
    EXPECT_EQ(make_real_constant(1.5, 0).line, 42u);
    EXPECT_EQ(make_symbol_constant(s("red"), 7).line, 7u);
    EXPECT_EQ(make_symbol_constant(s("red"), 7).domain, DOMAIN_ENUMERATED);
    // The global is set back so that constants made without a line in later tests do not inherit
    // 42.
    scan_line = 0;
}

TEST_F(ParseExpr, MarkRollsBackNodesAndInstructions)
{
    // With false the current sizes are recorded, and with true the tables are cut back to them.
    // The nodes that make_context stored lie before the mark and survive the roll-back.
    x().set_mark(false);
    const uint32_t nodes = x().nb_nodes();
    uint32_t n = store(op(OPC_GEN_PLUS, N("x"), I(1)));
    ASSERT_TRUE(x().verify_expression(n, object("O"), DOMAIN_INTEGER, true));
    EXPECT_GT(x().nb_nodes(), nodes);
    // One instruction is enough for x + 1, because the attribute and the constant are held in its
    // operands.
    EXPECT_EQ(x().instructions().count(), 1u);
    x().set_mark(true);
    EXPECT_EQ(x().nb_nodes(), nodes);
    EXPECT_EQ(x().instructions().count(), 0u);
    // Unlike the roll-back, clear ignores the mark: the nodes of the named constants go too, and
    // no operator remains current.
    x().clear();
    EXPECT_EQ(x().nb_nodes(), 0u);
    EXPECT_EQ(x().current_operator(), -1);
}

} // namespace
