// External functions: the line reader with its one-file cache, the directory
// listing over a directory stream, the environment, the scanners, the smooth
// transition's derivative and the event flag.
//
// Directories are read with opendir/readdir, whose error numbers are those
// the stream promises; the order of the names is the file system's.  Files
// are read in binary mode and a line drops one carriage return before its
// line feed, as a text-mode read does on the original platform.
#include "model/external/external_functions.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "model/arrays/array_buffers.h"
#include "model/frame/model_frame.h"
#include "model/messages/model_messages.h"
#include "model/strings/string_buffer.h"

// Reads text, directories and the environment for the model and picks numbers, names and quoted
// texts out of strings. Line reading keeps one file open together with the count of lines
// consumed, so a later line of the same file continues from there. The directory listing drives
// the stream functions: open, read until null, close; these report by result and errno, and the
// listing turns failures into model errors. The scanners work with 0-based positions inside and
// hand back 1-based ones. Texts found are copied onto the character buffer, so results do not
// point into the input.
struct DirectoryStream {
    std::string pattern; // the directory with "/*" (kept for the record)
    std::string directory;
    DIR* handle = nullptr; // null when the search is closed
    // Counts the entries read since opening or rewinding, "." and ".." included; -1 once the
    // search has ended.
    int32_t position = 0;
    std::string current; // the name of the current entry
    // Its name points into `current`, so the next read invalidates it. A null name makes
    // readDirectory refuse the stream with EINVAL.
    DirectoryEntry entry = {0, 0, 0, nullptr};
};

