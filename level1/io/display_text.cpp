#include "level1/io/display_text.h"

#include <ostream>

#include "support/message_catalogue.h"

void print_display_text(std::ostream& out, uint32_t key_symbol)
{
    out << keyword_catalogue.text(MESSAGE_KEY::from_symbol(key_symbol));
}

const char* display_word(const char* key) { return keyword_catalogue.text(MESSAGE_KEY(key)); }
