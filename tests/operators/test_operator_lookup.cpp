// Function names and the selection of typed operators over the domains -1 to 6.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "operators/operator_classes.h"

namespace {

// Pins down two lookups: from a function name to its operator, and from an operator and a wanted
// domain to the typed operator that serves it. The selection tests hand expect_selection a
// callable and eight answers, one for each entry of domains and in that order. The domain travels
// by reference, going in as the one asked for and coming back as the one chosen, so both the
// instance and the domain are compared. The last test calls the combination functions directly and
// reads their results from fields of the environment.
TEST(OperatorLookup, FunctionNamesAreExactAndInTableOrder)
{
    struct CASE {
        const char* name;
        const TLM1_OPERATOR* instance;
    };
    // Names must match whole and in upper case, so a trailing blank, the bare start RAND or the
    // longer MAXIMUM all give null. ABS, MAX and MIN lead to generic instances, since the name
    // alone does not settle the domain. RAND_ERLANG is refused here although it is the level-0
    // prefix of the same draw.
    const CASE cases[] = {
        {"EXP", &qop_real_exp},
        {"SIN", &qop_real_sinus},
        {"COS", &qop_real_cosinus},
        {"TAN", &qop_real_tangent},
        {"SQRT", &qop_real_sqrt},
        {"LN", &qop_real_ln},
        {"LOG", &qop_real_log},
        {"ABS", &qop_gen_abs},
        {"FACT", &qop_integer_fact},
        {"LFACT", &qop_integer_lfact},
        {"NINT", &qop_real_nint},
        {"CEIL", &qop_real_ceil},
        {"FLOOR", &qop_real_floor},
        {"MAX", &qop_gen_max},
        {"MIN", &qop_gen_min},
        {"RAND_EXP", &qop_rnd_exp},
        {"RAND_WEI", &qop_rnd_wei},
        {"RAND_CYCLE", &qop_rnd_cyc},
        {"RAND_POINT", &qop_rnd_ppp},
        {"RAND_UNI", &qop_rnd_uni},
        {"RAND_TRIANG", &qop_rnd_tri},
        {"RAND_GUMBEL", &qop_rnd_gum},
        {"RAND_FRECHET", &qop_rnd_fre},
        {"RAND_PARETO", &qop_rnd_par},
        {"RAND_NORMAL", &qop_rnd_nor},
        {"RAND_ERL", &qop_rnd_erl},
        {"RAND_LGN", &qop_rnd_lgn},
        {"RAND_GAMMA", &qop_rnd_gamma},
        {"RAND_BETA", &qop_rnd_beta},
        // Not function names.
        {"fact", nullptr},
        {"Fact", nullptr},
        {"FACT ", nullptr},
        {"", nullptr},
        {"RAND", nullptr},
        {"DATE_COURANTE", nullptr},
        {"RAND_ERLANG", nullptr},
        {"RAND_TRIANGLE", nullptr},
        {"MAXIMUM", nullptr},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(TLM1_OPERATOR::function_by_name(c.name), c.instance) << '"' << c.name << '"';
    // A null name is allowed and answered like an unknown one.
    EXPECT_EQ(TLM1_OPERATOR::function_by_name(nullptr), nullptr);
    // Law 10 goes with opcode 80, as the opcodes of the draws start at 70.
    EXPECT_EQ(qop_rnd_erl.law(), 10u);
    EXPECT_EQ(qop_rnd_erl.opcode(), 80);
}

// Domains asked, -1 to 6.
constexpr uint32_t domains[] = {DOMAIN_ERROR, DOMAIN_NONE,   DOMAIN_BOOLEAN,    DOMAIN_INTEGER,
                                DOMAIN_REAL,  DOMAIN_OBJECT, DOMAIN_ENUMERATED, 6};

// What a selection answers for each domain of `domains`: the instance
// (null = refused) and the domain written back.
struct ANSWER {
    // Held as a bare address so that instances of different classes fit in one table. The address
    // expected and the one returned are converted from pointers of possibly different classes, so
    // they agree only while the conversion to the base does not shift the pointer.
    const void* instance;
    uint32_t domain;
};
// The usual refusal: no instance, and the domain overwritten with DOMAIN_ERROR. Where a refusal
// leaves the domain alone, the answers are written out in full.
constexpr ANSWER no = {nullptr, DOMAIN_ERROR};

// SELECT may be any callable that takes a uint32_t by reference and returns the instance's
// address; it is called once for each domain.
template <class SELECT>
void expect_selection(const char* what, SELECT select, const std::vector<ANSWER>& answers)
{
    // A failed ASSERT returns from this helper only, and the calling test goes on with its next
    // selection.
    ASSERT_EQ(answers.size(), std::size(domains)) << what;
    for (size_t i = 0; i < answers.size(); ++i) {
        // A fresh copy for each call, because the selection writes to it; domains itself stays as
        // asked and is used in the message.
        uint32_t d = domains[i];
        const void* got = select(d);
        // The cast to a signed number makes DOMAIN_ERROR print as -1 and not as 4294967295.
        EXPECT_EQ(got, answers[i].instance) << what << " asked with " << int32_t(domains[i]);
        EXPECT_EQ(d, answers[i].domain) << what << " asked with " << int32_t(domains[i]);
    }
}

// The lambda captures nothing, so op must name an object with static storage, such as the operator
// instances. A local pointer needs a lambda with a capture, as in the loops below.
#define UNARY(op) [](uint32_t& d) -> const void* { return (op).typed_operator(d); }
// Expands to the same text as UNARY.
#define BINARY(op) [](uint32_t& d) -> const void* { return (op).typed_operator(d); }

// Arithmetic widens but does not narrow: plus asked with boolean (1) answers the integer instance
// and writes 2, while modulo asked with real (3) refuses. The instance asked does not limit the
// answer to its own type, so qop_real_plus asked with 2 gives qop_integer_plus.
TEST(OperatorLookup, ArithmeticSelections)
{
    // plus, minus and times, asked on the generic or on a typed class.
    for (auto [gen, integer, real] : {std::tuple<const QOP_BINARY_COMPUTATION*, const void*, const void*>{
                                          &qop_gen_plus, &qop_integer_plus, &qop_real_plus},
                                      {&qop_real_plus, &qop_integer_plus, &qop_real_plus},
                                      {&qop_gen_minus, &qop_integer_minus, &qop_real_minus},
                                      {&qop_integer_minus, &qop_integer_minus, &qop_real_minus},
                                      {&qop_gen_mul, &qop_integer_mul, &qop_real_mul},
                                      {&qop_real_mul, &qop_integer_mul, &qop_real_mul}}) {
        // A plain copy for the lambda to capture; before C++20 a structured binding cannot be
        // captured.
        const QOP_BINARY_COMPUTATION* op = gen;
        expect_selection(op->row().instance_name,
                         [op](uint32_t& d) -> const void* { return op->typed_operator(d); },
                         {no, no, {integer, 2}, {integer, 2}, {real, 3}, no, no, no});
    }
    // Division has only a real form here, so asking with 1 or 2 gives qop_real_div and raises the
    // domain to 3.
    for (const QOP_BINARY_COMPUTATION* op :
         std::initializer_list<const QOP_BINARY_COMPUTATION*>{&qop_gen_div, &qop_real_div})
        expect_selection(op->row().instance_name,
                         [op](uint32_t& d) -> const void* { return op->typed_operator(d); },
                         {no, no, {&qop_real_div, 3}, {&qop_real_div, 3}, {&qop_real_div, 3}, no, no, no});
    expect_selection("power", BINARY(qop_real_power),
                     {no, no, {&qop_real_power, 3}, {&qop_real_power, 3}, {&qop_real_power, 3}, no, no, no});
    // Modulo stays integer: 1 is raised to 2, and 3 is refused.
    expect_selection("modulo", BINARY(qop_integer_modulo),
                     {no, no, {&qop_integer_modulo, 2}, {&qop_integer_modulo, 2}, no, no, no, no});
}

TEST(OperatorLookup, BooleanAndComparisonSelections)
{
    expect_selection("or", BINARY(qop_boolean_or), {no, no, {&qop_boolean_or, 1}, no, no, no, no, no});
    expect_selection("and", BINARY(qop_boolean_and), {no, no, {&qop_boolean_and, 1}, no, no, no, no, no});
    // Each domain from 1 to 5 has its own instance and is written back unchanged, so a boolean is
    // not widened to integer as in arithmetic. The domain written is that of the operands, not the
    // boolean result of the comparison.
    expect_selection("equal", BINARY(qop_gen_equal),
                     {no,
                      no,
                      {&qop_boolean_equal, 1},
                      {&qop_integer_equal, 2},
                      {&qop_real_equal, 3},
                      {&qop_object_equal, 4},
                      {&qop_symbol_equal, 5},
                      no});
    // Asked on the symbol instance to show that a typed comparison can still reach all five of its
    // family.
    expect_selection("typed not equal", BINARY(qop_symbol_not_equal),
                     {no,
                      no,
                      {&qop_boolean_not_equal, 1},
                      {&qop_integer_not_equal, 2},
                      {&qop_real_not_equal, 3},
                      {&qop_object_not_equal, 4},
                      {&qop_symbol_not_equal, 5},
                      no});
    struct ORDER {
        const QOP_BINARY_COMPUTATION* op;
        const void* integer;
        const void* real;
    };
    // Order comparisons refuse boolean, unlike equality, and unlike arithmetic do not raise it to
    // integer. The last entry is asked on a typed instance, the others on generic ones.
    for (ORDER o : {ORDER{&qop_gen_greater, &qop_integer_greater, &qop_real_greater},
                    ORDER{&qop_gen_greater_or_eq, &qop_integer_greater_or_eq, &qop_real_greater_or_eq},
                    ORDER{&qop_gen_less, &qop_integer_less, &qop_real_less},
                    ORDER{&qop_real_less_or_eq, &qop_integer_less_or_eq, &qop_real_less_or_eq}})
        expect_selection(o.op->row().instance_name,
                         [&o](uint32_t& d) -> const void* { return o.op->typed_operator(d); },
                         {no, no, no, {o.integer, 2}, {o.real, 3}, no, no, no});
}

TEST(OperatorLookup, ListSelections)
{
    // These separators put no condition on the domain: each returns itself and leaves the domain
    // untouched, even for DOMAIN_ERROR and for 6.
    for (const QOP_BINARY_COMPUTATION* op : std::initializer_list<const QOP_BINARY_COMPUTATION*>{
             &qop_separation, &qop_free_separation, &qop_action_separation})
        expect_selection(op->row().instance_name,
                         [op](uint32_t& d) -> const void* { return op->typed_operator(d); },
                         {{op, DOMAIN_ERROR}, {op, 0}, {op, 1}, {op, 2}, {op, 3}, {op, 4}, {op, 5}, {op, 6}});
    // The boolean separator, in contrast, accepts only 1.
    expect_selection("boolean list", BINARY(qop_bool_separation),
                     {no, no, {&qop_bool_separation, 1}, no, no, no, no, no});
}

TEST(OperatorLookup, UnarySelections)
{
    // A boolean operand is raised to integer, as in the two-operand arithmetic, but domain 0 is
    // refused.
    expect_selection("unary minus", UNARY(qop_gen_unary_minus),
                     {no,
                      no,
                      {&qop_integer_unary_minus, 2},
                      {&qop_integer_unary_minus, 2},
                      {&qop_real_unary_minus, 3},
                      no,
                      no,
                      no});
    expect_selection("abs", UNARY(qop_real_abs),
                     {no, no, {&qop_integer_abs, 2}, {&qop_integer_abs, 2}, {&qop_real_abs, 3}, no, no, no});
    // Unlike abs, min also accepts domain 0 and answers it with the integer instance, writing 2.
    expect_selection("min", UNARY(qop_gen_min),
                     {no,
                      {&qop_integer_min, 2},
                      {&qop_integer_min, 2},
                      {&qop_integer_min, 2},
                      {&qop_real_min, 3},
                      no,
                      no,
                      no});
    expect_selection("max", UNARY(qop_integer_max),
                     {no,
                      {&qop_integer_max, 2},
                      {&qop_integer_max, 2},
                      {&qop_integer_max, 2},
                      {&qop_real_max, 3},
                      no,
                      no,
                      no});
    // Other unary computations: any domain up to their operand's.
    expect_selection("sin", UNARY(qop_real_sinus),
                     {no,
                      {&qop_real_sinus, 3},
                      {&qop_real_sinus, 3},
                      {&qop_real_sinus, 3},
                      {&qop_real_sinus, 3},
                      no,
                      no,
                      no});
    // The operand's domain is 1, so 0 and 1 are accepted and both come back as 1, while 2 is
    // refused.
    expect_selection("not", UNARY(qop_boolean_not),
                     {no, {&qop_boolean_not, 1}, {&qop_boolean_not, 1}, no, no, no, no, no});
    // Same rule with an integer operand: 0, 1 and 2 all come back as 2, and 3 is refused.
    expect_selection(
        "fact", UNARY(qop_integer_fact),
        {no, {&qop_integer_fact, 2}, {&qop_integer_fact, 2}, {&qop_integer_fact, 2}, no, no, no, no});
    // With 0 as the upper limit, only 0 itself passes.
    expect_selection("cardinal", UNARY(qop_cardinal), {no, {&qop_cardinal, 0}, no, no, no, no, no, no});
    // Failure and working take exactly the object domain, so the smaller codes 0 to 3 are refused
    // as well.
    expect_selection("failure", UNARY(qop_failure), {no, no, no, no, no, {&qop_failure, 4}, no, no});
    expect_selection("working", UNARY(qop_working), {no, no, no, no, no, {&qop_working, 4}, no, no});
}

TEST(OperatorLookup, AggregateSelections)
{
    struct AGGREGATE {
        const QOP_ALIAS_AND_EXPR* op;
        const void* integer;
        const void* real;
    };
    // Generic and typed aggregates are mixed on purpose of coverage: each must reach both typed
    // forms of its family. As in arithmetic, 1 is raised to 2.
    for (AGGREGATE a : {AGGREGATE{&qop_gen_product, &qop_integer_product, &qop_real_product},
                        AGGREGATE{&qop_integer_sum, &qop_integer_sum, &qop_real_sum},
                        AGGREGATE{&qop_gen_maximum, &qop_integer_maximum, &qop_real_maximum},
                        AGGREGATE{&qop_real_minimum, &qop_integer_minimum, &qop_real_minimum}})
        expect_selection(a.op->row().instance_name,
                         [&a](uint32_t& d) -> const void* { return a.op->typed_operator(d); },
                         {no, no, {a.integer, 2}, {a.integer, 2}, {a.real, 3}, no, no, no});
    // A quantifier takes boolean only, with no widening from or to integer.
    expect_selection("it exists", BINARY(qop_it_exists), {no, no, {&qop_it_exists, 1}, no, no, no, no, no});
    // The default refuses and leaves the domain as it was.
    expect_selection("for any", BINARY(qop_for_any),
                     {{nullptr, DOMAIN_ERROR},
                      {nullptr, 0},
                      {nullptr, 1},
                      {nullptr, 2},
                      {nullptr, 3},
                      {nullptr, 4},
                      {nullptr, 5},
                      {nullptr, 6}});
}

TEST(OperatorLookup, IfOperatorForDomain)
{
    // One entry for each position of domains, which sets the bound of the loop below, so the two
    // lists must be changed together. This lookup does not refuse: boolean, integer and real have
    // their own instance, and -1, 0, 4, 5 and 6 all fall to qop_symbol_if.
    const std::vector<const TLM1_OPERATOR*> expected = {&qop_symbol_if,  &qop_symbol_if, &qop_boolean_if,
                                                        &qop_integer_if, &qop_real_if,   &qop_symbol_if,
                                                        &qop_symbol_if,  &qop_symbol_if};
    for (size_t i = 0; i < std::size(domains); ++i)
        EXPECT_EQ(TLM1_OPERATOR::if_operator_for_domain(domains[i]), expected[i]) << int32_t(domains[i]);
}

// Each call overwrites a field of the one shared environment, so every expectation has to follow
// its call directly.
TEST(OperatorLookup, RecordCombinationsOfTheFamilies)
{
    TLM1_EXPRESSION_TAB t;
    TLM1_ENVIRONMENT_TABLES tables;
    tables.expressions = &t;
    TLM1_VERIF_ENVIRONNEMENT env(tables);
    TLM1_EXPRESSION_KEY key{};
    // The larger code wins and codes are unsigned, so DOMAIN_ERROR, stored as 4294967295, beats 2;
    // the next call gives 3 from 2 and 3.
    qop_free_separation.combine_domains(key, env, 2, DOMAIN_ERROR);
    EXPECT_EQ(env.result_domain, DOMAIN_ERROR) << "-1 is the larger code";
    qop_free_separation.combine_domains(key, env, 2, 3);
    EXPECT_EQ(env.result_domain, 3u);
    // With the same 2 and 3 an action list yields 0, so the operand domains do not carry over.
    qop_action_separation.combine_domains(key, env, 2, 3);
    EXPECT_EQ(env.result_domain, 0u);
    qop_gen_cartesian_product.combine_constancy(key, env, 2, 0);
    EXPECT_EQ(env.constancy, 0);
    // A separator adds the items of its sides, 2 + 1 = 3, while the plus below yields one item
    // from the same counts, in line with separation_count.
    qop_separation.combine_item_counts(key, env, 2, 1);
    EXPECT_EQ(env.item_count, 3u);
    qop_gen_plus.combine_item_counts(key, env, 2, 1);
    EXPECT_EQ(env.item_count, 1u);
    // The flag is turned over for a divisor: 0 becomes 1 here and 1 becomes 0 below. In a / (b /
    // c), starting from 1, the divisor b / c gets 0 and its own divisor c gets 1 again.
    qop_gen_div.prepare_second_operand(env, 0);
    EXPECT_EQ(env.numerator, 1u);
    qop_real_div.prepare_second_operand(env, 1);
    EXPECT_EQ(env.numerator, 0u);
}

} // namespace
