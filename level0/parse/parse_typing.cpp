// Typing of parse-time expressions: the typing table of the generic opcodes
// and the typings it selects.
//
// Each generic opcode has one row: how it is typed and, for the operand
// typings, its candidate typed opcodes by operand domain (symbolic, boolean,
// integer, real; -1: none).  One-operand typing widens a boolean or integer
// operand to the first candidate that takes it; two-operand typing does the
// same from the operands' common nature.  Lists are typed by the enclosing
// list-taking operator, the current operator.
#include <cassert>
#include <cstdint>
#include <vector>

#include "level0/engine/l0_services.h"
#include "level0/engine/law_draw.h"
#include "level0/parse/parse_expr.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

constexpr const char* SOURCE = "parse_expr";

// The kind decides two things that must agree: how many operands nature() types beforehand, and
// which typing function type_node() then calls with their natures. A new kind needs a case in both
// switches.
enum TYPING_KIND : uint8_t {
    TYPE_ACCESS,
    TYPE_UNARY,
    TYPE_BINARY,
    TYPE_AT_LEAST,
    TYPE_LIST,
    TYPE_SELECT,
    TYPE_MIN_MAX,
    TYPE_ROUNDING, // candidates[0]: the rounding opcode
    TYPE_SPECIAL,  // candidates[0]: the opcode without operand
    TYPE_LAW,
};

// Index of the candidates by operand domain.
enum : unsigned { CAND_SYMBOL = 0, CAND_BOOLEAN = 1, CAND_INTEGER = 2, CAND_REAL = 3 };

// The generic field serves the compile-time check alone; at run time a row is found by its
// position in the table.
struct TYPING_ROW {
    uint16_t generic;
    TYPING_KIND kind;
    int16_t candidates[4]; // symbolic, boolean, integer, real
};

// Must be tested before a candidate is cast to an unsigned opcode, since -1 would turn into 65535.
constexpr int16_t NO = -1;

// One row per generic opcode, 84 to 138.
constexpr TYPING_ROW typing_table[] = {
    {OPC_GEN_EMPTY, TYPE_ACCESS, {NO, NO, NO, NO}},
    {OPC_GEN_MUL, TYPE_BINARY, {NO, OPC_BOOLEAN_AND, OPC_INTEGER_MUL, OPC_REAL_MUL}},
    {OPC_GEN_DIV, TYPE_BINARY, {NO, NO, NO, OPC_REAL_DIV}},
    {OPC_GEN_PLUS, TYPE_BINARY, {NO, NO, OPC_INTEGER_PLUS, OPC_REAL_PLUS}},
    {OPC_GEN_MINUS, TYPE_BINARY, {NO, NO, OPC_INTEGER_MINUS, OPC_REAL_MINUS}},
    {OPC_GEN_UNARY_MINUS, TYPE_UNARY, {NO, NO, OPC_INTEGER_UNARY_MINUS, OPC_REAL_UNARY_MINUS}},
    {OPC_GEN_EQUAL, TYPE_BINARY, {OPC_SYMBOL_EQUAL, OPC_BOOLEAN_EQUAL, OPC_INTEGER_EQUAL, OPC_REAL_EQUAL}},
    {OPC_GEN_NOT_EQUAL,
     TYPE_BINARY,
     {OPC_SYMBOL_NOT_EQUAL, OPC_BOOLEAN_NOT_EQUAL, OPC_INTEGER_NOT_EQUAL, OPC_REAL_NOT_EQUAL}},
    {OPC_GEN_LESS, TYPE_BINARY, {NO, NO, OPC_INTEGER_LESS, OPC_REAL_LESS}},
    {OPC_GEN_LESS_OR_EQ, TYPE_BINARY, {NO, NO, OPC_INTEGER_LESS_OR_EQ, OPC_REAL_LESS_OR_EQ}},
    {OPC_GEN_GREATER, TYPE_BINARY, {NO, NO, OPC_INTEGER_GREATER, OPC_REAL_GREATER}},
    {OPC_GEN_GREATER_OR_EQ, TYPE_BINARY, {NO, NO, OPC_INTEGER_GREATER_OR_EQ, OPC_REAL_GREATER_OR_EQ}},
    {OPC_GEN_AND, TYPE_BINARY, {NO, OPC_BOOLEAN_AND, NO, NO}},
    {OPC_GEN_OR, TYPE_BINARY, {NO, OPC_BOOLEAN_OR, NO, NO}},
    {OPC_GEN_NOT, TYPE_UNARY, {NO, OPC_BOOLEAN_NOT, NO, NO}},
    {OPC_GEN_AT_LEAST, TYPE_AT_LEAST, {NO, NO, NO, NO}},
    {OPC_GEN_SEPARATION, TYPE_LIST, {NO, NO, NO, NO}},
    {OPC_GEN_MODULO, TYPE_BINARY, {NO, NO, OPC_INTEGER_MODULO, NO}},
    {OPC_GEN_POWER, TYPE_BINARY, {NO, NO, NO, OPC_REAL_POWER}},
    {OPC_GEN_SELECT, TYPE_SELECT, {NO, NO, NO, NO}},
    {OPC_GEN_MIN, TYPE_MIN_MAX, {NO, NO, OPC_INTEGER_MIN, OPC_REAL_MIN}},
    {OPC_GEN_MAX, TYPE_MIN_MAX, {NO, NO, OPC_INTEGER_MAX, OPC_REAL_MAX}},
    {OPC_GEN_SIN, TYPE_UNARY, {NO, NO, NO, OPC_REAL_SIN}},
    {OPC_GEN_COS, TYPE_UNARY, {NO, NO, NO, OPC_REAL_COS}},
    {OPC_GEN_TAN, TYPE_UNARY, {NO, NO, NO, OPC_REAL_TAN}},
    {OPC_GEN_ATAN, TYPE_UNARY, {NO, NO, NO, OPC_REAL_ATAN}},
    {OPC_GEN_EXP, TYPE_UNARY, {NO, NO, NO, OPC_REAL_EXP}},
    {OPC_GEN_LN, TYPE_UNARY, {NO, NO, NO, OPC_REAL_LN}},
    {OPC_GEN_LOG, TYPE_UNARY, {NO, NO, NO, OPC_REAL_LOG}},
    {OPC_GEN_SQRT, TYPE_UNARY, {NO, NO, NO, OPC_REAL_SQRT}},
    {OPC_GEN_ABS, TYPE_UNARY, {NO, NO, OPC_INTEGER_ABS, OPC_REAL_ABS}},
    {OPC_GEN_FACT, TYPE_UNARY, {NO, NO, OPC_INTEGER_FACT, NO}},
    {OPC_GEN_LNFACT, TYPE_UNARY, {NO, NO, OPC_INTEGER_LNFACT, NO}},
    {OPC_GEN_NINT, TYPE_ROUNDING, {OPC_REAL_NINT, NO, NO, NO}},
    {OPC_GEN_CEIL, TYPE_ROUNDING, {OPC_REAL_CEIL, NO, NO, NO}},
    {OPC_GEN_FLOOR, TYPE_ROUNDING, {OPC_REAL_FLOOR, NO, NO, NO}},
    {OPC_GEN_RAND, TYPE_SPECIAL, {OPC_RAND, NO, NO, NO}},
    {OPC_GEN_CURRENT_DATE, TYPE_SPECIAL, {OPC_CURRENT_DATE, NO, NO, NO}},
    {OPC_GEN_INTEGRAL, TYPE_UNARY, {NO, NO, NO, OPC_INTEGRAL}},
    {OPC_GEN_ALREADY_REALIZED, TYPE_UNARY, {NO, OPC_ALREADY_REALIZED, NO, NO}},
    {OPC_GEN_SOJOURN_TIME, TYPE_UNARY, {NO, OPC_SOJOURN_TIME, NO, NO}},
    {OPC_GEN_RAND_EXP, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_WEI, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_CYCLE, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_POINT, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_UNI, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_TRIANGLE, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_GUMBEL, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_FRECHET, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_PARETO, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_NORMAL, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_ERLANG, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_LGN, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_GAMMA, TYPE_LAW, {NO, NO, NO, NO}},
    {OPC_GEN_RAND_BETA, TYPE_LAW, {NO, NO, NO, NO}},
};
// Opcodes 84 to 138 make 55 rows. A generic opcode added without its row stops the build here.
static_assert(sizeof typing_table / sizeof typing_table[0] == TLM_OPCODE_COUNT - TLM_FIRST_GENERIC_OPCODE,
              "one typing row per generic opcode");

// typing_row() indexes the table by opcode minus the first generic one. Two rows swapped would
// type one operator as the other without a message, so the order is proved at compile time.
constexpr bool rows_in_opcode_order()
{
    for (unsigned i = 0; i < sizeof typing_table / sizeof typing_table[0]; ++i)
        if (typing_table[i].generic != TLM_FIRST_GENERIC_OPCODE + i)
            return false;
    return true;
}
static_assert(rows_in_opcode_order(), "typing rows in opcode order");

// Gives null for an opcode outside the generic range, which includes the opcodes of nodes already
// typed; the callers take this as nothing left to select.
const TYPING_ROW* typing_row(unsigned opcode)
{
    if (opcode < TLM_FIRST_GENERIC_OPCODE || opcode >= TLM_OPCODE_COUNT)
        return nullptr;
    return &typing_table[opcode - TLM_FIRST_GENERIC_OPCODE];
}

// Symbolic domains count as known. Unknown are 0, not determined, and the error domain, which
// marks a fault met further down.
bool known(int32_t domain) { return domain != 0 && domain != DOMAIN_ERROR_SIGNED; }

// Keeps a null text out of the messages, where these strings are passed as arguments.
const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

const char* prefix_of(unsigned opcode) { return text_or_empty(tlm_opcode_prefix_text(opcode)); }
const char* infix_of(unsigned opcode) { return text_or_empty(tlm_opcode_infix_text(opcode)); }
// Takes a signed opcode because the current operator can be negative when no operator is in force.
const char* text_of(int32_t opcode)
{
    return opcode >= 0 && opcode < TLM_OPCODE_COUNT
               ? text_or_empty(tlm_opcode_text(static_cast<unsigned>(opcode)))
               : "";
}

// Both the generic and the typed separations count, so a list can be measured and walked before
// and after its typing.
bool is_separation(uint16_t opcode)
{
    return opcode == OPC_BOOL_SEPARATION || opcode == OPC_INTEGER_SEPARATION ||
           opcode == OPC_REAL_SEPARATION || opcode == OPC_SYMBOL_SEPARATION || opcode == OPC_GEN_SEPARATION;
}

} // namespace

// Natures are ordered by width, boolean below integer below real, so the common nature is the
// larger number: a boolean with a real gives real. Symbolic operands have no common nature and
// give 0, which type_binary() turns into a message. An error on either side wins over that.
int32_t tlm_common_nature(int32_t d1, int32_t d2)
{
    if (d1 == DOMAIN_ERROR_SIGNED || d2 == DOMAIN_ERROR_SIGNED)
        return DOMAIN_ERROR_SIGNED;
    if (d1 == 0 || d2 == 0 || d1 >= DOMAIN_ENUMERATED || d2 >= DOMAIN_ENUMERATED)
        return 0;
    return d1 > d2 ? d1 : d2;
}

// Expects a source strictly narrower than the target. A source that is not boolean is taken for an
// integer, and a target that is not integer for a real.
uint16_t tlm_conversion_opcode(int32_t from, int32_t to)
{
    if (from == DOMAIN_BOOLEAN)
        return to == DOMAIN_INTEGER ? OPC_BOOL_INTO_INTEGER : OPC_BOOL_INTO_REAL;
    return OPC_INTEGER_INTO_REAL;
}

// ------------------------------------------------------------------ natures

int32_t PARSE_EXPR_TAB::nature(uint32_t top)
{
    // A node typed with success is not typed again. Error and 0 do not count as known, so such a
    // node goes through the walk again at the next request.
    if (known(node(top).nature))
        return node(top).nature;
    // The nodes below are typed on a stack of this walk, operands first: a
    // node asks for the natures of its operands in order, under the current
    // operator and the message context that its typing sets, then types
    // itself from them.
    struct FRAME {
        uint32_t n;
        uint8_t asked;          // operands asked for
        uint8_t wanted;         // operands its typing reads
        bool scoped;            // sets the current operator for its operands
        int32_t saved_operator; // the current operator to restore after them
        uint32_t contexts;      // depth of the message contexts before its own, or none
        // Both start as errors; a one-operand typing is given the second but does not read it.
        int32_t d[2];
    };
    constexpr uint32_t NO_CONTEXT = UINT32_MAX;
    auto enter = [&](uint32_t n) {
        // The current operator is saved here, before the scope below replaces it.
        FRAME f{n, 0, 0, false, current_operator_, NO_CONTEXT, {DOMAIN_ERROR_SIGNED, DOMAIN_ERROR_SIGNED}};
        const PARSE_EXPR& e = node(n);
        const TYPING_ROW* row = typing_row(e.opcode);
        // A node whose opcode is not generic asks for no operand, and type_node() then marks it as
        // an error.
        if (row == nullptr)
            return f;
        const char* context_text = nullptr;
        int32_t scope = -1;
        switch (row->kind) {
        // These kinds, like the binary and list ones, leave the current operator alone. A list
        // nested in a list therefore still sees the operator that encloses them both.
        case TYPE_ACCESS:
        case TYPE_ROUNDING:
            f.wanted = 1;
            break;
        // The function puts itself in force although it takes no list: a list found below it is
        // then refused under the function's own name.
        case TYPE_UNARY:
            f.wanted = 1;
            scope = e.opcode;
            break;
        case TYPE_BINARY:
        case TYPE_LIST:
            f.wanted = 2;
            break;
        case TYPE_AT_LEAST:
        case TYPE_SELECT:
            f.wanted = 2;
            context_text = infix_of(e.opcode);
            scope = row->kind == TYPE_AT_LEAST ? OPC_GEN_AT_LEAST : OPC_GEN_SELECT;
            break;
        case TYPE_MIN_MAX:
        case TYPE_LAW:
            f.wanted = 1;
            context_text = prefix_of(e.opcode);
            scope = e.opcode;
            break;
        // The operand is not typed, since type_special() looks only at whether there is one.
        case TYPE_SPECIAL:
            break;
        }
        // The context is opened before the operands are typed, so messages about the operands name
        // this operator too. The depth is taken before the push so that the pop removes exactly
        // this context.
        if (context_text != nullptr) {
            // "During the control of the operator ..." around its typing.
            f.contexts = level0_catalogue.context_depth();
            level0_catalogue.push_context_unlocated(msg::SCAN_in_verifying_operator, context_text);
        }
        if (scope != -1) {
            f.scoped = true;
            current_operator_ = scope;
        }
        return f;
    };
    // Nesting costs space in this vector rather than calls, so a very long chain of operators does
    // not use up the call stack.
    std::vector<FRAME> stack{enter(top)};
    int32_t given = DOMAIN_ERROR_SIGNED; // the nature of the node last typed
    bool returning = false;
    for (;;) {
        // This reference ends with the next push_back, because the vector may move. The branch
        // that pushes must go straight back to the top of the loop.
        FRAME& f = stack.back();
        PARSE_EXPR& e = node(f.n);
        // The counter was already raised when the operand was asked for, so 1 means that the
        // answer belongs to op1 and 2 to op2.
        if (returning) {
            PARSE_OPERAND& op = f.asked == 1 ? e.op1 : e.op2;
            op.domain = given;
            f.d[f.asked - 1] = given;
            returning = false;
        }
        if (f.asked < f.wanted) {
            PARSE_OPERAND& op = f.asked == 0 ? e.op1 : e.op2;
            ++f.asked;
            // A domain already stored in the operand is used as it is, without looking at its node
            // or resolving its name again.
            if (known(op.domain)) {
                f.d[f.asked - 1] = op.domain;
                continue;
            }
            // Error stands unless something below replaces it: a node number out of range, a name
            // that does not resolve and an operand of another kind without known domain all keep
            // it.
            int32_t d = DOMAIN_ERROR_SIGNED;
            if (op.kind == OPERAND_EXPRESSION) {
                if (op.node() >= 1 && op.node() <= nb_nodes()) {
                    if (!known(node(op.node()).nature)) {
                        stack.push_back(enter(op.node()));
                        continue; // its nature comes back to this operand
                    }
                    d = node(op.node()).nature;
                }
            } else if (op.kind == OPERAND_NAMED) {
                if (const TLM0_PARSE_ITEM* item = resolve_variable(op, current_object_, true, op.line))
                    d = item->domain;
            }
            op.domain = d;
            f.d[f.asked - 1] = d;
            continue;
        }
        // The enclosing operator comes back before the node itself is typed, as a list reads the
        // current operator while being typed. The message context is closed only afterwards, so
        // that the messages of type_node() still carry it.
        if (f.scoped)
            current_operator_ = f.saved_operator;
        const uint32_t contexts = f.contexts;
        const int32_t d = type_node(e, f.d[0], f.d[1]);
        if (contexts != NO_CONTEXT)
            level0_catalogue.pop_context_to(contexts);
        stack.pop_back();
        if (stack.empty())
            return d;
        // The nature is handed to the parent frame, which stores it at the top of the next turn.
        given = d;
        returning = true;
    }
}

// The same rules as the operand step of nature(), for a single operand. The answer is stored in
// the operand even when it is an error; a known domain is returned at once.
int32_t PARSE_EXPR_TAB::operand_nature(PARSE_OPERAND& op)
{
    if (known(op.domain))
        return op.domain;
    int32_t d = DOMAIN_ERROR_SIGNED;
    switch (op.kind) {
    case OPERAND_EXPRESSION:
        d = op.node() >= 1 && op.node() <= nb_nodes() ? nature(op.node()) : DOMAIN_ERROR_SIGNED;
        break;
    case OPERAND_NAMED:
        if (const TLM0_PARSE_ITEM* item = resolve_variable(op, current_object_, true, op.line))
            d = item->domain;
        break;
    default:
        break;
    }
    op.domain = d;
    return d;
}

// The nature is that of the typed opcode's result, not of its operands, because the two can
// differ, as in a comparison of integers. The opcode changes here from generic to typed.
int32_t PARSE_EXPR_TAB::set_typed(PARSE_EXPR& e, uint16_t typed)
{
    e.opcode = typed;
    e.nature = tlm_opcode_result_nature(typed);
    return e.nature;
}

// Expects the operands to have been typed by the walk. The second nature has a meaning only for
// the kinds that ask for two operands.
int32_t PARSE_EXPR_TAB::type_node(PARSE_EXPR& e, int32_t d1, int32_t d2)
{
    const TYPING_ROW* row = typing_row(e.opcode);
    if (row == nullptr) {
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    switch (row->kind) {
    case TYPE_ACCESS:
        return type_access(e, d1);
    case TYPE_UNARY:
        return type_unary(e, row->candidates, d1);
    case TYPE_BINARY:
        return type_binary(e, row->candidates, d1, d2);
    case TYPE_AT_LEAST:
        return type_at_least(e, d1, d2);
    case TYPE_LIST:
        return type_separation(e, d1, d2);
    case TYPE_SELECT:
        return type_select(e, d1, d2);
    case TYPE_MIN_MAX:
        return type_min_max(e, d1);
    case TYPE_ROUNDING:
        return type_rounding(e, static_cast<uint16_t>(row->candidates[0]), d1);
    case TYPE_SPECIAL:
        return type_special(e, static_cast<uint16_t>(row->candidates[0]));
    case TYPE_LAW:
        return type_law(e, d1);
    }
    return DOMAIN_ERROR_SIGNED;
}

// ------------------------------------------------------------------ typings

int32_t PARSE_EXPR_TAB::type_access(PARSE_EXPR& e, int32_t d)
{
    switch (d) {
    case DOMAIN_ERROR_SIGNED:
        e.nature = DOMAIN_ERROR_SIGNED; // the operand has reported
        return DOMAIN_ERROR_SIGNED;
    // An undetermined operand leaves the node generic and its nature as it was, without a message.
    case 0:
        return e.nature;
    case DOMAIN_BOOLEAN:
        return set_typed(e, OPC_BOOLEAN_ACCESS);
    case DOMAIN_INTEGER:
        return set_typed(e, OPC_INTEGER_ACCESS);
    case DOMAIN_REAL:
        return set_typed(e, OPC_REAL_ACCESS);
    // The remaining domains are the symbolic ones, which share one access opcode.
    default:
        return set_typed(e, OPC_SYMBOL_ACCESS);
    }
}

// The order of the tests gives the narrowest typing that the row allows. The absolute value of a
// boolean becomes that of an integer after one conversion, while the sine of a boolean, having no
// integer candidate, converts it straight to real.
int32_t PARSE_EXPR_TAB::type_unary(PARSE_EXPR& e, const int16_t* cand, int32_t n)
{
    if (n == DOMAIN_ERROR_SIGNED) {
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    if (n == 0 || n == DOMAIN_OBJECT) {
        tlm_assertion_failed(SOURCE, e.line, "incorrect_domain");
        return e.nature;
    }
    MESSAGE_NAME key{nullptr};
    if (n >= DOMAIN_ENUMERATED) {
        if (cand[CAND_SYMBOL] != NO)
            return set_typed(e, static_cast<uint16_t>(cand[CAND_SYMBOL]));
        key = cand[CAND_REAL] != NO ? msg::VER_not_numeric_operand : msg::VER_not_boolean_operand;
    } else {
        // A boolean goes on to integer, an integer to real, when no
        // candidate takes it as it is.
        if (n == DOMAIN_BOOLEAN && cand[CAND_BOOLEAN] != NO)
            return set_typed(e, static_cast<uint16_t>(cand[CAND_BOOLEAN]));
        if (n <= DOMAIN_INTEGER && cand[CAND_INTEGER] != NO) {
            convert_operand(e.op1, DOMAIN_INTEGER);
            return set_typed(e, static_cast<uint16_t>(cand[CAND_INTEGER]));
        }
        if (cand[CAND_REAL] != NO) {
            convert_operand(e.op1, DOMAIN_REAL);
            return set_typed(e, static_cast<uint16_t>(cand[CAND_REAL]));
        }
        // Reached when the row has neither a real candidate nor one for this operand. A factorial
        // of a real has an integer candidate, so an integer is asked for; a negation of an integer
        // has none, so a boolean is asked for.
        key = cand[CAND_INTEGER] == NO ? msg::VER_not_boolean_operand : msg::VER_not_integer_operand;
    }
    l0_report(key, static_cast<int>(e.line), prefix_of(e.opcode));
    e.nature = DOMAIN_ERROR_SIGNED;
    return DOMAIN_ERROR_SIGNED;
}

int32_t PARSE_EXPR_TAB::type_binary(PARSE_EXPR& e, const int16_t* cand, int32_t d1, int32_t d2)
{
    // The operand in error has been dealt with below, so the error is passed up without a second
    // message.
    if (d1 == DOMAIN_ERROR_SIGNED || d2 == DOMAIN_ERROR_SIGNED) {
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    // Only the two equality rows have a symbolic candidate. Under other operators two symbolic
    // operands go on to a common nature of 0 and are reported as incompatible.
    if (d1 >= DOMAIN_ENUMERATED && d2 >= DOMAIN_ENUMERATED && cand[CAND_SYMBOL] != NO)
        return set_typed(e, static_cast<uint16_t>(cand[CAND_SYMBOL]));
    const int32_t d = tlm_common_nature(d1, d2);
    MESSAGE_NAME key{nullptr};
    if (d < DOMAIN_BOOLEAN || d > DOMAIN_REAL) {
        key = msg::VER_uncompatible_operands;
    } else {
        if (d == DOMAIN_BOOLEAN && cand[CAND_BOOLEAN] != NO)
            return set_typed(e, static_cast<uint16_t>(cand[CAND_BOOLEAN]));
        // Integer is tried before real, so true + 1 becomes the integer sum 1 + 1. A division has
        // a real candidate alone, so even two integers are both converted to real first.
        if (d <= DOMAIN_INTEGER && cand[CAND_INTEGER] != NO) {
            convert_operand(e.op1, DOMAIN_INTEGER);
            convert_operand(e.op2, DOMAIN_INTEGER);
            return set_typed(e, static_cast<uint16_t>(cand[CAND_INTEGER]));
        }
        if (cand[CAND_REAL] != NO) {
            convert_operand(e.op1, DOMAIN_REAL);
            convert_operand(e.op2, DOMAIN_REAL);
            return set_typed(e, static_cast<uint16_t>(cand[CAND_REAL]));
        }
        // A modulo with a real operand ends here and asks for integers, since reals are not
        // narrowed.
        key = cand[CAND_INTEGER] == NO ? msg::VER_not_boolean_operands : msg::VER_not_integer_operands;
    }
    l0_report(key, static_cast<int>(e.line), infix_of(e.opcode));
    e.nature = DOMAIN_ERROR_SIGNED;
    return DOMAIN_ERROR_SIGNED;
}

int32_t PARSE_EXPR_TAB::type_separation(PARSE_EXPR& e, int32_t d1, int32_t d2)
{
    // One faulty element makes the whole list faulty, without another message.
    if (d1 == DOMAIN_ERROR_SIGNED || d2 == DOMAIN_ERROR_SIGNED) {
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    const int32_t op = current_operator_;
    // Lists are accepted in the form a,(b,c). The inner pair of booleans becomes an integer
    // separation, and the outer one then sees a boolean on the left and an integer on the right,
    // which the test allows.
    if (op == OPC_GEN_AT_LEAST) {
        // The list counts its true elements.
        if (d1 == DOMAIN_BOOLEAN && (d2 == DOMAIN_BOOLEAN || d2 == DOMAIN_INTEGER)) {
            convert_operand(e.op1, DOMAIN_INTEGER);
            convert_operand(e.op2, DOMAIN_INTEGER);
            return set_typed(e, OPC_INTEGER_SEPARATION);
        }
        l0_report(msg::VER_not_boolean_operands, static_cast<int>(e.line), text_of(OPC_GEN_AT_LEAST));
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    // Each separation becomes a two-operand minimum or maximum, so min(a,(b,c)) on integers turns
    // into min(a, min(b, c)). type_min_max() relies on this when it puts the list in the place of
    // the operator.
    if (op == OPC_GEN_MIN || op == OPC_GEN_MAX) {
        // The list of a minimum or maximum is typed as the operator itself.
        const int32_t n1 = operand_nature(e.op1);
        const int32_t n2 = operand_nature(e.op2);
        return type_binary(e, typing_row(static_cast<unsigned>(op))->candidates, n1, n2);
    }
    // The range test relies on the law functions having consecutive opcodes, from the first to the
    // last law row of the table.
    if (op >= OPC_GEN_RAND_EXP && op <= OPC_GEN_RAND_BETA) {
        // Law parameters are reals.  A symbolic element cannot be one: the
        // list then stays symbolic and the law function refuses it.
        if (d1 > DOMAIN_REAL || d2 > DOMAIN_REAL || d1 == 0 || d2 == 0) {
            // The opcode stays generic. No message is given here because type_law() reports a
            // nature above real itself.
            e.nature = DOMAIN_ENUMERATED;
            return e.nature;
        }
        convert_operand(e.op1, DOMAIN_REAL);
        convert_operand(e.op2, DOMAIN_REAL);
        return set_typed(e, OPC_REAL_SEPARATION);
    }
    // Only the nature is worked out, the widest of the alternatives: a boolean, an integer and a
    // real give real. The opcode has to stay the generic separation, as convert_list() recognises
    // the list by it.
    if (op == OPC_GEN_SELECT) {
        // The alternatives; the selection converts the list afterwards.
        if (d1 == d2)
            e.nature = d1;
        else if (d1 < DOMAIN_ENUMERATED && d2 < DOMAIN_ENUMERATED)
            e.nature = d1 > d2 ? d1 : d2;
        else {
            // Symbolic and numeric alternatives do not mix.
            l0_report(msg::VER_uncompatible_operands, static_cast<int>(e.line), text_of(OPC_GEN_SELECT));
            e.nature = DOMAIN_ERROR_SIGNED;
        }
        return e.nature;
    }
    // The operator in force takes no list, so one operand is announced as the expected number.
    // Without an operator in force, the separation's own sign is named.
    l0_report(msg::VER_error_nb_operands, static_cast<int>(e.line),
              op >= 0 ? text_of(op) : infix_of(e.opcode), 1);
    e.nature = DOMAIN_ERROR_SIGNED;
    return DOMAIN_ERROR_SIGNED;
}

// The first operand is the integer threshold. The second is either a single boolean, converted to
// 0 or 1, or the list that type_separation() has already made an integer count.
int32_t PARSE_EXPR_TAB::type_at_least(PARSE_EXPR& e, int32_t d1, int32_t d2)
{
    if (d1 == DOMAIN_INTEGER && (d2 == DOMAIN_BOOLEAN || d2 == DOMAIN_INTEGER)) {
        convert_operand(e.op2, DOMAIN_INTEGER);
        return set_typed(e, OPC_AT_LEAST);
    }
    // The test avoids a second message when one of the operands has already failed.
    if (d1 != DOMAIN_ERROR_SIGNED && known(d2))
        l0_report(msg::VER_at_least_operands, static_cast<int>(e.line));
    e.nature = DOMAIN_ERROR_SIGNED;
    return DOMAIN_ERROR_SIGNED;
}

// The selector is brought to integer and the second operand holds the alternatives. With the
// alternatives 1 and 2.5 the list has nature real, so 1 is converted and the real selection is
// chosen.
int32_t PARSE_EXPR_TAB::type_select(PARSE_EXPR& e, int32_t d1, int32_t d2)
{
    if ((d1 == DOMAIN_BOOLEAN || d1 == DOMAIN_INTEGER) && known(d2)) {
        convert_operand(e.op1, DOMAIN_INTEGER);
        uint16_t typed = OPC_SYMBOL_SELECT;
        if (d2 == DOMAIN_BOOLEAN)
            typed = OPC_BOOLEAN_SELECT;
        else if (d2 == DOMAIN_INTEGER)
            typed = OPC_INTEGER_SELECT;
        else if (d2 == DOMAIN_REAL)
            typed = OPC_REAL_SELECT;
        // The separations are still generic at this point; this call converts their elements and
        // gives them the typed opcode that goes with the selection.
        convert_list(e.op2, d2);
        return set_typed(e, typed);
    }
    if (known(d1) && known(d2))
        l0_report(msg::VER_if_operands, static_cast<int>(e.line));
    e.nature = DOMAIN_ERROR_SIGNED;
    return DOMAIN_ERROR_SIGNED;
}

int32_t PARSE_EXPR_TAB::type_min_max(PARSE_EXPR& e, int32_t n)
{
    // The operator's node is overwritten by a copy of its operand's node, so references to its
    // number now lead to the nested minimum itself. The line stays that of the operator for later
    // messages. An error nature is carried over in the same way.
    if (e.op1.kind == OPERAND_EXPRESSION) {
        // The typed list is the minimum or maximum itself.
        const uint32_t line = e.line;
        e = node(e.op1.node());
        e.line = line;
        e.nature = n;
        return n;
    }
    if (!known(n)) {
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    if (n >= DOMAIN_ENUMERATED) {
        // A single symbolic value has no minimum among numbers.
        l0_report(msg::VER_not_numeric_operand, static_cast<int>(e.line), prefix_of(e.opcode));
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    // A lone constant or name is its own minimum, so the node becomes a plain access to it, or its
    // conversion to integer when it is boolean.
    return set_typed(e, n == DOMAIN_BOOLEAN   ? OPC_BOOL_INTO_INTEGER
                        : n == DOMAIN_INTEGER ? OPC_INTEGER_ACCESS
                                              : OPC_REAL_ACCESS);
}

// The candidates exist for reals alone, so an integer is widened first. A boolean is refused here,
// although the unary operators with a real candidate would widen it.
int32_t PARSE_EXPR_TAB::type_rounding(PARSE_EXPR& e, uint16_t typed, int32_t n)
{
    if (n != DOMAIN_INTEGER && n != DOMAIN_REAL) {
        l0_report(msg::VER_not_numeric_operand, static_cast<int>(e.line), prefix_of(e.opcode));
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    convert_operand(e.op1, DOMAIN_REAL);
    return set_typed(e, typed);
}

int32_t PARSE_EXPR_TAB::type_special(PARSE_EXPR& e, uint16_t typed)
{
    const bool has_operand = !e.op1.is_absent();
    // The text has to be taken before set_typed() replaces the generic opcode it is looked up by.
    const char* text = text_of(e.opcode);
    set_typed(e, typed);
    if (has_operand) {
        l0_report(msg::VER_error_nb_operands, static_cast<int>(e.line), text, 0);
        e.nature = DOMAIN_ERROR_SIGNED;
    }
    return e.nature;
}

int32_t PARSE_EXPR_TAB::type_law(PARSE_EXPR& e, int32_t n)
{
    // Nothing is reported for an operand that has no usable nature.
    if (n == DOMAIN_ERROR_SIGNED || n == 0) {
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    if (n > DOMAIN_REAL) {
        l0_report(msg::VER_rdn_fct_operands, static_cast<int>(e.line));
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    const uint32_t m = list_length(e.op1);
    // The first law opcode is 84 + 41 = 125, so the subtraction numbers the law functions from 1.
    const int32_t c = law_operand_count(static_cast<int32_t>(e.opcode) - 124);
    // A positive count is exact; a negative one, -k, accepts multiples of k. For -2, four
    // parameters pass and five do not.
    const bool accepted =
        (c > 0 && m == static_cast<uint32_t>(c)) || (c < 0 && m % static_cast<uint32_t>(-c) == 0);
    if (!accepted) {
        // For a repeating count the message proposes the nearest lower multiple: five parameters
        // under -2 give 5 - 1 = 4.
        const int32_t expected = c > 0 ? c : static_cast<int32_t>(m - m % static_cast<uint32_t>(-c));
        l0_report(msg::SCAN_error_nb_law_parameters, static_cast<int>(e.line), expected, static_cast<int>(m));
        e.nature = DOMAIN_ERROR_SIGNED;
        return DOMAIN_ERROR_SIGNED;
    }
    // A single parameter is read as a real by the draw: convert it.
    if (m == 1)
        convert_operand(e.op1, DOMAIN_REAL);
    // The typed law opcodes stand in the same order as the generic ones, 55 places lower: 125
    // becomes 70, and the last, 138, becomes 83, just below the first generic opcode. Inserting an
    // opcode in either range upsets this and the 124 above.
    return set_typed(e, static_cast<uint16_t>(e.opcode - 55));
}

// ------------------------------------------------------------ conversions

void PARSE_EXPR_TAB::convert_operand(PARSE_OPERAND& op, int32_t domain)
{
    // Nothing is done for an unknown domain or one that already fits, so the typings call this
    // without testing first.
    if (!known(op.domain) || !known(domain) || op.domain == domain)
        return;
    PARSE_EXPR conversion;
    conversion.opcode = tlm_conversion_opcode(op.domain, domain);
    conversion.nature = tlm_opcode_result_nature(conversion.opcode);
    // The former operand moves whole into the conversion node, and the operand then refers to that
    // node. An integer name x wanted as real becomes an expression operand on "integer into real"
    // of x, with the line of x.
    conversion.op1 = op;
    conversion.line = op.line;
    const uint32_t line = op.line;
    // The operand usually lies inside a node that the caller is still holding by reference, so
    // add_node() must leave existing nodes where they are.
    op = PARSE_OPERAND::expression(add_node(conversion), line);
    op.domain = domain;
}

void PARSE_EXPR_TAB::convert_list(PARSE_OPERAND& list, int32_t domain)
{
    uint16_t typed = OPC_SYMBOL_SEPARATION;
    if (domain == DOMAIN_BOOLEAN)
        typed = OPC_BOOL_SEPARATION;
    else if (domain == DOMAIN_INTEGER)
        typed = OPC_INTEGER_SEPARATION;
    else if (domain == DOMAIN_REAL)
        typed = OPC_REAL_SEPARATION;
    // The elements from the first, then each separation once both its sides
    // are converted; the separations under way wait on a stack.
    struct PENDING {
        PARSE_OPERAND* op;
        bool sides_done;
    };
    // The entries point at operands inside the node table, and convert_operand() adds nodes during
    // the walk; the same need for nodes that stay in place applies.
    std::vector<PENDING> pending{{&list, false}};
    while (!pending.empty()) {
        const PENDING p = pending.back();
        pending.pop_back();
        PARSE_OPERAND& op = *p.op;
        // Only generic separations are opened. A list that already has a typed opcode is treated
        // as one element.
        const bool separation = op.kind == OPERAND_EXPRESSION && op.node() >= 1 && op.node() <= nb_nodes() &&
                                node(op.node()).opcode == OPC_GEN_SEPARATION;
        if (p.sides_done) {
            PARSE_EXPR& e = node(op.node());
            // Done after both sides, and the operand's domain is brought into line with the node's
            // new nature.
            set_typed(e, typed);
            op.domain = e.nature;
        } else if (separation) {
            PARSE_EXPR& e = node(op.node());
            // The last entry pushed is taken first, so a,(b,c) is handled as a, b, c, then the
            // inner separation, then the outer one.
            pending.push_back({&op, true});
            pending.push_back({&e.op2, false});
            pending.push_back({&e.op1, false});
        } else {
            convert_operand(op, domain);
        }
    }
}

// Counts the leaves below the separations: a,(b,c) gives 3. An operand that is not a list counts
// as 1, so the result is never 0.
uint32_t PARSE_EXPR_TAB::list_length(const PARSE_OPERAND& list) const
{
    uint32_t n = 0;
    std::vector<const PARSE_OPERAND*> pending{&list};
    while (!pending.empty()) {
        const PARSE_OPERAND& op = *pending.back();
        pending.pop_back();
        if (op.kind == OPERAND_EXPRESSION && op.node() >= 1 && op.node() <= nb_nodes() &&
            is_separation(node(op.node()).opcode)) {
            pending.push_back(&node(op.node()).op2);
            pending.push_back(&node(op.node()).op1);
        } else {
            ++n;
        }
    }
    return n;
}

// Finds the element at a 1-based position, counting from the left. In a,(b,c), 2 gives b, and 9
// gives c because the walk runs out of right sides there. The pointer leads into the list itself,
// so a change made through it changes the expression.
PARSE_OPERAND* PARSE_EXPR_TAB::list_element(PARSE_OPERAND& op, int64_t counter)
{
    // Below 1: never reached, so the walk ends on the last element.
    uint64_t left = counter < 1 ? UINT64_MAX : static_cast<uint64_t>(counter);
    PARSE_OPERAND* answer = nullptr;
    // The walk keeps a stack of the right sides still to visit.
    DYNTAB<PARSE_OPERAND*> pending;
    PARSE_OPERAND* current = &op;
    for (;;) {
        if (current->kind == OPERAND_EXPRESSION && current->node() >= 1 && current->node() <= nb_nodes() &&
            is_separation(node(current->node()).opcode)) {
            PARSE_EXPR& e = node(current->node());
            pending.add(&e.op2);
            current = &e.op1;
            continue;
        }
        // An element has to be a constant, an expression or a name; another kind is an internal
        // error and ends the walk with null.
        if (current->kind != OPERAND_CONSTANT && current->kind != OPERAND_EXPRESSION &&
            current->kind != OPERAND_NAMED) {
            tlm_assertion_failed(SOURCE, current->line, "nature_cannot_be_solved");
            return nullptr;
        }
        answer = current;
        if (--left == 0 || pending.nb() == 0)
            return answer;
        // The most recent right side is the nearest one to the element just passed, which keeps
        // the order from left to right.
        current = pending.item(pending.nb());
        pending.set_nb(pending.nb() - 1);
    }
}

// ------------------------------------------------------------- checking

bool PARSE_EXPR_TAB::check(uint32_t n, const PARSE_OBJECT* object)
{
    // The object serves to resolve names during this walk and is cleared after it, so that a later
    // typing does not use it by mistake.
    current_object_ = object;
    const int32_t d = n >= 1 && n <= nb_nodes() ? nature(n) : DOMAIN_ERROR_SIGNED;
    current_object_ = nullptr;
    // A nature of 0 counts as failure too, not just an error.
    return known(d);
}

// Works on the nature stored in the node, so check() has to come first. Widening changes the
// expression in place; a refusal leaves it untouched and reports nothing, the message being up to
// the caller.
bool PARSE_EXPR_TAB::convert_to_domain(uint32_t n, int32_t domain)
{
    if (!known(domain)) {
        tlm_assertion_failed(SOURCE, __LINE__, "incorrect_domain");
        return false;
    }
    if (n < 1 || n > nb_nodes())
        return false;
    const int32_t d = node(n).nature;
    if (domain == DOMAIN_BOOLEAN)
        return d == DOMAIN_BOOLEAN;
    // One symbolic nature is as good as another here: the particular values of the domain are not
    // compared.
    if (domain >= DOMAIN_OBJECT)
        return d >= DOMAIN_ENUMERATED;
    // Narrowing is refused, so a real expression does not fit an integer domain.
    if (!known(d) || d > domain)
        return false;
    if (d == domain)
        return true;
    // Narrower: the node moves to a copy and becomes the conversion of it,
    // so that the expression keeps its number.
    const uint32_t copy = add_node(node(n));
    PARSE_EXPR& e = node(n);
    const uint32_t line = e.line;
    PARSE_OPERAND moved = PARSE_OPERAND::expression(copy, line);
    moved.domain = d;
    // The node is emptied before it is refilled, otherwise the second operand of the former
    // operator would stay in the conversion, which has one operand.
    e = PARSE_EXPR();
    e.opcode = tlm_conversion_opcode(d, domain);
    e.nature = tlm_opcode_result_nature(e.opcode);
    e.op1 = moved;
    e.line = line;
    return true;
}

// The steps depend on their order: typing gives the nature that the conversion reads, and folding
// and compiling take the typed tree. A failure leaves the slot as it was.
bool PARSE_EXPR_TAB::verify_expression(uint32_t& slot, const PARSE_OBJECT* object, int32_t domain,
                                       bool compile_it)
{
    if (!check(slot, object))
        return false;
    if (!convert_to_domain(slot, domain)) {
        // Reading the node's line is possible because check() has already refused a number out of
        // range.
        l0_report(msg::VER_bad_expr_domain, static_cast<int>(node(slot).line), tlm_domain_name(domain));
        return false;
    }
    if (compile_it) {
        fold(slot);
        // From here on the slot holds an instruction number and no longer a node number, so it
        // must not be passed to the node functions again, nor to this one.
        slot = compile(instructions_, slot);
    }
    return true;
}
