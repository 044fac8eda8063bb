// Copies between the run-time context and an InputRecord.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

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
