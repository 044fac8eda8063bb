// Rows of the level-0 law table and the lookups over it.
#include "level0/engine/tlm_law.h"

#include <cassert>
#include <cstring>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_opcode.h"
#include "support/messages/message_names.h"

// Maps law codes to names, parameter counts and draw kinds, and answers lookups from one table.
// The row index is the code, so rows cannot be reordered; a lookup by code is a bounds test and
// one array access, while the search by name scans. Code 0 doubles as the answer for a name that
// is not found. Rows 17 to 30 repeat the counts and kinds of rows 3 to 16 in another order, and
// rows 31 to 39 take one parameter more than the plain law of the same kind.
const TLM_LAW_ROW TLM_LAW_TABLE[TLM_LAW_COUNT] = {
    {0, "INCONNU", 0, 0},
    {1, "INS", 1, 0},
    {2, "EXP", 1, 1},
    {3, msg::TLM0_ctm, 1, 0},
    {4, "WEI", 4, 2},
    {5, "CYCLE", 2, 3},
    {6, "POINT", TLM_LAW_PAIRS, 4},
    {7, "UNI", 2, 5},
    {8, "TRIANG", 3, 6},
    {9, "GUMBEL", 2, 7},
    {10, "FRECHET", 3, 8},
    {11, "PARETO", 4, 9},
    {12, "NORMAL", 2, 10},
    {13, "ERL", TLM_LAW_PAIRS, 11},
    {14, "LGN", 3, 12},
    {15, "GAMMA", 4, 13},
    {16, "BETA", 4, 14},
    {17, msg::TLM0_ctm_m, 1, 0},
    {18, "CYCLE_M", 2, 3},
    {19, "POINT_M", TLM_LAW_PAIRS, 4},
    {20, "UNI_M", 2, 5},
    {21, "TRIANG_M", 3, 6},
    {22, "WEI_M", 4, 2},
    {23, "GUMBEL_M", 2, 7},
    {24, "FRECHET_M", 3, 8},
    {25, "PARETO_M", 4, 9},
    {26, "NORMAL_M", 2, 10},
    {27, "ERL_M", TLM_LAW_PAIRS, 11},
    {28, "LGN_M", 3, 12},
    {29, "GAMMA_M", 4, 13},
    {30, "BETA_M", 4, 14},
    {31, "TRIANG_C", 4, 6},
    {32, "WEI_C", 5, 2},
    {33, "GUMBEL_C", 3, 7},
    {34, "FRECHET_C", 4, 8},
    {35, "PARETO_C", 5, 9},
    {36, "NORMAL_C", 3, 10},
    {37, "LGN_C", 4, 12},
    {38, "GAMMA_C", 5, 13},
    {39, "BETA_C", 5, 14},
};

namespace {

struct long_name {
    const char* text;
    uint32_t code;
};

const long_name long_names[] = {
    {"EXPONENTIELLE", 2},  {"EXPONENTIAL", 2},   {"INSTANTANEE", 1}, {"INSTANTANEOUS", 1},
    {"TEMPS_CONSTANT", 3}, {"CONSTANT_TIME", 3}, {"WEIBULL", 4},
};

} // namespace

int32_t tlm_law_parameter_count(uint32_t code)
{
    return code < TLM_LAW_COUNT ? TLM_LAW_TABLE[code].parameter_count : 0;
}

const char* tlm_law_name(uint32_t code)
{
    if (code >= TLM_LAW_COUNT)
        return TLM_LAW_TABLE[0].name.text();
    return tlm_translate_table_text(TLM_LAW_TABLE[code].name);
}

uint32_t tlm_law_by_name(const char* text)
{
    if (text == nullptr)
        return 0;
    // Starts at 1 because row 0 is the unknown law: its name would give 0 anyway.
    for (uint32_t code = 1; code < TLM_LAW_COUNT; ++code) {
        const TLM_TABLE_WORD& name = TLM_LAW_TABLE[code].name;
        if (std::strcmp(name.text(), text) == 0)
            return code;
        // Only rows named by a catalogue key have a second spelling to try; fixed texts leave
        // key.text null.
        if (name.key.text != nullptr && (std::strcmp(l0_display_text_in(name.key, 1), text) == 0 ||
                                         std::strcmp(l0_display_text_in(name.key, 2), text) == 0))
            return code;
    }
    for (const auto& n : long_names)
        if (std::strcmp(n.text, text) == 0)
            return n.code;
    return 0;
}

int32_t tlm_law_draw_kind(uint32_t code)
{
    assert(code < TLM_LAW_COUNT);
    // With assertions compiled out, a code out of range gives kind 0, which draws nothing.
    return code < TLM_LAW_COUNT ? TLM_LAW_TABLE[code].draw_kind : 0;
}

bool tlm_law_accepts_count(uint32_t code, uint32_t count)
{
    int32_t need = tlm_law_parameter_count(code);
    // For POINT, 6 values pass, while 5 or 0 are refused.
    if (need == TLM_LAW_PAIRS)
        return count > 0 && count % 2 == 0;
    // The sign test keeps a negative marker from becoming a huge unsigned count in the cast.
    return need >= 0 && count == static_cast<uint32_t>(need);
}
