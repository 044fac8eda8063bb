// The expression table: hash-consing, standard nodes, private literals,
// temporaries, copies and statistics; and the node-side operations, which
// forward to the node's operator.
#include "level1/expr/tlm1_expression.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "level1/text/quoted_text.h"
#include "operators/tlm1_operator.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/startup.h"
#include "utils/dyntab.h"
#include "utils/hash_tables.h"

// Keeps expressions in a table of numbered entries, each an operator id with two words, so that
// equal keys inserted through find_or_insert() share one index and operands are referred to by
// index. Nodes are light handles, a table and an index, and their operations are forwarded to the
// operator of the key. The make functions build a key and pass it on; it is looked up among the
// recently found slots, then in an open-addressed slot array, and only then given a new entry.
// Slots point to linked entries alone: private, released and unlinked entries have an index but
// cannot be found by key. Dropping entries must therefore keep entries, slots and recent slots in
// step.
uint32_t expression_hash(const TLM1_EXPRESSION_KEY* key)
{
    return three_word_code(key->op, key->w1, key->w2);
}

bool expression_equal(const TLM1_EXPRESSION_KEY* stored, const TLM1_EXPRESSION_KEY* key)
{
    return *stored == *key;
}

// The value is stored as given: 2 makes another key than 1, although both may count as true.
TLM1_EXPRESSION_KEY boolean_key(uint8_t value) { return {qop_boolean_access_id, value, 0}; }

TLM1_EXPRESSION_KEY integer_key(int32_t value)
{
    // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and negative values keep
    // distinct keys.
    return {qop_integer_access_id, static_cast<uint32_t>(value), 0};
}

TLM1_EXPRESSION_KEY real_key(double value)
{
    // Reals are keyed by their bits, not by their numeric value: 1.0 gives w1 = 0 and w2 =
    // 0x3FF00000, while 0.0 and -0.0 give two different keys.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {qop_real_access_id, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

// ---------------------------------------------------------------- nodes

namespace {
// What key() returns for a handle without a node; it has static storage because key() returns a
// reference.
const TLM1_EXPRESSION_KEY no_key{};
}

// Indexes start at 1, 0 meaning no node. A handle whose entry was truncated stops existing, but
// exists again, as another node, once the table has grown back past its index.
bool TLM1_EXPRESSION::exists() const
{
    return table_ != nullptr && index_ >= 1 && index_ <= table_->nb_cur();
}

const TLM1_EXPRESSION_KEY& TLM1_EXPRESSION::key() const { return exists() ? table_->key_at(index_) : no_key; }

// A handle without a node gets the operator of the default key, so the forwarding operations below
// need no test of their own.
const TLM1_OPERATOR& TLM1_EXPRESSION::op() const { return operator_of(key().op); }

uint32_t TLM1_EXPRESSION::domain(TLM1_ENVIRONNEMENT& env) const { return op().domain(*this, env); }

uint32_t TLM1_EXPRESSION::copy_into(uint32_t index, const TLM1_EXPRESSION_TAB& source,
                                    TLM1_EXPRESSION_TAB& target) const
{
    return op().copy_into(index, *this, source, target);
}

uint32_t TLM1_EXPRESSION::object_type(TLM1_ENVIRONNEMENT& env) const { return op().object_type(*this, env); }
uint32_t TLM1_EXPRESSION::object_value(TLM1_ENVIRONNEMENT& env) const
{
    return op().object_value(*this, env);
}
int32_t TLM1_EXPRESSION::min_cardinality(TLM1_ENVIRONNEMENT& env) const
{
    return op().min_cardinality(*this, env);
}
int32_t TLM1_EXPRESSION::max_cardinality(TLM1_ENVIRONNEMENT& env) const
{
    return op().max_cardinality(*this, env);
}
bool TLM1_EXPRESSION::is_variable() const { return op().is_variable(*this); }

uint32_t TLM1_EXPRESSION::verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_EXPRESSION& out) const
{
    return op().verify(*this, env, out);
}
uint32_t TLM1_EXPRESSION::instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_EXPRESSION& out) const
{
    return op().instantiate(*this, env, out);
}
int32_t TLM1_EXPRESSION::execute(TLM1_ENVIRONNEMENT& env) const { return op().execute(*this, env); }
uint32_t TLM1_EXPRESSION::enumerate(TLM0_INST_ENVIRONNEMENT& env, uint32_t& at_least) const
{
    return op().enumerate(*this, env, at_least);
}
uint32_t TLM1_EXPRESSION::linear_terms(TLM1_ENVIRONNEMENT& env, BLOCTAB<TLM1_LINEAR_TERM>& terms,
                                       bool top) const
{
    return op().linear_terms(*this, env, terms, top);
}

