// What the knowledge-base benchmarks share: a generator of level-1 bases of
// many types, variables and rules, the messages sent nowhere while they run,
// and the peak resident memory of a stretch of the run.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"

namespace kbbench {

// The shapes of the type hierarchy: each type a kind of the one before,
// every type but the first a kind of the first, or a balanced binary tree
// (type t a kind of type (t - 1) / 2).
enum class Hierarchy { chain, wide, tree };

inline int parent_of(int t, Hierarchy shape)
{
    switch (shape) {
    case Hierarchy::chain:
        return t - 1;
    case Hierarchy::wide:
        return 0;
    case Hierarchy::tree:
        break;
    }
    return (t - 1) / 2;
}

// types types, with `variables` integer attributes, one effect and a
// constant, and `rules` interaction rules in stages and groups.
inline std::string knowledge_base(int types, int variables, int rules, Hierarchy shape = Hierarchy::chain)
{
    std::string s = "ORDRE_DES_ETAPES e1 ; e2 ;\nNOMS_DES_GROUPES g1 ; g2 ;\n"
                    "GLOBAL CONSTANTE pas DOMAINE REEL PAR_DEFAUT 0.5 ;\n";
    for (int t = 0; t < types; ++t) {
        const std::string n = std::to_string(t);
        const int parent = parent_of(t, shape);
        s += "TYPE t" + n + (t > 0 ? " SORTE_DE t" + std::to_string(parent) : std::string()) + " ;\n";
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

// Writes the text to a file of the temporary folder named after the prefix
// and the process; returns its path.
inline std::string write_base(const std::string& text, const char* prefix)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(getpid()) + ".tk"))
            .string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The peak resident memory from the last reset_peak_memory() (from the
// start of the process where the kernel cannot reset it), in megabytes.  The
// reset first hands the heap freed so far back to the system.
inline void reset_peak_memory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline double peak_megabytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
    return 0;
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

} // namespace kbbench
