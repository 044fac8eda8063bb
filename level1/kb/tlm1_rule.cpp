// Rules: set-once parts, generated names, merges, XML and level-1 text.
#include "level1/kb/tlm1_rule.h"

#include <ostream>
#include <string>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/item_parts.h"
#include "level1/kb/kb_xml.h"
#include "level1/kb/rule_messages.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// The counter of generated rule names (process-wide, reset with the study).
uint32_t unique_name_counter = 0;

// Indentation of a rule's first line and of its part lines.
constexpr const char* rule_indent = "\t  ";
constexpr const char* part_indent = "\t\t";

// Reports a part given twice with the rule's name.
uint32_t report_twice(MESSAGE_NAME key, const SYMBOL_TAB& names, uint32_t rule_name)
{
    return main_catalogue.report(MESSAGE_KEY(key), names.text(rule_name));
}

} // namespace

// ---------------------------------------------------------------- TLM1_RULE

uint32_t TLM1_RULE::set_condition(uint32_t condition, const SYMBOL_TAB& names)
{
    // The result of this call alone is returned, and it is also added to the rule's error_count.
    // The setters of TLM1_INTER_RULE return the running total instead.
    uint32_t result =
        replace_part(condition_, condition, msg::SCAN_condition_defined_twice, names, name_id());
    error_count += result;
    return result;
}

// A second list of groups is reported but still replaces the first, so the last one given wins. An
// empty list held before does not count as given.
uint32_t TLM1_RULE::set_groups(const TLM_NAME_LIST& groups, const SYMBOL_TAB& names)
{
    uint32_t result = 0;
    if (groups_->nb_cur() != 0)
        result = report_twice(msg::SCAN_groups_defined_twice, names, name_id());
    groups_.assign(groups);
    error_count += result;
    return result;
}

// The number comes from a counter shared by all rules, so two rules of the same name get different
// results. Starting from a counter of 0, a rule named R1 becomes R1_xx1, and an unnamed rule
// treated next becomes xx2. The new name is interned in the symbol table, which gives the id
// stored in the rule.
void TLM1_RULE::make_unique_name(SYMBOL_TAB& names)
{
    ++unique_name_counter;
    std::string text;
    if (name_id() != 0) {
        text = names.text(name_id());
        text += '_';
    }
    text += "xx";
    text += std::to_string(unique_name_counter);
    TLM1_CHARACTERISTIC::name = names.intern(text.c_str());
}

// The next suffix is xx1 again, so names generated before the reset can be generated a second
// time.
void TLM1_RULE::reset_unique_names() { unique_name_counter = 0; }

void TLM1_RULE::merge(const TLM1_RULE& other)
{
    TLM1_GROUP_COND::merge(other);
    TLM1_CHARACTERISTIC::merge(other);
    // The position is taken over without condition: the merged rule points to the declaration
    // merged last.
    file = other.file;
    line = other.line;
}

void TLM1_RULE::write_xml_head(XML_NODE* node, const SYMBOL_TAB& names,
                               const TLM1_EXPRESSION_TAB& expressions) const
{
    // NAME has to be the first child, because TLM1_INTER_RULE::write_xml inserts its stages at
    // position 2, counting on NAME in front of them.
    node->add_child("NAME", names.text(name_id()));
    add_name_child(node, "LABEL", names, label);
    TLM1_GROUP_COND::write_xml(node, names, expressions);
}

// No line end is written here. Each part that follows starts with its own, so that write_text can
// put the closing semicolon right behind the last part, whichever that is.
void TLM1_RULE::write_text_head(std::ostream& os, const SYMBOL_TAB& names) const
{
    if (name_id() != 0)
        os << rule_indent << expand_nm(name_id(), names);
    write_label(part_indent, os, names);
    if (groups_->nb_cur() != 0) {
        os << '\n' << part_indent;
        write_groups_text(os, names);
    }
}

void TLM1_RULE::write_part(std::ostream& os, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions,
                           uint32_t node, MESSAGE_NAME keyword_key)
{
    // Node 0 stands for an absent part, which leaves no empty line. Callers can therefore pass
    // every part without testing it.
    if (node == 0)
        return;
    os << '\n';
    TLM1_EXPRESSION_TAB::write_expression(os, &names, expressions, node, 70, part_indent,
                                          MESSAGE_KEY(keyword_key).symbol, " ");
}

