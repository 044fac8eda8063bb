// The level-0 side of the emission tests (level0_readback.h).
#include "tests/level1/level0_readback.h"

#include <sstream>

#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"
#include "level1/text/display_text.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

namespace readback {

namespace {

// A null name table prints the values as numbers, so {3, 7} gives "3,7"; otherwise each value is
// looked up as a symbol. An empty list gives an empty string.
std::string joined(const std::vector<uint32_t>& list, const SYMBOL_TAB* names)
{
    std::string out;
    for (uint32_t v : list)
        out +=
            (out.empty() ? "" : ",") + (names != nullptr ? std::string(names->text(v)) : std::to_string(v));
    return out;
}

void operand(std::ostream& out, const TLM_OPERAND& o)
{
    if (o.kind == OPERAND_UNSET || o.kind == OPERAND_NONE)
        return;
    out << ' ' << int(o.kind) << ':' << o.first() << ':' << o.second();
}

} // namespace

// The tables and the readers below share the caller's name table by reference, so it must outlive
// this object.
LEVEL0_TABLES::LEVEL0_TABLES(SYMBOL_TAB& names)
    : tables_(std::make_unique<TLM_COMPILED_TABLES>(&names)), names_(names)
{
    tables_->fill(names.intern(display_word(msg::INST_group_all_keyword)),
                  names.intern(display_word(msg::INST_group_without_name_keyword)));
}

// Defined here because the header only declares TLM_COMPILED_TABLES, and unique_ptr needs the
// complete type to delete it.
LEVEL0_TABLES::~LEVEL0_TABLES() = default;

std::string LEVEL0_TABLES::objects() const
{
    std::ostringstream out;
    for (const TLM_COMPILED_OBJECT& o : tables_->objects) {
        out << names_.text(o.name) << ':' << names_.text(o.type);
        if (o.description != 0)
            out << ':' << names_.text(o.description);
        for (const TLM_COMPILED_ATTRIBUTE& a : o.attributes) {
            out << ' ' << names_.text(a.name) << '(' << int(a.kind) << ',' << a.domain;
            if (a.reinitialised)
                out << ",reinit";
            // Instructions are numbered from 1, which leaves 0 to mean that there is no initial
            // value.
            if (a.initial != 0)
                out << ",=" << a.initial;
            out << ')';
        }
        out << '\n';
    }
    return out.str();
}

std::string LEVEL0_TABLES::stages() const
{
    std::ostringstream out;
    for (const TLM_COMPILED_STAGE& s : tables_->stages) {
        out << joined(s.names, &names_);
        if (s.label != 0)
            out << " label=" << names_.text(s.label);
        if (s.condition != 0)
            out << " if=" << s.condition;
        out << " rules=" << joined(s.rules, nullptr) << '\n';
    }
    return out.str();
}

std::string LEVEL0_TABLES::instructions() const
{
    std::ostringstream out;
    for (uint32_t n = 1; n <= tables_->instructions.count(); ++n) {
        const TLM_EXPR& e = tables_->instructions.at(n);
        out << n << ": " << e.opcode;
        operand(out, e.op1);
        operand(out, e.op2);
        out << '\n';
    }
    return out.str();
}

// The file is loaded into a fresh model, so the text returned comes from what was written and not
// from the tables in memory. A failed write returns before any load, so an older file at the path
// is not read by mistake.
std::string LEVEL0_TABLES::write_and_load(const std::string& path)
{
    if (!tables_->write_file(path.c_str()))
        return "not written";
    TLM_RUNTIME_MODEL model;
    if (!tlm_load_rules_file(model, path.c_str()))
        return "refused: " + model.load_failure();
    std::ostringstream out;
    model.print(out);
    return out.str();
}

// Writes nothing itself: the rules file must already be at the path, for instance from
// write_and_load.
std::string LEVEL0_TABLES::loaded_stages(const std::string& path)
{
    TLM_RUNTIME_MODEL model;
    if (!tlm_load_rules_file(model, path.c_str()))
        return "refused: " + model.load_failure();
    std::ostringstream out;
    // Symbols of the loaded stages are looked up in the model's own name table, since their
    // numbers belong to it and need not match those in names_.
    for (const TLM_MODEL_STAGE& s : model.stages)
        out << joined(s.names, &model.names) << '|' << joined(s.rules, nullptr) << '\n';
    return out.str();
}

} // namespace readback
