// Decomposition of equation formulas into linear terms.
//
// The environment's term list holds the constant term (unknown 0), then one
// entry per unknown met by the instantiation; decomposing a node sets, in
// every entry, the coefficient the node gives that unknown (0: it does not
// occur), a node of the environment's table made from the node's operators
// with their neutral and absorbing elements folded away.  A node decomposes
// its operands into the list and into copies of it, then combines them entry
// by entry.
//
// A sum over many objects is a chain of one operator as deep as the objects
// are many: the two-operand decomposition walks such a chain with a table of
// links instead of native recursion, combining from the innermost node out.
#include "operators/operator_classes.h"

#include <vector>

#include "level1/check/tlm1_environment.h"

namespace {

using TERMS = BLOCTAB<TLM1_LINEAR_TERM>;

void clear_coefficients(TERMS& terms)
{
    for (uint32_t i = 1; i <= terms.nb_cur(); ++i)
        terms.element(i)->coefficient = 0;
}

// Decomposes an operand into the list; an absent one occurs nowhere.
uint32_t operand_terms(const TLM1_EXPRESSION& operand, TLM1_ENVIRONNEMENT& env, TERMS& terms)
{
    if (!operand) {
        clear_coefficients(terms);
        return 0;
    }
    return operand.linear_terms(env, terms, false);
}

// The node {op, a, b} once the list holds a's coefficients and `second` b's:
// the sum-like combination, entry by entry.
void combine_two(const QOP_WITH_TWO_EXPRS& op, const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                 TERMS& terms, const TERMS& second)
{
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    const bool a_present = node.operand1().exists();
    const bool b_present = node.operand2().exists();
    for (uint32_t i = 1; i <= terms.nb_cur(); ++i) {
        uint32_t& coefficient = terms.element(i)->coefficient;
        const uint32_t ca = a_present ? coefficient : 0;
        const uint32_t cb = b_present ? second.element(i)->coefficient : 0;
        coefficient = ca;
        if (ca != 0 && op.is_absorbing_element(table.node(ca), table))
            continue;
        if (cb != 0 && op.is_absorbing_element(table.node(cb), table)) {
            if (op.absorbs_on_both_sides())
                coefficient = cb;
            continue;
        }
        if (cb == 0 || op.is_neutral_element(table.node(cb), table))
            continue;
        if (ca != 0 && !op.is_neutral_element(table.node(ca), table))
            coefficient = table.make_binary(&op, table.node(ca), table.node(cb)).index();
        else
            coefficient = op.coefficient_of_second(table, table.node(cb)).index();
    }
}

// A link of a chain of one operator: the node, and which operand (1 or 2)
// continues the chain.
struct TERM_LINK {
    TLM1_EXPRESSION node;
    uint8_t nested;
};

// The sum-like decomposition with op's elements; with `along_chain`, operands
// of the node's own operator are walked as a chain.
uint32_t two_operand_terms(const QOP_WITH_TWO_EXPRS& op, const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                           TERMS& terms, bool along_chain)
{
    const uint32_t id = node.key().op;
    std::vector<TERM_LINK> links;
    TLM1_EXPRESSION n = node;
    while (along_chain) {
        const TLM1_EXPRESSION a = n.operand1(), b = n.operand2();
        const uint8_t nested = a && a.key().op == id ? 1 : b && b.key().op == id ? 2 : 0;
        if (nested == 0)
            break;
        links.push_back({n, nested});
        n = nested == 1 ? a : b;
    }
    // The innermost node, then each link with the list holding its nested operand's terms.
    uint32_t errors = 0;
    {
        TERMS second(terms);
        errors += operand_terms(n.operand1(), env, terms);
        errors += operand_terms(n.operand2(), env, second);
        combine_two(op, n, env, terms, second);
    }
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        TERMS other(terms);
        if (link->nested == 1) {
            errors += operand_terms(link->node.operand2(), env, other);
            combine_two(op, link->node, env, terms, other);
        } else {
            errors += operand_terms(link->node.operand1(), env, terms);
            combine_two(op, link->node, env, terms, other);
        }
    }
    return errors;
}

} // namespace

