/*
 * Looks keywords up in the keyword catalogue, by symbol or by key, and puts them on a stream; the
 * edition and role lines take their leading word through the same lookup.
 */
#include "level1/text/display_text.h"

#include <ostream>

#include "support/keywords/keywords.h"

#include "support/messages/message_catalogue.h"

void print_display_text(std::ostream& out, uint32_t key_symbol)
{
    out << keyword_catalogue.text(MESSAGE_KEY::from_symbol(key_symbol));
}

const char* display_word(MESSAGE_NAME key) { return keyword_catalogue.text(key); }

void write_edition_and_role(std::ostream& out, const char* indent, uint8_t edition, uint8_t role)
{
    // Line ends come first, so the output stops without one.
    if (edition != 0)
        out << '\n'
            << indent << display_word(msg::INST_edition_keyword) << ' ' << edition_keyword(edition, 0);
    if (role != 0 && role != 1)
        out << '\n' << indent << display_word(msg::INST_role_keyword) << ' ' << role_keyword(role, 0);
}
