// The level-0 law table: the probability laws that an occurrence rule may
// name, with their parameter counts and the draw kind under which the random
// side draws a delay of each law.  One table, read by the parser, the checks
// of parameter lists, the compiled rules file, the firing dates and the dump.
#pragma once

#include <cstdint>

#include "level0/engine/tlm_opcode.h"

constexpr uint32_t TLM_LAW_COUNT = 40;

// A parameter count of -2 accepts any positive multiple of 2 (lists of pairs).
constexpr int32_t TLM_LAW_PAIRS = -2;

struct TLM_LAW_ROW {
    int32_t code;            // equal to the row index
    TLM_TABLE_WORD name;     // a fixed text, or a TLM0_ key of the display catalogue
    int32_t parameter_count; // exact count, or TLM_LAW_PAIRS
    int32_t draw_kind;       // kind of the law draw; 0 draws nothing
};

extern const TLM_LAW_ROW TLM_LAW_TABLE[TLM_LAW_COUNT];

// Parameter count of a law; 0 for a code above 39.
int32_t tlm_law_parameter_count(uint32_t code);
// Name of a law in the current language; "INCONNU" for a code above 39.
const char* tlm_law_name(uint32_t code);
// Law code of a name (exact comparison, either language for key names, then
// the long names); 0 when the name is not a law.
uint32_t tlm_law_by_name(const char* text);
// Draw kind of a law code (0 to 39).
int32_t tlm_law_draw_kind(uint32_t code);
// True when `count` parameters suit the law.
bool tlm_law_accepts_count(uint32_t code, uint32_t count);
