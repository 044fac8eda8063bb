// Evaluation of compiled expressions over a set of attribute values.
//
// The walk keeps its pending instructions on a stack of its own, driven by
// each instruction's result nature and opcode and by each operand's kind.  Arithmetic faults are reported on
// the level-0 catalogue and give a neutral value (0, 0.0, false); evaluation never stops.  Integer arithmetic
// wraps in 32 bits (computed unsigned) and every division, remainder and conversion has a defined result.
#include "level0/engine/eval_expr.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "level0/engine/l0_services.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

namespace {

constexpr const char* SOURCE = "eval_expr";

// Signed arithmetic below goes through u and wrap, because signed overflow is undefined in C++
// while unsigned arithmetic wraps modulo 2^32. For 2147483647 + 1, u gives 2147483647, the
// unsigned sum is 2147483648, and wrap turns that into -2147483648.
int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// A separation is the inner node of a list: op1 holds the left part, op2 the right part, and
// either may be a separation again. is_list relies on this test, so a separation opcode left out
// here would be taken for a single leaf.
bool is_separation(uint16_t opcode)
{
    return opcode == OPC_BOOL_SEPARATION || opcode == OPC_INTEGER_SEPARATION ||
           opcode == OPC_REAL_SEPARATION || opcode == OPC_SYMBOL_SEPARATION || opcode == OPC_GEN_SEPARATION;
}

} // namespace

// ------------------------------------------------------- shared helpers

bool tlm_factorial(int32_t n, int32_t& result)
{
    // The result is 0 on every path that returns false, so a caller that ignores the return value
    // still reads a defined number.
    result = 0;
    if (n < 0)
        return false;
    // The product is kept in 64 bits so that the step that leaves the 32-bit range can be seen
    // before the result is narrowed. 12! = 479001600 is accepted; at k = 13 the product is
    // 6227020800 and the function fails, so a huge n costs no more than a dozen steps. For n of 0
    // or 1 the loop does not run and the result is 1.
    int64_t f = 1;
    for (int32_t k = 2; k <= n; ++k) {
        f *= k;
        if (f > std::numeric_limits<int32_t>::max())
            return false;
    }
    result = static_cast<int32_t>(f);
    return true;
}

double tlm_ln_factorial(int32_t n)
{
    // 0! and 1! are both 1, with logarithm 0. Negative n also ends here with 0.0 and no report;
    // the walk tests for a negative operand and reports it before calling.
    if (n < 2)
        return 0.0;
    // The sum of the logarithms for the sizes a model meets; beyond, the log
    // gamma function gives the same value without a loop of n steps.
    if (n <= 1000) {
        double sum = 0.0;
        for (int32_t k = 2; k <= n; ++k)
            sum += std::log(static_cast<double>(k));
        return sum;
    }
    // lgamma(x) is ln((x - 1)!) for whole x, hence the + 1. The addition is made in double, so n =
    // 2147483647 does not overflow.
    return std::lgamma(static_cast<double>(n) + 1.0);
}

