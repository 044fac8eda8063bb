// The recording parser and expression table.
#include "level1/parse/parse_trace.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "support/tlm_symbol.h"

namespace {

// The access operators, whose first word is a symbol.
bool has_symbol(GRAMMAR_OP op)
{
    switch (op) {
    case GRAMMAR_OP::qop_type_access:
    case GRAMMAR_OP::qop_symbol_access:
    case GRAMMAR_OP::qop_alias_creation:
    case GRAMMAR_OP::qop_k_out_of_n_alias_creation:
    case GRAMMAR_OP::unresolved_name_access:
    case GRAMMAR_OP::unresolved_object_access:
    case GRAMMAR_OP::unresolved_constant_access:
    case GRAMMAR_OP::qop_format:
    case GRAMMAR_OP::qop_resolve_system:
        return true;
    default:
        return false;
    }
}

// The short name of the name accesses.
const char* access_name(GRAMMAR_OP op)
{
    switch (op) {
    case GRAMMAR_OP::unresolved_name_access:
        return "name";
    case GRAMMAR_OP::unresolved_object_access:
        return "object";
    case GRAMMAR_OP::unresolved_constant_access:
        return "constant";
    default:
        return nullptr;
    }
}

} // namespace

TRACE_EXPRESSIONS::TRACE_EXPRESSIONS(const SYMBOL_TAB* names, std::set<std::string> functions)
    : names_(names), functions_(std::move(functions))
{
}

uint32_t TRACE_EXPRESSIONS::find_or_add(const NODE& node)
{
    const auto [at, added] = index_.emplace(node.key(), static_cast<uint32_t>(nodes_.size() + 1));
    if (added)
        nodes_.push_back(node);
    return at->second;
}

uint32_t TRACE_EXPRESSIONS::node(GRAMMAR_OP op, uint32_t word1, uint32_t word2)
{
    return find_or_add({OPERATOR, static_cast<uint32_t>(op), word1, word2});
}

uint32_t TRACE_EXPRESSIONS::integer_literal(int32_t value)
{
    return find_or_add({INTEGER, 0, static_cast<uint32_t>(value), 0});
}

uint32_t TRACE_EXPRESSIONS::real_literal(double value)
{
    uint32_t words[2];
    std::memcpy(words, &value, sizeof words);
    return find_or_add({REAL, 0, words[0], words[1]});
}

uint32_t TRACE_EXPRESSIONS::boolean_literal(bool value)
{
    return find_or_add({BOOLEAN, 0, value ? 1u : 0u, 0});
}

uint32_t TRACE_EXPRESSIONS::function_call(const char* name, uint32_t argument)
{
    if (name == nullptr || functions_.count(name) == 0)
        return 0;
    uint32_t id = 0;
    while (id < function_names_.size() && function_names_[id] != name)
        ++id;
    if (id == function_names_.size())
        function_names_.emplace_back(name);
    return find_or_add({FUNCTION, id, argument, 0});
}

bool TRACE_EXPRESSIONS::node_is(uint32_t node, GRAMMAR_OP op, uint32_t& word1, uint32_t& word2) const
{
    if (node == 0 || node > nodes_.size())
        return false;
    const NODE& n = nodes_[node - 1];
    if (n.kind != OPERATOR || n.op != static_cast<uint32_t>(op))
        return false;
    word1 = n.word1;
    word2 = n.word2;
    return true;
}

std::string TRACE_EXPRESSIONS::symbol(uint32_t s) const
{
    return s == 0 ? std::string("-") : std::string(names_ != nullptr ? names_->text(s) : "?");
}

std::string TRACE_EXPRESSIONS::text(uint32_t node) const { return text_within(node, PRINTED_LEVELS); }

std::string TRACE_EXPRESSIONS::text_within(uint32_t node, uint32_t levels) const
{
    if (node == 0)
        return "-";
    if (node > nodes_.size())
        return "?";
    if (levels == 0)
        return "...";
    const NODE& n = nodes_[node - 1];
    switch (n.kind) {
    case INTEGER:
        return std::to_string(static_cast<int32_t>(n.word1));
    case REAL: {
        double value;
        const uint32_t words[2] = {n.word1, n.word2};
        std::memcpy(&value, words, sizeof value);
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "real(%g)", value);
        return buffer;
    }
    case BOOLEAN:
        return n.word1 != 0 ? "true" : "false";
    case FUNCTION:
        return function_names_[n.op] + "(" + text_within(n.word1, levels - 1) + ")";
    case OPERATOR:
        break;
    }
    const auto op = static_cast<GRAMMAR_OP>(n.op);
    if (op == GRAMMAR_OP::qop_symbol_access)
        return "'" + symbol(n.word1) + "'";
    std::string name = grammar_op_name(op);
    if (name.compare(0, 4, "qop_") == 0)
        name.erase(0, 4);
    if (const char* access = access_name(op))
        name = access;
    const std::string first = has_symbol(op) ? symbol(n.word1) : text_within(n.word1, levels - 1);
    if (n.word2 != 0)
        return name + "(" + first + ", " + text_within(n.word2, levels - 1) + ")";
    return n.word1 != 0 ? name + "(" + first + ")" : name + "()";
}

TRACE_PARSER::TRACE_PARSER(SYMBOL_TAB* names, TRACE_EXPRESSIONS* expressions, std::set<std::string> refused)
    : TLM_GENERAL_PARSER(names, expressions), trace_(expressions), refused_(std::move(refused))
{
}

bool TRACE_PARSER::scan_file(const char* file_name)
{
    FILE* file = std::fopen(file_name, "r");
    if (file == nullptr)
        return !main_catalogue.report(MESSAGE_KEY("ALL_error_in_open_file"), file_name);
    const bool ok = parse(file, file_name);
    std::fclose(file);
    return ok;
}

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
        return value == 0 ? std::string("-") : std::string(names() != nullptr ? names()->text(value) : "?");
    case 'e':
        return trace_ != nullptr ? trace_->text(value) : std::to_string(value);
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
TLM_PARSER_OPERATIONS(TLM_TRACE_DEFINE)
#undef TLM_TRACE_DEFINE
