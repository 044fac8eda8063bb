// The selection of the variables that go to the result file: which records
// are stored, in which matrix (constants or time-varying) and column, with
// the names, descriptions and data-info rows of the result file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The result settings that decide the selection.
struct ResultSelectionOptions {
    int32_t storeAliases = 1;
    int32_t storeProtected = 0;
    int32_t ignoreSelection = 0;
    int32_t indexAbscissa = 0; // "Index" instead of "Time" as the first name
    // Per category code (time/indicator, parameter, state, ...): 0 leaves the
    // category's own records out; an alias still stores its target.
    std::array<int32_t, 9> storeCategory = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    double startTime = 0, stopTime = 0;
};

// The selection: entry 0 is the abscissa; data-info rows {matrix, column x
// sign, 0, 0 or -1}; the constants matrix (column-major, its first column
// the start (and stop) time); the value indexes of the time-varying columns
// after time.
struct ResultSelection {
    std::vector<const char*> names, descriptions;
    std::vector<std::array<int32_t, 4>> dataInfo;
    std::vector<int32_t> valueIndexes;
    int32_t constantRows = 1, constantColumns = 1;
    std::vector<double> constants;
    int32_t timeColumns = 1; // time included
};

// Builds the selection from the registry (and marks the records' result
// matrix and column); 0, or 1 after "Not enough storage for result data".
int32_t registrySelectResults(const ResultSelectionOptions& options, ResultSelection* out);