namespace {

// The file left open by the last line read.
struct LineCache {
    // While this is null, path and line are leftovers and must not be used.
    FILE* file = nullptr;
    std::string path;
    // Number of lines already consumed from the file, which is also the number of the line last
    // returned.
    int32_t line = 0;
} lineCache;

enum : size_t { kCachedPathLimit = 300 };

// An error number of 0 is reported as ENOMEM, so the message never describes a success.
const char* platformError(int error) { return std::strerror(error != 0 ? error : ENOMEM); }

// Skips n lines; stops early at the end of the file.
void skipLines(FILE* f, int64_t n)
{
    for (int64_t k = 0; k < n; ++k) {
        // An int, because EOF must stay distinct from the byte 0xFF.
        int c;
        while ((c = std::getc(f)) != EOF && c != '\n') {
        }
        if (c == EOF)
            return;
    }
}

// The line at the file position, without its line feed and one carriage
// return before it; false at the end of the file with nothing read.
bool readLine(FILE* f, std::string& line)
{
    line.clear();
    int c;
    // Tells an empty line (a line feed alone, true) from the end of the file (nothing read,
    // false). A last line without a line feed still counts as read.
    bool any = false;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    // The carriage return goes only when a line feed followed it: "ab\r\n" gives "ab", while a
    // file ending in "ab\r" keeps it.
    if (c == '\n' && !line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

// The 0-based position after the white space from the 1-based start, or -1
// for a start outside 1..length+1.
int32_t scanStart(const char* text, int32_t start)
{
    if (text == nullptr || start < 1)
        return -1;
    const size_t length = std::strlen(text);
    // Start length+1 is allowed and yields the position of the terminator: for "ab", start 3 gives
    // 2. The scanners then fail on the missing characters, without reading past the end.
    if (static_cast<size_t>(start) > length + 1)
        return -1;
    int32_t p = start - 1;
    while (text[p] != '\0' && isspaceC(static_cast<unsigned char>(text[p])))
        ++p;
    return p;
}

bool isDigit(char c) { return isdigitC(static_cast<unsigned char>(c)) != 0; }

// The start of a number: the position after the white space and an
// optional sign (a sign with the unsigned flag fails: -1).
int32_t numberStart(const char* text, int32_t start, int32_t unsignedFlag, int32_t* from)
{
    *from = scanStart(text, start);
    // `from` stays at the sign while the result is past it: for " -12" from start 1, from is 1 and
    // the result 2. The callers look for digits from the result but convert from `from`, so the
    // sign is kept.
    if (*from < 0)
        return -1;
    int32_t p = *from;
    if (text[p] == '+' || text[p] == '-') {
        if (unsignedFlag != 0)
            return -1;
        ++p;
    }
    return p;
}

// The characters from..end-1 as a text in `number` (of 100 characters).
void copyNumber(const char* text, int32_t from, int32_t end, char* number)
{
    // No check here: the callers must have refused spans above 99 characters, which leaves room
    // for the terminator.
    std::memcpy(number, text + from, static_cast<size_t>(end - from));
    number[end - from] = '\0';
}

// A copy of n characters on the character buffer.
const char* copyText(const char* from, int32_t n)
{
    char* text = externalAllocateString(n);
    std::memcpy(text, from, static_cast<size_t>(n));
    text[n] = '\0';
    return text;
}

} // namespace

extern "C" {

ReadLineResult externalReadLine(const char* fileName, int32_t k)
{
    if (k < 1)
        externalFormatError("Not possible to read line %d from file \"%s\":\nline numbers start at 1", k,
                            StringOrEmpty(fileName));
    FILE* f = nullptr;
    if (lineCache.file != nullptr && lineCache.path == StringOrEmpty(fileName) && k - 1 != 0 &&
        k - 1 >= lineCache.line) {
        f = lineCache.file;
        // The cache gives up the file before reading. The failure paths below close f, and the
        // cache would otherwise keep a closed file.
        lineCache.file = nullptr;
        skipLines(f, static_cast<int64_t>(k) - 1 - lineCache.line);
    } else {
        f = fileName != nullptr ? std::fopen(fileName, "rb") : nullptr;
        if (f == nullptr)
            externalFormatError("Not possible to open file \"%s\" for reading:\n%s\n",
                                StringOrEmpty(fileName), platformError(fileName != nullptr ? errno : EFAULT));
        skipLines(f, static_cast<int64_t>(k) - 1);
    }
    std::string line;
    bool read = false;
    // Caught here because the file has to be closed before the model error, which does not return.
    try {
        read = readLine(f, line);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        externalFormatError("Error when reading line %i from file\n\"%s\":\n%s", k, fileName,
                            platformError(ENOMEM));
    }
    // The end of the file is no error: an empty text with the flag 1. The file is closed and not
    // cached.
    if (!read) {
        std::fclose(f);
        return {"", 1};
    }
    const bool failed = std::ferror(f) != 0;
    // The length has to fit the allocator's int32_t, so longer lines take the same path as a
    // failed allocation.
    char* text = failed || line.size() >= static_cast<size_t>(INT32_MAX)
                     ? nullptr
                     : externalAllocateStringOrNull(static_cast<int32_t>(line.size()));
    if (text == nullptr) {
        // Taken before fclose, which may change errno.
        const int error = failed ? errno : ENOMEM;
        std::fclose(f);
        externalFormatError("Error when reading line %i from file\n\"%s\":\n%s", k, fileName,
                            platformError(error));
    }
    std::memcpy(text, line.data(), line.size());
    text[line.size()] = '\0';
    // Another file may still be cached when this call opened its own; closing it keeps at most one
    // file open between calls.
    if (lineCache.file != nullptr)
        std::fclose(lineCache.file);
    lineCache.file = nullptr;
    if (std::strlen(fileName) < kCachedPathLimit) {
        lineCache.file = f;
        lineCache.path = fileName;
        lineCache.line = k;
    } else {
        std::fclose(f);
    }
    return {text, 0};
}

StringArray externalListDirectory(const char* directory, int32_t n)
{
    StringArray result = StringCopyDims(1, &n);
    result.data = StringAllocate(n);
    static char empty[] = "";
    // Gives each element a valid text before the first name is stored.
    for (int32_t k = 0; k < n; ++k)
        result.data[k] = empty;
    const ArrayMark mark = PushMark();
    const char* name = StringOrEmpty(directory);
    DirectoryStream* stream = openDirectory(directory);
    if (stream == nullptr)
        externalFormatError("1: Not possible to get file names of \"%s\":\n%s", name, std::strerror(errno));
    int32_t count = 0;
    errno = 0;
    while (const DirectoryEntry* e = readDirectory(stream)) {
        if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0)
            continue;
        // Checked before storing, so name n+1 raises the error instead of being written past the
        // array.
        if (count >= n) {
            closeDirectory(stream);
            externalFormatError("Not possible to get file names of \"%s\":\nMore files in this directory as "
                                "reported by nFiles (= %i)",
                                name, n);
        }
        char* copy = externalAllocateStringOrNull(e->nameLength);
        // A null copy with errno set gives the system's reason, with errno 0 the plain storage
        // message. That is why errno is cleared before the loop and after each stored name.
        if (copy == nullptr) {
            const int error = errno;
            closeDirectory(stream);
            if (error != 0)
                externalFormatError("Not possible to get file names of \"%s\":\n%s", name,
                                    std::strerror(error));
            externalFormatError("Not possible to get file names of \"%s\":\nNot enough storage", name);
        }
        std::memcpy(copy, e->name, static_cast<size_t>(e->nameLength) + 1);
        result.data[count++] = copy;
        errno = 0;
    }
    // Null from readDirectory means the end or a failure; only errno tells them apart. It is saved
    // because closing the stream may change it.
    if (errno != 0) {
        const int error = errno;
        closeDirectory(stream);
        externalFormatError("Not possible to get file names of \"%s\":\n%s", name, std::strerror(error));
    }
    if (count < n) {
        closeDirectory(stream);
        externalFormatError(
            "Not possible to get file names of \"%s\":\nLess files (= %d) found as defined by "
            "argument nNames (= %d)",
            name, count, n);
    }
    // After a complete read the handle is already closed, so this mainly frees the stream.
    if (closeDirectory(stream) != 0)
        externalFormatError("Not possible to get file names of \"%s\":\n", name);
    PopMark(mark);
    return result;
}

GetenvResult externalGetenv(const char* name, int32_t convert)
{
    ModelFunctionScope frame("ModelicaInternal_getenv");
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    // An unset variable gives "" with 0, one set to an empty value gives "" with 1.
    if (value == nullptr)
        return {"", 0};
    const size_t length = std::strlen(value);
    // A value as long as the whole buffer cannot fit: the allocation raises
    // the buffer's error.
    char* copy =
        externalAllocateString(length < kSimplestringSize ? static_cast<int32_t>(length) : kSimplestringSize);
    std::memcpy(copy, value, length + 1);
    // Works on the copy, so the process environment keeps its backslashes.
    if (convert == 1)
        for (char* p = copy; *p != '\0'; ++p)
            if (*p == '\\')
                *p = '/';
    return {copy, 1};
}

ScanIntegerResult externalScanInteger(const char* text, int32_t start, int32_t unsignedFlag)
{
    const ScanIntegerResult failed = {start, 0};
    int32_t from = 0, p = numberStart(text, start, unsignedFlag, &from);
    if (p < 0)
        return failed;
    const int32_t digits = p;
    while (isDigit(text[p]))
        ++p;
    // Refuses a number that goes on as a real: "12.5" or "3e4" fails as a whole instead of
    // yielding 12 or 3. The length limit protects number[100].
    if (p == digits || p - from >= 100 || text[p] == '.' || text[p] == 'e' || text[p] == 'E')
        return failed;
    char number[100];
    copyNumber(text, from, p, number);
    errno = 0;
    const long value = strtol_l(number, nullptr, 10, getCLocale());
    // long may be wider than 32 bits, so the range is checked as well as ERANGE.
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return failed;
    // p is the 0-based position after the last digit, hence +1: "  42," from start 1 stops at p =
    // 4 and returns next 5, the comma.
    return {p + 1, static_cast<int32_t>(value)};
}

ScanRealResult externalScanReal(const char* text, int32_t start, int32_t unsignedFlag)
{
    const ScanRealResult failed = {start, 0.0};
    int32_t from = 0, p = numberStart(text, start, unsignedFlag, &from);
    if (p < 0)
        return failed;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." or a lone sign
    // fails.
    int32_t mantissaDigits = 0;
    while (isDigit(text[p]))
        ++p, ++mantissaDigits;
    if (text[p] == '.') {
        ++p;
        while (isDigit(text[p]))
            ++p, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return failed;
    if (text[p] == 'e' || text[p] == 'E') {
        ++p;
        if (text[p] == '+' || text[p] == '-')
            ++p;
        // An exponent mark without digits fails the whole scan: "1e+" does not yield 1.
        if (!isDigit(text[p]))
            return failed;
        while (isDigit(text[p]))
            ++p;
    }
    if (p - from < 1 || p - from > 99)
        return failed;
    char number[100];
    copyNumber(text, from, p, number);
    errno = 0;
    const double value = strtod_l(number, nullptr, getCLocale());
    // Only overflow is refused. Underflow may also set ERANGE, but its result is finite and is
    // kept.
    if (errno == ERANGE && std::isinf(value))
        return failed;
    return {p + 1, value};
}

ScanTextResult externalScanString(const char* text, int32_t start)
{
    const ScanTextResult failed = {start, ""};
    const int32_t from = scanStart(text, start);
    if (from < 0 || text[from] != '"')
        return failed;
    int32_t p = from + 1;
    // A quote right after a backslash does not end the text; the backslash stays in the result.
    while (text[p] != '\0' && !(text[p] == '"' && text[p - 1] != '\\'))
        ++p;
    // An unclosed text fails, and so does an empty pair of quotes.
    if (text[p] != '"' || p == from + 1)
        return failed;
    // p is at the closing quote, so +2 is the 1-based position after it: for "ab" in quotes from
    // start 1, p is 3, next is 5 and two characters are copied.
    return {p + 2, copyText(text + from + 1, p - from - 1)};
}

ScanTextResult externalScanIdentifier(const char* text, int32_t start)
{
    const ScanTextResult failed = {start, ""};
    const int32_t from = scanStart(text, start);
    if (from < 0 || !isalphaC(static_cast<unsigned char>(text[from])))
        return failed;
    int32_t p = from + 1;
    while (text[p] != '\0' && (isalnumC(static_cast<unsigned char>(text[p])) || text[p] == '_'))
        ++p;
    // "x_1+2" from start 1 stops at p = 3 and returns next 4 with the text "x_1".
    return {p + 1, copyText(text + from, p - from)};
}

double smoothTransitionDer(double a, double b, double x, double xsmall, double da, double db, double dx,
                           double dxsmall)
{
    // Negating x, xsmall and both derivatives leaves the ratio x / xsmall unchanged and makes the
    // comparisons below valid.
    if (xsmall < 0) {
        x = -x;
        xsmall = -xsmall;
        dx = -dx;
        dxsmall = -dxsmall;
    }
    const double halfPi = std::asin(1.0);
    double w, dw = 0;
    // With xsmall 0 one of the two outer branches applies to any ordinary x, so the division by
    // xsmall is not reached.
    if (x <= -xsmall) {
        w = 0;
    } else if (x >= xsmall) {
        w = 1;
    } else {
        const double u = x / xsmall;
        w = (std::tanh(std::tan(halfPi * u)) + 1) / 2;
        // The derivative of tanh(tan(v)) is 1 / (cos(v) cosh(tan(v)))^2, which is 1 / (g * g). The
        // inner derivative of x / xsmall is (dx - u * dxsmall) / xsmall. At x = 0 this gives w =
        // 0.5, g = 1 and dw = halfPi * dx / (2 * xsmall).
        const double g = std::cos(halfPi * u) * std::cosh(std::tan(halfPi * u));
        dw = halfPi * (dx - u * dxsmall) / (2 * xsmall) / (g * g);
    }
    // A side with weight 0 has its derivative replaced by 0, since 0 times an infinite or NaN
    // derivative would spoil the sum.
    const double daUsed = w > 0 ? da : 0, dbUsed = w < 1 ? db : 0;
    return w * daUsed + (1 - w) * dbUsed + dw * (a - b);
}

int32_t modelEventFlag(void) { return modelEvaluationState().event ? 1 : 0; }

void externalNoOperation(void) {}
int32_t externalReturnZero(void) { return 0; }

DirectoryStream* openDirectory(const char* name)
{
    if (name == nullptr) {
        errno = EFAULT;
        return nullptr;
    }
    if (*name == '\0') {
        errno = ENOTDIR;
        return nullptr;
    }
    struct stat status;
    // Whatever the reason stat gives, the caller sees ENOENT.
    if (stat(name, &status) != 0) {
        errno = ENOENT;
        return nullptr;
    }
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    DirectoryStream* s = new (std::nothrow) DirectoryStream;
    if (s == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    s->directory = name;
    const char last = s->directory.back();
    s->pattern = s->directory + (last == '/' || last == '\\' ? "" : "/") + "*";
    s->handle = opendir(name);
    if (s->handle == nullptr) {
        // Saved because delete may change errno, which is the caller's only account of the
        // failure.
        const int error = errno;
        delete s;
        errno = error;
        return nullptr;
    }
    // Points at an empty text, so the stream counts as usable before the first read.
    s->entry.name = s->current.c_str();
    return s;
}

DirectoryEntry* readDirectory(DirectoryStream* stream)
{
    if (stream == nullptr) {
        errno = EFAULT;
        return nullptr;
    }
    if (stream->entry.name == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    // The search has ended: null again, with errno left as the caller had it.
    if (stream->handle == nullptr)
        return nullptr;
    // readdir returns null both at the end and on an error and sets errno only for the error, so
    // it must be 0 beforehand.
    errno = 0;
    const dirent* d = readdir(stream->handle);
    if (d == nullptr) {
        const int error = errno;
        closedir(stream->handle);
        stream->handle = nullptr;
        stream->position = -1;
        errno = error;
        return nullptr;
    }
    // The name is copied because a later readdir may overwrite its entry. Assigning can move the
    // string's storage, so entry.name is set again afterwards.
    stream->current = d->d_name;
    ++stream->position;
    stream->entry.name = stream->current.c_str();
    stream->entry.nameLength = static_cast<uint16_t>(stream->current.size());
    return &stream->entry;
}

int32_t closeDirectory(DirectoryStream* stream)
{
    if (stream == nullptr) {
        errno = EFAULT;
        return -1;
    }
    int32_t result = 0;
    // The handle is null when the search already ended; then only the stream is freed and the
    // result is 0.
    if (stream->handle != nullptr && closedir(stream->handle) != 0)
        result = -1;
    stream->entry.name = nullptr;
    delete stream;
    return result;
}

void rewindDirectory(DirectoryStream* stream)
{
    if (stream == nullptr || stream->entry.name == nullptr)
        return;
    if (stream->handle != nullptr)
        closedir(stream->handle);
    // Opens by the stored path, so a search that has ended can start again. If this fails the
    // handle is null and the next read returns null.
    stream->handle = opendir(stream->directory.c_str());
    stream->position = 0;
}

int32_t tellDirectory(DirectoryStream* stream) { return stream != nullptr ? stream->position : -1; }

void seekDirectory(DirectoryStream* stream, int32_t k)
{
    if (stream == nullptr || k < -1) {
        errno = stream == nullptr ? EFAULT : EINVAL;
        return;
    }
    if (k == -1) {
        if (stream->handle != nullptr)
            closedir(stream->handle);
        stream->handle = nullptr;
        stream->position = -1;
        return;
    }
    rewindDirectory(stream);
    // For k = 2 two entries are consumed and the next read returns the third. With fewer than k
    // entries the loop stops at the end, leaving position -1.
    while (stream->position < k && readDirectory(stream) != nullptr) {
    }
}

} // extern "C"
