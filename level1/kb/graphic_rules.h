// The graphic rule kinds: the eight kinds of filling rule that a connection
// between two drawn objects may carry, each with a fixed text and a keyword
// of the current language.  The table of keys (graphic_rule_keys) is filled
// once, when the processor registers its messages; slot 0 holds the key of
// the unknown keyword from start-up on.
#pragma once

#include <cstdint>

enum : uint8_t {
    GR_RULE_NONE = 0,
    GR_RULE_NODE_LINK = 1,
    GR_RULE_LINK_NODE = 2,
    GR_RULE_START_LINK = 3,
    GR_RULE_LINK_START = 4,
    GR_RULE_TARGET_LINK = 5,
    GR_RULE_LINK_TARGET = 6,
    GR_RULE_TARGET_START = 7,
    GR_RULE_START_TARGET = 8,
    GR_RULE_LAST = 8,
};

// Interns the keys of the eight keywords into graphic_rule_keys[1..8].
void init_graphic_rule_keywords();
// The kind whose fixed text, or whose keyword in the current language, is
// the text (kinds tried from 8 down to 1); 0 when none or for null.
uint8_t graphic_rule_kind(const char* text);
// The keyword of the kind in the current language; the unknown keyword for
// a kind outside 1..8.
const char* graphic_rule_keyword(uint32_t kind);
// The fixed text of the kind; "" for a kind outside 1..8.
const char* graphic_rule_text(uint32_t kind);
