// The stop signals of the processor (see stop_signal.h).
#include "support/system/stop_signal.h"

#include <signal.h>

namespace {

volatile sig_atomic_t received = 0;
volatile sig_atomic_t waited_group = 0;

// Only async-signal-safe calls: the first signal is noted; the second kills
// the waited program's group and ends the process by the signal's default
// action.
void on_stop_signal(int signal_number)
{
    if (received == 0) {
        received = signal_number;
        return;
    }
    if (waited_group > 0)
        kill(-static_cast<pid_t>(waited_group), SIGKILL);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

} // namespace

void install_stop_signals()
{
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int stop_signal() { return received; }

void set_waited_group(int group) { waited_group = group; }
