#include "level1/kb/graphic_rules.h"

#include <cstring>

#include "level1/kb/graphic_messages.h"
#include "support/keywords.h"
#include "support/message_catalogue.h"

namespace {

// The fixed text of a kind is the French word of its keyword: row k - 1 of
// the keyword rows.
const DISPLAY_ROW& row_of(uint32_t kind) { return graphic_keyword_rows[kind - 1]; }

bool in_table(uint32_t kind) { return kind >= 1 && kind <= GR_RULE_LAST; }

} // namespace

void init_graphic_rule_keywords()
{
    for (uint32_t k = 1; k <= GR_RULE_LAST; ++k)
        graphic_rule_keys[k] = MESSAGE_KEY(row_of(k).key).symbol;
}

uint8_t graphic_rule_kind(const char* text)
{
    if (text == nullptr)
        return GR_RULE_NONE;
    for (uint8_t k = GR_RULE_LAST; k >= 1; --k) {
        if (std::strcmp(text, row_of(k).french) == 0)
            return k;
        if (graphic_rule_keys[k] != 0 &&
            std::strcmp(text, keyword_catalogue.text(MESSAGE_KEY::from_symbol(graphic_rule_keys[k]))) == 0)
            return k;
    }
    return GR_RULE_NONE;
}

const char* graphic_rule_keyword(uint32_t kind)
{
    return keyword_catalogue.text(MESSAGE_KEY::from_symbol(graphic_rule_keys[in_table(kind) ? kind : 0]));
}

const char* graphic_rule_text(uint32_t kind) { return in_table(kind) ? row_of(kind).french : ""; }
