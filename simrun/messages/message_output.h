// The runtime's message printers: the plain, warning and error streams (console
// and log), the last failure text, the printers of the nonlinear solver and
// the numbered catalogues.  Everything of the runtime, the model library and
// the translated model prints through these; message_catalogue.h has the
// runtime's own reports and the log.
//
// Fortran-style printers take blank-padded texts with an explicit length and
// have C linkage.
#pragma once

#include <cstdint>

extern "C" {

enum MessageLevel : int32_t { msgPlain = 0, msgWarning = 1, msgError = 2 };

// Size of globalMessageBuffer, terminating NUL included.
enum { kGlobalMessageBufferSize = 1500 };
// The runtime's last failure text ("No message." at start); written by the
// matrix-file library, the table routines and RPERRT.
extern char globalMessageBuffer[kGlobalMessageBufferSize];

// Level 0 prints the text as it stands; 1 and 2 add the warning or error
// heading with the program name before and a line feed after.  Console and log.
void printMessage(int32_t level, const char* text);
// Writes a text to the stream of its level (prefix, log echo, hook).
void printRaw(int32_t level, const char* text);
// Formats (default conversions) and prints at a level; bounded, never overflows.
void printMessageF(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// First n characters (at most 998) and a line feed as a plain message; 0.
int32_t printTextN(const char* text, int32_t n);
// The same at a level given by reference.
int32_t printTextLevel(const int32_t* level, const char* text, int32_t n);

// Printers of the nonlinear solver.  Texts blank-padded, length by value;
// levels 1 and 2 print through the warning/error stream without heading.
void msgtxtl_(int32_t level, const char* text, int32_t length);
void msgtxt_(const char* text, int32_t length);
void msgdbll_(int32_t level, const char* text, const double* value, int32_t length);
void msgdbl_(const char* text, const double* value, int32_t length);
void msgintl_(int32_t level, const char* text, const int32_t* value, int32_t length);
void msgint_(const char* text, const int32_t* value, int32_t length);
void msgdbltxtl_(int32_t level, const char* text, const double* value, const char* text2, int32_t length,
                 int32_t length2);
void msgdbltxt_(const char* text, const double* value, const char* text2, int32_t length, int32_t length2);
// Label (NUL-terminated), then "{", the n values " %G" separated by ",",
// five a line, then " }".
void msgvecl_(int32_t level, const char* label, const double* values, const int32_t* n);
void msgvec_(const char* label, const double* values, const int32_t* n);
// A NUL-terminated text: level 0 as a plain message, else printRaw.
void msgstrl_(int32_t level, const char* text);

// Numbered catalogues.  reals and integers are consumed by %e and %d in order;
// text is a blank-padded text of textLength characters (0: NUL-terminated).
// The integrator messages (rpderr_) are declared below.
// Simulator 1..79, block-interface 1001..1053, storage/dialogue 1..7.
int32_t qxerrs_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength);
int32_t qxerru_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength);
int32_t qxerrr_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength);

// Process clock in milliseconds, extended over the 32-bit wrap; 0 if none.
double elapsedClockMs(void);

// Integrator message 1..50 at its fixed level, expanded by the runtime's
// catalogue; reals and integers are consumed by the message's %e and %d in
// order.  Returns 1.
int32_t rpderr_(const int32_t* number, const double* reals, const int32_t* integers);
// Optimiser error `number` with its text of `width` characters, kept for the
// caller of the optimiser: "\nRPERRT ERROR %d: %-*.*s\n" into
// globalMessageBuffer and the number into RuntimeContext::optimizerError;
// prints nothing.  Returns 1.
int32_t RPERRT(const int32_t* number, const char* text, int32_t width);
// Trace hook: the routine (six-letter name) that fails on the way back; 0.
int32_t traceRoutine(const char* name, int32_t length);
// The user stop routine, called at a failure of the given level; 0.
int32_t defaultStopHook(const int32_t* level);

} // extern "C"
