// A study whose attribute sums over every object of a class, a chain of
// additions as deep as there are objects, started in SIMU mode as the
// START_MODE request starts it, by both routes: the direct one (the macro
// file a level-1 source: the study compiled straight into the rules file)
// and the level-0 text route (the macro file a header: the level-0 text
// written, parsed and compiled).  Timed: the instantiation, the rules file,
// its loading into the simulation session and the start of the interactive
// sequence, which computes every initial value, the sum among them.  The
// base and the study are loaded once (not timed); the end of the mode after
// each iteration is not timed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "bench/kb_generator.h"
#include "level0/sim/simulation_session.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/simulation_mode.h"
#include "server/study/study_load.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/request_messages.h"

namespace {

namespace fs = std::filesystem;

const char base_text[] = "CLASS unit ;\n ATTRIBUTE k DOMAIN INTEGER DEFAULT 1 ;\n"
                         "CLASS counter ;\n ATTRIBUTE n DOMAIN INTEGER DEFAULT "
                         "SUM FOR_ALL u A OBJECT OF_CLASS unit OF_TERMS k(u) ;\n";

std::string study_objects(int count)
{
    std::string s = "OBJECT total IS_A counter ;\n";
    for (int i = 1; i <= count; ++i)
        s += "OBJECT u" + std::to_string(i) + " IS_A unit ;\n  ATTRIBUTE k = " + std::to_string(i % 997) +
             " ;\n";
    return s;
}

// A scratch folder made current, with the base, the study and both macro files.
struct Scratch {
    fs::path previous = fs::current_path();
    fs::path folder = fs::temp_directory_path() / ("deep_sum_" + std::to_string(getpid()));

    explicit Scratch(int objects)
    {
        fs::create_directories(folder);
        fs::current_path(folder);
        std::ofstream("base.tk") << base_text;
        std::ofstream("study.tk") << study_objects(objects);
        std::ofstream("models.tk") << "(* no reliability model *)\n";
        std::ofstream("macros.h") << "#define STEPS_ORDER_MACRO STEPS_ORDER\n"
                                     "#define MODEL_GLM(replaced, failure, gamma, lambda, mu, groups)\n";
    }
    ~Scratch()
    {
        fs::current_path(previous);
        fs::remove_all(folder);
    }
};

void DeepSumSimuStart(benchmark::State& state)
{
    kbbench::Quiet quiet;
    std::ostream discard(nullptr);
    std::ostream* const level0_stream = level0_catalogue.stream;
    level0_catalogue.stream = &discard;
    static const bool registered = add_request_messages();
    (void)registered;
    const int objects = static_cast<int>(state.range(0));
    const bool text_route = state.range(1) != 0;
    const Scratch scratch(objects);
    // A new session per size, the study read into it as the study loading
    // reads it (which takes one study per process).
    new_session();
    load_knowledge_base(nullptr, "base.tk", "TALMEK");
    bool ok = TLM0_PARSER(current_study()).scan_file("study.tk") && current_study()->verify_study();
    BLOCTAB<ZSTRING> groups(10);
    for (auto _ : state) {
        TREATMENT_INPUTS inputs;
        inputs.macro_file = text_route ? "macros.h" : "models.tk";
        inputs.macro_is_source = !text_route;
        inputs.groups = &groups;
        ok = start_mode(STATUS_SIMU_MODE, inputs) == STATUS_SIMU_MODE && start_simulation(groups, false, 0) &&
             ok;
        state.PauseTiming();
        remove_temporary_files();
        simulation_stop();
        state.ResumeTiming();
    }
    level0_catalogue.stream = level0_stream;
    if (!ok)
        state.SkipWithError("the SIMU mode did not start");
    state.SetItemsProcessed(state.iterations() * objects);
}

// objects, and 1 for the level-0 text route.
BENCHMARK(DeepSumSimuStart)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
