// The behaviour of TLM1_OPERATOR itself, which every class keeps unless it
// replaces an operation, and the node copies of the families.
#include "operators/tlm1_operator.h"

#include <climits>
#include <cmath>
#include <ostream>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/fiab_data.h"
#include "operators/expression_chain.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

// Gives the base answers of an operator to questions about an expression node, plus the copy and
// variability rules shared by the operand families. Plain-data answers come from the instance's
// table row; the other base operations answer zero, false, null or empty. Copies rebuild a node's
// three-word key in the target table. The reduction at the end drives the virtual operations: it
// asks the node for its domain, calls the matching value operation and turns a known result into a
// literal node. Keyword symbols are cached in a word and flag owned by the caller.
const uint32_t* cached_key_symbol(uint32_t& word, bool& set, MESSAGE_NAME key)
{
    if (!set) {
        set = true;
        try {
            word = message_keys().intern(key);
        } catch (...) {
            set = false;
            // Rethrown so that the caller doesn't receive the address of a word that was never
            // filled.
            throw;
        }
    }
    return &word;
}

const char* keyword_text(uint32_t key_symbol)
{
    return keyword_catalogue.text(MESSAGE_KEY::from_symbol(key_symbol));
}

// ---------------------------------------------------------------- TLM1_OPERATOR

uint32_t TLM1_OPERATOR::domain(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const
{
    // A row marked DOMAIN_COMPUTED has no constant domain to give, and the base has no rule to
    // derive one, so it answers DOMAIN_NONE. constant_value then gives up on such a node unless
    // its class replaces this operation.
    const uint32_t d = row().domain;
    return d == DOMAIN_COMPUTED ? uint32_t{DOMAIN_NONE} : d;
}

const QOP_WITH_TWO_EXPRS* TLM1_OPERATOR::as_two_operands() const { return nullptr; }

uint32_t TLM1_OPERATOR::copy_into(uint32_t, const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB&,
                                  TLM1_EXPRESSION_TAB& target) const
{
    // The whole key is carried over, operator word included, with no operand renumbered.
    return target.find_or_insert(node.key());
}

const TLM0_INTERFACE* TLM1_OPERATOR::interface_objects(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const
{
    return nullptr;
}

uint32_t TLM1_OPERATOR::object_type(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 0; }
uint32_t TLM1_OPERATOR::object_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 0; }
uint32_t TLM1_OPERATOR::operand_count() const { return row().operand_count; }
int32_t TLM1_OPERATOR::opcode() const { return row().opcode; }

bool TLM1_OPERATOR::reduce_list(TLM1_ENVIRONNEMENT&, const TLM1_EXPRESSION& node, TLM1_EXPRESSION& out) const
{
    // Set even though the answer is false: constant_value looks up the index of `out` whether or
    // not a value was obtained.
    out = node;
    return false;
}

int32_t TLM1_OPERATOR::max_cardinality(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 0; }
int32_t TLM1_OPERATOR::min_cardinality(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 0; }
int32_t TLM1_OPERATOR::access_kind() const { return row().access_kind; }
bool TLM1_OPERATOR::is_boolean_separation() const { return (row().flags & OPF_BOOL_SEPARATION) != 0; }
bool TLM1_OPERATOR::is_separation() const { return (row().flags & OPF_SEPARATION) != 0; }
// Variable is the default: a row must carry OPF_CONSTANT to be taken as constant.
bool TLM1_OPERATOR::is_variable(const TLM1_EXPRESSION&) const { return (row().flags & OPF_CONSTANT) == 0; }

uint32_t TLM1_OPERATOR::verify(const TLM1_EXPRESSION&, TLM1_VERIF_ENVIRONNEMENT&, TLM1_EXPRESSION&) const
{
    return 0;
}

uint32_t TLM1_OPERATOR::instantiate(const TLM1_EXPRESSION&, TLM0_INST_ENVIRONNEMENT&, TLM1_EXPRESSION&) const
{
    return 0;
}

int32_t TLM1_OPERATOR::execute(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return 0; }

uint32_t TLM1_OPERATOR::enumerate(const TLM1_EXPRESSION&, TLM0_INST_ENVIRONNEMENT&, uint32_t&) const
{
    return 0;
}

uint32_t TLM1_OPERATOR::linear_terms(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                     BLOCTAB<TLM1_LINEAR_TERM>& terms, bool) const
{
    // Without an expression table the node has no index, so self is 0 and even the constant term
    // gets no coefficient.
    const uint32_t self = env.expression_table != nullptr ? env.expression_table->index_of(node) : 0;
    for (uint32_t i = 1; i <= terms.nb_cur(); ++i) {
        TLM1_LINEAR_TERM* t = terms.element(i);
        // Every entry is overwritten, so no coefficient of an earlier decomposition survives. For
        // a node of index 40 and terms with unknowns 0, 12 and 15, the coefficients become 40, 0
        // and 0.
        t->coefficient = t->unknown == 0 ? self : 0;
    }
    return 0;
}

bool TLM1_OPERATOR::is_absorbing_element(const TLM1_EXPRESSION&, const TLM1_EXPRESSION_TAB&) const
{
    return false;
}
bool TLM1_OPERATOR::is_neutral_element(const TLM1_EXPRESSION&, const TLM1_EXPRESSION_TAB&) const
{
    return false;
}

// Like the other base value operations, leaves both the value and the reduced node unwritten, so a
// caller that reads the reduced node after false must have set it beforehand.
bool TLM1_OPERATOR::integer_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, int32_t&,
                                  TLM1_EXPRESSION&) const
{
    return false;
}
bool TLM1_OPERATOR::real_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, double&, TLM1_EXPRESSION&) const
{
    return false;
}
bool TLM1_OPERATOR::boolean_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, uint8_t&,
                                  TLM1_EXPRESSION&) const
{
    return false;
}
ZSTRING TLM1_OPERATOR::text_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&) const { return ZSTRING(); }
bool TLM1_OPERATOR::symbol_value(const TLM1_EXPRESSION&, TLM1_ENVIRONNEMENT&, uint32_t&,
                                 TLM1_EXPRESSION&) const
{
    return false;
}