// ---------------------------------------------------------------- TLM1_INTER_RULE

uint32_t TLM1_INTER_RULE::set_given(uint32_t given, const SYMBOL_TAB& names)
{
    error_count += replace_part(given_, given, msg::SCAN_given_defined_twice, names, name_id());
    // This is the total of the rule's errors so far, not the outcome of this call: a value other
    // than 0 can stem from an earlier part. set_then, set_else and set_stage return the same
    // total.
    return error_count;
}

uint32_t TLM1_INTER_RULE::set_then(uint32_t then_part, const SYMBOL_TAB& names)
{
    error_count += replace_part(then_, then_part, msg::SCAN_then_defined_twice, names, name_id());
    return error_count;
}

uint32_t TLM1_INTER_RULE::set_else(uint32_t else_part, const SYMBOL_TAB& names)
{
    error_count += replace_part(else_, else_part, msg::SCAN_else_defined_twice, names, name_id());
    return error_count;
}

uint32_t TLM1_INTER_RULE::set_stage(uint32_t stage, const SYMBOL_TAB& names)
{
    // Positions in the list start at 1, so 0 means not found. A repeated stage is reported and not
    // added, which keeps each stage once, in the order first given.
    if (stages_->index_of(stage) != 0)
        error_count += report_twice(msg::SCAN_stage_defined_twice, names, name_id());
    else
        stages_.edit().add(stage);
    return error_count;
}

// Only what the other rule gives replaces what is held; a part whose read stage is 0 was not given
// and leaves the present one alone. Stages are replaced as a whole list, not joined: held stages
// S1 and S2 merged with S3 leave S3 alone.
void TLM1_INTER_RULE::merge(const TLM1_INTER_RULE& other)
{
    TLM1_RULE::merge(other);
    if (other.given_.read != 0)
        given_ = other.given_;
    if (other.then_.read != 0)
        then_ = other.then_;
    if (other.else_.read != 0)
        else_ = other.else_;
    if (other.stages_->nb() != 0)
        stages_ = other.stages_;
}

void TLM1_INTER_RULE::write_xml(XML_NODE* parent, const SYMBOL_TAB& names,
                                const TLM1_EXPRESSION_TAB& expressions) const
{
    XML_NODE* node = parent->add_child("INTERACTION");
    write_xml_head(node, names, expressions);
    // Each stage goes in second place, right after NAME: the last stage of
    // the list ends up first.
    for (uint32_t i = 1; i <= stages_->nb(); ++i)
        node->insert_child(new XML_NODE("STAGE", names.text(stages_->item(i))), 2);
    // These parts are appended, so they follow the head, whereas the stages above were inserted
    // inside it.
    add_expression_child(node, "GIVEN", names, expressions, shown_part(given_), false);
    add_expression_child(node, "THEN", names, expressions, shown_part(then_));
    add_expression_child(node, "ELSE", names, expressions, shown_part(else_));
}

void TLM1_INTER_RULE::write_text(std::ostream& os, const SYMBOL_TAB& names,
                                 const TLM1_EXPRESSION_TAB& expressions, bool skip_default_stage) const
{
    // A rule is worth writing if it has a THEN part, or a condition together with an ELSE part. An
    // ELSE without a condition writes nothing at all, and SECTION in the object's text then leaves
    // out the heading too.
    if (shown_part(then_) == 0 && (shown_part(condition_) == 0 || shown_part(else_) == 0))
        return;
    write_text_head(os, names);
    if (stages_->nb() != 0) {
        os << '\n' << part_indent << display_word(msg::INST_stage_keyword);
        for (uint32_t i = 1; i <= stages_->nb(); ++i)
            os << ' ' << names.text(stages_->item(i));
    } else if (!skip_default_stage) {
        // Without a stage list the rule applies at the default stage, and the caller decides
        // whether the text says so.
        os << '\n'
           << part_indent << display_word(msg::INST_stage_keyword) << ' '
           << display_word(msg::INST_default_stage_keyword);
    }
    // The parts have a fixed order, GIVEN first and ELSE last, whatever the order in which they
    // were set.
    write_part(os, names, expressions, shown_part(given_), msg::INST_op_name_given);
    write_part(os, names, expressions, shown_part(condition_), msg::INST_op_name_condition);
    write_part(os, names, expressions, shown_part(then_), msg::INST_op_name_then);
    write_part(os, names, expressions, shown_part(else_), msg::INST_op_name_else);
    os << ";\n";
}

