// Parse-time expressions of level 0.
//
// While a level-0 text is read, every expression is a tree of nodes in
// PARSE_EXPR_TAB, with the generic opcodes (84 to 138) of the operator table
// and with names not yet resolved.  Verification then types each expression
// (resolving names to attributes of the parse context's objects, choosing the
// typed opcode of the operands' domains and inserting conversion nodes),
// folds constant sub-expressions by the fold level, and compiles the tree
// into TLM_EXPR instructions of PARSE_TLM_EXPR_TAB.
//
// A node's nature is its result domain: 0 while not typed, DOMAIN_ERROR_SIGNED
// after a typing error (a failed node is typed again, and reports again, at
// each request).
// Nodes live in blocks and never move, so operands may be updated in place
// while the table grows.  Typing is in parse_typing.cpp; building, name
// resolution, folding, compilation, printing and copying in parse_expr.cpp.
#pragma once

#include <cstdint>
#include <ostream>
#include <unordered_map>
#include <utility>

#include "level0/engine/tlm_expr.h"
#include "level0/parse/parse_records.h"
#include "utils/bloctab.h"

class SYMBOL_TAB;

// An operand of a node (24 bytes): absent (OPERAND_UNSET), a constant, an
// expression (a node number) or a name (object symbol or 0, attribute symbol).
struct PARSE_OPERAND {
    uint8_t kind = 0;
    union {
        uint8_t boolean;
        int32_t integer;
        double real;
        uint32_t symbol;
        uint32_t words[2];
    };
    uint32_t line = 0;
    int32_t domain = 0; // a constant's domain; for the others 0 until typed, the error code after an error

    PARSE_OPERAND() : real(0.0) {}
    // An expression operand to node n, domain 0.
    static PARSE_OPERAND expression(uint32_t node, uint32_t line);
    uint32_t node() const { return words[0]; }
    uint32_t object_name() const { return words[0]; }
    uint32_t attribute_name() const { return words[1]; }
    bool is_absent() const { return kind == OPERAND_UNSET; }
};
static_assert(sizeof(PARSE_OPERAND) == 24, "an operand is 24 bytes");

// Constant and name operands for the grammar.  A line of 0 is replaced by
// the scanner's current line.
PARSE_OPERAND make_boolean_constant(bool value, uint32_t line);
PARSE_OPERAND make_integer_constant(int32_t value, uint32_t line);
PARSE_OPERAND make_real_constant(double value, uint32_t line);
PARSE_OPERAND make_symbol_constant(uint32_t symbol, uint32_t line);
PARSE_OPERAND make_name(uint32_t object, uint32_t attribute, uint32_t line);

// What folding answers for an expression that does not fold (and the domain
// of a name that is no constant): the error code, so that no test of a known
// domain takes it.
constexpr int32_t NOT_FOLDED = DOMAIN_ERROR_SIGNED;

// One node.
struct PARSE_EXPR {
    uint16_t opcode = 0;
    int32_t nature = 0;
    PARSE_OPERAND op1;
    PARSE_OPERAND op2;
    uint32_t line = 0;

    // Rewrites the node as the access of a constant (opcode by its domain).
    void replace_by_constant(const PARSE_OPERAND& constant);
};

// The common nature of two operand natures: the error code when one is the
// error code; 0 when one is 0 or symbolic; else the larger.
int32_t tlm_common_nature(int32_t d1, int32_t d2);
// The opcode converting a value of domain `from` into domain `to`.
uint16_t tlm_conversion_opcode(int32_t from, int32_t to);

// The compiled instructions of a parse context.
class PARSE_TLM_EXPR_TAB : public TLM_EXPR_TAB {
public:
    PARSE_TLM_EXPR_TAB(const SYMBOL_TAB* names, const DYNTAB<PARSE_OBJECT>* objects);

