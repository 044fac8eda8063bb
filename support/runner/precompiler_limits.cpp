// Runs of the C preprocessor within a time and an output-size limit (see
// precompiler_limits.h).
//
// The run is started without waiting; the processor then polls the child
// with growing pauses (1 to 20 ms), checking the clock and the size of the
// output file.  The child also gets the size limit as its RLIMIT_FSIZE, so
// that it cannot write much past it between two polls.
#include "support/runner/precompiler_limits.h"

#include "support/messages/message_names.h"
#include "support/runner/program_runner.h"
#include "support/runner/runner_messages.h"
#include "support/system/stop_signal.h"
#include "support/system/sysutil.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

uint64_t monotonic_now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t size_of(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

pid_t reap(pid_t pid, int* status, int options)
{
    pid_t r;
    do
        r = waitpid(pid, status, options);
    while (r < 0 && errno == EINTR);
    return r;
}

int32_t result_of(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

PRECOMPILER_LIMITS& precompiler_limits()
{
    static PRECOMPILER_LIMITS limits;
    return limits;
}

std::string precompiler_source_argument(const char* source)
{
    const std::string name = source != nullptr ? source : "";
    return !name.empty() && name[0] == '-' ? "./" + name : name;
}

int32_t run_precompiler_within_limits(PROGRAM_RUNNER& runner, const std::vector<std::string>& arguments,
                                      const std::string& output)
{
    const PRECOMPILER_LIMITS limits = precompiler_limits();
    if (runner.run(nullptr, arguments, 0) != 0)
        return -1;
    const pid_t pid = runner.take_process();
    if (pid <= 0)
        return -1;
    // A second stop signal ends the processor at once, with this group.
    set_waited_group(pid);
    struct WAITED_GROUP_END {
        ~WAITED_GROUP_END() { set_waited_group(0); }
    } waited_group_end;
    if (limits.output_bytes > 0) {
        const struct rlimit size = {static_cast<rlim_t>(limits.output_bytes),
                                    static_cast<rlim_t>(limits.output_bytes)};
        prlimit(pid, RLIMIT_FSIZE, &size, nullptr); // the polls below still watch the file
    }
    const uint64_t deadline = monotonic_now_ms() + uint64_t(limits.seconds) * 1000;
    uint32_t pause = 1;
    MESSAGE_NAME passed{nullptr};
    int status = 0;
    for (;;) {
        const pid_t r = reap(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0)
            return -1;
        if (limits.output_bytes > 0 && size_of(output) >= limits.output_bytes) {
            passed = msg::RPG_precompiling_output_limit;
            break;
        }
        const uint64_t now = monotonic_now_ms();
        if (limits.seconds > 0 && now >= deadline) {
            passed = msg::RPG_precompiling_time_limit;
            break;
        }
        sleep_ms(
            static_cast<uint32_t>(limits.seconds > 0 ? std::min<uint64_t>(pause, deadline - now) : pause));
        pause = std::min<uint32_t>(pause * 2, 20);
    }
    // A child that ended on its size limit has written up to it.
    if (passed == nullptr && limits.output_bytes > 0 && size_of(output) >= limits.output_bytes)
        passed = msg::RPG_precompiling_output_limit;
    if (passed == nullptr)
        return result_of(status);
    if (reap(pid, &status, WNOHANG) == 0) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        reap(pid, &status, 0);
    }
    const bool time = std::string(passed.text) == msg::RPG_precompiling_time_limit.text;
    const std::string figure = time ? std::to_string(limits.seconds) : std::to_string(limits.output_bytes);
    runner_report(runner.catalogue, passed, figure.c_str());
    return -2;
}
