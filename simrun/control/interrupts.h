// Interrupts from the console and the termination signal.
//
// CTRL-C (SIGINT) once asks for a status report at the next model
// evaluation; twice within two seconds opens a small command prompt
// (continue, quit, stop the nonlinear solver, switch the model's logging
// flags); a fifth pending press ends the program, as SIGTERM does.
//
// The handlers only count presses, take their times and mark a pending end,
// with async-signal-safe calls.  The report, the prompt and the orderly end
// (fatalSignalEnd) run in the main flow: at the next model evaluation, at
// the next output point, or in the prompt's read, which a signal interrupts.
// A further SIGTERM or fatal SIGINT while an orderly end is pending ends the
// process at once: the handler writes "failure" and "status" itself and
// exits with code 2.
#pragma once

#include <cstdint>

// Installs interruptHandler for SIGINT and fatalSignalHandler for SIGTERM,
// and forgets every earlier press or pending end.
void installSignalHandlers();

// What the interrupts do to the run that the program drives: print its
// status (printRunBanner's argument: 3 at a press) and, at an orderly end,
// close it (real-time end, block closed, result file closed, the end banner
// of a started run).  The driver installs them with the signal handlers;
// each may be null (nothing printed, nothing closed).
struct RunInterruptHooks {
    void (*printStatus)(int32_t result) = nullptr;
    void (*closeRun)() = nullptr;
};
void setRunInterruptHooks(const RunInterruptHooks& hooks);

extern "C" {
// The SIGINT handler: counts the press and its time; more than four pending
// presses make an orderly end pending.
void interruptHandler(int signal);
// The SIGTERM handler (and SIGINT's while the prompt runs or after it
// continued): marks the orderly end pending, or ends at once when one is
// pending already.
void fatalSignalHandler(int signal);

// Serves a pending end or press: evaluations >= 0 from the nonlinear solver
// (with its residual vector of n values and their names), -1 from a model
// evaluation.  1 when the user asked to stop the nonlinear solver, else 0.
int32_t interruptPrompt(const int32_t* evaluations, const int32_t* n, const double* x,
                        const char* const* names);
// interruptPrompt only when a press or an end is pending; else 0 at once.
int32_t pollInterruptPrompt(const int32_t* evaluations, const int32_t* n, const double* x,
                            const char* const* names);
} // extern "C"

// The orderly end of a pending signal, when there is one; never returns
// then.  The driver calls it at output points.
void serveFatalSignal();
// The orderly end for a signal: the run closed (RunInterruptHooks), the
// signal text, the log closed, "failure" and "status"; exit code 2.
[[noreturn]] void fatalSignalEnd(int signal);

// Applies a logging command's value ("true", "false", "1", "0", "reset",
// after the rest of its command word, blanks and '=') to one bit of a word
// and prints the label with the bit's value; 1 for "reset" (label and
// " was reset" printed, bit unchanged).
int32_t setLogFlag(const char* text, int32_t* word, int32_t bit, const char* label);

// What the handlers have seen (for the driver and tests).
bool terminationRequested();
bool interruptRequested();
void clearInterruptRequest();