    // {object name, attribute name} of attribute m of object n; {0, 0} out of range.
    std::pair<uint32_t, uint32_t> attribute_names(uint32_t object, uint32_t attribute) const override;
    // Keeps the first n instructions.
    void truncate(uint32_t n);

private:
    const DYNTAB<PARSE_OBJECT>* objects_;
};

class PARSE_EXPR_TAB : public BLOCTAB<PARSE_EXPR>, public BASE_EXPR_TAB {
public:
    PARSE_EXPR_TAB(SYMBOL_TAB* symbols, DYNTAB<PARSE_OBJECT>* objects, uint32_t block_size,
                   uint8_t fold_level);
    PARSE_EXPR_TAB(const PARSE_EXPR_TAB&) = delete;
    PARSE_EXPR_TAB& operator=(const PARSE_EXPR_TAB&) = delete;
    ~PARSE_EXPR_TAB() override;

    // ---- building (the grammar)
    // Appends a node of the opcode (nature: the opcode's result nature) and
    // returns an expression operand to it.
    PARSE_OPERAND make_operator(uint16_t opcode, const PARSE_OPERAND& first, const PARSE_OPERAND& second,
                                uint32_t line);
    PARSE_OPERAND make_operator(uint16_t opcode, const PARSE_OPERAND& first, uint32_t line);
    // Expression number of an operand: its node, or a new OPC_GEN_EMPTY node
    // holding it.
    uint32_t store(const PARSE_OPERAND& operand);
    uint32_t add_node(const PARSE_EXPR& node);
    // Number of the first object of that name in the object table; 0 when none.
    uint32_t find_object(uint32_t name) const;
    // The object of that name becomes the GLOBAL object; false when none.
    bool set_global_object(uint32_t name);
    uint32_t global_object() const { return global_object_; }

    PARSE_EXPR& node(uint32_t n) const { return *element(n); }
    uint32_t nb_nodes() const { return nb_cur(); }

    // ---- checking and compiling (verification)
    // Types expression n in the context of the object; true when it typed.
    bool check(uint32_t n, const PARSE_OBJECT* object);
    // True when the typed expression fits the domain (a narrower numeric
    // expression is converted in place, keeping its number).
    bool convert_to_domain(uint32_t n, int32_t domain);
    // check, convert_to_domain, then with `compile` fold and compile the
    // expression and put its top instruction's number into the slot.
    // Reports VER_bad_expr_domain when only the domain does not fit.
    bool verify_expression(uint32_t& slot, const PARSE_OBJECT* object, int32_t domain, bool compile);
    // Compiles node n (children first) into the target; its top instruction.
    uint32_t compile(TLM_EXPR_TAB& target, uint32_t n);
    // Number of a deep copy of node n.
    uint32_t duplicate(uint32_t n);
    // {object number, attribute number} of a name, 0 where not found.
    std::pair<uint32_t, uint32_t> attribute_numbers(uint32_t object_name, uint32_t attribute_name) const;
    // The constant value of a named constant or law parameter, or an operand
    // of domain NOT_FOLDED.
    PARSE_OPERAND named_constant(uint32_t object_name, uint32_t attribute_name);
    // false: records the node and instruction counts; true: truncates both
    // tables back to them.
    void set_mark(bool rollback);
    // Removes every node and instruction.
    void clear();

    // ---- typing
    // The nature of node n, typing it when not yet known.
    int32_t nature(uint32_t n);
    // The nature of an operand, stored as its domain.
    int32_t operand_nature(PARSE_OPERAND& operand);
    // Resolves a name in the context object (constants and law parameters
    // only when allowed); on success the name's object symbol becomes its
    // object's name.  Reports and gives null when it is not found.
    TLM0_PARSE_ITEM* resolve_variable(PARSE_OPERAND& name, const PARSE_OBJECT* context,
                                      bool constants_allowed, uint32_t line);
    void convert_operand(PARSE_OPERAND& operand, int32_t domain);
    void convert_list(PARSE_OPERAND& operand, int32_t domain);
    uint32_t list_length(const PARSE_OPERAND& operand) const;
    // Element `counter` (from 1) of a list; the last one when the counter is
    // below 1 or beyond the list; null after an element of an unknown kind.
    PARSE_OPERAND* list_element(PARSE_OPERAND& operand, int64_t counter);

