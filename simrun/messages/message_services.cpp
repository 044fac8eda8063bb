// Small services of the message code: error hand-over between the model and
// the solvers, the elapsed processor clock, blank-padded fields, the hooked
// printer and name look-up over fixed-length lists.
#include <cstring>
#include <ctime>

#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_catalogue.h"
#include "simrun/storage/typed_storage.h"

namespace {
double clockOffsetMs = 0; // 2^32 per observed wrap of the 32-bit clock
// Negative means no reading has been taken yet, so the first call of elapsedClockMs cannot be
// mistaken for a wrap.
double lastClockMs = -1;  // the last raw 32-bit value
// One mark for the whole process: a new elapsedSeconds(0) replaces the mark of any earlier caller.
double elapsedMarkMs = 0;
} // namespace

// Keeps only the code, in the runtime context; the message text is dropped. A null code stores 0.
int32_t communicateError(const int32_t* code, const char*)
{
    getRuntimeContext()->communicatedError = code != nullptr ? *code : 0;
    return 1;
}

int32_t setCommunicatedError(const int32_t* code) { return communicateError(code, nullptr); }

// Hands out the stored code only when *ask is 1, otherwise 0. Reading does not clear it, so the
// code stays until the next communicateError. The message field is filled with blanks, since no
// text is kept.
int32_t getCommunicatedError(const int32_t* ask, int32_t* code, char* message, int32_t messageLength)
{
    if (code != nullptr)
        *code = ask != nullptr && *ask == 1 ? getRuntimeContext()->communicatedError : 0;
    if (message != nullptr && messageLength > 0)
        std::memset(message, ' ', static_cast<size_t>(messageLength));
    return 0;
}

extern "C" double elapsedClockMs(void)
{
    clock_t now = clock();
    if (now == static_cast<clock_t>(-1))
        return 0;
    // The clock is kept as a 32-bit millisecond count that wraps.
    double raw = static_cast<double>(
        static_cast<uint32_t>(static_cast<uint64_t>(now) * 1000u / static_cast<uint64_t>(CLOCKS_PER_SEC)));
    // A reading below the last one means the count wrapped: after 4294967000, a raw 200 adds 2^32
    // and yields 4294967496. One call adds at most one wrap.
    if (lastClockMs >= 0 && raw < lastClockMs)
        clockOffsetMs += 4294967296.0;
    lastClockMs = raw;
    return raw + clockOffsetMs;
}

// Measures processor time, not wall-clock time, because it rests on clock().
double elapsedSeconds(int32_t flag)
{
    if (flag == 0) {
        elapsedMarkMs = elapsedClockMs();
        return 0;
    }
    return (elapsedClockMs() - elapsedMarkMs) / 1000.0;
}

void formatIntegerField(int64_t value, char* buffer, int32_t width)
{
    if (buffer == nullptr || width < 0)
        return;
    // The size includes the terminating NUL, so the buffer needs width + 1 bytes.
    snprintfC(buffer, static_cast<size_t>(width) + 1, "%-*ld", width, static_cast<long>(value));
}

// Writes no NUL. With bufferLength 5, -42 gives "-42" and two blanks, length 3; with bufferLength
// 3, 12345 gives "***", length 3.
void integerToField(int64_t value, char* buffer, int32_t* length, int32_t bufferLength)
{
    if (buffer == nullptr || bufferLength <= 0) {
        if (length != nullptr)
            *length = 0;
        return;
    }
    char digits[32];
    int32_t n = snprintfC(digits, sizeof digits, "%ld", static_cast<long>(value));
    if (n > bufferLength) {
        std::memset(buffer, '*', static_cast<size_t>(bufferLength));
        if (length != nullptr)
            *length = bufferLength;
        return;
    }
    std::memcpy(buffer, digits, static_cast<size_t>(n));
    std::memset(buffer + n, ' ', static_cast<size_t>(bufferLength - n));
    if (length != nullptr)
        *length = n;
}

