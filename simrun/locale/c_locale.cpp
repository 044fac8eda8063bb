// "C"-locale conversion layer: one locale object created on first use, and
// wrappers that run the standard conversions under it.
//
// glibc offers locale-taking variants for the string-to-number conversions
// and the classification functions; for the printf and scanf families the
// calling thread's locale is switched with uselocale() for the duration of
// the call and restored afterwards.
#include "simrun/locale/c_locale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Kept apart from the handle because a zero handle also means that creation failed; with the
// handle alone, each later call would run newlocale() again.
bool localeNotCreated = true;
locale_t cLocale = (locale_t)0;

// Switches the thread to the "C" locale while in scope (nothing when the
// locale could not be created).
class LocaleScope {
public:
    // uselocale() returns the locale the thread had before, which is kept for the destructor. When
    // the switch is skipped or fails, previous_ stays zero and the destructor leaves the thread's
    // locale alone.
    LocaleScope()
    {
        locale_t l = getCLocale();
        if (l != (locale_t)0)
            previous_ = uselocale(l);
    }
    ~LocaleScope()
    {
        if (previous_ != (locale_t)0)
            uselocale(previous_);
    }
    // A copy would put the old locale back a second time, possibly in the middle of another scope.
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    locale_t previous_ = (locale_t)0;
};

// The standard classification functions are defined for EOF and unsigned byte values alone. A
// signed char such as -28 is turned away here, while -1 passes because it equals EOF in glibc.
bool classifiable(int c) { return c == EOF || (c >= 0 && c <= 255); }

// Builds "%<w><conv>" into out with the width w = min(maxWidth, size - 1).
void widthSpec(char* out, size_t outSize, size_t bufferSize, size_t maxWidth, const char* conv)
{
    // The NUL needs one byte, so a 64-byte buffer with maxWidth 255 and conv "s" gives "%63s".
    // Callers check roomFor() first: a size of 0 would wrap around here, and a size of 1 would
    // give width 0, which scanf does not accept.
    size_t w = bufferSize - 1;
    if (w > maxWidth)
        w = maxWidth;
    snprintf(out, outSize, "%%%zu%s", w, conv);
}

int vscanText(const char* text, const char* format, va_list args)
{
    // A null text gives EOF, the same answer as a text that ends before the first conversion.
    if (text == nullptr)
        return EOF;
    LocaleScope scope;
    return vsscanf(text, format, args);
}

int scanText(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vscanText(text, format, args);
    va_end(args);
    return n;
}

int scanStream(FILE* stream, const char* format, ...)
{
    if (stream == nullptr)
        return EOF;
    va_list args;
    va_start(args, format);
    int n;
    {
        LocaleScope scope;
        n = vfscanf(stream, format, args);
    }
    va_end(args);
    return n;
}

// A string output of at least two bytes is needed for any conversion.
bool roomFor(char* buffer, size_t size)
{
    // A one-byte buffer still gets its NUL, so the caller holds a valid empty text. The wrappers
    // then return 0 converted items without reading any input.
    if (buffer == nullptr || size < 2) {
        if (buffer != nullptr && size > 0)
            buffer[0] = '\0';
        return false;
    }
    return true;
}

} // namespace