    // ---- folding
    // Folds node n by the fold level: its nature when it became (or is) a
    // constant access, NOT_FOLDED otherwise.
    int32_t fold(uint32_t n);
    int32_t fold_operand(PARSE_OPERAND& operand);

    // ---- the expression-table slots
    std::pair<uint32_t, uint32_t> attribute_names(uint32_t object, uint32_t attribute) const override;
    void print_instruction(std::ostream& out, const TLM_EXPR& instruction, bool top) const override;
    void print_expression(std::ostream& out, uint32_t n, bool top) const override;
    virtual TLM_OPERAND compile_operand(TLM_EXPR_TAB& target, const PARSE_OPERAND& operand);
    virtual PARSE_OPERAND duplicate_operand(const PARSE_OPERAND& operand);

    uint8_t fold_level() const { return fold_level_; }
    SYMBOL_TAB* symbols() const { return symbols_; }
    PARSE_TLM_EXPR_TAB& instructions() { return instructions_; }
    const PARSE_TLM_EXPR_TAB& instructions() const { return instructions_; }
    const PARSE_OBJECT* current_object() const { return current_object_; }
    int32_t current_operator() const { return current_operator_; }

private:
    const PARSE_OBJECT* object(uint32_t n) const;
    // The folding of an operand that needs no walk (true, with its domain),
    // or the node to fold for it (false).
    bool fold_leaf(PARSE_OPERAND& operand, int32_t& domain, uint32_t& child);
    // The operand after its node folded as `folded`: the constant, or NOT_FOLDED.
    int32_t take_folded(PARSE_OPERAND& operand, int32_t folded);
    int32_t fold_value(PARSE_EXPR& e);

    // Typing by kind of generic opcode (parse_typing.cpp), from the natures
    // of the operands that the kind reads.
    int32_t type_node(PARSE_EXPR& e, int32_t d1, int32_t d2);
    int32_t type_access(PARSE_EXPR& e, int32_t d);
    int32_t type_unary(PARSE_EXPR& e, const int16_t* candidates, int32_t n);
    int32_t type_binary(PARSE_EXPR& e, const int16_t* candidates, int32_t d1, int32_t d2);
    int32_t type_separation(PARSE_EXPR& e, int32_t d1, int32_t d2);
    int32_t type_at_least(PARSE_EXPR& e, int32_t d1, int32_t d2);
    int32_t type_select(PARSE_EXPR& e, int32_t d1, int32_t d2);
    int32_t type_min_max(PARSE_EXPR& e, int32_t n);
    int32_t type_rounding(PARSE_EXPR& e, uint16_t typed, int32_t n);
    int32_t type_special(PARSE_EXPR& e, uint16_t typed);
    int32_t type_law(PARSE_EXPR& e, int32_t n);
    int32_t set_typed(PARSE_EXPR& e, uint16_t typed);

    SYMBOL_TAB* symbols_;
    uint8_t fold_level_;
    DYNTAB<PARSE_OBJECT>* objects_;
    const PARSE_OBJECT* current_object_ = nullptr;
    uint32_t global_object_ = 0;
    // Object numbers by name, for the objects indexed so far (names are
    // looked up once per name operand: a linear search would make a study of
    // many objects quadratic).
    mutable std::unordered_map<uint32_t, uint32_t> object_numbers_;
    mutable uint32_t indexed_objects_ = 0;
    int32_t current_operator_ = -1;
    PARSE_TLM_EXPR_TAB instructions_;
    uint32_t mark_nodes_ = 0;
    uint32_t mark_instructions_ = 0;
};
