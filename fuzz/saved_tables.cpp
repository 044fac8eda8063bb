// Fuzz target: the readers of saved tables (symbol table, dynamic array)
// on arbitrary bytes, through a file stream and through a standard stream.
// Each must refuse or accept the input without a fault, and a table read
// must answer lookups afterwards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "support/binfile/binfile.h"
#include "support/binfile/dyntab_file.h"
#include "support/text/tlm_symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);

    std::istringstream is(bytes);
    SYMBOL_TAB s;
    s.read(is);
    s.intern("probe");
    s.find("");

    std::istringstream is2(bytes);
    DYNTAB<uint32_t> d;
    read_dyntab(is2, d);

    const std::string path = fuzz_temp_file("fuzz_saved_tables", "tables.bin", data, size);
    if (path.empty())
        return 0;
    {
        BINFILE f;
        if (f.open_read(path.c_str())) {
            SYMBOL_TAB t;
            if (t.read(f)) {
                DYNTAB<double> rest;
                read_dyntab(f, rest);
            }
            t.intern("probe");
            char* text = nullptr;
            f.seek_read(0, std::ios::beg);
            f.clear_error();
            f.read_text(text);
            std::free(text);
        }
    }
    return 0;
}
