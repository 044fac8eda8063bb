// Display texts of keys in level-1 writers: the keywords that texts and XML
// files print, taken from the keyword catalogue in its current language.
#pragma once

#include <cstdint>
#include <iosfwd>

// Writes the display text of a key symbol in the current language (French
// while the language is unset).
void print_display_text(std::ostream& out, uint32_t key_symbol);
// The display text of a key in the current language.
const char* display_word(const char* key);
