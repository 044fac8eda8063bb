// Values, compiled instructions and expression tables of level 0.
//
// A TLM_VALUE is a tagged 16-byte value whose holder knows the domain.  A
// compiled instruction (TLM_EXPR) applies one opcode of the operator table to
// at most two operand descriptors (TLM_OPERAND, the same layout as a value); an
// expression is named by the 1-based number of its top instruction in its
// table, 0 meaning none.  This module also holds the level-0 text layout that
// every expression table prints through (compiled instructions here, parse-time
// nodes in parse_expr.cpp), and reads and writes instructions in the binary
// form of the compiled rules file.
#pragma once

#include <cassert>
#include <cstdint>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "level0/engine/tlm_opcode.h"
#include "level0/engine/vocabulary.h"

class BINFILE;
class SYMBOL_TAB;

// Operand kinds.
enum : uint8_t {
    OPERAND_UNSET = 0,
    OPERAND_CONSTANT = 1,
    OPERAND_ATTRIBUTE = 2,   // object number, attribute number
    OPERAND_EXPRESSION = 3,  // instruction number of the same table
    OPERAND_INSTRUCTION = 4, // instruction number, resolved for evaluation; never in a file
    OPERAND_PLACE = 5,       // storage place, (attribute << 16) | object
    OPERAND_NAMED = 6,       // object name symbol, attribute name symbol
    OPERAND_NONE = 7,        // no operand
};

// A tagged value: a kind byte and an 8-byte payload read by the holder's domain.
struct TLM_VALUE {
    uint8_t kind = 0;
    union {
        uint8_t boolean;
        int32_t integer;
        double real;
        uint32_t symbol;
        uint32_t words[2];
    };

    TLM_VALUE() : real(0.0) {}
    static TLM_VALUE of_boolean(bool b);
    static TLM_VALUE of_integer(int32_t i);
    static TLM_VALUE of_real(double r);
    static TLM_VALUE of_symbol(uint32_t s);

    // True when the two values differ in the domain (a NaN differs from itself;
    // 0.0 and -0.0 do not differ).  Domain 0 asserts and gives false.
    bool differs(const TLM_VALUE& other, int32_t domain) const;
    // Writes the value (symbols as 'name' from the name table) and flushes.
    void print(std::ostream& out, int32_t domain, const SYMBOL_TAB* names) const;
};
static_assert(sizeof(TLM_VALUE) == 16, "a value is 16 bytes");

// An operand descriptor: the layout of a value; for the reference kinds the
// payload is two 32-bit words.
struct TLM_OPERAND : TLM_VALUE {
    uint32_t first() const { return words[0]; }
    uint32_t second() const { return words[1]; }
    static TLM_OPERAND constant(const TLM_VALUE& v);
    static TLM_OPERAND make(uint8_t kind, uint32_t first, uint32_t second = 0);
};
static_assert(sizeof(TLM_OPERAND) == 16, "an operand is 16 bytes");

// Text of a symbol of a name table: "" for 0, for a missing table, and for a
// number past the table's pool (a symbolic value computed at run time is not
// always a symbol).
const char* tlm_symbol_text(const SYMBOL_TAB* names, uint32_t symbol);

// Display name of a domain ("ERREUR" with an assertion for 0 and the error code).
const char* tlm_domain_name(int32_t domain);

// One compiled instruction.
struct TLM_EXPR {
    uint16_t opcode = 0;
    TLM_OPERAND op1;
    TLM_OPERAND op2;

    TLM_EXPR() = default;
    // Copies each given operand; an absent one stays all zero.
    explicit TLM_EXPR(uint16_t opcode, const TLM_OPERAND* first = nullptr,
                      const TLM_OPERAND* second = nullptr);

    bool is_access() const;
    bool is_foldable() const;
    bool is_conversion() const;
    bool takes_parentheses() const;
    int32_t result_nature() const { return tlm_opcode_result_nature(opcode); }
    int32_t operand_nature() const { return tlm_opcode_operand_nature(opcode); }
    int32_t operand_count() const { return tlm_opcode_operand_count(opcode); }
    const char* prefix_text() const { return tlm_opcode_prefix_text(opcode); }
    const char* infix_text() const { return tlm_opcode_infix_text(opcode); }
    // Operand slots in use: min(operand count, 2).
    unsigned slots() const;

    // 2 bytes of opcode, then 9 bytes per slot {kind, first word, second word}.
    void write(BINFILE& out) const;
    // The inverse.  False (instruction left zero) on a short read or an opcode
    // outside the table; unused slots get kind OPERAND_NONE.
    bool read(BINFILE& in);
    // The same from a plain stream holding that form (words little-endian).
    bool read(std::istream& in);
    // read(BINFILE&) once the two bytes of the opcode have been read.
    bool read_operands(BINFILE& in, uint16_t opcode);
    // Bytes of the file form of an instruction with this opcode.
    static unsigned file_size(uint16_t opcode);
};
static_assert(sizeof(TLM_EXPR) == 40, "an instruction is 40 bytes");

// The abstract base of every expression table.
class BASE_EXPR_TAB {
public:
    explicit BASE_EXPR_TAB(const SYMBOL_TAB* names) : names_(names) {}
    BASE_EXPR_TAB(const BASE_EXPR_TAB&) = default;
    BASE_EXPR_TAB& operator=(const BASE_EXPR_TAB&) = default;
    virtual ~BASE_EXPR_TAB() = default;

