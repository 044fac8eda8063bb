/*
 * Holds the reliability data that failures carry, overlays one set on another, and writes it as
 * level-1 text, a macro call or XML. The writers walk the table of law parameters through
 * for_each_parameter, so the order of the codes in a row is the order of the output. The setters
 * share one convention: a stored 0 means not given, so it can be filled later without a duplicate
 * report. The last part keeps the process-wide parameter record, from which expand_nm reads the
 * failure's name, so the record has to be filled before names are expanded.
 */
#include "level1/kb/fiab_data.h"

#include <cstring>
#include <ostream>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/kb_xml.h"
#include "level1/kb/variable_messages.h"
#include "level1/text/display_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/startup.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

FIAB_PARAM_VALUES fiab_param_values;

namespace {

// The parameter codes of each kind, in order; 0 ends a row.
constexpr uint8_t kind_parameters[FIAB_LAST_MODEL + 1][10] = {
    {},                             // unknown
    {},                             // FIGE
    {1, 2, 3},                      // GLM: gamma, lambda, mu
    {1, 2, 4},                      // GLTM: gamma, lambda, tm
    {1},                            // G: gamma
    {5},                            // F: frequence
    {1, 2, 3, 9},                   // TA: ... lambda_test
    {1, 2, 3, 6, 7, 8, 10, 11, 12}, // TPE: ... and the tests
    {13, 14, 15},                   // WB: alpha, beta, t0
};

// Kinds 0 and 1 and those above 8 lead to an empty row, so an unknown kind gives no parameters
// instead of a read past the table.
const uint8_t* parameters_of(uint32_t kind)
{
    return kind_parameters[kind >= 2 && kind <= FIAB_LAST_MODEL ? kind : 0];
}

// Calls f(code) for each parameter code of the kind, in order.
template <class F> void for_each_parameter(uint32_t kind, F f)
{
    // The loop needs the closing 0: rows are 10 wide and the longest, TPE, has 9 codes, so one
    // zero remains. A tenth code would need a wider table.
    for (const uint8_t* code = parameters_of(kind); *code != 0; ++code)
        f(*code);
}

const char* const I1 = "\t\t";
const char* const I2 = "\t\t  ";
const char* const I3 = "\t\t\t";

// A parameter's value in source form, or "0" when it is not given.
void write_parameter_value(std::ostream& out, const TLM1_EXPRESSION_TAB& table, uint32_t node,
                           const SYMBOL_TAB& names)
{
    if (node == 0)
        out << '0';
    else
        table.node(node).print(out, &names, false);
}

} // namespace

BLOCTAB<uint8_t> fiab_model_parameters(uint32_t kind)
{
    BLOCTAB<uint8_t> codes(10);
    for_each_parameter(kind, [&](uint8_t code) { codes.add(code); });
    return codes;
}

uint32_t fiab_parameter_code(const char* text, bool name_form)
{
    if (text == nullptr)
        return 0;
    if (std::strcmp(text, "NM") == 0)
        return name_form ? FIAB_WORD_NM_NAME : FIAB_WORD_NM;
    if (std::strcmp(text, "condition") == 0)
        return FIAB_WORD_CONDITION;
    return static_cast<uint32_t>(xml_fiab_param_code(text));
}

// ---------------------------------------------------------------- model uses

void TLM_FIAB_MODEL_USE::clear_parameters()
{
    for (uint32_t& p : parameters)
        p = 0;
}

uint32_t TLM_FIAB_MODEL_USE::set_parameter(uint32_t code, uint32_t node, bool overwrite)
{
    if (code < 1 || code > FIAB_LAST_PARAMETER)
        return 0;
    // A parameter counts as given once its node is not 0. With node 40 stored for code 2, a second
    // call with node 55 and no overwrite reports and leaves 40; with overwrite it stores 55.
    if (!overwrite && parameters[code] != 0)
        return main_catalogue.report(msg::SCAN_parameter_defined_twice,
                                     fiab_param_keyword(static_cast<int32_t>(code)));
    parameters[code] = node;
    return 0;
}

void TLM_FIAB_MODEL_USE::merge(const TLM_FIAB_MODEL_USE& other)
{
    for (uint32_t code = 1; code <= FIAB_LAST_PARAMETER; ++code)
        if (other.parameters[code] != 0)
            parameters[code] = other.parameters[code];
}

// ---------------------------------------------------------------- reliability data

uint32_t TLM_FIAB_DATA::set_default_model(uint8_t kind, bool overwrite)
{
    if (!overwrite && default_model != 0)
        return main_catalogue.report(msg::SCAN_default_model_defined_twice);
    default_model = kind;
    return 0;
}

