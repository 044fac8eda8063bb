/*
 * Keeps the value lists of domains in a table whose 1-based position is the domain code, so that
 * comparing codes is enough to tell built-in from enumerated domains. The constructor fills the
 * built-in positions first; find_or_add then appends enumerated lists and gives lists with the
 * same symbols the same code. Combining two codes relies on the order of the built-in codes or on
 * the overlap of the lists, and the writers turn a code back into a keyword or its values.
 */
#include "level1/kb/tlm_domain_tab.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <vector>

#include "level1/text/quoted_text.h"
#include "support/keywords/keywords.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

bool is_unknown(uint32_t code) { return code == DOMAIN_NONE || code == DOMAIN_ERROR; }

// Sorts a copy, because the stored list must keep its declaration order for the text and XML
// writers.
std::vector<uint32_t> sorted_values(const BLOCTAB<uint32_t>& list)
{
    std::vector<uint32_t> v;
    v.reserve(list.nb_cur());
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        v.push_back(*list.element(i));
    std::sort(v.begin(), v.end());
    return v;
}

// The keyword slot of a code: enumerated codes share one, incompatible is unknown.
int32_t keyword_slot(uint32_t code)
{
    // Code 2 stays 2, while 5 and 8 both give slot 5. DOMAIN_ERROR is tested first: as the largest
    // unsigned number it would otherwise give 5 too.
    return code == DOMAIN_ERROR ? -1 : static_cast<int32_t>(std::min<uint32_t>(code, 5));
}

} // namespace

TLM_DOMAIN_TAB::TLM_DOMAIN_TAB(uint32_t block_size) : lists_(block_size)
{
    // These empty entries take positions 1 to 4, so that the first list appended by find_or_add
    // gets code 5 and not that of a built-in domain.
    for (uint32_t code = DOMAIN_BOOLEAN; code <= DOMAIN_OBJECT; ++code)
        lists_.new_element();
}

const BLOCTAB<uint32_t>* TLM_DOMAIN_TAB::values(uint32_t code) const
{
    return code >= 1 && code <= lists_.nb_cur() ? &lists_.element(code)->values : nullptr;
}

std::vector<uint32_t> domain_value_list(const TLM_DOMAIN_TAB& domains, uint32_t code)
{
    std::vector<uint32_t> list;
    if (const BLOCTAB<uint32_t>* values = domains.values(code))
        for (uint32_t i = 1; i <= values->nb_cur(); ++i)
            list.push_back(*values->element(i));
    return list;
}

uint32_t TLM_DOMAIN_TAB::find_or_add(const BLOCTAB<uint32_t>& values)
{
    // Compared as multisets: a list with a repeat ({a, a, b}) names neither
    // {a, b} nor {a, b, c}.
    const std::vector<uint32_t> wanted = sorted_values(values);
    // Built-in codes are skipped: their lists are empty, so an empty request would otherwise match
    // code 1.
    for (uint32_t code = DOMAIN_FIRST_ENUMERATED; code <= lists_.nb_cur(); ++code) {
        const BLOCTAB<uint32_t>& stored = lists_.element(code)->values;
        if (stored.nb_cur() == values.nb_cur() && sorted_values(stored) == wanted)
            return code;
    }
    TLM_DOMAIN_VALUES* added = lists_.new_element();
    added->values = values;
    return lists_.nb_cur();
}

bool TLM_DOMAIN_TAB::intersects(uint32_t a, uint32_t b) const
{
    const BLOCTAB<uint32_t>* list_a = values(a);
    const BLOCTAB<uint32_t>* list_b = values(b);
    if (list_a == nullptr || list_b == nullptr)
        return false;
    for (uint32_t i = 1; i <= list_b->nb_cur(); ++i)
        if (list_a->find(*list_b->element(i)) != nullptr)
            return true;
    return false;
}

uint32_t TLM_DOMAIN_TAB::promote_domains(uint32_t a, uint32_t b) const
{
    if (is_unknown(a) || is_unknown(b))
        return DOMAIN_NONE;
    if (a < DOMAIN_FIRST_ENUMERATED && b < DOMAIN_FIRST_ENUMERATED)
        return std::max(a, b);
    // A built-in code has an empty list and meets nothing, so 2 with 6 gives DOMAIN_ERROR.
    // Overlapping codes 6 and 7 give 5, which here marks the enumerated kind and does not name the
    // list of their common values.
    return intersects(a, b) ? uint32_t{DOMAIN_FIRST_ENUMERATED} : DOMAIN_ERROR;
}

uint32_t lower_domain(uint32_t a, uint32_t b)
{
    if (is_unknown(a) || is_unknown(b))
        return DOMAIN_NONE;
    // The lists are not consulted: 1 with 6 gives 5 here, where promote_domains gives
    // DOMAIN_ERROR.
    if (a >= DOMAIN_FIRST_ENUMERATED || b >= DOMAIN_FIRST_ENUMERATED)
        return DOMAIN_FIRST_ENUMERATED;
    return std::min(a, b);
}

std::string TLM_DOMAIN_TAB::domain_text(uint32_t code, const SYMBOL_TAB* names) const
{
    if (code < DOMAIN_FIRST_ENUMERATED || code == DOMAIN_ERROR)
        return domain_keyword(keyword_slot(code), 0);
    if (names == nullptr)
        return "ENUMERE";
    // Values may come from XML: none may start a line of its own in the text.
    std::ostringstream text;
    if (const BLOCTAB<uint32_t>* list = values(code)) {
        for (uint32_t i = 1; i <= list->nb_cur(); ++i) {
            text << (i > 1 ? " '" : "'");
            write_blanked_text(text, names->text(*list->element(i)));
            text << '\'';
        }
    }
    return text.str();
}

void TLM_DOMAIN_TAB::write_text(std::ostream& out, uint32_t code, const SYMBOL_TAB* names) const
{
    out << domain_text(code, names);
}

void TLM_DOMAIN_TAB::write_xml(uint32_t code, XML_NODE* parent, const SYMBOL_TAB& names) const
{
    if (code == DOMAIN_NONE)
        return;
    XML_NODE* domain = parent->add_child("DOMAIN");
    domain->add_child("TYPE", domain_keyword(keyword_slot(code), 1));
    // An incompatible code still gets its DOMAIN element, with the unknown keyword as TYPE and no
    // values.
    if (code < DOMAIN_FIRST_ENUMERATED || code == DOMAIN_ERROR)
        return;
    if (const BLOCTAB<uint32_t>* list = values(code))
        for (uint32_t i = 1; i <= list->nb_cur(); ++i)
            domain->add_child("ENUM_VALUE", names.text(*list->element(i)));
}
