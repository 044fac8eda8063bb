// Level-1 knowledge bases of many types, variables and rules, generated and
// read from a file with the knowledge-base parser into a fresh model: bytes
// per second, and the model's size (types, variables, rules and the nodes of
// its expression table) as counters.  The time should grow with the text,
// not faster: compare the per-byte rate of the small and the large bases.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"
#include "support/keywords.h"
#include "support/message_catalogue.h"

namespace {

// types types, each a kind of the one before, with `variables` integer
// attributes, one effect and a constant, and `rules` interaction rules in
// stages and groups.
std::string knowledge_base(int types, int variables, int rules)
{
    std::string s = "ORDRE_DES_ETAPES e1 ; e2 ;\nNOMS_DES_GROUPES g1 ; g2 ;\n"
                    "GLOBAL CONSTANTE pas PAR_DEFAUT 0.5 ;\n";
    for (int t = 0; t < types; ++t) {
        const std::string n = std::to_string(t);
        s += "TYPE t" + n + (t > 0 ? " SORTE_DE t" + std::to_string(t - 1) : std::string()) + " ;\n";
        s += "  DESCRIPTION \"type " + n + "\" ;\n";
        s += "  CONSTANTE k" + n + " DOMAINE ENTIER PAR_DEFAUT " + n + " ;\n";
        s += "  EFFET e" + n + " ;\n";
        for (int v = 0; v < variables; ++v)
            s += "  ATTRIBUT a" + n + "_" + std::to_string(v) + " DOMAINE ENTIER PAR_DEFAUT k" + n +
                 " * 2 + " + std::to_string(v) + " ;\n";
        for (int r = 0; r < rules; ++r) {
            const std::string v = n + "_" + std::to_string(r % (variables > 0 ? variables : 1));
            s += "  INTERACTION r" + n + "_" + std::to_string(r) + " ETAPE e" + std::to_string(1 + r % 2) +
                 " GROUPE g" + std::to_string(1 + r % 2) + " SI a" + v + " > " + std::to_string(r) +
                 " ET NON e" + n + " ALORS a" + v + " <-- a" + v + " - 1 SINON e" + n + " <-- VRAI ;\n";
        }
    }
    return s;
}

struct Quiet {
    std::ostream discard{nullptr};
    std::ostream* saved = main_catalogue.stream;

    Quiet()
    {
        fill_keyword_tables();
        main_catalogue.stream = &discard;
    }
    ~Quiet() { main_catalogue.stream = saved; }
};

void ParseKnowledgeBase(benchmark::State& state)
{
    Quiet quiet;
    const std::string text = knowledge_base(
        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kb_parse_" + std::to_string(getpid()) + ".tk")).string();
    std::ofstream(path, std::ios::binary) << text;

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
