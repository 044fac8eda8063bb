// tlmp, the language processor: the entry point of the processing server.
//
// It builds the one MESSAGE_HANDLER of the process, examines the command
// line, reads the parameter file, starts the trace and the session, connects
// the socket when asked, and then runs either in batch mode (a knowledge
// base, a study, a requests file or a list of requests files, then the
// printing or treatment asked for, then the end) or in interactive mode
// (requests documents one after the other until STOP_PROCESS or a broken
// socket).  Every path ends with the optional processor-time report and the
// optional wait for the Enter key.  Exit status: 0 when all went well, 1
// when a load, a request or a treatment of a batch run failed (or the
// parameter file could not be read), 2 for a command line that cannot be
// used; the usage asked for (-help, -h, --help, -?) exits with 0.
#include "server/dialog/dialog_system.h"
#include "server/dialog/message_handler.h"
#include "server/dialog/requests_list.h"
#include "server/requests/request_table.h"
#include "server/study/session.h"
#include "server/study/study_load.h"
#include "server/study/treatments.h"
#include "support/messages/message_catalogue.h"
#include "support/system/stop_signal.h"
#include "support/system/sysutil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int failure_exit = 1;
constexpr int usage_error_exit = 2;

// What the command line asks for.
struct COMMAND_LINE {
    const char* parameter_file = nullptr;
    const char* debug = nullptr;
    const char* requests_file = nullptr;
    const char* study_file = nullptr;
    const char* answer = nullptr;
    const char* list_file = nullptr;
    const char* port = nullptr;
    const char* buffer_size = nullptr;
    const char* knowledge_base = nullptr;
    std::vector<std::string> constants; // -D texts, in order

    // -w: class hierarchy, text with inherited references, plain text, XML
    // skeleton, XML form.
    bool print_hierarchy = false, print_inherited = false, print_text = false, print_skeleton = false,
         print_xml = false;
    bool print_requested = false;
    const char* print_file = nullptr;
    char message_level = '\0';

    // -W: the number's bits are resolve constants, resolve attributes,
    // instantiate rules, evaluation mode.
    bool treatment = false;
    const char* treatment_file = nullptr;
    int treatment_flags = 0;

    bool usage_error = false;
    bool help_asked = false;
    bool wait_at_end = false;
    bool cpu_report = false;
    bool no_workbench = false;
};

