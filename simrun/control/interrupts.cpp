/*
 * Splits the handling of SIGINT and SIGTERM between handlers that only store into lock-free
 * atomics and a main flow that reads them at its own polling points. Presses travel from
 * interruptHandler through pendingPresses and doublePress to interruptPrompt, which reports or
 * opens the command prompt; an end travels through pendingEnd to serveFatalSignal, which closes
 * the run and exits. SIGINT itself moves between the counting and the fatal handler as the prompt
 * opens and the run later continues. installSignalHandlers must come first, because the binding
 * state kept here assumes its starting arrangement.
 */
#include "simrun/control/interrupts.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "simrun/control/error_statistics.h"
#include "simrun/control/run_control.h"
#include "simrun/messages/message_catalogue.h"
#include "simrun/model_interface.h"
#include "simrun/model_routines.h"

namespace {

// Written by the handlers, read and cleared by the main flow.
std::atomic<int> pendingPresses{0};
// Needs no clearing after a prompt: the prompt is reached only with a press pending, and each
// press after the first computes this again.
std::atomic<bool> doublePress{false};
std::atomic<bool> pressSeen{false};
std::atomic<double> lastPress{0.0};
std::atomic<int> pendingEnd{0}; // the signal of a pending orderly end, 0 none
RunInterruptHooks runHooks;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the handlers need lock-free atomics");

// SIGINT is bound to fatalSignalHandler (during and after a prompt).
bool sigintFatal = false;

// The monotonic clock keeps the two-second window independent of changes to the wall clock, and
// clock_gettime may be called from a signal handler.
double secondsNow()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// restart: system calls interrupted by the signal resume (everywhere but the
// prompt's read, which must return to serve the signal).
void install(int signal, void (*handler)(int), bool restart)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    // Nothing extra is blocked, so SIGTERM can arrive inside the SIGINT handler; the shared state
    // is atomic for that reason as well.
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart ? SA_RESTART : 0;
    sigaction(signal, &action, nullptr);
}

void bindSigint(bool fatal)
{
    // sigintFatal has to mirror the real binding, or this shortcut would leave the wrong handler
    // in place.
    if (fatal == sigintFatal)
        return;
    install(SIGINT, fatal ? fatalSignalHandler : interruptHandler, true);
    sigintFatal = fatal;
}

