// The reader of an algorithm's companion-document element in its first form:
// the record takes its element's position (the file and line the element was
// read from, in the base's name table) and its name.
#include "level1/io/display_text.h"
#include "level1/kb/od_records.h"
#include "support/xml_node.h"

namespace {

// Position and name of a record from its element; the name is the text of
// the first child of the fixed tag or of the keyword's word (none: 0).
void read_named_record(TLM_NAMED_RECORD& record, const XML_NODE& element, SYMBOL_TAB& names,
                       const char* fixed_tag, const char* keyword_key)
{
    const GLOBAL_NAME position = GLOBAL_NAME::rekey(element, names);
    record.file = position.name();
    record.line = position.value();
    const XML_NODE* name = element.find_child_either(fixed_tag, display_word(keyword_key));
    record.name = name != nullptr ? names.intern(name->value()) : 0;
}

} // namespace

bool ALGORITHME_OD::read_xml(const XML_NODE& element, SYMBOL_TAB& names, TLM1_TYPE_TAB&, TLM1_EXPRESSION_TAB&)
{
    read_named_record(*this, element, names, "NOM_ALGO", "TLM1_algo_name_keyword");
    return true;
}
