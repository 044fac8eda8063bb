// OD algorithms over generated studies: the block form on parts in chains
// that fork into the next chains, the rule form building one object per
// item, and one equation system of n unknowns built and solved.  Only the
// algorithm (or the building and solving of the system) is timed; the
// objects it built are taken out again between runs, untimed, which is why
// the runs are few.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/kb_generator.h"
#include "level1/algo/od_execution.h"
#include "level1/check/kb_verify.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/variable_instantiation.h"
#include "level1/io/algorithm_xml.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/od_names.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "level1/parse/tlm1_parser.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

namespace {

const char* const base = "TYPE part ;\n"
                         "  INTERFACE aval GENRE part ;\n"
                         "  INTERFACE amont GENRE part ;\n"
                         "  INTERFACE bloc GENRE block CARDINAL 0 JUSQUA 1 ;\n"
                         "  ATTRIBUT x DOMAINE REEL ROLE PROVISOIRE ;\n"
                         "  CONSTANTE c DOMAINE REEL ROLE CONCEPTION PAR_DEFAUT 1.0 ;\n"
                         "TYPE block ;\n"
                         "  INTERFACE parts GENRE part ;\n"
                         "  INTERFACE suivants GENRE block ;\n"
                         "  INTERFACE precedents GENRE block ;\n"
                         "TYPE made ;\n"
                         "  INTERFACE source GENRE part ;\n";

const char* const algorithms[] = {
    "<ALGORITHME_OD><NOM_ALGO>blocks</NOM_ALGO><TYPE_OD>block</TYPE_OD><BO_INTERFACE_COMP>parts"
    "</BO_INTERFACE_COMP><BO_INTERFACE_AVAL>suivants</BO_INTERFACE_AVAL><BO_INTERFACE_AMONT>precedents"
    "</BO_INTERFACE_AMONT><COMP_INTERFACE_AVAL>aval</COMP_INTERFACE_AVAL><COMP_INTERFACE_AMONT>amont"
    "</COMP_INTERFACE_AMONT><COMP_INTERFACE_BO>bloc</COMP_INTERFACE_BO></ALGORITHME_OD>",
    "<ALGORITHME_OD><NOM_ALGO>rules</NOM_ALGO><TYPE_OD>made</TYPE_OD><NOM_SYSTEME>s</NOM_SYSTEME>"
    "<REGLES_TYPE><NOM_TYPE>part</NOM_TYPE>"
    "<EQUATIONS><EQUATION><NOM_EQUATION>e</NOM_EQUATION><NOM_SYSTEME>s</NOM_SYSTEME>"
    "<FORMULE>2.0 * ?x = c</FORMULE></EQUATION></EQUATIONS>"
    "<DEPART><REGLE><NOM_REGLE>r</NOM_REGLE>"
    "<ALORS>CONSTRUIRE m UN OBJET DE_TYPE made FAIRE AJOUTER MOI_MEME DANS source DE m</ALORS>"
    "</REGLE></DEPART></REGLES_TYPE></ALGORITHME_OD>",
};

// n parts p1 ... pn in chains of ten; the last part of each chain forks into
// the first parts of the next two chains.
std::string parts(int n)
{
    std::vector<std::vector<int>> down(n + 1), up(n + 1);
    for (int i = 1; i <= n; ++i) {
        std::vector<int> next;
        if (i % 10 != 0)
            next.push_back(i + 1);
        else
            next = {i + 1, i + 11};
        for (int j : next)
            if (j <= n) {
                down[i].push_back(j);
                up[j].push_back(i);
            }
    }
    auto list = [](const std::vector<int>& v) {
        std::string s;
        for (int j : v)
            s += " p" + std::to_string(j);
        return s;
    };
    std::string s;
    for (int i = 1; i <= n; ++i) {
        s += "OBJET p" + std::to_string(i) + " EST_UN part ;";
        if (!down[i].empty())
            s += " INTERFACE aval =" + list(down[i]) + " ;";
        if (!up[i].empty())
            s += " INTERFACE amont =" + list(up[i]) + " ;";
        s += "\n";
    }
    return s;
}

// A verified study of n parts, its constants instantiated.
struct STUDY {
    kbbench::Quiet quiet;
    TLM0_MODEL model;
    bool sound = true;