int32_t tlm_real_to_integer(double x)
{
    // Converting a double outside the int32_t range is undefined, so the range is tested first.
    // The condition is written as a negation because every comparison with NaN is false: NaN, both
    // infinities and values too large or too small all give -2147483648. Values within the range
    // are cut towards zero, -2.7 giving -2.
    if (!(x >= -2147483648.0 && x < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// ------------------------------------------------------- the table

EVAL_EXPR_TAB::EVAL_EXPR_TAB(std::vector<TLM_OBJECT>* objects, const SYMBOL_TAB* names, uint32_t capacity)
    : TLM_EXPR_TAB(names, capacity), objects_(objects)
{
}

// Object and attribute numbers are 1-based, so 0 is refused like a number past the end. The
// pointer leads into the model's own vectors and becomes invalid when one of them grows.
TLM_ATTRIBUTE* EVAL_EXPR_TAB::attribute(uint32_t object, uint32_t attribute) const
{
    if (objects_ == nullptr || object < 1 || object > objects_->size())
        return nullptr;
    TLM_OBJECT& o = (*objects_)[object - 1];
    if (attribute < 1 || attribute > o.attributes.size())
        return nullptr;
    return &o.attributes[attribute - 1];
}

std::pair<uint32_t, uint32_t> EVAL_EXPR_TAB::attribute_names(uint32_t object, uint32_t attribute) const
{
    const TLM_ATTRIBUTE* a = this->attribute(object, attribute);
    if (a == nullptr)
        return {0, 0};
    return {(*objects_)[object - 1].name, a->name};
}

// Undoes the packing made by resolve_operands, where second() holds the attribute number in the
// high 16 bits and the low 16 bits of the object number. Objects that share those low bits are
// tried in steps of 65536, and the one whose attribute has the operand's place is taken. For
// object 65538 and attribute 3, second() is 0x00030002: object 2 is tried first, then 65538.
std::pair<uint32_t, uint32_t> EVAL_EXPR_TAB::place_names(const TLM_OPERAND& op) const
{
    const uint32_t low = op.second() & 0xFFFFu, m = op.second() >> 16;
    if (objects_ != nullptr)
        for (size_t n = low; n <= objects_->size(); n += 0x10000u) {
            const TLM_ATTRIBUTE* a = attribute(static_cast<uint32_t>(n), m);
            if (a != nullptr && a->place == op.first())
                return attribute_names(static_cast<uint32_t>(n), m);
        }
    // No candidate has this place, so the names come from the object number as packed, or are {0,
    // 0} when there is no such attribute.
    return attribute_names(low, m);
}

// Rewrites the operands in place for faster evaluation. An expression operand becomes an
// instruction operand, which operand_value evaluates in the kind asked for and no longer in the
// instruction's own nature. Attributes are turned into places only on request, and their places
// must be assigned by then, since the number is copied into the operand and does not follow a
// later layout. A second call finds nothing left to change in operands already rewritten.
void EVAL_EXPR_TAB::resolve_operands(bool attributes_to_places)
{
    for (TLM_EXPR& e : instructions_) {
        for (TLM_OPERAND* op : {&e.op1, &e.op2}) {
            if (op->kind == OPERAND_EXPRESSION) {
                op->kind = OPERAND_INSTRUCTION;
            } else if (attributes_to_places && op->kind == OPERAND_ATTRIBUTE) {
                const TLM_ATTRIBUTE* a = attribute(op->first(), op->second());
                // An operand that names no attribute stays as it is; when evaluated it ends in the
                // unknown_ hook of the kind asked for.
                if (a == nullptr)
                    continue;
                // The numbers are kept beside the place so that place_names can still find the
                // names. Object 2 and attribute 3 give a second part of 0x00030002.
                const uint32_t n = op->first(), m = op->second();
                *op = TLM_OPERAND::make(OPERAND_PLACE, a->place, (m << 16) | (n & 0xFFFFu));
            }
        }
    }
}

// Works with is_constant_instruction by mutual recursion through the operands. This takes native
// stack for each level and ends only if no instruction refers back to itself.
bool EVAL_EXPR_TAB::is_constant_operand(const TLM_OPERAND& op) const
{
    switch (op.kind) {
    case OPERAND_CONSTANT:
        return true;
    case OPERAND_ATTRIBUTE: {
        // The decision rests on the attribute's kind, which a place operand no longer shows: a
        // place falls to the default and counts as not constant. The question therefore has to be
        // asked before attributes are resolved to places.
        const TLM_ATTRIBUTE* a = attribute(op.first(), op.second());
        return a != nullptr && a->kind == ATTRIBUTE_CONSTANT;
    }
    case OPERAND_EXPRESSION:
    case OPERAND_INSTRUCTION:
        return op.first() >= 1 && op.first() <= count() && is_constant_instruction(at(op.first()));
    default:
        return false;
    }
}

bool EVAL_EXPR_TAB::is_constant_instruction(const TLM_EXPR& e) const
{
    // An instruction without operand slots is not constant, and one with a single slot is judged
    // by op1 alone, so whatever op2 holds in that case is not looked at.
    const unsigned slots = e.slots();
    if (slots == 0 || !is_constant_operand(e.op1))
        return false;
    return slots < 2 || is_constant_operand(e.op2);
}

// --------------------------------------------------- default slots

bool ATTR_VALUES::unknown_boolean(const TLM_OPERAND&)
{
    // The unknown_ hooks are reached from operand_value for an operand kind it has no case for,
    // and also for a known kind whose attribute or instruction number leads nowhere. An override
    // therefore has to look at the operand's kind itself before it uses the numbers.
    tlm_assertion_failed(SOURCE, 60, "unknown_nature");
    return false;
}

int32_t ATTR_VALUES::unknown_integer(const TLM_OPERAND&)
{
    tlm_assertion_failed(SOURCE, 66, "unknown_nature");
    return 0;
}

double ATTR_VALUES::unknown_real(const TLM_OPERAND&)
{
    tlm_assertion_failed(SOURCE, 72, "unknown_nature");
    return 0.0;
}

uint32_t ATTR_VALUES::unknown_symbol(const TLM_OPERAND&)
{
    tlm_assertion_failed(SOURCE, 78, "unknown_nature");
    return 0;
}

bool ATTR_VALUES::foreign_boolean(const TLM_EXPR&)
{
    // The foreign_ hooks receive an instruction whose opcode the walk has no case for in the kind
    // wanted. None of its operands has been evaluated by then, so an override fetches those it
    // needs, for instance through integer_operand or real_operand.
    tlm_assertion_failed(SOURCE, 84, "not_boolean_operator");
    return false;
}

int32_t ATTR_VALUES::foreign_integer(const TLM_EXPR&)
{
    tlm_assertion_failed(SOURCE, 90, "not_integer_operator");
    return 0;
}

double ATTR_VALUES::foreign_real(const TLM_EXPR&)
{
    tlm_assertion_failed(SOURCE, 96, "not_real_operator");
    return 0.0;
}

uint32_t ATTR_VALUES::foreign_symbol(const TLM_EXPR&)
{
    tlm_assertion_failed(SOURCE, 102, "not_symbolic_operator");
    return 0;
}

// ------------------------------------------------------------ operands

const TLM_EXPR* ATTR_VALUES::referenced(const TLM_OPERAND& op) const
{
    // Instruction numbers are 1-based. The pointer returned is kept in a frame while the
    // instruction is evaluated, so the expression table must not move its entries during an
    // evaluation.
    const uint32_t n = op.first();
    if (expressions_ == nullptr || n < 1 || n > expressions_->count())
        return nullptr;
    return &expressions_->at(n);
}

TLM_ATTRIBUTE* ATTR_VALUES::operand_attribute(const TLM_OPERAND& op) const
{
    return expressions_ != nullptr ? expressions_->attribute(op.first(), op.second()) : nullptr;
}

namespace {

// The kinds of value an instruction is evaluated for: its eval_boolean,
// eval_integer, eval_real or eval_symbol.
enum EVAL_KIND : uint8_t { EVAL_BOOLEAN, EVAL_INTEGER, EVAL_REAL, EVAL_SYMBOL };

// The kind in which an expression operand evaluates its instruction: the
// instruction's own result nature.
EVAL_KIND kind_of_nature(int32_t nature)
{
    switch (nature) {
    case DOMAIN_BOOLEAN:
        return EVAL_BOOLEAN;
    case DOMAIN_INTEGER:
        return EVAL_INTEGER;
    case DOMAIN_REAL:
        return EVAL_REAL;
    // Enumerated domains have no case of their own and are read as symbols. DOMAIN_NONE would land
    // here as well, which is why both callers test for it first.
    default:
        return EVAL_SYMBOL;
    }
}

// The comparison an integer or real comparison opcode makes of its two
// operands.
template <class T> bool compared(uint16_t opcode, T a, T b)
{
    switch (opcode) {
    case OPC_INTEGER_EQUAL:
    case OPC_REAL_EQUAL:
        return a == b;
    case OPC_INTEGER_NOT_EQUAL:
    case OPC_REAL_NOT_EQUAL:
        return a != b;
    case OPC_INTEGER_LESS:
    case OPC_REAL_LESS:
        return a < b;
    case OPC_INTEGER_LESS_OR_EQ:
    case OPC_REAL_LESS_OR_EQ:
        return a <= b;
    case OPC_INTEGER_GREATER:
    case OPC_REAL_GREATER:
        return a > b;
    // Stands for the two GREATER_OR_EQ opcodes, but would accept any other opcode too, so the
    // caller must pass comparison opcodes only. With a NaN operand every comparison here is false
    // except the two NOT_EQUAL ones, which are true.
    default:
        return a >= b;
    }
}

// This and the three functions after it start from a default TLM_VALUE and fill one field. The
// kind field is left at its default; eval_instruction sets it for values that leave the evaluator.
TLM_VALUE boolean_value(bool b)
{
    TLM_VALUE v;
    v.boolean = b ? 1 : 0;
    return v;
}
TLM_VALUE integer_value(int32_t i)
{
    TLM_VALUE v;
    v.integer = i;
    return v;
}
TLM_VALUE real_value(double r)
{
    TLM_VALUE v;
    v.real = r;
    return v;
}
TLM_VALUE symbol_value(uint32_t s)
{
    TLM_VALUE v;
    v.symbol = s;
    return v;
}

// The value with only the field of the kind set, as a value of that kind
// is returned.
TLM_VALUE normalised(const TLM_VALUE& v, uint8_t kind)
{
    // Picks the field of the wanted kind and converts nothing: an integer read as a real does not
    // become a real here, that takes an OPC_INTEGER_INTO_REAL instruction. Any nonzero boolean is
    // reduced to 1.
    switch (kind) {
    case EVAL_BOOLEAN:
        return boolean_value(v.boolean != 0);
    case EVAL_INTEGER:
        return integer_value(v.integer);
    case EVAL_REAL:
        return real_value(v.real);
    default:
        return symbol_value(v.symbol);
    }
}

bool is_select(uint16_t opcode)
{
    return opcode == OPC_BOOLEAN_SELECT || opcode == OPC_INTEGER_SELECT || opcode == OPC_REAL_SELECT ||
           opcode == OPC_SYMBOL_SELECT;
}

// One instruction under evaluation: the kind its value is wanted in, how
// many operands it has asked for, and the values they gave.
struct EVAL_FRAME {
    // The frame holds a pointer, not a copy, so the instruction must outlive its evaluation. The
    // asked count doubles as the state of the instruction: at 0 nothing has been fetched, at 1 the
    // first value has arrived, at 2 the second, and 3 is used by the real division alone.
    const TLM_EXPR* e;
    EVAL_KIND kind;
    uint8_t asked = 0;
    TLM_VALUE a, b;

    EVAL_FRAME(const TLM_EXPR* instruction, EVAL_KIND wanted) : e(instruction), kind(wanted) {}
};

// The instructions under evaluation, innermost last.  An evaluation that
// starts inside another one (an attribute initialised on first use, an
// operator of the states) works above the frames of the one outside it.
std::vector<EVAL_FRAME> eval_frames;

} // namespace

// Either gives the value at once (true, in out) or names the instruction that yields it (false, in
// next and next_kind), leaving the caller to evaluate that one. This split lets the walk push a
// frame where a direct call would recurse. Leaving the switch by break means the operand could not
// be resolved and goes to the hooks at the end.
bool ATTR_VALUES::operand_value(const TLM_OPERAND& op, uint8_t kind, TLM_VALUE& out, const TLM_EXPR*& next,
                                uint8_t& next_kind)
{
    switch (op.kind) {
    case OPERAND_CONSTANT:
        out = normalised(op, kind);
        return true;
    case OPERAND_ATTRIBUTE:
        if (TLM_ATTRIBUTE* a = operand_attribute(op)) {
            TLM_VALUE v;
            // On first use the attribute may have to be initialised from an expression of its own,
            // which enters evaluate again before this call returns. Callers must therefore hold no
            // reference into eval_frames across operand_value.
            attribute_value(v, *a);
            out = normalised(v, kind);
            return true;
        }
        break;
    case OPERAND_EXPRESSION:
        if (const TLM_EXPR* e = referenced(op)) {
            // The instruction's value in its own nature, read in the kind asked.
            if (e->result_nature() == DOMAIN_NONE) {
                // An instruction without a nature gives no kind to evaluate it in, so it is
                // reported and answered with a default value here, without asking the unknown_
                // hook.
                tlm_assertion_failed(SOURCE, 200, "incorrect_domain");
                out = TLM_VALUE();
                return true;
            }
            next = e;
            next_kind = kind_of_nature(e->result_nature());
            return false;
        }
        break;
    case OPERAND_INSTRUCTION:
        if (const TLM_EXPR* e = referenced(op)) {
            next = e;
            // The kind asked for is passed on unchanged, whatever the instruction's nature. If the
            // opcode has no case in that kind, the walk hands the instruction to the foreign_ hook
            // of that kind.
            next_kind = kind;
            return false;
        }
        break;
    case OPERAND_PLACE:
        // The block stores no type, so the kind asked for alone decides how the place is read: as
        // a bit place for a boolean, as a byte offset for the others. Unlike the attribute case,
        // this read does not initialise anything, so the value must already have been stored.
        switch (kind) {
        case EVAL_BOOLEAN:
            out = boolean_value(get_bit(op.first()));
            break;
        case EVAL_INTEGER:
            out = integer_value(wrap(get_word(op.first())));
            break;
        case EVAL_REAL:
            out = real_value(get_real(op.first()));
            break;
        default:
            out = symbol_value(get_word(op.first()));
            break;
        }
        return true;
    }
    switch (kind) {
    case EVAL_BOOLEAN:
        out = boolean_value(unknown_boolean(op));
        break;
    case EVAL_INTEGER:
        out = integer_value(unknown_integer(op));
        break;
    case EVAL_REAL:
        out = real_value(unknown_real(op));
        break;
    default:
        out = symbol_value(unknown_symbol(op));
        break;
    }
    return true;
}

TLM_VALUE ATTR_VALUES::foreign_value(const TLM_EXPR& e, uint8_t kind)
{
    switch (kind) {
    case EVAL_BOOLEAN:
        return boolean_value(foreign_boolean(e));
    case EVAL_INTEGER:
        return integer_value(foreign_integer(e));
    case EVAL_REAL:
        return real_value(foreign_real(e));
    default:
        return symbol_value(foreign_symbol(e));
    }
}

TLM_VALUE ATTR_VALUES::operand_in(const TLM_OPERAND& op, uint8_t kind)
{
    // The entry for single operands from outside the walk. An operand that refers to an
    // instruction starts a separate evaluate call, which takes native stack, whereas operands met
    // inside the walk stay in its loop.
    TLM_VALUE v;
    const TLM_EXPR* next = nullptr;
    uint8_t next_kind = 0;
    if (operand_value(op, kind, v, next, next_kind))
        return v;
    return evaluate(*next, next_kind);
}

bool ATTR_VALUES::boolean_operand(const TLM_OPERAND& op) { return operand_in(op, EVAL_BOOLEAN).boolean != 0; }
int32_t ATTR_VALUES::integer_operand(const TLM_OPERAND& op) { return operand_in(op, EVAL_INTEGER).integer; }
double ATTR_VALUES::real_operand(const TLM_OPERAND& op) { return operand_in(op, EVAL_REAL).real; }
uint32_t ATTR_VALUES::symbol_operand(const TLM_OPERAND& op) { return operand_in(op, EVAL_SYMBOL).symbol; }

// ------------------------------------------------------------- lists

bool ATTR_VALUES::is_list(const TLM_OPERAND& op, const TLM_EXPR** instruction) const
{
    // Anything that is not a reference to a separation counts as a leaf, including a reference
    // whose number is out of range. The output pointer is written only when the answer is true.
    if (op.kind != OPERAND_EXPRESSION && op.kind != OPERAND_INSTRUCTION)
        return false;
    const TLM_EXPR* e = referenced(op);
    if (e == nullptr || !is_separation(e->opcode))
        return false;
    *instruction = e;
    return true;
}

uint32_t ATTR_VALUES::list_length(const TLM_OPERAND& op)
{
    // Counts leaves, not separations: for ((a, b), c) the outer node puts c and the inner node on
    // the stack, the inner one adds b and a, and the three leaves give 3. An operand that is no
    // list counts as 1.
    uint32_t n = 0;
    std::vector<const TLM_OPERAND*> pending{&op};
    while (!pending.empty()) {
        const TLM_OPERAND* current = pending.back();
        pending.pop_back();
        const TLM_EXPR* e = nullptr;
        if (is_list(*current, &e)) {
            pending.push_back(&e->op2);
            pending.push_back(&e->op1);
        } else {
            ++n;
        }
    }
    return n;
}

void ATTR_VALUES::walk_list(const TLM_OPERAND& op, uint32_t& n, const TLM_OPERAND*& answer, bool& bad)
{
    // The leaves from the first, the right sides still to visit on a stack.
    std::vector<const TLM_OPERAND*> pending{&op};
    while (!pending.empty()) {
        const TLM_OPERAND* current = pending.back();
        pending.pop_back();
        const TLM_EXPR* e = nullptr;
        if (is_list(*current, &e)) {
            // The right side is pushed first so that the left side is popped first. Swapping the
            // two lines would number the leaves from the end.
            pending.push_back(&e->op2);
            pending.push_back(&e->op1);
            continue;
        }
        // Only leaves up to the wanted one are checked; an operand of an unknown kind further on
        // goes unnoticed.
        if (current->kind < OPERAND_CONSTANT || current->kind > OPERAND_PLACE) {
            tlm_assertion_failed(SOURCE, 150, "nature_cannot_be_solved");
            bad = true;
            answer = nullptr;
            return;
        }
        // Each leaf passed becomes the answer for the time being, and n counts down to the wanted
        // one. With n = 2 in (a, b, c), a leaves n at 1 and b brings it to 0, so b is returned.
        // With n = 7 the list runs out first and c, the last answer, stands.
        answer = current;
        if (n != 0)
            --n;
        if (n == 0)
            return;
    }
}

const TLM_OPERAND* ATTR_VALUES::list_element(const TLM_OPERAND& op, uint32_t n)
{
    // Position 0 means the last element. Passed on as 0 it would stop the walk at the first leaf,
    // so it becomes a count that no list reaches.
    if (n == 0)
        n = 0xFFFFFFFFu;
    const TLM_OPERAND* answer = nullptr;
    bool bad = false;
    walk_list(op, n, answer, bad);
    return bad ? nullptr : answer;
}

// -------------------------------------------------------- instructions

TLM_VALUE& ATTR_VALUES::value_of_expression(TLM_VALUE& out, uint32_t n)
{
    if (expressions_ == nullptr || n < 1 || n > expressions_->count()) {
        // No expression: a value of kind 0, which assignments refuse.
        out = TLM_VALUE();
        return out;
    }
    eval_instruction(out, expressions_->at(n));
    return out;
}

bool ATTR_VALUES::evaluate_checked(uint32_t n, TLM_VALUE& out)
{
    // Success is judged by whether the error count moved during the evaluation, so out is written
    // in both cases and holds a neutral value after a fault. A number n that names no expression
    // reports nothing here: the answer is true with a value of kind 0, and the caller has to look
    // at the kind.
    const uint32_t errors = l0_error_count();
    value_of_expression(out, n);
    return l0_error_count() == errors;
}

void ATTR_VALUES::eval_instruction(TLM_VALUE& out, const TLM_EXPR& e)
{
    if (e.result_nature() == DOMAIN_NONE) {
        tlm_assertion_failed(SOURCE, 200, "incorrect_domain");
        out = TLM_VALUE();
    } else {
        out = evaluate(e, kind_of_nature(e.result_nature()));
    }
    // Marks the value as a constant even after the assertion above, which sets it apart from the
    // kind 0 that value_of_expression gives when there is no expression.
    out.kind = OPERAND_CONSTANT;
}

bool ATTR_VALUES::eval_boolean(const TLM_EXPR& e) { return evaluate(e, EVAL_BOOLEAN).boolean != 0; }
int32_t ATTR_VALUES::eval_integer(const TLM_EXPR& e) { return evaluate(e, EVAL_INTEGER).integer; }
double ATTR_VALUES::eval_real(const TLM_EXPR& e) { return evaluate(e, EVAL_REAL).real; }
uint32_t ATTR_VALUES::eval_symbol(const TLM_EXPR& e) { return evaluate(e, EVAL_SYMBOL).symbol; }

// The walk keeps the instructions under evaluation on a stack of its own, so
// that an expression nested as deep as a sum over many objects takes no
// native stack per level.  Each step looks at the innermost instruction: it
// either asks for its next operand (a value at once, or an instruction pushed
// above it) or has its value, which goes to the instruction below.  The
// operands are asked for in the order, and under the conditions, that the
// operators define (the second first for some comparisons and the division,
// the second of AND and OR only when the first does not decide).
TLM_VALUE ATTR_VALUES::evaluate(const TLM_EXPR& top, uint8_t top_kind)
{
    // The access of a constant or of a placed value in its own kind (an
    // assignment of a constant, a condition on one attribute) takes no frame:
    // the walk would ask for the operand and give it back unchanged.
    if ((top.op1.kind == OPERAND_CONSTANT || top.op1.kind == OPERAND_PLACE) &&
        ((top_kind == EVAL_BOOLEAN && top.opcode == OPC_BOOLEAN_ACCESS) ||
         (top_kind == EVAL_INTEGER && top.opcode == OPC_INTEGER_ACCESS) ||
         (top_kind == EVAL_REAL && top.opcode == OPC_REAL_ACCESS) ||
         (top_kind == EVAL_SYMBOL && top.opcode == OPC_SYMBOL_ACCESS))) {
        TLM_VALUE v;
        const TLM_EXPR* next = nullptr;
        uint8_t next_kind = 0;
        // Constants and places always have their value at once, so the return value needs no test
        // and next stays unused.
        operand_value(top.op1, top_kind, v, next, next_kind);
        return normalised(v, top_kind);
    }
    // The depth at entry marks where this evaluation ends: the frames below belong to evaluations
    // still under way outside it and must not be touched. The stack is shared by all ATTR_VALUES
    // objects, so evaluations may nest but must not run in two threads at the same time.
    const size_t base = eval_frames.size();
    eval_frames.emplace_back(&top, static_cast<EVAL_KIND>(top_kind));
    TLM_VALUE given; // the value of the operand last asked for
    for (;;) {
        // Copied out: an operand asked for may start an evaluation of its own
        // on the same stack.
        EVAL_FRAME f = eval_frames.back();
        const TLM_EXPR& e = *f.e;
        const TLM_OPERAND* ask = nullptr; // the operand wanted next
        uint8_t ask_kind = EVAL_BOOLEAN;
        TLM_VALUE result;
        bool done = false;
        const uint8_t step = f.asked;
        // The value that has just arrived is stored according to the step. For 3 + 4, step 0 asks
        // for op1; step 1 stores 3 in a and asks for op2; step 2 stores 4 in b and gives 7.
        // Operators that ask in another order have to remember that a is the first value fetched,
        // not necessarily op1.
        if (step == 1 || step == 3)
            f.a = given;
        else if (step == 2)
            f.b = given;
        // Only notes what is wanted; the operand is fetched after the switch. Each pass through
        // the loop must end in either one need or one give, as the code below the switch
        // dereferences ask whenever no result was given.
        auto need = [&](const TLM_OPERAND& op, uint8_t kind) {
            ask = &op;
            ask_kind = kind;
        };
        auto give = [&](const TLM_VALUE& v) {
            result = normalised(v, f.kind);
            done = true;
        };
        if (is_select(e.opcode)) {
            // The element of the list that the position designates, read in
            // the kind of the selection; a selection asked for another kind
            // is an operator of the holder's.
            const bool own = (f.kind == EVAL_BOOLEAN && e.opcode == OPC_BOOLEAN_SELECT) ||
                             (f.kind == EVAL_INTEGER && e.opcode == OPC_INTEGER_SELECT) ||
                             (f.kind == EVAL_REAL && e.opcode == OPC_REAL_SELECT) ||
                             (f.kind == EVAL_SYMBOL && e.opcode == OPC_SYMBOL_SELECT);
            if (!own) {
                give(foreign_value(e, f.kind));
            } else if (step == 0) {
                need(e.op1, EVAL_INTEGER);
            } else if (step == 1) {
                // Only the element selected is evaluated, so faults or random draws in the others
                // do not happen. For the list (10, 20, 30), position 2 gives 20; position -1
                // becomes 4294967295 through u and gives the last, 30.
                if (const TLM_OPERAND* item = list_element(e.op2, u(f.a.integer)))
                    need(*item, f.kind);
                else
                    give(TLM_VALUE()); // false, 0, 0.0 or no symbol
            } else {
                give(f.b);
            }
        } else {
            switch (f.kind) {
            case EVAL_BOOLEAN:
                switch (e.opcode) {
                case OPC_BOOLEAN_ACCESS:
                    step == 0 ? need(e.op1, EVAL_BOOLEAN) : give(f.a);
                    break;
                case OPC_BOOLEAN_EQUAL:
                case OPC_BOOLEAN_NOT_EQUAL:
                    // op2 is fetched first, so a holds the value of op2 and b that of op1. The
                    // comparison is symmetric and gives the same either way, but the order decides
                    // which operand reports a fault or draws a random number first.
                    if (step == 0)
                        need(e.op2, EVAL_BOOLEAN);
                    else if (step == 1)
                        need(e.op1, EVAL_BOOLEAN);
                    else
                        give(boolean_value(e.opcode == OPC_BOOLEAN_EQUAL
                                               ? (f.b.boolean != 0) == (f.a.boolean != 0)
                                               : (f.b.boolean != 0) != (f.a.boolean != 0)));
                    break;
                case OPC_BOOLEAN_AND:
                case OPC_BOOLEAN_OR:
                    // The one test in the middle serves both operators: AND goes on to op2 when
                    // op1 is true, OR when op1 is false. Otherwise op1 already is the result and
                    // is given at step 1. When op2 was needed, its value alone is the result.
                    if (step == 0)
                        need(e.op1, EVAL_BOOLEAN);
                    else if (step == 1 && (f.a.boolean != 0) == (e.opcode == OPC_BOOLEAN_AND))
                        need(e.op2, EVAL_BOOLEAN);
                    else
                        give(step == 1 ? f.a : f.b);
                    break;
                case OPC_BOOLEAN_NOT:
                    step == 0 ? need(e.op1, EVAL_BOOLEAN) : give(boolean_value(f.a.boolean == 0));
                    break;
                case OPC_AT_LEAST:
                    // op1 is the threshold and op2 the number compared with it: with 2 and 3 the
                    // result is true, with 3 and 2 it is false.
                    if (step == 0)
                        need(e.op1, EVAL_INTEGER);
                    else if (step == 1)
                        need(e.op2, EVAL_INTEGER);
                    else
                        give(boolean_value(f.a.integer <= f.b.integer));
                    break;
                case OPC_INTEGER_EQUAL:
                case OPC_INTEGER_NOT_EQUAL:
                case OPC_INTEGER_LESS:
                case OPC_INTEGER_LESS_OR_EQ:
                case OPC_INTEGER_GREATER:
                case OPC_INTEGER_GREATER_OR_EQ:
                    if (step < 2)
                        need(step == 0 ? e.op1 : e.op2, EVAL_INTEGER);
                    else
                        give(boolean_value(compared(e.opcode, f.a.integer, f.b.integer)));
                    break;
                case OPC_REAL_EQUAL:
                case OPC_REAL_NOT_EQUAL:
                case OPC_REAL_LESS:
                case OPC_REAL_LESS_OR_EQ:
                case OPC_REAL_GREATER:
                case OPC_REAL_GREATER_OR_EQ:
                    if (step < 2)
                        need(step == 0 ? e.op1 : e.op2, EVAL_REAL);
                    else
                        give(boolean_value(compared(e.opcode, f.a.real, f.b.real)));
                    break;
                case OPC_SYMBOL_EQUAL:
                case OPC_SYMBOL_NOT_EQUAL:
                    if (step < 2)
                        need(step == 0 ? e.op1 : e.op2, EVAL_SYMBOL);
                    else
                        give(boolean_value(e.opcode == OPC_SYMBOL_EQUAL ? f.a.symbol == f.b.symbol
                                                                        : f.a.symbol != f.b.symbol));
                    break;
                default:
                    give(foreign_value(e, f.kind));
                    break;
                }
                break;
            case EVAL_INTEGER:
                switch (e.opcode) {
                case OPC_BOOL_INTO_INTEGER:
                    step == 0 ? need(e.op1, EVAL_BOOLEAN) : give(integer_value(f.a.boolean != 0 ? 1 : 0));
                    break;
                case OPC_INTEGER_ACCESS:
                case OPC_INTEGER_UNARY_MINUS:
                case OPC_INTEGER_ABS:
                case OPC_INTEGER_FACT:
                    if (step == 0) {
                        need(e.op1, EVAL_INTEGER);
                    } else if (e.opcode == OPC_INTEGER_ACCESS) {
                        give(f.a);
                    } else if (e.opcode == OPC_INTEGER_UNARY_MINUS) {
                        // Negated as unsigned because -(-2147483648) does not fit in an int32_t.
                        // That one value comes back unchanged, here and in the ABS case below, so
                        // the result of ABS can be negative.
                        give(integer_value(wrap(0u - u(f.a.integer))));
                    } else if (e.opcode == OPC_INTEGER_ABS) {
                        give(integer_value(f.a.integer < 0 ? wrap(0u - u(f.a.integer)) : f.a.integer));
                    } else {
                        int32_t factorial = 0;
                        // Fails for a negative operand and from 13 upwards; the instruction then
                        // gives 0.
                        if (!tlm_factorial(f.a.integer, factorial)) {
                            l0_report(msg::TLM_fact_error);
                            factorial = 0;
                        }
                        give(integer_value(factorial));
                    }
                    break;
                case OPC_INTEGER_MUL:
                case OPC_INTEGER_PLUS:
                case OPC_INTEGER_MINUS:
                case OPC_INTEGER_SEPARATION:
                case OPC_INTEGER_MODULO:
                case OPC_INTEGER_MIN:
                case OPC_INTEGER_MAX:
                    if (step < 2) {
                        need(step == 0 ? e.op1 : e.op2, EVAL_INTEGER);
                    } else {
                        const int32_t a = f.a.integer, b = f.b.integer;
                        switch (e.opcode) {
                        case OPC_INTEGER_MUL:
                            // The product keeps its low 32 bits: 65536 * 65536 gives 0, without a
                            // report.
                            give(integer_value(wrap(u(a) * u(b))));
                            break;
                        case OPC_INTEGER_MINUS:
                            give(integer_value(wrap(u(a) - u(b))));
                            break;
                        case OPC_INTEGER_MODULO:
                            // The remainder takes the sign of the dividend, as the C++ operator
                            // does: -7 and 3 give -1.
                            if (b == 0) {
                                l0_report(msg::TLM_zero_divide);
                                give(integer_value(0));
                            } else {
                                // b == -1 also covers INT32_MIN % -1, which would trap.
                                give(integer_value(b == -1 ? 0 : a % b));
                            }
                            break;
                        case OPC_INTEGER_MIN:
                            give(integer_value(a <= b ? a : b));
                            break;
                        case OPC_INTEGER_MAX:
                            give(integer_value(b <= a ? a : b));
                            break;
                        // Serves OPC_INTEGER_PLUS and also OPC_INTEGER_SEPARATION, so a list
                        // evaluated as one integer gives the sum of its elements: ((1, 2), 3)
                        // gives 3 for the inner node and then 6.
                        default:
                            give(integer_value(wrap(u(a) + u(b))));
                            break;
                        }
                    }
                    break;
                case OPC_REAL_CEIL:
                case OPC_REAL_FLOOR:
                case OPC_REAL_NINT:
                    // The rounding is done in double and the result then passes through
                    // tlm_real_to_integer, which settles NaN and values out of range. NINT takes
                    // the floor of x + 0.5, so halves go upwards: 2.5 gives 3 and -2.5 gives -2,
                    // where std::round would give -3.
                    if (step == 0)
                        need(e.op1, EVAL_REAL);
                    else if (e.opcode == OPC_REAL_CEIL)
                        give(integer_value(tlm_real_to_integer(std::ceil(f.a.real))));
                    else if (e.opcode == OPC_REAL_FLOOR)
                        give(integer_value(tlm_real_to_integer(std::floor(f.a.real))));
                    else
                        give(integer_value(tlm_real_to_integer(std::floor(f.a.real + 0.5))));
                    break;
                default:
                    give(foreign_value(e, f.kind));
                    break;
                }
                break;
            case EVAL_REAL:
                switch (e.opcode) {
                case OPC_BOOL_INTO_REAL:
                    step == 0 ? need(e.op1, EVAL_BOOLEAN) : give(real_value(f.a.boolean != 0 ? 1.0 : 0.0));
                    break;
                case OPC_INTEGER_INTO_REAL:
                    step == 0 ? need(e.op1, EVAL_INTEGER)
                              : give(real_value(static_cast<double>(f.a.integer)));
                    break;
                case OPC_INTEGER_LNFACT:
                    if (step == 0) {
                        // The operand is an integer but the result a real, so factorials beyond
                        // the integer range of OPC_INTEGER_FACT can still be used through their
                        // logarithm.
                        need(e.op1, EVAL_INTEGER);
                    } else if (f.a.integer < 0) {
                        l0_report(msg::TLM_fact_error);
                        give(real_value(0.0));
                    } else {
                        give(real_value(tlm_ln_factorial(f.a.integer)));
                    }
                    break;
                case OPC_REAL_MUL:
                case OPC_REAL_PLUS:
                case OPC_REAL_MINUS:
                case OPC_REAL_POWER:
                case OPC_REAL_MIN:
                case OPC_REAL_MAX:
                    if (step < 2) {
                        need(step == 0 ? e.op1 : e.op2, EVAL_REAL);
                    } else {
                        const double a = f.a.real, b = f.b.real;
                        switch (e.opcode) {
                        case OPC_REAL_MUL:
                            give(real_value(a * b));
                            break;
                        case OPC_REAL_PLUS:
                            give(real_value(a + b));
                            break;
                        case OPC_REAL_MINUS:
                            give(real_value(a - b));
                            break;
                        case OPC_REAL_POWER:
                            // Refuses a negative base with a fractional exponent, which has no
                            // real result, and a zero base with an exponent of zero or less. That
                            // includes 0 to the power 0, for which std::pow would return 1. A
                            // negative base with a whole exponent passes: -2 and 3 give -8.
                            if ((a < 0.0 && std::fmod(b, 1.0) != 0.0) || (a == 0.0 && b <= 0.0)) {
                                l0_report(msg::TLM_pow_error);
                                give(real_value(0.0));
                            } else {
                                give(real_value(std::pow(a, b)));
                            }
                            break;
                        case OPC_REAL_MIN:
                            // If either value is NaN the comparison is false and a is returned,
                            // here and for MAX below. The outcome then depends on which operand is
                            // the NaN.
                            give(real_value(b < a ? b : a));
                            break;
                        default:
                            give(real_value(a < b ? b : a));
                            break;
                        }
                    }
                    break;
                case OPC_REAL_DIV:
                    // The divisor first; the dividend only when the divisor is not zero.
                    if (step == 0) {
                        need(e.op2, EVAL_REAL);
                    } else if (step == 1) {
                        // The divisor arrived as the first value and is moved to b, so that the
                        // dividend can take a. For 6 / 2, step 1 moves 2 to b and asks for op1;
                        // asked is set to 2 and raised to 3 below, so 6 is stored in a and step 3
                        // gives 3. At step 2 the 6 would overwrite the divisor.
                        f.b = f.a;
                        if (f.b.real == 0.0) {
                            l0_report(msg::TLM_zero_divide);
                            give(real_value(0.0));
                        } else {
                            need(e.op1, EVAL_REAL);
                            f.asked = 2; // the dividend comes back as the first value, at step 3
                        }
                    } else {
                        give(real_value(f.a.real / f.b.real));
                    }
                    break;
                case OPC_REAL_ACCESS:
                case OPC_REAL_UNARY_MINUS:
                case OPC_REAL_ABS:
                case OPC_REAL_SIN:
                case OPC_REAL_COS:
                case OPC_REAL_TAN:
                case OPC_REAL_ATAN:
                case OPC_REAL_EXP:
                case OPC_REAL_LN:
                case OPC_REAL_LOG:
                case OPC_REAL_SQRT:
                    if (step == 0) {
                        need(e.op1, EVAL_REAL);
                        // Leaves the outer switch with the request noted; the inner switch needs
                        // the operand's value, which is there from step 1 on.
                        break;
                    }
                    switch (e.opcode) {
                    case OPC_REAL_ACCESS:
                        give(f.a);
                        break;
                    case OPC_REAL_UNARY_MINUS:
                        give(real_value(-f.a.real));
                        break;
                    case OPC_REAL_ABS:
                        give(real_value(std::fabs(f.a.real)));
                        break;
                    case OPC_REAL_SIN:
                        give(real_value(std::sin(f.a.real)));
                        break;
                    case OPC_REAL_COS:
                        give(real_value(std::cos(f.a.real)));
                        break;
                    case OPC_REAL_TAN:
                        give(real_value(std::tan(f.a.real)));
                        break;
                    case OPC_REAL_ATAN:
                        give(real_value(std::atan(f.a.real)));
                        break;
                    case OPC_REAL_EXP:
                        give(real_value(std::exp(f.a.real)));
                        break;
                    case OPC_REAL_LN:
                    case OPC_REAL_LOG:
                        // Written as a negation so that NaN is reported together with zero and the
                        // negative values. LN is the natural logarithm and LOG the decimal one, so
                        // LOG of 1000 gives 3.
                        if (!(f.a.real > 0.0)) {
                            l0_report(msg::TLM_log_error);
                            give(real_value(0.0));
                        } else {
                            give(real_value(e.opcode == OPC_REAL_LN ? std::log(f.a.real)
                                                                    : std::log10(f.a.real)));
                        }
                        break;
                    default:
                        // Unlike the logarithm test, this one lets NaN through, and the square
                        // root then returns NaN without a report. Zero is accepted and gives 0.
                        if (f.a.real < 0.0) {
                            l0_report(msg::TLM_sqrt_error);
                            give(real_value(0.0));
                        } else {
                            give(real_value(std::sqrt(f.a.real)));
                        }
                        break;
                    }
                    break;
                case OPC_RAND:
                    // Needs no operand and is finished at step 0. The draw is made anew at each
                    // evaluation, so the number and order of evaluations influence the random
                    // numbers a model sees.
                    give(real_value(l0_uniform_draw()));
                    break;
                default:
                    // The laws are recognised by their opcode range, so each opcode between
                    // OPC_RAND_EXP and OPC_RAND_BETA must be a law that draw_law can handle.
                    // Parameters are evaluated inside draw_law by evaluations nested above this
                    // frame.
                    if (e.opcode >= OPC_RAND_EXP && e.opcode <= OPC_RAND_BETA)
                        give(real_value(draw_law(e)));
                    else
                        give(foreign_value(e, f.kind));
                    break;
                }
                break;
            default:
                switch (e.opcode) {
                case OPC_SYMBOL_ACCESS:
                    step == 0 ? need(e.op1, EVAL_SYMBOL) : give(f.a);
                    break;
                default:
                    // The symbol comparisons and the symbol selection are handled elsewhere in the
                    // walk, so plain access is the one operator left for this kind.
                    give(foreign_value(e, f.kind));
                    break;
                }
                break;
            }
        }
        if (!done) {
            // The operand asked for: its value now, or its instruction above.
            ++f.asked;
            const TLM_EXPR* next = nullptr;
            uint8_t next_kind = 0;
            // When the answer is false, given is filled later, by the result of the instruction
            // pushed below.
            const bool at_once = operand_value(*ask, ask_kind, given, next, next_kind);
            // The frame is written back after the operand has been read, since that read may have
            // run an evaluation that made the vector reallocate, and before the push, which puts
            // another frame on top. Without it the new count and the first value would be lost,
            // and the instruction would ask for the same operand again.
            eval_frames[eval_frames.size() - 1] = f;
            if (!at_once)
                eval_frames.emplace_back(next, static_cast<EVAL_KIND>(next_kind));
            continue;
        }
        eval_frames.pop_back();
        // Back at the entry depth, the instruction just finished was the outermost one of this
        // call. Otherwise its result becomes the operand value that the frame below picks up on
        // the next pass.
        if (eval_frames.size() == base)
            return result;
        given = result;
    }
}

void ATTR_VALUES::collect_leaves(const TLM_OPERAND& op, std::vector<const TLM_OPERAND*>& leaves, bool& bad)
{
    // Visits the leaves in the same order as walk_list, but gathers all of them in one pass, which
    // spares draw_law a new walk from the start for each parameter.
    std::vector<const TLM_OPERAND*> pending{&op};
    while (!pending.empty()) {
        const TLM_OPERAND* current = pending.back();
        pending.pop_back();
        const TLM_EXPR* e = nullptr;
        if (is_list(*current, &e)) {
            pending.push_back(&e->op2);
            pending.push_back(&e->op1);
            continue;
        }
        // The failure is reported once per list. Leaves after it are still counted, as null: (a,
        // x, c) with x of an unknown kind gives a, null, null, so the number of parameters stays
        // that of the list.
        if (!bad && (current->kind < OPERAND_CONSTANT || current->kind > OPERAND_PLACE)) {
            tlm_assertion_failed(SOURCE, 150, "nature_cannot_be_solved");
            bad = true;
        }
        // After an operand of an unknown kind the walk yields no element.
        leaves.push_back(bad ? nullptr : current);
    }
}

double ATTR_VALUES::draw_law(const TLM_EXPR& e)
{
    // The parameters are the list's elements from the first, read as reals.
    std::vector<const TLM_OPERAND*> leaves;
    bool bad = false;
    // A law with a single parameter needs no separation: op1 itself is then the only leaf.
    collect_leaves(e.op1, leaves, bad);
    const uint32_t n = static_cast<uint32_t>(leaves.size());
    std::vector<double> parameters;
    parameters.reserve(n);
    // All parameters are evaluated, from first to last, before the law is drawn. Random numbers
    // used inside a parameter are therefore taken ahead of the law's own draw.
    for (const TLM_OPERAND* item : leaves)
        parameters.push_back(item != nullptr ? real_operand(*item) : 0.0);
    double accumulator = 0.0;
    // The law number is derived from the opcode, so renumbering the random opcodes without
    // adapting the 69 would select another law. A nonzero key is the message to report; the
    // accumulator is returned in that case too, and is 0.0 unless the draw has changed it.
    if (const MESSAGE_NAME key =
            l0_draw_from_law(static_cast<int32_t>(e.opcode) - 69, parameters.data(), n, false, &accumulator))
        l0_report(key);
    return accumulator;
}
