// The level-0 treatment of a study (what RUN_TREATMENT GENERER_TLM0 runs):
// a generated study of n parts in one chain, a base whose global constants
// form a chain of initial values written against their order of
// resolution (each resolving pass settles one of them), and an OD algorithm
// that builds the blocks of the chain.  The looping variant names the
// algorithm as its own loop target: it builds blocks again at every turn,
// so the treatment takes its 30 loop-backs and then fails on the limit,
// before the instantiation.  The time of one standalone treatment writing
// its level-0 text, the study verified once beforehand; the length of the
// text, whether the treatment succeeded and the peak resident memory as
// counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bench/kb_generator.h"
#include "level1/kb/od_records.h"
#include "level1/parse/tlm1_parser.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/treatments.h"
#include "support/startup/request_messages.h"

namespace {

// Parts linked downstream and upstream, the blocks that hold them, and a
// chain of constants: c0 first depends on c1, ..., the last is a literal.
std::string chained_base(int constants, bool looping)
{
    std::string s = "GLOBAL\n";
    for (int i = 0; i < constants; ++i) {
        s += "  CONSTANT c";
        s += std::to_string(i);
        s += " DOMAIN INTEGER DEFAULT ";
        if (i + 1 < constants) {
            s += 'c';
            s += std::to_string(i + 1);
            s += " + 1";
        } else {
            s += '0';
        }
        s += " ;\n";
    }
    return s +
           "CLASS part ;\n"
           "  INTERFACE down KIND part ;\n"
           "  INTERFACE up KIND part ;\n"
           "  INTERFACE in_block KIND block" +
           (looping ? "" : " CARDINAL 0 TO 1") +
           " ;\n"
           "  ATTRIBUTE working DOMAIN BOOLEAN DEFAULT TRUE ;\n"
           "  OCCURRENCE IF working MAY_OCCUR FAULT breaks DIST EXP ( 0.001 ) INDUCING working <-- FALSE ;\n"
           "CLASS block ;\n"
           "  INTERFACE parts KIND part ;\n"
           "  INTERFACE next KIND block ;\n"
           "  INTERFACE previous KIND block ;\n";
}

std::string chain_of_parts(int parts)
{
    std::string s;
    for (int i = 0; i < parts; ++i) {
        s += "OBJECT p" + std::to_string(i) + " IS_A part ;\n";
        if (i + 1 < parts)
            s += "  INTERFACE down = p" + std::to_string(i + 1) + " ;\n";
        if (i > 0)
            s += "  INTERFACE up = p" + std::to_string(i - 1) + " ;\n";
    }
    return s;
}

void GenerateLevelZero(benchmark::State& state)
{
    kbbench::Quiet quiet;
    static const bool registered = add_request_messages(); // as the server's handler does
    (void)registered;
    const bool looping = state.range(2) != 0;
    const std::string base =
        kbbench::write_base(chained_base(static_cast<int>(state.range(1)), looping), "treat_base_");
    const std::string objects =
        kbbench::write_base(chain_of_parts(static_cast<int>(state.range(0))), "treat_study_");
    const std::string output = kbbench::write_base("", "treat_out_");
    new_session();
    TLM0_MODEL& study = *current_study();
    const auto id = [&](const char* text) { return study.names.intern(text); };
    const bool read = TLM1_PARSER(&study).scan_file(base.c_str());
    study.add_algorithm(ALGORITHME_OD(FILE_READ_ELT(), id("blocks"), looping ? id("blocks") : 0, id("block"),
                                      0, id("parts"), id("next"), id("previous"), id("down"), id("up"),
                                      id("in_block"), 0, 0));
    const bool verified = read && TLM0_PARSER(&study).scan_file(objects.c_str()) && study.verify_study();

    TREATMENT_INPUTS inputs;
    inputs.text_file = output.c_str();
    inputs.resolve_constants = inputs.instantiate_rules = true;
    inputs.standalone = true;
    double peak = 0;
    bool ok = verified;
    for (auto _ : state) {
        state.PauseTiming();
        kbbench::reset_peak_memory();
        state.ResumeTiming();
        ok = generate_tlm0(inputs) && ok;
        state.PauseTiming();
        peak = std::max(peak, kbbench::peak_megabytes());
        state.ResumeTiming();
    }
    if (!verified)
        state.SkipWithError("the generated study was refused");
    state.counters["succeeded"] = ok ? 1 : 0;
    state.counters["text_kB"] = static_cast<double>(std::filesystem::file_size(output)) / 1024.0;
    state.counters["objects"] = study.objects.nb_cur();
    state.counters["peak_MB"] = peak;
    for (const std::string& file : {base, objects, output})
        std::filesystem::remove(file);
}
// parts in the chain, constants in the chain of initial values, 1 for the
// looping algorithm.
BENCHMARK(GenerateLevelZero)
    ->Args({10, 0, 0})
    ->Args({10, 200, 0})
    ->Args({100, 200, 0})
    ->Args({1000, 200, 0})
    ->Args({5000, 200, 0})
    ->Args({100, 200, 1})
    ->Args({1000, 200, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
