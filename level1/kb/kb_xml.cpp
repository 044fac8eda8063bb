// Child elements of names and expressions, shared by the item writers.
#include "level1/kb/kb_xml.h"

#include "level1/expr/tlm1_expression.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

XML_NODE* add_name_child(XML_NODE* parent, const char* tag, const SYMBOL_TAB& names, uint32_t name)
{
    if (name == 0)
        return nullptr;
    return parent->add_child(tag, names.text(name));
}

// The result is null for node 0, so a caller that adds to the new child must test it first.
XML_NODE* add_expression_child(XML_NODE* parent, const char* tag, const SYMBOL_TAB& names,
                               const TLM1_EXPRESSION_TAB& expressions, uint32_t node, bool top)
{
    // Tested before the printing, so expression_source_text is not called for node 0.
    if (node == 0)
        return nullptr;
    return parent->add_child(tag, expression_source_text(expressions, node, names, top).c_str());
}
