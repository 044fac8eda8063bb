// Fuzz target of the multi-simulation table reader: the input is taken as a
// whole input table (multIn.csv, its first line naming the start values) and
// also as the output header, and every row is applied to a record with rows
// of every category and written out; a damaged table must end the rows,
// never fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "simrun/inputfile/input_file.h"
#include "simrun/multisim/multi_simulation.h"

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
        r->rows[i].value = i;
    }
    return r;
}

// The reader ends the process on a name that does not fit its buffer (a
// documented limit, not a fault): such inputs are not read.  Any run of
// name characters, or of quoted text, of this length is refused.
bool holdsOverlongName(const uint8_t* data, size_t size)
{
    constexpr size_t kLimit = 800;
    size_t run = 0;
    bool inQuotes = false;
    for (size_t i = 0; i < size; ++i) {
        const int c = data[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            run = 0;
            continue;
        }
        const bool breaks =
            !inQuotes && (c == '\t' || c == ' ' || c == ',' || c == ';' || c == '\n' || c == '\r');
        run = breaks ? 0 : run + 1;
        if (run >= kLimit)
            return true;
    }
    return false;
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
    if (holdsOverlongName(data, size))
        return 0;
    const std::string path = fuzz_temp_file("mev_multisim_csv", "multIn.csv", data, size);
    if (path.empty())
        return 0;
    InputRecord* record = modelRecord();
    if (record == nullptr)
        return 0;
    MultiSimRecord ms;
    for (int row = 0; row < 100000; ++row) {
        if (multiSimReadRow(path.c_str(), path.c_str(), "/dev/null", record, &ms) != 1)
            break;
        multiSimWriteRow(&ms, row % 2);
    }
    multiSimClose(&ms);
    freeInputRecord(record);
    std::free(record);
    return 0;
}
