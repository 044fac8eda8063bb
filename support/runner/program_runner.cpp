// Running outside programs and the C preprocessor (see program_runner.h).
//
// Programs are started with posix_spawn in a process group of their own,
// with an argument vector and the processor's environment. Waiting with a
// limit polls the child with growing pauses (1 to 20 ms) until it ends or
// the limit passes; then the whole group is killed and the child reaped.
#include "support/runner/program_runner.h"

#include "support/messages/message_names.h"
#include "support/runner/precompiler_limits.h"
#include "support/runner/runner_messages.h"
#include "support/system/stop_signal.h"
#include "support/system/sysutil.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts outside programs, reports how they ended, and uses this to preprocess a source file into
// a destination. Files are linked first, because both run forms lead to start_and_wait, which
// wires the open descriptors into the child as it starts. A run with timeout 0 returns at once and
// keeps the child in process, until terminate, take_process, a later kept run or the destructor
// takes it from there. precompile_file relies on this: its limited run starts the child unwaited,
// takes it over and watches it. Only then is the result moved to its destination.
extern char** environ;

namespace {

void copy_text(char* out, size_t size, const char* text)
{
    if (text == nullptr)
        text = "";
    // Longer text is cut to size - 1 bytes, which leaves room for the terminator; size must be at
    // least 1.
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = '\0';
}

// The command line as a user would type it, for messages only.
std::string command_text(const char* program, const std::vector<std::string>& arguments)
{
    std::string line = "\"";
    line += program;
    line += "\"";
    for (const std::string& a : arguments) {
        line += ' ';
        // An empty argument is quoted so that it stays visible. The argument say "hi" is shown as
        // "say \"hi\"".
        bool quote = a.empty() || a.find_first_of(" \t\"") != std::string::npos;
        if (quote)
            line += '"';
        for (char c : a) {
            if (c == '"')
                line += '\\';
            line += c;
        }
        if (quote)
            line += '"';
    }
    return line;
}

uint64_t monotonic_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

int32_t exit_code_of(int status)
{
    // An exit with 3 gives 3, and an end by SIGKILL (9) gives 137. A program that itself exits
    // with 137 looks the same to the caller.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void kill_group(pid_t pid)
{
    // A negative pid addresses the whole group, so the child's own children die too; the second
    // call reaches the child even if the group call fails. The child must not have been reaped
    // yet, or its number could belong to another process.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
}

pid_t wait_child(pid_t pid, int* status, int options)
{
    // A signal handled during the wait must not pass for a failure, so EINTR starts it again. With
    // WNOHANG the result 0 means that the child still runs.
    pid_t r;
    do
        r = waitpid(pid, status, options);
    while (r < 0 && errno == EINTR);
    return r;
}

// Lets a kept program run on without leaving a zombie: reaps it now when it
// has ended, otherwise on a thread of its own when it ends.
void release_child(pid_t pid)
{
    int status;
    // The test for pid <= 0 comes first because waitpid reads 0 and -1 as "any child" of a group
    // or of the processor, and would take another child's status. A nonzero result means that
    // nothing is left to wait for.
    if (pid <= 0 || wait_child(pid, &status, WNOHANG) != 0)
        return;
    try {
        std::thread([pid] {
            int end;
            wait_child(pid, &end, 0);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the child stays to be reaped when the processor ends.
    }
}

} // namespace

std::vector<std::string> split_arguments(const char* text)
{
    // Splits at blanks outside quotes: -DA="x y" b gives the two words -DA=x y and b. A quoted
    // empty text gives an empty word, and an unclosed quote runs to the end of the text. Null
    // gives no words.
    std::vector<std::string> words;
    if (text == nullptr)
        return words;
    const char* p = text;
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (*p == '\0')
            break;
        std::string word;
        bool quoted = false;
        for (; *p != '\0'; ++p) {
            if (!quoted && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                break;
            if (*p == '\\') {
                // Backslashes are special only in front of a quote, so C:\dir keeps its backslash.
                // There each pair gives one backslash, and an odd one left over makes the quote
                // literal: \\\" gives \", while \\" gives one backslash and opens or closes a
                // quoted part.
                size_t count = 0;
                while (p[count] == '\\')
                    ++count;
                if (p[count] == '"') {
                    word.append(count / 2, '\\');
                    if (count % 2 == 1)
                        word += '"';
                    else
                        quoted = !quoted;
                    // This leaves p on the quote, and the other branch leaves it on the last
                    // backslash; the loop's own step then moves past it.
                    p += count;
                } else {
                    word.append(count, '\\');
                    p += count - 1;
                }
            } else if (*p == '"') {
                quoted = !quoted;
            } else {
                word += *p;
            }
        }
        words.push_back(word);
    }
    return words;
}

PROGRAM_RUNNER::PROGRAM_RUNNER(const char* program_text, MESSAGE_CATALOGUE* messages) : catalogue(messages)
{
    set_program(program_text);
    if (catalogue != nullptr)
        register_runner_messages(catalogue);
}

PROGRAM_RUNNER::~PROGRAM_RUNNER()
{
    // The files are closed, but a kept program is released, not killed: it outlives the runner
    // unless terminate was called before.
    unlink_file(true);
    unlink_file(false);
    release_child(process);
}

void PROGRAM_RUNNER::set_program(const char* text) { copy_text(program, sizeof program, text); }

void PROGRAM_RUNNER::set_working_folder(const char* folder)
{
    copy_text(working_folder, sizeof working_folder, folder);
}

bool PROGRAM_RUNNER::link_file(const char* file_name, bool output)
{
    int& slot = output ? output_file : input_file;
    // A linked file is not replaced silently; unlink_file must free the slot first.
    if (slot >= 0) {
        runner_report(catalogue, msg::RPG_file_already_linked, output ? "out" : "in");
        return false;
    }
    // A file that cannot be opened is tried five times with a second between tries, so a failure
    // takes about four seconds to come back. A null or empty name takes the same path as ENOENT.
    const int attempts = 5;
    int fd = -1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // Close-on-exec keeps this descriptor itself out of started programs; they get only the
        // copies made on their standard streams.
        if (file_name != nullptr && file_name[0] != '\0')
            fd = output ? open(file_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                        : open(file_name, O_RDONLY | O_CLOEXEC);
        else
            errno = ENOENT;
        if (fd >= 0)
            break;
        if (attempt < attempts) {
            int err = errno;
            sleep_ms(1000);
            errno = err;
        }
    }
    if (fd < 0) {
        runner_report(catalogue, msg::RPG_error_in_create_file, file_name ? file_name : "", error_text(0));
        return false;
    }
    slot = fd;
    return true;
}

bool PROGRAM_RUNNER::unlink_file(bool output)
{
    int& slot = output ? output_file : input_file;
    if (slot < 0)
        return true;
    bool ok = close(slot) == 0;
    // The slot is cleared even when close fails, so that the same number is not closed twice after
    // it may have been reused. A running child has its own copy and is not affected.
    slot = -1;
    return ok;
}

std::string PROGRAM_RUNNER::find_program() const
{
    std::string text = program;
    if (text.empty())
        return text;
    // A name that starts with a dot or slash, or has a colon as its second character, is used as
    // it stands, without a search or a test that it exists.
    if (text[0] == '.' || text[0] == '/' || (text.size() > 1 && text[1] == ':'))
        return text;
    // The processor's own folder goes before PATH, so a program installed there wins over one of
    // the same name elsewhere.
    std::string folder = program_folder();
    std::string candidate = folder;
    if (!candidate.empty() && candidate.back() != '/')
        candidate += '/';
    candidate += text;
    if (file_exists(candidate.c_str()))
        return candidate;
    const char* path = getenv("PATH");
    if (path == nullptr || path[0] == '\0')
        return candidate;
    // Entries are separated by ';' (as the server writes them) or ':'.
    std::string entries = path;
    size_t start = 0;
    // The bound includes the size so that an empty last entry is seen too. An empty entry gives
    // the bare name, which is looked up in the current folder.
    while (start <= entries.size()) {
        size_t end = entries.find_first_of(";:", start);
        if (end == std::string::npos)
            end = entries.size();
        std::string entry = entries.substr(start, end - start);
        std::string c = entry;
        if (!c.empty() && c.back() != '/' && c.back() != '\\')
            c += '/';
        c += text;
        // Paths that are too long are passed over. When no file is found, the last candidate is
        // returned all the same, and the start then fails with the system's own error for it.
        if (c.size() <= TLM_PATH_MAX) {
            candidate = c;
            if (file_exists(candidate.c_str()))
                return candidate;
        }
        start = end + 1;
    }
    return candidate;
}

int32_t PROGRAM_RUNNER::run(const char* program_text, const char* arguments, int32_t timeout)
{
    if (program_text != nullptr)
        set_program(program_text);
    // Values of -2 and below keep the timeout already set in the runner. -1 waits without limit, 0
    // does not wait, and a positive value is a limit in milliseconds.
    if (timeout > -2)
        timeout_ms = timeout;
    RUNNER_CONTEXT context(catalogue, program);
    std::string line = std::string("\"") + program + "\" " + (arguments ? arguments : "");
    return start_and_wait(split_arguments(arguments), line);
}

int32_t PROGRAM_RUNNER::run(const char* program_text, const std::vector<std::string>& arguments,
                            int32_t timeout)
{
    if (program_text != nullptr)
        set_program(program_text);
    if (timeout > -2)
        timeout_ms = timeout;
    RUNNER_CONTEXT context(catalogue, program);
    // The arguments go to the child unsplit, so one with blanks stays a single word; the quoted
    // text serves only for the error report.
    return start_and_wait(arguments, command_text(program, arguments));
}

int32_t PROGRAM_RUNNER::start_and_wait(const std::vector<std::string>& arguments,
                                       const std::string& command_line)
{
    std::string path = find_program();

    std::vector<char*> argv;
    // The child sees the name as it was given, not the path found. The vector only borrows the
    // strings, so they must stay unchanged until posix_spawn returns.
    argv.push_back(program);
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group numbered like the child's pid, which is what makes the later
    // kill(-pid) reach the child and its descendants.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    // Ignored signals and the signal mask survive an exec. Without this reset a program could
    // start deaf to SIGTERM or SIGPIPE because the processor ignores or blocks them.
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // A stream without its file reads or writes nothing unless the console
    // is inherited.
    bool linked = output_file >= 0 || input_file >= 0;
    // With neither file linked, the child simply inherits all three standard streams.
    if (linked) {
        if (output_file >= 0) {
            // Both output streams are copies of one descriptor and share its file position, so
            // normal and error output follow each other instead of overwriting.
            posix_spawn_file_actions_adddup2(&actions, output_file, 1);
            posix_spawn_file_actions_adddup2(&actions, output_file, 2);
        } else if (!inherit_console) {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (input_file >= 0)
            posix_spawn_file_actions_adddup2(&actions, input_file, 0);
        else if (!inherit_console)
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    // Only the child changes folder, before the program is loaded; a relative program path is
    // therefore resolved from the working folder.
    if (working_folder[0] != '\0')
        posix_spawn_file_actions_addchdir_np(&actions, working_folder);

    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, so err is what gets reported.
    // An empty path, as when no preprocessor was found, fails without a call.
    int err =
        path.empty() ? ENOENT : posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (err != 0) {
        runner_report(catalogue, msg::RPG_system_error, command_line.c_str(),
                      error_text(static_cast<uint32_t>(err)));
        return -1;
    }

    if (timeout_ms == 0) {
        release_child(process); // a program kept by an earlier run
        process = pid;
        return 0;
    }
    int status = 0;
    if (timeout_ms < 0) {
        // The program's group ends with the processor when it is stopped at once.
        set_waited_group(pid);
        const pid_t waited = wait_child(pid, &status, 0);
        set_waited_group(0);
        if (waited != pid)
            return -1;
        return exit_code_of(status);
    }
    set_waited_group(pid);
    // The destructor clears the waited group on every way out of the polling below.
    struct WAITED_GROUP_END {
        ~WAITED_GROUP_END() { set_waited_group(0); }
    } waited_group_end;
    uint64_t deadline = monotonic_ms() + static_cast<uint64_t>(timeout_ms);
    uint32_t pause = 1;
    while (true) {
        // The child is asked before the clock is read, so a program that ended during the last
        // pause still returns its own code.
        pid_t r = wait_child(pid, &status, WNOHANG);
        if (r == pid)
            return exit_code_of(status);
        if (r < 0)
            return -1;
        uint64_t now = monotonic_ms();
        if (now >= deadline)
            break;
        // The test above keeps deadline - now above zero. With a limit of 50 ms the pauses are 1,
        // 2, 4, 8 and 16, then 19 instead of 20, because only 19 ms remain.
        sleep_ms(static_cast<uint32_t>(std::min<uint64_t>(pause, deadline - now)));
        pause = std::min<uint32_t>(pause * 2, 20);
    }
    runner_report(catalogue, msg::RPG_error_waiting_too_long);
    kill_group(pid);
    // The killed child still has to be reaped, or it would stay as a zombie.
    wait_child(pid, &status, 0);
    return -2;
}

const char* PROGRAM_RUNNER::terminate()
{
    if (process <= 0)
        return nullptr;
    pid_t pid = process;
    // Cleared before the kill, so that neither a second call nor the destructor acts on the same
    // pid. A null result means success or that nothing was kept; otherwise it is the error text.
    process = -1;
    if (kill(-pid, SIGKILL) != 0 && kill(pid, SIGKILL) != 0)
        return error_text(0);
    int status;
    wait_child(pid, &status, 0);
    return nullptr;
}

pid_t PROGRAM_RUNNER::take_process()
{
    // Hands the child over: the caller must now reap it, as neither the destructor nor terminate
    // knows it any more. The result is not positive when none was kept.
    pid_t pid = process;
    process = -1;
    return pid;
}

int32_t run_program(MESSAGE_CATALOGUE* catalogue, const char* program, const char* arguments,
                    const char* output_file, int32_t timeout)
{
    // The runner lives only for this call. With timeout 0 the program therefore runs on, released
    // by the destructor, and can no longer be terminated from here.
    PROGRAM_RUNNER runner(program, catalogue);
    if (output_file != nullptr)
        runner.link_file(output_file, true);
    return runner.run(nullptr, arguments, timeout);
}

int32_t run_program(MESSAGE_CATALOGUE* catalogue, const char* program,
                    const std::vector<std::string>& arguments, const char* output_file, int32_t timeout)
{
    PROGRAM_RUNNER runner(program, catalogue);
    if (output_file != nullptr)
        runner.link_file(output_file, true);
    return runner.run(nullptr, arguments, timeout);
}

const char* preprocessor_path()
{
    static std::string path;
    // Only a hit is remembered; while none is found, each call searches again and returns an empty
    // text.
    if (path.empty()) {
        for (const char* candidate : {"/usr/bin/cpp", "/bin/cpp", "/usr/local/bin/cpp"}) {
            if (access(candidate, X_OK) == 0) {
                path = candidate;
                break;
            }
        }
    }
    return path.c_str();
}

namespace {

off_t file_size(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 ? st.st_size : -1;
}

// Copies from into to (truncated); false when either file fails.
bool copy_file(const char* from, const char* to, bool with_content)
{
    int out = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    int in = open(from, O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0;
    // Without content the destination is just left empty.
    if (ok && with_content) {
        char buffer[8192];
        ssize_t n;
        while (ok && (n = read(in, buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            // A write may take fewer bytes than asked: if 5000 of 8192 are written, the next round
            // sends the remaining 3192 from offset 5000.
            for (ssize_t done = 0; done < n;) {
                ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    ok = false;
                    break;
                }
                done += w;
            }
        }
    }
    if (in >= 0)
        close(in);
    // Some file systems report a failed write only at close, so its result counts as well.
    if (close(out) != 0)
        ok = false;
    return ok;
}

} // namespace

bool precompile_file(MESSAGE_CATALOGUE* catalogue, const char* source, const char* destination,
                     const char* options)
{
    return precompile_file(catalogue, source, destination, split_arguments(options));
}

bool precompile_file(MESSAGE_CATALOGUE* catalogue, const char* source, const char* destination,
                     const std::vector<std::string>& options)
{
    char short_source[TLM_PATH_MAX + 1];
    if (source == nullptr || destination == nullptr || short_path_name(source, short_source) == 0)
        return false;

    PROGRAM_RUNNER runner(preprocessor_path(), catalogue);
    std::string folder = temp_folder();
    // The names are joined without a separator, so the folder text has to end with one.
    std::string cpp_tmp = folder + "cpp.tmp";
    std::string cpp_out = folder + "cpp_out.tmp";
    if (folder.empty()) {
        runner_report(catalogue, msg::RPG_error_in_create_file, "cpp.tmp", error_text(0));
        return false;
    }
    unlink(cpp_tmp.c_str()); // a stale result must not pass for a new one

    std::vector<std::string> arguments = {"-traditional-cpp", "-undef", "-nostdinc"};
    // The caller's options follow the fixed ones and precede the source. With -DX=1 the command is
    // cpp -traditional-cpp -undef -nostdinc -DX=1, then the source, -o, the result file and -I ./.
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {precompiler_source_argument(short_source), "-o", cpp_tmp, "-I", "./"});

    // Takes what the preprocessor prints, its error messages above all. The file is kept after a
    // failure, because the report names it, and removed after a success.
    runner.link_file(cpp_out.c_str(), true);
    int32_t result = run_precompiler_within_limits(runner, arguments, cpp_tmp);

    off_t produced = file_size(cpp_tmp.c_str());
    // An empty result is accepted only for an empty source; a source whose size cannot be read
    // counts as not empty.
    bool failed = result != 0 || produced < 0 || (produced == 0 && file_size(short_source) != 0);
    if (failed) {
        runner_report(catalogue, msg::RPG_error_in_precompiling, cpp_out.c_str());
        runner.unlink_file(true);
        return false;
    }
    runner.unlink_file(true);
    unlink(cpp_out.c_str());

    // When the caller asked for the temporary file itself, the work is done; going on would delete
    // the result as the old destination.
    if (cpp_tmp == destination)
        return true;

    struct stat st;
    bool exists = stat(destination, &st) == 0;
    if (exists && file_is_read_write(destination)) {
        // Up to eleven tries, 100 ms apart, give a passing obstacle time to clear; a file already
        // gone counts as removed.
        for (int attempt = 0; attempt <= 10; ++attempt) {
            if (unlink(destination) == 0 || errno == ENOENT)
                break;
            sleep_ms(100);
        }
        // Asked again because the removal may have failed, and rename would replace a file that is
        // still there.
        exists = stat(destination, &st) == 0;
    }
    // A destination that its mode bits protect is never replaced.
    if (!exists && rename(cpp_tmp.c_str(), destination) == 0)
        return true;
    if (exists && !file_is_read_write(destination)) {
        runner_report(catalogue, msg::RPG_error_in_renaming_file, cpp_tmp.c_str(), destination);
        return false;
    }
    // Reached when rename fails, as it does between two file systems, or when a writable
    // destination could not be removed and is overwritten in place. The temporary file stays until
    // the next run deletes it.
    if (!copy_file(cpp_tmp.c_str(), destination, produced > 0)) {
        runner_report(catalogue, msg::RPG_error_in_renaming_file, cpp_tmp.c_str(), destination);
        return false;
    }
    return true;
}
