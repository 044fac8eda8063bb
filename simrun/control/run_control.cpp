// Run control through files: status, success and failure files, the stop file
// and the request file with its line handlers.
//
// A request or stop file is renamed to its backup before it is read and
// removed afterwards, so each file is consumed at most once and the host may
// write a new one while the program works.
#include "simrun/control/run_control.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "simrun/locale/c_locale.h"

namespace {

// While this is null, every set command is answered with "Unknown parameter".
VariableLookup variableLookup = nullptr;

double monotonicMs()
{
    timespec ts;
    // The -1 marks a failed reading; serveRunControl then treats the status as due rather than
    // waiting on a broken clock.
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return -1;
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

RunControlClock runControlClock = monotonicMs;
double clockMark = -2; // -2 until first used

// Reads one line of at most max characters (line feed included when it fits)
// into buffer; the rest of a longer line is read as the next line.
bool readLine(FILE* f, char* buffer, int max) { return std::fgets(buffer, max + 1, f) != nullptr; }

// Renames a run-control file to its backup, removing an old backup first.
bool renameToBackup(const char* fileName)
{
    std::string from = runControlPath(fileName);
    std::string to = runControlBackupPath(fileName);
    std::remove(to.c_str());
    // The rename is what claims the file: if it fails, typically because the host has written
    // none, the callers have nothing to consume.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

std::string runControlPath(const char* name)
{
    std::string s = name != nullptr ? name : "";
    // Only one trailing dot is dropped, so "status." becomes "status".
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

std::string runControlBackupPath(const char* name)
{
    char backup[200];
    // At most 190 characters of the name plus "bak" and the terminator fit the 200 bytes.
    // "request." gives "request.bak".
    snprintf(backup, sizeof backup, "%.190sbak", name != nullptr ? name : "");
    return runControlPath(backup);
}

int32_t writeStatusFile(const char* fileName, const char* text)
{
    std::string path = runControlPath(fileName);
    // The text goes to a temporary file beside the target and is then renamed over it, so a
    // polling host never reads a half-written status. The process id keeps two programs in one
    // directory apart.
    std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    FILE* f = nullptr;
    for (int attempt = 0; attempt < 100 && f == nullptr; ++attempt)
        f = std::fopen(temporary.c_str(), "w");
    if (f == nullptr)
        return 0;
    // A line feed is added to the given text, so "Failed\n" ends with an empty line.
    bool ok = std::fputs(text != nullptr ? text : "", f) >= 0 && std::fputc('\n', f) != EOF;
    // fclose stands first so that it runs even after a failed write; it can also be the first to
    // report a full disk.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return 0;
    }
    return 1;
}

int32_t takeStopFile(const char* fileName, char* buffer)
{
    if (buffer != nullptr)
        buffer[0] = '\0';
    // The rename alone decides the result: a stop file that cannot be opened afterwards still
    // counts as a stop.
    if (!renameToBackup(fileName))
        return 0;
    std::string backup = runControlBackupPath(fileName);
    FILE* f = std::fopen(backup.c_str(), "r");
    if (f != nullptr) {
        // A caller's buffer must hold 100 characters, the 99 that are read and the terminator.
        char line[100];
        if (readLine(f, line, 99) && buffer != nullptr)
            std::memcpy(buffer, line, std::strlen(line) + 1);
        std::fclose(f);
    }
    std::remove(backup.c_str());
    return 1;
}

int32_t readRequestFile(const char* fileName, double* parameters, double* second, void* data, double* third,
                        RequestLineHandler handler, RequestLineCallback callback)
{
    if (!renameToBackup(fileName))
        return 0;
    std::string backup = runControlBackupPath(fileName);
    FILE* f = std::fopen(backup.c_str(), "r");
    if (f == nullptr)
        return 1;
    // One vector is enough to count as present; the handler must still check the one it writes to.
    const bool vectors = parameters != nullptr || second != nullptr || third != nullptr;
    char line[2000];
    // A line over 1999 characters reaches the handler and the callback in pieces, each treated as
    // a line of its own.
    while (readLine(f, line, 1999)) {
        if (handler != nullptr)
            handler(line, vectors ? 1 : 0, parameters, second, data, third);
        if (callback != nullptr)
            callback(line);
    }
    std::fclose(f);
    std::remove(backup.c_str());
    // Reports that a request file was taken, not that its commands were understood.
    return 1;
}

void setRequestHandler(RequestLineHandler handler) { getRuntimeContext()->requestHandler = handler; }

void setVariableLookup(VariableLookup lookup) { variableLookup = lookup; }

int applyRequestLine(const char* line, int vectorsPresent, double* parameters, double* second, void*,
                     double* third)
{
    if (line == nullptr)
        return 0;
    // serveRunControl passes no vectors, so there a set command is only reported as ignored, and
    // the run control flag stays unchanged.
    if (vectorsPresent == 0) {
        printMessageF(msgPlain, "Ignoring message %s since no vectors\n", line);
        return 0;
    }
    RuntimeContext& c = *getRuntimeContext();
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    int commands = 0, sets = 0;
    size_t start = 0;
    // Commands are separated by ';', and empty ones are skipped without being counted, so "a;;b;"
    // holds two.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string command = text.substr(start, end - start);
        start = end + 1;
        if (command.empty()) {
            if (end == text.size())
                break;
            continue;
        }
        ++commands;
        double value = 0;
        unsigned number = 0;
        char name[256], valueText[256];
        if (std::sscanf(command.c_str(), "tscale_=%lg", &value) == 1 ||
            std::sscanf(command.c_str(), "realtime_=%lg", &value) == 1) {
            // Accepted; this runtime has no real-time clock to scale.
        } else if (std::sscanf(command.c_str(), "set %ul %255s %255s", &number, name, valueText) == 3) {
            // In the format, %u is followed by a literal 'l'. Take "set 7l p1 2.5" with a lookup
            // giving kind 0, index 3 and factor 0.001: parameters[2] becomes 0.0025, the message
            // shows the unscaled 2.5, and the highest set number rises to at least 7.
            int32_t kind = -1, index = 0;
            double factor = 1.0;
            bool known = variableLookup != nullptr && variableLookup(name, &kind, &index, &factor) != 0;
            double* target = !known      ? nullptr
                             : kind == 0 ? parameters
                             : kind == 4 ? third
                             : kind == 6 ? second
                                         : nullptr;
            // Also reached for a known name whose kind has no vector here or whose vector was
            // passed as null. The index is 1-based, so 0 is refused.
            if (target == nullptr || index < 1) {
                printMessageF(msgPlain, "Unknown parameter %s\n", name);
            } else {
                // Only ever raised, so a lower number arriving late does not move the
                // acknowledgement in the status line backwards.
                if (static_cast<int64_t>(number) > c.highestSetNumber)
                    c.highestSetNumber = number;
                double read = 0;
                std::sscanf(valueText, "%lg", &read);
                target[index - 1] = read * factor;
                printMessageF(msgPlain, "Poke: %s = %g\n", name, read);
                ++sets;
            }
        } else {
            printMessage(msgPlain, "Incorrectly formatted\n");
        }
        if (end == text.size())
            break;
    }
    // Any non-empty command counts, even a malformed one: it shows that a host is there, and
    // serveRunControl then serves the files at every call.
    if (commands > 0)
        c.runControlFlag = 1;
    // The change counter moves only when a value was really stored, and once per line however many
    // sets it held.
    if (sets > 0)
        getModelInfoRecord()[miChangeCounter - 1] += 1;
    return 0;
}

void stopRequestLine(const char* line)
{
    // The match is exact apart from one line feed, so "Stop now" or "stop" does nothing.
    if (line != nullptr && (std::strcmp(line, "Stop") == 0 || std::strcmp(line, "Stop\n") == 0))
        getRuntimeContext()->stopFlag = 1;
}

int32_t pollRequestFile(double* parameters, double* second, void* data, double* third)
{
    RuntimeContext& c = *getRuntimeContext();
    // Reads at every call, without the pacing of serveRunControl, and passes the vectors on so
    // that set commands can take effect.
    readRequestFile("request.", parameters, second, data, third, c.requestHandler, stopRequestLine);
    return c.stopFlag;
}

int32_t serveRunControl(double time)
{
    RuntimeContext& c = *getRuntimeContext();
    ++c.serveCallCount;
    // The first call only starts the interval, so a working clock makes the first status due a
    // second later at the earliest.
    if (clockMark == -2)
        clockMark = runControlClock();
    // Until a host has taken control, the early calls, multiple simulations and fixed-step runs
    // with a rate above 10 leave without touching any file.
    if (c.runControlFlag == 0) {
        if (c.serveCallCount < 10 || c.multiSimulation != 0)
            return 0;
        if (getModelInfoRecord()[miFixedStepFlags - 1] != 0 && c.fixedStepRate > 10.0)
            return 0;
    }
    bool due = false;
    // The clock is read only once ten calls have gathered, which keeps frequent calls cheap. A
    // clock that failed or ran backwards counts as due, as waiting for the old mark could take
    // arbitrarily long.
    if (c.serveCallCount >= 10) {
        double now = runControlClock();
        if (now == -1 || now - clockMark >= 1000 || now < clockMark) {
            due = true;
            clockMark = now;
        }
        c.serveCallCount = 0;
    }
    if (!due && c.runControlFlag == 0)
        return 0;
    char status[128];
    // The leading number, as in "7l Simulating", tells the host the highest set command applied so
    // far.
    if (c.highestSetNumber >= 0)
        snprintfC(status, sizeof status, "%lul Simulating: Time= %-10.4g\n",
                  static_cast<unsigned long>(c.highestSetNumber), time);
    else
        snprintfC(status, sizeof status, "Simulating: Time= %-10.4g\n", time);
    if (c.statusAllowed != 0)
        writeStatusFile("status.", status);
    // Without vectors this pass cannot change the model, but a "Stop" line still gets through by
    // way of stopRequestLine.
    readRequestFile("request.", nullptr, nullptr, nullptr, nullptr, c.requestHandler, stopRequestLine);
    if (c.stopFlag != 0)
        return 1;
    // The stop file is looked at when a status is due, or at every call once a
    // host has taken run control.
    char buffer[100];
    if ((due || c.runControlFlag != 0) && takeStopFile("stop.", buffer) != 0)
        return 1;
    return 0;
}

int32_t writeFinalStatus(int32_t success)
{
    const char* text = success == 1 ? "Finished\n" : "Failed\n";
    writeStatusFile(success == 1 ? "success." : "failure.", text);
    // The outcome of an earlier run must not stand beside this one.
    std::remove(runControlPath(success == 1 ? "failure." : "success.").c_str());
    // Written last, so a host that sees the final status finds the outcome file already settled.
    // Only this write decides the result.
    return writeStatusFile("status.", text);
}

void removeOutcomeFiles()
{
    std::remove(runControlPath("success.").c_str());
    std::remove(runControlPath("failure.").c_str());
}

void setRunControlClock(RunControlClock clock)
{
    runControlClock = clock != nullptr ? clock : monotonicMs;
    // Times from two clocks cannot be compared, so the next call takes a fresh mark from the new
    // one. A replacement must count in milliseconds and use -1 for a failed reading.
    clockMark = -2;
}

// Restarts the one-second interval at the next serveRunControl call; the count of calls is left as
// it is.
void resetRunControlClock() { clockMark = -2; }
