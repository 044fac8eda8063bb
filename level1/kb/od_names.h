// The names given to the objects that OD algorithms build.
#pragma once

#include <cstdint>

class SYMBOL_TAB;
class TLM1_OBJECT_TAB;

// "BO_" and the base name, with as many "_" after it as make it the name of
// no object of the table; interned.
uint32_t make_bo_object_name(SYMBOL_TAB& names, const TLM1_OBJECT_TAB& objects, uint32_t base_name);
// With a suffix: "OD_" and the suffix, 0 when an object has that name.
// Without one (null): "OD_" and the next value of the process-wide counter
// that names no object.  Interned.
uint32_t make_od_object_name(const TLM1_OBJECT_TAB& objects, SYMBOL_TAB& names, const char* suffix);
// Starts the process-wide counter of make_od_object_name again (its next
// name is "OD_1" when free).
void reset_od_object_counter();
// True when the name's text begins with "BO_" or "OD_".
bool has_algorithm_prefix(const SYMBOL_TAB& names, uint32_t name_id);
