// Attribute values of a level-0 runtime model and their storage places.
//
// Every attribute receives once a fixed storage place in one contiguous value
// block, from its domain and two flags.  The block is split into a shared part
// (constants, area 0) that all copies point to and an own part (re-initialised
// variables, area 1, then other variables, area 2) that every copy duplicates.
// A place is a byte offset into the block, or for a boolean a bit place: the
// byte offset of its 32-bit word times 32 plus the bit index.  Within a word,
// bit index b is the mask 1 << ((32 - b) mod 32).
//
// The evaluation of compiled expressions over the values is declared here (it
// is an operation of the values, so that simulation states can override the
// history-dependent operators) and defined in eval_expr.cpp.
#pragma once

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "level0/engine/tlm_expr.h"

class BINFILE;
class EVAL_EXPR_TAB;
struct TLM_EQUATION_TABLES;

// Initialisation states of an attribute.
// Deepest chain of attributes whose initial values wait on each other, and
// the stack that such a chain may take (each link evaluates an expression of
// its own); a deeper chain is reported as an initialisation loop.
constexpr uint32_t MAX_INIT_DEPTH = 5000;
constexpr uintptr_t MAX_INIT_STACK = 4u << 20;

enum : uint8_t {
    INIT_NOT_DONE = 0,
    INIT_RUNNING = 1,
    INIT_DONE = 2,
    INIT_FAILED = 255,
};

// An attribute of the runtime model.
struct TLM_ATTRIBUTE {
    uint8_t watch = 0; // a change raises the values' modified flag
    uint32_t name = 0;
    uint32_t owner = 0; // name of the owning object
    uint32_t label = 0;
    int32_t domain = 0;
    ATTRIBUTE_KIND kind{};
    uint32_t initial = 0;         // initial-value expression, 0 when none
    std::vector<uint32_t> values; // symbols of an enumerated domain
    uint8_t reinitialised = 0;
    uint8_t variable = 0;
    uint8_t registered = 1;
    uint8_t init_state = INIT_NOT_DONE;
    uint32_t place = 0;

    // The file entry: name, label, initial expression, flag byte, and the value
    // list when the domain is 5.  read is bounded by `limit` bytes (decremented);
    // false on a short or damaged entry.
    bool read(BINFILE& in, uint64_t& limit);
    void write(BINFILE& out) const;
    uint8_t flags() const;
};

class TLM_ATTRIBUTE_TAB : public std::vector<TLM_ATTRIBUTE> {
public:
    bool read(BINFILE& in, uint64_t& limit);
    void write(BINFILE& out) const;
    // 1-based number of the first attribute with that name; 0 when none.
    uint32_t find(uint32_t name) const;
};

struct TLM_INTERFACE {
    std::vector<uint32_t> objects;
    uint32_t name = 0;
};

struct TLM_OBJECT {
    uint32_t type = 0;
    uint32_t name = 0;
    uint32_t description = 0;
    TLM_ATTRIBUTE_TAB attributes;
    std::vector<TLM_INTERFACE> interfaces;
};

// Counts, offsets or sizes of the four value classes of an area.
enum : unsigned { CLASS_BOOLEAN = 0, CLASS_INTEGER = 1, CLASS_REAL = 2, CLASS_SYMBOL = 3 };
struct VALUE_COUNTERS {
    uint32_t c[4] = {0, 0, 0, 0};
};

struct VALUE_AREA {
    uint32_t offset[4] = {0, 0, 0, 0};
    uint32_t count[4] = {0, 0, 0, 0};
    uint32_t size[4] = {0, 0, 0, 0};
};

// The class of a domain: 1 boolean, 2 integer, 3 real, 4 and above symbol; -1 for 0.
int value_class(int32_t domain);

class ATTR_VALUES {
public:
    ATTR_VALUES() = default;
    // Shares the shared block; copies the own part into a new own block.
    ATTR_VALUES(const ATTR_VALUES& other);
    ATTR_VALUES& operator=(const ATTR_VALUES& other);
    // Becomes what the copy constructor makes of `other`, keeping its own
    // block when the sizes agree.
    void copy_over(const ATTR_VALUES& other);
    virtual ~ATTR_VALUES();
    // Frees the block and returns to the state of a fresh object.
    void reset();

    // History-dependent operators and unknown operand kinds (assert, neutral value).
    virtual bool unknown_boolean(const TLM_OPERAND& operand);
    virtual int32_t unknown_integer(const TLM_OPERAND& operand);
    virtual double unknown_real(const TLM_OPERAND& operand);
    virtual uint32_t unknown_symbol(const TLM_OPERAND& operand);
    virtual bool foreign_boolean(const TLM_EXPR& instruction);
    virtual int32_t foreign_integer(const TLM_EXPR& instruction);
    virtual double foreign_real(const TLM_EXPR& instruction);
    virtual uint32_t foreign_symbol(const TLM_EXPR& instruction);

    // Lays out every attribute of the table's objects and allocates the block.
    void layout(EVAL_EXPR_TAB* expressions, TLM_EQUATION_TABLES* systems);
    void assign_place(TLM_ATTRIBUTE& attribute, VALUE_COUNTERS counters[3]);

    bool get_bit(uint32_t place) const;
    void set_bit(uint32_t place, bool value);
    uint32_t get_word(uint32_t place) const;
    void set_word(uint32_t place, uint32_t value);
    double get_real(uint32_t place) const;
    void set_real(uint32_t place, double value);