uint32_t TLM_FIAB_DATA::set_replace_failure(uint32_t node, bool overwrite)
{
    if (!overwrite && replaced_failure != 0)
        return main_catalogue.report(msg::SCAN_replace_failure_defined_twice);
    replaced_failure = node;
    return 0;
}

// Looks the kind up before adding, which keeps the uses to one per kind. When a use exists, its
// own position stays and where is ignored.
TLM_FIAB_MODEL_USE* TLM_FIAB_DATA::add_model_use(const FILE_READ_ELT& where, uint8_t kind)
{
    if (TLM_FIAB_MODEL_USE* use = find_model_use(kind))
        return use;
    return model_uses.element(model_uses.add(TLM_FIAB_MODEL_USE(where, kind)));
}

TLM_FIAB_MODEL_USE* TLM_FIAB_DATA::find_model_use(uint8_t kind) const
{
    for (uint32_t i = 1; i <= model_uses.nb_cur(); ++i)
        if (model_uses.element(i)->kind == kind)
            return model_uses.element(i);
    return nullptr;
}

uint8_t TLM_FIAB_DATA::chosen_kind() const
{
    // The default wins even when no use of that kind is in the list, so a caller that passes the
    // result to find_model_use must allow for null.
    if (default_model != 0)
        return default_model;
    return model_uses.nb_cur() != 0 ? model_uses.element(1)->kind : 0;
}

void TLM_FIAB_DATA::merge(const TLM_FIAB_DATA& other, bool exact)
{
    if (&other == this)
        return;
    TLM1_GROUP_COND::merge(other);
    // With exact, a 0 is copied too and clears the replaced failure; the default model below has
    // no such case and keeps its value when the other gives none.
    if (other.replaced_failure != 0 || exact)
        replaced_failure = other.replaced_failure;
    if (other.default_model != 0)
        default_model = other.default_model;
    for (uint32_t i = 1; i <= other.model_uses.nb_cur(); ++i) {
        const TLM_FIAB_MODEL_USE& use = *other.model_uses.element(i);
        if (TLM_FIAB_MODEL_USE* mine = find_model_use(use.kind))
            mine->merge(use);
        else
            model_uses.add(use);
    }
    if (!exact)
        return;
    // Example: uses of kinds 2 and 6, merged with 6 and 7, stand as 2, 6, 7 at this point. Kind 2
    // goes, 7 moves into its slot, and the list ends as 7, 6. The order is not kept, which matters
    // to chosen_kind when there is no default.
    uint32_t i = 1;
    while (i <= model_uses.nb_cur()) {
        if (other.find_model_use(model_uses.element(i)->kind) != nullptr)
            ++i;
        else
            model_uses.remove(i); // the last use moves here and is examined next
    }
}

void TLM0_FIAB_DATA::merge_for_study(const TLM_FIAB_DATA& other)
{
    merge(other, false);
    modified = 1;
}

// ---------------------------------------------------------------- text

void TLM_FIAB_DATA::write_text(std::ostream& out, const SYMBOL_TAB& names,
                               const TLM1_EXPRESSION_TAB& table) const
{
    out << '\n' << I1 << display_word(msg::INST_fiab_data_keyword);
    if (groups_->nb_cur() != 0) {
        out << '\n' << I2;
        write_groups_text(out, names);
    }
    if (const uint32_t condition = shown_part(condition_); condition != 0) {
        out << '\n';
        TLM1_EXPRESSION_TAB::write_expression(out, &names, table, condition, 70, I2,
                                              op_name_condition_key.symbol, " ");
    }
    if (default_model != 0 && model_uses.nb_cur() >= 2)
        out << '\n'
            << I2 << display_word(msg::INST_default_model) << ' ' << display_word(msg::INST_model_prefix)
            << fiab_model_keyword(default_model) << ' ';
    if (replaced_failure != 0) {
        out << '\n';
        TLM1_EXPRESSION_TAB::write_expression(out, &names, table, replaced_failure, 70, I1,
                                              MESSAGE_KEY(msg::INST_replace_failure).symbol, " ");
    }
    for (uint32_t i = 1; i <= model_uses.nb_cur(); ++i) {
        const TLM_FIAB_MODEL_USE& use = *model_uses.element(i);
        out << '\n' << I2 << display_word(msg::INST_model_prefix) << fiab_model_keyword(use.kind);
        // Each code of the kind gets a line, with 0 for a parameter that was not given; a value
        // stored under a code foreign to the kind is not written.
        for_each_parameter(use.kind, [&](uint8_t code) {
            out << '\n' << I3 << fiab_param_keyword(code) << ' ';
            write_parameter_value(out, table, use.parameters[code], names);
        });
    }
}