uint32_t TLM1_OPERATOR::collect_bindings(const TLM1_EXPRESSION&, TLM0_INST_ENVIRONNEMENT&) const { return 0; }

std::ostream& TLM1_OPERATOR::print(std::ostream& out, const TLM1_EXPRESSION&, const SYMBOL_TAB*, bool) const
{
    return out;
}

const QOP_WITH_ONE_EXPR* TLM1_OPERATOR::as_one_operand() const { return nullptr; }
const QOP_SYMBOL_AND_EXPR* TLM1_OPERATOR::as_symbol_and_expr() const { return nullptr; }

// ---------------------------------------------------------------- copies and variability of the families

// The copy of an operand is the target node made for it, which exists since
// operands precede the nodes that use them.  A table is copied entry for entry
// (TLM1_EXPRESSION_TAB::assign), so that node keeps the operand's index, and
// the operand words are copied as they are.

uint32_t QOP_WITH_ONE_EXPR::copy_into(uint32_t, const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB&,
                                      TLM1_EXPRESSION_TAB& target) const
{
    // The third word is written as 0 whatever the node holds there, so that one operator on one
    // operand has a single key.
    return target.find_or_insert({id(), node.key().w1, 0});
}

bool QOP_WITH_ONE_EXPR::is_variable(const TLM1_EXPRESSION& node) const
{
    return node.operand1().is_variable();
}

uint32_t QOP_EXPAND_ON_OBJECT_FAILURE::copy_into(uint32_t index, const TLM1_EXPRESSION& node,
                                                 const TLM1_EXPRESSION_TAB& source,
                                                 TLM1_EXPRESSION_TAB& target) const
{
    // The key is built with id() of the instance called, so the copy keeps this operator.
    return QOP_WITH_ONE_EXPR::copy_into(index, node, source, target);
}

// There is no operand to inherit variability from, and the row's OPF_CONSTANT flag is not
// consulted.
bool QOP_ZEROARY_COMPUTATION::is_variable(const TLM1_EXPRESSION&) const { return true; }

uint32_t QOP_REAL_RND_FCT::copy_into(uint32_t index, const TLM1_EXPRESSION& node,
                                     const TLM1_EXPRESSION_TAB& source, TLM1_EXPRESSION_TAB& target) const
{
    return QOP_UNARY_COMPUTATION::copy_into(index, node, source, target);
}

uint32_t QOP_WITH_TWO_EXPRS::copy_into(uint32_t, const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB&,
                                       TLM1_EXPRESSION_TAB& target) const
{
    return target.find_or_insert({id(), node.key().w1, node.key().w2});
}

