// Fuzz target: a line of the run-control request file, as a host writes it,
// and the same bytes as a catalogue format.  Neither may read or write out of
// bounds, whatever the line holds.
#include <cstdint>
#include <cstring>
#include <string>

#include "simrun/control/run_control.h"
#include "simrun/messages/message_catalogue.h"

namespace {

int32_t lookup(const char* name, int32_t* kind, int32_t* index, double* factor)
{
    *factor = 2.0;
    *index = 1 + static_cast<int32_t>(std::strlen(name) % 3);
    *kind = name[0] == 'p' ? 0 : name[0] == 'u' ? 4 : name[0] == 'w' ? 6 : 2;
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        initRuntimeState();
        getRuntimeContext()->messageStream = nullptr; // printing reaches no stream
        getRuntimeContext()->errorStream = nullptr;
        setVariableLookup(lookup);
        return true;
    }();
    (void)ready;
    std::string line(reinterpret_cast<const char*>(data), size);
    double parameters[3] = {}, second[3] = {}, third[3] = {};
    applyRequestLine(line.c_str(), 1, parameters, second, nullptr, third);
    stopRequestLine(line.c_str());

    const double reals[2] = {1.0, 2.0};
    const int32_t integers[2] = {3, 4};
    MessageText field{line.data(), static_cast<int32_t>(size % 40)};
    MessageArgs args;
    args.reals = reals;
    args.nReals = 2;
    args.integers = integers;
    args.nIntegers = 2;
    args.texts = &field;
    args.nTexts = 1;
    char out[128];
    expandMessageText(out, sizeof out, line.c_str(), args);
    return 0;
}
