/*
 * Translates between the numeric kinds of filling rule and their words, in both directions. The
 * fixed French text is looked up directly from the kind, while the word of the current language
 * goes through graphic_rule_keys, which init_graphic_rule_keywords must have filled first. Kinds
 * count from 1 but kind_keys from 0, so kind 3 reads kind_keys[2].
 */
#include "level1/kb/graphic_rules.h"

#include <cstring>

#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"

namespace {

// The keyword of each kind, in the order of the kinds; the fixed text of a
// kind is the French word of its keyword.
const MESSAGE_NAME kind_keys[GR_RULE_LAST] = {
    msg::GR_node_link_keyword, msg::GR_link_node_keyword, msg::GR_dep_link_keyword, msg::GR_link_dep_keyword,
    msg::GR_arr_link_keyword,  msg::GR_link_arr_keyword,  msg::GR_arr_dep_keyword,  msg::GR_dep_arr_keyword,
};

const char* french_text(uint32_t kind)
{
    return keyword_catalogue.text(MESSAGE_KEY(kind_keys[kind - 1]), LANGUAGE_FRENCH);
}

bool in_table(uint32_t kind) { return kind >= 1 && kind <= GR_RULE_LAST; }

} // namespace

void init_graphic_rule_keywords()
{
    for (uint32_t k = 1; k <= GR_RULE_LAST; ++k)
        graphic_rule_keys[k] = MESSAGE_KEY(kind_keys[k - 1]).symbol;
}

uint8_t graphic_rule_kind(const char* text)
{
    if (text == nullptr)
        return GR_RULE_NONE;
    for (uint8_t k = GR_RULE_LAST; k >= 1; --k) {
        if (std::strcmp(text, french_text(k)) == 0)
            return k;
        // A key still 0 has not been interned, so only the fixed text can match that kind.
        if (graphic_rule_keys[k] != 0 &&
            std::strcmp(text, keyword_catalogue.text(MESSAGE_KEY::from_symbol(graphic_rule_keys[k]))) == 0)
            return k;
    }
    return GR_RULE_NONE;
}

const char* graphic_rule_keyword(uint32_t kind)
{
    // Slot 0 serves each kind outside the table, so the index stays in range.
    return keyword_catalogue.text(MESSAGE_KEY::from_symbol(graphic_rule_keys[in_table(kind) ? kind : 0]));
}

const char* graphic_rule_text(uint32_t kind) { return in_table(kind) ? french_text(kind) : ""; }
