// The operator classes of level-1 expressions and their constant instances.
//
// The class tree below derives every class from TLM1_OPERATOR by single
// inheritance.  The families add their own operations after the
// TLM1_OPERATOR ones: the one-operand family (QOP_WITH_ONE_EXPR), the
// two-operand family (QOP_WITH_TWO_EXPRS), the accesses (QOP_ACCESS) and the
// symbol-and-expression operators (QOP_SYMBOL_AND_EXPR); the family part of an
// instance is reached from its TLM1_OPERATOR part by as_one_operand(),
// as_two_operands() and as_symbol_and_expr().  Generic classes (GEN_) are what
// the parser builds before the operand domains are known; verification
// replaces them by their typed classes, which carry the level-0 opcode.
//
// Each class declares the operations it implements itself (TLM1_OWN).  Their
// bodies lie in one file per kind of operation: op_computation.cpp,
// op_evaluation.cpp, op_compilation.cpp, op_printing.cpp, op_execution.cpp,
// op_verification.cpp, op_instantiation.cpp, op_linear_terms.cpp, and
// op_lookup.cpp for the selection of typed operators.  An operation whose
// body is not written yet is defined there with TLM1_INHERITED: it behaves as
// the parent class's.
//
// The instances are the rows of operators/operator_table.h, defined here as
// constant data; the registry maps an id to its instance.
#pragma once

#include <cstdint>

#include "operators/operator_table.h"
#include "operators/tlm1_operator.h"

class TLM1_VARIABLE;

// ---------------------------------------------------------------- signatures
// Return type, parameters and forwarded arguments of each operation that a
// class may implement itself.
#define TLM1_RET_domain uint32_t
#define TLM1_SIG_domain (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
#define TLM1_ARGS_domain (node, env)
#define TLM1_RET_copy_into uint32_t
#define TLM1_SIG_copy_into                                                                                   \
    (uint32_t index, const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB& source,                         \
     TLM1_EXPRESSION_TAB& target) const
#define TLM1_ARGS_copy_into (index, node, source, target)
#define TLM1_RET_interface_objects const TLM0_INTERFACE*
#define TLM1_SIG_interface_objects (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
#define TLM1_ARGS_interface_objects (node, env)
#define TLM1_RET_object_type uint32_t
#define TLM1_SIG_object_type (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
#define TLM1_ARGS_object_type (node, env)
#define TLM1_RET_object_value uint32_t
#define TLM1_SIG_object_value (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
#define TLM1_ARGS_object_value (node, env)
#define TLM1_RET_compile uint32_t
#define TLM1_SIG_compile (const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env, TLM_OPERAND& out) const
#define TLM1_ARGS_compile (node, env, out)
#define TLM1_RET_reduce_list bool
#define TLM1_SIG_reduce_list                                                                                 \
    (TLM1_ENVIRONNEMENT & env, const TLM1_EXPRESSION& node, TLM1_EXPRESSION& out) const
#define TLM1_ARGS_reduce_list (env, node, out)
#define TLM1_RET_max_cardinality int32_t
#define TLM1_SIG_max_cardinality (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
#define TLM1_ARGS_max_cardinality (node, env)
#define TLM1_RET_min_cardinality int32_t
#define TLM1_SIG_min_cardinality (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
#define TLM1_ARGS_min_cardinality (node, env)
#define TLM1_RET_is_variable bool
#define TLM1_SIG_is_variable (const TLM1_EXPRESSION& node) const
#define TLM1_ARGS_is_variable (node)
#define TLM1_RET_verify uint32_t
#define TLM1_SIG_verify                                                                                      \
    (const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env, TLM1_EXPRESSION& out) const
#define TLM1_ARGS_verify (node, env, out)
#define TLM1_RET_instantiate uint32_t
#define TLM1_SIG_instantiate                                                                                 \
    (const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env, TLM1_EXPRESSION& out) const
#define TLM1_ARGS_instantiate (node, env, out)
#define TLM1_RET_execute int32_t
#define TLM1_SIG_execute (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
#define TLM1_ARGS_execute (node, env)
#define TLM1_RET_enumerate uint32_t
#define TLM1_SIG_enumerate                                                                                   \
    (const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env, uint32_t& at_least) const
#define TLM1_ARGS_enumerate (node, env, at_least)
#define TLM1_RET_linear_terms uint32_t
#define TLM1_SIG_linear_terms                                                                                \
    (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, BLOCTAB<TLM1_LINEAR_TERM>& terms, bool top) const
#define TLM1_ARGS_linear_terms (node, env, terms, top)
#define TLM1_RET_is_absorbing_element bool
#define TLM1_SIG_is_absorbing_element (const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB& table) const
#define TLM1_ARGS_is_absorbing_element (node, table)
#define TLM1_RET_is_neutral_element bool
#define TLM1_SIG_is_neutral_element (const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB& table) const
#define TLM1_ARGS_is_neutral_element (node, table)
#define TLM1_RET_integer_value bool
#define TLM1_SIG_integer_value                                                                               \
    (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, int32_t& value, TLM1_EXPRESSION& reduced) const
#define TLM1_ARGS_integer_value (node, env, value, reduced)
#define TLM1_RET_real_value bool
#define TLM1_SIG_real_value                                                                                  \
    (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, double& value, TLM1_EXPRESSION& reduced) const
#define TLM1_ARGS_real_value (node, env, value, reduced)
#define TLM1_RET_boolean_value bool
#define TLM1_SIG_boolean_value                                                                               \
    (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint8_t& value, TLM1_EXPRESSION& reduced) const
#define TLM1_ARGS_boolean_value (node, env, value, reduced)
#define TLM1_RET_text_value ZSTRING
#define TLM1_SIG_text_value (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
#define TLM1_ARGS_text_value (node, env)
#define TLM1_RET_symbol_value bool
#define TLM1_SIG_symbol_value                                                                                \
    (const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint32_t& value, TLM1_EXPRESSION& reduced) const
#define TLM1_ARGS_symbol_value (node, env, value, reduced)
#define TLM1_RET_collect_bindings uint32_t
#define TLM1_SIG_collect_bindings (const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env) const
#define TLM1_ARGS_collect_bindings (node, env)
#define TLM1_RET_print std::ostream&
#define TLM1_SIG_print                                                                                       \
    (std::ostream & out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names, bool top) const
#define TLM1_ARGS_print (out, node, names, top)
// The one-operand family.
#define TLM1_RET_set_domain uint32_t
#define TLM1_SIG_set_domain (TLM1_EXPRESSION_KEY & key, TLM1_VERIF_ENVIRONNEMENT & env, uint32_t domain) const
#define TLM1_ARGS_set_domain (key, env, domain)
#define TLM1_RET_set_constancy uint32_t
#define TLM1_SIG_set_constancy                                                                               \
    (TLM1_EXPRESSION_KEY & key, TLM1_VERIF_ENVIRONNEMENT & env, int8_t constancy) const
