/*
 * Overwrites a set-once part even when the repeat is reported; the staged form reuses the plain
 * one.
 */
#include "level1/kb/item_parts.h"

#include "level1/kb/deferred_expression.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

uint32_t replace_part(uint32_t& part, uint32_t value, MESSAGE_NAME key, const SYMBOL_TAB& names,
                      uint32_t item_name)
{
    // Zero means unset, so after storing 0 the next value goes unreported.
    uint32_t result = part != 0 ? main_catalogue.report(MESSAGE_KEY(key), names.text(item_name)) : 0;
    part = value;
    return result;
}

uint32_t replace_part(DEFERRED_EXPRESSION& part, uint32_t value, MESSAGE_NAME key, const SYMBOL_TAB& names,
                      uint32_t item_name)
{
    uint32_t read = part.read;
    const uint32_t result = replace_part(read, value, key, names, item_name);
    // The call above already put the new value in read.
    part = {read, 0, 0};
    return result;
}
