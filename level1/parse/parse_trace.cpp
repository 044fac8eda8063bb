// The recording parser and the terms of expression nodes.
#include "level1/parse/parse_trace.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "level1/expr/tlm1_expression.h"
#include "operators/operator_table.h"
#include "operators/tlm1_operator.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

namespace {

// Writes expression nodes as text and records parser operations as lines. A tree is walked
// recursively, trying the literal forms first and naming the operator otherwise. The generated
// operations of TRACE_PARSER hand their arguments to record, where overloads chosen by argument
// type turn them into text, expressions through expression_term, and the finished line is appended
// to calls.
std::string symbol_text(const SYMBOL_TAB* names, uint32_t s)
{
    return s == 0 ? std::string("-") : std::string(names != nullptr ? names->text(s) : "?");
}

// The literals' own forms; empty for any other node.
std::string literal_term(const TLM1_EXPRESSION_KEY& key, const SYMBOL_TAB* names)
{
    switch (key.op) {
    case qop_integer_access_id:
        return std::to_string(static_cast<int32_t>(key.w1));
    // The double's bytes lie across w1 and w2, so memcpy joins them again. The buffer is ample for
    // %g: a long case such as real(-1.23457e+308) takes 19 characters.
    case qop_real_access_id: {
        double value;
        const uint32_t words[2] = {key.w1, key.w2};
        std::memcpy(&value, words, sizeof value);
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "real(%g)", value);
        return buffer;
    }
    case qop_boolean_access_id:
        return key.w1 != 0 ? "true" : "false";
    case qop_symbol_access_id: {
        std::string text(1, '\'');
        text += symbol_text(names, key.w1);
        text += '\'';
        return text;
    }
    default:
        return {};
    }
}

// The name of a node's operator in a term.
std::string operator_term(const TLM1_EXPRESSION& node)
{
    switch (node.key().op) {
    case unresolved_name_access_id:
        return "name";
    case unresolved_object_access_id:
        return "object";
    case unresolved_constant_access_id:
        return "constant";
    default:
        break;
    }
    std::string name = node.op().row().instance_name;
    if (name.compare(0, 4, "qop_") == 0)
        name.erase(0, 4);
    return name;
}

std::string term_within(const TLM1_EXPRESSION_TAB& table, const SYMBOL_TAB* names, uint32_t index,
                        uint32_t levels)
{
    // Absent and unknown nodes are tested before the level limit, so they show as "-" and "?" even
    // at the depth where an existing node, literals included, becomes "...".
    if (index == 0)
        return "-";
    const TLM1_EXPRESSION node = table.node(index);
    if (!node.exists())
        return "?";
    if (levels == 0)
        return "...";
    const TLM1_EXPRESSION_KEY& key = node.key();
    std::string literal = literal_term(key, names);
    if (!literal.empty())
        return literal;
    // The words of an operator with operands are nodes; an access's first word is a symbol.
    const std::string name = operator_term(node);
    const std::string first = node.op().operand_count() == 0 ? symbol_text(names, key.w1)
                                                             : term_within(table, names, key.w1, levels - 1);
    // An absent first operand still holds its place when there is a second: w1 = 0 with w2 on a
    // node c prints as op(-, c), while w1 alone gives op(a) and neither gives op().
    if (key.w2 != 0)
        return name + "(" + first + ", " + term_within(table, names, key.w2, levels - 1) + ")";
    return key.w1 != 0 ? name + "(" + first + ")" : name + "()";
}

} // namespace

std::string expression_term(const TLM1_EXPRESSION_TAB& table, const SYMBOL_TAB* names, uint32_t index)
{
    // The limit also bounds the recursion, since the grammar accepts trees up to
    // TLM1_MAX_EXPRESSION_DEPTH levels, far deeper than what is printed.
    return term_within(table, names, index, TERM_PRINTED_LEVELS);
}

TRACE_PARSER::TRACE_PARSER(SYMBOL_TAB* names, TLM1_EXPRESSION_TAB* expressions, std::set<std::string> refused)
    : TLM_GENERAL_PARSER(names, expressions), refused_(std::move(refused))
{
}

bool TRACE_PARSER::scan_file(const char* file_name)
{
    FILE* file = std::fopen(file_name, "r");
    if (file == nullptr)
        return !main_catalogue.report(msg::ALL_error_in_open_file, file_name);
    const bool ok = parse(file, file_name);
    // The stream can be closed here because parse has already taken it away from the scanner.
    std::fclose(file);
    return ok;
}

// Written by hand because use_system is not a row of TLM_PARSER_OPERATIONS; it does not consult
// refused_, so naming it there has no effect.
void TRACE_PARSER::use_system(uint32_t system) { record(__func__, "s", std::make_tuple(system)); }

std::string TRACE_PARSER::argument(char, const TOKEN_VALUE* location) const
{
    if (location == nullptr)
        return "-";
    const char* file = location->file != 0 && names() != nullptr ? names()->text(location->file) : "";
    return std::string(file) + ":" + std::to_string(location->line);
}

std::string TRACE_PARSER::argument(char, const NAME_LIST* list) const
{
    std::string out = "[";
    // Elements are numbered from 1. A null list prints as [] like an empty one, and two names
    // print as [a b].
    for (uint32_t i = 1; list != nullptr && i <= list->nb_cur(); ++i) {
        if (i > 1)
            out += ' ';
        out += argument('s', *list->element(i));
    }
    return out + "]";
}

std::string TRACE_PARSER::argument(char kind, uint32_t value) const
{
    switch (kind) {
    case 's':
        return symbol_text(names(), value);
    case 'e':
        return expressions() != nullptr ? expression_term(*expressions(), names(), value)
                                        : std::to_string(value);
    default:
        return std::to_string(value);
    }
}

std::string TRACE_PARSER::argument(char, int32_t value) const { return std::to_string(value); }

std::string TRACE_PARSER::argument(char, uint8_t value) const { return std::to_string(value); }

template <class... ARGS>
void TRACE_PARSER::record(const char* operation, const char* kinds, const std::tuple<ARGS...>& args)
{
    std::string line = operation;
    line += '(';
    std::apply(
        [&](const auto&... values) {
            // The fold runs left to right, so i pairs each value with its letter in kinds, which
            // must hold one letter per argument. define_group with name g and label 0 gives
            // "define_group(g, -)".
            size_t i = 0;
            ((line += (i > 0 ? ", " : ""), line += argument(kinds[i], values), ++i), ...);
        },
        args);
    line += ')';
    calls.push_back(line);
}

#define TLM_TRACE_DEFINE(operation, parameters, arguments, kinds, construct)                                 \
    void TRACE_PARSER::operation parameters                                                                  \
    {                                                                                                        \
        record(#operation, kinds, std::make_tuple arguments);                                                \
        if (refuses(#operation))                                                                             \
            TLM_GENERAL_PARSER::operation arguments;                                                         \
    }
// In each expansion the parenthesised argument list serves both the tuple and the base call. The
// line is recorded before any refusal, so refused calls also appear in calls. The qualified base
// call bypasses virtual dispatch; a plain call would come back to the same override without end.
TLM_PARSER_OPERATIONS(TLM_TRACE_DEFINE)
#undef TLM_TRACE_DEFINE