// The immediate end from inside a handler: only async-signal-safe calls.
void writeAll(const char* file, const char* text)
{
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const size_t n = std::strlen(text);
    size_t done = 0;
    // write may store only part of the text or be interrupted, so the loop goes on from the bytes
    // already written and gives up on any other error.
    while (done < n) {
        const ssize_t w = write(fd, text + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += static_cast<size_t>(w);
    }
    close(fd);
}

// Repeats the outcome of writeFinalStatus(0) without stdio or allocation, as a handler may have
// interrupted either. _exit also skips the exit handlers and the flushing of streams.
[[noreturn]] void endAtOnce()
{
    unlink("success");
    writeAll("failure", "Failed\n\n");
    writeAll("status", "Failed\n\n");
    _exit(2);
}

void printPromptHelp(bool fromSolver)
{
    printMessage(msgPlain, fromSolver
                               ? "Enter command: continue(c), quit(q), stop non-linear with diagnostics(s),\n"
                               : "Enter command: continue(c), quit(q),\n");
    printMessage(msgPlain, " log event(le), log norm(ln), log singular(ls)=log & allow singular systems\n");
    printMessage(msgPlain, " log iterationsnonlinear(li), log debugnonlinear(ld), log resultnonlinear(lr)\n");
    printMessage(msgPlain, "Logging command syntax: log event true, log norm false, and log norm reset\n");
}

// A logging command after its 'l'.
void loggingCommand(const char* text)
{
    // Accepts both the short and the long form: "le 1" arrives as "e 1", and "log event true" as
    // "og event true", which loses "og" and the blank. Either way the switch sees the 'e', and
    // setLogFlag skips the rest of the word.
    if (text[0] == 'o')
        text += text[1] == 'g' ? 2 : 1;
    while (*text == ' ')
        ++text;
    int32_t* info = getModelInfoRecord();
    if (info == nullptr)
        return;
    int32_t* flags = &info[miDiagnosticFlags - 1];
    switch (*text) {
    case 'e':
        setLogFlag(text, flags, mdEventStatus, "Write event status");
        break;
    case 'r':
        setLogFlag(text, flags, mdNonlinearResults, "Write results of solving nonlinear systems");
        break;
    case 'i':
        setLogFlag(text, flags, mdNonlinearIterations, "Write non linear iterations");
        break;
    case 'd':
        setLogFlag(text, flags, mdNonlinearDebug, "Write debug information for nonlinear");
        break;
    case 's':
        // This switch is bit 1 of a different word of the record, not one of the diagnostic flags.
        setLogFlag(text, &info[miSecondFlags - 1], 1, "Allow inconsistent singular systems");
        break;
    case 'n':
        // A reset zeroes the counters but leaves the recording switched on or off as it was.
        if (setLogFlag(text, flags, mdErrorStatistics, "Write dominating component in norm") == 1)
            resetErrorStatistics();
        break;
    default:
        printMessage(msgPlain,
                     "Logging command: log event(le), log norm(ln), log singular(ls)=log and continue "
                     "for singular systems\n");
        printMessage(msgPlain,
                     " log iterationsnonlinear(li), log debugnonlinear(ld), log resultnonlinear(lr)\n");
        printMessage(msgPlain, "How to use: log event true, log norm false, and log norm reset\n");
        break;
    }
}

// One line of at most 99 characters from standard input; false at the end
// of the input.  A signal interrupts the read: a pending end is served.
bool readCommand(char* line, int size)
{
    // Without restart a signal makes fgets return, so the pending end is served at once instead of
    // after the next typed line.
    install(SIGINT, fatalSignalHandler, false);
    install(SIGTERM, fatalSignalHandler, false);
    std::fflush(nullptr);
    char* got = nullptr;
    for (;;) {
        // Cleared so that a leftover EINTR is not taken for an interrupted read; at the end of the
        // input errno stays 0 and the loop ends.
        errno = 0;
        got = std::fgets(line, size, stdin);
        // Does not return when an end is pending, so the test below sees only finished reads and
        // interruptions by other signals.
        serveFatalSignal();
        if (got != nullptr || errno != EINTR)
            break;
        // The interrupted read leaves the stream's error flag set; it is cleared before reading
        // again.
        std::clearerr(stdin);
    }
    install(SIGINT, fatalSignalHandler, true);
    install(SIGTERM, fatalSignalHandler, true);
    return got != nullptr;
}

} // namespace

void installSignalHandlers()
{
    // The state is cleared before the handlers are installed, so a press arriving right after
    // installation is kept.
    pendingPresses = 0;
    doublePress = false;
    pressSeen = false;
    lastPress = 0.0;
    pendingEnd = 0;
    install(SIGINT, interruptHandler, true);
    install(SIGTERM, fatalSignalHandler, true);
    sigintFatal = false;
}

void setRunInterruptHooks(const RunInterruptHooks& hooks) { runHooks = hooks; }

extern "C" void interruptHandler(int)
{
    const double now = secondsNow();
    // The first press has no predecessor to be measured against. After that, presses at 10.0 and
    // 11.5 seconds count as double (11.5 < 12.0), while 10.0 and 12.5 do not.
    if (pressSeen.load())
        doublePress = now < lastPress.load() + 2.0;
    else
        pressSeen = true;
    lastPress = now;
    const int presses = pendingPresses.load() + 1;
    // The cap keeps the counter from overflowing when the main flow does not poll for a long time.
    pendingPresses = presses < 1000 ? presses : 1000;
    // The fifth pending press marks the end; a sixth finds it already marked and so ends the
    // process at once.
    if (presses > 4)
        fatalSignalHandler(SIGINT);
}

extern "C" void fatalSignalHandler(int signal)
{
    int expected = 0;
    // The exchange succeeds only from 0, so the first signal is the one later reported, even if
    // two handlers overlap.
    if (!pendingEnd.compare_exchange_strong(expected, signal))
        endAtOnce();
}

void serveFatalSignal()
{
    const int signal = pendingEnd.load();
    if (signal != 0)
        fatalSignalEnd(signal);
}

