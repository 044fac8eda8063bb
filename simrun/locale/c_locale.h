// "C"-locale conversion layer of the simulation program.
//
// Every number that the runtime writes to or reads from its files goes through
// these wrappers, so that a user's locale with a decimal comma cannot change a
// matrix file, the log or the input file.  The wrappers share one process-wide
// locale object for "C" (all categories), created at the first call of any of
// them and never released; each call then costs one flag test on top of the
// standard function.  When the creation fails it is not retried and the
// wrappers fall back to the current locale.
//
// Results are those of the standard functions (counts of converted items,
// formatted lengths, negative values on errors).  Wrappers that scan strings
// into caller buffers take the size of each buffer and never write past it.
// Character classification takes a code 0..255 (characters above 127 are
// classified as unsigned bytes; the "C" locale gives 0 for all of them) and
// EOF; anything else gives 0.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <locale.h>
#include <string>

extern "C" {

// The process-wide "C" locale, created on first use; (locale_t)0 when its
// creation failed.
locale_t getCLocale(void);

double atofC(const char* text);
int atoiC(const char* text);

// Classification: the masked class value (non-zero when the class applies).
int isalnumC(int c);
int isalphaC(int c);
int isdigitC(int c);
int isupperC(int c);
int islowerC(int c);
int isspaceC(int c);
int toupperC(int c);
int tolowerC(int c);

// Formatted output.  sprintfC has no bound: the caller sizes its buffer for
// its format; prefer snprintfC/vsnprintfC where the size is known.
int sprintfC(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int snprintfC(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int fprintfC(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vfprintfC(FILE* stream, const char* format, va_list args);
// Formats at most n - 1 characters and always stores a NUL at position n - 1
// (nothing when n is 0); returns the standard count, or a negative value when
// the output was cut.
int vsnprintfC(char* buffer, size_t n, const char* format, va_list args);

// Scanning from a stream with a fixed format; each returns the standard count.
// Buffer sizes are in bytes, terminating NUL included.
int fscanfBracketC(FILE* stream, char* text, size_t textSize, char* next, size_t nextSize);
int fscanfWordC(FILE* stream, char* word, size_t wordSize);        // "%255s"
int fscanfDoubleC(FILE* stream, double* value);                    // " %lg"
int fscanf3DoubleC(FILE* stream, double* a, double* b, double* c); // " %lg %lg %lg"
int fscanfFloatC(FILE* stream, float* value);                      // " %g"
int fscanfIntC(FILE* stream, int* value);                          // " %d"
int fscanf3UnsignedC(FILE* stream, unsigned* a, unsigned* b, unsigned* c);
int fscanf3IntC(FILE* stream, int* a, int* b, int* c);
int fscanfRelationC(FILE* stream, char* relation, size_t relationSize, char* quoted, size_t quotedSize,
                    char* word, size_t wordSize);

// Scanning a text with a fixed format.
int sscanfIntC(const char* text, int* value); // " %d"
int sscanf5IntC(const char* text, int* a, int* b, int* c, int* d, int* e);
int sscanfDoubleWordC(const char* text, double* value, char* word, size_t wordSize);
int sscanfFloatC(const char* text, float* value);                // " %g"
int sscanfUnsignedLongC(const char* text, unsigned long* value); // "%lu"
int sscanfFloatCommaC(const char* text, float* value);           // " %g,"
int sscanfDoubleC(const char* text, double* value);              // " %lg"
int sscanfRelationC(const char* text, char* relation, size_t relationSize, char* word, size_t wordSize);
int sscanfUnsignedC(const char* text, unsigned* value); // " %u"
int sscanf4FloatListC(const char* text, float* a, float* b, float* c, float* d);
int sscanf4IntListC(const char* text, int* a, int* b, int* c, int* d); // "%i,%i,%i,%i,"
int sscanfIntegerC(const char* text, int* value);                      // "%i"
int sscanfDoubleCharC(const char* text, double* value, char* c);       // "%lg %c"
int sscanfIncludeC(const char* text, char* name, size_t nameSize);
int sscanfVersionC(const char* text, char* version, size_t versionSize);
int sscanf3SlashC(const char* text, int* a, int* b, int* c); // "%i/%i/%i"
int sscanf2SlashC(const char* text, int* a, int* b);         // "%i/%i"
int sscanf2DoubleSlashC(const char* text, int* a, int* b);   // "%i//%i"
int sscanfWordCountC(const char* text, char* word, size_t wordSize, int* consumed);
int sscanfWordC(const char* text, char* word, size_t wordSize); // "%255s"

// Scanning a text with the caller's format (which must bound every string
// conversion by a width that fits the caller's buffer).
int sscanf1C(const char* text, const char* format, void* a);
int sscanf2C(const char* text, const char* format, void* a, void* b);
int sscanf3C(const char* text, const char* format, void* a, void* b, void* c);
int sscanf4C(const char* text, const char* format, void* a, void* b, void* c, void* d);
int sscanf5C(const char* text, const char* format, void* a, void* b, void* c, void* d, void* e);
}

// A text formatted in the "C" locale (at most 1199 characters).
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