#define TLM1_ARGS_set_constancy (key, env, constancy)
#define TLM1_RET_set_unknown_flag uint32_t
#define TLM1_SIG_set_unknown_flag                                                                            \
    (TLM1_EXPRESSION_KEY & key, TLM1_VERIF_ENVIRONNEMENT & env, uint8_t has_unknown) const
#define TLM1_ARGS_set_unknown_flag (key, env, has_unknown)
// The two-operand family.
#define TLM1_RET_combine_domains uint32_t
#define TLM1_SIG_combine_domains                                                                             \
    (TLM1_EXPRESSION_KEY & key, TLM1_VERIF_ENVIRONNEMENT & env, uint32_t domain1, uint32_t domain2) const
#define TLM1_ARGS_combine_domains (key, env, domain1, domain2)
#define TLM1_RET_combine_unknown_flags uint32_t
#define TLM1_SIG_combine_unknown_flags                                                                       \
    (TLM1_EXPRESSION_KEY & key, TLM1_VERIF_ENVIRONNEMENT & env, uint8_t flag1, uint8_t flag2) const
#define TLM1_ARGS_combine_unknown_flags (key, env, flag1, flag2)
#define TLM1_RET_coefficient_of_second TLM1_EXPRESSION
#define TLM1_SIG_coefficient_of_second (TLM1_EXPRESSION_TAB & table, const TLM1_EXPRESSION& coefficient) const
#define TLM1_ARGS_coefficient_of_second (table, coefficient)
#define TLM1_RET_evaluate_integers bool
#define TLM1_SIG_evaluate_integers TLM1_SIG_integer_value
#define TLM1_ARGS_evaluate_integers TLM1_ARGS_integer_value
#define TLM1_RET_evaluate_reals bool
#define TLM1_SIG_evaluate_reals TLM1_SIG_real_value
#define TLM1_ARGS_evaluate_reals TLM1_ARGS_real_value
#define TLM1_RET_combine_integers int32_t
#define TLM1_SIG_combine_integers (int32_t a, int32_t b) const
#define TLM1_ARGS_combine_integers (a, b)
#define TLM1_RET_combine_reals double
#define TLM1_SIG_combine_reals (double a, double b) const
#define TLM1_ARGS_combine_reals (a, b)
#define TLM1_RET_compare_booleans bool
#define TLM1_SIG_compare_booleans (uint8_t a, uint8_t b) const
#define TLM1_ARGS_compare_booleans (a, b)
#define TLM1_RET_compare_integers bool
#define TLM1_SIG_compare_integers (int32_t a, int32_t b) const
#define TLM1_ARGS_compare_integers (a, b)
#define TLM1_RET_compare_reals bool
#define TLM1_SIG_compare_reals (double a, double b) const
#define TLM1_ARGS_compare_reals (a, b)
#define TLM1_RET_compare_symbols bool
#define TLM1_SIG_compare_symbols (uint32_t a, uint32_t b) const
#define TLM1_ARGS_compare_symbols (a, b)
#define TLM1_RET_compare_objects bool
#define TLM1_SIG_compare_objects (uint32_t a, uint32_t b) const
#define TLM1_ARGS_compare_objects (a, b)
#define TLM1_RET_print_with_keyword std::ostream&
#define TLM1_SIG_print_with_keyword                                                                          \
    (std::ostream & out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names, bool top, uint32_t key) const
#define TLM1_ARGS_print_with_keyword (out, node, names, top, key)

// A class's own version of an operation (in its class body).
#define TLM1_OWN(op) TLM1_RET_##op op TLM1_SIG_##op override
// The body of an own operation not written yet: the parent class's behaviour.
#define TLM1_INHERITED(cls, parent, op)                                                                      \
    TLM1_RET_##op cls::op TLM1_SIG_##op { return parent::op TLM1_ARGS_##op; }

// ---------------------------------------------------------------- one operand

class QOP_WITH_ONE_EXPR : public TLM1_OPERATOR {
public:
    using TLM1_OPERATOR::TLM1_OPERATOR;
    const QOP_WITH_ONE_EXPR* as_one_operand() const override { return this; }
    TLM1_OWN(copy_into);   // {operator, copy of operand 1, 0}
    TLM1_OWN(is_variable); // that of operand 1
    TLM1_OWN(verify);
    TLM1_OWN(linear_terms); // the operand's coefficients under the operator
    TLM1_OWN(instantiate);  // {operator, instantiated operand or 0, 0}
    TLM1_OWN(print);
    // Called by verify once the operand is verified; each returns the errors reported.
    virtual TLM1_RET_set_domain set_domain TLM1_SIG_set_domain;          // result domain := operand's
    virtual TLM1_RET_set_constancy set_constancy TLM1_SIG_set_constancy; // constancy := operand's
    virtual TLM1_RET_set_unknown_flag set_unknown_flag TLM1_SIG_set_unknown_flag; // flag := operand's
};

class QOP_BOOL_INTO_INTEGER : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(integer_value);
};
class QOP_BOOL_INTO_REAL : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(real_value);
};
class QOP_INTEGER_INTO_REAL : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(real_value);
};
class QOP_WRITE : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(verify);
    TLM1_OWN(execute);
};
class QOP_STOP : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(set_domain);
    TLM1_OWN(execute);
    TLM1_OWN(print);
};
class QOP_TRANSFERT_TO : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(verify);
    TLM1_OWN(execute);
};
class QOP_DESTROY : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(verify);
    TLM1_OWN(execute);
};
class QOP_UNKNOWN_ACCESS : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(set_domain);
    TLM1_OWN(set_constancy);
    TLM1_OWN(set_unknown_flag);
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
    TLM1_OWN(linear_terms);
    TLM1_OWN(real_value); // never known
};

class QOP_UNARY_COMPUTATION : public QOP_WITH_ONE_EXPR {
public:
    using QOP_WITH_ONE_EXPR::QOP_WITH_ONE_EXPR;
    TLM1_OWN(set_domain); // typed-operator selection and operand conversion
    TLM1_OWN(set_unknown_flag);
    TLM1_OWN(print); // the keyword, then the operand in parentheses
    // The domain the typed operator asks of its operand.
    virtual uint32_t operand_domain() const;
    // The typed instance for an operand domain (the domain becomes the one to
    // convert the operand to), or null with the domain set to DOMAIN_ERROR.
    // Default: this instance for a domain not above operand_domain().
    virtual const QOP_UNARY_COMPUTATION* typed_operator(uint32_t& domain) const;
};