// The result is at least 1, even for a null text.
void trimmedLength(const char* text, int32_t* length, int32_t textLength)
{
    int32_t n = text != nullptr ? lastNonBlank(text, textLength) : 0;
    if (length != nullptr)
        *length = n > 0 ? n : 1;
}

void copyBlankPadded(int32_t length, const char* text, char* out)
{
    if (out == nullptr)
        return;
    int32_t n = text != nullptr ? lastNonBlank(text, length) : 0;
    if (n > 0)
        std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = '\0';
}

void formatRealField(double value, int32_t digits, char* buffer, int32_t width)
{
    if (buffer == nullptr || width < 0)
        return;
    snprintfC(buffer, static_cast<size_t>(width) + 1, "%-*.*e", width, digits, value);
}

// An installed hook replaces the output here, whereas printRaw calls the hook and still writes to
// the stream.
void printHooked(int32_t level, const char* text)
{
    if (text == nullptr)
        return;
    RuntimeContext& c = *getRuntimeContext();
    if (c.messageHook != nullptr) {
        c.messageHook(level, text);
    } else if (level == msgPlain) {
        printTextN(text, static_cast<int32_t>(std::strlen(text)));
    } else {
        printRaw(level, text);
        printRaw(level, "\n");
    }
}

// Compares the first n characters of each entry. For "AB", the entries "ABC" and "ABD" give
// luSeveral with index 0; "ABC" alone gives luPrefix; a later "AB" still wins as luExact. Indexes
// count from 1.
void lookupName(const char* name, const char* list, int32_t count, int32_t* status, int32_t* index,
                int32_t nameLength, int32_t entryLength)
{
    int32_t n = name != nullptr ? lastNonBlank(name, nameLength) : 0;
    if (n < 1)
        n = 1;
    *status = luNone;
    *index = 0;
    // Beyond entryLength the comparison would run past the entry; n exceeds nameLength when a zero
    // length was raised to 1.
    if (name == nullptr || list == nullptr || n > entryLength || n > nameLength)
        return;
    int32_t prefixMatches = 0, prefixIndex = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const char* entry = list + static_cast<size_t>(i - 1) * static_cast<size_t>(entryLength);
        if (std::memcmp(entry, name, static_cast<size_t>(n)) != 0)
            continue;
        // The entry has nothing beyond the compared characters, so it is exact; among duplicates
        // the first wins.
        if (lastNonBlank(entry, entryLength) <= n) {
            *status = luExact;
            *index = i;
            return;
        }
        ++prefixMatches;
        prefixIndex = i;
    }
    if (prefixMatches == 1) {
        *status = luPrefix;
        *index = prefixIndex;
    } else if (prefixMatches > 1) {
        *status = luSeveral;
    }
}

void completeName(char* name, int32_t mode, int32_t count, int32_t* index, int32_t* status, const char* list,
                  int32_t nameLength, int32_t entryLength)
{
    int32_t found = luNone, at = 0;
    lookupName(name, list, count, &found, &at, nameLength, entryLength);
    // An ambiguous name counts as no match; name and *index stay unchanged.
    if (found != luExact && found != luPrefix) {
        *status = 2;
        return;
    }
    // With count 3, entry 1 leads to 2 and 3 back to 1. A match implies count is at least 1, so
    // the division is defined.
    if (mode < 0)
        at = at % count + 1;
    if (mode != 0) {
        const char* entry = list + static_cast<size_t>(at - 1) * static_cast<size_t>(entryLength);
        int32_t n = entryLength < nameLength ? entryLength : nameLength;
        std::memcpy(name, entry, static_cast<size_t>(n));
        // Blanks the rest so that no characters of the old name remain behind a shorter entry.
        if (nameLength > n)
            std::memset(name + n, ' ', static_cast<size_t>(nameLength - n));
    }
    *index = at;
    *status = 0;
}
