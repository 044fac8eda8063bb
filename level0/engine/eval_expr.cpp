// Evaluation of compiled expressions over a set of attribute values.
//
// The walk is recursive, driven by each instruction's result nature and
// opcode and by each operand's kind.  Arithmetic faults are reported on the
// level-0 catalogue and give a neutral value (0, 0.0, false); evaluation never
// stops.  Integer arithmetic wraps in 32 bits (computed unsigned) and every
// division, remainder and conversion has a defined result.
#include "level0/engine/eval_expr.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "level0/engine/l0_services.h"
#include "support/text/tlm_symbol.h"

namespace {

constexpr const char* SOURCE = "eval_expr";

int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

bool is_separation(uint16_t opcode)
{
    return opcode == OPC_BOOL_SEPARATION || opcode == OPC_INTEGER_SEPARATION ||
           opcode == OPC_REAL_SEPARATION || opcode == OPC_SYMBOL_SEPARATION || opcode == OPC_GEN_SEPARATION;
}

} // namespace

// ------------------------------------------------------- shared helpers

bool tlm_factorial(int32_t n, int32_t& result)
{
    result = 0;
    if (n < 0)
        return false;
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
    return std::lgamma(static_cast<double>(n) + 1.0);
}

int32_t tlm_real_to_integer(double x)
{
    if (!(x >= -2147483648.0 && x < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// ------------------------------------------------------- the table

EVAL_EXPR_TAB::EVAL_EXPR_TAB(std::vector<TLM_OBJECT>* objects, const SYMBOL_TAB* names, uint32_t capacity)
    : TLM_EXPR_TAB(names, capacity), objects_(objects)
{
}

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

void EVAL_EXPR_TAB::resolve_operands(bool attributes_to_places)
{
    for (TLM_EXPR& e : instructions_) {
        for (TLM_OPERAND* op : {&e.op1, &e.op2}) {
            if (op->kind == OPERAND_EXPRESSION) {
                op->kind = OPERAND_INSTRUCTION;
            } else if (attributes_to_places && op->kind == OPERAND_ATTRIBUTE) {
                const TLM_ATTRIBUTE* a = attribute(op->first(), op->second());
                if (a == nullptr)
                    continue;
                const uint32_t n = op->first(), m = op->second();
                *op = TLM_OPERAND::make(OPERAND_PLACE, a->place, (m << 16) | (n & 0xFFFFu));
            }
        }
    }
}

bool EVAL_EXPR_TAB::is_constant_operand(const TLM_OPERAND& op) const
{
    switch (op.kind) {
    case OPERAND_CONSTANT:
        return true;
    case OPERAND_ATTRIBUTE: {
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
    const unsigned slots = e.slots();
    if (slots == 0 || !is_constant_operand(e.op1))
        return false;
    return slots < 2 || is_constant_operand(e.op2);
}

// --------------------------------------------------- default slots

bool ATTR_VALUES::unknown_boolean(const TLM_OPERAND&)
{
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
    const uint32_t n = op.first();
    if (expressions_ == nullptr || n < 1 || n > expressions_->count())
        return nullptr;
    return &expressions_->at(n);
}

TLM_ATTRIBUTE* ATTR_VALUES::operand_attribute(const TLM_OPERAND& op) const
{
    return expressions_ != nullptr ? expressions_->attribute(op.first(), op.second()) : nullptr;
}

bool ATTR_VALUES::boolean_operand(const TLM_OPERAND& op)
{
    switch (op.kind) {
    case OPERAND_CONSTANT:
        return op.boolean != 0;
    case OPERAND_ATTRIBUTE:
        if (TLM_ATTRIBUTE* a = operand_attribute(op)) {
            TLM_VALUE v;
            attribute_value(v, *a);
            return v.boolean != 0;
        }
        break;
    case OPERAND_EXPRESSION:
        if (const TLM_EXPR* e = referenced(op)) {
            TLM_VALUE v;
            eval_instruction(v, *e);
            return v.boolean != 0;
        }
        break;
    case OPERAND_INSTRUCTION:
        if (const TLM_EXPR* e = referenced(op))
            return eval_boolean(*e);
        break;
    case OPERAND_PLACE:
        return get_bit(op.first());
    }
    return unknown_boolean(op);
}

int32_t ATTR_VALUES::integer_operand(const TLM_OPERAND& op)
{
    switch (op.kind) {
    case OPERAND_CONSTANT:
        return op.integer;
    case OPERAND_ATTRIBUTE:
        if (TLM_ATTRIBUTE* a = operand_attribute(op)) {
            TLM_VALUE v;
            attribute_value(v, *a);
            return v.integer;
        }
        break;
    case OPERAND_EXPRESSION:
        if (const TLM_EXPR* e = referenced(op)) {
            TLM_VALUE v;
            eval_instruction(v, *e);
            return v.integer;
        }
        break;
    case OPERAND_INSTRUCTION:
        if (const TLM_EXPR* e = referenced(op))
            return eval_integer(*e);
        break;
    case OPERAND_PLACE:
        return wrap(get_word(op.first()));
    }
    return unknown_integer(op);
}

double ATTR_VALUES::real_operand(const TLM_OPERAND& op)
{
    switch (op.kind) {
    case OPERAND_CONSTANT:
        return op.real;
    case OPERAND_ATTRIBUTE:
        if (TLM_ATTRIBUTE* a = operand_attribute(op)) {
            TLM_VALUE v;
            attribute_value(v, *a);
            return v.real;
        }
        break;
    case OPERAND_EXPRESSION:
        if (const TLM_EXPR* e = referenced(op)) {
            TLM_VALUE v;
            eval_instruction(v, *e);
            return v.real;
        }
        break;
    case OPERAND_INSTRUCTION:
        if (const TLM_EXPR* e = referenced(op))
            return eval_real(*e);
        break;
    case OPERAND_PLACE:
        return get_real(op.first());
    }
    return unknown_real(op);
}

uint32_t ATTR_VALUES::symbol_operand(const TLM_OPERAND& op)
{
    switch (op.kind) {
    case OPERAND_CONSTANT:
        return op.symbol;
    case OPERAND_ATTRIBUTE:
        if (TLM_ATTRIBUTE* a = operand_attribute(op)) {
            TLM_VALUE v;
            attribute_value(v, *a);
            return v.symbol;
        }
        break;
    case OPERAND_EXPRESSION:
        if (const TLM_EXPR* e = referenced(op)) {
            TLM_VALUE v;
            eval_instruction(v, *e);
            return v.symbol;
        }
        break;
    case OPERAND_INSTRUCTION:
        if (const TLM_EXPR* e = referenced(op))
            return eval_symbol(*e);
        break;
    case OPERAND_PLACE:
        return get_word(op.first());
    }
    return unknown_symbol(op);
}

// ------------------------------------------------------------- lists

bool ATTR_VALUES::is_list(const TLM_OPERAND& op, const TLM_EXPR** instruction) const
{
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
    const TLM_EXPR* e = nullptr;
    if (!is_list(op, &e))
        return 1;
    return list_length(e->op1) + list_length(e->op2);
}

void ATTR_VALUES::walk_list(const TLM_OPERAND& op, uint32_t& n, const TLM_OPERAND*& answer, bool& bad)
{
    const TLM_EXPR* e = nullptr;
    if (is_list(op, &e)) {
        walk_list(e->op1, n, answer, bad);
        if (n == 0 || bad)
            return;
        walk_list(e->op2, n, answer, bad);
        return;
    }
    if (op.kind < OPERAND_CONSTANT || op.kind > OPERAND_PLACE) {
        tlm_assertion_failed(SOURCE, 150, "nature_cannot_be_solved");
        bad = true;
        answer = nullptr;
        return;
    }
    answer = &op;
    if (n != 0)
        --n;
}

const TLM_OPERAND* ATTR_VALUES::list_element(const TLM_OPERAND& op, uint32_t n)
{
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
    const uint32_t errors = l0_error_count();
    value_of_expression(out, n);
    return l0_error_count() == errors;
}

void ATTR_VALUES::eval_instruction(TLM_VALUE& out, const TLM_EXPR& e)
{
    out = TLM_VALUE();
    out.kind = OPERAND_CONSTANT;
    switch (e.result_nature()) {
    case NATURE_UNRESOLVED:
        tlm_assertion_failed(SOURCE, 200, "incorrect_domain");
        break;
    case NATURE_BOOLEAN:
        out.boolean = eval_boolean(e) ? 1 : 0;
        break;
    case NATURE_INTEGER:
        out.integer = eval_integer(e);
        break;
    case NATURE_REAL:
        out.real = eval_real(e);
        break;
    default:
        out.symbol = eval_symbol(e);
        break;
    }
}

bool ATTR_VALUES::eval_boolean(const TLM_EXPR& e)
{
    switch (e.opcode) {
    case OPC_BOOLEAN_ACCESS:
        return boolean_operand(e.op1);
    case OPC_BOOLEAN_EQUAL: {
        const bool b = boolean_operand(e.op2);
        return boolean_operand(e.op1) == b;
    }
    case OPC_BOOLEAN_NOT_EQUAL: {
        const bool b = boolean_operand(e.op2);
        return boolean_operand(e.op1) != b;
    }
    case OPC_BOOLEAN_AND:
        return boolean_operand(e.op1) && boolean_operand(e.op2);
    case OPC_BOOLEAN_OR:
        return boolean_operand(e.op1) || boolean_operand(e.op2);
    case OPC_BOOLEAN_NOT:
        return !boolean_operand(e.op1);
    case OPC_AT_LEAST: {
        const int32_t k = integer_operand(e.op1);
        return k <= integer_operand(e.op2);
    }
    case OPC_BOOLEAN_SELECT: {
        const TLM_OPERAND* item = list_element(e.op2, u(integer_operand(e.op1)));
        return item != nullptr && boolean_operand(*item);
    }
    case OPC_INTEGER_EQUAL:
    case OPC_INTEGER_NOT_EQUAL:
    case OPC_INTEGER_LESS:
    case OPC_INTEGER_LESS_OR_EQ:
    case OPC_INTEGER_GREATER:
    case OPC_INTEGER_GREATER_OR_EQ: {
        const int32_t a = integer_operand(e.op1);
        const int32_t b = integer_operand(e.op2);
        switch (e.opcode) {
        case OPC_INTEGER_EQUAL:
            return a == b;
        case OPC_INTEGER_NOT_EQUAL:
            return a != b;
        case OPC_INTEGER_LESS:
            return a < b;
        case OPC_INTEGER_LESS_OR_EQ:
            return a <= b;
        case OPC_INTEGER_GREATER:
            return a > b;
        default:
            return a >= b;
        }
    }
    case OPC_REAL_EQUAL:
    case OPC_REAL_NOT_EQUAL:
    case OPC_REAL_LESS:
    case OPC_REAL_LESS_OR_EQ:
    case OPC_REAL_GREATER:
    case OPC_REAL_GREATER_OR_EQ: {
        const double a = real_operand(e.op1);
        const double b = real_operand(e.op2);
        switch (e.opcode) {
        case OPC_REAL_EQUAL:
            return a == b;
        case OPC_REAL_NOT_EQUAL:
            return a != b;
        case OPC_REAL_LESS:
            return a < b;
        case OPC_REAL_LESS_OR_EQ:
            return a <= b;
        case OPC_REAL_GREATER:
            return a > b;
        default:
            return a >= b;
        }
    }
    case OPC_SYMBOL_EQUAL: {
        const uint32_t a = symbol_operand(e.op1);
        return a == symbol_operand(e.op2);
    }
    case OPC_SYMBOL_NOT_EQUAL: {
        const uint32_t a = symbol_operand(e.op1);
        return a != symbol_operand(e.op2);
    }
    default:
        return foreign_boolean(e);
    }
}

int32_t ATTR_VALUES::eval_integer(const TLM_EXPR& e)
{
    switch (e.opcode) {
    case OPC_BOOL_INTO_INTEGER:
        return boolean_operand(e.op1) ? 1 : 0;
    case OPC_INTEGER_ACCESS:
        return integer_operand(e.op1);
    case OPC_INTEGER_MUL:
    case OPC_INTEGER_PLUS:
    case OPC_INTEGER_MINUS:
    case OPC_INTEGER_SEPARATION: {
        const uint32_t a = u(integer_operand(e.op1));
        const uint32_t b = u(integer_operand(e.op2));
        if (e.opcode == OPC_INTEGER_MUL)
            return wrap(a * b);
        if (e.opcode == OPC_INTEGER_MINUS)
            return wrap(a - b);
        return wrap(a + b);
    }
    case OPC_INTEGER_MODULO: {
        const int32_t a = integer_operand(e.op1);
        const int32_t b = integer_operand(e.op2);
        if (b == 0) {
            l0_report("TLM_zero_divide");
            return 0;
        }
        if (b == -1)
            return 0; // also INT32_MIN % -1, which would trap
        return a % b;
    }
    case OPC_INTEGER_UNARY_MINUS:
        return wrap(0u - u(integer_operand(e.op1)));
    case OPC_INTEGER_SELECT: {
        const TLM_OPERAND* item = list_element(e.op2, u(integer_operand(e.op1)));
        return item != nullptr ? integer_operand(*item) : 0;
    }
    case OPC_INTEGER_MIN: {
        const int32_t a = integer_operand(e.op1), b = integer_operand(e.op2);
        return a <= b ? a : b;
    }
    case OPC_INTEGER_MAX: {
        const int32_t a = integer_operand(e.op1), b = integer_operand(e.op2);
        return b <= a ? a : b;
    }
    case OPC_INTEGER_ABS: {
        const int32_t a = integer_operand(e.op1);
        return a < 0 ? wrap(0u - u(a)) : a;
    }
    case OPC_INTEGER_FACT: {
        int32_t f = 0;
        if (!tlm_factorial(integer_operand(e.op1), f)) {
            l0_report("TLM_fact_error");
            return 0;
        }
        return f;
    }
    case OPC_REAL_CEIL:
        return tlm_real_to_integer(std::ceil(real_operand(e.op1)));
    case OPC_REAL_FLOOR:
        return tlm_real_to_integer(std::floor(real_operand(e.op1)));
    case OPC_REAL_NINT:
        return tlm_real_to_integer(std::floor(real_operand(e.op1) + 0.5));
    default:
        return foreign_integer(e);
    }
}

void ATTR_VALUES::collect_leaves(const TLM_OPERAND& op, std::vector<const TLM_OPERAND*>& leaves, bool& bad)
{
    const TLM_EXPR* e = nullptr;
    if (is_list(op, &e)) {
        collect_leaves(e->op1, leaves, bad);
        collect_leaves(e->op2, leaves, bad);
        return;
    }
    if (!bad && (op.kind < OPERAND_CONSTANT || op.kind > OPERAND_PLACE)) {
        tlm_assertion_failed(SOURCE, 150, "nature_cannot_be_solved");
        bad = true;
    }
    // After an operand of an unknown kind the walk yields no element.
    leaves.push_back(bad ? nullptr : &op);
}

double ATTR_VALUES::draw_law(const TLM_EXPR& e)
{
    // The parameters are the list's elements from the first, read as reals.
    std::vector<const TLM_OPERAND*> leaves;
    bool bad = false;
    collect_leaves(e.op1, leaves, bad);
    const uint32_t n = static_cast<uint32_t>(leaves.size());
    std::vector<double> parameters;
    parameters.reserve(n);
    for (const TLM_OPERAND* item : leaves)
        parameters.push_back(item != nullptr ? real_operand(*item) : 0.0);
    double accumulator = 0.0;
    if (const char* key =
            l0_draw_from_law(static_cast<int32_t>(e.opcode) - 69, parameters.data(), n, false, &accumulator))
        l0_report(key);
    return accumulator;
}

double ATTR_VALUES::eval_real(const TLM_EXPR& e)
{
    switch (e.opcode) {
    case OPC_BOOL_INTO_REAL:
        return boolean_operand(e.op1) ? 1.0 : 0.0;
    case OPC_INTEGER_INTO_REAL:
        return static_cast<double>(integer_operand(e.op1));
    case OPC_INTEGER_LNFACT: {
        const int32_t n = integer_operand(e.op1);
        if (n < 0) {
            l0_report("TLM_fact_error");
            return 0.0;
        }
        return tlm_ln_factorial(n);
    }
    case OPC_REAL_ACCESS:
        return real_operand(e.op1);
    case OPC_REAL_MUL: {
        const double a = real_operand(e.op1);
        return a * real_operand(e.op2);
    }
    case OPC_REAL_PLUS: {
        const double a = real_operand(e.op1);
        return a + real_operand(e.op2);
    }
    case OPC_REAL_MINUS: {
        const double a = real_operand(e.op1);
        return a - real_operand(e.op2);
    }
    case OPC_REAL_DIV: {
        const double b = real_operand(e.op2);
        if (b == 0.0) {
            l0_report("TLM_zero_divide");
            return 0.0;
        }
        return real_operand(e.op1) / b;
    }
    case OPC_REAL_POWER: {
        const double x = real_operand(e.op1);
        const double y = real_operand(e.op2);
        if ((x < 0.0 && std::fmod(y, 1.0) != 0.0) || (x == 0.0 && y <= 0.0)) {
            l0_report("TLM_pow_error");
            return 0.0;
        }
        return std::pow(x, y);
    }
    case OPC_REAL_UNARY_MINUS:
        return -real_operand(e.op1);
    case OPC_REAL_SELECT: {
        const TLM_OPERAND* item = list_element(e.op2, u(integer_operand(e.op1)));
        return item != nullptr ? real_operand(*item) : 0.0;
    }
    case OPC_REAL_MIN: {
        const double a = real_operand(e.op1), b = real_operand(e.op2);
        return b < a ? b : a;
    }
    case OPC_REAL_MAX: {
        const double a = real_operand(e.op1), b = real_operand(e.op2);
        return a < b ? b : a;
    }
    case OPC_REAL_ABS:
        return std::fabs(real_operand(e.op1));
    case OPC_REAL_SIN:
        return std::sin(real_operand(e.op1));
    case OPC_REAL_COS:
        return std::cos(real_operand(e.op1));
    case OPC_REAL_TAN:
        return std::tan(real_operand(e.op1));
    case OPC_REAL_ATAN:
        return std::atan(real_operand(e.op1));
    case OPC_REAL_EXP:
        return std::exp(real_operand(e.op1));
    case OPC_REAL_LN:
    case OPC_REAL_LOG: {
        const double x = real_operand(e.op1);
        if (!(x > 0.0)) {
            l0_report("TLM_log_error");
            return 0.0;
        }
        return e.opcode == OPC_REAL_LN ? std::log(x) : std::log10(x);
    }
    case OPC_REAL_SQRT: {
        const double x = real_operand(e.op1);
        if (x < 0.0) {
            l0_report("TLM_sqrt_error");
            return 0.0;
        }
        return std::sqrt(x);
    }
    case OPC_RAND:
        return l0_uniform_draw();
    default:
        if (e.opcode >= OPC_RAND_EXP && e.opcode <= OPC_RAND_BETA)
            return draw_law(e);
        return foreign_real(e);
    }
}

uint32_t ATTR_VALUES::eval_symbol(const TLM_EXPR& e)
{
    switch (e.opcode) {
    case OPC_SYMBOL_ACCESS:
        return symbol_operand(e.op1);
    case OPC_SYMBOL_SELECT: {
        const TLM_OPERAND* item = list_element(e.op2, u(integer_operand(e.op1)));
        return item != nullptr ? symbol_operand(*item) : 0;
    }
    default:
        return foreign_symbol(e);
    }
}
