// Multi-simulation: one run (or linearisation) per row of a table of start
// values.
//
// The input table names the start values to change in its first line and
// gives one row of numbers per run; the output header names the variables
// to report; after each run one row of final values is appended to the
// output table.  Each file is a file name or "#n", the number of an open
// file descriptor.  Names are separated by tabs, blanks, ',' and ';'; a name
// in double quotes may hold separators.  An input column named
// "linearize:" makes every row a linearisation numbered by its value; an
// output column named "terminal" reports whether the run succeeded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

// Column kinds besides the registry's value slots (outputs) and the start-
// value row numbers (inputs).
enum MultiSimColumnKind : int32_t { mcUnknown = -1, mcSpecial = -2 };

// What one output column reports: the registry's slot (0 states, 1 inputs,
// 2 outputs, 4 auxiliaries, 5 state derivatives, 6 parameters), the 1-based
// element and the factor; kind mcSpecial is "terminal", mcUnknown a name the
// registry does not know.
struct MultiSimOutput {
    int32_t kind = mcUnknown;
    int32_t index = 0;
    double factor = 1.0;
};

// Kept by the driver across the rows of one multi-simulation.
struct MultiSimRecord {
    FILE* output = nullptr;
    bool outputByName = false;
    std::vector<MultiSimOutput> outputs;
    bool terminal = false;       // the header has a "terminal" column
    bool linearize = false;      // the input table has a "linearize:" column
    int32_t linearizeNumber = 0; // that column's value in the current row
    bool setUp = false;
    FILE* input = nullptr;
    bool inputByName = false;
    FILE* header = nullptr;
    bool headerByName = false;
    std::vector<int32_t> inputColumns; // start-value row, mcUnknown, or mcSpecial ("linearize:")
    std::vector<double> defaults;      // values of the output and auxiliary rows before the first row
    bool rowApplied = false;           // a row was applied (an empty table ends after it)
};

// On the first call opens the three files (the output last), reads both
// heads and writes the output table's first line; on every call restores
// the output and auxiliary start values and applies the next input row to
// the record.  1 when a row was applied; 0 when the input is exhausted; -1
// when a file could not be opened (reported with its name).  On 0 and -1
// the files opened by name are closed.
int32_t multiSimReadRow(const char* inputFile, const char* headerFile, const char* outputFile,
                        InputRecord* record, MultiSimRecord* ms);
// Appends the output row of the run just completed; 1 (0 without a record).
int32_t multiSimWriteRow(MultiSimRecord* ms, int32_t success);
// Closes the files opened by name (descriptors stay open) and empties the record.
void multiSimClose(MultiSimRecord* ms);

// One name of a first line into buffer (quoted: 1 when it was in double
// quotes); 0 at the end of the line or of the file.  A name of length - 2
// characters or more ends the process with exit code 1.
int32_t readTableToken(int32_t* quoted, FILE* file, char* buffer, int32_t length);
