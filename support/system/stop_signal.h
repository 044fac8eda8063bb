// The orderly stop of the processor on SIGTERM and SIGINT.
//
// The first of these signals only sets a flag: the main flow finishes the
// document it serves, delivers its answer and ends.  A second one ends the
// process at once, with the program it waits for (the C preprocessor): that
// program runs in a process group of its own, which is killed first.
#pragma once

// Installs the handlers of SIGTERM and SIGINT (without restarting the calls
// they interrupt, so that a wait on the socket ends).
void install_stop_signals();
// The signal that asked for the stop; 0 while none was received.
int stop_signal();
// The process group of the program being waited for; 0 for none.
void set_waited_group(int group);
