// The input file of mevrun (class "Amevrun"): the experiment, the tuning
// values of the methods, the output settings and the start-value rows, in the
// text or the MATLAB form of the matrix files.  The reader takes the versions
// "1.0" to "1.4"; the writers write the current version "1.4" and the old
// version "1.1".
//
// Every failure leaves its reason in globalMessageBuffer.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

// A new record with the defaults, or null (with the reason) when memory is
// short.  Released with freeInputRecord and delete.
InputRecord* newInputRecord();
// Every experiment, method and settings value to its default, the counts to
// 0 and the tables to none; nothing for null.
void inputRecordDefaults(InputRecord* record);
// Frees the grid points and the tables the record owns; the counts and
// tables become none.  The record itself stays.
void freeInputRecord(InputRecord* record);
// A deep copy, or null.
InputRecord* copyInputRecord(const InputRecord* record);
// For each state row in order: its nominal value when positive, else 1.
void inputRecordStateScales(const InputRecord* record, double* scales);

// Reads the file into the record, or into a new record when none is given.
// Returns the record, or null (a record made here is freed).
InputRecord* amevrunRead(const char* fileName, InputRecord* record);
// The current / the old format; 0 on success, 1 on failure.
int32_t inputFileWrite(const char* fileName, int32_t binary, const InputRecord* record, const char* text);
int32_t inputFileWriteOld(const char* fileName, int32_t binary, const InputRecord* record, const char* text);
