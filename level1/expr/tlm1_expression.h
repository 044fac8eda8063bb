// Level-1 expressions: the hash-consed node table of a knowledge base.
//
// A node is three 32-bit words {operator id, word 1, word 2}, and the three
// words are the whole key: building the same sub-expression twice gives the
// same node, so node identity is expression identity.  The operator id names
// one constant operator instance (operators/operator_classes.h); the operand
// words of operator nodes are node indexes of the same table, and those of
// literal and access nodes are literal words (an integer, the two halves of a
// double, a symbol).  A node carries no domain or state of its own: every
// question about it is an operation of its operator, reached through
// TLM1_EXPRESSION, a reference {table, index}.
//
// Hashed entries (state 1) are found by key; private literals (state 2),
// made for values computed at run time, are found by no lookup, so that
// several may hold the key of one hashed node.  Nodes never move: the
// storage grows by blocks, and an index stays valid until the table is
// truncated (drop_temporaries) or destroyed.  The first eight nodes of every
// table are the standard literals, recognised by identity.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "support/text/zstring.h"
#include "utils/bloctab.h"
#include "utils/htable.h"

class SYMBOL_TAB;
class TLM1_OPERATOR;
class TLM1_EXPRESSION_TAB;
class TLM1_ENVIRONNEMENT;
class TLM1_VERIF_ENVIRONNEMENT;
class TLM0_INST_ENVIRONNEMENT;
struct TLM1_LINEAR_TERM;

// The three words of a node: its hash key.
struct TLM1_EXPRESSION_KEY {
    uint32_t op = 0; // operator id, 0 = none
    uint32_t w1 = 0;
    uint32_t w2 = 0;

    bool operator==(const TLM1_EXPRESSION_KEY&) const = default;
};
static_assert(sizeof(TLM1_EXPRESSION_KEY) == 12, "a node is three words");

// The hash and equality of node keys: (w1 rotated left 16) ^ w2 ^ op; all three words.
uint32_t expression_hash(const TLM1_EXPRESSION_KEY* key);
bool expression_equal(const TLM1_EXPRESSION_KEY* stored, const TLM1_EXPRESSION_KEY* key);

// A node named by its table and 1-based index; index 0 (or no table) is no
// node, whose key reads as three zero words.  Two references designate the
// same node when they name the same table and index.
class TLM1_EXPRESSION {
public:
    constexpr TLM1_EXPRESSION() = default;
    constexpr TLM1_EXPRESSION(const TLM1_EXPRESSION_TAB* table, uint32_t index) : table_(table), index_(index)
    {
    }

    const TLM1_EXPRESSION_TAB* table() const { return table_; }
    uint32_t index() const { return index_; }
    // A node of its table (index between 1 and the entry count).
    bool exists() const;
    explicit operator bool() const { return exists(); }
    bool operator==(const TLM1_EXPRESSION& o) const { return table_ == o.table_ && index_ == o.index_; }

    // The node's words; three zero words for no node.
    const TLM1_EXPRESSION_KEY& key() const;
    // The node's operator: the instance of its id (the base behaviour for id 0).
    const TLM1_OPERATOR& op() const;
    // The operand nodes of operator nodes (no node when the word is 0).
    TLM1_EXPRESSION operand1() const { return {table_, key().w1}; }
    TLM1_EXPRESSION operand2() const { return {table_, key().w2}; }

