// A generated study treated as the processor treats it: the objects of a
// generated knowledge base (a few types with attributes and rules) in the
// numbers given, verified, instantiated with every group and emitted into a
// compiled rules file.  The study is read once; each iteration treats it
// again after the reset of the one before (the reset is not timed): the
// verification, the instantiation and the emission are timed, per object
// through items_per_second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/kb_generator.h"
#include "level1/study/tlm0_model.h"
#include "tools/study_treatment.h"

namespace {

constexpr int STUDY_TYPES = 5;

// `count` objects spread over the generated types.
std::string study_objects(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "OBJET o" + std::to_string(i) + " EST_UN t" + std::to_string(i % STUDY_TYPES) + " ;\n";
    return s;
}

void TreatStudy(benchmark::State& state)
{
    kbbench::Quiet quiet;
    const int objects = static_cast<int>(state.range(0));
    const bool resolve = state.range(1) != 0;
    const std::string base = kbbench::write_base(kbbench::knowledge_base(STUDY_TYPES, 4, 4), "study_base_");
    const std::string study_text = kbbench::write_base(study_objects(objects), "study_objects_");
    const std::string rules =
        (std::filesystem::temp_directory_path() / ("study_" + std::to_string(getpid()) + ".rir")).string();

    TLM0_MODEL study;
    bool ok = read_study_files(study, base.c_str(), study_text.c_str());
    for (auto _ : state) {
        ok = instantiate_study(study, resolve) && write_study_rules(study, rules.c_str()) && ok;
        state.PauseTiming();
        study.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(base);
    std::filesystem::remove(study_text);
    std::filesystem::remove(rules);
    if (!ok)
        state.SkipWithError("the generated study was not treated");
    state.SetItemsProcessed(state.iterations() * objects);
}

// objects, and 1 when the constants are resolved.
BENCHMARK(TreatStudy)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);
// The largest study once: a few seconds of CPU per treatment.
BENCHMARK(TreatStudy)->Args({100000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
