// The output core of the runtime: the raw writer that knows the two streams,
// the prefix mode, the log file and a host's hook; the level printer with the
// warning and error headings; the log file; the by-reference printers of the
// nonlinear solver.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "simrun/locale/c_locale.h"
#include "simrun/matfile/amatrix.h"
#include "simrun/messages/message_catalogue.h"

extern "C" {
char globalMessageBuffer[kGlobalMessageBufferSize] = "No message.";
}

// The matrix-file library leaves its messages in the runtime's buffer, where
// the runtime's callers read them.
static_assert(kGlobalMessageBufferSize == amatMessageSize);
[[maybe_unused]] static const bool matfileMessagesShared = (amatUseMessageBuffer(globalMessageBuffer), true);

namespace {

// Writes the prefix "name | " before the text and again after every line feed
// that more text follows (an empty text still gets its prefix).
void writePrefixed(FILE* stream, const RuntimeContext& c, const char* text)
{
    const char* p = text;
    if (*p == '\0')
        fprintf(stream, "%s | ", c.programName.c_str());
    bool atLineStart = true;
    while (*p != '\0') {
        if (atLineStart)
            fprintf(stream, "%s | ", c.programName.c_str());
        const char* nl = std::strchr(p, '\n');
        size_t n = nl != nullptr ? static_cast<size_t>(nl - p) + 1 : std::strlen(p);
        fwrite(p, 1, n, stream);
        p += n;
        atLineStart = nl != nullptr;
    }
}

// Copies at most `room` characters of a blank-padded text, stopping at a NUL,
// without its trailing blanks but keeping one character.
int32_t copyTrimmed(char* out, const char* text, int32_t length, int32_t room)
{
    int32_t n = 0;
    if (text != nullptr) {
        int32_t limit = length < room ? length : room;
        while (n < limit && text[n] != '\0')
            ++n;
        std::memcpy(out, text, static_cast<size_t>(n));
        while (n > 1 && out[n - 1] == ' ')
            --n;
    }
    out[n] = '\0';
    return n;
}

// Level 0 with a line feed (printTextN); levels 1 and 2 as they stand.
// One printer call is one line at every level: the warning and error
// streams get the line feed that printRaw does not add, so that a report of
// several lines does not run together.
void printSolverLine(int32_t level, const char* line)
{
    if (level == msgPlain) {
        printTextN(line, static_cast<int32_t>(std::strlen(line)));
    } else {
        printRaw(level, (std::string(line) + "\n").c_str());
    }
}

} // namespace

