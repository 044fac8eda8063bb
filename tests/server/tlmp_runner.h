// Test helper: runs the built tlmp in a fresh temporary folder through the
// common runner, waiting for it (run) or leaving it to serve the dialogue
// (start, then finish), with no standard input and neither MMI_SIMU nor
// MMI_Simu in its environment.
#pragma once

#include "tests/common/program_runner.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class TlmpRunner : public test_common::ProgramRunner {
public:
    static std::string program() { return TLM_BINARY_DIR "/server/tlmp"; }

    TlmpRunner() : test_common::ProgramRunner(program(), "tlmp_test_")
    {
        set_input("/dev/null");
        set_variable("MMI_SIMU", std::nullopt);
        set_variable("MMI_Simu", std::nullopt);
    }

    // Writes under another name and renames, as the workbench drops a file.
    void drop(const std::string& name, const std::string& text) const
    {
        write(name + ".new", text);
        std::filesystem::rename(path(name + ".new"), path(name));
    }

    // Starts tlmp with the arguments in the folder; it runs on.
    void start(const std::vector<std::string>& args) { child_ = test_common::ProgramRunner::start(args); }

    // Waits for the started tlmp (at most the time given); its exit code, -1
    // when it did not exit normally, -2 when it was still running (killed).
    int finish(int seconds = 30)
    {
        const int code = wait(child_, seconds);
        child_ = -1;
        return code;
    }

    int run(const std::vector<std::string>& args)
    {
        start(args);
        return finish();
    }

    // Waits until the file exists (at most 20 s).
    bool wait_for(const std::string& name) const
    {
        for (int i = 0; i < 4000; ++i) {
            if (exists(name))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool wait_gone(const std::string& name) const
    {
        for (int i = 0; i < 4000; ++i) {
            if (!exists(name))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The started tlmp's process id (-1 when none runs).
    pid_t pid() const { return child_; }

private:
    pid_t child_ = -1;
};

// The answers document of the given answers, as the writer lays it out in
// files: ANSWER elements with INFO / ERROR children, one tab per level.
inline std::string answers_document(const std::vector<std::string>& answers, const std::string& pid = "")
{
    std::string s = "<?xml version= \"1.0\" encoding=\"ISO-8859-1\" ?>\n<ANSWERS>\n";
    if (!pid.empty())
        s += "\t<PID>" + pid + "</PID>\n";
    for (const std::string& a : answers)
        s += a.empty() ? "\t<ANSWER/>\n" : "\t<ANSWER>\n" + a + "\t</ANSWER>\n";
    return s + "</ANSWERS>\n";
}

inline std::string info(const std::string& label)
{
    return "\t\t<INFO>\n\t\t\t<LABEL>" + label + "</LABEL>\n\t\t</INFO>\n";
}

inline std::string error(const std::string& label, const std::string& word = "Erreur  : ")
{
    return "\t\t<ERROR>\n\t\t\t<CODE>-1</CODE>\n\t\t\t<LABEL>" + word + label +
           "</LABEL>\n\t\t\t<CRITICITY>FATAL</CRITICITY>\n\t\t</ERROR>\n";
}

inline std::string requests(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<REQUESTS>\n" + body + "</REQUESTS>\n";
}