bool TLM1_EXPRESSION::integer_value(TLM1_ENVIRONNEMENT& env, int32_t& value, TLM1_EXPRESSION& reduced) const
{
    return op().integer_value(*this, env, value, reduced);
}
bool TLM1_EXPRESSION::real_value(TLM1_ENVIRONNEMENT& env, double& value, TLM1_EXPRESSION& reduced) const
{
    return op().real_value(*this, env, value, reduced);
}
bool TLM1_EXPRESSION::boolean_value(TLM1_ENVIRONNEMENT& env, uint8_t& value, TLM1_EXPRESSION& reduced) const
{
    return op().boolean_value(*this, env, value, reduced);
}
bool TLM1_EXPRESSION::symbol_value(TLM1_ENVIRONNEMENT& env, uint32_t& value, TLM1_EXPRESSION& reduced) const
{
    return op().symbol_value(*this, env, value, reduced);
}

// The forms without a reduced node are for callers that want the value only; the reduction is
// computed all the same and dropped.
bool TLM1_EXPRESSION::integer_value(TLM1_ENVIRONNEMENT& env, int32_t& value) const
{
    TLM1_EXPRESSION reduced;
    return integer_value(env, value, reduced);
}
bool TLM1_EXPRESSION::real_value(TLM1_ENVIRONNEMENT& env, double& value) const
{
    TLM1_EXPRESSION reduced;
    return real_value(env, value, reduced);
}
bool TLM1_EXPRESSION::boolean_value(TLM1_ENVIRONNEMENT& env, uint8_t& value) const
{
    TLM1_EXPRESSION reduced;
    return boolean_value(env, value, reduced);
}
bool TLM1_EXPRESSION::symbol_value(TLM1_ENVIRONNEMENT& env, uint32_t& value) const
{
    TLM1_EXPRESSION reduced;
    return symbol_value(env, value, reduced);
}

ZSTRING TLM1_EXPRESSION::text_value(TLM1_ENVIRONNEMENT& env) const { return op().text_value(*this, env); }
uint32_t TLM1_EXPRESSION::collect_bindings(TLM0_INST_ENVIRONNEMENT& env) const
{
    return op().collect_bindings(*this, env);
}
std::ostream& TLM1_EXPRESSION::print(std::ostream& out, const SYMBOL_TAB* names, bool top) const
{
    return op().print(out, *this, names, top);
}

// Counts the elements of a list, a node that is no separation counting as one. For a ; (b ; c), a
// and b are put aside while going down to c, which counts 1; b then makes 2 and a makes 3.
uint32_t TLM1_EXPRESSION::separation_count() const
{
    // Lists may nest on either side and be long: walk them with a stack of
    // the first operands still to count.
    uint32_t count = 0;
    DYNTAB<uint32_t> pending;
    TLM1_EXPRESSION n = *this;
    for (;;) {
        while (n.op().is_separation()) {
            pending.add(n.key().w1);
            n = n.operand2();
        }
        ++count;
        if (pending.nb() == 0)
            return count;
        // Items are numbered from 1, so item(nb()) is the last one added; it is read before the
        // stack is shortened.
        n = TLM1_EXPRESSION(table_, pending.item(pending.nb()));
        pending.set_nb(pending.nb() - 1);
    }
}

bool TLM1_EXPRESSION::constant_value(TLM1_ENVIRONNEMENT& env, uint32_t& index) const
{
    // A static function of TLM1_OPERATOR, called without going through op().
    return TLM1_OPERATOR::constant_value(*this, env, index);
}