// The unknown itself: 1.0 for its own entry, none elsewhere.
uint32_t QOP_UNKNOWN_ACCESS::linear_terms(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                          BLOCTAB<TLM1_LINEAR_TERM>& terms, bool) const
{
    const uint32_t self = env.expression_table->index_of(node);
    const uint32_t one = env.expression_table->real_one_node().index();
    for (uint32_t i = 1; i <= terms.nb_cur(); ++i) {
        TLM1_LINEAR_TERM* t = terms.element(i);
        t->coefficient = t->unknown != 0 && t->unknown == self ? one : 0;
    }
    return 0;
}

// The operand's coefficients, each under the operator unless it is one of its
// neutral or absorbing elements.  Without an operand the node is a constant.
uint32_t QOP_WITH_ONE_EXPR::linear_terms(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                         BLOCTAB<TLM1_LINEAR_TERM>& terms, bool top) const
{
    if (!node.operand1())
        return TLM1_OPERATOR::linear_terms(node, env, terms, top);
    const uint32_t errors = node.operand1().linear_terms(env, terms, false);
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    for (uint32_t i = 1; i <= terms.nb_cur(); ++i) {
        uint32_t& c = terms.element(i)->coefficient;
        if (c != 0 && !is_neutral_element(table.node(c), table) &&
            !is_absorbing_element(table.node(c), table))
            c = table.make_unary(this, table.node(c)).index();
    }
    return errors;
}

// A draw decomposes as any one-operand computation.
uint32_t QOP_REAL_RND_FCT::linear_terms(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                        BLOCTAB<TLM1_LINEAR_TERM>& terms, bool top) const
{
    return QOP_UNARY_COMPUTATION::linear_terms(node, env, terms, top);
}

uint32_t QOP_WITH_TWO_EXPRS::linear_terms(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                          BLOCTAB<TLM1_LINEAR_TERM>& terms, bool) const
{
    return two_operand_terms(*this, node, env, terms, true);
}

// An equation a = b is decomposed as a - b; an equality inside a formula is a constant.
uint32_t QOP_REAL_EQUAL::linear_terms(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                      BLOCTAB<TLM1_LINEAR_TERM>& terms, bool top) const
{
    if (!top)
        return TLM1_OPERATOR::linear_terms(node, env, terms, top);
    return two_operand_terms(qop_real_minus, node, env, terms, false);
}

// A product or quotient with one constant side: the other side's coefficients
// scaled by the constant (k), neutral and absorbing elements folded away.
uint32_t QOP_BINARY_PRIORITARY_OP::linear_terms(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                                BLOCTAB<TLM1_LINEAR_TERM>& terms, bool) const
{
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    const bool a_present = node.operand1().exists();
    const bool b_present = node.operand2().exists();
    TERMS second(terms);
    uint32_t errors = operand_terms(node.operand1(), env, terms);
    errors += operand_terms(node.operand2(), env, second);
    bool a_constant = true;
    uint32_t ka = 0, kb = 0;
    for (uint32_t i = 1; i <= terms.nb_cur(); ++i) {
        const TLM1_LINEAR_TERM& t = *terms.element(i);
        if (t.unknown == 0) {
            ka = t.coefficient;
            kb = second.element(i)->coefficient;
        } else if (t.coefficient != 0) {
            a_constant = false;
        }
    }
    const TLM1_EXPRESSION k = table.node(a_constant ? ka : kb);
    const auto absorbing = [&](uint32_t c) { return is_absorbing_element(table.node(c), table); };
    const auto neutral = [&](uint32_t c) { return is_neutral_element(table.node(c), table); };
    for (uint32_t i = 1; i <= terms.nb_cur(); ++i) {
        uint32_t& coefficient = terms.element(i)->coefficient;
        if (a_constant) {
            const uint32_t cb = b_present ? second.element(i)->coefficient : 0;
            if (!a_present)
                coefficient = 0;
            if (cb == 0 || absorbing(cb)) {
                if (absorbs_on_both_sides())
                    coefficient = cb;
            } else if (neutral(cb)) {
                coefficient = k.index();
            } else {
                coefficient = table.make_binary(this, k, table.node(cb)).index();
            }
        } else {
            const uint32_t ca = coefficient;
            if (ca == 0 || absorbing(ca))
                continue;
            coefficient = neutral(ca) ? coefficient_of_second(table, k).index()
                                      : table.make_binary(this, table.node(ca), k).index();
        }
    }
    return errors;
}
