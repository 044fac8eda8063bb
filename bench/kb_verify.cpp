// Generated level-1 knowledge bases (each type a kind of the one before, so
// that inheritance walks long chains) read into a fresh model and verified:
// the time of the verification alone (the read is not timed), with the
// model's size and the process's peak resident memory so far as counters.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/kb_generator.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"

namespace {

// Peak resident memory of the process so far, in megabytes.
double peak_megabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void VerifyKnowledgeBase(benchmark::State& state)
{
    kbbench::Quiet quiet;
    const std::string text = kbbench::knowledge_base(
        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const std::string path = kbbench::write_base(text, "kb_verify_");

    bool read = true, verified = true;
    uint32_t nodes = 0, types = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TLM1_MODEL model;
        read = TLM1_PARSER(&model).scan_file(path.c_str()) && read;
        state.ResumeTiming();
        verified = model.verify() && verified;
        state.PauseTiming();
        nodes = model.expressions.nb_cur();
        types = model.types.nb_cur();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    if (!read)
        state.SkipWithError("the generated knowledge base was refused");
    else if (!verified)
        state.SkipWithError("the generated knowledge base failed its verification");
    state.counters["nodes"] = nodes;
    state.counters["types"] = types;
    state.counters["peak_MB"] = peak_megabytes();
}
// types, attributes per type, rules per type; in growing order of memory,
// since the peak is the process's so far.  A type inherits a copy of every
// member of its ancestors, so the members held grow with the square of the
// length of the chain.
BENCHMARK(VerifyKnowledgeBase)
    ->Args({10, 10, 10})
    ->Args({50, 10, 200})
    ->Args({50, 200, 10})
    ->Args({100, 20, 20})
    ->Args({200, 20, 20})
    ->Unit(benchmark::kMillisecond);

} // namespace
