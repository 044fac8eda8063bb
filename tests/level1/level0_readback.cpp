#include "tests/level1/level0_readback.h"

#include <sstream>
#include <vector>

#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"
#include "support/tlm_symbol.h"

namespace kbtest {

namespace {

std::string joined(const std::vector<uint32_t>& list, const SYMBOL_TAB* names)
{
    std::string out;
    for (uint32_t v : list)
        out +=
            (out.empty() ? "" : ",") + (names != nullptr ? std::string(names->text(v)) : std::to_string(v));
    return out;
}

void write_operand(std::ostream& out, const TLM_OPERAND& o)
{
    if (o.kind != OPERAND_UNSET && o.kind != OPERAND_NONE)
        out << ' ' << int(o.kind) << ':' << o.first() << ':' << o.second();
}

} // namespace

std::string level0_objects(const TLM_COMPILED_TABLES& tables, const SYMBOL_TAB& names)
{
    std::ostringstream out;
    for (const TLM_COMPILED_OBJECT& o : tables.objects) {
        out << names.text(o.name) << ':' << names.text(o.type);
        if (o.description != 0)
            out << ':' << names.text(o.description);
        for (const TLM_COMPILED_ATTRIBUTE& a : o.attributes) {
            out << ' ' << names.text(a.name) << '(' << a.kind << ',' << a.domain;
            if (a.reinitialised)
                out << ",reinit";
            if (a.initial != 0)
                out << ",=" << a.initial;
            out << ')';
        }
        out << '\n';
    }
    return out.str();
}

std::string level0_stages(const TLM_COMPILED_TABLES& tables, const SYMBOL_TAB& names)
{
    std::ostringstream out;
    for (const TLM_COMPILED_STAGE& s : tables.stages) {
        out << joined(s.names, &names);
        if (s.label != 0)
            out << " label=" << names.text(s.label);
        if (s.condition != 0)
            out << " if=" << s.condition;
        out << " rules=" << joined(s.rules, nullptr) << '\n';
    }
    return out.str();
}

std::string level0_instructions(const TLM_COMPILED_TABLES& tables)
{
    std::ostringstream out;
    for (uint32_t n = 1; n <= tables.instructions.count(); ++n) {
        const TLM_EXPR& e = tables.instructions.at(n);
        out << n << ": " << e.opcode;
        write_operand(out, e.op1);
        write_operand(out, e.op2);
        out << '\n';
    }
    return out.str();
}

std::string loaded_stages(const std::string& path)
{
    TLM_RUNTIME_MODEL model;
    if (!tlm_load_rules_file(model, path.c_str()))
        return "load failed";
    std::ostringstream out;
    for (const TLM_MODEL_STAGE& s : model.stages)
        out << joined(s.names, &model.names) << '|' << joined(s.rules, nullptr) << '\n';
    return out.str();
}

} // namespace kbtest
