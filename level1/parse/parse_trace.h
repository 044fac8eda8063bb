// A parser that records what the level-1 grammar does, and the terms of the
// nodes it builds, for the developer tools and the tests.
//
// expression_term writes a node of an expression table as a term: operators
// by their instance names without the qop_ prefix, with their operands
// ("gen_plus(name(a), gen_mul(name(b), name(c)))"), "-" for an absent
// operand; the name accesses as name(n), object(n), constant(n) with the
// object access as a second argument, other accesses with their symbol first
// (type_access(T), alias_creation(x, ...)); literals as 3, real(2.5), true, 'x'.
// TRACE_PARSER accepts every construct and records each operation call as
// one line, "begin_attribute(f.tk:3, a)", expressions as their terms; the
// operations named in `refused` are recorded and then refused as the base
// class refuses them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "level1/parse/general_parser.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;

// The levels of a term written out; deeper ones are written "...".
inline constexpr uint32_t TERM_PRINTED_LEVELS = 100;

// The term of node `index` of the table ("-" for 0, "?" for no node of it).
std::string expression_term(const TLM1_EXPRESSION_TAB& table, const SYMBOL_TAB* names, uint32_t index);

class TRACE_PARSER : public TLM_GENERAL_PARSER {
public:
    TRACE_PARSER(SYMBOL_TAB* names, TLM1_EXPRESSION_TAB* expressions, std::set<std::string> refused = {});

    bool scan_file(const char* file_name) override;
    void use_system(uint32_t system) override;

#define TLM_TRACE_DECLARE(operation, parameters, arguments, kinds, construct)                                \
    void operation parameters override;
    TLM_PARSER_OPERATIONS(TLM_TRACE_DECLARE)
#undef TLM_TRACE_DECLARE

    // One line per call, in order.
    std::vector<std::string> calls;

private:
    template <class... ARGS>
    void record(const char* operation, const char* kinds, const std::tuple<ARGS...>& args);
    std::string argument(char kind, const TOKEN_VALUE* location) const;
    std::string argument(char kind, const NAME_LIST* names) const;
    std::string argument(char kind, uint32_t value) const;
    std::string argument(char kind, int32_t value) const;
    std::string argument(char kind, uint8_t value) const;
    bool refuses(const char* operation) const { return refused_.count(operation) != 0; }

    std::set<std::string> refused_;
};