class QOP_EXPAND_ON_OBJECT_FAILURE : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(copy_into); // {operator, copy of operand 1 or 0, 0}
    TLM1_OWN(set_constancy);
    TLM1_OWN(instantiate); // the expansion over the failures of the object
    const QOP_UNARY_COMPUTATION* typed_operator(uint32_t& domain) const override; // objects only
    // The operator that joins the expansion over the failures of an object, and
    // whether each failure enters it as is (true) or negated.
    virtual const TLM1_OPERATOR* combining_operator() const { return nullptr; }
    virtual bool negated() const { return false; }
};
class QOP_FAILURE : public QOP_EXPAND_ON_OBJECT_FAILURE {
public:
    using QOP_EXPAND_ON_OBJECT_FAILURE::QOP_EXPAND_ON_OBJECT_FAILURE;
    const TLM1_OPERATOR* combining_operator() const override;
    bool negated() const override { return true; }
};
class QOP_WORKING : public QOP_EXPAND_ON_OBJECT_FAILURE {
public:
    using QOP_EXPAND_ON_OBJECT_FAILURE::QOP_EXPAND_ON_OBJECT_FAILURE;
    const TLM1_OPERATOR* combining_operator() const override;
};

class QOP_BOOLEAN_NOT : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(boolean_value);
    TLM1_OWN(print);
};
class QOP_REAL_INTEGRAL : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(real_value);
};
class QOP_BOOLEAN_ST_TIME : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(real_value);
};
class QOP_BOOLEAN_REALIZED : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(boolean_value);
};
class QOP_INTEGER_FACT : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(integer_value);
};
class QOP_INTEGER_LFACT : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(real_value);
};
class QOP_CARDINAL : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
};

// Computations without operand: their nodes hold none.
class QOP_ZEROARY_COMPUTATION : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(is_variable); // chance and time always change
    TLM1_OWN(compile);
    TLM1_OWN(real_value); // never known
};
class QOP_RAND : public QOP_ZEROARY_COMPUTATION {
public:
    using QOP_ZEROARY_COMPUTATION::QOP_ZEROARY_COMPUTATION;
};
class QOP_DATE : public QOP_ZEROARY_COMPUTATION {
public:
    using QOP_ZEROARY_COMPUTATION::QOP_ZEROARY_COMPUTATION;
};

class QOP_REAL_INTO_INTEGER : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(integer_value);
    // Null, or the message-key word of an argument outside the function's domain.
    virtual const uint32_t* compute(double argument, int32_t& result) const = 0;
};
#define TLM1_REAL_INTO_INTEGER_CLASS(cls)                                                                    \
    class cls : public QOP_REAL_INTO_INTEGER {                                                               \
    public:                                                                                                  \
        using QOP_REAL_INTO_INTEGER::QOP_REAL_INTO_INTEGER;                                                  \
        const uint32_t* compute(double argument, int32_t& result) const override;                            \
    };
TLM1_REAL_INTO_INTEGER_CLASS(QOP_REAL_CEIL)
TLM1_REAL_INTO_INTEGER_CLASS(QOP_REAL_FLOOR)
TLM1_REAL_INTO_INTEGER_CLASS(QOP_REAL_NINT)

// A random draw by law: one instance per law.
class QOP_REAL_RND_FCT : public QOP_UNARY_COMPUTATION {
public:
    constexpr explicit QOP_REAL_RND_FCT(uint32_t id) : QOP_UNARY_COMPUTATION(id), law_(id - qop_rnd_exp_id) {}
    // The law code, 0 to 13.
    constexpr uint32_t law() const { return law_; }
    TLM1_OWN(copy_into);
    TLM1_OWN(compile);
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
    TLM1_OWN(linear_terms);
    TLM1_OWN(print);
    TLM1_OWN(real_value); // never known

private:
    uint32_t law_;
};

class QOP_UNARY_REAL_COMPUTATION : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(real_value);
    // Null, or the message-key word of an argument outside the function's domain.
    virtual const uint32_t* compute(double argument, double& result) const = 0;
};
#define TLM1_UNARY_REAL_CLASS(cls)                                                                           \
    class cls : public QOP_UNARY_REAL_COMPUTATION {                                                          \
    public:                                                                                                  \
        using QOP_UNARY_REAL_COMPUTATION::QOP_UNARY_REAL_COMPUTATION;                                        \
        const uint32_t* compute(double argument, double& result) const override;                             \
    };
TLM1_UNARY_REAL_CLASS(QOP_REAL_SINUS)
TLM1_UNARY_REAL_CLASS(QOP_REAL_COSINUS)
TLM1_UNARY_REAL_CLASS(QOP_REAL_TANGENT)
TLM1_UNARY_REAL_CLASS(QOP_REAL_SQRT)
TLM1_UNARY_REAL_CLASS(QOP_REAL_LN)
TLM1_UNARY_REAL_CLASS(QOP_REAL_LOG)
TLM1_UNARY_REAL_CLASS(QOP_REAL_EXP)

class QOP_GEN_UNARY_MINUS : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    const QOP_UNARY_COMPUTATION* typed_operator(uint32_t& domain) const override;
};
class QOP_INTEGER_UNARY_MINUS : public QOP_GEN_UNARY_MINUS {
public:
    using QOP_GEN_UNARY_MINUS::QOP_GEN_UNARY_MINUS;
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(integer_value);
};
class QOP_REAL_UNARY_MINUS : public QOP_GEN_UNARY_MINUS {
public:
    using QOP_GEN_UNARY_MINUS::QOP_GEN_UNARY_MINUS;
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(real_value);
};
class QOP_GEN_ABS : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    const QOP_UNARY_COMPUTATION* typed_operator(uint32_t& domain) const override;
};
class QOP_INTEGER_ABS : public QOP_GEN_ABS {
public:
    using QOP_GEN_ABS::QOP_GEN_ABS;
    TLM1_OWN(integer_value);
};
class QOP_REAL_ABS : public QOP_GEN_ABS {
public:
    using QOP_GEN_ABS::QOP_GEN_ABS;
    TLM1_OWN(real_value);
};

// Minimum and maximum of an argument list.
class QOP_GEN_MIN_MAX : public QOP_UNARY_COMPUTATION {
public:
    using QOP_UNARY_COMPUTATION::QOP_UNARY_COMPUTATION;
    TLM1_OWN(set_domain);
    TLM1_OWN(compile);
    TLM1_OWN(integer_value);
    TLM1_OWN(real_value);
    // The smallest or largest of evaluated arguments (first entries of `values`).
    virtual uint32_t reduce_reals(const double* values, uint32_t count, double& result) const = 0;
    virtual uint32_t reduce_integers(const int32_t* values, uint32_t count, int32_t& result) const = 0;
};
#define TLM1_MIN_MAX_CLASS(cls)                                                                              \
    class cls : public QOP_GEN_MIN_MAX {                                                                     \
    public:                                                                                                  \
        using QOP_GEN_MIN_MAX::QOP_GEN_MIN_MAX;                                                              \
        const QOP_UNARY_COMPUTATION* typed_operator(uint32_t& domain) const override;                        \
        uint32_t reduce_reals(const double* values, uint32_t count, double& result) const override;          \
        uint32_t reduce_integers(const int32_t* values, uint32_t count, int32_t& result) const override;     \
    };
