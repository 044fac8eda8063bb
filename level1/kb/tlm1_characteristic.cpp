/*
 * Fills in characteristics step by step, with 0 standing for "not given" in the fields that are
 * merged or completed. A merge lets the other's given values win, so complete_defaults belongs
 * after the merges: a default set earlier in the other side would count as given and replace a
 * real value.
 */
#include "level1/kb/tlm1_characteristic.h"

#include <ostream>

#include "level1/kb/variable_messages.h"
#include "level1/text/display_text.h"
#include "level1/text/quoted_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

uint32_t TLM1_CHARACTERISTIC::set_label(uint32_t new_label, const SYMBOL_TAB& names)
{
    // A second label is reported but still replaces the first.
    if (label != 0)
        error_count += main_catalogue.report(msg::SCAN_label_defined_twice, names.text(name));
    label = new_label;
    return error_count;
}

void TLM1_CHARACTERISTIC::merge(const TLM1_CHARACTERISTIC& other)
{
    if (other.origin != 0)
        origin = other.origin;
    if (other.label != 0)
        label = other.label;
}

void TLM1_CHARACTERISTIC::write_label(const char* indent, std::ostream& out, const SYMBOL_TAB& names) const
{
    if (label == 0)
        return;
    out << '\n' << indent << display_word(msg::INST_label_keyword) << ' ';
    write_quoted_text(out, names.text(label));
}

uint32_t TLM1_ED_CHARACTERISTIC::set_role(uint8_t new_role)
{
    role = new_role;
    return error_count;
}

void TLM1_ED_CHARACTERISTIC::merge(const TLM1_ED_CHARACTERISTIC& other)
{
    TLM1_CHARACTERISTIC::merge(other);
    if (other.edition != 0)
        edition = other.edition;
    if (other.role != 0)
        role = other.role;
    if (other.reserved != 0)
        reserved = other.reserved;
}

void TLM1_ED_CHARACTERISTIC::complete_defaults()
{
    // The levels are cumulative, so the lowest missing bit decides: 7 with bit 2 cleared is 5,
    // which becomes 1 although bit 4 is set.
    if (edition == 0)
        edition = EDITION_CHANGEABLE;
    else if ((edition & 2) == 0)
        edition = EDITION_NOT_VISIBLE;
    else if ((edition & 4) == 0)
        edition = EDITION_VISIBLE;
    if (role == 0)
        role = ROLE_STANDARD;
}
