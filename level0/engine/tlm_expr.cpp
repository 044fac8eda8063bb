// Values, instructions and expression tables: comparison and printing of
// values, the file form of instructions, and the level-0 text printer.
#include "level0/engine/tlm_expr.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "level0/engine/l0_services.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

// ---------------------------------------------------------------- values

TLM_VALUE TLM_VALUE::of_boolean(bool b)
{
    TLM_VALUE v;
    v.kind = OPERAND_CONSTANT;
    // Stored as exactly 0 or 1, so differs can compare two booleans as numbers.
    v.boolean = b ? 1 : 0;
    return v;
}

TLM_VALUE TLM_VALUE::of_integer(int32_t i)
{
    TLM_VALUE v;
    v.kind = OPERAND_CONSTANT;
    v.integer = i;
    return v;
}

TLM_VALUE TLM_VALUE::of_real(double r)
{
    TLM_VALUE v;
    v.kind = OPERAND_CONSTANT;
    v.real = r;
    return v;
}

TLM_VALUE TLM_VALUE::of_symbol(uint32_t s)
{
    TLM_VALUE v;
    v.kind = OPERAND_CONSTANT;
    v.symbol = s;
    return v;
}

// The caller names the domain in which both values were stored; it decides which part of them is
// compared.
bool TLM_VALUE::differs(const TLM_VALUE& other, int32_t domain) const
{
    switch (domain) {
    case DOMAIN_NONE:
        tlm_assertion_failed("tlm_expr", 195, "incorrect_domain");
        return false;
    case DOMAIN_BOOLEAN:
        return boolean != other.boolean;
    case DOMAIN_REAL:
        // Floating-point equality: 0.0 and -0.0 do not differ, while a NaN differs from
        // everything, itself included.
        return !(real == other.real);
    default:
        // Integers and symbol numbers take one 32-bit word, so the second word is not looked at.
        return words[0] != other.words[0];
    }
}

// The name table is consulted only for symbols, so it may be null for the other domains.
void TLM_VALUE::print(std::ostream& out, int32_t domain, const SYMBOL_TAB* names) const
{
    switch (domain) {
    case DOMAIN_NONE:
        tlm_assertion_failed("tlm_expr", 217, "incorrect_domain");
        return;
    case DOMAIN_BOOLEAN:
        out << l0_display_text(boolean ? msg::TLM0_VRAI : msg::TLM0_FAUX);
        break;
    case DOMAIN_INTEGER:
        out << integer;
        break;
    case DOMAIN_REAL:
        out << real;
        break;
    default:
        out << '\'' << tlm_symbol_text(names, symbol) << '\'';
        break;
    }
    out.flush();
}

TLM_OPERAND TLM_OPERAND::constant(const TLM_VALUE& v)
{
    TLM_OPERAND o;
    // The assignment brings the kind of v along, so the kind is set again afterwards to make this
    // a constant in every case.
    static_cast<TLM_VALUE&>(o) = v;
    o.kind = OPERAND_CONSTANT;
    return o;
}

// What the words mean depends on the kind: object and attribute numbers for OPERAND_ATTRIBUTE,
// their names for OPERAND_NAMED, an instruction number in the first word for OPERAND_EXPRESSION.
TLM_OPERAND TLM_OPERAND::make(uint8_t kind, uint32_t first, uint32_t second)
{
    TLM_OPERAND o;
    o.kind = kind;
    o.words[0] = first;
    o.words[1] = second;
    return o;
}

const char* tlm_symbol_text(const SYMBOL_TAB* names, uint32_t symbol)
{
    // Symbol 0, a number past the pool or a missing table gives empty text instead of an access
    // outside the pool.
    if (names == nullptr || symbol == 0 || symbol > names->pool_size())
        return "";
    return names->text(symbol);
}

