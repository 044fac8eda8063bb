// The registry's value access for a host that embeds the runtime: the
// variables of an explicit run-time context by iteration, name or number,
// and their current values.  Each call makes the context current for its
// duration.  Categories: 1 parameters, 2 states, 3 state derivatives,
// 4 outputs, 5 inputs, 6 auxiliaries; n counts from 1 within a category.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

// One variable as a host sees it.  For an alias: the data of the referenced
// record, with the alias's own name and its sign.
struct VariableView {
    int32_t record = -1;
    int32_t category = 0;
    uint32_t flags = 0;
    const char* name = nullptr;
    const char* description = nullptr;
    int32_t element = 0; // 1-based within its category
    int32_t sign = 1;
    const char* aliasName = nullptr;
};

enum VariableIteration : int32_t { viNonAliases = 0, viAliases = 1, viAll = 2 };

// The next variable after *cursor (start with 0); 1 with the view, 0 at the
// end.  Time is not visited; invalid aliases are skipped.
int32_t valueAccessNext(RuntimeContext* context, int32_t which, int32_t* cursor, VariableView* view);
// By exact name (aliases included); 1 when found.
int32_t valueAccessFind(RuntimeContext* context, const char* name, VariableView* view);
// The n-th variable of a category; 1 when it exists.
int32_t valueAccessNth(RuntimeContext* context, int32_t category, int32_t n, VariableView* view);
// Its description, or null.
const char* valueAccessDescription(RuntimeContext* context, int32_t category, int32_t n);
// Number of variables of a category (0 for any other code).
int32_t valueAccessCount(RuntimeContext* context, int32_t category);
// The current value: parameters from DP, the others from the value vector;
// 0 when the category or element is out of range.
double valueAccessRead(RuntimeContext* context, int32_t category, int32_t n);
// Writes the value.  Before the run: into the value vector (or DP) and the
// initial-variable row of the variable, 1 only when that row exists.  During
// the run: into the value vector (or DP), auxiliaries also into the block's
// work vector, 1.  0 when the category or element is out of range.
int32_t valueAccessWrite(RuntimeContext* context, int32_t category, int32_t n, double value);

// The address of the current value of element n (from 1) of a registry slot
// (RegistrySlot: parameters in DP, the others in the value vector), or null
// when the slot or element is out of range.
double* slotValueAddress(int32_t slot, int32_t n);
