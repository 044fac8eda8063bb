// The parts of an item that may be given once (a condition, an action, a
// law ...): given again, the part is reported with the item's name under the
// key of the part, and the new value replaces the first.
#pragma once

#include <cstdint>

class SYMBOL_TAB;

// Stores the value into the part; when the part was set, first reports `key`
// with the text of item_name.  Returns the report's result (1 for an error),
// 0 when the part was empty.
uint32_t replace_part(uint32_t& part, uint32_t value, const char* key, const SYMBOL_TAB& names,
                      uint32_t item_name);
