// Compiled-expression evaluations per second: a rule condition and an
// arithmetic value over a resolved table (operands are direct instruction
// references and storage places), as the simulation evaluates them at every
// step.
#include <benchmark/benchmark.h>

#include <vector>

#include "level0/engine/eval_expr.h"
#include "support/text/tlm_symbol.h"

namespace {

// Measures repeated evaluation of two expression trees, one boolean and one real, held in the same
// table. The short helpers build operands and instructions; the fixture adds them bottom-up, lays
// out and fills the attribute storage, resolves the operands and keeps the index of each root.
// Each benchmark makes its own fixture before timing starts, then evaluates one root over
// unchanged values.
TLM_OPERAND attr(uint32_t o, uint32_t a) { return TLM_OPERAND::make(OPERAND_ATTRIBUTE, o, a); }
TLM_OPERAND expr(uint32_t n) { return TLM_OPERAND::make(OPERAND_EXPRESSION, n); }
TLM_OPERAND real(double r) { return TLM_OPERAND::constant(TLM_VALUE::of_real(r)); }
TLM_OPERAND integer(int32_t i) { return TLM_OPERAND::constant(TLM_VALUE::of_integer(i)); }
TLM_EXPR ins(uint16_t op, TLM_OPERAND a, TLM_OPERAND b) { return TLM_EXPR(op, &a, &b); }
TLM_EXPR ins(uint16_t op, TLM_OPERAND a) { return TLM_EXPR(op, &a); }

// One object with a real, an integer and two booleans, all initialised.
struct Fixture {
    // Declared before the table, which is given the addresses of this vector and of the names:
    // members are built in this order and destroyed in reverse, so both outlive it.
    std::vector<TLM_OBJECT> objects{1};
    SYMBOL_TAB names;
    EVAL_EXPR_TAB table{&objects, &names};
    ATTR_VALUES values;
    uint32_t condition = 0, value = 0;

    Fixture()
    {
        // This order fixes the attribute numbers in the operands, counted from 1: x, n, b1, b2.
        const int32_t domains[] = {DOMAIN_REAL, DOMAIN_INTEGER, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN};
        for (int32_t d : domains) {
            TLM_ATTRIBUTE a;
            a.domain = d;
            a.variable = 1;
            objects[0].attributes.push_back(a);
        }
        // (x * 2.0 + real(n) > 10.0 AND b1) OR NOT b2
        const uint32_t twice = table.add(ins(OPC_REAL_MUL, attr(1, 1), real(2.0)));
        // The converted integer is one node used by both trees, here in the sum and below in the
        // divisor.
        const uint32_t n = table.add(ins(OPC_INTEGER_INTO_REAL, attr(1, 2)));
        const uint32_t sum = table.add(ins(OPC_REAL_PLUS, expr(twice), expr(n)));
        const uint32_t greater = table.add(ins(OPC_REAL_GREATER, expr(sum), real(10.0)));
        const uint32_t both = table.add(ins(OPC_BOOLEAN_AND, expr(greater), attr(1, 3)));
        const uint32_t other = table.add(ins(OPC_BOOLEAN_NOT, attr(1, 4)));
        // With the values set below, 3.5 * 2.0 + 4.0 = 11.0 exceeds 10.0 and b1 is true, so the
        // condition is true although NOT b2 is false.
        condition = table.add(ins(OPC_BOOLEAN_OR, expr(both), expr(other)));
        // x * x / (real(n) + 1.0) - SQRT(x)
        const uint32_t square = table.add(ins(OPC_REAL_MUL, attr(1, 1), attr(1, 1)));
        const uint32_t n1 = table.add(ins(OPC_REAL_PLUS, expr(n), real(1.0)));
        const uint32_t ratio = table.add(ins(OPC_REAL_DIV, expr(square), expr(n1)));
        const uint32_t root = table.add(ins(OPC_REAL_SQRT, attr(1, 1)));
        // Gives 12.25 / 5.0 - SQRT(3.5), about 0.579.
        value = table.add(ins(OPC_REAL_MINUS, expr(ratio), expr(root)));
        (void)integer;

        values.layout(&table, nullptr);
        // Element 0 here is attribute 1 of the operands.
        values.set_value(objects[0].attributes[0], TLM_VALUE::of_real(3.5));
        values.set_value(objects[0].attributes[1], TLM_VALUE::of_integer(4));
        values.set_value(objects[0].attributes[2], TLM_VALUE::of_boolean(true));
        values.set_value(objects[0].attributes[3], TLM_VALUE::of_boolean(true));
        // Comes last, once both trees are complete.
        table.resolve_operands(true);
    }
};

void BM_EvalCondition(benchmark::State& state)
{
    Fixture f;
    TLM_VALUE v;
    for (auto _ : state) {
        f.values.value_of_expression(v, f.condition);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvalCondition);

void BM_EvalRealValue(benchmark::State& state)
{
    Fixture f;
    TLM_VALUE v;
    for (auto _ : state) {
        f.values.value_of_expression(v, f.value);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvalRealValue);

} // namespace