extern "C" {

void printRaw(int32_t level, const char* text)
{
    if (text == nullptr)
        return;
    RuntimeContext& c = *getRuntimeContext();
    if (c.messageHook != nullptr)
        c.messageHook(level, text);
    FILE* stream = level == msgWarning || level == msgError ? c.errorStream : c.messageStream;
    if (stream == nullptr)
        return;
    if (c.prefixOutput != 0) {
        writePrefixed(stream, c, text);
        return;
    }
    // Keep the console streams in order when both go to one terminal or file.
    if (stream == stderr)
        fflush(stdout);
    fputs(text, stream);
    if (stream == c.logFile && c.logFile != nullptr) {
        fflush(stream);
        if (level != msgPlain) {
            fflush(stdout);
            fputs(text, stderr);
        } else {
            fputs(text, stdout);
        }
    }
}

void printMessage(int32_t level, const char* text)
{
    const RuntimeContext& c = *getRuntimeContext();
    char heading[500];
    if (level == msgWarning) {
        snprintf(heading, sizeof heading, "\n... Warning message from %s\n", c.programName.c_str());
        printRaw(level, heading);
    } else if (level == msgError) {
        snprintf(heading, sizeof heading, "\n... Error message from %s\n", c.programName.c_str());
        printRaw(level, heading);
    }
    printRaw(level, text);
    if (level != msgPlain)
        printRaw(level, "\n");
}

void printMessageF(int32_t level, const char* format, ...)
{
    char buffer[2000];
    va_list args;
    va_start(args, format);
    vsnprintfC(buffer, sizeof buffer, format, args);
    va_end(args);
    printMessage(level, buffer);
}

int32_t printTextLevel(const int32_t* level, const char* text, int32_t n)
{
    char line[1000];
    int32_t k = 0;
    int32_t limit = n < 998 ? n : 998;
    if (text != nullptr)
        while (k < limit && text[k] != '\0') {
            line[k] = text[k];
            ++k;
        }
    line[k++] = '\n';
    line[k] = '\0';
    printMessage(level != nullptr ? *level : msgPlain, line);
    return 0;
}

int32_t printTextN(const char* text, int32_t n)
{
    const int32_t level = msgPlain;
    return printTextLevel(&level, text, n);
}

void msgtxtl_(int32_t level, const char* text, int32_t length)
{
    char line[200];
    copyTrimmed(line, text, length, 198);
    printSolverLine(level, line);
}

void msgtxt_(const char* text, int32_t length) { msgtxtl_(msgPlain, text, length); }

void msgdbll_(int32_t level, const char* text, const double* value, int32_t length)
{
    char line[200];
    int32_t n = copyTrimmed(line, text, length, 178);
    snprintf(line + n, sizeof line - static_cast<size_t>(n), " %G", value != nullptr ? *value : 0.0);
    printSolverLine(level, line);
}

void msgdbl_(const char* text, const double* value, int32_t length)
{
    msgdbll_(msgPlain, text, value, length);
}

void msgintl_(int32_t level, const char* text, const int32_t* value, int32_t length)
{
    char line[200];
    int32_t n = copyTrimmed(line, text, length, 183);
    snprintf(line + n, sizeof line - static_cast<size_t>(n), " %ld",
             static_cast<long>(value != nullptr ? *value : 0));
    printSolverLine(level, line);
}

void msgint_(const char* text, const int32_t* value, int32_t length)
{
    msgintl_(msgPlain, text, value, length);
}

void msgdbltxtl_(int32_t level, const char* text, const double* value, const char* text2, int32_t length,
                 int32_t length2)
{
    char line[200];
    char second[200];
    int32_t n = copyTrimmed(line, text, length, 150);
    copyTrimmed(second, text2, length2, 198);
    snprintf(line + n, sizeof line - static_cast<size_t>(n), " %G%s", value != nullptr ? *value : 0.0,
             second);
    printSolverLine(level, line);
}

void msgdbltxt_(const char* text, const double* value, const char* text2, int32_t length, int32_t length2)
{
    msgdbltxtl_(msgPlain, text, value, text2, length, length2);
}

void msgvecl_(int32_t level, const char* label, const double* values, const int32_t* n)
{
    char line[200];
    int32_t count = n != nullptr ? *n : 0;
    int32_t used = snprintf(line, 160, "%s{", label != nullptr ? label : "");
    if (used < 0)
        used = 0;
    if (used > 159)
        used = 159;
    for (int32_t i = 0; i < count && values != nullptr; ++i) {
        if (i > 0)
            line[used++] = ',';
        if (i > 0 && i % 5 == 0) {
            line[used] = '\0';
            printSolverLine(level, line);
            used = 0;
            line[used++] = ' ';
        }
        if (used >= 180)
            break;
        int32_t k = snprintf(line + used, sizeof line - static_cast<size_t>(used), " %G", values[i]);
        used += k > 0 ? k : 0;
        if (used > 190)
            used = 190;
    }
    snprintf(line + used, sizeof line - static_cast<size_t>(used), " }");
    printSolverLine(level, line);
}

void msgvec_(const char* label, const double* values, const int32_t* n)
{
    msgvecl_(msgPlain, label, values, n);
}

void msgstrl_(int32_t level, const char* text)
{
    if (text == nullptr)
        return;
    printSolverLine(level, text);
}

} // extern "C"

// ---- log file ------------------------------------------------------------

const char* baseName(const char* path)
{
    if (path == nullptr)
        return "";
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

int32_t openLog(const char* programName, const char* logFileName)
{
    RuntimeContext& c = *getRuntimeContext();
    if (c.logFile != nullptr)
        closeLog(0);
    c.messageStream = stdout;
    c.errorStream = stderr;
    c.programName = baseName(programName != nullptr ? programName : "");
    c.logFileName = logFileName != nullptr ? logFileName : "";
    if (logFileName == nullptr || std::strcmp(logFileName, "nolog") == 0)
        return 0;
    FILE* log = std::fopen(logFileName, "w");
    if (log == nullptr)
        return 0;
    c.logFile = log;
    c.messageStream = log;
    c.errorStream = log;
    char stamp[64] = "";
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) != nullptr) {
        strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &local);
    }
    fprintf(log, "Log-file of program %s\n(generated: %s)\n\n", programName != nullptr ? programName : "",
            stamp);
    fflush(log);
    return 1;
}

void closeLog(int32_t mode)
{
    RuntimeContext& c = *getRuntimeContext();
    if (c.logFile != nullptr) {
        std::fclose(c.logFile);
        c.logFile = nullptr;
        c.messageStream = stdout;
        c.errorStream = stderr;
    }
    if (mode != 2)
        fflush(nullptr);
}

void setOutputPrefix() { getRuntimeContext()->prefixOutput = 1; }

const char* getProgramName() { return getRuntimeContext()->programName.c_str(); }

FILE* getMessageStream() { return getRuntimeContext()->messageStream; }
