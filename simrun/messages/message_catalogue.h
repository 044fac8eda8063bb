// Message output of the runtime beyond the shared declarations: the log file,
// the output prefix, the numbered catalogue and its expansion, the report
// helpers of the simulator and the block interface, and small services
// (error hand-over, elapsed time, blank-padded fields, name completion).
//
// Every expansion works in a fixed buffer on the stack; texts longer than a
// buffer are cut, never overflowed.
#pragma once

#include <cstdint>
#include <string_view>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_numbers.h"
#include "simrun/messages/message_output.h"

// The catalogue table: see message_table.cpp for its layout.
enum { kMessageCatalogueSize = 196 };
extern const char* const kMessageCatalogue[kMessageCatalogueSize];

// Table index of a message of each section (the section's unknown-number
// entry when the number is out of range).  A section's messages follow its
// unknown-number entry in the order of their numbers.
constexpr int32_t catalogueEntry(int32_t number, int32_t first, int32_t last, int32_t unknownEntry)
{
    return number >= first && number <= last ? unknownEntry + 1 + (number - first) : unknownEntry;
}
int32_t integratorMessageIndex(int32_t number);
int32_t simulatorMessageIndex(int32_t number);
int32_t userMessageIndex(int32_t number);
int32_t storageMessageIndex(int32_t number);

// One text field of a message: length > 0 a blank-padded field of that many
// characters (trailing white space and anything after a NUL dropped), 0 a
// NUL-terminated text.
struct MessageText {
    const char* text;
    int32_t length;
};

// The values a message's placeholders take, in order.  A placeholder whose
// value is missing (count exhausted, or no vector) prints empty.  A count of
// -1 means "as many as the format asks" (the by-reference entries).
struct MessageArgs {
    const double* reals = nullptr;
    int32_t nReals = -1;
    const int32_t* integers = nullptr;
    int32_t nIntegers = -1;
    const MessageText* texts = nullptr;
    int32_t nTexts = 0;
};

// Expands a catalogue format (%d integer, %e real, %s text, any other
// character after % copied with it) into out (size bytes, always terminated).
void expandMessageText(char* out, int32_t size, const char* format, const MessageArgs& args);
// Expands and prints with printMessage at the level.
void expandMessage(int32_t level, const char* format, const MessageArgs& args);
// Prints catalogue entry `index` at the level.
void printCatalogueMessage(int32_t level, int32_t index, const MessageArgs& args);

// Simulator / block-interface messages at level callerLevel + 1 (0 gives a
// warning, 1 an error); the short text is the caller's note, not printed.
void reportSimulatorMessage(int32_t number, const char* shortText, int32_t callerLevel,
                            const int32_t* integers, const double* reals, const char* text,
                            int32_t textLength);
void reportSimulatorNumber(int32_t number, const char* shortText, int32_t callerLevel);
void reportUserMessage(int32_t number, const char* shortText, int32_t callerLevel, const int32_t* integers,
                       const double* reals, const char* text, int32_t textLength);
void reportUserNumber(int32_t number, const char* shortText, int32_t callerLevel);
// Storage messages of the block utilities (qxerrr_ 1..5 at error level).
void reportStorageError(int32_t code, const char* routineName, int32_t nameLength);
void reportStorageShortage(const char* text);
void reportStorageLocation(const char* text);

// Log file and streams.  openLog resets both streams to the console, sets
// programName to the base name and logFileName, and unless the name is null
// or "nolog" opens (truncates) the log, writes its header and sends both
// streams there; 1 when a log is open, else 0.
int32_t openLog(const char* programName, const char* logFileName);
// Closes the log (streams back to the console); unless mode is 2 flushes all.
void closeLog(int32_t mode);
void setOutputPrefix();
const char* getProgramName();
FILE* getMessageStream();
// The part of a path after the last '/' or '\'.
const char* baseName(const char* path);

// Error hand-over between the model and the solvers.
int32_t communicateError(const int32_t* code, const char* message);
int32_t setCommunicatedError(const int32_t* code);
int32_t getCommunicatedError(const int32_t* ask, int32_t* code, char* message, int32_t messageLength);

// Seconds since the mark (flag 0 sets the mark and returns 0).
double elapsedSeconds(int32_t flag);

// Blank-padded fields.
void formatIntegerField(int64_t value, char* buffer, int32_t width); // "%-*ld"
void integerToField(int64_t value, char* buffer, int32_t* length, int32_t bufferLength);
void trimmedLength(const char* text, int32_t* length, int32_t textLength);
void copyBlankPadded(int32_t length, const char* text, char* out);               // out: length + 1
void formatRealField(double value, int32_t digits, char* buffer, int32_t width); // "%-*.*e"
// Through the message hook when installed; else level 0 as printTextN, other
// levels as printRaw and a line feed.
void printHooked(int32_t level, const char* text);

// Name look-up over fixed-length entries (see the status values).
enum LookupStatus : int32_t { luNone = 1, luSeveral = 2, luPrefix = 3, luExact = 4 };
void lookupName(const char* name, const char* list, int32_t count, int32_t* status, int32_t* index,
                int32_t nameLength, int32_t entryLength);
// lookupName, then mode > 0 copies the match over the name, mode < 0 the next
// entry cyclically, mode 0 nothing; status 0, or 2 without a match.
void completeName(char* name, int32_t mode, int32_t count, int32_t* index, int32_t* status, const char* list,
                  int32_t nameLength, int32_t entryLength);
