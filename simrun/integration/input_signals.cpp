// Input signals from a trajectory file, and the fixed real-time answers.
#include "simrun/integration/input_signals.h"

#include <cstring>
#include <string>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"
#include "simrun/trajectory/trajectory_interp.h"

namespace {

// The module's whole state. zero starts at 1 and drops to 0 only once a trajectory is ready to
// evaluate; count is kept even when loading fails, since it sets how many entries of u are
// cleared.
struct InputSignals {
    int32_t zero = 1;
    int32_t count = 0;
    Atrajectory* trajectory = nullptr;
};

InputSignals inputs;

// Read from the runtime context on each call, so a changed grid takes effect without reading the
// file again.
bool realTime() { return getRuntimeContext()->method.grid == 5; }

// Appends text to the message when it stays within the runtime's buffer
// size; false (nothing appended) otherwise.
bool appendBounded(std::string& message, const std::string& text)
{
    // A total equal to the buffer size is refused too, which leaves room for the terminating null.
    if (message.size() + text.size() >= static_cast<size_t>(kGlobalMessageBufferSize))
        return false;
    message += text;
    return true;
}

} // namespace

int32_t readInputSignals(const char* fileName, double time, int32_t* status, int32_t print,
                         int32_t* indexFlag, char** names, int32_t count)
{
    if (status == nullptr || indexFlag == nullptr)
        return 1;
    // Drops the trajectory of an earlier call, so repeated reads do not leak, and every early
    // return below leaves the inputs at zero.
    freeInputSignals();
    inputs.zero = 1;
    *status = 0;
    *indexFlag = 0;
    inputs.count = count > 0 ? count : 0;
    if (inputs.count == 0)
        return 0;
    if (realTime())
        return 0;
    const std::string file = fileName != nullptr && fileName[0] != '\0' ? fileName : "qxu.txt";
    printMessageF(msgPlain, "... \"%.300s\" loading (input signals u)\n", file.c_str());
    Atrajectory* t = atrajLoad(file.c_str(), 1);
    if (t == nullptr) {
        std::string message;
        const char* opened = "Not possible to open file";
        // A failed load leaves its text in globalMessageBuffer. This prefix separates a file that
        // could not be opened from one that was opened but not understood.
        if (std::strncmp(globalMessageBuffer, opened, std::strlen(opened)) == 0) {
            // The reason is what follows the last colon, trimmed below: ": No such file\n" becomes
            // "No such file".
            const char* reason = std::strrchr(globalMessageBuffer, ':');
            std::string why = reason != nullptr ? reason + 1 : "";
            while (!why.empty() && (why.front() == ' '))
                why.erase(0, 1);
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            message = "The following model input signals are assumed to be zero during\nsimulation, "
                      "since file \"" +
                      file + "\" could not be opened\n(" + why + "):\n";
        } else {
            if (print != 0)
                printMessage(msgWarning, globalMessageBuffer);
            message = "The following model input signals are assumed to be zero during\nsimulation, "
                      "since file \"" +
                      file + "\" could not be read:\n";
        }
        // The list ends at the first name that no longer fits.
        for (int32_t i = 0; i < inputs.count; ++i) {
            const char* name = names[i] != nullptr ? names[i] : "";
            // Each name costs its length plus four characters, so "u1" adds six.
            if (!appendBounded(message, std::string("   ") + name + "\n"))
                break;
        }
        if (print != 0)
            printMessage(msgWarning, message.c_str());
        *status = -1;
        return 0;
    }
    if (atrajNSignals(t) > 0) {
        const char* first = atrajSignalName(t, 0);
        if (first != nullptr && std::strcmp(first, "Index") == 0)
            *indexFlag = 1;
    }
    // Matches the model's names with the file's signals. Result 1 still gives a usable trajectory,
    // with the unmatched names left in globalMessageBuffer; any other non-zero result makes it
    // unusable.
    const int result = atrajEvalInit(t, names, inputs.count, time);
    if (result == 1) {
        if (print != 0)
            printMessageF(msgWarning,
                          "The following model input signals are not defined by the trajectory on\n"
                          "file \"%s\" and are assumed to be zero during simulation:\n%s",
                          file.c_str(), globalMessageBuffer);
    } else if (result != 0) {
        if (print != 0)
            printMessage(msgWarning, globalMessageBuffer);
    }
    if (result == 0 || result == 1) {
        // From here the module owns the trajectory, and freeInputSignals deletes it.
        inputs.trajectory = t;
        inputs.zero = 0;
    } else {
        // inputs.trajectory is still null here, so the local pointer is the only handle; zero
        // stays 1 and evaluateInputs goes on filling u with zeros.
        atrajDelete(t);
    }
    return 0;
}

int32_t evaluateInputs(double t, double* u)
{
    // With no inputs u is left untouched, not cleared.
    if (inputs.count <= 0 || u == nullptr)
        return 0;
    if (inputs.zero != 0 || inputs.trajectory == nullptr || realTime()) {
        std::memset(u, 0, sizeof(double) * static_cast<size_t>(inputs.count));
        return 0;
    }
    atrajEvalD(inputs.trajectory, t, u);
    return 0;
}

void updateInputSignals(double t, double* u) { evaluateInputs(t, u); }

int32_t inputNextDiscontinuity(double* time, int32_t* order)
{
    (void)order;
    if (inputs.zero != 0 || inputs.trajectory == nullptr || realTime())
        return 0;
    int pending = 0;
    const double next = atrajNextEvent(inputs.trajectory, &pending);
    // The caller's time is written only when an event is pending, so a value set beforehand
    // survives.
    if (pending != 0)
        *time = next;
    return 0;
}

int32_t inputPassDiscontinuity()
{
    if (inputs.zero != 0 || inputs.trajectory == nullptr || realTime())
        return 0;
    // Same guard as in inputNextDiscontinuity, so an event is passed only where one could have
    // been reported.
    atrajPassEvent(inputs.trajectory);
    return 0;
}

void freeInputSignals()
{
    if (inputs.trajectory != nullptr)
        atrajDelete(inputs.trajectory);
    // Also sets count back to 0, after which evaluateInputs writes nothing until the next read.
    inputs = InputSignals{};
}

// Also true before the first read and after freeInputSignals; real time is not considered here.
bool inputsAreZero() { return inputs.zero != 0; }

int32_t realTimeStart()
{
    printMessage(msgError, "The realtime-part of mevrun is not available for the machine\nwhere mevrun is "
                           "running (i.e., grid=5 is not possible).\n");
    return 1;
}
int32_t realTimeOutput(const double*, double*) { return 1; }
int32_t realTimeOutputWithParameters(const double*, const double*, double*) { return 1; }
void realTimeEnd() {}