const char* tlm_domain_name(int32_t domain)
{
    // Resolved once, at the first call, as the keys are.
    static const MESSAGE_NAME boolean = msg::TLM0_d_boolean;
    static const MESSAGE_NAME integer = msg::TLM0_d_integer;
    static const MESSAGE_NAME real = msg::TLM0_d_real;
    static const MESSAGE_NAME symbol = msg::TLM0_d_symbol;
    switch (domain) {
    case DOMAIN_NONE:
    case DOMAIN_ERROR_SIGNED:
        tlm_assertion_failed("tlm_expr", 154, "incorrect_domain");
        return "ERREUR";
    case DOMAIN_BOOLEAN:
        return l0_display_text(boolean);
    case DOMAIN_INTEGER:
        return l0_display_text(integer);
    case DOMAIN_REAL:
        return l0_display_text(real);
    // Every domain without a case of its own, enumerated included, goes by the symbol name.
    default:
        return l0_display_text(symbol);
    }
}

// ---------------------------------------------------------- instructions

TLM_EXPR::TLM_EXPR(uint16_t op, const TLM_OPERAND* first, const TLM_OPERAND* second) : opcode(op)
{
    if (first != nullptr)
        op1 = *first;
    if (second != nullptr)
        op2 = *second;
}

bool TLM_EXPR::is_access() const
{
    return opcode == OPC_BOOLEAN_ACCESS || opcode == OPC_INTEGER_ACCESS || opcode == OPC_REAL_ACCESS ||
           opcode == OPC_SYMBOL_ACCESS;
}

// Relies on the order of the opcodes: those numbered below OPC_RAND are foldable, so the place
// given to a new opcode decides its answer here.
bool TLM_EXPR::is_foldable() const { return static_cast<int>(opcode) < OPC_RAND; }

bool TLM_EXPR::is_conversion() const
{
    return opcode == OPC_BOOL_INTO_INTEGER || opcode == OPC_BOOL_INTO_REAL || opcode == OPC_INTEGER_INTO_REAL;
}

// Guides node_pieces: false means that the operator is set off by spaces rather than by
// parentheses of its own.
bool TLM_EXPR::takes_parentheses() const
{
    switch (opcode) {
    case OPC_BOOLEAN_NOT:
    case OPC_AT_LEAST:
    case OPC_BOOL_SEPARATION:
    case OPC_INTEGER_SEPARATION:
    case OPC_REAL_SEPARATION:
    case OPC_SYMBOL_SEPARATION:
    case OPC_GEN_NOT:
    case OPC_GEN_AT_LEAST:
    case OPC_GEN_SEPARATION:
        return false;
    default:
        return true;
    }
}

// An opcode with more than two operands still stores only op1 and op2. The slot count is not
// written to the file; the readers derive it from the opcode, so writer and readers must agree on
// it.
unsigned TLM_EXPR::slots() const
{
    int32_t count = operand_count();
    return count > 2 ? 2u : static_cast<unsigned>(count);
}

// Two bytes of opcode plus nine per slot (a kind byte and two 4-byte words): 2, 11 or 20. An
// unknown opcode counts as its two bytes alone, and read_operands then refuses it.
unsigned TLM_EXPR::file_size(uint16_t opcode)
{
    if (opcode >= TLM_OPCODE_COUNT)
        return 2;
    int32_t count = tlm_opcode_operand_count(opcode);
    return 2 + 9 * (count > 2 ? 2u : static_cast<unsigned>(count));
}

void TLM_EXPR::write(BINFILE& out) const
{
    // Low byte first: opcode 0x0102 goes out as 02 01.
    const unsigned char code[2] = {static_cast<unsigned char>(opcode & 0xFF),
                                   static_cast<unsigned char>(opcode >> 8)};
    out.write_bytes(code, 2);
    const TLM_OPERAND* ops[2] = {&op1, &op2};
    for (unsigned k = 0; k < slots(); ++k) {
        out.write_uchar(ops[k]->kind);
        out.write_u32(ops[k]->words[0]);
        out.write_u32(ops[k]->words[1]);
    }
}

bool TLM_EXPR::read(BINFILE& in)
{
    *this = TLM_EXPR();
    unsigned char code[2];
    if (!in.read_bytes(code, 2))
        return false;
    return read_operands(in, static_cast<uint16_t>(code[0] | (code[1] << 8)));
}

