// Level-1 knowledge bases of many types, variables and rules, generated and
// read from a file with the knowledge-base parser into a fresh model: bytes
// per second, and the model's size (types, variables, rules and the nodes of
// its expression table) as counters.  The time should grow with the text,
// not faster: compare the per-byte rate of the small and the large bases.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/kb_generator.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"

namespace {

void ParseKnowledgeBase(benchmark::State& state)
{
    kbbench::Quiet quiet;
    const std::string text = kbbench::knowledge_base(
        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const std::string path = kbbench::write_base(text, "kb_parse_");

    bool ok = true;
    uint32_t nodes = 0, types = 0, variables = 0, rules = 0;
    for (auto _ : state) {
        TLM1_MODEL model;
        TLM1_PARSER parser(&model);
        ok = parser.scan_file(path.c_str()) && ok;
        state.PauseTiming();
        nodes = model.expressions.nb_cur();
        types = model.types.nb_cur();
        variables = rules = 0;
        for (uint32_t i = 1; i <= model.types.nb_cur(); ++i) {
            const TLM1_TYPE* type = model.types.element(i);
            variables += type->variables.nb_cur();
            rules += type->interaction_rules.nb_cur();
        }
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    if (!ok)
        state.SkipWithError("the generated knowledge base was refused");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["nodes"] = nodes;
    state.counters["types"] = types;
    state.counters["variables"] = variables;
    state.counters["rules"] = rules;
}
// types, attributes per type, rules per type
BENCHMARK(ParseKnowledgeBase)
    ->Args({10, 10, 10})
    ->Args({100, 20, 20})
    ->Args({1000, 20, 20})
    ->Args({50, 1000, 10})
    ->Args({50, 10, 1000})
    ->Unit(benchmark::kMillisecond);

} // namespace
