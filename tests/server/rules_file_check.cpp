// The level-0 side of the study treatment tests (rules_file_check.h).
#include "tests/server/rules_file_check.h"

#include <sstream>
#include <vector>

#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"
#include "level0/sim/tlm_simulation.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

namespace rules_check {

namespace {

// The first opcode reported: 89 passes, 90 does not.
constexpr uint16_t OPCODE_LIMIT = 90;

// Loads the file; false with the loader's reason in `why`.
bool load(TLM_RUNTIME_MODEL& model, const std::string& path, std::string& why)
{
    if (tlm_load_rules_file(model, path.c_str()))
        return true;
    why = "refused: " + model.load_failure();
    return false;
}

// Walks the descendants depth first and appends the value of each one with that tag, one per line
// in document order. The starting node itself is not tested, and a match is still searched for
// further matches inside it.
void collect(const XML_NODE& node, const char* tag, std::string& out)
{
    for (uint32_t i = 1; i <= node.nb_children(); ++i) {
        const XML_NODE* child = node.child(i);
        // An element without a value still adds an empty line, so the lines match the elements one
        // for one.
        if (child->has_name(tag))
            out += std::string(child->value() != nullptr ? child->value() : "") + "\n";
        collect(*child, tag, out);
    }
}

} // namespace

std::string loaded_text(const std::string& path)
{
    TLM_RUNTIME_MODEL model;
    std::string why;
    if (!load(model, path, why))
        return why;
    std::ostringstream out;
    model.print(out);
    return out.str();
}

// A refused file returns the loader's reason at once. Otherwise each check only adds a line and
// goes on, so one call lists the faults of the whole file.
std::string invalid_records(const std::string& path)
{
    TLM_RUNTIME_MODEL model;
    std::string why;
    if (!load(model, path, why))
        return why;
    std::ostringstream out;
    const uint32_t instructions = model.loaded.count();
    // Numbers in the records start at 1 and the vectors at 0, so object 3 is objects[2]. The range
    // test on the object must come first, since the attribute test indexes with it.
    const auto object_attribute = [&](uint32_t object, uint32_t attribute) {
        return object >= 1 && object <= model.objects.size() && attribute >= 1 &&
               attribute <= model.objects[object - 1].attributes.size();
    };
    // Accepts 0, unlike the operand check below, which requires at least 1.
    const auto instruction = [&](uint32_t n) { return n <= instructions; };
    for (uint32_t n = 1; n <= instructions; ++n) {
        const TLM_EXPR& e = model.loaded.at(n);
        if (e.opcode >= OPCODE_LIMIT)
            out << "instruction " << n << ": opcode " << e.opcode << '\n';
        for (const TLM_OPERAND* operand : {&e.op1, &e.op2}) {
            // Two operand kinds refer to a table and are checked; the others pass as they are.
            // With 10 instructions, an expression operand of 10 is sound, while 0 and 11 are
            // reported.
            const bool sound = operand->kind == OPERAND_ATTRIBUTE
                                   ? object_attribute(operand->first(), operand->second())
                               : operand->kind == OPERAND_EXPRESSION
                                   ? operand->first() >= 1 && operand->first() <= instructions
                                   : true;
            if (!sound)
                out << "instruction " << n << ": operand " << int(operand->kind) << ':' << operand->first()
                    << ':' << operand->second() << '\n';
        }
    }
    for (size_t i = 0; i < model.affectations.size(); ++i) {
        const TLM_AFFECTATION& a = model.affectations[i];
        // The value is held to the instruction range only when the kind is 1.
        if (!object_attribute(a.object, a.attribute) || (a.kind == 1 && !instruction(a.value)))
            out << "affectation " << i + 1 << '\n';
    }
    for (size_t i = 0; i < model.inter_rules.size(); ++i)
        if (!instruction(model.inter_rules[i].condition))
            out << "interaction rule " << i + 1 << '\n';
    for (size_t i = 0; i < model.occur_rules.size(); ++i)
        if (!instruction(model.occur_rules[i].condition))
            out << "occurrence rule " << i + 1 << '\n';
    // The line is written per bad rule, so a stage naming two rules out of range appears twice.
    for (size_t i = 0; i < model.stages.size(); ++i)
        for (const uint32_t rule : model.stages[i].rules)
            if (rule < 1 || rule > model.inter_rules.size())
                out << "stage " << i + 1 << '\n';
    return out.str();
}

std::string initial_transitions(const std::string& path)
{
    XML_NODE answer("ANSWER", nullptr);
    XML_NODE* const saved = level0_catalogue.answer_node;
    simulation_stop();
    level0_catalogue.answer_node = &answer;
    const BLOCTAB<ZSTRING> all(4); // no list: every rule
    // Stays "failed" unless all four steps succeed; an empty result therefore means a started
    // session that listed no transition.
    std::string listed = "failed";
    if (simulation_load_model(path.c_str()) && simulation_define_groups(all, false) &&
        simulation_start_interactive() && simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS)) {
        listed.clear();
        collect(answer, "TRANSITION", listed);
    }
    // Stopped while the local answer is still attached, so output from the stop does not reach the
    // caller's node; the saved node must be back before the local one is destroyed.
    simulation_stop();
    level0_catalogue.answer_node = saved;
    return listed;
}

} // namespace rules_check
