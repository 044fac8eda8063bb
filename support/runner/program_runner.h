// Running outside programs and the C preprocessor.
//
// `PROGRAM_RUNNER` finds a program file, starts it with an argument vector
// (never through a shell, so no file name or option text can change what
// runs), optionally sends its standard streams to files, waits for it
// within a time-out and turns each failure into an `RPG_` message of the
// catalogue it was given. The started program leads a process group of its
// own: a time-out kills that whole group, the program and its children.
//
// Result codes of a run: the program's exit code; 128 + the signal number
// when a signal ended it; -1 when it could not be started; -2 when it was
// killed after its time-out; 0 when it was not waited for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

class MESSAGE_CATALOGUE;

class PROGRAM_RUNNER {
public:
    // The runner registers the RPG_ records into the catalogue when given one.
    explicit PROGRAM_RUNNER(const char* program = nullptr, MESSAGE_CATALOGUE* catalogue = nullptr);
    // Closes the linked files; a kept program runs on and is reaped when it
    // ends.
    ~PROGRAM_RUNNER();
    PROGRAM_RUNNER(const PROGRAM_RUNNER&) = delete;
    PROGRAM_RUNNER& operator=(const PROGRAM_RUNNER&) = delete;

    // Copy the text (at most 259 characters); null gives the empty text.
    void set_program(const char* program);
    void set_working_folder(const char* folder);

    // Links a file as standard output and error (output true, created anew)
    // or as standard input (must exist); 5 attempts, 1000 ms apart. False
    // after RPG_file_already_linked or RPG_error_in_create_file.
    bool link_file(const char* file_name, bool output);
    // Closes the linked file of that side; false when closing failed, true
    // when none was linked.
    bool unlink_file(bool output);

    // Runs the program (a text given here replaces the runner's) with the
    // arguments. The text form splits its words as a command line does:
    // blanks separate, double quotes group, \" is a quote; no shell sees it.
    // A time-out above -2 replaces timeout_ms (-1 no limit, 0 no wait, else
    // milliseconds).
    int32_t run(const char* program, const char* arguments, int32_t timeout);
    int32_t run(const char* program, const std::vector<std::string>& arguments, int32_t timeout);

    // Kills a kept process (and its group) and forgets it; null on success,
    // otherwise the system's error text.
    const char* terminate();
    // The kept process (not waited for), which the runner forgets; -1 none.
    pid_t take_process();

    char working_folder[260] = {};
    char program[260] = {};
    int32_t timeout_ms = -1;
    bool show_window = false; // no windows on this platform; kept for callers
    bool inherit_console = false;
    pid_t process = -1;
    int output_file = -1;
    int input_file = -1;
    MESSAGE_CATALOGUE* catalogue = nullptr;

private:
    std::string find_program() const;
    int32_t start_and_wait(const std::vector<std::string>& arguments, const std::string& command_line);
};

// Splits an argument text into words (see PROGRAM_RUNNER::run).
std::vector<std::string> split_arguments(const char* text);

// One run of a program: output (when named) receives its standard output
// and error; -2 as time-out keeps the default, no limit.
int32_t run_program(MESSAGE_CATALOGUE* catalogue, const char* program, const char* arguments,
                    const char* output_file, int32_t timeout);
int32_t run_program(MESSAGE_CATALOGUE* catalogue, const char* program,
                    const std::vector<std::string>& arguments, const char* output_file, int32_t timeout);

// Absolute path of the system C preprocessor ("" when none is installed).
const char* preprocessor_path();

// Runs the C preprocessor (cpp -traditional-cpp -undef -nostdinc, the
// option words, the source, "-o" the file "cpp.tmp", "-I ./") with its
// messages in "cpp_out.tmp", both in the private temporary folder, and puts
// the preprocessed text under the destination name (which may be the
// source). True when the destination holds the preprocessed text; false
// after RPG_error_in_precompiling (cpp_out.tmp is then left for the user)
// or RPG_error_in_renaming_file, and, without a message, when the source
// does not exist.
// The text form splits the options into words (see split_arguments); a
// caller that builds options from outside texts (constant values of a
// request) passes the words themselves, so that no value can become an
// option of its own.
bool precompile_file(MESSAGE_CATALOGUE* catalogue, const char* source, const char* destination,
                     const char* options);
bool precompile_file(MESSAGE_CATALOGUE* catalogue, const char* source, const char* destination,
                     const std::vector<std::string>& options);
