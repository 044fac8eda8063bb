// Test helper (see level0_check.h).
#include "tests/server/level0_check.h"

#include "level0/parse/parse_param.h"
#include "level0/parse/tlm0_parser.h"
#include "level0/sim/tlm_simulation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/zstring.h"
#include "support/xml/xml_node.h"
#include "utils/bloctab.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace server_test {

// Points the level-0 catalogue's stream at a local buffer for both steps and puts it back before
// returning. Compilation is skipped when parsing fails, so the text after "failed: " then holds
// the parser's messages alone.
std::string parse_and_compile(const std::string& text_file, const std::string& rules_file)
{
    std::ostringstream said;
    std::ostream* saved = level0_catalogue.stream;
    level0_catalogue.stream = &said;
    bool ok;
    {
        // The inner scope ends the context's life while the stream still points at the buffer, so
        // anything written during its destruction is captured too.
        PARSE_PARAM context(0);
        ok = parse_tlm0_file(context, text_file.c_str()) && compile_tlm0_model(context, rules_file.c_str());
    }
    level0_catalogue.stream = saved;
    return ok ? "" : "failed: " + said.str();
}

std::string simulated(const std::string& rules_file)
{
    XML_NODE answer("ANSWER", nullptr);
    XML_NODE* saved = level0_catalogue.answer_node;
    // Ends a session an earlier caller may have left, before the local answer is attached, so that
    // nothing from that stop lands in this result.
    simulation_stop();
    level0_catalogue.answer_node = &answer;
    const BLOCTAB<ZSTRING> no_groups(4);
    // The chain stops at the first step that fails, so groups are never defined nor the session
    // started on a model that did not load.
    const bool started = simulation_load_model(rules_file.c_str()) &&
                         simulation_define_groups(no_groups, false) && simulation_start_interactive();
    if (started) {
        simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, static_cast<const char*>(nullptr));
        simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS);
    }
    simulation_stop();
    // Must happen before the return: the answer is a local, and the catalogue would otherwise keep
    // a pointer to a dead node.
    level0_catalogue.answer_node = saved;
    std::ostringstream out;
    answer.write(out, 0);
    return (started ? "" : "not started\n") + out.str();
}

std::string loaded_model(const std::string& rules_file)
{
    XML_NODE answer("ANSWER", nullptr);
    XML_NODE* saved = level0_catalogue.answer_node;
    simulation_stop();
    level0_catalogue.answer_node = &answer;
    const BLOCTAB<ZSTRING> no_groups(4);
    const std::string printed_file = rules_file + ".printed";
    const bool started = simulation_load_model(rules_file.c_str()) &&
                         simulation_define_groups(no_groups, false) && simulation_start_interactive() &&
                         simulation_print_model(printed_file.c_str());
    std::string printed;
    if (started) {
        std::ifstream in(printed_file);
        printed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS);
        // Every object the model prints, shown in turn.
        std::istringstream lines(printed);
        // The last character of the line is dropped with the prefix: "OBJET P1:" has 9 characters
        // and gives substr(6, 2), "P1". A size above 7 guarantees a name of at least one
        // character.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("OBJET ", 0) == 0 && line.size() > 7)
                simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, line.substr(6, line.size() - 7).c_str());
    }
    simulation_stop();
    level0_catalogue.answer_node = saved;
    std::ostringstream out;
    answer.write(out, 0);
    return (started ? "" : "not started\n") + printed + out.str();
}

} // namespace server_test