// Along a chain of the node's own operator without recursion (sums and
// conjunctions over many objects nest deeply).
bool QOP_WITH_TWO_EXPRS::is_variable(const TLM1_EXPRESSION& node) const
{
    // One variable operand makes the whole chain variable: for a + b + c with only c variable, the
    // results false, false and true combine to true.
    return fold_operator_chain<bool>(
        node, [](const TLM1_EXPRESSION& operand) { return operand.is_variable(); },
        [](const TLM1_EXPRESSION&, bool a, bool b) { return a || b; });
}

uint32_t QOP_OF_TYPE::copy_into(uint32_t index, const TLM1_EXPRESSION& node,
                                const TLM1_EXPRESSION_TAB& source, TLM1_EXPRESSION_TAB& target) const
{
    return QOP_WITH_TWO_EXPRS::copy_into(index, node, source, target);
}

uint32_t QOP_SYMBOL_AND_EXPR::copy_into(uint32_t, const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB&,
                                        TLM1_EXPRESSION_TAB& target) const
{
    // Both words keep their numbers, so a symbol among them still has to be read with the
    // numbering it had in the source table.
    return target.find_or_insert({id(), node.key().w1, node.key().w2});
}

std::string TLM1_OPERATOR::expand_nm(uint32_t symbol, const SYMBOL_TAB& names)
{
    // The leading :: is essential: a plain expand_nm would find this member first and call itself
    // without end.
    return ::expand_nm(symbol, names);
}

uint32_t TLM1_OPERATOR::expand_nm_symbol(uint32_t symbol, SYMBOL_TAB& names)
{
    // Qualified for the same reason as in expand_nm.
    return ::expand_nm_symbol(symbol, names);
}

// ---------------------------------------------------------------- reductions

bool TLM1_OPERATOR::constant_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint32_t& index)
{
    // The environment must have an expression table here; unlike linear_terms, nothing tests for
    // null.
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    // Starts as the node itself, so a value operation that returns false without writing it still
    // yields the node's own index.
    TLM1_EXPRESSION reduced = node;
    // Lists are settled before the domain is asked for, since their result is a list node and not
    // a single value.
    if (node.op().is_separation()) {
        const bool known = node.op().reduce_list(env, node, reduced);
        index = table.index_of(reduced);
        return known;
    }
    switch (node.domain(env)) {
    case DOMAIN_NONE:
        // The one exit that leaves `index` untouched: the caller must not read it here unless it
        // was set before the call.
        return false;
    case DOMAIN_BOOLEAN: {
        uint8_t value = 0;
        const bool known = node.boolean_value(env, value, reduced);
        if (known)
            reduced = value ? table.true_node() : table.false_node();
        index = table.index_of(reduced);
        return known;
    }
    case DOMAIN_INTEGER: {
        int32_t value = 0;
        if (!node.integer_value(env, value, reduced)) {
            // The value is unknown, but the index may name a simpler node than the one passed in.
            index = table.index_of(reduced);
            return false;
        }
        // The most negative integer has no literal that reads back as itself:
        // the expression stays as it is.
        if (value == INT32_MIN && node.key().op != qop_integer_access_id) {
            // Gives the index of the original node and not of `reduced`, which the value call may
            // have changed. A node that is already a qop_integer_access is exempt and goes on to
            // be returned as known.
            index = table.index_of(node);
            return false;
        }
        // For 2 + 3, integer_value gives 5, `index` receives the node of the literal 5 and the
        // answer is true.
        table.integer_constant_node(index, value);
        return true;
    }
    case DOMAIN_REAL: {
        double value = 0.0;
        if (!node.real_value(env, value, reduced)) {
            index = table.index_of(reduced);
            return false;
        }
        // Nor has an infinity or a NaN.
        if (!std::isfinite(value) && node.key().op != qop_real_access_id) {
            // A product such as 1e308 * 10 overflows to infinity and so stays an expression, while
            // a qop_real_access node already holding such a value passes.
            index = table.index_of(node);
            return false;
        }
        table.real_constant_node(index, value);
        return true;
    }
    default: {
        // Every domain code not named above is handled as symbolic, so a new numeric domain would
        // need its own case. A known symbol becomes a qop_symbol_access leaf holding it.
        uint32_t value = 0;
        const bool known = node.symbol_value(env, value, reduced);
        if (known)
            reduced = table.make_leaf(&qop_symbol_access, value);
        index = table.index_of(reduced);
        return known;
    }
    }
}