void TLM_FIAB_DATA::write_instantiated_text(std::ostream& out, uint32_t failure, const SYMBOL_TAB& names,
                                            const TLM1_EXPRESSION_TAB& table) const
{
    if (replaced_failure != 0) {
        out << "(*" << display_word(msg::INST_replaced_by);
        table.node(replaced_failure).print(out, &names, false);
        out << "*)";
    }
    out << '\n';
    // Takes the use of the default kind, or else a lone use. With several uses and no default that
    // matches one, use stays null and the text ends after the line end above.
    const TLM_FIAB_MODEL_USE* use = default_model != 0 ? find_model_use(default_model) : nullptr;
    if (use == nullptr && model_uses.nb_cur() == 1)
        use = model_uses.element(1);
    if (use == nullptr)
        return;
    out << I1 << display_word(msg::INST_macro_keyword) << fiab_model_keyword(use->kind) << '(';
    if (const uint32_t condition = shown_part(condition_); condition != 0)
        out << expression_source_text(table, condition, names);
    else
        out << boolean_keyword(1, 0);
    out << ',' << names.text(failure);
    // Arguments go by position, so a missing value has to be written as 0: a GLM use with lambda
    // alone gives 0, lambda, 0 for gamma, lambda and mu.
    for_each_parameter(use->kind, [&](uint8_t code) {
        out << ',';
        write_parameter_value(out, table, use->parameters[code], names);
    });
    if (groups_->nb_cur() != 0) {
        out << ',';
        write_groups_text(out, names);
    } else {
        out << ", ";
    }
    out << ")\n";
}

// ---------------------------------------------------------------- XML

void TLM_FIAB_DATA::write_xml(XML_NODE* node, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& table,
                              uint32_t flags) const
{
    // The group flag is tested twice because the default model is written between the group data
    // and the replaced failure; joining the two tests would change the order of the children.
    if ((flags & XML_FIAB_GROUP_COND) != 0)
        TLM1_GROUP_COND::write_xml(node, names, table);
    if ((flags & XML_FIAB_MODELS) != 0 && default_model != 0)
        node->add_child("DEFAULT_MODEL", xml_fiab_model_name(default_model));
    if ((flags & XML_FIAB_GROUP_COND) != 0)
        add_expression_child(node, "REPLACE_FAILURE", names, table, replaced_failure);
    if ((flags & XML_FIAB_MODELS) == 0 || model_uses.nb_cur() == 0)
        return;
    XML_NODE* models = node->add_child("FIAB_MODELS");
    for (uint32_t i = 1; i <= model_uses.nb_cur(); ++i) {
        const TLM_FIAB_MODEL_USE& use = *model_uses.element(i);
        XML_NODE* model = models->add_child(xml_fiab_model_name(use.kind));
        for_each_parameter(use.kind, [&](uint8_t code) {
            add_expression_child(model, xml_fiab_param_name(code), names, table, use.parameters[code]);
        });
    }
}

// ---------------------------------------------------------------- parameter record and names

void FIAB_PARAM_VALUES::set(uint32_t code, uint32_t value, uint32_t name)
{
    if (code >= FIAB_NB_WORDS)
        return;
    words[code] = value;
    // Code 16 sets two words: with value 41 and no name, words 16 and 17 both become 41; with name
    // 52, word 17 becomes 52.
    if (code == FIAB_WORD_NM)
        words[FIAB_WORD_NM_NAME] = name != 0 ? name : value;
}

void FIAB_PARAM_VALUES::clear()
{
    // Word 17 outlives the clear and holds the last name form until set rewrites it.
    for (uint32_t code = 0; code < FIAB_NB_WORDS; ++code)
        if (code != FIAB_WORD_NM_NAME)
            words[code] = 0;
}

std::string expand_nm(uint32_t symbol, const SYMBOL_TAB& names)
{
    const std::string text = names.text(symbol);
    const uint32_t model_name = fiab_param_values[FIAB_WORD_MODEL_NAME];
    if (model_name == 0)
        return text;
    const char* m = names.text(model_name);
    std::string result;
    size_t from = 0;
    // The search runs over the original text and resumes past each match, so an NM inside the
    // inserted name is not expanded again. With the name DEF, NM_a_NM becomes DEF_a_DEF; a match
    // also counts inside a longer word.
    for (size_t at = text.find("NM"); at != std::string::npos; at = text.find("NM", from)) {
        result.append(text, from, at - from);
        result += m;
        from = at + 2;
    }
    result.append(text, from, std::string::npos);
    // Without an NM the result equals the text, so the name goes at the end: lambda becomes
    // lambdaDEF.
    if (result == text)
        result += m;
    return result;
}

uint32_t expand_nm_symbol(uint32_t symbol, SYMBOL_TAB& names)
{
    if (fiab_param_values[FIAB_WORD_MODEL_NAME] == 0)
        return symbol;
    return names.intern(expand_nm(symbol, names).c_str());
}
