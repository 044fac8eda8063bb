// Character buffer, String() conversions and the message and allocation
// interface of external functions.
#include "model/strings/string_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "model/messages/model_messages.h"

extern "C" {

// Keeps texts on one buffer used as a stack: AllocateSimpleString hands out the bytes at
// stringmark and moves it up, and a caller releases them by saving GetStringMark before its work
// and giving that value to SetStringMark or KeepStringAtMark afterwards. The conversions format
// into a local work area, and keepFormatted checks the length before it copies the result onto the
// buffer. The allocators for external functions share the same stringmark, so their texts go with
// everything else above a mark.
char simplestring[kSimplestringSize];
char* const Endsimplestring = simplestring + kSimplestringSize;
char* stringmark = simplestring;

} // extern "C"

namespace {

constexpr size_t kWorkArea = 100;      // conversion work area
constexpr size_t kFormatBuffer = 4000; // messages of external functions

const char* const kRoomCondition = "stringmark+len+1<Endsimplestring";
const char* const kRoomMessage = "Room to allocate string";
const char* const kSizeCondition = "buf[99]=='\\0'";

// Compares len with the remaining distance, so no pointer past the buffer is formed for a huge
// len. On an empty buffer the longest text is 99998 characters, since 99998 < 100000 - 0 - 1.
bool hasRoom(int32_t len) { return len >= 0 && len < Endsimplestring - stringmark - 1; }

// Copies a formatted work area into the buffer; a result that did not fit
// the work area (or a formatting failure) is the conversion error.
const char* keepFormatted(const char* work, int length)
{
    // snprintf returns the length the full output would have had, so 100 or more means the text
    // was cut and a negative value that formatting failed; 99 characters still fit with their
    // terminator.
    modelAssert(length >= 0 && static_cast<size_t>(length) < kWorkArea, kSizeCondition, "");
    char* text = AllocateSimpleString(length);
    std::memcpy(text, work, static_cast<size_t>(length) + 1);
    return text;
}

// A format of StringOfRealFormat: flags, width, precision and one conversion
// of e, f, g or a, nothing else.
bool isRealFormat(const char* format)
{
    const char* p = format;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    // The end of the text needs its own test, because strchr also finds the terminating zero and
    // would accept a format without a conversion, such as "8.3".
    if (*p == '\0' || std::strchr("eEfFgGaA", *p) == nullptr)
        return false;
    return p[1] == '\0';
}

} // namespace

