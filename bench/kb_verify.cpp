// Generated level-1 knowledge bases (chains, where each type is a kind of the
// one before, and wide bases, where all derive from one) read into a fresh
// model and verified:
// the time of the verification alone (the read is not timed), with the
// model's size and the peak resident memory of the read and the verification
// as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/kb_generator.h"
#include "level1/check/kb_verify.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"

namespace {

void VerifyKnowledgeBase(benchmark::State& state)
{
    kbbench::Quiet quiet;
    const std::string text = kbbench::knowledge_base(
        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
        state.range(3) != 0 ? kbbench::Hierarchy::wide : kbbench::Hierarchy::chain);
    const std::string path = kbbench::write_base(text, "kb_verify_");

    bool read = true, verified = true;
    uint32_t nodes = 0, types = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kbbench::reset_peak_memory();
        TLM1_MODEL model;
        read = TLM1_PARSER(&model).scan_file(path.c_str()) && read;
        state.ResumeTiming();
        verified = verify_knowledge_base(model) && verified;
        state.PauseTiming();
        nodes = model.expressions.nb_cur();
        types = model.types.nb_cur();
        peak = std::max(peak, kbbench::peak_megabytes());
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    if (!read)
        state.SkipWithError("the generated knowledge base was refused");
    else if (!verified)
        state.SkipWithError("the generated knowledge base failed its verification");
    state.counters["nodes"] = nodes;
    state.counters["types"] = types;
    state.counters["peak_MB"] = peak;
}
// types, attributes per type, rules per type, and 1 when every type derives
// from the first (else each from the one before).  A type holds a copy of
// every member of its ancestors, and verifies each: a chain of n types holds
// n*n/2 copies of a type's members, a wide base n.
BENCHMARK(VerifyKnowledgeBase)
    ->Args({10, 10, 10, 0})
    ->Args({50, 10, 200, 0})
    ->Args({50, 200, 10, 0})
    ->Args({100, 20, 20, 0})
    ->Args({200, 20, 20, 0})
    ->Args({10, 2, 2, 0})
    ->Args({100, 2, 2, 0})
    ->Args({1000, 2, 2, 0})
    ->Args({1000, 20, 20, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
