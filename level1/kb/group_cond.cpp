// The group-and-condition head: merge, XML, and the group selection of a
// treatment.
#include "level1/kb/group_cond.h"

#include <ostream>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/kb_xml.h"
#include "level1/text/display_text.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

void TLM1_GROUP_COND::merge(const TLM1_GROUP_COND& other)
{
    // The test looks at the stage as read, but all the stages are taken together, so a verified
    // node cannot stay beside another condition's read one.
    if (other.condition_.read != 0)
        condition_ = other.condition_;
    // A non-empty list replaces the held one as a whole; groups of the two are not combined.
    if (other.groups_->nb_cur() != 0)
        groups_ = other.groups_;
}

void TLM1_GROUP_COND::write_xml(XML_NODE* node, const SYMBOL_TAB& names,
                                const TLM1_EXPRESSION_TAB& expressions) const
{
    const TLM_NAME_LIST& groups = groups_.get();
    // No GROUP element is written for an empty list.
    if (groups.nb_cur() != 0) {
        XML_NODE* group = node->add_child("GROUP");
        for (uint32_t i = 1; i <= groups.nb_cur(); ++i)
            add_name_child(group, "NAME", names, *groups.element(i));
    }
    add_expression_child(node, "CONDITION", names, expressions, shown_part(condition_));
}

void TLM1_GROUP_COND::write_groups_text(std::ostream& out, const SYMBOL_TAB& names) const
{
    out << display_word(msg::INST_group_keyword);
    const TLM_NAME_LIST& groups = groups_.get();
    for (uint32_t i = 1; i <= groups.nb_cur(); ++i)
        out << ' ' << names.text(*groups.element(i));
}

bool select_rule_groups(TLM_NAME_LIST& groups, const TLM_HNAME_TAB& selected)
{
    // With no group to look up, the selection itself must hold id 0.
    if (groups.nb_cur() == 0)
        return selected.find(0u);
    uint32_t i = 1;
    while (i <= groups.nb_cur()) {
        // The index moves on only past a kept group. With groups 4, 7, 9 and only 9 selected,
        // removing 4 gives 9, 7; 9 is kept, then 7 is removed, leaving 9 and true. The original
        // order may therefore change.
        if (selected.find(*groups.element(i)))
            ++i;
        else
            groups.remove(i); // the last group moves here and is examined next
    }
    return groups.nb_cur() != 0;
}