extern "C" {

// The bytes are not cleared; the caller has to write the text and its terminator.
char* AllocateSimpleString(int32_t len)
{
    modelAssert(hasRoom(len), kRoomCondition, kRoomMessage);
    char* text = stringmark;
    stringmark += len + 1;
    return text;
}

char* GetStringMark(void) { return stringmark; }

void SetStringMark(char* mark)
{
    if (mark != nullptr)
        stringmark = mark;
}

const char* KeepStringAtMark(const char* text, char* mark)
{
    // Compared as integers because text may point outside the buffer, where ordering raw pointers
    // is not defined.
    auto address = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    if (text == nullptr || address(text) < address(mark) || address(text) >= address(stringmark)) {
        SetStringMark(mark);
        return text;
    }
    const size_t length = std::strlen(text);
    // A text whose terminator would lie beyond the top is left where it is, and nothing is
    // released.
    if (address(text) + length + 1 > address(stringmark))
        return text;
    // Source and target may overlap, hence memmove. With mark at offset 10 and "abc" at offset 12,
    // bytes 12..15 move to 10..13 and the top becomes 14.
    std::memmove(mark, text, length + 1);
    stringmark = mark + length + 1;
    return mark;
}

const char* StringOrEmpty(const char* text) { return text != nullptr ? text : ""; }

const char* StringConcat(const char* first, const char* second)
{
    const size_t a = std::strlen(StringOrEmpty(first)), b = std::strlen(StringOrEmpty(second));
    const size_t total = a + b;
    // A total too large for the buffer is replaced by kSimplestringSize, which hasRoom refuses, so
    // the cast to int32_t cannot wrap to a small length.
    char* text =
        AllocateSimpleString(total < kSimplestringSize ? static_cast<int32_t>(total) : kSimplestringSize);
    std::memcpy(text, StringOrEmpty(first), a);
    std::memcpy(text + a, StringOrEmpty(second), b + 1);
    return text;
}

const char* StringOfReal(double x, int32_t minwidth, int32_t precision)
{
    modelAssert(precision < 40 && minwidth < 40, "precision<40 && minwidth<40", "");
    char work[kWorkArea];
    // A negative width left-justifies and a negative precision counts as omitted (6 digits), as
    // printf defines for "*" arguments.
    return keepFormatted(work, std::snprintf(work, sizeof work, "%*.*g", minwidth, precision, x));
}

const char* StringOfRealJustified(double x, int32_t leftJustify, int32_t minwidth, int32_t precision)
{
    modelAssert(precision < 40 && minwidth < 40, "precision<40 && minwidth<40", "");
    char work[kWorkArea];
    const int n = leftJustify != 0 ? std::snprintf(work, sizeof work, "%-*.*g", minwidth, precision, x)
                                   : std::snprintf(work, sizeof work, "%*.*g", minwidth, precision, x);
    return keepFormatted(work, n);
}

const char* StringOfRealDefault(double x, int32_t leftJustify, int32_t minwidth)
{
    return StringOfRealJustified(x, leftJustify, minwidth, 6);
}

const char* StringOfInteger(int32_t i, int32_t minwidth, int32_t precision)
{
    modelAssert(precision < 40 && minwidth < 40, "precision<40 && minwidth<40", "");
    char work[kWorkArea];
    // Precision is the least number of digits here: 7 with width 5 and precision 3 gives "  007".
    return keepFormatted(
        work, std::snprintf(work, sizeof work, "%*.*ld", minwidth, precision, static_cast<long>(i)));
}

const char* StringOfIntegerJustified(int32_t i, int32_t leftJustify, int32_t minwidth)
{
    modelAssert(minwidth < 40, "minwidth<40", "");
    char work[kWorkArea];
    const long v = i;
    const int n = leftJustify != 0 ? std::snprintf(work, sizeof work, "%-*ld", minwidth, v)
                                   : std::snprintf(work, sizeof work, "%*ld", minwidth, v);
    return keepFormatted(work, n);
}

const char* StringOfBoolean(int32_t b, int32_t leftJustify, int32_t minwidth)
{
    modelAssert(minwidth < 40, "minwidth<40", "");
    char work[kWorkArea];
    const char* value = b != 0 ? "true" : "false";
    const int n = leftJustify != 0 ? std::snprintf(work, sizeof work, "%-*s", minwidth, value)
                                   : std::snprintf(work, sizeof work, "%*s", minwidth, value);
    return keepFormatted(work, n);
}

const char* StringOfRealFormat(double x, const char* format)
{
    // This text stays on the buffer below the result until the mark is put back; "8.3f" takes 6
    // bytes for "%8.3f" and its terminator.
    const char* full = StringConcat("%", format);
    // Only a checked format reaches the formatter: anything else is the same
    // error as an output that does not fit the work area.
    modelAssert(isRealFormat(StringOrEmpty(format)), kSizeCondition, "");
    char work[kWorkArea];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(work, sizeof work, full, x);
#pragma GCC diagnostic pop
    return keepFormatted(work, n);
}

void externalMessage(const char* text) { modelMessageText(text); }

void externalFormatMessage(const char* format, ...)
{
    char buffer[kFormatBuffer];
    va_list args;
    va_start(args, format);
    vsnprintfC(buffer, sizeof buffer, format, args);
    va_end(args);
    externalMessage(buffer);
}

void externalError(const char* text) { modelError(text); }

void externalFormatError(const char* format, ...)
{
    char buffer[kFormatBuffer];
    va_list args;
    va_start(args, format);
    vsnprintfC(buffer, sizeof buffer, format, args);
    // Has to come before modelError, which does not return.
    va_end(args);
    modelError(buffer);
}

char* externalAllocateString(int32_t len)
{
    char* text = AllocateSimpleString(len);
    text[0] = '\0';
    return text;
}

char* externalAllocateStringOrNull(int32_t len)
{
    // Tested first so that the assertion in AllocateSimpleString cannot fail; a negative len also
    // gives null.
    if (!hasRoom(len))
        return nullptr;
    return externalAllocateString(len);
}

} // extern "C"