void fatalSignalEnd(int signal)
{
    printMessage(msgPlain, "\n");
    // The hook runs while the log is still open; closeLog follows only after the final text has
    // been printed.
    if (runHooks.closeRun != nullptr)
        runHooks.closeRun();
    const char* name = signal == SIGINT    ? " (= SIGINT; <CTRL> C).\n"
                       : signal == SIGTERM ? " (= SIGTERM; kill <process-ID>).\n"
                                           : ".\n";
    const int n = snprintf(globalMessageBuffer, sizeof globalMessageBuffer,
                           "\n%s terminated since signal %d raised%s", getProgramName(), signal, name);
    printMessage(msgPlain, n > 0 ? globalMessageBuffer : "\nmevrun terminated since a signal was raised.\n");
    closeLog(2);
    writeFinalStatus(0);
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output
    // has to be flushed here.
    std::fflush(nullptr);
    std::_Exit(2);
}

extern "C" int32_t interruptPrompt(const int32_t* evaluations, const int32_t* n, const double* x,
                                   const char* const* names)
{
    // Comes before the console test, so a termination signal is honoured even when console
    // interrupts are switched off.
    serveFatalSignal();
    RuntimeContext& c = *getRuntimeContext();
    if (c.consoleInterrupts == 0)
        return 0;
    if (pendingPresses.load() == 0) {
        // Returns SIGINT to press counting after a prompt that was left with continue; until then
        // one press would end the run.
        bindSigint(false);
        return 0;
    }
    // Two presses more than two seconds apart also open the prompt when both fell between two
    // polls, for example at 10 and 15 seconds during one long evaluation.
    if (!doublePress.load() && pendingPresses.load() > 1)
        doublePress = true;
    // From here the five-press limit counts afresh.
    pendingPresses = 0;
    printMessage(msgPlain, "\n\n");
    const bool fromSolver = evaluations != nullptr && *evaluations >= 0;
    if (fromSolver) {
        printMessageF(msgPlain, "In non-linear solver after %d function evaluations:\n", *evaluations);
        if (n != nullptr && *n > 0 && x != nullptr)
            callPrintNamedValues(*n, x, names);
    }
    if (runHooks.printStatus != nullptr)
        runHooks.printStatus(3);
    if (!doublePress.load()) {
        printMessage(msgPlain, "Press CTRL-C twice to interrupt mevrun.exe\n\n");
        bindSigint(false);
        return 0;
    }
    bindSigint(true);
    for (;;) {
        printPromptHelp(fromSolver);
        char line[100];
        // The end of the input is treated as quit; otherwise the loop would print the help
        // forever.
        if (!readCommand(line, sizeof line))
            fatalSignalEnd(SIGINT);
        // Only the first character decides, so "c" and "continue" are the same, and an empty or
        // unknown line shows the help again.
        switch (line[0]) {
        case 'c':
            return 0;
        case 'q':
            fatalSignalEnd(SIGINT);
        case 's':
            // Only the nonlinear solver is given the 1; at a prompt from a model evaluation, 's'
            // ends the run as 'q' does.
            if (fromSolver)
                return 1;
            fatalSignalEnd(SIGINT);
        case 'l':
            loggingCommand(line + 1);
            break;
        default:
            break;
        }
    }
}

extern "C" int32_t pollInterruptPrompt(const int32_t* evaluations, const int32_t* n, const double* x,
                                       const char* const* names)
{
    // With nothing pending this also skips the rebinding of SIGINT in interruptPrompt, which takes
    // a direct call.
    if (pendingPresses.load() == 0 && pendingEnd.load() == 0)
        return 0;
    return interruptPrompt(evaluations, n, x, names);
}

// For "event = true" the letters, then the blanks and '=' are skipped, and the 't' sets the bit.
// Without a recognised value the bit stays as it is and its current state is printed, so "le"
// alone works as a query.
int32_t setLogFlag(const char* text, int32_t* word, int32_t bit, const char* label)
{
    while (isalphaC(static_cast<unsigned char>(*text)))
        ++text;
    while (*text == ' ' || *text == '=')
        ++text;
    switch (*text) {
    case '0':
    case 'f':
        *word &= ~bit;
        break;
    case '1':
    case 't':
        *word |= bit;
        break;
    case 'r':
        printMessageF(msgPlain, "%s was reset\n", label);
        return 1;
    default:
        break;
    }
    printMessageF(msgPlain, "%s = %s", label, (*word & bit) != 0 ? " true\n" : "false\n");
    return 0;
}

bool terminationRequested() { return pendingEnd.load() != 0; }
bool interruptRequested() { return pendingPresses.load() != 0; }
// Drops the count but not the time of the last press, so a new press within two seconds of it is
// still a double one.
void clearInterruptRequest() { pendingPresses = 0; }