    // The operator protocol reached through the node (operators/tlm1_operator.h).
    uint32_t domain(TLM1_ENVIRONNEMENT& env) const;
    uint32_t copy_into(uint32_t index, const TLM1_EXPRESSION_TAB& source, TLM1_EXPRESSION_TAB& target) const;
    uint32_t object_type(TLM1_ENVIRONNEMENT& env) const;
    uint32_t object_value(TLM1_ENVIRONNEMENT& env) const;
    int32_t min_cardinality(TLM1_ENVIRONNEMENT& env) const;
    int32_t max_cardinality(TLM1_ENVIRONNEMENT& env) const;
    bool is_variable() const;
    uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_EXPRESSION& out) const;
    uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_EXPRESSION& out) const;
    int32_t execute(TLM1_ENVIRONNEMENT& env) const;
    uint32_t enumerate(TLM0_INST_ENVIRONNEMENT& env, uint32_t& at_least) const;
    uint32_t linear_terms(TLM1_ENVIRONNEMENT& env, BLOCTAB<TLM1_LINEAR_TERM>& terms, bool top) const;
    bool integer_value(TLM1_ENVIRONNEMENT& env, int32_t& value, TLM1_EXPRESSION& reduced) const;
    bool real_value(TLM1_ENVIRONNEMENT& env, double& value, TLM1_EXPRESSION& reduced) const;
    bool boolean_value(TLM1_ENVIRONNEMENT& env, uint8_t& value, TLM1_EXPRESSION& reduced) const;
    bool symbol_value(TLM1_ENVIRONNEMENT& env, uint32_t& value, TLM1_EXPRESSION& reduced) const;
    // The value shortcuts: the reduced node is discarded.
    bool integer_value(TLM1_ENVIRONNEMENT& env, int32_t& value) const;
    bool real_value(TLM1_ENVIRONNEMENT& env, double& value) const;
    bool boolean_value(TLM1_ENVIRONNEMENT& env, uint8_t& value) const;
    bool symbol_value(TLM1_ENVIRONNEMENT& env, uint32_t& value) const;
    ZSTRING text_value(TLM1_ENVIRONNEMENT& env) const;
    uint32_t collect_bindings(TLM0_INST_ENVIRONNEMENT& env) const;
    std::ostream& print(std::ostream& out, const SYMBOL_TAB* names, bool top) const;

    // 1 for a node that is no list; for a list, the items of operand 1 and of operand 2.
    uint32_t separation_count() const;

    // Reduces the node to a literal node of the environment's table.  True when
    // the value is known; `index` then names the literal.  Otherwise false, and
    // `index` names the partly reduced node (0 when it is not a node of the
    // environment's table) -- except for a node of domain 0, which leaves it as it was.
    // A computed value that no literal reads back as (the most negative
    // integer, an infinity or a NaN) leaves the node unfolded: false, `index`
    // the node itself.
    bool constant_value(TLM1_ENVIRONNEMENT& env, uint32_t& index) const;

private:
    const TLM1_EXPRESSION_TAB* table_ = nullptr;
    uint32_t index_ = 0;
};

// Entry states of the expression table (HTABLE's 0, 1 and 3, and the private literals).
enum : uint32_t { HENTRY_PRIVATE = 2 };

// A node as the table stores it: its words and its state.
struct TLM1_EXPRESSION_ENTRY {
    TLM1_EXPRESSION_KEY key;
    uint32_t state = HENTRY_UNLINKED;
};

// A slot of the lookup array: a hashed node's words and its index (0: empty).
struct TLM1_EXPRESSION_SLOT {
    TLM1_EXPRESSION_KEY key;
    uint32_t index = 0;
};
static_assert(sizeof(TLM1_EXPRESSION_SLOT) == 16, "four slots a cache line");

// The nodes are kept in storage order (their indexes) in blocks; the hashed
// ones are found through an open-addressed array of slots, each holding a
// node's words and index, probed linearly from the place of the key's hash,
// so that a lookup reads consecutive slots, most often in one cache line,
// and no node of the blocks.  A small array in front keeps the nodes found
// or made last.  The table also keeps the bucket count of a chained table
// of the same growth (a prime, raised past MAX_LOAD nodes per bucket),
// which is the shape its statistics describe.
class TLM1_EXPRESSION_TAB {
public:
    // The size the model root asks for: buckets and block of 5003.
    static constexpr uint32_t MODEL_SIZE = 5003;
    // Past this many entries per bucket, the bucket count grows.
    static constexpr uint32_t MAX_LOAD = 2;