TLM1_MIN_MAX_CLASS(QOP_GEN_MIN)
TLM1_MIN_MAX_CLASS(QOP_GEN_MAX)
class QOP_INTEGER_MIN : public QOP_GEN_MIN {
public:
    using QOP_GEN_MIN::QOP_GEN_MIN;
};
class QOP_REAL_MIN : public QOP_GEN_MIN {
public:
    using QOP_GEN_MIN::QOP_GEN_MIN;
};
class QOP_INTEGER_MAX : public QOP_GEN_MAX {
public:
    using QOP_GEN_MAX::QOP_GEN_MAX;
};
class QOP_REAL_MAX : public QOP_GEN_MAX {
public:
    using QOP_GEN_MAX::QOP_GEN_MAX;
};

// ---------------------------------------------------------------- two operands

class QOP_WITH_TWO_EXPRS : public TLM1_OPERATOR {
public:
    using TLM1_OPERATOR::TLM1_OPERATOR;
    const QOP_WITH_TWO_EXPRS* as_two_operands() const override { return this; }
    TLM1_OWN(copy_into);   // {operator, copy of operand 1, copy of operand 2}
    TLM1_OWN(is_variable); // operand 1's, else operand 2's
    TLM1_OWN(verify);
    TLM1_OWN(linear_terms); // the operands' coefficients combined as a sum's
    TLM1_OWN(instantiate);  // {operator, instantiated operand 1, instantiated operand 2}
    TLM1_OWN(print);
    // Called by verify once both operands are verified; errors reported.
    virtual TLM1_RET_combine_domains combine_domains TLM1_SIG_combine_domains; // result domain := 0
    // constancy := the smaller of the two.
    virtual uint32_t combine_constancy(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                       int8_t constancy1, int8_t constancy2) const;
    // has_unknown := either.
    virtual TLM1_RET_combine_unknown_flags combine_unknown_flags TLM1_SIG_combine_unknown_flags;
    // item_count := 1.
    virtual uint32_t combine_item_counts(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env,
                                         uint32_t count1, uint32_t count2) const;
    // Before operand 2 is verified, given `numerator` after operand 1: nothing.
    virtual void prepare_second_operand(TLM1_VERIF_ENVIRONNEMENT& env, uint8_t numerator) const;
    // Whether a left absorbing element absorbs on the right as well.
    virtual bool absorbs_on_both_sides() const { return true; }
    // The coefficient that operand 2 contributes, given its own: itself.
    virtual TLM1_RET_coefficient_of_second coefficient_of_second TLM1_SIG_coefficient_of_second;
};

class QOP_PREFIXED : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    TLM1_OWN(print); // always in parentheses
    // The word printed between the prefix part and the body.
    virtual const uint32_t* second_keyword() const;
};

// Quantified terms over an alias: {alias creation, term}.
class QOP_ALIAS_AND_EXPR : public QOP_PREFIXED {
public:
    using QOP_PREFIXED::QOP_PREFIXED;
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
    TLM1_OWN(combine_domains);
    // The typed instance for the domain of the quantified term; default null,
    // the domain left as it was.
    virtual const QOP_ALIAS_AND_EXPR* typed_operator(uint32_t& domain) const;
    // The operator that joins the instantiated terms, or null.
    virtual const QOP_WITH_TWO_EXPRS* combining_operator() const { return nullptr; }
    // The node that stands for an empty range, or no node.
    virtual TLM1_EXPRESSION empty_value(TLM1_ENVIRONNEMENT& env) const;
};
// GEN_OWN: what the generic class implements besides its selection and combining operator.
#define TLM1_AGGREGATE_CLASSES(GEN, INTEGER, REAL, GEN_OWN)                                                  \
    class GEN : public QOP_ALIAS_AND_EXPR {                                                                  \
    public:                                                                                                  \
        using QOP_ALIAS_AND_EXPR::QOP_ALIAS_AND_EXPR;                                                        \
        const QOP_ALIAS_AND_EXPR* typed_operator(uint32_t& domain) const override;                           \
        GEN_OWN                                                                                              \
        const QOP_WITH_TWO_EXPRS* combining_operator() const override;                                       \
    };                                                                                                       \
    class INTEGER : public GEN {                                                                             \
    public:                                                                                                  \
        using GEN::GEN;                                                                                      \
        const QOP_WITH_TWO_EXPRS* combining_operator() const override;                                       \
        TLM1_EXPRESSION empty_value(TLM1_ENVIRONNEMENT& env) const override;                                 \
    };                                                                                                       \
    class REAL : public GEN {                                                                                \
    public:                                                                                                  \
        using GEN::GEN;                                                                                      \
        const QOP_WITH_TWO_EXPRS* combining_operator() const override;                                       \
        TLM1_EXPRESSION empty_value(TLM1_ENVIRONNEMENT& env) const override;                                 \
    };
// A sum stays linear whatever the cardinality of its range: it keeps the default unknown flags.
TLM1_AGGREGATE_CLASSES(QOP_GEN_PRODUCT, QOP_INTEGER_PRODUCT, QOP_REAL_PRODUCT,
                       TLM1_OWN(combine_unknown_flags);)
TLM1_AGGREGATE_CLASSES(QOP_GEN_SUM, QOP_INTEGER_SUM, QOP_REAL_SUM, )
TLM1_AGGREGATE_CLASSES(QOP_GEN_MAXIMUM, QOP_INTEGER_MAXIMUM, QOP_REAL_MAXIMUM,
                       TLM1_OWN(combine_unknown_flags);)
TLM1_AGGREGATE_CLASSES(QOP_GEN_MINIMUM, QOP_INTEGER_MINIMUM, QOP_REAL_MINIMUM,
                       TLM1_OWN(combine_unknown_flags);)

