// Texts of the level-1 writers: the display texts of keys (the keywords that
// texts and XML files print, from the keyword catalogue in its current
// language).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "support/messages/message_name.h"

// Writes the display text of a key symbol in the current language (French
// while the language is unset).
void print_display_text(std::ostream& out, uint32_t key_symbol);
// The display text of a key in the current language.
const char* display_word(MESSAGE_NAME key);
// A line end, the indent and the EDITION line when an edition is given; the
// same for the ROLE line when a role other than standard (1) is given.
void write_edition_and_role(std::ostream& out, const char* indent, uint8_t edition, uint8_t role);
