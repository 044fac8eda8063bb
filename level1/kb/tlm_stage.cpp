// Stage entries: lookup, XML and level-1 text.
#include "level1/kb/tlm_stage.h"

#include <ostream>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/kb_xml.h"
#include "level1/text/quoted_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

void TLM_STAGE::write_xml(XML_NODE* parent, const SYMBOL_TAB& names_table,
                          const TLM1_EXPRESSION_TAB& expressions) const
{
    // The parent's element name alone selects the form. Outside BDC, an entry with three names
    // gives three sibling STAGE elements, which no longer show that the names share a rank.
    if (!parent->has_name("BDC")) {
        for (uint32_t i = 1; i <= names.nb_cur(); ++i)
            add_name_child(parent, "STAGE", names_table, *names.element(i));
        return;
    }
    XML_NODE* stage = parent->add_child("STAGE");
    for (uint32_t i = 1; i <= names.nb_cur(); ++i)
        add_name_child(stage, "NAME", names_table, *names.element(i));
    add_expression_child(stage, "CONDITION", names_table, expressions, condition.latest());
    add_name_child(stage, "LABEL", names_table, label);
}

void TLM_STAGE::write_text(std::ostream& os, const SYMBOL_TAB& names_table,
                           const TLM1_EXPRESSION_TAB& expressions, bool source_form) const
{
    os << '\t';
    for (uint32_t i = 1; i <= names.nb_cur(); ++i)
        os << (i > 1 ? ", " : "") << names_table.text(*names.element(i));
    if (label != 0) {
        os << ' ' << keyword_catalogue.text(msg::INST_label_keyword) << ' ';
        write_quoted_text(os, names_table.text(label));
    }
    // Presence is judged on the node read, from which control makes the verified one. Node 0 means
    // no condition, so it must not be looked up in the expression table.
    if (condition.read != 0) {
        os << ' ' << keyword_catalogue.text(msg::INST_condition_keyword) << ' ';
        expressions.node(source_form ? condition.read : condition.latest()).print(os, &names_table, true);
    }
    os << ";\n";
}

// Scans the entries in order, testing all the names of each; 0 is free to mean none because
// positions start at 1.
uint32_t TLM_STAGE_TAB::position(uint32_t name) const
{
    for (uint32_t i = 1; i <= nb_cur(); ++i)
        if (element(i)->has_name(name))
            return i;
    return 0;
}

TLM_STAGE* TLM_STAGE_TAB::find(uint32_t name) const
{
    // The 0 of a failed search is not a valid position and must not reach element. The pointer
    // designates the entry in the table itself, so changes through it alter the list.
    uint32_t i = position(name);
    return i != 0 ? element(i) : nullptr;
}