bool is_option(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// An upper-case letter of -w or -W takes the next argument as the output
// file; false when there is none.
bool take_output_file(bool wants_file, const char* next, const char*& file, bool* consumed)
{
    if (!wants_file)
        return true;
    if (next == nullptr)
        return false;
    file = next;
    *consumed = true;
    return true;
}

// The letters of -w after its two characters; false for a letter it does not
// know or an output file that is missing.  An unknown letter does not end the
// letters: those after it still count, and an output file asked for is still
// taken.  *consumed tells whether the next argument became the output file.
bool read_print_letters(COMMAND_LINE& c, const char* letters, const char* next, bool* consumed)
{
    bool wants_file = false;
    bool known = true;
    for (const char* p = letters; *p != '\0'; ++p) {
        switch (*p) {
        case 'h':
        case 'H':
            c.print_hierarchy = true;
            break;
        case 'i':
        case 'I':
            c.print_inherited = true;
            break;
        case 'f':
        case 'F':
            c.print_text = true;
            break;
        case 's':
        case 'S':
            c.print_skeleton = true;
            break;
        case 'x':
        case 'X':
            c.print_xml = true;
            break;
        case 'e':
            if (p[1] != '\0')
                c.message_level = *++p;
            continue;
        default:
            known = false;
            continue;
        }
        c.print_requested = true;
        wants_file = wants_file || (*p >= 'A' && *p <= 'Z');
    }
    return take_output_file(wants_file, next, c.print_file, consumed) && known;
}

// The letters of -W after its two characters (see read_print_letters).
bool read_treatment_letters(COMMAND_LINE& c, const char* letters, const char* next, bool* consumed)
{
    bool wants_file = false;
    bool known = true;
    for (const char* p = letters; *p != '\0';) {
        if (*p != 'i' && *p != 'I') {
            known = false;
            ++p;
            continue;
        }
        c.treatment = true;
        wants_file = wants_file || *p == 'I';
        ++p;
        int flags = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            flags = flags > 99999 ? flags : flags * 10 + (*p - '0');
        c.treatment_flags = flags;
    }
    return take_output_file(wants_file, next, c.treatment_file, consumed) && known;
}

// Examines the arguments; the options -lang, -p, -k and -K act at once on
// the handler.
COMMAND_LINE examine(int argc, char** argv, MESSAGE_HANDLER& handler)
{
    COMMAND_LINE c;
    const char* const value_options[] = {"-config", "-debug", "-testxml", "-bdf", "-answer", "-testsxml",
                                         "-D",      "-lang",  "-p",       "-sp",  "-sb"};
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takes_value = false;
        for (const char* option : value_options)
            takes_value = takes_value || is_option(a, option);
        if (takes_value && next == nullptr) {
            handler.print(true, msg::MH_PARAMETER_ERROR, i, a);
            c.usage_error = true;
            break;
        }
        if (is_option(a, "-help") || is_option(a, "--help") || is_option(a, "-h") ||
            (a[0] != '\0' && a[1] == '?')) {
            c.help_asked = true;
        } else if (is_option(a, "-wait")) {
            c.wait_at_end = true;
        } else if (is_option(a, "-rir")) {
            c.no_workbench = true;
        } else if (is_option(a, "-k") || is_option(a, "-K")) {
            handler.set_delete_loaded_files(a[1] == 'K');
        } else if (takes_value) {
            ++i;
            if (is_option(a, "-config"))
                c.parameter_file = next;
            else if (is_option(a, "-debug"))
                c.debug = next;
            else if (is_option(a, "-testxml"))
                c.requests_file = next;
            else if (is_option(a, "-bdf"))
                c.study_file = next;
            else if (is_option(a, "-answer"))
                c.answer = next;
            else if (is_option(a, "-testsxml"))
                c.list_file = next;
            else if (is_option(a, "-D"))
                c.constants.emplace_back(next);
            else if (is_option(a, "-lang"))
                handler.set_language(next);
            else if (is_option(a, "-p")) {
                handler.set_log_dir(next);
                set_environment("PATH", next, true);
            } else if (is_option(a, "-sp"))
                c.port = next;
            else
                c.buffer_size = next;
        } else if (std::strncmp(a, "-w", 2) == 0 || std::strncmp(a, "-W", 2) == 0) {
            bool consumed = false;
            const bool known = a[1] == 'w' ? read_print_letters(c, a + 2, next, &consumed)
                                           : read_treatment_letters(c, a + 2, next, &consumed);
            c.usage_error = c.usage_error || !known;
            if (consumed)
                ++i;
        } else if (is_option(a, "-cpu")) {
            c.cpu_report = true;
        } else if (c.knowledge_base == nullptr) {
            c.knowledge_base = a;
        } else {
            handler.print(true, msg::MH_PARAMETER_ERROR, i, a);
            c.usage_error = true;
            break;
        }
    }
    return c;
}

// The path of a file relative to the current directory when it lies below
// it (the directory's path followed by a separator), else its full path.
std::string relative_to_here(const char* file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string full = fs::weakly_canonical(fs::absolute(file, ec), ec).string();
    if (ec)
        return file;
    std::string here = fs::weakly_canonical(fs::current_path(ec), ec).string();
    if (ec || here.empty())
        return full;
    if (here.back() != '/')
        here += '/';
    return full.compare(0, here.size(), here) == 0 ? full.substr(here.size()) : full;
}

// The end after a stop signal: the signal traced, the working file of the
// dialogue removed; the exit code tells the signal.  0 without a signal.
int end_at_stop_signal(MESSAGE_HANDLER& handler)
{
    const int signal_number = stop_signal();
    if (signal_number == 0)
        return 0;
    handler.print(false, msg::MH_STOP_SIGNAL, signal_number);
    handler.remove_working_file();
    return 128 + signal_number;
}

