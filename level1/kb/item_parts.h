// The parts of an item that may be given once (a condition, an action, a
// law ...): given again, the part is reported with the item's name under the
// key of the part, and the new value replaces the first.
#pragma once

#include <cstdint>

#include "support/messages/message_name.h"

class SYMBOL_TAB;
struct DEFERRED_EXPRESSION;

// Stores the value into the part; when the part was set, first reports `key`
// with the text of item_name.  Returns the report's result (1 for an error),
// 0 when the part was empty.
uint32_t replace_part(uint32_t& part, uint32_t value, MESSAGE_NAME key, const SYMBOL_TAB& names,
                      uint32_t item_name);
// The same for an expression part kept in stages: the new node is the part
// as read, with no later stage (reported when a node was read before).
uint32_t replace_part(DEFERRED_EXPRESSION& part, uint32_t value, MESSAGE_NAME key, const SYMBOL_TAB& names,
                      uint32_t item_name);
