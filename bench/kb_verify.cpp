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
#include <optional>
#include <string>

#include "bench/kb_generator.h"
#include "level1/check/kb_verify.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"

namespace {

kbbench::Hierarchy shape_of(int64_t code)
{
    switch (code) {
    case 1:
        return kbbench::Hierarchy::wide;
    case 2:
        return kbbench::Hierarchy::tree;
    default:
        return kbbench::Hierarchy::chain;
    }
}

void VerifyKnowledgeBase(benchmark::State& state)
{
    kbbench::Quiet quiet;
    const std::string text =
        kbbench::knowledge_base(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                static_cast<int>(state.range(2)), shape_of(state.range(3)));
    const std::string path = kbbench::write_base(text, "kb_verify_");

    bool read = true, verified = true;
    uint32_t nodes = 0, types = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kbbench::reset_peak_memory();
        std::optional<TLM1_MODEL> model(std::in_place);
        read = TLM1_PARSER(&*model).scan_file(path.c_str()) && read;
        state.ResumeTiming();
        verified = verify_knowledge_base(*model) && verified;
        state.PauseTiming();
        nodes = model->expressions.nb_cur();
        types = model->types.nb_cur();
        peak = std::max(peak, kbbench::peak_megabytes());
        model.reset(); // the model's destruction is not timed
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
// types, attributes per type, rules per type, and the shape: 0 a chain (each
// type derives from the one before), 1 a wide base (every type derives from
// the first), 2 a balanced binary tree.  A type holds every member of its
// ancestors: a chain of n types holds n*n/2 times a type's members, a wide
// base 2n, a tree about n*log2(n).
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
    ->Args({10000, 2, 2, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace
