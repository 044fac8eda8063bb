#include "level1/kb/graphic_rules.h"

#include <cstring>

#include "level1/kb/graphic_messages.h"
#include "support/keywords.h"
#include "support/message_catalogue.h"

namespace {

struct GRAPHIC_RULE {
    const char* text;
    const char* key;
};

const GRAPHIC_RULE graphic_rules[GR_RULE_LAST + 1] = {
    {"", nullptr},
    {"REGLE_NOEUD_LIEN", "GR_node_link_keyword"},
    {"REGLE_LIEN_NOEUD", "GR_link_node_keyword"},
    {"REGLE_DEPART_LIEN", "GR_dep_link_keyword"},
    {"REGLE_LIEN_DEPART", "GR_link_dep_keyword"},
    {"REGLE_ARRIVEE_LIEN", "GR_arr_link_keyword"},
    {"REGLE_LIEN_ARRIVEE", "GR_link_arr_keyword"},
    {"REGLE_ARRIVEE_DEPART", "GR_arr_dep_keyword"},
    {"REGLE_DEPART_ARRIVEE", "GR_dep_arr_keyword"},
};

bool in_table(uint32_t kind) { return kind >= 1 && kind <= GR_RULE_LAST; }

// This unit's keywords and messages are linked with it.
__attribute__((used)) const DISPLAY_ROW* const keywords_of_this_unit = graphic_keyword_rows;

} // namespace

void init_graphic_rule_keywords()
{
    for (uint32_t k = 1; k <= GR_RULE_LAST; ++k)
        graphic_rule_keys[k] = MESSAGE_KEY(graphic_rules[k].key).symbol;
}

uint8_t graphic_rule_kind(const char* text)
{
    if (text == nullptr)
        return GR_RULE_NONE;
    for (uint8_t k = GR_RULE_LAST; k >= 1; --k) {
        if (std::strcmp(text, graphic_rules[k].text) == 0)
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

const char* graphic_rule_text(uint32_t kind) { return graphic_rules[in_table(kind) ? kind : 0].text; }