class QOP_IT_EXISTS : public QOP_ALIAS_AND_EXPR {
public:
    using QOP_ALIAS_AND_EXPR::QOP_ALIAS_AND_EXPR;
    const QOP_ALIAS_AND_EXPR* typed_operator(uint32_t& domain) const override; // booleans only
    const QOP_WITH_TWO_EXPRS* combining_operator() const override;
    TLM1_EXPRESSION empty_value(TLM1_ENVIRONNEMENT& env) const override;
};
class QOP_FOR_ANY : public QOP_ALIAS_AND_EXPR {
public:
    using QOP_ALIAS_AND_EXPR::QOP_ALIAS_AND_EXPR;
    const QOP_WITH_TWO_EXPRS* combining_operator() const override;
    TLM1_EXPRESSION empty_value(TLM1_ENVIRONNEMENT& env) const override;
};
class QOP_FOR_ALL : public QOP_ALIAS_AND_EXPR {
public:
    using QOP_ALIAS_AND_EXPR::QOP_ALIAS_AND_EXPR;
    const QOP_WITH_TWO_EXPRS* combining_operator() const override;
    TLM1_OWN(execute);
};
class QOP_CREATE : public QOP_ALIAS_AND_EXPR {
public:
    using QOP_ALIAS_AND_EXPR::QOP_ALIAS_AND_EXPR;
    const QOP_WITH_TWO_EXPRS* combining_operator() const override;
    TLM1_OWN(verify);
    TLM1_OWN(execute);
};

class QOP_WITHIN : public QOP_PREFIXED {
public:
    using QOP_PREFIXED::QOP_PREFIXED;
    TLM1_OWN(combine_domains);
    TLM1_OWN(compile);
    TLM1_OWN(boolean_value);
    TLM1_OWN(print); // its list always in parentheses
};
class QOP_K_OUT_OF_N : public QOP_PREFIXED {
public:
    using QOP_PREFIXED::QOP_PREFIXED;
    TLM1_OWN(combine_domains);
    TLM1_OWN(enumerate);
    TLM1_OWN(print);
};
class QOP_NAME : public QOP_PREFIXED {
public:
    using QOP_PREFIXED::QOP_PREFIXED;
    TLM1_OWN(verify);
    TLM1_OWN(execute);
};
class QOP_INTERFACE_MODIFY : public QOP_PREFIXED {
public:
    using QOP_PREFIXED::QOP_PREFIXED;
    TLM1_OWN(verify);
};
class QOP_INTERFACE_DEL : public QOP_INTERFACE_MODIFY {
public:
    using QOP_INTERFACE_MODIFY::QOP_INTERFACE_MODIFY;
    TLM1_OWN(execute);
};
class QOP_INTERFACE_ADD : public QOP_INTERFACE_MODIFY {
public:
    using QOP_INTERFACE_MODIFY::QOP_INTERFACE_MODIFY;
    TLM1_OWN(execute);
};

class QOP_GEN_CARTESIAN_PRODUCT : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    // The pairs of two sets of m1 and m2 elements: -1 (unbounded) when either
    // is, or when the product leaves the signed 32-bit range.
    static int32_t product_cardinality(int32_t m1, int32_t m2);
    TLM1_OWN(min_cardinality);
    TLM1_OWN(max_cardinality);
    TLM1_OWN(enumerate);
    TLM1_OWN(print);
};
class QOP_INCLUDED_IN : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
};
class QOP_OF_TYPE : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    TLM1_OWN(copy_into); // either operand may be missing
    TLM1_OWN(verify);
    TLM1_OWN(collect_bindings);
    TLM1_OWN(print);
};
class QOP_CONTEXT : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    TLM1_OWN(domain); // operand 2's
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
    TLM1_OWN(print); // operand 2 as a whole
};
class QOP_VERIFYING : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    TLM1_OWN(verify);
    TLM1_OWN(collect_bindings);
    TLM1_OWN(print);
};
class QOP_ASSIGNATION : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    TLM1_OWN(domain); // operand 1's
    TLM1_OWN(compile);
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
    TLM1_OWN(execute);
    TLM1_OWN(integer_value);
    TLM1_OWN(real_value);
    TLM1_OWN(boolean_value);
    TLM1_OWN(symbol_value);
};

// Conditional choice {integer selector, list of choices}.
class QOP_GEN_IF : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    TLM1_OWN(combine_domains);
    TLM1_OWN(combine_unknown_flags);
    TLM1_OWN(compile);
    TLM1_OWN(print);
};
class QOP_BOOLEAN_IF : public QOP_GEN_IF {
public:
    using QOP_GEN_IF::QOP_GEN_IF;
    TLM1_OWN(boolean_value);
};
class QOP_INTEGER_IF : public QOP_GEN_IF {
public:
    using QOP_GEN_IF::QOP_GEN_IF;
    TLM1_OWN(integer_value);
};
class QOP_REAL_IF : public QOP_GEN_IF {
public:
    using QOP_GEN_IF::QOP_GEN_IF;
    TLM1_OWN(real_value);
};
class QOP_SYMBOL_IF : public QOP_GEN_IF {
public:
    using QOP_GEN_IF::QOP_GEN_IF;
    TLM1_OWN(symbol_value);
};

// ---------------------------------------------------------------- two-operand computations

class QOP_BINARY_COMPUTATION : public QOP_WITH_TWO_EXPRS {
public:
    using QOP_WITH_TWO_EXPRS::QOP_WITH_TWO_EXPRS;
    TLM1_OWN(combine_domains); // domain combination and typed-operator selection
    TLM1_OWN(instantiate);
    // The typed instance for an operand domain, or null with DOMAIN_ERROR (the default).
    virtual const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const;
};

// Lists {item or list, item}.
class QOP_SEPARATION : public QOP_BINARY_COMPUTATION {
public:
    using QOP_BINARY_COMPUTATION::QOP_BINARY_COMPUTATION;
    const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override; // itself, domain kept
    uint32_t combine_item_counts(TLM1_EXPRESSION_KEY& key, TLM1_VERIF_ENVIRONNEMENT& env, uint32_t count1,
                                 uint32_t count2) const override;
    TLM1_OWN(reduce_list);
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
    TLM1_OWN(print);
};
class QOP_FREE_SEPARATION : public QOP_SEPARATION {
public:
    using QOP_SEPARATION::QOP_SEPARATION;
    TLM1_OWN(combine_domains); // the larger code
};
class QOP_BOOL_SEPARATION : public QOP_SEPARATION {
public:
    using QOP_SEPARATION::QOP_SEPARATION;
    const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override; // booleans only
    TLM1_OWN(compile);
};
class QOP_ACTION_SEPARATION : public QOP_SEPARATION {
public:
    using QOP_SEPARATION::QOP_SEPARATION;
    TLM1_OWN(combine_domains); // 0
    TLM1_OWN(compile);
    TLM1_OWN(execute);
    TLM1_OWN(print);
};

