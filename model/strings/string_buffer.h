// The character buffer of the model's texts, the String() conversions of
// Real, Integer and Boolean values, and the interface through which external
// functions print messages, raise errors and obtain room for their texts.
//
// Texts live on one fixed buffer of 100,000 bytes: an allocation moves the top
// (stringmark) forward, and putting the top back releases everything above
// it.  A returned text stays valid until the top is put back below it.
// Conversions use the default number formatting of the C library, formatted
// into a 100-character work area first.  Failures are model errors raised
// through modelAssert (they do not return).
#pragma once

#include <cstdint>

#include "simrun/model_interface.h"

enum : int32_t { kSimplestringSize = 100000 };

extern "C" {

extern char simplestring[kSimplestringSize];
extern char* const Endsimplestring;
extern char* stringmark;

// len + 1 fresh bytes; stringmark + len + 1 must stay below Endsimplestring.
char* AllocateSimpleString(int32_t len);
char* GetStringMark(void);
// A null mark is ignored.
void SetStringMark(char* mark);
// Releases the buffer down to mark but keeps text when it lies above the
// mark (moved down to it); returns the text's address afterwards.
const char* KeepStringAtMark(const char* text, char* mark);
// The text, or "" for null.
const char* StringOrEmpty(const char* text);
// A new text: first followed by second.
const char* StringConcat(const char* first, const char* second);

// "%*.*g" (width and digits below 40).
const char* StringOfReal(double x, int32_t minwidth, int32_t precision);
// "%-*.*g" when leftJustify is non-zero, else "%*.*g".
const char* StringOfRealJustified(double x, int32_t leftJustify, int32_t minwidth, int32_t precision);
// StringOfRealJustified with 6 digits.
const char* StringOfRealDefault(double x, int32_t leftJustify, int32_t minwidth);
// "%*.*ld".
const char* StringOfInteger(int32_t i, int32_t minwidth, int32_t precision);
// "%-*ld" / "%*ld".
const char* StringOfIntegerJustified(int32_t i, int32_t leftJustify, int32_t minwidth);
// "%-*s" / "%*s" of "true" or "false".
const char* StringOfBoolean(int32_t b, int32_t leftJustify, int32_t minwidth);
// "%" + format applied to x; format is flags, width, precision and one
// conversion of e, f, g or a (either case), nothing else; at most 99
// characters of output.
const char* StringOfRealFormat(double x, const char* format);

// Interface for external functions.
// The text unchanged as a plain message.
void externalMessage(const char* text);
// Formatted (cut to 3999 characters), then externalMessage.
void externalFormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The model error with the text; never returns.
[[noreturn]] void externalError(const char* text);
[[noreturn]] void externalFormatError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Room for len characters, holding the empty text.
char* externalAllocateString(int32_t len);
// The same, or null without an error when the buffer has no room.
char* externalAllocateStringOrNull(int32_t len);

} // extern "C"
