/*
 * Adds equation systems to compiled tables and renders their equations and systems as one string.
 * Rendering only reads the tables: symbols become names through the given name table, while
 * instructions and the objects and attributes of terms stay numbers.
 */
#include "tests/level1/level0_equations.h"

#include "level0/engine/tlm_compiled.h"
#include "support/text/tlm_symbol.h"

namespace readback {

void add_system(TLM_COMPILED_TABLES& tables, uint32_t name)
{
    TLM_MODEL_SYSTEM system;
    system.name = name;
    tables.systems.push_back(system);
}

std::string equations(const TLM_COMPILED_TABLES& tables, const SYMBOL_TAB& names)
{
    auto text = [&](uint32_t symbol) { return std::string(symbol != 0 ? names.text(symbol) : "-"); };
    std::string out;
    for (const TLM_COMPILED_EQUATION& e : tables.equations) {
        out += text(e.name) + " " + text(e.object);
        if (e.label != 0)
            out += " " + text(e.label);
        if (e.condition != 0)
            out += " if=" + std::to_string(e.condition);
        out += " rhs=" + std::to_string(e.rhs);
        for (const TLM_COMPILED_TERM& t : e.terms) {
            out += " " + std::to_string(t.coefficient) + "*" + std::to_string(t.object) + ":" +
                   std::to_string(t.attribute);
            // Terms number objects and attributes from 1, so both must be nonzero and have a
            // record: object 1, attribute 3 reads objects[0].attributes[2] and, when not variable,
            // ends in "1:3!".
            if (tables.objects[t.object - 1].attributes[t.attribute - 1].variable == 0)
                out += "!";
        }
        out += "\n";
    }
    for (const TLM_MODEL_SYSTEM& s : tables.systems) {
        out += text(s.name) + ":";
        for (uint32_t n : s.equations)
            out += " " + std::to_string(n);
        out += "\n";
    }
    return out;
}

} // namespace readback
