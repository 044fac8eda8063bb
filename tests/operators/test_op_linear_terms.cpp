// Decomposition of equation formulas into linear terms: one coefficient per
// unknown and a constant term, made from the formula's operators with their
// neutral and absorbing elements folded away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_object.h"
#include "operators/operator_classes.h"
#include "support/text/tlm_symbol.h"
#include "tests/operators/node_fixture.h"

namespace {

// Checks how a formula splits into a constant term and one coefficient per unknown. The fixture's
// decompose lays out a term table with the constant slot first and the unknowns after it, lets
// linear_terms fill in the coefficients, and hands them back in that order. One test runs
// hand-built trees and compares coefficients as printed text; the other feeds very deep sums and
// compares node indices.
class LinearTerms : public NODE_FIXTURE {
protected:
    NODE unknown(const char* name)
    {
        return un(qop_unknown_access, table.node(table.find_variable_access(names.intern(name), 0)));
    }
    NODE one() { return table.real_one_node(); }
    NODE minus(NODE a) { return un(qop_real_unary_minus, a); }

    // The coefficients of the constant term, then of each unknown (0 for none).
    std::vector<uint32_t> decompose(NODE formula, bool top, const std::vector<NODE>& unknowns,
                                    uint32_t& errors)
    {
        BLOCTAB<TLM1_LINEAR_TERM> terms(10);
        // The entry that names no unknown must come first: it receives the constant term, and the
        // expected lists rely on that position.
        terms.add({});
        for (NODE u : unknowns)
            terms.add({u.index(), 0, 0});
        errors = formula.linear_terms(env, terms, top);
        std::vector<uint32_t> result;
        for (uint32_t i = 1; i <= terms.nb_cur(); ++i)
            result.push_back(terms.element(i)->coefficient);
        return result;
    }
    // Index 0 means no term and prints as "-". A coefficient equal to 0.0 is a real node and
    // prints its value, so "0.0 * x" is told apart from a formula without x.
    std::string text(uint32_t coefficient)
    {
        if (coefficient == 0)
            return "-";
        return TLM1_EXPRESSION_TAB::expression_text(table.node(coefficient), &names).text();
    }
    std::string text(NODE n) { return n ? text(n.index()) : "-"; }
};

TEST_F(LinearTerms, CoefficientsBySumsDifferencesProductsAndDivisions)
{
    const NODE x = unknown("x"), y = unknown("y");
    struct CASE {
        const char* what;
        NODE formula;
        bool top;
        std::vector<NODE> expected; // constant term, x, y; no node for none
    };
    // At top level an equality is taken as left side minus right side: x - (2.0 * y + 1.0) gives 1
    // for x, -(2) for y and -(1) for the constant.
    const NODE equality = bin(qop_real_equal, x, bin(qop_real_plus, bin(qop_real_mul, R(2), y), R(1)));
    const NODE no_unknown = bin(qop_real_plus, un(qop_real_sqrt, R(2)), R(1));
    // Folding stops at neutral elements: in (x + 1.0) * 2.0 the product 1 * 2.0 becomes 2.0, but 1
    // - 1 stays an operator node, so x + y - x still has a coefficient for x.
    const CASE cases[] = {
        {"2.0 * x + 3.0", bin(qop_real_plus, bin(qop_real_mul, R(2), x), R(3)), false, {R(3), R(2), NODE()}},
        {"x - y", bin(qop_real_minus, x, y), false, {NODE(), one(), minus(one())}},
        {"x / 4.0", bin(qop_real_div, x, R(4)), false, {NODE(), bin(qop_real_div, one(), R(4)), NODE()}},
        {"(x + 1.0) * 2.0",
         bin(qop_real_mul, bin(qop_real_plus, x, R(1)), R(2)),
         false,
         {R(2), R(2), NODE()}},
        {"3.0 * (x - y)",
         bin(qop_real_mul, R(3), bin(qop_real_minus, x, y)),
         false,
         {NODE(), R(3), bin(qop_real_mul, R(3), minus(one()))}},
        {"0.0 * x", bin(qop_real_mul, R(0), x), false, {NODE(), R(0), NODE()}},
        {"(y + 5.0) / 2.0",
         bin(qop_real_div, bin(qop_real_plus, y, R(5)), R(2)),
         false,
         {bin(qop_real_div, R(5), R(2)), NODE(), bin(qop_real_div, one(), R(2))}},
        {"-x", minus(x), false, {NODE(), minus(one()), NODE()}},
        {"x + y - x",
         bin(qop_real_minus, bin(qop_real_plus, x, y), x),
         false,
         {NODE(), bin(qop_real_minus, one(), one()), one()}},
        {"the equation x = 2.0 * y + 1.0", equality, true, {minus(R(1)), one(), minus(R(2))}},
        {"the same equality inside a formula", equality, false, {equality, NODE(), NODE()}},
        {"no unknown: the node itself", no_unknown, false, {no_unknown, NODE(), NODE()}},
        {"a draw without operand is a constant",
         bin(qop_real_plus, x, un(qop_rand, NODE())),
         false,
         {un(qop_rand, NODE()), one(), NODE()}},
    };
    for (const CASE& c : cases) {
        uint32_t errors = 1;
        std::vector<std::string> got, want;
        for (uint32_t coefficient : decompose(c.formula, c.top, {x, y}, errors))
            got.push_back(text(coefficient));
        for (NODE n : c.expected)
            want.push_back(text(n));
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(errors, 0u) << c.what;
    }
}

TEST_F(LinearTerms, ASumOfManyTermsDecomposesWithoutRecursion)
{
    // x = c1 + c2 + ... over 100 000 objects, nested to the left and to the right.
    const NODE x = unknown("x");
    // The loop wraps 0.5 in 99 999 additions, so each tree is as deep as the sum is long.
    NODE left = R(0.5), right = R(0.5);
    for (int k = 1; k < 100000; ++k) {
        left = bin(qop_real_plus, left, R(k));
        right = bin(qop_real_plus, R(k), right);
    }
    for (NODE sum : {left, right}) {
        uint32_t errors = 1;
        const std::vector<uint32_t> got = decompose(bin(qop_real_equal, x, sum), true, {x}, errors);
        // Equal indices ask for more than equal texts: the constant term must be the very node
        // minus(sum) yields, with the sum left whole under one minus.
        EXPECT_EQ(got, (std::vector<uint32_t>{minus(sum).index(), one().index()}));
        EXPECT_EQ(errors, 0u);
    }
}

} // namespace