// Second half of read, for a caller that has already taken the opcode, as the table reader does to
// check the size first. On failure the instruction is left as freshly constructed.
bool TLM_EXPR::read_operands(BINFILE& in, uint16_t op)
{
    *this = TLM_EXPR();
    if (op >= TLM_OPCODE_COUNT)
        return false;
    // Decoding goes into a local, so a short read leaves no half-filled operand in the object.
    TLM_EXPR e(op);
    TLM_OPERAND* ops[2] = {&e.op1, &e.op2};
    const unsigned k = e.slots();
    for (unsigned i = 0; i < k; ++i) {
        unsigned char kind = 0;
        in.read_uchar(kind).read_u32(ops[i]->words[0]).read_u32(ops[i]->words[1]);
        ops[i]->kind = kind;
    }
    // One test after the loop covers all the operand reads above.
    if (!in.ok())
        return false;
    // A slot the opcode does not use is absent from the file. The first such operand is marked
    // OPERAND_NONE, for which print_operand writes nothing.
    if (k == 0)
        e.op1.kind = OPERAND_NONE;
    if (k == 1)
        e.op2.kind = OPERAND_NONE;
    *this = e;
    return true;
}

namespace {

// Getting fewer than n bytes sets the stream's fail state and so gives false.
bool read_raw(std::istream& in, unsigned char* bytes, std::streamsize n)
{
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes), n));
}

bool read_word(std::istream& in, uint32_t& value)
{
    unsigned char b[4];
    if (!read_raw(in, b, 4))
        return false;
    // Little-endian whatever the host: bytes 01 02 00 00 give 1 + 2 * 256 = 513. Widening before
    // the shift keeps the top byte out of signed overflow.
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
}

} // namespace

// Reads the same byte form as the BINFILE version, but tests each read at once.
bool TLM_EXPR::read(std::istream& in)
{
    *this = TLM_EXPR();
    unsigned char code[2];
    if (!read_raw(in, code, 2))
        return false;
    const uint16_t op = static_cast<uint16_t>(code[0] | (code[1] << 8));
    if (op >= TLM_OPCODE_COUNT)
        return false;
    TLM_EXPR e(op);
    TLM_OPERAND* ops[2] = {&e.op1, &e.op2};
    const unsigned k = e.slots();
    for (unsigned i = 0; i < k; ++i) {
        unsigned char kind = 0;
        if (!read_raw(in, &kind, 1) || !read_word(in, ops[i]->words[0]) || !read_word(in, ops[i]->words[1]))
            return false;
        ops[i]->kind = kind;
    }
    if (k == 0)
        e.op1.kind = OPERAND_NONE;
    if (k == 1)
        e.op2.kind = OPERAND_NONE;
    *this = e;
    return true;
}

// ------------------------------------------------------------------ table

TLM_EXPR_TAB::TLM_EXPR_TAB(const SYMBOL_TAB* names, uint32_t capacity) : BASE_EXPR_TAB(names)
{
    instructions_.reserve(capacity);
}

// Returns the 1-based number of the new instruction: the first in an empty table is 1, which
// leaves 0 free for no expression.
uint32_t TLM_EXPR_TAB::add(const TLM_EXPR& instruction)
{
    instructions_.push_back(instruction);
    return count();
}

void TLM_EXPR_TAB::write(BINFILE& out) const
{
    out.write_u32(count());
    for (const TLM_EXPR& e : instructions_)
        e.write(out);
}

