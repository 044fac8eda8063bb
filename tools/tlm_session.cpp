// tlm_session: loads a compiled rules file into the simulation session and
// runs a scripted interactive session, printing the XML answer of every
// command with its INFO and ERROR elements, as the workbench would see it.
//
//   tlm_session FILE.rir [SCRIPT]       (the script is read from stdin without SCRIPT)
//
// The commands, one per line ('#' starts a comment), are those of the table
// below; "help" prints them.  Answers are printed as console text.  Exit code
// 0 when every command succeeded, 1 otherwise, 2 on bad usage; -h or --help
// prints the usage.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "level0/engine/l0_services.h"
#include "level0/sim/tlm_simulation.h"
#include "support/messages/message_catalogue.h"
#include "support/system/sysutil.h"
#include "support/text/console_text.h"
#include "support/text/zstring.h"
#include "support/xml/xml_node.h"
#include "tools/tool_usage.h"

namespace {

// Splits on white space with no quoting, so an argument cannot contain a blank. A blank line gives
// an empty vector, which main skips before anything reads w[0].
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// The pointer refers to the string held in w and is valid only while w is alive and unchanged. An
// index past the end gives null, which is how optional arguments reach the session.
const char* arg(const std::vector<std::string>& w, size_t i) { return i < w.size() ? w[i].c_str() : nullptr; }

using ARGS = std::vector<std::string>;

// A command of the script: its name, the number of words it takes (-1: any;
// missing arguments are null),
// its arguments and its meaning for "help", and what it does (w[0] is the name).
struct COMMAND {
    const char* name;
    // The count includes the command name itself: "turns 50" is two words. Handlers that index
    // w[1] or w[2] without a test rely on a fixed count here.
    int words;
    const char* arguments;
    const char* meaning;
    // A plain function pointer, so the lambdas of the table capture nothing; whatever a command
    // changes is kept by the session or the catalogues.
    bool (*run)(const ARGS& w);
};

const COMMAND commands[] = {
    {"language", -1, "fr|en", "language of the messages",
     [](const ARGS& w) {
         // Only the exact word "en" selects English; a missing or different argument selects
         // French.
         l0_set_language(w.size() > 1 && w[1] == "en" ? LANGUAGE_ENGLISH : LANGUAGE_FRENCH);
         main_catalogue.set_language(l0_language());
         return true;
     }},
    {"groups", -1, "[-c] [NAME...]", "select the groups (-c: the writer index of the stages)",
     [](const ARGS& w) {
         BLOCTAB<ZSTRING> names(4);
         bool compiled = false;
         for (size_t i = 1; i < w.size(); ++i) {
             // "-c" is recognised at any position among the names and is not itself added as a
             // group.
             if (w[i] == "-c")
                 compiled = true;
             else
                 names.add(ZSTRING(w[i].c_str()));
         }
         return simulation_define_groups(names, compiled);
     }},
    {"turns", 2, "N", "rule-turn limit (after the groups)",
     [](const ARGS& w) {
         return simulation_set_option(SIMULATION_OPTION::RULE_TURNS,
                                      static_cast<int32_t>(std::atoi(w[1].c_str())));
     }},
    {"option", 3, "CODE VALUE", "any session option (3 takes a real)",
     [](const ARGS& w) {
         const auto option = static_cast<SIMULATION_OPTION>(std::atoi(w[1].c_str()));
         // The argument type picks the overload. The probability must go through atof: "0.01" read
         // by atoi would become 0.
         return option == SIMULATION_OPTION::MIN_PROBABILITY
                    ? simulation_set_option(option, std::atof(w[2].c_str()))
                    : simulation_set_option(option, static_cast<int32_t>(std::atoi(w[2].c_str())));
     }},
    {"start", -1, "", "start the interactive simulation",
     [](const ARGS&) { return simulation_start_interactive(); }},
    {"list", -1, "", "the transitions that may fire",
     [](const ARGS&) { return simulation_do_action(SIMULATION_ACTION::LIST_TRANSITIONS); }},
    {"choose", -1, "OBJECT TRANSITION [RULE]", "choose a transition",
     [](const ARGS& w) {
         // The script gives the transition before the rule, while the call takes the rule first,
         // hence w[3] ahead of w[2]. "choose A T" passes A, null, T.
         return simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, arg(w, 1), arg(w, 3), arg(w, 2));
     }},
    {"fire", -1, "[OBJECT TRANSITION]", "choose (the default choice without names), then fire",
     [](const ARGS& w) {
         // The && stops at a failed choice, so nothing is fired unless the choice succeeded.
         return simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, arg(w, 1), nullptr, arg(w, 2)) &&
                simulation_do_action(SIMULATION_ACTION::FIRE);
     }},
    {"duration", 2, "D", "duration of the chosen transition",
     [](const ARGS& w) {
         return simulation_do_action(SIMULATION_ACTION::TRANSITION_DURATION, std::atof(w[1].c_str()));
     }},
    {"back", -1, "", "one step back",
     [](const ARGS&) { return simulation_do_action(SIMULATION_ACTION::BACKTRACK); }},
    {"backall", -1, "", "back to the first state",
     [](const ARGS&) { return simulation_do_action(SIMULATION_ACTION::BACKTRACK_ALL); }},
    {"restart", -1, "", "a new sequence from the first state",
     [](const ARGS&) { return simulation_do_action(SIMULATION_ACTION::RESTART); }},
    {"show", -1, "[OBJECT]", "the variables of one object or of all",
     [](const ARGS& w) { return simulation_do_action(SIMULATION_ACTION::LIST_OBJECT, arg(w, 1)); }},
    {"modified", -1, "", "the variables that the last step modified",
     [](const ARGS&) { return simulation_do_action(SIMULATION_ACTION::LIST_MODIFIED); }},
    {"rules", -1, "", "the interaction rules used by the last step",
     [](const ARGS&) { return simulation_do_action(SIMULATION_ACTION::LIST_RULES); }},
    {"print", -1, "FILE", "the model as level-0 text",
     [](const ARGS& w) { return simulation_print_model(arg(w, 1)); }},
    {"stop", -1, "", "end the session",
     [](const ARGS&) {
         // Stopping does not end the script: later lines are still read and run, and main calls
         // simulation_stop again at the end.
         simulation_stop();
         return true;
     }},
};