    // next_prime(size) buckets, blocks of `size` entries, then the eight standard nodes.
    explicit TLM1_EXPRESSION_TAB(uint32_t requested_size = MODEL_SIZE);
    // The source's bucket count, blocks of 10, an entry-for-entry copy (assign).
    TLM1_EXPRESSION_TAB(const TLM1_EXPRESSION_TAB& other);
    TLM1_EXPRESSION_TAB& operator=(const TLM1_EXPRESSION_TAB&) = delete;
    // Prints the statistics on the error stream when TALMEK_HINFO was set.
    ~TLM1_EXPRESSION_TAB();

    uint32_t nb_cur() const { return entries_.nb_cur(); }
    uint32_t nb_buckets() const { return nb_buckets_; }
    // The entries, in storage order.
    const BLOCTAB<TLM1_EXPRESSION_ENTRY>& entries() const { return entries_; }
    // Removes every entry (the standard nodes too).
    void clear();
    // Keeps entries 1..n.
    void truncate(uint32_t n);

    // Makes (or finds) the eight standard nodes, in the order of the fields.
    void init_constants();

    // Nodes up to the mark belong to the knowledge base and the study.
    void set_mark() { mark_ = nb_cur(); }
    uint32_t mark() const { return mark_; }
    // Removes the entries past the mark, clears the mark and returns how many
    // went; with no mark set, nothing is removed and the result is 0.
    uint32_t drop_temporaries();

    // Copy of another table entry for entry: node i of the source is node i
    // here, hashed or private as it is there.  The mark is copied.
    void assign(const TLM1_EXPRESSION_TAB& source);

    // Index of the hashed node of the key, 0 when none; never inserts.
    uint32_t find(const TLM1_EXPRESSION_KEY& key) const;
    // Index of the hashed node of the key, added when absent.
    uint32_t find_or_insert(const TLM1_EXPRESSION_KEY& key);
    TLM1_EXPRESSION insert_node(const TLM1_EXPRESSION_KEY& key) { return node(find_or_insert(key)); }
    // The node's index when it is a node of this table, else 0.
    uint32_t index_of(const TLM1_EXPRESSION& node) const;
    // The node of an index of this table.
    TLM1_EXPRESSION node(uint32_t index) const { return {this, index}; }
    // The words of node i, 1 <= i <= nb_cur().
    const TLM1_EXPRESSION_KEY& key_at(uint32_t index) const { return entries_.element(index)->key; }
    TLM1_EXPRESSION_KEY* element(uint32_t index) const { return &entries_.element(index)->key; }
    // Hashed (1), private (2), released (3) or just allocated (0).
    uint32_t state_at(uint32_t index) const { return entries_.element(index)->state; }

    // Node makers: each finds or inserts its node.  A null operator gives the
    // operator word 0; an operand that is no node of this table gives 0.
    TLM1_EXPRESSION make_boolean_constant(uint8_t value);
    TLM1_EXPRESSION make_integer_constant(int32_t value);
    TLM1_EXPRESSION make_real_constant(double value);
    TLM1_EXPRESSION make_leaf(const TLM1_OPERATOR* op, uint32_t word);
    TLM1_EXPRESSION make_access(const TLM1_OPERATOR* op, uint32_t word1, uint32_t word2);
    TLM1_EXPRESSION make_unary(const TLM1_OPERATOR* op, const TLM1_EXPRESSION& operand);
    TLM1_EXPRESSION make_binary(const TLM1_OPERATOR* op, const TLM1_EXPRESSION& operand1,
                                const TLM1_EXPRESSION& operand2);
    // The variable access {variable name, object leaf or 0}: its index.
    uint32_t find_variable_access(uint32_t variable_name, uint32_t object_name);

    // A literal of a value computed at run time: the hashed literal when there
    // is one, else a new private entry.  Written to `index` and returned.
    uint32_t integer_constant_node(uint32_t& index, int32_t value);
    uint32_t real_constant_node(uint32_t& index, double value);