class QOP_BINARY_ARITHMETIC : public QOP_BINARY_COMPUTATION {
public:
    using QOP_BINARY_COMPUTATION::QOP_BINARY_COMPUTATION;
    // True when both operands give integer (real) values: the class's combination of them.
    virtual TLM1_RET_evaluate_integers evaluate_integers TLM1_SIG_evaluate_integers;
    virtual TLM1_RET_combine_integers combine_integers TLM1_SIG_combine_integers; // 0
    virtual TLM1_RET_evaluate_reals evaluate_reals TLM1_SIG_evaluate_reals;
    virtual TLM1_RET_combine_reals combine_reals TLM1_SIG_combine_reals; // 0.0
};
class QOP_REAL_POWER : public QOP_BINARY_ARITHMETIC {
public:
    using QOP_BINARY_ARITHMETIC::QOP_BINARY_ARITHMETIC;
    const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override;
    TLM1_OWN(is_absorbing_element);
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(combine_unknown_flags);
    bool absorbs_on_both_sides() const override { return false; }
    TLM1_OWN(coefficient_of_second);
    TLM1_OWN(real_value);
    TLM1_OWN(print);
};
class QOP_INTEGER_MODULO : public QOP_BINARY_ARITHMETIC {
public:
    using QOP_BINARY_ARITHMETIC::QOP_BINARY_ARITHMETIC;
    const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override;
    TLM1_OWN(is_absorbing_element);
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(combine_unknown_flags);
    bool absorbs_on_both_sides() const override { return false; }
    TLM1_OWN(coefficient_of_second);
    TLM1_OWN(integer_value);
};

class QOP_GEN_PLUS : public QOP_BINARY_ARITHMETIC {
public:
    using QOP_BINARY_ARITHMETIC::QOP_BINARY_ARITHMETIC;
    const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override;
};
class QOP_INTEGER_PLUS : public QOP_GEN_PLUS {
public:
    using QOP_GEN_PLUS::QOP_GEN_PLUS;
    TLM1_OWN(combine_integers);
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(integer_value); // evaluate_integers
};
class QOP_REAL_PLUS : public QOP_GEN_PLUS {
public:
    using QOP_GEN_PLUS::QOP_GEN_PLUS;
    TLM1_OWN(combine_reals);
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(real_value); // evaluate_reals
};
class QOP_GEN_MINUS : public QOP_BINARY_ARITHMETIC {
public:
    using QOP_BINARY_ARITHMETIC::QOP_BINARY_ARITHMETIC;
    const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override;
};
class QOP_INTEGER_MINUS : public QOP_GEN_MINUS {
public:
    using QOP_GEN_MINUS::QOP_GEN_MINUS;
    TLM1_OWN(combine_integers);
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(coefficient_of_second);
    TLM1_OWN(integer_value); // evaluate_integers
};
class QOP_REAL_MINUS : public QOP_GEN_MINUS {
public:
    using QOP_GEN_MINUS::QOP_GEN_MINUS;
    TLM1_OWN(combine_reals);
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(coefficient_of_second);
    TLM1_OWN(real_value); // evaluate_reals
};

class QOP_BINARY_PRIORITARY_OP : public QOP_BINARY_ARITHMETIC {
public:
    using QOP_BINARY_ARITHMETIC::QOP_BINARY_ARITHMETIC;
    TLM1_OWN(linear_terms);
};
class QOP_GEN_MUL : public QOP_BINARY_PRIORITARY_OP {
public:
    using QOP_BINARY_PRIORITARY_OP::QOP_BINARY_PRIORITARY_OP;
    const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override;
    TLM1_OWN(combine_unknown_flags);
};
class QOP_INTEGER_MUL : public QOP_GEN_MUL {
public:
    using QOP_GEN_MUL::QOP_GEN_MUL;
    TLM1_OWN(combine_integers);
    TLM1_OWN(is_absorbing_element);
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(integer_value); // evaluate_integers
};
class QOP_REAL_MUL : public QOP_GEN_MUL {
public:
    using QOP_GEN_MUL::QOP_GEN_MUL;
    TLM1_OWN(combine_reals);
    TLM1_OWN(is_absorbing_element);
    TLM1_OWN(is_neutral_element);
    TLM1_OWN(real_value); // evaluate_reals
};
// Division is always real.
class QOP_GEN_DIV : public QOP_BINARY_PRIORITARY_OP {
public:
    using QOP_BINARY_PRIORITARY_OP::QOP_BINARY_PRIORITARY_OP;
    const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override;
    TLM1_OWN(combine_unknown_flags);
    void prepare_second_operand(TLM1_VERIF_ENVIRONNEMENT& env, uint8_t numerator) const override;
    TLM1_OWN(coefficient_of_second);
};
class QOP_REAL_DIV : public QOP_GEN_DIV {
public:
    using QOP_GEN_DIV::QOP_GEN_DIV;
    TLM1_OWN(is_absorbing_element);
    TLM1_OWN(is_neutral_element);
    bool absorbs_on_both_sides() const override { return false; }
    TLM1_OWN(real_value);
};

class QOP_BINARY_BOOLEAN_COMPUTATION : public QOP_BINARY_COMPUTATION {
public:
    using QOP_BINARY_COMPUTATION::QOP_BINARY_COMPUTATION;
    // Both operands evaluated as values of one kind, then compared.
    virtual TLM1_RET_boolean_value evaluate_booleans TLM1_SIG_boolean_value;
    virtual TLM1_RET_boolean_value evaluate_integers TLM1_SIG_boolean_value;
    virtual TLM1_RET_boolean_value evaluate_reals TLM1_SIG_boolean_value;
    virtual TLM1_RET_boolean_value evaluate_symbols TLM1_SIG_boolean_value;
    virtual TLM1_RET_boolean_value evaluate_objects TLM1_SIG_boolean_value;
    virtual TLM1_RET_compare_booleans compare_booleans TLM1_SIG_compare_booleans; // false
    virtual TLM1_RET_compare_integers compare_integers TLM1_SIG_compare_integers;
    virtual TLM1_RET_compare_reals compare_reals TLM1_SIG_compare_reals;
    virtual TLM1_RET_compare_symbols compare_symbols TLM1_SIG_compare_symbols;
    virtual TLM1_RET_compare_objects compare_objects TLM1_SIG_compare_objects;
};
#define TLM1_BOOLEAN_CONNECTIVE_CLASS(cls)                                                                   \
    class cls : public QOP_BINARY_BOOLEAN_COMPUTATION {                                                      \
    public:                                                                                                  \
        using QOP_BINARY_BOOLEAN_COMPUTATION::QOP_BINARY_BOOLEAN_COMPUTATION;                                \
        const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override;                       \
        TLM1_OWN(compare_booleans);                                                                          \
        TLM1_OWN(is_absorbing_element);                                                                      \
        TLM1_OWN(is_neutral_element);                                                                        \
        TLM1_OWN(boolean_value); /* evaluate_booleans */                                                     \
    };
TLM1_BOOLEAN_CONNECTIVE_CLASS(QOP_BOOLEAN_OR)
TLM1_BOOLEAN_CONNECTIVE_CLASS(QOP_BOOLEAN_AND)

