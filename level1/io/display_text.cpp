/*
 * Turns keyword keys and stored expression nodes into printable text, taking the keywords from the
 * shared keyword catalogue.
 */
#include "level1/io/display_text.h"

#include <ostream>

#include "level1/expr/tlm1_expression.h"

#include "support/message_catalogue.h"

void print_display_text(std::ostream& out, uint32_t key_symbol)
{
    out << keyword_catalogue.text(MESSAGE_KEY::from_symbol(key_symbol));
}

const char* display_word(const char* key) { return keyword_catalogue.text(MESSAGE_KEY(key)); }

std::string expression_source_text(const TLM1_EXPRESSION_TAB& table, uint32_t node, const SYMBOL_TAB& names)
{
    if (node == 0)
        return std::string();
    const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(table.node(node), &names);
    // A null text becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    return text.text() != nullptr ? text.text() : "";
}
