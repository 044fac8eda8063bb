// The rows of the level-0 operator table and the queries over it.  The table
// itself is generated from TLM_OPCODE_ROWS in tlm_opcode.h, so the enum of
// opcode names and the rows cannot drift apart.
#include "level0/engine/tlm_opcode.h"

#include <cassert>
#include <cstring>

#include "level0/engine/l0_services.h"

// Expands the row list into the constant operator table and answers text queries over it. A
// display query goes from opcode to row to word, then to the fixed text or the catalogue text. The
// reverse lookups scan the generic rows through those same display functions, so they match words
// in the current language.
#define B DOMAIN_BOOLEAN
#define I DOMAIN_INTEGER
#define R DOMAIN_REAL
#define S DOMAIN_ENUMERATED
#define U DOMAIN_NONE
const TLM_OPCODE_ROW TLM_OPCODE_TABLE[TLM_OPCODE_COUNT] = {
#define TLM_OPCODE_ROW_INIT(name, prefix, infix, result, operand, count, computed)                           \
    {name, prefix, infix, result, operand, count, computed != 0},
    TLM_OPCODE_ROWS(TLM_OPCODE_ROW_INIT)
#undef TLM_OPCODE_ROW_INIT
};
#undef B
#undef I
#undef R
#undef S
#undef U

static const TLM_OPCODE_ROW& row(unsigned opcode) { return tlm_opcode_row(opcode); }

const char* tlm_translate_table_text(TLM_TABLE_WORD word)
{
    // A word built from nullptr also takes the second branch, and its null fixed text is returned.
    return word.key.text != nullptr ? l0_display_text(word.key) : word.fixed;
}

const char* tlm_opcode_prefix_text(unsigned opcode) { return tlm_translate_table_text(row(opcode).prefix); }
const char* tlm_opcode_infix_text(unsigned opcode) { return tlm_translate_table_text(row(opcode).infix); }

const char* tlm_opcode_text(unsigned opcode)
{
    // OPC_GEN_MINUS has two operands and gives its infix; OPC_GEN_UNARY_MINUS has one and gives
    // its prefix.
    return row(opcode).operand_count >= 2 ? tlm_opcode_infix_text(opcode) : tlm_opcode_prefix_text(opcode);
}

static int generic_lookup(const char* text, const char* (*field)(unsigned))
{
    if (text == nullptr)
        return -1;
    for (unsigned op = TLM_FIRST_GENERIC_OPCODE; op < TLM_OPCODE_COUNT; ++op) {
        const char* t = field(op);
        // Rows lacking this word give null, which strcmp must not receive.
        if (t != nullptr && std::strcmp(t, text) == 0)
            return static_cast<int>(op);
    }
    return -1;
}

int tlm_generic_opcode_by_prefix(const char* text) { return generic_lookup(text, tlm_opcode_prefix_text); }
int tlm_generic_opcode_by_infix(const char* text) { return generic_lookup(text, tlm_opcode_infix_text); }
