// Texts of the level-1 writers: the display texts of keys (the keywords that
// texts and XML files print, from the keyword catalogue in its current
// language) and the source form of expressions.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;

// Writes the display text of a key symbol in the current language (French
// while the language is unset).
void print_display_text(std::ostream& out, uint32_t key_symbol);
// The display text of a key in the current language.
const char* display_word(const char* key);
// A line end, the indent and the EDITION line when an edition is given; the
// same for the ROLE line when a role other than standard (1) is given.
void write_edition_and_role(std::ostream& out, const char* indent, uint8_t edition, uint8_t role);
// The source form of a node of the table in the writers' form, printed as a
// whole expression (as a part when `top` is false); "" for node 0.
std::string expression_source_text(const TLM1_EXPRESSION_TAB& table, uint32_t node, const SYMBOL_TAB& names,
                                   bool top = true);