// limit is the number of bytes that may still be read. It is lowered as they are consumed, so on
// success it tells the caller what is left. On failure the table is empty.
bool TLM_EXPR_TAB::read(BINFILE& in, uint64_t& limit)
{
    instructions_.clear();
    uint32_t n = 0;
    if (limit < 4 || !in.read_u32(n).ok())
        return false;
    limit -= 4;
    // Every instruction takes at least two bytes.
    if (n > limit / 2)
        return false;
    // The count was bounded first, so the data limits the allocation: with 150 bytes left, n = 100
    // is refused because at most 75 instructions fit.
    instructions_.resize(n);
    for (TLM_EXPR& e : instructions_) {
        // The size of an instruction depends on its opcode: check it against
        // what is left before reading the operands.
        unsigned char code[2];
        if (limit < 2 || !in.read_bytes(code, 2)) {
            instructions_.clear();
            return false;
        }
        const uint16_t op = static_cast<uint16_t>(code[0] | (code[1] << 8));
        const unsigned size = TLM_EXPR::file_size(op);
        // size includes the two opcode bytes already read, so it is compared before they are taken
        // off limit: a two-operand instruction needs 20 bytes and is refused with 19 left.
        if (size > limit || !e.read_operands(in, op)) {
            instructions_.clear();
            return false;
        }
        limit -= size;
    }
    return true;
}