// A generic comparison and a typed class for each operand kind it accepts:
// the typed class compares with its kind's comparison and evaluates its value
// with its kind's evaluation.
#define TLM1_GEN_COMPARISON_CLASS(cls)                                                                       \
    class cls : public QOP_BINARY_BOOLEAN_COMPUTATION {                                                      \
    public:                                                                                                  \
        using QOP_BINARY_BOOLEAN_COMPUTATION::QOP_BINARY_BOOLEAN_COMPUTATION;                                \
        const QOP_BINARY_COMPUTATION* typed_operator(uint32_t& domain) const override;                       \
    };
#define TLM1_TYPED_COMPARISON_CLASS(cls, gen, compare)                                                       \
    class cls : public gen {                                                                                 \
    public:                                                                                                  \
        using gen::gen;                                                                                      \
        TLM1_OWN(compare);                                                                                   \
        TLM1_OWN(boolean_value);                                                                             \
    };
TLM1_GEN_COMPARISON_CLASS(QOP_GEN_EQUAL)
TLM1_TYPED_COMPARISON_CLASS(QOP_BOOLEAN_EQUAL, QOP_GEN_EQUAL, compare_booleans)
TLM1_TYPED_COMPARISON_CLASS(QOP_INTEGER_EQUAL, QOP_GEN_EQUAL, compare_integers)
class QOP_REAL_EQUAL : public QOP_GEN_EQUAL {
public:
    using QOP_GEN_EQUAL::QOP_GEN_EQUAL;
    TLM1_OWN(compare_reals);
    TLM1_OWN(boolean_value);
    TLM1_OWN(linear_terms); // an equation
};
// No level-0 instruction compares objects: a comparison whose value is known compiles as its literal.
class QOP_OBJECT_EQUAL : public QOP_GEN_EQUAL {
public:
    using QOP_GEN_EQUAL::QOP_GEN_EQUAL;
    TLM1_OWN(compare_objects);
    TLM1_OWN(boolean_value);
    TLM1_OWN(compile);
};
TLM1_TYPED_COMPARISON_CLASS(QOP_SYMBOL_EQUAL, QOP_GEN_EQUAL, compare_symbols)
TLM1_GEN_COMPARISON_CLASS(QOP_GEN_NOT_EQUAL)
TLM1_TYPED_COMPARISON_CLASS(QOP_BOOLEAN_NOT_EQUAL, QOP_GEN_NOT_EQUAL, compare_booleans)
TLM1_TYPED_COMPARISON_CLASS(QOP_INTEGER_NOT_EQUAL, QOP_GEN_NOT_EQUAL, compare_integers)
TLM1_TYPED_COMPARISON_CLASS(QOP_REAL_NOT_EQUAL, QOP_GEN_NOT_EQUAL, compare_reals)
// No level-0 instruction compares objects: a comparison whose value is known compiles as its literal.
class QOP_OBJECT_NOT_EQUAL : public QOP_GEN_NOT_EQUAL {
public:
    using QOP_GEN_NOT_EQUAL::QOP_GEN_NOT_EQUAL;
    TLM1_OWN(compare_objects);
    TLM1_OWN(boolean_value);
    TLM1_OWN(compile);
};
TLM1_TYPED_COMPARISON_CLASS(QOP_SYMBOL_NOT_EQUAL, QOP_GEN_NOT_EQUAL, compare_symbols)
TLM1_GEN_COMPARISON_CLASS(QOP_GEN_GREATER)
TLM1_TYPED_COMPARISON_CLASS(QOP_INTEGER_GREATER, QOP_GEN_GREATER, compare_integers)
TLM1_TYPED_COMPARISON_CLASS(QOP_REAL_GREATER, QOP_GEN_GREATER, compare_reals)
TLM1_GEN_COMPARISON_CLASS(QOP_GEN_GREATER_OR_EQ)
TLM1_TYPED_COMPARISON_CLASS(QOP_INTEGER_GREATER_OR_EQ, QOP_GEN_GREATER_OR_EQ, compare_integers)
TLM1_TYPED_COMPARISON_CLASS(QOP_REAL_GREATER_OR_EQ, QOP_GEN_GREATER_OR_EQ, compare_reals)
TLM1_GEN_COMPARISON_CLASS(QOP_GEN_LESS)
TLM1_TYPED_COMPARISON_CLASS(QOP_INTEGER_LESS, QOP_GEN_LESS, compare_integers)
TLM1_TYPED_COMPARISON_CLASS(QOP_REAL_LESS, QOP_GEN_LESS, compare_reals)
TLM1_GEN_COMPARISON_CLASS(QOP_GEN_LESS_OR_EQ)
TLM1_TYPED_COMPARISON_CLASS(QOP_INTEGER_LESS_OR_EQ, QOP_GEN_LESS_OR_EQ, compare_integers)
TLM1_TYPED_COMPARISON_CLASS(QOP_REAL_LESS_OR_EQ, QOP_GEN_LESS_OR_EQ, compare_reals)

// ---------------------------------------------------------------- accesses

// Leaves whose words are literals.
class QOP_ACCESS : public TLM1_OPERATOR {
public:
    using TLM1_OPERATOR::TLM1_OPERATOR;
    TLM1_OWN(instantiate);
};
class QOP_BOOLEAN_ACCESS : public QOP_ACCESS {
public:
    using QOP_ACCESS::QOP_ACCESS;
    TLM1_OWN(compile);
    TLM1_OWN(verify);
    TLM1_OWN(boolean_value);
    TLM1_OWN(print);
};
class QOP_INTEGER_ACCESS : public QOP_ACCESS {
public:
    using QOP_ACCESS::QOP_ACCESS;
    TLM1_OWN(compile);
    TLM1_OWN(verify);
    TLM1_OWN(integer_value);
    TLM1_OWN(print);
};
class QOP_REAL_ACCESS : public QOP_ACCESS {
public:
    using QOP_ACCESS::QOP_ACCESS;
    TLM1_OWN(compile);
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
    TLM1_OWN(real_value);
    TLM1_OWN(print);
};
class QOP_PARAM_ACCESS : public QOP_ACCESS {
public:
    using QOP_ACCESS::QOP_ACCESS;
    TLM1_OWN(compile);
    TLM1_OWN(print);
    TLM1_OWN(real_value);    // never known
    TLM1_OWN(boolean_value); // never known
};
class QOP_RESOLVE_SYSTEM : public QOP_ACCESS {
public:
    using QOP_ACCESS::QOP_ACCESS;
    TLM1_OWN(compile);
    TLM1_OWN(verify);
    TLM1_OWN(execute);
    TLM1_OWN(print);
};

