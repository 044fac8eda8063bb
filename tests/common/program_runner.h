// Test helper: runs a program of the build in a fresh temporary folder of its
// own, with its standard output and error in files of that folder, and
// collects its exit code and both outputs.  A program may be run to its end
// (run) or started and collected later (start, running, wait), several at a
// time; one still running when the runner goes is killed.  The environment,
// the standard input and a limit on the size of the files the program writes
// are set for the programs started from then on.
#pragma once

#include "tests/common/temp_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_common {

class ProgramRunner {
public:
    // Exit code of a program that did not exit normally, and of one still
    // running when the wait ended (it is killed then).
    static constexpr int kAbnormal = -1;
    static constexpr int kTimedOut = -2;

    explicit ProgramRunner(std::string program, const std::string& prefix = "tlm_run_")
        : executable(std::move(program)), dir_(prefix)
    {
    }
    ~ProgramRunner()
    {
        for (const pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // The program file that start runs.
    std::string executable;

    // The folder, and the files in it.
    const TempDir& folder() const { return dir_; }
    const std::string& dir() const { return dir_.path(); }
    std::string path(const std::string& name) const { return dir_.file(name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    std::string file(const std::string& name) const { return slurp(path(name)); }
    void write(const std::string& name, const std::string& text) const { spit(path(name), text); }

    // Files written by the programs are limited to this many bytes (0: no
    // limit); a write past the limit fails, as on a full disk.
    size_t file_size_limit = 0;
    // Standard input: a file of the folder, "" for the test's own; a path
    // from the root is taken as it stands.
    void set_input(const std::string& name) { input_ = name.empty() || name[0] == '/' ? name : path(name); }
    // A variable set (a value) or removed (none) in the programs' environment.
    void set_variable(const std::string& name, std::optional<std::string> value)
    {
        variables_[name] = std::move(value);
    }

    // Starts the program with the arguments (argv[0] is its path) in the
    // folder; `variables` are set for this program alone, after those of
    // set_variable.
    pid_t start(const std::vector<std::string>& args,
                const std::map<std::string, std::optional<std::string>>& variables = {})
    {
        const std::string out = path(kOut), err = path(kErr);
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(dir().c_str()) != 0)
                _exit(126);
            using VARIABLES = std::map<std::string, std::optional<std::string>>;
            for (const VARIABLES* table : {static_cast<const VARIABLES*>(&variables_), &variables})
                for (const auto& [name, value] : *table) {
                    if (value)
                        setenv(name.c_str(), value->c_str(), 1);
                    else
                        unsetenv(name.c_str());
                }
            if (!input_.empty()) {
                const int in = open(input_.c_str(), O_RDONLY);
                if (in < 0 || dup2(in, 0) < 0)
                    _exit(126);
            }
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            if (file_size_limit != 0) {
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{file_size_limit, file_size_limit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::string prog = executable;
            std::vector<std::string> copy = args;
            std::vector<char*> argv{prog.data()};
            for (std::string& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
        if (child > 0)
            children_.insert(child);
        return child;
    }

    // True while the started program runs.
    bool running(pid_t child)
    {
        if (reaped_.count(child) != 0)
            return false;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == 0)
            return true;
        reaped_[child] = status;
        children_.erase(child);
        return false;
    }

    // Waits for a started program, at most `seconds` when given, and
    // collects its outputs; its exit code, kAbnormal or kTimedOut.
    int wait(pid_t child, int seconds = 0)
    {
        int status = 0;
        bool timed_out = false;
        if (child <= 0) {
            return kAbnormal;
        } else if (const auto done = reaped_.find(child); done != reaped_.end()) {
            status = done->second;
            reaped_.erase(done);
        } else if (seconds <= 0) {
            waitpid(child, &status, 0);
        } else {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (waitpid(child, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > end) {
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                    timed_out = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        children_.erase(child);
        out_ = file(kOut);
        err_ = file(kErr);
        std::filesystem::remove(path(kOut));
        std::filesystem::remove(path(kErr));
        if (timed_out)
            return kTimedOut;
        return WIFEXITED(status) ? WEXITSTATUS(status) : kAbnormal;
    }

    int run(const std::vector<std::string>& args,
            const std::map<std::string, std::optional<std::string>>& variables = {}, int seconds = 0)
    {
        return wait(start(args, variables), seconds);
    }

    // The outputs of the program collected last.
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    static constexpr const char* kOut = ".stdout";
    static constexpr const char* kErr = ".stderr";

    TempDir dir_;
    std::string input_;
    std::map<std::string, std::optional<std::string>> variables_;
    std::set<pid_t> children_;
    std::map<pid_t, int> reaped_; // status of children that running() saw end
    std::string out_, err_;
};

} // namespace test_common
