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

#include "fuzz/fuzz_mev_runtime.h"
#include "fuzz/fuzz_temp_file.h"
#include "simrun/inputfile/input_file.h"
#include "simrun/multisim/multi_simulation.h"

namespace {

// The reader ends the process on a name of its first line that does not fit
// its buffer (a documented limit, not a fault): such inputs are not read.
// The names are found here as the reader finds them: a name in double quotes
// runs to the next quote (line breaks included), any other to a separator or
// a line break, and separators after a name are skipped; the first line
// ends at a line break where a name would start.
bool holdsOverlongName(const uint8_t* data, size_t size)
{
    constexpr size_t kLimit = 898; // the reader's room for a name, less its terminator and one
    const auto isSeparator = [](int c) { return c == '\t' || c == ' ' || c == ',' || c == ';'; };
    size_t i = 0;
    const auto next = [&]() -> int { return i < size ? data[i++] : EOF; };
    for (;;) {
        int c = next();
        if (c == EOF || c == '\n' || c == '\r')
            return false;
        size_t n = 0;
        if (c == '"') {
            for (c = next(); c != '"' && c != EOF; c = next())
                if (++n > kLimit)
                    return true;
            c = next();
        } else {
            for (; c != EOF && c != '\n' && c != '\r' && !isSeparator(c); c = next())
                if (++n > kLimit)
                    return true;
        }
        while (isSeparator(c))
            c = next();
        if (c != EOF)
            --i;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mev_fuzz_quiet();
    if (holdsOverlongName(data, size))
        return 0;
    const std::string path = fuzz_temp_file("mev_multisim_csv", "multIn.csv", data, size);
    if (path.empty())
        return 0;
    InputRecord* record = mev_fuzz_record();
    if (record == nullptr)
        return 0;
    MultiSimRecord ms;
    for (int row = 0; row < 100000; ++row) {
        if (multiSimReadRow(path.c_str(), path.c_str(), "/dev/null", record, &ms) != 1)
            break;
        multiSimWriteRow(&ms, row % 2);
    }
    multiSimClose(&ms);
    mev_fuzz_release(record);
    return 0;
}