// Leaves that name a symbol: their symbol value is their first word.
class QOP_GEN_SYMBOL_ACCESS : public QOP_ACCESS {
public:
    using QOP_ACCESS::QOP_ACCESS;
    TLM1_OWN(verify);
    TLM1_OWN(symbol_value);
    TLM1_OWN(print);
};
class QOP_SYMBOL_ACCESS : public QOP_GEN_SYMBOL_ACCESS {
public:
    using QOP_GEN_SYMBOL_ACCESS::QOP_GEN_SYMBOL_ACCESS;
    TLM1_OWN(domain); // the enumerated domain of its symbol
    TLM1_OWN(compile);
};
class QOP_OBJECT_ACCESS : public QOP_GEN_SYMBOL_ACCESS {
public:
    using QOP_GEN_SYMBOL_ACCESS::QOP_GEN_SYMBOL_ACCESS;
    TLM1_OWN(domain); // the enumerated domain of its name
    TLM1_OWN(object_value);
    TLM1_OWN(min_cardinality); // 1
    TLM1_OWN(max_cardinality); // 1
    TLM1_OWN(print);
};
class QOP_ALIAS_ACCESS : public QOP_GEN_SYMBOL_ACCESS {
public:
    using QOP_GEN_SYMBOL_ACCESS::QOP_GEN_SYMBOL_ACCESS;
    TLM1_OWN(object_type);
    TLM1_OWN(object_value);
    TLM1_OWN(min_cardinality); // 1
    TLM1_OWN(max_cardinality); // 1
    TLM1_OWN(instantiate);
    TLM1_OWN(print);
};
class QOP_TYPE_ACCESS : public QOP_GEN_SYMBOL_ACCESS {
public:
    using QOP_GEN_SYMBOL_ACCESS::QOP_GEN_SYMBOL_ACCESS;
    TLM1_OWN(domain); // the enumerated domain of its name
    TLM1_OWN(object_type);
    TLM1_OWN(print);
};

// ---------------------------------------------------------------- symbol and expression

// {symbol, expression node or 0}.
class QOP_SYMBOL_AND_EXPR : public TLM1_OPERATOR {
public:
    using TLM1_OPERATOR::TLM1_OPERATOR;
    const QOP_SYMBOL_AND_EXPR* as_symbol_and_expr() const override { return this; }
    TLM1_OWN(copy_into); // {operator, symbol, copy of the expression or 0}
    TLM1_OWN(print);     // print_with_keyword with INST_op_of_keyword
    // The name, then " ", the key's word, " " and the expression when there is one.
    virtual TLM1_RET_print_with_keyword print_with_keyword TLM1_SIG_print_with_keyword;
};
class QOP_FORMAT : public QOP_SYMBOL_AND_EXPR {
public:
    using QOP_SYMBOL_AND_EXPR::QOP_SYMBOL_AND_EXPR;
    TLM1_OWN(verify);
    TLM1_OWN(instantiate);
    TLM1_OWN(text_value);
    TLM1_OWN(symbol_value);
    TLM1_OWN(print);
};
class QOP_ALIAS_CREATION : public QOP_SYMBOL_AND_EXPR {
public:
    using QOP_SYMBOL_AND_EXPR::QOP_SYMBOL_AND_EXPR;
    TLM1_OWN(min_cardinality);
    TLM1_OWN(max_cardinality);
    TLM1_OWN(verify);
    TLM1_OWN(enumerate);
    TLM1_OWN(print);
};
class QOP_K_OUT_OF_N_ALIAS_CREATION : public QOP_ALIAS_CREATION {
public:
    using QOP_ALIAS_CREATION::QOP_ALIAS_CREATION;
};
class QOP_SYMBOL_AND_EXPR_ACCESS : public QOP_SYMBOL_AND_EXPR {
public:
    using QOP_SYMBOL_AND_EXPR::QOP_SYMBOL_AND_EXPR;
    TLM1_OWN(instantiate);
};
class QOP_VARIABLE_ACCESS : public QOP_SYMBOL_AND_EXPR_ACCESS {
public:
    using QOP_SYMBOL_AND_EXPR_ACCESS::QOP_SYMBOL_AND_EXPR_ACCESS;
    TLM1_OWN(domain); // the variable's
    TLM1_OWN(compile);
    TLM1_OWN(min_cardinality); // 0
    TLM1_OWN(max_cardinality); // 0
    TLM1_OWN(instantiate);
    TLM1_OWN(integer_value);
    TLM1_OWN(real_value);
    TLM1_OWN(boolean_value);
    TLM1_OWN(symbol_value);
    // The variable the access designates: that of the object its object
    // expression names, else of the current object, else (without object
    // expression only) of the current reliability model.  None is reported
    // (VER_access_to_global_vars_no_more_allowed) and gives null.
    static TLM1_VARIABLE* find_object_variable(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env);
    // The variable a verified access names, looked up without reports: of the
    // type or object its object expression gives, else of the environment's
    // scope; null when none.
    static const TLM1_VARIABLE* designated_variable(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env);
    // The same through the unknown markers of an equation around the access;
    // null for an expression that is no variable access underneath them.
    static const TLM1_VARIABLE* variable_behind_unknowns(TLM1_EXPRESSION node, TLM1_ENVIRONNEMENT& env);
};
class QOP_INTERFACE_ACCESS : public QOP_SYMBOL_AND_EXPR_ACCESS {
public:
    using QOP_SYMBOL_AND_EXPR_ACCESS::QOP_SYMBOL_AND_EXPR_ACCESS;
    TLM1_OWN(interface_objects);
    TLM1_OWN(object_type);
    TLM1_OWN(object_value);
    TLM1_OWN(min_cardinality);
    TLM1_OWN(max_cardinality);
    TLM1_OWN(instantiate);
    TLM1_OWN(collect_bindings);
};
// A name to resolve; its three instances differ by identity only.
class QOP_UNRESOLVED_ACCESS : public QOP_SYMBOL_AND_EXPR_ACCESS {
public:
    using QOP_SYMBOL_AND_EXPR_ACCESS::QOP_SYMBOL_AND_EXPR_ACCESS;
    TLM1_OWN(verify);
};

// ---------------------------------------------------------------- instances

// The stand-in for an operator word of 0: TLM1_OPERATOR's behaviour throughout.
class NO_OPERATOR final : public TLM1_OPERATOR {
public:
    using TLM1_OPERATOR::TLM1_OPERATOR;
};
inline constexpr NO_OPERATOR no_operator{no_operator_id};

#define TLM1_OPERATOR_INSTANCE(instance, cls, key, key2, domain, operand_domain, operands, opcode, access,   \
                               flags)                                                                        \
    inline constexpr cls instance{instance##_id};
TLM1_OPERATOR_ROWS(TLM1_OPERATOR_INSTANCE)
#undef TLM1_OPERATOR_INSTANCE

// The registry of the instances by id (operator_of, operators/tlm1_operator.h)
// is defined with the rows, in operators/operator_table.cpp.