    // {object name symbol, attribute name symbol} of an attribute operand.
    virtual std::pair<uint32_t, uint32_t> attribute_names(uint32_t object, uint32_t attribute) const = 0;
    virtual void print_instruction(std::ostream& out, const TLM_EXPR& instruction, bool top) const = 0;
    virtual void print_expression(std::ostream& out, uint32_t expression, bool top) const = 0;
    // {object name symbol, attribute name symbol} of a storage-place operand,
    // by the object and attribute numbers it keeps (the object's low 16 bits).
    virtual std::pair<uint32_t, uint32_t> place_names(const TLM_OPERAND& operand) const;
    // Prints one operand read in the given domain: a constant as a value, an
    // expression through print_expression, an attribute, a storage place or a
    // name as attribute(object).
    void print_operand(const TLM_OPERAND& operand, std::ostream& out, int32_t domain) const;

    const SYMBOL_TAB* names() const { return names_; }
    void set_names(const SYMBOL_TAB* names) { names_ = names; }

protected:
    // How a one-operand prefix operator that takes no parentheses (NON) is
    // written: as compiled text writes it ("NON a"), or with parentheses as
    // parse-time text writes every one-operand prefix operator ("NON(a)").
    enum class PREFIX_OPERAND { AS_TAKEN, ALWAYS_PARENTHESISED };
    // One piece of the text of a node: a text, or (text null) operand `slot`
    // (1 or 2) read in the domain.
    struct NODE_PIECE {
        const char* text;
        unsigned slot;
        int32_t domain;
    };
    static constexpr unsigned MAX_NODE_PIECES = 10;
    // The level-0 text of one node, the layout of every expression table:
    // the opcode applied to its operands, each printed in the domain the
    // opcode reads it in; the list of a call of more than two operands is
    // read in `list_domain`.  `top`: the node is not inside another one.
    // Fills `pieces` and returns their number.
    static unsigned node_pieces(uint16_t opcode, int32_t list_domain, bool top, PREFIX_OPERAND prefix_operand,
                                NODE_PIECE* pieces);
    // Prints the tree below `root` without native recursion.  `layout`(node,
    // top, pieces) gives the pieces of a node; `operand`(node, slot, domain,
    // child) prints an operand that is no node of the table and returns
    // false, or returns true with the node it designates in `child`.  The
    // stream is flushed after each node.
    template <class NODE, class LAYOUT, class OPERAND>
    static void print_tree(std::ostream& out, NODE root, bool top, LAYOUT&& layout, OPERAND&& operand)
    {
        struct FRAME {
            NODE node;
            unsigned next, count;
            NODE_PIECE pieces[MAX_NODE_PIECES];
        };
        std::vector<FRAME> stack;
        stack.emplace_back();
        stack.back().node = root;
        stack.back().next = 0;
        stack.back().count = layout(root, top, stack.back().pieces);
        while (!stack.empty()) {
            FRAME& f = stack.back();
            if (f.next == f.count) {
                out.flush();
                stack.pop_back();
                continue;
            }
            const NODE_PIECE piece = f.pieces[f.next++];
            if (piece.text != nullptr) {
                out << piece.text;
                continue;
            }
            NODE child{};
            if (operand(f.node, piece.slot, piece.domain, child)) {
                FRAME inner;
                inner.node = child;
                inner.next = 0;
                inner.count = layout(child, false, inner.pieces);
                stack.push_back(inner);
            }
        }
    }

private:
    const SYMBOL_TAB* names_;
};

// The concrete table: instructions addressed from 1.
class TLM_EXPR_TAB : public BASE_EXPR_TAB {
public:
    explicit TLM_EXPR_TAB(const SYMBOL_TAB* names, uint32_t capacity = 0);
    TLM_EXPR_TAB(const TLM_EXPR_TAB&) = default;
    TLM_EXPR_TAB& operator=(const TLM_EXPR_TAB&) = default;

    uint32_t count() const { return static_cast<uint32_t>(instructions_.size()); }
    // Instruction n, 1 <= n <= count().
    const TLM_EXPR& at(uint32_t n) const
    {
        assert(n >= 1 && n <= count());
        return instructions_[n - 1];
    }
    TLM_EXPR& at(uint32_t n)
    {
        assert(n >= 1 && n <= count());
        return instructions_[n - 1];
    }
    // Appends and returns the new instruction's number.
    uint32_t add(const TLM_EXPR& instruction);
    void clear() { instructions_.clear(); }
    // Drops the instructions past the first `kept` ones.
    void truncate(uint32_t kept)
    {
        if (kept < count())
            instructions_.resize(kept);
    }
    const std::vector<TLM_EXPR>& instructions() const { return instructions_; }

    // u32 count, then each instruction.
    void write(BINFILE& out) const;
    // u32 count, then that many instructions, never reading past `limit`
    // bytes; false on a damaged table (the table is then emptied).
    bool read(BINFILE& in, uint64_t& limit);
    // The same from a plain stream, never allocating more instructions than
    // it holds bytes for; false on a damaged table (the table is then emptied).
    bool read(std::istream& in);

    std::pair<uint32_t, uint32_t> attribute_names(uint32_t object, uint32_t attribute) const override;
    void print_instruction(std::ostream& out, const TLM_EXPR& instruction, bool top) const override;
    void print_expression(std::ostream& out, uint32_t expression, bool top) const override;

protected:
    std::vector<TLM_EXPR> instructions_;
};
