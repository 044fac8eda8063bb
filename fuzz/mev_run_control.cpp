// Fuzz target of the run-control files a host writes: the input up to its
// first NUL byte is taken as "request.", the rest (when there is a NUL) as
// "stop.".  An input of even size is read by a poll with the request
// vectors; one of odd size by the serve calls of two output points (without
// vectors, with the status due), after which the outcome is written (success
// or failure by the next bit of the size).  No content may make the readers
// fault.  The files live in a private folder the target enters for each
// input and leaves again, so the replay's own paths stay valid.  Every input
// starts from the same run-control state: no serve calls counted, no set
// number seen, the clock not yet read, and none of the files present but the
// backups, which the readers remove before they take a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "simrun/context/runtime_context.h"
#include "simrun/control/run_control.h"

namespace {

int32_t lookup(const char* name, int32_t* kind, int32_t* index, double* factor)
{
    *factor = -1.0;
    *index = 1 + static_cast<int32_t>(std::strlen(name) % 3);
    *kind = name[0] == 'p' ? 0 : name[0] == 'u' ? 4 : 6;
    return name[0] != 'z';
}

double noClock() { return -1; }

// Writes "request." and, when the input holds a NUL, "stop.".
bool writeControlFiles(const uint8_t* data, size_t size)
{
    const void* nul = std::memchr(data, 0, size);
    const size_t requestSize = nul != nullptr ? static_cast<const uint8_t*>(nul) - data : size;
    if (!fuzz_write_file(runControlPath("request.").c_str(), data, requestSize))
        return false;
    if (nul == nullptr)
        return true;
    return fuzz_write_file(runControlPath("stop.").c_str(), data + requestSize + 1, size - requestSize - 1);
}

// The files an input may leave: its request and stop files when no reader
// took them, and the status.
const char* const kLeft[] = {"request.", "stop.", "status."};
// Every file the readers and writers name.
const char* const kFiles[] = {"request.", "stop.",       "status.", "success.",
                              "failure.", "request.bak", "stop.bak"};

template <size_t N> void removeFiles(const char* const (&names)[N])
{
    for (const char* name : names)
        std::remove(runControlPath(name).c_str());
}

const char* folder = nullptr;
std::string home;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        initRuntimeState();
        getRuntimeContext()->messageStream = nullptr; // printing reaches no stream
        getRuntimeContext()->errorStream = nullptr;
        setVariableLookup(lookup);
        setRequestHandler(applyRequestLine);
        setRunControlClock(noClock);
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            std::abort();
        folder = fuzz_private_folder("mev_run_control").c_str();
        home = cwd;
        std::atexit([] {
            if (chdir(folder) == 0) {
                removeFiles(kFiles);
                if (chdir(home.c_str()) != 0)
                    std::abort();
            }
        });
        return true;
    }();
    (void)ready;
    if (chdir(folder) != 0)
        std::abort();
    RuntimeContext& c = *getRuntimeContext();
    c.runControlFlag = 1;
    c.statusAllowed = 1;
    c.stopFlag = 0;
    c.serveCallCount = 0;
    c.highestSetNumber = -1;
    resetRunControlClock();
    if (size % 2 == 0) {
        if (writeControlFiles(data, size)) {
            double parameters[3] = {}, second[3] = {}, third[3] = {};
            pollRequestFile(parameters, second, nullptr, third);
        }
    } else {
        if (writeControlFiles(data, size)) {
            serveRunControl(1.0);
            serveRunControl(2.0);
        }
        writeFinalStatus(static_cast<int32_t>(size / 2 % 2));
        removeOutcomeFiles();
    }
    removeFiles(kLeft);
    c.stopFlag = 0;
    if (chdir(home.c_str()) != 0)
        std::abort();
    return 0;
}
