// Test helper: runs the built tlmp in a fresh temporary folder, waiting for
// it (run) or leaving it to serve the dialogue (start, then finish), and
// collects its exit code, console output and the files of the folder.
#pragma once

#include "tests/common/temp_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class TlmpRunner {
public:
    static std::string program() { return TLM_BINARY_DIR "/server/tlmp"; }

    TlmpRunner() : dir_("tlmp_test_") {}
    ~TlmpRunner()
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }
    TlmpRunner(const TlmpRunner&) = delete;
    TlmpRunner& operator=(const TlmpRunner&) = delete;

    const std::string& dir() const { return dir_.path(); }
    std::string path(const std::string& name) const { return dir_.file(name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    std::string file(const std::string& name) const { return test_common::slurp(path(name)); }
    void write(const std::string& name, const std::string& text) const
    {
        test_common::spit(path(name), text);
    }
    // Writes under another name and renames, as the workbench drops a file.
    void drop(const std::string& name, const std::string& text) const
    {
        write(name + ".new", text);
        std::filesystem::rename(path(name + ".new"), path(name));
    }

    // Files written by tlmp are limited to this many bytes (0: no limit).
    size_t file_size_limit = 0;
    // The program file that start runs (a copy of tlmp elsewhere, say).
    std::string executable = program();

    // Starts tlmp with the arguments in the folder; it runs on.
    void start(const std::vector<std::string>& args)
    {
        child_ = fork();
        if (child_ == 0) {
            if (chdir(dir().c_str()) != 0)
                _exit(126);
            unsetenv("MMI_SIMU");
            unsetenv("MMI_Simu");
            int in = open("/dev/null", O_RDONLY);
            int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            if (file_size_limit != 0) {
                signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
                rlimit limit{file_size_limit, file_size_limit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<std::string> copy = args;
            std::string prog = executable;
            std::vector<char*> argv{prog.data()};
            for (std::string& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
    }

    // Waits for the started tlmp (at most the time given); its exit code, -1
    // when it did not exit normally, -2 when it was still running (killed).
    int finish(int seconds = 30)
    {
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (waitpid(child_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(child_, SIGKILL);
                waitpid(child_, &status, 0);
                child_ = -1;
                collect();
                return -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        child_ = -1;
        collect();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }
    // The started tlmp's process id (-1 when none runs).
    pid_t pid() const { return child_; }

private:
    void collect()
    {
        out_ = file(".stdout");
        err_ = file(".stderr");
        std::filesystem::remove(path(".stdout"));
        std::filesystem::remove(path(".stderr"));
    }

    test_common::TempDir dir_;
    pid_t child_ = -1;
    std::string out_, err_;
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