// True when every step succeeded.  A knowledge base or a study that failed
// to load ends the batch there: nothing is processed, printed or treated on
// what part of it was read.  A stop signal ends the run after the step it
// came in.
bool run_batch(MESSAGE_HANDLER& handler, const COMMAND_LINE& c)
{
    if (c.knowledge_base != nullptr) {
        handler.print(false, msg::MH_LOAD_BDC_FILE, relative_to_here(c.knowledge_base).c_str());
        if (!load_knowledge_base("", c.knowledge_base, "TALMEK"))
            return false;
    }
    if (c.study_file != nullptr && stop_signal() == 0 && !load_study(c.study_file))
        return false;
    bool ok = true;
    if (c.requests_file != nullptr && stop_signal() == 0) {
        handler.print(false, msg::MH_READ_REQUEST_FILE, c.requests_file);
        handler.process_requests(c.requests_file);
    }
    if (c.list_file != nullptr && stop_signal() == 0)
        ok = process_list_file(handler, c.list_file);
    ok = ok && handler.failed_requests() == 0;
    if (stop_signal() != 0)
        return ok;
    if (c.print_requested)
        write_knowledge_base(c.print_file, c.print_xml, c.print_hierarchy, c.print_inherited,
                             c.print_skeleton);
    if (c.treatment) {
        // Level 0 of the knowledge base as it stands: no configuration, event
        // tree, macro file or group; the study stays instantiated.
        TREATMENT_INPUTS inputs;
        inputs.text_file = c.treatment_file;
        inputs.config_is_xml = true;
        inputs.macro_is_source = true;
        inputs.resolve_constants = (c.treatment_flags & 1) != 0;
        inputs.resolve_attributes = (c.treatment_flags & 2) != 0;
        inputs.instantiate_rules = (c.treatment_flags & 4) != 0;
        inputs.evaluation_mode = (c.treatment_flags & 8) != 0;
        ok = generate_tlm0(inputs) && ok;
    }
    return ok;
}

// "Temps cpu HH:MM:SS:mmm" for the time elapsed since start.
void report_cpu_time(uint64_t start_ms)
{
    const double elapsed = static_cast<double>(dialog_system().clock_ms() - start_ms) / 1000.0;
    const std::time_t seconds = static_cast<std::time_t>(elapsed);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char format[32]; // the line and its terminator
    std::strftime(format, sizeof format, "Temps cpu %H:%M:%S:%%0.3d\n", &parts);
    std::printf(format, static_cast<int>((elapsed - static_cast<double>(seconds)) * 1000));
    std::fflush(stdout);
}

void wait_for_enter()
{
    std::cout << "\n*******\nAppuyer sur 'Entree'" << std::endl;
    std::getchar();
}

} // namespace

int main(int argc, char** argv)
{
    install_stop_signals();
    auto* handler = new MESSAGE_HANDLER(dispatch_request);
    bool no_workbench = !workbench_environment();
    handler->set_program_folder(program_folder());
    const COMMAND_LINE c = examine(argc, argv, *handler);
    no_workbench = no_workbench || c.no_workbench;
    const uint64_t start_ms = dialog_system().clock_ms();

    int exit_code = 0;
    if (c.usage_error || c.help_asked) {
        handler->print(true, msg::MH_SYNTAX, process_version(), argc > 0 ? argv[0] : "tlmp");
        exit_code = c.usage_error ? usage_error_exit : 0;
    } else if (!handler->read_parameters(c.parameter_file)) {
        exit_code = failure_exit;
    } else {
        const bool batch =
            c.knowledge_base != nullptr || c.requests_file != nullptr || c.list_file != nullptr;
        if (c.requests_file != nullptr || c.knowledge_base != nullptr)
            handler->print(false, nullptr); // a new trace file
        handler->print(false, msg::MH_NEW_SESSION, process_version());
        if (c.port != nullptr)
            handler->init_socket(c.port, c.buffer_size);
        if (no_workbench)
            handler->set_no_mmi(true);
        if (c.debug != nullptr)
            handler->set_debug(c.debug);
        if (c.message_level != '\0')
            handler->set_message_level(c.message_level);
        if (c.answer != nullptr)
            handler->set_answer_path(std::strcmp(c.answer, "_") == 0 ? "" : c.answer);
        new_session();
        // Each -D text is one constant, cut at its first '=': the value keeps
        // its quotes, blanks and leading '-' as they are.
        for (const std::string& constant : c.constants) {
            const size_t equals = constant.find('=');
            if (equals != std::string::npos)
                define_precompiled_constant(constant.substr(0, equals).c_str(),
                                            constant.c_str() + equals + 1);
        }

        if (batch) {
            if (!run_batch(*handler, c))
                exit_code = failure_exit;
        } else if (c.print_requested) {
            handler->print(true, msg::MH_MIX_BATCH_INTERACTIV);
            exit_code = usage_error_exit;
        } else {
            while (!handler->process_requests(nullptr)) {
            }
        }
    }

    if (c.cpu_report)
        report_cpu_time(start_ms);
    if (c.wait_at_end)
        wait_for_enter();
    // An answer that could not be delivered fails the run.
    const bool delivered = !handler->delivery_failed();
    const int stopped = end_at_stop_signal(*handler);
    delete handler;
    if (stopped != 0)
        return stopped;
    return exit_code == 0 && !delivered ? failure_exit : exit_code;
}
