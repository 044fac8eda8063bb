// What the fuzz targets of the runtime's readers share: the runtime's
// messages sent nowhere, and a start-value record of its own with one row of
// each category.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "simrun/context/runtime_context.h"
#include "simrun/inputfile/input_file.h"

// Sends the runtime's messages and errors to /dev/null, once per process.
inline void mev_fuzz_quiet()
{
    static const bool quiet = [] {
        RuntimeContext& c = *getRuntimeContext();
        c.messageStream = std::fopen("/dev/null", "w");
        c.errorStream = c.messageStream;
        return true;
    }();
    (void)quiet;
}

// A record of its own with one row of each category, row i of value i;
// null when it could not be made.
inline InputRecord* mev_fuzz_record()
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

// Frees a record that the reader or mev_fuzz_record made.
inline void mev_fuzz_release(InputRecord* r)
{
    freeInputRecord(r);
    std::free(r);
}