// ---------------------------------------------------------------- TLM1_OCCUR_RULE

TLM1_TRANSITION* TLM1_OCCUR_RULE::find_transition(uint32_t name) const
{
    // The first transition of that name is returned, as a pointer into the rule's own list, so
    // replacing the list in merge ends its use.
    for (uint32_t i = 1; i <= transitions_.nb_cur(); ++i)
        if (transitions_.element(i)->name_id() == name)
            return transitions_.element(i);
    return nullptr;
}

uint32_t TLM1_OCCUR_RULE::add_transition(const TLM1_TRANSITION& transition, const SYMBOL_TAB& names)
{
    // Unlike a repeated stage, a repeated transition is reported and then added all the same. The
    // list can thus hold two of one name, of which find_transition returns the earlier.
    if (find_transition(transition.name_id()) != nullptr)
        error_count += main_catalogue.report(msg::SCAN_transition_defined_twice,
                                             names.text(transition.name_id()), names.text(name_id()));
    transitions_.add(transition);
    return error_count;
}

void TLM1_OCCUR_RULE::merge(const TLM1_OCCUR_RULE& other)
{
    TLM1_RULE::merge(other);
    // The other's transitions replace the whole list and are not matched by name; an empty list
    // changes nothing.
    if (other.transitions_.nb_cur() != 0)
        transitions_ = other.transitions_;
}

void TLM1_OCCUR_RULE::write_xml(XML_NODE* parent, const SYMBOL_TAB& names,
                                const TLM1_EXPRESSION_TAB& expressions) const
{
    XML_NODE* node = parent->add_child("OCCURRENCE");
    write_xml_head(node, names, expressions);
    // Transitions are written in list order, after the head.
    for (uint32_t i = 1; i <= transitions_.nb_cur(); ++i)
        transitions_.element(i)->write_xml(node, names, expressions);
}

void TLM1_OCCUR_RULE::write_text(std::ostream& os, const SYMBOL_TAB& names,
                                 const TLM1_EXPRESSION_TAB& expressions) const
{
    write_text_head(os, names);
    write_part(os, names, expressions, shown_part(condition_), msg::INST_op_name_condition);
    // The action keyword is written once, before the first transition; each later one is
    // introduced by the or-else keyword on a new line. Three transitions give one action keyword
    // and two or-else lines. A rule without transitions still gets its head, its condition if any,
    // and the semicolon.
    if (transitions_.nb_cur() != 0)
        os << '\n' << part_indent << display_word(msg::INST_op_name_action);
    for (uint32_t i = 1; i <= transitions_.nb_cur(); ++i) {
        if (i > 1)
            os << '\n' << part_indent << display_word(msg::INST_or_else_keyword);
        transitions_.element(i)->write_text(os, names, expressions, false);
    }
    os << ";\n";
}

// ---------------------------------------------------------------- verified copies

void TLM1_INTER_RULE::take_verification(const TLM1_INTER_RULE& verified)
{
    // Only the verified stage of the four expression parts is taken over. The rule's name, groups,
    // stages and error count stay its own.
    take_verified_stage(condition_, verified.condition_);
    take_verified_stage(given_, verified.given_);
    take_verified_stage(then_, verified.then_);
    take_verified_stage(else_, verified.else_);
}

void TLM1_OCCUR_RULE::take_verification(const TLM1_OCCUR_RULE& verified)
{
    take_verified_stage(condition_, verified.condition_);
    complement_ = verified.complement_;
    const uint32_t count = transitions_.nb_cur();
    // Transitions are paired by position, not by name, which makes sense only for lists of equal
    // length. If one rule has 2 and the other 3, no transition takes anything over, while the
    // condition and complement_ have already been taken.
    if (verified.transitions_.nb_cur() == count)
        for (uint32_t p = 1; p <= count; ++p)
            transitions_.element(p)->take_verification(*verified.transitions_.element(p));
}
