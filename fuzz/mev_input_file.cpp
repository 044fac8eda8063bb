// Fuzz target of the input-file reader: the input is taken as a whole input
// file (text or binary form) and read into a new record and into a record
// with rows of every category; a damaged file must end in a failure with its
// message, never in a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "simrun/inputfile/input_file.h"

namespace {

// A record of its own with one row of each category.
InputRecord* modelRecord()
{
    static const char* const names[] = {"p", "x", "der(x)", "y", "u", "w", "s"};
    static const uint8_t categories[] = {svParameter, svState,     svDerivative, svOutput,
                                         svInput,     svAuxiliary, svString};
    InputRecord* r = newInputRecord();
    if (r == nullptr)
        return nullptr;
    r->nRows = 7;
    r->ownsTables = 1;
    r->names = static_cast<char**>(std::calloc(7, sizeof(char*)));
    r->descriptions = static_cast<char**>(std::calloc(7, sizeof(char*)));
    r->rows = static_cast<StartValueRow*>(std::calloc(7, sizeof(StartValueRow)));
    for (int i = 0; i < 7; ++i) {
        r->names[i] = strdup(names[i]);
        r->descriptions[i] = strdup("");
        r->rows[i].category = categories[i];
    }
    return r;
}

void release(InputRecord* r)
{
    freeInputRecord(r);
    std::free(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        RuntimeContext& c = *getRuntimeContext();
        c.messageStream = std::fopen("/dev/null", "w");
        c.errorStream = c.messageStream;
        return true;
    }();
    (void)quiet;
    const std::string path = fuzz_temp_file("mev_input_file", "qxin.txt", data, size);
    if (path.empty())
        return 0;
    if (InputRecord* r = amevrunRead(path.c_str(), nullptr))
        release(r);
    if (InputRecord* given = modelRecord()) {
        amevrunRead(path.c_str(), given);
        release(given);
    }
    return 0;
}
