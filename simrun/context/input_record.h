// Copies between the run-time context and an InputRecord, and the loading of
// the model's external libraries.
#pragma once

#include <cstdint>

#include "simrun/mev_services.h"

// Context -> record: experiment, method and settings values, no grid, the
// registry's tables, and each start-value row from the context by category
// (a state's scale factor is reset to 1).  Nothing for a null record.
void contextToInputRecord(InputRecord* record);
// Record -> context: StartTime also to currentTime; jac only where the
// context's jac is non-zero; the grid when it has points; each start-value
// row to its vector (a state's scale: its positive nominal value, else 1).
void inputRecordToContext(const InputRecord* record);
// Final time and values into the record (time window moved to the current
// time; kind bytes of the rows set).  Nothing for a null record.
void finalValuesToInputRecord(InputRecord* record);

// Set by inputRecordToContext when the resulting jac is greater than 1.
extern int32_t jacobianAboveOne;

// With load set and a non-empty list: creates the handle list when missing
// and loads every library whose handle is empty.  With load clear: unloads
// every loaded library.  Nothing without a handle list; failures are silent.
void loadExternalLibraries(const char* const* paths, void*** handles, int32_t load);

// The 1-based typed-storage index of an address of the given type, or 0 when
// the address does not lie a whole number of elements from workOrigin.
int64_t workIndexOf(const void* address, int32_t type);
