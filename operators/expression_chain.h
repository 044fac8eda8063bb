// Walks the nodes of one two-operand operator below a node without native
// recursion.  Expansions over many objects (sums, products, conjunctions,
// lists) nest one operator thousands deep, on either side; the operations
// that descend through such a chain keep its pending nodes on a stack of
// their own and recurse only into operands of other operators.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "level1/expr/tlm1_expression.h"

// The result of `node`, where every node of its operator met below it through
// operand 1 or 2 counts as part of it: `leaf`(operand) gives the result of an
// operand of another operator (or no node), `join`(node, result 1, result 2)
// the result of a node of the operator from those of its operands.  Operands
// are visited in order, operand 1 first.
template <class RESULT, class LEAF, class JOIN>
RESULT fold_operator_chain(const TLM1_EXPRESSION& node, LEAF&& leaf, JOIN&& join)
{
    struct FRAME {
        TLM1_EXPRESSION node;
        RESULT first{}, second{};
        uint8_t next = 0; // the operand to visit next; 2: both visited
    };
    const uint32_t op = node.key().op;
    std::vector<FRAME> stack;
    stack.push_back(FRAME{node});
    for (;;) {
        FRAME& frame = stack.back();
        if (frame.next < 2) {
            const bool first = frame.next == 0;
            const TLM1_EXPRESSION operand = first ? frame.node.operand1() : frame.node.operand2();
            ++frame.next;
            if (operand && operand.key().op == op) {
                stack.push_back(FRAME{operand}); // its result goes to this operand's slot
                continue;
            }
            RESULT result = leaf(operand);
            (first ? stack.back().first : stack.back().second) = std::move(result);
            continue;
        }
        RESULT made = join(frame.node, frame.first, frame.second);
        stack.pop_back();
        if (stack.empty())
            return made;
        FRAME& parent = stack.back();
        (parent.next == 1 ? parent.first : parent.second) = std::move(made);
    }
}
