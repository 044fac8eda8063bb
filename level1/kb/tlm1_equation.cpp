// Equations: set-once parts, the merge of a redefinition, XML and level-1 text.
#include "level1/kb/tlm1_equation.h"

#include <ostream>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/item_parts.h"
#include "level1/kb/kb_xml.h"
#include "level1/kb/object_messages.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/variable_messages.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// Indentation of the part lines of an equation.
constexpr const char* part_indent = "\t\t";

// A line end and the part written with its keyword.
void write_part(std::ostream& out, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions,
                uint32_t node, MESSAGE_NAME keyword_key)
{
    // The line end comes first, so each part starts its own line and the caller's closing ";\n"
    // lands right after the last part.
    out << '\n';
    TLM1_EXPRESSION_TAB::write_expression(out, &names, expressions, node, 70, part_indent,
                                          MESSAGE_KEY(keyword_key).symbol, " ");
}

} // namespace

// The result of replace_part goes into the running error_count, so the return value is the total
// for the equation, not the outcome of this one call.
uint32_t TLM1_EQUATION::set_condition(uint32_t node, const SYMBOL_TAB& names)
{
    error_count += replace_part(condition, node, msg::SCAN_condition_defined_twice, names, name);
    return error_count;
}

uint32_t TLM1_EQUATION::set_kind(EQUATION_KIND new_kind, const SYMBOL_TAB& names)
{
    // replace_part works on a uint32_t part, so the kind passes through a local copy; the
    // write-back after the call is what stores the new kind.
    uint32_t part = kind;
    error_count += replace_part(part, new_kind, msg::SCAN_kind_defined_twice, names, name);
    kind = static_cast<EQUATION_KIND>(part);
    return error_count;
}

uint32_t TLM1_EQUATION::set_formula(uint32_t node, const SYMBOL_TAB& names)
{
    error_count += replace_part(formula, node, msg::SCAN_formula_defined_twice, names, name);
    return error_count;
}

uint32_t TLM1_EQUATION::set_system(uint32_t system_name, const SYMBOL_TAB& names)
{
    error_count += replace_part(system, system_name, msg::SCAN_system_defined_twice, names, name);
    return error_count;
}

// The other equation's parts win where they are given; linear_terms is not carried over.
uint32_t TLM1_EQUATION::merge(const TLM1_EQUATION& other)
{
    TLM1_CHARACTERISTIC::merge(other);
    // The position is taken without a test, so it moves to the redefinition even when that gives
    // no part.
    file = other.file;
    line = other.line;
    if (other.kind != EQUATION_KIND_NOT_GIVEN)
        kind = other.kind;
    // Pointers to members run the three parts through one test. As 0 means not given, a
    // redefinition can replace a part but not clear it: formula 12 with condition 5, merged with
    // formula 20 and condition 0, ends as formula 20 with condition 5.
    for (auto part : {&TLM1_EQUATION::formula, &TLM1_EQUATION::condition, &TLM1_EQUATION::system})
        if (other.*part != 0)
            this->*part = other.*part;
    return 0;
}

void TLM1_EQUATION::write_xml(XML_NODE* parent, const SYMBOL_TAB& names,
                              const TLM1_EXPRESSION_TAB& expressions) const
{
    XML_NODE* element = parent->add_child("EQUATION");
    add_name_child(element, "NAME", names, name);
    add_name_child(element, "SYSTEM", names, system);
    // A kind that is given but is not linear is written with the unknown keyword.
    if (kind != EQUATION_KIND_NOT_GIVEN)
        element->add_child("KIND", display_word(kind == EQUATION_LINEAR ? msg::INST_linear_keyword
                                                                        : msg::ALL_unknown_keyword));
    // Node indexes have a meaning only in the table they were made in, so expressions must be the
    // table this equation was built on.
    add_expression_child(element, "CONDITION", names, expressions, condition);
    add_expression_child(element, "FORMULA", names, expressions, formula);
}

std::ostream& TLM1_EQUATION::write_text(std::ostream& out, const SYMBOL_TAB& names,
                                        const TLM1_EXPRESSION_TAB& expressions) const
{
    if (formula == 0)
        return out;
    if (name != 0)
        out << "\t  " << names.text(name);
    // Linear is the only kind there is: the text always says so.
    out << '\n'
        << part_indent << display_word(msg::INST_kind_keyword) << ' '
        << display_word(msg::INST_linear_keyword);
    // The system keyword is written even when no system is set; only the name after it depends on
    // the test.
    out << '\n' << part_indent << display_word(msg::INST_equation_system_keyword) << ' ';
    if (system != 0)
        out << names.text(system);
    write_label(part_indent, out, names);
    if (condition != 0)
        write_part(out, names, expressions, condition, msg::INST_op_name_condition);
    // No test is needed here: an equation without a formula has already left at the top.
    write_part(out, names, expressions, formula, msg::INST_op_name_formula);
    return out << ";\n";
}

// Positions run from 1 to nb_cur() inclusive. The list is const but the result is not, so a caller
// can change the equation it gets.
TLM1_EQUATION* find_equation(const TLM1_EQUATION_LIST& equations, uint32_t name_id)
{
    for (uint32_t i = 1; i <= equations.nb_cur(); ++i)
        if (equations.element(i)->name == name_id)
            return equations.element(i);
    return nullptr;
}
