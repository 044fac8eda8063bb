// tlm_session: loads a compiled rules file into the simulation session and
// runs a scripted interactive session, printing the XML answer of every
// command with its INFO and ERROR elements, as the workbench would see it.
//
//   tlm_session FILE.rir [SCRIPT]       (the script is read from stdin without SCRIPT)
//
// Commands, one per line ('#' starts a comment):
//   language fr|en               language of the messages
//   groups [-c] [NAME...]        select the groups (-c: the writer index of the stages)
//   turns N                      rule-turn limit (after the groups)
//   option CODE VALUE            any session option (3 takes a real)
//   start                        start the interactive simulation
//   list                         the transitions that may fire
//   choose OBJECT TRANSITION [RULE]
//   fire [OBJECT TRANSITION]     choose (the default choice without names), then fire
//   duration D                   duration of the chosen transition
//   back | backall | restart
//   show [OBJECT]                the variables of one object or of all
//   modified                     the variables that the last step modified
//   rules                        the interaction rules used by the last step
//   print FILE                   the model as level-0 text
//   stop
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "level0/engine/l0_services.h"
#include "level0/sim/tlm_simulation.h"
#include "support/message_catalogue.h"
#include "support/sysutil.h"
#include "support/xml_node.h"
#include "support/zstring.h"

namespace {

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

const char* arg(const std::vector<std::string>& w, size_t i) { return i < w.size() ? w[i].c_str() : nullptr; }

// Runs one command; false for an unknown one.
bool run(const std::vector<std::string>& w, bool& result)
{
    const std::string& c = w[0];
    if (c == "language") {
        l0_set_language(w.size() > 1 && w[1] == "en" ? LANGUAGE_ENGLISH : LANGUAGE_FRENCH);
        main_catalogue.set_language(l0_language());
        result = true;
    } else if (c == "groups") {
        BLOCTAB<ZSTRING> names(4);
        bool compiled = false;
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "-c")
                compiled = true;
            else
                names.add(ZSTRING(w[i].c_str()));
        }
        result = simulation_define_groups(names, compiled);
    } else if (c == "turns" && w.size() == 2) {
        result = simulation_set_option(1, static_cast<int32_t>(std::atoi(w[1].c_str())));
    } else if (c == "option" && w.size() == 3) {
        const int32_t code = std::atoi(w[1].c_str());
        result = code == 3 ? simulation_set_option(code, std::atof(w[2].c_str()))
                           : simulation_set_option(code, static_cast<int32_t>(std::atoi(w[2].c_str())));
    } else if (c == "start") {
        result = simulation_start_interactive();
    } else if (c == "list") {
        result = simulation_do_action(9);
    } else if (c == "choose") {
        result = simulation_do_action(7, arg(w, 1), arg(w, 3), arg(w, 2));
    } else if (c == "fire") {
        result = simulation_do_action(7, arg(w, 1), nullptr, arg(w, 2));
        if (result)
            result = simulation_do_action(8);
    } else if (c == "duration" && w.size() == 2) {
        result = simulation_do_action(10, std::atof(w[1].c_str()));
    } else if (c == "back") {
        result = simulation_do_action(2);
    } else if (c == "backall") {
        result = simulation_do_action(3);
    } else if (c == "restart") {
        result = simulation_do_action(1);
    } else if (c == "show") {
        result = simulation_do_action(4, arg(w, 1));
    } else if (c == "modified") {
        result = simulation_do_action(5);
    } else if (c == "rules") {
        result = simulation_do_action(6);
    } else if (c == "print") {
        result = simulation_print_model(arg(w, 1));
    } else if (c == "stop") {
        simulation_stop();
        result = true;
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tlm_session FILE.rir [SCRIPT]\n");
        return 2;
    }
    std::ifstream script_file;
    if (argc == 3) {
        // A folder opens as a stream that cannot be read: refused as well.
        if (file_exists(argv[2]))
            script_file.open(argv[2]);
        if (!script_file.is_open()) {
            std::fprintf(stderr, "tlm_session: cannot open %s\n", argv[2]);
            return 2;
        }
    }
    std::istream& script = argc == 3 ? static_cast<std::istream&>(script_file) : std::cin;

    int failures = 0;
    auto answer_of = [&](const char* what, auto&& body) {
        XML_NODE answer("ANSWER", nullptr);
        answer.add_attribute("REQUEST", what);
        level0_catalogue.answer_node = &answer;
        main_catalogue.answer_node = &answer;
        const bool ok = body();
        level0_catalogue.answer_node = nullptr;
        main_catalogue.answer_node = nullptr;
        answer.add_attribute("RESULT", ok);
        answer.write(std::cout, 0);
        std::cout << '\n';
        if (!ok)
            ++failures;
    };

    answer_of("load", [&] { return simulation_load_model(argv[1]); });
    unsigned line_number = 0;
    for (std::string line; std::getline(script, line);) {
        ++line_number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        const std::vector<std::string> w = words(line);
        if (w.empty())
            continue;
        bool known = true;
        answer_of(line.c_str(), [&] {
            bool result = false;
            known = run(w, result);
            return known && result;
        });
        if (!known)
            std::fprintf(stderr, "tlm_session: line %u: unknown command '%s'\n", line_number, w[0].c_str());
    }
    if (script.bad()) {
        std::fprintf(stderr, "tlm_session: error reading the script after line %u\n", line_number);
        ++failures;
    }
    simulation_stop();
    std::printf("%d command(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
