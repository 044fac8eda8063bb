// The level-1 expression table: hash-consing nodes (find_or_insert) into a
// table of the model's size, and finding them again, up to 10^6 nodes.  The
// nodes are sums over integer literals, as a knowledge base makes them; the
// slot array doubles past half full.
#include <benchmark/benchmark.h>

#include <vector>

#include "level1/expr/tlm1_expression.h"
#include "operators/operator_classes.h"

namespace {

// The keys of n nodes: literals and sums chained over them, half each.
std::vector<TLM1_EXPRESSION_KEY> fill(TLM1_EXPRESSION_TAB& table, uint32_t n)
{
    std::vector<TLM1_EXPRESSION_KEY> keys;
    keys.reserve(n);
    uint32_t previous = table.integer_zero_node().index();
    for (uint32_t i = 0; keys.size() < n; ++i) {
        const TLM1_EXPRESSION_KEY literal = integer_key(static_cast<int32_t>(i) + 2);
        const uint32_t leaf = table.find_or_insert(literal);
        const TLM1_EXPRESSION_KEY sum{qop_integer_plus_id, previous, leaf};
        previous = table.find_or_insert(sum);
        keys.push_back(literal);
        keys.push_back(sum);
    }
    keys.resize(n);
    return keys;
}

void ExpressionFindOrInsert(benchmark::State& state)
{
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        TLM1_EXPRESSION_TAB table(TLM1_EXPRESSION_TAB::MODEL_SIZE);
        benchmark::DoNotOptimize(fill(table, n).data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ExpressionFindOrInsert)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void ExpressionFind(benchmark::State& state)
{
    const uint32_t n = uint32_t(state.range(0));
    TLM1_EXPRESSION_TAB table(TLM1_EXPRESSION_TAB::MODEL_SIZE);
    const std::vector<TLM1_EXPRESSION_KEY> keys = fill(table, n);
    for (auto _ : state) {
        uint32_t found = 0;
        for (const TLM1_EXPRESSION_KEY& k : keys)
            found += table.find(k) != 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ExpressionFind)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace
