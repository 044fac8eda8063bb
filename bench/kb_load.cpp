// The knowledge-base load of tlmp on a generated base of many system objects
// (a few types, each object of one of them with its attributes set): the
// whole load as LOAD_BDC_TK runs it (preprocessor, parse, verification,
// working file made and removed), beside a plain preprocessor run on the same
// file, so that the share of the preprocessor shows.  The load works in a
// scratch folder made current for the run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/kb_generator.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/study_load.h"
#include "support/runner/program_runner.h"
#include "support/startup/request_messages.h"
#include "support/system/sysutil.h"

namespace {

namespace fs = std::filesystem;

constexpr int TYPES = 8;

// TYPES types under one root class, then `objects` system objects spread over
// them, each giving its attributes a value; PLANT_RATE is a macro of the
// preprocessor.
std::string many_objects(int objects)
{
    std::string s = "#define PLANT_RATE 1.0e-3\n"
                    "CLASS component ;\n"
                    "  ATTRIBUTE working DOMAIN BOOLEAN DEFAULT TRUE ;\n"
                    "  ATTRIBUTE load DOMAIN INTEGER DEFAULT 0 ;\n"
                    "  CONSTANT rate DOMAIN REAL DEFAULT PLANT_RATE ;\n";
    for (int t = 0; t < TYPES; ++t) {
        const std::string n = std::to_string(t);
        s += "CLASS c" + n + " KIND_OF component ;\n  ATTRIBUTE level" + n + " DOMAIN INTEGER DEFAULT " + n +
             " ;\n";
    }
    for (int o = 0; o < objects; ++o) {
        const std::string t = std::to_string(o % TYPES);
        s += "SYSTEM_OBJECT s" + std::to_string(o) + " IS_A c" + t +
             " ;\n  ATTRIBUTE load = " + std::to_string(o % 100) + " ;\n  ATTRIBUTE level" + t + " = " +
             std::to_string(o % 7) + " ;\n";
    }
    return s;
}

// A scratch folder made current, with the generated base in it.
struct Scratch {
    fs::path previous = fs::current_path();
    fs::path folder;
    std::string base;

    explicit Scratch(int objects)
    {
        folder = fs::temp_directory_path() / ("kb_load_" + std::to_string(getpid()));
        fs::create_directories(folder);
        fs::current_path(folder);
        base = kbbench::write_base(many_objects(objects), "kb_load_");
    }
    ~Scratch()
    {
        fs::current_path(previous);
        fs::remove(base);
        fs::remove_all(folder);
    }
};

void LoadKnowledgeBase(benchmark::State& state)
{
    kbbench::Quiet quiet;
    static const bool registered = add_request_messages();
    (void)registered;
    const Scratch scratch(static_cast<int>(state.range(0)));
    bool verified = true;
    for (auto _ : state) {
        state.PauseTiming();
        new_session();
        state.ResumeTiming();
        load_knowledge_base(nullptr, scratch.base.c_str(), "TALMEK");
        state.PauseTiming();
        verified = current_study()->status() == STATUS_KB_VERIFIED && verified;
        state.ResumeTiming();
    }
    if (!verified)
        state.SkipWithError("the generated knowledge base was not loaded and verified");
    state.counters["objects"] = static_cast<double>(current_study()->objects.nb_cur());
}

void PreprocessOnly(benchmark::State& state)
{
    kbbench::Quiet quiet;
    const Scratch scratch(static_cast<int>(state.range(0)));
    const std::vector<std::string> no_options;
    bool done = true;
    for (auto _ : state)
        done = precompile_file(&main_catalogue, scratch.base.c_str(), "out.tk", no_options) && done;
    if (!done)
        state.SkipWithError("the preprocessor failed");
}

BENCHMARK(LoadKnowledgeBase)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PreprocessOnly)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