bool TLM_EXPR_TAB::read(std::istream& in)
{
    instructions_.clear();
    uint32_t n = 0;
    if (!read_word(in, n))
        return false;
    // Where the stream tells its size, a count that its bytes cannot hold
    // (two at least per instruction) is refused before anything is read.
    const std::istream::pos_type at = in.tellg();
    // A position of -1 means that the stream cannot tell its place; the check is then skipped and
    // the loop stops at the first failed read.
    if (at != std::istream::pos_type(-1)) {
        if (in.seekg(0, std::ios::end)) {
            const std::istream::pos_type end = in.tellg();
            // The position is restored first, since the instructions are read from there. The
            // product is formed in 64 bits: n = 2147483649 gives 4294967298, where 32 bits would
            // wrap to 2.
            if (!in.seekg(at) || end == std::istream::pos_type(-1) ||
                static_cast<uint64_t>(n) * 2 > static_cast<uint64_t>(end - at))
                return false;
            instructions_.reserve(n);
        } else {
            // The failed seek left the fail state set, and every later read would fail with it.
            in.clear(); // a stream without an end: read as it comes
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        TLM_EXPR e;
        if (!e.read(in)) {
            instructions_.clear();
            return false;
        }
        instructions_.push_back(e);
    }
    return true;
}

// This table knows no object or attribute names. Both come back as 0, which tlm_symbol_text turns
// into empty text.
std::pair<uint32_t, uint32_t> TLM_EXPR_TAB::attribute_names(uint32_t, uint32_t) const { return {0, 0}; }

// A number outside 1..count(), 0 included, prints nothing.
void TLM_EXPR_TAB::print_expression(std::ostream& out, uint32_t expression, bool top) const
{
    if (expression >= 1 && expression <= count())
        print_instruction(out, at(expression), top);
}

// ---------------------------------------------------------------- text

std::pair<uint32_t, uint32_t> BASE_EXPR_TAB::place_names(const TLM_OPERAND& operand) const
{
    // The second word packs both numbers, object in the low 16 bits and attribute in the high 16:
    // 0x00030002 is object 2, attribute 3.
    return attribute_names(operand.second() & 0xFFFFu, operand.second() >> 16);
}

void BASE_EXPR_TAB::print_operand(const TLM_OPERAND& operand, std::ostream& out, int32_t domain) const
{
    auto print_pair = [&](uint32_t object_name, uint32_t attribute_name) {
        out << tlm_symbol_text(names(), attribute_name) << '(' << tlm_symbol_text(names(), object_name)
            << ')';
    };
    switch (operand.kind) {
    case OPERAND_CONSTANT:
        operand.print(out, domain, names());
        break;
    case OPERAND_ATTRIBUTE: {
        auto [object_name, attribute_name] = attribute_names(operand.first(), operand.second());
        print_pair(object_name, attribute_name);
        break;
    }
    case OPERAND_EXPRESSION:
    case OPERAND_INSTRUCTION:
        // Printed as nested, so that an infix operation keeps the parentheses that show its
        // grouping.
        print_expression(out, operand.first(), false);
        break;
    case OPERAND_PLACE: {
        auto [object_name, attribute_name] = place_names(operand);
        print_pair(object_name, attribute_name);
        break;
    }
    case OPERAND_NAMED:
        print_pair(operand.first(), operand.second());
        break;
    default:
        break;
    }
}

// Lays out one instruction as a row of literal texts and operand slots and returns their number,
// leaving the operands to the caller. The longest row, an at-least opcode with a prefix, has nine
// pieces, so the array must hold that many.
unsigned BASE_EXPR_TAB::node_pieces(uint16_t opcode, int32_t list_domain, bool top,
                                    PREFIX_OPERAND prefix_operand, NODE_PIECE* pieces)
{
    const TLM_EXPR shape(opcode);
    const char* prefix = shape.prefix_text();
    const char* infix = shape.infix_text();
    const int32_t domain = shape.operand_nature();
    unsigned n = 0;
    auto literal = [&](const char* t) { pieces[n++] = NODE_PIECE{t, 0, 0}; };
    auto operand = [&](unsigned slot, int32_t d) { pieces[n++] = NODE_PIECE{nullptr, slot, d}; };
    switch (shape.operand_count()) {
    case 0:
        literal(" ");
        literal(prefix ? prefix : "");
        literal(" ");
        break;
    case 1:
        if (prefix)
            literal(prefix);
        // With a prefix the operand reads "prefix(x)" or "prefix x"; without one it is printed
        // alone, and the instruction leaves no trace in the text.
        if (prefix && (shape.takes_parentheses() || prefix_operand == PREFIX_OPERAND::ALWAYS_PARENTHESISED)) {
            literal("(");
            operand(1, domain);
            literal(")");
        } else {
            if (prefix)
                literal(" ");
            operand(1, domain);
        }
        break;
    case 2: {
        bool close = false;
        if (prefix)
            literal(prefix);
        // For an infix "+" without prefix this gives "a + b" at the top and "(a + b)" when nested.
        // With a prefix the parentheses stay even at the top, as they enclose its arguments.
        if (shape.takes_parentheses() && (!top || prefix)) {
            literal("(");
            close = true;
        } else if (!(top && !prefix)) {
            // Reached only by opcodes that take no parentheses, when nested or prefixed; the space
            // parts the operand from the text before it.
            literal(" ");
        }
        operand(1, domain);
        literal(" ");
        literal(infix ? infix : "");
        literal(" ");
        const bool listed = opcode == OPC_AT_LEAST || opcode == OPC_GEN_AT_LEAST;
        if (listed)
            literal("(");
        operand(2, domain);
        if (listed)
            literal(")");
        if (close)
            literal(")");
        break;
    }
    // More than two operands: "x infix(y)", wrapped in parentheses when nested. Slot 2 is printed
    // in list_domain, which may differ from the domain of slot 1.
    default:
        if (!top)
            literal("(");
        operand(1, domain);
        literal(" ");
        literal(infix ? infix : "");
        literal("(");
        operand(2, list_domain);
        literal(")");
        if (!top)
            literal(")");
        break;
    }
    return n;
}

// Supplies print_tree with two callbacks: one lays out a node, the other either hands back a child
// instruction with true or settles the operand itself and returns false.
void TLM_EXPR_TAB::print_instruction(std::ostream& out, const TLM_EXPR& instruction, bool top) const
{
    print_tree(
        out, &instruction, top,
        [](const TLM_EXPR* e, bool at_top, NODE_PIECE* pieces) {
            // The result nature of the instruction serves as the domain of slot 2 when there are
            // more than two operands.
            return node_pieces(e->opcode, e->result_nature(), at_top, PREFIX_OPERAND::AS_TAKEN, pieces);
        },
        [&](const TLM_EXPR* e, unsigned slot, int32_t domain, const TLM_EXPR*& child) {
            const TLM_OPERAND& op = slot == 1 ? e->op1 : e->op2;
            if (op.kind == OPERAND_EXPRESSION || op.kind == OPERAND_INSTRUCTION) {
                // A sub-expression: the instruction of that number, when there is one.
                if (op.first() < 1 || op.first() > count())
                    return false;
                child = &at(op.first());
                return true;
            }
            // Only operands that are not sub-expressions get here, so print_operand does not
            // recurse.
            print_operand(op, out, domain);
            return false;
        });
}