    // Stores a value by the attribute's domain; its state becomes initialised.
    void set_value(TLM_ATTRIBUTE& attribute, const TLM_VALUE& value);
    // Copies the attribute's value from values of the same layout.
    void copy_value(const TLM_ATTRIBUTE& attribute, const ATTR_VALUES& other);
    // Copies the re-initialised head of the other's own part.
    void reset_reinitialised(const ATTR_VALUES& other);
    EVAL_EXPR_TAB* set_expressions(EVAL_EXPR_TAB* table);
    EVAL_EXPR_TAB* expressions() const { return expressions_; }
    bool take_modified();
    // Solves equation system n in these values.
    bool solve_system(uint32_t n);
    // Attributes whose value here differs from `other`.
    void modified_attributes(std::vector<TLM_ATTRIBUTE*>& list, bool registered_only, ATTR_VALUES& other);
    // Reports each difference from `before` (TLM_free_info) or TLM_no_modified_attr.
    void trace_modifications(ATTR_VALUES& before);

    // Value of an attribute, initialising it on first use.
    void attribute_value(TLM_VALUE& out, TLM_ATTRIBUTE& attribute);

    // Evaluation of compiled expressions (eval_expr.cpp).
    TLM_VALUE& value_of_expression(TLM_VALUE& out, uint32_t n);
    bool evaluate_checked(uint32_t n, TLM_VALUE& out);
    void eval_instruction(TLM_VALUE& out, const TLM_EXPR& instruction);
    bool eval_boolean(const TLM_EXPR& instruction);
    int32_t eval_integer(const TLM_EXPR& instruction);
    double eval_real(const TLM_EXPR& instruction);
    uint32_t eval_symbol(const TLM_EXPR& instruction);
    bool boolean_operand(const TLM_OPERAND& operand);
    int32_t integer_operand(const TLM_OPERAND& operand);
    double real_operand(const TLM_OPERAND& operand);
    uint32_t symbol_operand(const TLM_OPERAND& operand);
    uint32_t list_length(const TLM_OPERAND& operand);
    // Leaf number n of a list (0, negative or too large: the last); null when
    // the walk meets an operand of an unknown kind.
    const TLM_OPERAND* list_element(const TLM_OPERAND& operand, uint32_t n);

    uint32_t total_size() const { return total_size_; }
    uint32_t own_size() const { return own_size_; }
    uint32_t shared_size() const { return shared_size_; }
    uint32_t reinitialised_size() const { return reinit_size_; }
    const VALUE_AREA& area(unsigned n) const { return areas_[n]; }
    // The own part (variables), own_size() bytes.
    const uint8_t* own_part() const { return own_block_; }
    // True when both own parts hold the same bytes (values of one model).
    bool same_own_part(const ATTR_VALUES& other) const
    {
        return own_size_ == other.own_size_ &&
               (own_size_ == 0 || __builtin_memcmp(own_block_, other.own_block_, own_size_) == 0);
    }

private:
    // A copy of the other's layout and own part into `block` (a new block when null).
    void copy_from(const ATTR_VALUES& other, uint8_t* block = nullptr);
    void release();
    const uint8_t* address(uint32_t byte_offset, uint32_t size) const;
    uint8_t* address(uint32_t byte_offset, uint32_t size);
    bool is_list(const TLM_OPERAND& operand, const TLM_EXPR** instruction) const;
    const TLM_EXPR* referenced(const TLM_OPERAND& operand) const;
    TLM_ATTRIBUTE* operand_attribute(const TLM_OPERAND& operand) const;
    void walk_list(const TLM_OPERAND& operand, uint32_t& n, const TLM_OPERAND*& answer, bool& bad);
    // The value of the instruction evaluated for a kind of value (boolean,
    // integer, real, symbol, in the order of eval_expr.cpp), only that field
    // set; the walk takes no native stack per level of the expression.
    TLM_VALUE evaluate(const TLM_EXPR& instruction, uint8_t kind);
    // The operand read in the kind: true with its value when it has one at
    // once, false with the instruction to evaluate for it and in which kind.
    bool operand_value(const TLM_OPERAND& operand, uint8_t kind, TLM_VALUE& out, const TLM_EXPR*& next,
                       uint8_t& next_kind);
    TLM_VALUE operand_in(const TLM_OPERAND& operand, uint8_t kind);
    TLM_VALUE foreign_value(const TLM_EXPR& instruction, uint8_t kind);
    void collect_leaves(const TLM_OPERAND& operand, std::vector<const TLM_OPERAND*>& leaves, bool& bad);
    double draw_law(const TLM_EXPR& instruction);

    VALUE_AREA areas_[3];
    uint32_t total_size_ = 0;
    uint32_t own_size_ = 0;
    uint32_t shared_size_ = 0;
    uint32_t reinit_size_ = 0;
    uint8_t* shared_block_ = nullptr;
    uint8_t* own_block_ = nullptr;
    EVAL_EXPR_TAB* expressions_ = nullptr;
    bool modified_ = false;
    TLM_EQUATION_TABLES* systems_ = nullptr;
    uint32_t init_depth_ = 0;       // nested initialisations under way
    uintptr_t init_stack_base_ = 0; // frame of the outermost one
};