extern "C" {

locale_t getCLocale(void)
{
    if (localeNotCreated) {
        cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
        // Cleared even when newlocale() returned zero, so each user of the handle has to compare
        // it with zero before calling an _l function.
        localeNotCreated = false;
    }
    return cLocale;
}

double atofC(const char* text)
{
    locale_t l = getCLocale();
    return l != (locale_t)0 ? strtod_l(text, nullptr, l) : atof(text);
}

int atoiC(const char* text)
{
    locale_t l = getCLocale();
    // Base 10 is fixed, so "010" gives 10 here, whereas the "%i" wrappers below read the same text
    // as octal 8.
    return l != (locale_t)0 ? static_cast<int>(strtol_l(text, nullptr, 10, l)) : atoi(text);
}

// The macro pastes _l onto the second argument: isalnumC calls isalnum_l() with the "C" locale, or
// plain isalnum() when there is no handle.
#define TLM_CLASSIFY(name, fn)                                                                               \
    int name(int c)                                                                                          \
    {                                                                                                        \
        if (!classifiable(c))                                                                                \
            return 0;                                                                                        \
        locale_t l = getCLocale();                                                                           \
        return l != (locale_t)0 ? fn##_l(c, l) : fn(c);                                                      \
    }
TLM_CLASSIFY(isalnumC, isalnum)
TLM_CLASSIFY(isalphaC, isalpha)
TLM_CLASSIFY(isdigitC, isdigit)
TLM_CLASSIFY(isupperC, isupper)
TLM_CLASSIFY(islowerC, islower)
TLM_CLASSIFY(isspaceC, isspace)
#undef TLM_CLASSIFY

int toupperC(int c)
{
    // Where the classification functions answer 0, the case conversions hand the code back
    // unchanged.
    if (!classifiable(c))
        return c;
    locale_t l = getCLocale();
    return l != (locale_t)0 ? toupper_l(c, l) : toupper(c);
}

int tolowerC(int c)
{
    if (!classifiable(c))
        return c;
    locale_t l = getCLocale();
    return l != (locale_t)0 ? tolower_l(c, l) : tolower(c);
}

int sprintfC(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n;
    {
        LocaleScope scope;
        n = vsprintf(buffer, format, args);
    }
    va_end(args);
    return n;
}

int snprintfC(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n;
    {
        LocaleScope scope;
        n = vsnprintf(buffer, size, format, args);
    }
    va_end(args);
    return n;
}

int fprintfC(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vfprintfC(stream, format, args);
    va_end(args);
    return n;
}

int vfprintfC(FILE* stream, const char* format, va_list args)
{
    if (stream == nullptr)
        return -1;
    LocaleScope scope;
    return vfprintf(stream, format, args);
}

int vsnprintfC(char* buffer, size_t n, const char* format, va_list args)
{
    int count;
    {
        LocaleScope scope;
        count = vsnprintf(buffer, n, format, args);
    }
    // vsnprintf() returns the length the whole text needs, so a count of n or more means it was
    // cut: with n = 8, "12345678" counts 8 but only 7 characters fit, and the result is -1.
    // snprintfC() passes the full length through instead, which lets a caller measure a text with
    // size 0.
    if (count >= 0 && static_cast<size_t>(count) >= n)
        return -1;
    return count;
}

int fscanfBracketC(FILE* stream, char* text, size_t textSize, char* next, size_t nextSize)
{
    // Both buffers are checked before the first scan, so a refused call leaves the stream where it
    // was.
    if (!roomFor(text, textSize) || !roomFor(next, nextSize))
        return 0;
    char f[32];
    widthSpec(f, sizeof f, textSize, 255, "[^\\[]255s");
    // The count of this scan is dropped. When the stream stands directly at '[' or a backslash
    // nothing is stored in text, so a caller that relies on an empty text has to set it
    // beforehand.
    scanStream(stream, f, text);
    // "%1s" skips white space and stores one character and its NUL, which is why next needs two
    // bytes. The function's result is the count of this scan alone.
    return scanStream(stream, "%1s", next);
}

int fscanfWordC(FILE* stream, char* word, size_t wordSize)
{
    if (!roomFor(word, wordSize))
        return 0;
    char f[16];
    widthSpec(f, sizeof f, wordSize, 255, "s");
    return scanStream(stream, f, word);
}

int fscanfDoubleC(FILE* stream, double* value) { return scanStream(stream, " %lg", value); }

int fscanf3DoubleC(FILE* stream, double* a, double* b, double* c)
{
    return scanStream(stream, " %lg %lg %lg", a, b, c);
}

int fscanfFloatC(FILE* stream, float* value) { return scanStream(stream, " %g", value); }

int fscanfIntC(FILE* stream, int* value) { return scanStream(stream, " %d", value); }

int fscanf3UnsignedC(FILE* stream, unsigned* a, unsigned* b, unsigned* c)
{
    return scanStream(stream, " %u %u %u", a, b, c);
}

int fscanf3IntC(FILE* stream, int* a, int* b, int* c) { return scanStream(stream, " %d %d %d", a, b, c); }

int fscanfRelationC(FILE* stream, char* relation, size_t relationSize, char* quoted, size_t quotedSize,
                    char* word, size_t wordSize)
{
    if (!roomFor(relation, relationSize) || !roomFor(quoted, quotedSize) || !roomFor(word, wordSize))
        return 0;
    char f1[16], f2[16], f3[16], f[64];
    widthSpec(f1, sizeof f1, relationSize, 4095, "[<>=]");
    widthSpec(f2, sizeof f2, quotedSize, 4095, "[^\"]");
    widthSpec(f3, sizeof f3, wordSize, 4095, "s");
    // With three 64-byte buffers this builds " %63[<>=] \"%63[^\"]\" %63s)". A "%[" conversion
    // needs at least one character, so an empty pair of quotes ends the scan with count 1. The
    // closing parenthesis comes after the last conversion and cannot change the count.
    snprintf(f, sizeof f, " %s \"%s\" %s)", f1, f2, f3);
    return scanStream(stream, f, relation, quoted, word);
}

int sscanfIntC(const char* text, int* value) { return scanText(text, " %d", value); }

int sscanf5IntC(const char* text, int* a, int* b, int* c, int* d, int* e)
{
    return scanText(text, " %d %d %d %d %d", a, b, c, d, e);
}

int sscanfDoubleWordC(const char* text, double* value, char* word, size_t wordSize)
{
    if (!roomFor(word, wordSize))
        return 0;
    char w[16], f[32];
    widthSpec(w, sizeof w, wordSize, 49, "s");
    // "%%" leaves a single percent sign in the built format: wordSize 20 gives "%lg %19s".
    snprintf(f, sizeof f, "%%lg %s", w);
    return scanText(text, f, value, word);
}

int sscanfFloatC(const char* text, float* value) { return scanText(text, " %g", value); }

int sscanfUnsignedLongC(const char* text, unsigned long* value) { return scanText(text, "%lu", value); }

int sscanfFloatCommaC(const char* text, float* value) { return scanText(text, " %g,", value); }

int sscanfDoubleC(const char* text, double* value) { return scanText(text, " %lg", value); }

int sscanfRelationC(const char* text, char* relation, size_t relationSize, char* word, size_t wordSize)
{
    if (!roomFor(relation, relationSize) || !roomFor(word, wordSize))
        return 0;
    char f1[16], f2[16], f[48];
    widthSpec(f1, sizeof f1, relationSize, 4095, "[<>=]");
    widthSpec(f2, sizeof f2, wordSize, 4095, "s");
    snprintf(f, sizeof f, " %s %s)", f1, f2);
    return scanText(text, f, relation, word);
}

int sscanfUnsignedC(const char* text, unsigned* value) { return scanText(text, " %u", value); }

int sscanf4FloatListC(const char* text, float* a, float* b, float* c, float* d)
{
    // A count of 4 does not depend on the last comma. "%g" skips blanks before a number, but
    // nothing skips them before a comma: "1, 2" goes on to the second value, while "1 ,2" stops
    // with count 1.
    return scanText(text, "%g,%g,%g,%g,", a, b, c, d);
}

int sscanf4IntListC(const char* text, int* a, int* b, int* c, int* d)
{
    // "%i" takes the base from the prefix: "0x10" is 16 and "010" is 8.
    return scanText(text, "%i,%i,%i,%i,", a, b, c, d);
}

int sscanfIntegerC(const char* text, int* value) { return scanText(text, "%i", value); }

// The blank in the format lets c receive the next character that is not white space: "2.5 m" gives
// 2.5, 'm' and count 2, while "2.5" gives count 1 and leaves c as it was.
int sscanfDoubleCharC(const char* text, double* value, char* c) { return scanText(text, "%lg %c", value, c); }

int sscanfIncludeC(const char* text, char* name, size_t nameSize)
{
    if (!roomFor(name, nameSize))
        return 0;
    char w[16], f[48];
    widthSpec(w, sizeof w, nameSize, 4095, "[^\"]");
    snprintf(f, sizeof f, "#include \"%s\"", w);
    return scanText(text, f, name);
}

int sscanfVersionC(const char* text, char* version, size_t versionSize)
{
    if (!roomFor(version, versionSize))
        return 0;
    char w[16], f[48];
    widthSpec(w, sizeof w, versionSize, 4095, "[^\"]");
    snprintf(f, sizeof f, "( version = \"%s\" )", w);
    return scanText(text, f, version);
}

int sscanf3SlashC(const char* text, int* a, int* b, int* c) { return scanText(text, "%i/%i/%i", a, b, c); }

int sscanf2SlashC(const char* text, int* a, int* b) { return scanText(text, "%i/%i", a, b); }

int sscanf2DoubleSlashC(const char* text, int* a, int* b) { return scanText(text, "%i//%i", a, b); }

int sscanfWordCountC(const char* text, char* word, size_t wordSize, int* consumed)
{
    if (!roomFor(word, wordSize))
        return 0;
    char w[16], f[24];
    widthSpec(w, sizeof w, wordSize, 255, "s");
    // "%n" stores the characters used so far, leading blanks included, and is not counted: "  ab
    // c" gives "ab", consumed = 4 and result 1. Without a word, consumed is not written.
    snprintf(f, sizeof f, "%s%%n", w);
    return scanText(text, f, word, consumed);
}

int sscanfWordC(const char* text, char* word, size_t wordSize)
{
    if (!roomFor(word, wordSize))
        return 0;
    char f[16];
    widthSpec(f, sizeof f, wordSize, 255, "s");
    return scanText(text, f, word);
}

// The pointers pass through untyped, so in this and the next four functions the format must have
// exactly as many storing conversions as there are pointers, each matching the type its pointer
// refers to.
int sscanf1C(const char* text, const char* format, void* a) { return scanText(text, format, a); }

int sscanf2C(const char* text, const char* format, void* a, void* b) { return scanText(text, format, a, b); }

int sscanf3C(const char* text, const char* format, void* a, void* b, void* c)
{
    return scanText(text, format, a, b, c);
}

int sscanf4C(const char* text, const char* format, void* a, void* b, void* c, void* d)
{
    return scanText(text, format, a, b, c, d);
}

int sscanf5C(const char* text, const char* format, void* a, void* b, void* c, void* d, void* e)
{
    return scanText(text, format, a, b, c, d, e);
}

} // extern "C"

std::string formatC(const char* format, ...)
{
    char buffer[1200];
    va_list args;
    va_start(args, format);
    // The result is ignored on purpose: a text that was cut is still terminated and is returned in
    // its shortened form.
    vsnprintfC(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}
