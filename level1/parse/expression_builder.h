// What the level-1 grammar needs of an expression table: the node makers.
//
// A level-1 expression node is three words {operator, word 1, word 2} in a
// hash-consed table, named by its 1-based index.  The grammar builds every
// node through this interface, naming the operator by one of the instances
// below: the same names as the constant operator instances, so that the
// table's own builder maps each to its operator id one for one.  Word 1 and
// word 2 are node indexes for operator nodes and plain words (a name symbol,
// then a node) for accesses, as the grammar's productions say.
#pragma once

#include <cstdint>

// The operator instances that the grammar builds, by their instance names.
// clang-format off
#define TLM1_GRAMMAR_OPERATORS(X) \
    X(qop_gen_cartesian_product) X(qop_of_type) X(qop_verifying) X(qop_alias_creation) \
    X(qop_type_access) X(qop_symbol_access) X(qop_k_out_of_n_alias_creation) \
    X(qop_gen_greater) X(qop_gen_greater_or_eq) X(qop_gen_equal) X(qop_gen_less) \
    X(qop_gen_less_or_eq) X(qop_gen_not_equal) \
    X(qop_boolean_and) X(qop_boolean_or) X(qop_boolean_not) X(qop_context) \
    X(qop_for_any) X(qop_it_exists) X(qop_k_out_of_n) X(qop_within) X(qop_included_in) \
    X(qop_cardinal) X(qop_gen_plus) X(qop_gen_minus) X(qop_gen_mul) X(qop_gen_div) \
    X(qop_real_power) X(qop_integer_modulo) X(qop_gen_if) X(qop_gen_unary_minus) \
    X(qop_gen_sum) X(qop_gen_product) X(qop_gen_maximum) X(qop_gen_minimum) \
    X(qop_rand) X(qop_date) X(qop_real_integral) X(qop_boolean_realized) X(qop_boolean_st_time) \
    X(qop_unknown_access) X(qop_working) X(qop_failure) \
    X(unresolved_name_access) X(unresolved_object_access) X(unresolved_constant_access) \
    X(qop_free_separation) X(qop_bool_separation) X(qop_format) \
    X(qop_action_separation) X(qop_create) X(qop_destroy) X(qop_interface_add) \
    X(qop_interface_del) X(qop_name) X(qop_write) X(qop_stop) X(qop_transfert_to) \
    X(qop_for_all) X(qop_resolve_system) X(qop_assignation)
// clang-format on

enum class GRAMMAR_OP : uint8_t {
#define TLM1_GRAMMAR_OP_ENUM(name) name,
    TLM1_GRAMMAR_OPERATORS(TLM1_GRAMMAR_OP_ENUM)
#undef TLM1_GRAMMAR_OP_ENUM
};

// The instance name of an operator ("qop_gen_plus").
const char* grammar_op_name(GRAMMAR_OP op);

class EXPRESSION_BUILDER {
public:
    virtual ~EXPRESSION_BUILDER() = default;

    // The node {op, word1, word2}, found or added: its index (never 0).
    virtual uint32_t node(GRAMMAR_OP op, uint32_t word1, uint32_t word2) = 0;
    // The literal nodes.
    virtual uint32_t integer_literal(int32_t value) = 0;
    virtual uint32_t real_literal(double value) = 0;
    virtual uint32_t boolean_literal(bool value) = 0;
    // The node of the predefined function named exactly `name` over its
    // argument (a list is a qop_free_separation chain); 0 when the name names
    // no function.
    virtual uint32_t function_call(const char* name, uint32_t argument) = 0;
    // True when the node's operator is op; its words are written then.
    virtual bool node_is(uint32_t node, GRAMMAR_OP op, uint32_t& word1, uint32_t& word2) const = 0;
    // Nodes are numbered from 1 to this count.
    virtual uint32_t node_count() const = 0;
};
