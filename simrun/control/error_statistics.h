// Per-state error statistics of the integrators.
//
// With the diagnostic bit "write dominating component in norm" (0x8000) of
// the model information record, every error test of an integrator is
// recorded per state: how often the state's weighted error alone exceeded
// the step-size limit, how often it dominated the norm, and how often it
// exceeded a tenth of the norm.  The table lives in the run-time context.
#pragma once

#include <cstdint>
#include <vector>

struct ErrorCounters {
    int32_t limitStepSize = 0;
    int32_t dominateError = 0;
    int32_t exceedsTenthOfError = 0;
};

// Creates a zeroed table for count states (0 becomes 1), replacing any table.
void createErrorStatistics(int32_t count);
// Zeroes every counter of the table, if there is one.
void resetErrorStatistics();
// Frees the table (idempotent).
void freeErrorStatistics();
// With the diagnostic bit and a table: one line per state with a counter
// above 0 (three counters, name, 1-based number), under a header line.
void printErrorStatistics();
// The current table; empty when none was created.
const std::vector<ErrorCounters>& errorStatistics();
