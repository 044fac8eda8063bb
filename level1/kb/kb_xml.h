// Small helpers of the XML writers of knowledge-base items: a child element
// whose text is a name of the knowledge base, or the source text of one of
// its expressions.  Both add nothing for 0.
#pragma once

#include <cstdint>

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class XML_NODE;

// A child `tag` whose text is the name's text; null and nothing added for name 0.
XML_NODE* add_name_child(XML_NODE* parent, const char* tag, const SYMBOL_TAB& names, uint32_t name);
// A child `tag` whose text is the node's source form (printed as a whole
// expression, or as a part when `top` is false); null and nothing added for node 0.
XML_NODE* add_expression_child(XML_NODE* parent, const char* tag, const SYMBOL_TAB& names,
                               const TLM1_EXPRESSION_TAB& expressions, uint32_t node, bool top = true);