    explicit STUDY(int n)
    {
        const std::string kb_path = kbbench::write_base(base, "od_algorithms_kb_");
        sound = TLM1_PARSER(&model).scan_file(kb_path.c_str());
        for (const char* element : algorithms) {
            XML_PARSER parser(&main_catalogue);
            std::istringstream in(element);
            ALGORITHME_OD algorithm;
            sound = sound && parser.parse_stream(in, true) &&
                    read_xml(*parser.root(), algorithm, model.names, model.types, model.expressions) &&
                    model.add_algorithm(algorithm) == 0;
        }
        sound = sound && verify_knowledge_base(model);
        const std::string study_path = kbbench::write_base(parts(n), "od_algorithms_study_");
        sound = sound && TLM0_PARSER(&model).scan_file(study_path.c_str()) && model.build_objects();
        TLM1_VERIF_ENVIRONNEMENT verification(model);
        sound = sound && control_objects(model, verification, false, true);
        TLM0_INST_ENVIRONNEMENT env(model, true);
        for_each_held(model.objects, [&](TLM1_OBJECT& o) {
            env.open_scope(o.type_name, o.name);
            env.set_current_object(&o);
            for_each_held(o.variables, [&](TLM1_VARIABLE& v) {
                if (v.constant_kind() != 0)
                    sound = instantiate(env, v) == 0 && sound;
            });
            env.close_scope(o.name);
        });
        std::filesystem::remove(kb_path);
        std::filesystem::remove(study_path);
    }

    ALGORITHME_OD& algorithm(const char* name) { return *model.algorithms.find(model.names.intern(name)); }

    // Takes out the objects the algorithms built and the links to them.
    void take_out_built()
    {
        std::vector<uint32_t> built;
        for_each_held(model.objects, [&](const TLM1_OBJECT& o) {
            if (has_algorithm_prefix(model.names, o.name))
                built.push_back(o.name);
        });
        for (uint32_t name : built) {
            model.objects.replace_object_references(name, 0);
            model.objects.remove(model.objects.find(name));
        }
        reset_od_object_counter();
    }
};

// The algorithm of that name run on a study of n parts; the counter: how
// many objects it built.
void RunAlgorithm(benchmark::State& state, const char* name)
{
    STUDY study(static_cast<int>(state.range(0)));
    if (!study.sound) {
        state.SkipWithError("the generated study was refused");
        return;
    }
    ALGORITHME_OD& algorithm = study.algorithm(name);
    int32_t result = 0;
    uint32_t built = 0;
    for (auto _ : state) {
        TLM0_INST_ENVIRONNEMENT env(study.model, true);
        result |= execute(env, algorithm);
        state.PauseTiming();
        built = algorithm.built_objects.nb_cur();
        study.take_out_built();
        state.ResumeTiming();
    }
    if (result != 0)
        state.SkipWithError("the algorithm failed");
    state.counters["built"] = built;
}

void BlockForm(benchmark::State& state) { RunAlgorithm(state, "blocks"); }
BENCHMARK(BlockForm)->Arg(100)->Arg(1000)->Arg(4000)->Iterations(10)->Unit(benchmark::kMillisecond);

void RuleForm(benchmark::State& state) { RunAlgorithm(state, "rules"); }
BENCHMARK(RuleForm)->Arg(100)->Arg(1000)->Arg(4000)->Iterations(10)->Unit(benchmark::kMillisecond);

// One row per part: n unknowns, built from the study and solved by the dense matrix.
void EquationSystem(benchmark::State& state)
{
    STUDY study(static_cast<int>(state.range(0)));
    if (!study.sound) {
        state.SkipWithError("the generated study was refused");
        return;
    }
    ALGORITHME_OD& rules = study.algorithm("rules");
    TLM_EQUATION_SYSTEM& system = *rules.find_equation_system(study.model.names.intern("s"));
    uint32_t errors = 0, rows = 0;
    for (auto _ : state) {
        TLM0_INST_ENVIRONNEMENT env(study.model, true);
        env.current_algorithm = &rules;
        errors += build(env, system);
        rows = system.rows.nb_cur();
        if (errors == 0)
            errors += solve(env, system);
        clear_solution(system);
    }
    if (errors != 0)
        state.SkipWithError("the system was not solved");
    state.counters["unknowns"] = rows;
}
BENCHMARK(EquationSystem)->Arg(10)->Arg(100)->Arg(400)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