// ---------------------------------------------------------------- the table

namespace {

// The place of a key in the slot array: all three words mixed, so that the
// low bits depend on every word of the key.
inline uint32_t slot_hash(const TLM1_EXPRESSION_KEY& key)
{
    // w1 fills the high half, which a slot mask would cut off; the shifts and multiplications
    // below bring its bits down to the low ones. Without them, keys differing only in w1 would
    // crowd into the same slots.
    uint64_t h = (uint64_t{key.w1} << 32 | key.w2) ^ (uint64_t{key.op} * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

// The smallest power of two at least n (and at least 16).
uint32_t slot_count_for(uint32_t n)
{
    // A power of two lets a mask replace the modulo: 100 gives 128 slots and mask 127. Doubling
    // stops at 2^31, since the next step would overflow to 0 and the loop would not end.
    uint32_t count = 16;
    while (count < n && count < (1u << 31))
        count *= 2;
    return count;
}

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Arrays from this size on are mapped on their own, in large pages where
// the system gives them: a lookup then rarely misses the address cache.
constexpr uint64_t large_array_bytes = uint64_t{4} << 20;
constexpr uint64_t large_page_bytes = uint64_t{2} << 20;
#endif

} // namespace

// Both ways return zeroed slots, which read as empty because index 0 is no entry. The array must
// go back through free_slots() with the same count, as the size decides how it is released.
TLM1_EXPRESSION_SLOT* TLM1_EXPRESSION_TAB::allocate_slots(uint64_t count)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const uint64_t bytes = count * sizeof(TLM1_EXPRESSION_SLOT);
    if (bytes >= large_array_bytes) {
        // A mapping of whole large pages, zeroed by the system: one large
        // page more is mapped, and what lies outside the aligned range given back.
        void* raw = mmap(nullptr, bytes + large_page_bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mapping is reported as a failed new would be, so callers see one kind of
        // failure.
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
        // Rounds up to a large page. With 4 MiB wanted and a mapping from 5 to 11 MiB, start is 6
        // MiB: the first 1 MiB is given back here, and the tail below is 5 + 4 + 2 - (6 + 4) = 1
        // MiB.
        const uintptr_t start = (begin + large_page_bytes - 1) / large_page_bytes * large_page_bytes;
        if (start > begin)
            munmap(raw, start - begin);
        const uintptr_t tail = begin + bytes + large_page_bytes - (start + bytes);
        if (tail > 0)
            munmap(reinterpret_cast<void*>(start + bytes), tail);
        // Only advice: the result is ignored because the mapping works just as well in ordinary
        // pages.
        madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
        return reinterpret_cast<TLM1_EXPRESSION_SLOT*>(start);
    }
#endif
    // The trailing parentheses zero the slots; without them their indexes would be indeterminate
    // and could pass for entries.
    return new TLM1_EXPRESSION_SLOT[count]();
}

void TLM1_EXPRESSION_TAB::free_slots(TLM1_EXPRESSION_SLOT* slots, uint64_t count)
{
    if (slots == nullptr)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const uint64_t bytes = count * sizeof(TLM1_EXPRESSION_SLOT);
    // Must stay the same test as in allocate_slots(), or memory would be released by the wrong
    // means.
    if (bytes >= large_array_bytes) {
        munmap(slots, bytes);
        return;
    }
#endif
    (void)count;
    delete[] slots;
}

TLM1_EXPRESSION_TAB::TLM1_EXPRESSION_TAB(uint32_t requested_size)
    : entries_(requested_size < 10 ? 10 : requested_size), nb_buckets_(next_prime(requested_size))
{
    // print_statistics() takes hashes modulo this count, so it may not be 0.
    if (nb_buckets_ == 0)
        nb_buckets_ = 1;
    // Only the mask is set here; the array itself is allocated at the first insertion. The mask
    // must be known before init_constants() inserts.
    slot_mask_ = slot_count_for(requested_size) - 1;
    init_constants();
}

TLM1_EXPRESSION_TAB::TLM1_EXPRESSION_TAB(const TLM1_EXPRESSION_TAB& other)
    : entries_(10), nb_buckets_(other.nb_buckets())
{
    // Twice the linked count leaves the array at most half full, so relinking the same nodes does
    // not make it grow: 300 nodes get 1024 slots, and growth starts beyond 512.
    slot_mask_ = slot_count_for(2 * other.nb_linked_) - 1;
    assign(other);
    // Runs after assign(), which does not set the standard node fields: the lookups find the nodes
    // just copied, or add them if the source had none.
    init_constants();
}

TLM1_EXPRESSION_TAB::~TLM1_EXPRESSION_TAB()
{
    // Printed first, while the entries it counts still exist.
    if (hash_statistics_enabled())
        print_statistics(std::cerr);
    free_slots(slots_, uint64_t{slot_mask_} + 1);
}

void TLM1_EXPRESSION_TAB::init_constants()
{
    // The order fixes the indexes: in an empty table these eight nodes take 1 to 8. The two
    // conversions come last because their keys hold the indexes of the integer nodes.
    false_node_ = make_boolean_constant(0).index();
    integer_zero_node_ = make_integer_constant(0).index();
    real_zero_node_ = make_real_constant(0.0).index();
    true_node_ = make_boolean_constant(1).index();
    integer_one_node_ = make_integer_constant(1).index();
    real_one_node_ = make_real_constant(1.0).index();
    real_of_integer_zero_node_ = find_or_insert({qop_integer_into_real_id, integer_zero_node_, 0});
    real_of_integer_one_node_ = find_or_insert({qop_integer_into_real_id, integer_one_node_, 0});
}

// The slot array keeps its size. The standard nodes go with the others, but their index fields,
// mark_ and nb_buckets_ are left as they were, so the caller has to refill the table.
void TLM1_EXPRESSION_TAB::clear()
{
    entries_.clear();
    // These are copies of slots; left in place, they would answer lookups with indexes that are
    // gone.
    std::fill(std::begin(recent_), std::end(recent_), TLM1_EXPRESSION_SLOT{});
    if (slots_ != nullptr)
        std::fill(slots_, slots_ + slot_mask_ + 1, TLM1_EXPRESSION_SLOT{});
    nb_linked_ = 0;
}

void TLM1_EXPRESSION_TAB::truncate(uint32_t n)
{
    const uint32_t nb = nb_cur();
    if (n >= nb)
        return;
    // Must be done on either path below, or find_or_insert() could return an index beyond the end
    // or one since given to another node.
    for (TLM1_EXPRESSION_SLOT& seen : recent_)
        if (seen.index > n)
            seen = TLM1_EXPRESSION_SLOT{};
    uint32_t leaving = 0;
    for (uint32_t i = n + 1; i <= nb; ++i)
        leaving += state_at(i) == HENTRY_LINKED;
    // With 100 linked nodes, 60 leaving means laying out the 40 others again; 30 leaving means
    // unlinking those 30 one by one.
    if (leaving > nb_linked_ / 2) {
        // Most nodes go: the slots of those that stay are laid out again.
        entries_.truncate(n);
        if (slots_ != nullptr)
            std::fill(slots_, slots_ + slot_mask_ + 1, TLM1_EXPRESSION_SLOT{});
        // link_slot() counts each node again, so the count restarts at 0.
        nb_linked_ = 0;
        for (uint32_t i = 1; i <= n; ++i)
            if (state_at(i) == HENTRY_LINKED)
                link_slot(key_at(i), i);
        return;
    }
    // Unlinking reads the key of each entry, so the entries are cut only afterwards.
    for (uint32_t i = n + 1; i <= nb; ++i)
        if (state_at(i) == HENTRY_LINKED)
            unlink_slot(key_at(i), i);
    entries_.truncate(n);
}

// A mark of 0 means that none is set. With mark 50 and 80 entries, 30 are dropped; the mark is
// then reset, so a second call drops nothing.
uint32_t TLM1_EXPRESSION_TAB::drop_temporaries()
{
    if (mark_ == 0)
        return 0;
    const uint32_t dropped = nb_cur() > mark_ ? nb_cur() - mark_ : 0;
    truncate(mark_);
    mark_ = 0;
    return dropped;
}

// Each entry keeps its index, because the keys of other nodes, and whoever holds a node number,
// refer to it by that number.
void TLM1_EXPRESSION_TAB::assign(const TLM1_EXPRESSION_TAB& source)
{
    // Copying a table onto itself would clear the source first.
    if (&source == this)
        return;
    // The mark stays meaningful because indexes are preserved.
    mark_ = source.mark_;
    if (nb_cur() > 0)
        clear();
    // In ascending order, operands made before the nodes that use them are already in place when
    // those are copied.
    for (uint32_t i = 1; i <= source.nb_cur(); ++i) {
        const TLM1_EXPRESSION_KEY& key = source.key_at(i);
        uint32_t copy;
        switch (source.state_at(i)) {
        case HENTRY_LINKED:
            copy = operator_of(key.op).copy_into(i, source.node(i), source, *this);
            break;
        case HENTRY_PRIVATE:
            copy = add_private(key);
            break;
        case HENTRY_RELEASED:
            // A released entry is copied as an empty one: it holds its place so that later indexes
            // do not shift.
            copy = new_entry(TLM1_EXPRESSION_KEY{}, HENTRY_RELEASED);
            break;
        default: // allocated, never linked
            copy = new_entry(key, HENTRY_UNLINKED);
            break;
        }
        (void)copy;
        assert(copy == i);
    }
}

// Neither searches nor links: the caller answers for the state and, for a linked entry, for the
// slot. The new index is the new entry count.
uint32_t TLM1_EXPRESSION_TAB::new_entry(const TLM1_EXPRESSION_KEY& key, uint32_t state)
{
    TLM1_EXPRESSION_ENTRY* e = entries_.new_element();
    e->key = key;
    e->state = state;
    return entries_.nb_cur();
}

// Does not look for an equal key: the caller must know that the key is not linked yet, or two
// entries would compete for it.
void TLM1_EXPRESSION_TAB::link_slot(const TLM1_EXPRESSION_KEY& key, uint32_t index)
{
    if (slots_ == nullptr)
        slots_ = allocate_slots(uint64_t{slot_mask_} + 1);
    uint32_t s = slot_hash(key) & slot_mask_;
    while (slots_[s].index != 0)
        s = (s + 1) & slot_mask_;
    slots_[s] = {key, index};
    // At most half the slots are used, which keeps probes short and guarantees that every search
    // meets an empty slot. With 16 slots, the ninth node doubles the array.
    if (++nb_linked_ > (slot_mask_ + 1) / 2)
        grow_slots();
}

void TLM1_EXPRESSION_TAB::grow_slots()
{
    const uint64_t old_count = uint64_t{slot_mask_} + 1;
    TLM1_EXPRESSION_SLOT* old = slots_;
    slots_ = allocate_slots(2 * old_count);
    // Changed only once the new array exists, so a failed allocation leaves the old array and its
    // mask matching.
    slot_mask_ = static_cast<uint32_t>(2 * old_count - 1);
    for (uint64_t k = 0; k < old_count; ++k) {
        if (old[k].index == 0)
            continue;
        // Places depend on the mask, so each one is computed again: a hash ending in binary 11011
        // goes from place 11 of 16 to place 27 of 32. Entry indexes do not change, so the recent
        // slots stay valid.
        uint32_t s = slot_hash(old[k].key) & slot_mask_;
        while (slots_[s].index != 0)
            s = (s + 1) & slot_mask_;
        slots_[s] = old[k];
    }
    free_slots(old, old_count);
}

void TLM1_EXPRESSION_TAB::unlink_slot(const TLM1_EXPRESSION_KEY& key, uint32_t index)
{
    uint32_t hole = slot_hash(key) & slot_mask_;
    // Searches by entry index rather than by key; the entry must be linked, or the probe would run
    // into an empty slot.
    while (slots_[hole].index != index) {
        assert(slots_[hole].index != 0);
        hole = (hole + 1) & slot_mask_;
    }
    // The slots after the hole, up to the next empty one, move back into it
    // when their own place is not between the hole and them: every slot
    // stays reachable from its place without crossing an empty slot.
    uint32_t next = hole;
    for (;;) {
        next = (next + 1) & slot_mask_;
        if (slots_[next].index == 0)
            break;
        const uint32_t place = slot_hash(slots_[next].key) & slot_mask_;
        // Compares distances modulo the array size, so that wrapping works. With 16 slots, hole 15
        // and next 1, a key whose place is 14 is 3 away from it and the hole 2 away: it moves.
        // With place 0, the distance is 1 and it stays, since before its place it could not be
        // found.
        if (((next - place) & slot_mask_) >= ((next - hole) & slot_mask_)) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    // The last hole is the one to empty: the earlier ones were refilled by the moves.
    slots_[hole] = TLM1_EXPRESSION_SLOT{};
    --nb_linked_;
}

// Inserts nothing and leaves the recent slots alone; 0 means that no linked entry has the key,
// even if a private one does.
uint32_t TLM1_EXPRESSION_TAB::find(const TLM1_EXPRESSION_KEY& key) const
{
    if (slots_ == nullptr)
        return 0;
    for (uint32_t s = slot_hash(key) & slot_mask_;; s = (s + 1) & slot_mask_) {
        const TLM1_EXPRESSION_SLOT& slot = slots_[s];
        // An empty slot has index 0, so one return serves both outcomes.
        if (slot.index == 0 || slot.key == key)
            return slot.index;
    }
}

uint32_t TLM1_EXPRESSION_TAB::find_or_insert(const TLM1_EXPRESSION_KEY& key)
{
    if (slots_ == nullptr)
        slots_ = allocate_slots(uint64_t{slot_mask_} + 1);
    const uint32_t hash = slot_hash(key);
    // The top bits choose the recent slot and the low bits the place in the array, so keys that
    // collide in one do not necessarily collide in the other.
    TLM1_EXPRESSION_SLOT& seen = recent_[hash >> (32 - RECENT_BITS)];
    if (seen.index != 0 && seen.key == key)
        return seen.index;
    uint32_t s = hash & slot_mask_;
    for (;; s = (s + 1) & slot_mask_) {
        const TLM1_EXPRESSION_SLOT& slot = slots_[s];
        if (slot.index == 0)
            break;
        if (slot.key == key) {
            seen = slot;
            return slot.index;
        }
    }
    const uint32_t index = new_entry(key, HENTRY_LINKED);
    // s is still the empty slot that ended the search, as new_entry() does not touch the slots.
    slots_[s] = {key, index};
    // Copied before a possible grow_slots(), which frees this array and moves the key elsewhere.
    seen = slots_[s];
    if (++nb_linked_ > (slot_mask_ + 1) / 2)
        grow_slots();
    // Counts all entries, not just linked ones, and affects only the bucket count used by the
    // statistics.
    if (nb_cur() > MAX_LOAD * nb_buckets_)
        grow_buckets();
    return index;
}

// The bucket count only: it is the shape the statistics describe.
void TLM1_EXPRESSION_TAB::grow_buckets() { nb_buckets_ = next_prime(2 * nb_buckets_ + 1); }

uint32_t TLM1_EXPRESSION_TAB::index_of(const TLM1_EXPRESSION& node) const
{
    // A node of another table gives 0: its number would denote an unrelated node here.
    return node.table() == this && node.exists() ? node.index() : 0;
}

TLM1_EXPRESSION TLM1_EXPRESSION_TAB::make_boolean_constant(uint8_t value)
{
    return insert_node(boolean_key(value));
}
TLM1_EXPRESSION TLM1_EXPRESSION_TAB::make_integer_constant(int32_t value)
{
    return insert_node(integer_key(value));
}
TLM1_EXPRESSION TLM1_EXPRESSION_TAB::make_real_constant(double value) { return insert_node(real_key(value)); }

TLM1_EXPRESSION TLM1_EXPRESSION_TAB::make_leaf(const TLM1_OPERATOR* op, uint32_t word)
{
    return make_access(op, word, 0);
}

TLM1_EXPRESSION TLM1_EXPRESSION_TAB::make_access(const TLM1_OPERATOR* op, uint32_t word1, uint32_t word2)
{
    // A null operator is stored as no_operator_id, so the key can still be built.
    return insert_node({op != nullptr ? op->id() : no_operator_id, word1, word2});
}

TLM1_EXPRESSION TLM1_EXPRESSION_TAB::make_unary(const TLM1_OPERATOR* op, const TLM1_EXPRESSION& operand)
{
    // An absent operand is allowed and stored as 0; one from another table is a caller's error.
    assert(!operand || operand.table() == this);
    return make_access(op, index_of(operand), 0);
}

TLM1_EXPRESSION TLM1_EXPRESSION_TAB::make_binary(const TLM1_OPERATOR* op, const TLM1_EXPRESSION& operand1,
                                                 const TLM1_EXPRESSION& operand2)
{
    assert(!operand1 || operand1.table() == this);
    assert(!operand2 || operand2.table() == this);
    // Operands enter the key by index and in order: operands 9 and 10 give {op, 9, 10}, a
    // different node from {op, 10, 9}.
    return make_access(op, index_of(operand1), index_of(operand2));
}

uint32_t TLM1_EXPRESSION_TAB::find_variable_access(uint32_t variable_name, uint32_t object_name)
{
    // Missing nodes are added, so the result is never 0. The object node comes first because its
    // index is part of the variable's key; without an object that word is 0.
    const uint32_t object = object_name != 0 ? find_or_insert({qop_object_access_id, object_name, 0}) : 0;
    return find_or_insert({qop_variable_access_id, variable_name, object});
}

// Two calls with the same key give two entries, and find() returns neither.
uint32_t TLM1_EXPRESSION_TAB::add_private(const TLM1_EXPRESSION_KEY& key)
{
    return new_entry(key, HENTRY_PRIVATE);
}

uint32_t TLM1_EXPRESSION_TAB::literal_node(uint32_t& index, const TLM1_EXPRESSION_KEY& key)
{
    const uint32_t found = find(key);
    // A shared node is used when there is one; otherwise the literal gets a private entry, which
    // later lookups of the same value will not return. The previous content of index is not read,
    // only replaced.
    index = found != 0 ? found : add_private(key);
    return index;
}

uint32_t TLM1_EXPRESSION_TAB::integer_constant_node(uint32_t& index, int32_t value)
{
    return literal_node(index, integer_key(value));
}

uint32_t TLM1_EXPRESSION_TAB::real_constant_node(uint32_t& index, double value)
{
    return literal_node(index, real_key(value));
}

ZSTRING TLM1_EXPRESSION_TAB::expression_text(const TLM1_EXPRESSION& node, const SYMBOL_TAB* names)
{
    std::ostringstream text;
    node.print(text, names, true);
    return ZSTRING(text.str().c_str());
}

std::string expression_source_text(const TLM1_EXPRESSION_TAB& table, uint32_t node, const SYMBOL_TAB& names,
                                   bool top)
{
    // Node 0 stands for no expression and gives an empty text.
    if (node == 0)
        return std::string();
    std::ostringstream text;
    // Set before printing, since it applies to the stream that the operators then write to.
    set_source_text_stream(text, true);
    table.node(node).print(text, &names, top);
    return text.str();
}

// write_expression: operators/op_printing.cpp, with the line breaking.

void TLM1_EXPRESSION_TAB::print_statistics(std::ostream& out) const
{
    static const char dashes[] = "----------------------------------------------------------";
    out << dashes << std::endl;
    out << nb_cur() << " expressions" << std::endl;
    // The chains of a table of nb_buckets() buckets over the three-word hash.
    std::vector<uint32_t> lengths(nb_buckets_, 0);
    // The slot array has no chains, so their lengths are computed from expression_hash(); private
    // and released entries are left out, as they are not reachable by key.
    for (uint32_t i = 1; i <= nb_cur(); ++i)
        if (state_at(i) == HENTRY_LINKED)
            ++lengths[expression_hash(&key_at(i)) % nb_buckets_];
    print_chain_statistics(out, nb_buckets_, [&lengths](uint32_t b) { return lengths[b]; });
    out.flush();
    out << dashes << std::endl;
}
