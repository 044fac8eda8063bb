// Test helper: runs the built mevrun in a fresh temporary folder and collects
// its exit code, console output and the files it left.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class ProgramRunner {
public:
    // Runs the built mevrun, or another program of the build given by its path.
    static std::string defaultProgram() { return TLM_BINARY_DIR "/simrun/mevrun"; }
    explicit ProgramRunner(std::string program = defaultProgram()) : program_(std::move(program))
    {
        char pattern[] = "/tmp/mevrunXXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~ProgramRunner() { std::filesystem::remove_all(dir_); }
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    const std::string& program() const { return program_; }
    // Files written by the programs started from now on are limited to this
    // many bytes (0: no limit).
    size_t fileSizeLimit = 0;
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    std::string file(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // Runs mevrun with the arguments (argv[0] is the program path); returns the
    // exit code (-1 when it did not exit normally).
    int run(const std::vector<std::string>& args, const char* modelName = nullptr)
    {
        return wait(start(args, modelName));
    }
    // Starts mevrun as run() does without waiting for it; wait() collects it.
    pid_t start(const std::vector<std::string>& args, const char* modelName = nullptr)
    {
        std::string outPath = dir_ + "/.stdout", errPath = dir_ + "/.stderr";
        pid_t child = fork();
        if (child == 0) {
            if (chdir(dir_.c_str()) != 0)
                _exit(126);
            if (modelName != nullptr)
                setenv("MEV_TEST_MODEL", modelName, 1);
            if (!input_.empty()) {
                const int in = open(input_.c_str(), O_RDONLY);
                if (in < 0 || dup2(in, 0) < 0)
                    _exit(126);
            }
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            if (fileSizeLimit != 0) {
                signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead, as on a full disk
                rlimit limit{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char*> argv;
            std::string prog = program();
            argv.push_back(prog.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
        return child;
    }
    // True while the started program runs.
    static bool running(pid_t child)
    {
        int status = 0;
        return waitpid(child, &status, WNOHANG) == 0 ? true : (reaped_[child] = status, false);
    }
    int wait(pid_t child)
    {
        int status = 0;
        auto done = reaped_.find(child);
        if (done != reaped_.end()) {
            status = done->second;
            reaped_.erase(done);
        } else {
            waitpid(child, &status, 0);
        }
        std::string outPath = dir_ + "/.stdout", errPath = dir_ + "/.stderr";
        out_ = file(".stdout");
        err_ = file(".stderr");
        std::filesystem::remove(outPath);
        std::filesystem::remove(errPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Standard input of the programs started from now on: a file of the
    // folder ("" inherits the test's own).
    void setInput(const std::string& name) { input_ = name.empty() ? "" : path(name); }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    std::string program_;
    std::string dir_;
    std::string out_, err_;
    std::string input_;
    static inline std::map<pid_t, int> reaped_; // status of children running() saw end
};