    // The source form of a node (printed with top 1).
    static ZSTRING expression_text(const TLM1_EXPRESSION& node, const SYMBOL_TAB* names);
    // Writes the indentation, the keyword word of the key symbol (current
    // language), the suffix and the node printed with top 1 in the writers'
    // form; lines longer than the width are broken (line_breaking_write of
    // operators/tlm1_operator.h) unless set_instantiation_done cleared it.
    static void write_expression(std::ostream& out, const SYMBOL_TAB* names, const TLM1_EXPRESSION_TAB& table,
                                 uint32_t index, uint32_t line_width, const char* indentation,
                                 uint32_t keyword_key, const char* suffix);

    // The entry count and the chain statistics between two lines of dashes.
    void print_statistics(std::ostream& out) const;

    // The standard nodes.
    TLM1_EXPRESSION false_node() const { return node(false_node_); }
    TLM1_EXPRESSION integer_zero_node() const { return node(integer_zero_node_); }
    TLM1_EXPRESSION real_zero_node() const { return node(real_zero_node_); }
    TLM1_EXPRESSION true_node() const { return node(true_node_); }
    TLM1_EXPRESSION integer_one_node() const { return node(integer_one_node_); }
    TLM1_EXPRESSION real_one_node() const { return node(real_one_node_); }
    TLM1_EXPRESSION real_of_integer_zero_node() const { return node(real_of_integer_zero_node_); }
    TLM1_EXPRESSION real_of_integer_one_node() const { return node(real_of_integer_one_node_); }

private:
    // A new entry of the key and state, last in storage order; its index.
    uint32_t new_entry(const TLM1_EXPRESSION_KEY& key, uint32_t state);
    uint32_t add_private(const TLM1_EXPRESSION_KEY& key);
    // The slot array: the slot of a linked node, doubling the array past
    // half full, and the removal of a node's slot.
    void link_slot(const TLM1_EXPRESSION_KEY& key, uint32_t index);
    void grow_slots();
    void unlink_slot(const TLM1_EXPRESSION_KEY& key, uint32_t index);
    // A zeroed array of count slots, and its release.
    static TLM1_EXPRESSION_SLOT* allocate_slots(uint64_t count);
    static void free_slots(TLM1_EXPRESSION_SLOT* slots, uint64_t count);
    // The hashed node of a literal key, else a new private entry.
    uint32_t literal_node(uint32_t& index, const TLM1_EXPRESSION_KEY& key);
    void grow_buckets();

    BLOCTAB<TLM1_EXPRESSION_ENTRY> entries_;
    TLM1_EXPRESSION_SLOT* slots_ = nullptr;
    // The nodes found or made last, by the high bits of their hash: the
    // nodes met again for every object stay here, in a few cache lines.
    static constexpr uint32_t RECENT_BITS = 12;
    TLM1_EXPRESSION_SLOT recent_[1u << RECENT_BITS];
    uint32_t slot_mask_ = 0; // slot count - 1 (a power of two)
    uint32_t nb_linked_ = 0;
    uint32_t nb_buckets_;
    uint32_t mark_ = 0;
    uint32_t false_node_ = 0;
    uint32_t integer_zero_node_ = 0;
    uint32_t real_zero_node_ = 0;
    uint32_t true_node_ = 0;
    uint32_t integer_one_node_ = 0;
    uint32_t real_one_node_ = 0;
    uint32_t real_of_integer_zero_node_ = 0;
    uint32_t real_of_integer_one_node_ = 0;
};

// The source form of a node of the table in the writers' form, printed as a
// whole expression (as a part when `top` is false); "" for node 0.
std::string expression_source_text(const TLM1_EXPRESSION_TAB& table, uint32_t node, const SYMBOL_TAB& names,
                                   bool top = true);

// The literal keys.
TLM1_EXPRESSION_KEY boolean_key(uint8_t value);
TLM1_EXPRESSION_KEY integer_key(int32_t value);
TLM1_EXPRESSION_KEY real_key(double value);
