// Short texts read with the shared scanner alone: which single token a text
// is, and whether it is a name.
//
// Neither may run during a parse.  Each leaves the scanner without input and
// the message contexts at the depth it found.
#pragma once

#include <cstdint>

class SYMBOL_TAB;

// The terminal code of a text that is exactly one token (names interned into
// table), else 0.  A null or empty text reports SCAN_no_string_to_parse; a
// text holding "#" or "(*" gives 0 without a message.
int scan_single_token(const char* text, SYMBOL_TAB* table);

// The symbol of a text that is exactly one identifier (ID) of the current
// keyword language, else 0 with SCAN_not_a_tlm_name.
uint32_t check_tlm_name(const char* text, SYMBOL_TAB* table);
