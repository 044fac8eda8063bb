// The line writer of the block utilities and the grid set-up: empty lines and
// blank-padded texts as plain messages, and an 80-column word wrap.  All
// arguments by reference as the block utilities call them; status is set to
// 0 (a positive status would stop a wrapped text).
#pragma once

#include <cstdint>

// kind 1: only when flag is 1, then as kind 2; kind 2: count empty lines,
// then the text; kind 3: count empty lines only; kind 4: the text only.
void writeLines(const int32_t* kind, const int32_t* count, const char* text, int32_t* status,
                const int32_t* flag, int32_t textLength);
void writeLine(const int32_t* count, const char* text, int32_t* status, int32_t textLength);
void writeLineIf(const int32_t* flag, const int32_t* count, const char* text, int32_t* status,
                 int32_t textLength);
void writeLineAfter(const int32_t* count, const char* text, int32_t* status, int32_t textLength);
void writeBlankLines(const int32_t* count, int32_t* status);
void writeText(const char* text, int32_t* status, int32_t textLength);
// The text (at most 255 characters) in lines of at most 80 columns, broken
// after one of ", .:;!+-_)*&" where possible; continuation lines start at the
// column.  A column outside 1..80 writes as writeLines kind 1.
void writeWrapped(const int32_t* flag, const int32_t* count, const char* text, const int32_t* column,
                  int32_t* status, int32_t textLength);
// "... All U signals are zero." when the model has inputs, else
// "... No signal U defined".
void reportInputSignals(int32_t* status);
// flag set: "++++" into the buffer (length at most 4); else " " (length 1).
void nodeText(const int32_t* flag, char* buffer, int32_t* length, int32_t bufferLength);
// Empty block-utility callbacks: the terminal size (25 rows, 80 columns), a
// blank name and a status of 0; each returns 0.
int32_t terminalSize(int32_t* rows, int32_t* columns);
int32_t blankNameQuery(char* name, int32_t nameLength);
int32_t statusQuery(int32_t* status);