// w must not be empty. A known name with the wrong word count, such as "turns" alone, matches
// nothing and returns null just like an unknown name.
const COMMAND* find_command(const ARGS& w)
{
    for (const COMMAND& c : commands)
        if (w[0] == c.name && (c.words < 0 || static_cast<size_t>(c.words) == w.size()))
            return &c;
    return nullptr;
}

void print_commands(std::FILE* out)
{
    std::fputs("commands, one per line ('#' starts a comment):\n", out);
    for (const COMMAND& c : commands) {
        const std::string call = std::string(c.name) + (*c.arguments ? " " : "") + c.arguments;
        std::fprintf(out, "  %-32s %s\n", call.c_str(), c.meaning);
    }
    std::fprintf(out, "  %-32s %s\n", "help", "this list");
}

const char usage[] = "usage: tlm_session FILE.rir [SCRIPT]\n"
                     "  loads the compiled rules file and runs the script (read from stdin without SCRIPT),\n"
                     "  printing the XML answer of every command\n"
                     "exit code: 0 every command succeeded, 1 otherwise, 2 bad usage\n";

} // namespace

int main(int argc, char** argv)
{
    if (tool_help_asked(argc, argv)) {
        // The result is ignored because the command list must still follow the usage text.
        tool_help(usage);
        print_commands(stdout);
        return 0;
    }
    if (argc < 2 || argc > 3 || argv[1][0] == '-' || (argc == 3 && argv[2][0] == '-'))
        return tool_usage_error(usage);
    std::ifstream script_file;
    if (argc == 3) {
        // A folder opens as a stream that cannot be read: refused as well.
        if (file_exists(argv[2]))
            script_file.open(argv[2]);
        // True both when file_exists refused the name and when the open itself failed; the model
        // has not been loaded yet.
        if (!script_file.is_open()) {
            std::fprintf(stderr, "tlm_session: cannot open %s\n", argv[2]);
            return TOOL_USAGE_ERROR;
        }
    }
    std::istream& script = argc == 3 ? static_cast<std::istream&>(script_file) : std::cin;

    int failures = 0;
    // Runs one request and prints its answer. Both catalogues share the local node while body
    // runs, so messages from either can be attached to the same answer.
    auto answer_of = [&](const char* what, auto&& body) {
        XML_NODE answer("ANSWER", nullptr);
        answer.add_attribute("REQUEST", what);
        level0_catalogue.answer_node = &answer;
        main_catalogue.answer_node = &answer;
        const bool ok = body();
        // The node is destroyed when this lambda returns, so neither catalogue may keep its
        // address.
        level0_catalogue.answer_node = nullptr;
        main_catalogue.answer_node = nullptr;
        answer.add_attribute("RESULT", ok);
        std::ostringstream text;
        answer.write(text, 0);
        // Flushed after each answer so that a program driving the session through a pipe sees it
        // before sending the next command.
        std::cout << console_text(text.str()) << '\n' << std::flush;
        if (!ok)
            ++failures;
    };

    // A failed load is counted, but the script still runs.
    answer_of("load", [&] { return simulation_load_model(argv[1]); });
    unsigned line_number = 0;
    for (std::string line; std::getline(script, line);) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // script.
        ++line_number;
        const size_t hash = line.find('#');
        // The cut is made wherever '#' stands, even inside a word: "show A#1" becomes "show A".
        if (hash != std::string::npos)
            line.erase(hash);
        const ARGS w = words(line);
        if (w.empty())
            continue;
        // Handled outside the table, so it prints no ANSWER and cannot count as a failure. "help"
        // with further words goes on to the lookup and is reported as unknown.
        if (w[0] == "help" && w.size() == 1) {
            print_commands(stdout);
            continue;
        }
        const COMMAND* command = find_command(w);
        // An unknown command still gets an answer, with a false RESULT, and counts as one failure;
        // the null test comes first so that run is never called through a null pointer.
        answer_of(line.c_str(), [&] { return command != nullptr && command->run(w); });
        if (command == nullptr)
            std::fprintf(stderr, "tlm_session: line %u: unknown command '%s' (help lists the commands)\n",
                         line_number, w[0].c_str());
    }
    // The loop ends on end of file as well as on a read error; only the error sets bad().
    if (script.bad()) {
        std::fprintf(stderr, "tlm_session: error reading the script after line %u\n", line_number);
        ++failures;
    }
    simulation_stop();
    std::printf("%d command(s) failed\n", failures);
    // The load counts like a command: a failed load and two failed lines give 3 and exit code 1.
    return failures == 0 ? 0 : 1;
}
