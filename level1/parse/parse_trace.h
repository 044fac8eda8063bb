// A parser and an expression table that record what the level-1 grammar
// does, for the developer tools and the tests.
//
// TRACE_EXPRESSIONS keeps hash-consed nodes and writes each as a term:
// operators by their instance names without the qop_ prefix, with their
// operands ("gen_plus(name(a), gen_mul(name(b), name(c)))"), "-" for an
// absent operand; name accesses as name(n), object(n), constant(n) with the
// object access as a second argument, type_access(T); literals as 3, real(2.5), true, 'x'.
// TRACE_PARSER accepts every construct and records each operation call as
// one line, "begin_attribute(f.tk:3, a)"; the operations named in `refused`
// are recorded and then refused as the base class refuses them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "level1/parse/expression_builder.h"
#include "level1/parse/general_parser.h"

class SYMBOL_TAB;

class TRACE_EXPRESSIONS : public EXPRESSION_BUILDER {
public:
    // The predefined function names that function_call recognises.
    explicit TRACE_EXPRESSIONS(const SYMBOL_TAB* names,
                               std::set<std::string> functions = {"EXP", "SIN", "COS", "TAN", "LN", "LOG",
                                                                  "SQRT", "ABS", "MIN", "MAX", "RAND_EXP"});

    uint32_t node(GRAMMAR_OP op, uint32_t word1, uint32_t word2) override;
    uint32_t integer_literal(int32_t value) override;
    uint32_t real_literal(double value) override;
    uint32_t boolean_literal(bool value) override;
    uint32_t function_call(const char* name, uint32_t argument) override;
    bool node_is(uint32_t node, GRAMMAR_OP op, uint32_t& word1, uint32_t& word2) const override;
    uint32_t node_count() const override { return static_cast<uint32_t>(nodes_.size()); }

    // The term of a node; "-" for 0, "..." for the levels below the first
    // PRINTED_LEVELS.
    static constexpr uint32_t PRINTED_LEVELS = 100;
    std::string text(uint32_t node) const;

private:
    enum KIND : uint32_t { OPERATOR, INTEGER, REAL, BOOLEAN, FUNCTION };
    struct NODE {
        KIND kind;
        uint32_t op; // GRAMMAR_OP, or the function's name symbol
        uint32_t word1;
        uint32_t word2;
        auto key() const { return std::make_tuple(kind, op, word1, word2); }
    };
    uint32_t find_or_add(const NODE& node);
    std::string text_within(uint32_t node, uint32_t levels) const;
    std::string symbol(uint32_t s) const;

    const SYMBOL_TAB* names_;
    std::set<std::string> functions_;
    std::vector<NODE> nodes_;
    std::map<std::tuple<KIND, uint32_t, uint32_t, uint32_t>, uint32_t> index_;
    std::vector<std::string> function_names_;
};

class TRACE_PARSER : public TLM_GENERAL_PARSER {
public:
    TRACE_PARSER(SYMBOL_TAB* names, TRACE_EXPRESSIONS* expressions, std::set<std::string> refused = {});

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

    TRACE_EXPRESSIONS* trace_;
    std::set<std::string> refused_;
};
