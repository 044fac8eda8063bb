// Fuzz target of the input-file reader: the input is taken as a whole input
// file (text or binary form) and read into a new record and into a record
// with rows of every category; a damaged file must end in a failure with its
// message, never in a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_mev_runtime.h"
#include "fuzz/fuzz_temp_file.h"
#include "simrun/inputfile/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mev_fuzz_quiet();
    const std::string path = fuzz_temp_file("mev_input_file", "qxin.txt", data, size);
    if (path.empty())
        return 0;
    if (InputRecord* r = amevrunRead(path.c_str(), nullptr))
        mev_fuzz_release(r);
    if (InputRecord* given = mev_fuzz_record()) {
        amevrunRead(path.c_str(), given);
        mev_fuzz_release(given);
    }
    return 0;
}
