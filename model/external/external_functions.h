// External functions of the model library: reading a line of a text file,
// listing the names in a directory, reading an environment variable, scanning
// numbers, identifiers and quoted texts out of a string, the derivative of a
// smooth transition, and the event flag of the running model evaluation.
//
// Texts are returned on the character buffer (model/strings/string_buffer.h); failures are
// model errors raised through externalFormatError, after the open file or
// directory stream was closed.  Positions in strings are 1-based; a scan
// that fails returns the start index it was given (and 0 or an empty text).
#pragma once

#include <cstdint>

#include "simrun/model_interface.h"

struct ReadLineResult {
    const char* line; // without its line feed (and one carriage return before it)
    int32_t endOfFile;
};
struct GetenvResult {
    const char* value;
    int32_t exists;
};
struct ScanIntegerResult {
    int32_t next;
    int32_t value;
};
struct ScanRealResult {
    int32_t next;
    double value;
};
struct ScanTextResult {
    int32_t next;
    const char* text;
};

// One entry of a directory stream; the name points into the stream.
struct DirectoryEntry {
    int32_t number;
    uint16_t recordLength;
    uint16_t nameLength;
    const char* name;
};
struct DirectoryStream;

extern "C" {

// Line k (from 1) of the file; a line number below 1 is a model error.  The
// file stays open for the next line (one file at a time, paths below 300
// characters).
ReadLineResult externalReadLine(const char* fileName, int32_t lineNumber);
// The n names of the directory ("." and ".." left out), in the file
// system's order; more or fewer names than n are model errors.
StringArray externalListDirectory(const char* directory, int32_t n);
// The variable's value (backslashes made slashes when convert is 1).
GetenvResult externalGetenv(const char* name, int32_t convert);
ScanIntegerResult externalScanInteger(const char* text, int32_t start, int32_t unsignedFlag);
ScanRealResult externalScanReal(const char* text, int32_t start, int32_t unsignedFlag);
// The characters between a pair of double quotes, as they stand.
ScanTextResult externalScanString(const char* text, int32_t start);
// A letter followed by letters, digits and underscores.
ScanTextResult externalScanIdentifier(const char* text, int32_t start);
// Time derivative of w a + (1 - w) b with the weight w(x, xsmall) rising
// smoothly from 0 at -xsmall to 1 at xsmall.
double smoothTransitionDer(double a, double b, double x, double xsmall, double da, double db, double dx,
                           double dxsmall);
// 1 while the running model evaluation handles an event.
int32_t modelEventFlag(void);
// The two routines that complete the interface: nothing, and 0.
void externalNoOperation(void);
int32_t externalReturnZero(void);

// Directory stream: null with errno set on failure (14 no name, 20 empty or
// not a directory, 2 not examinable, 12 no memory).
DirectoryStream* openDirectory(const char* name);
// The next entry, or null at the end (errno 0) or on an error.
DirectoryEntry* readDirectory(DirectoryStream* stream);
// Ends the search and frees the stream: 0, or -1 with errno set.
int32_t closeDirectory(DirectoryStream* stream);
void rewindDirectory(DirectoryStream* stream);
// 0 before the first entry, then the number of the entry last returned, -1
// at the end.
int32_t tellDirectory(DirectoryStream* stream);
// k = -1 ends the search; k >= 0 rewinds and reads up to entry k.
void seekDirectory(DirectoryStream* stream, int32_t k);

} // extern "C"
