// Containers and symbol tables: appending, interning, hashed lookups.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/text/tlm_symbol.h"
#include "utils/bloctab.h"
#include "utils/dyntab.h"
#include "utils/hash_tables.h"

namespace {

// Times the tables under append and lookup loads, counting one item per element of the size
// argument. Every run but the symbol lookup builds a fresh table in each iteration, so
// construction and destruction are timed with the work. The two symbol runs share this generator
// and call it before their timed loops, which keeps string building out of the figures; its texts
// are distinct, index 3 giving name_23757.
std::vector<std::string> names(size_t n)
{
    std::vector<std::string> v;
    v.reserve(n);
    for (size_t i = 0; i < n; ++i)
        v.push_back("name_" + std::to_string(i * 7919));
    return v;
}

void DyntabAppend(benchmark::State& state)
{
    for (auto _ : state) {
        DYNTAB<uint32_t> t;
        for (uint32_t i = 0; i < uint32_t(state.range(0)); ++i)
            t.add(i);
        benchmark::DoNotOptimize(t.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DyntabAppend)->Arg(1 << 16);

void BloctabAppendAndWalk(benchmark::State& state)
{
    for (auto _ : state) {
        BLOCTAB<uint32_t> t(10);
        for (uint32_t i = 0; i < uint32_t(state.range(0)); ++i)
            t.add(i);
        BLOCTAB_ITERATOR<uint32_t> it(&t);
        uint64_t sum = 0;
        // The iterator must advance before its first read. One item here covers both an append and
        // a visit.
        while (it.next())
            sum += *it.current();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BloctabAppendAndWalk)->Arg(1 << 16);

void SymbolIntern(benchmark::State& state)
{
    std::vector<std::string> texts = names(size_t(state.range(0)));
    for (auto _ : state) {
        SYMBOL_TAB t;
        for (const std::string& s : texts)
            benchmark::DoNotOptimize(t.intern(s.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SymbolIntern)->Arg(10000);

void SymbolFind(benchmark::State& state)
{
    std::vector<std::string> texts = names(size_t(state.range(0)));
    SYMBOL_TAB t;
    // Filled once, outside the timed loop, so only lookups of names already present are measured.
    for (const std::string& s : texts)
        t.intern(s.c_str());
    for (auto _ : state)
        for (const std::string& s : texts)
            benchmark::DoNotOptimize(t.find(s.c_str()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SymbolFind)->Arg(10000);

void HtableAddFind(benchmark::State& state)
{
    for (auto _ : state) {
        TLM_HNAME_TAB set;
        // Keys run from 31 to 31000 for a size of 1000, so 0 is never added; one item is an add
        // plus a find.
        for (uint32_t i = 1; i <= uint32_t(state.range(0)); ++i)
            set.add(i * 31);
        uint32_t hits = 0;
        for (uint32_t i = 1; i <= uint32_t(state.range(0)); ++i)
            hits += set.find(i * 31);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HtableAddFind)->Arg(1000);

} // namespace
