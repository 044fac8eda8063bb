// Chained hash tables of the processor.
//
// HTABLE keeps its elements in entries of a BLOCTAB, so that each element has
// a stable address and a stable index from 1, and reaches them by key through
// a bucket array of chain heads (created when the first entry is linked).
// Each table carries its own code and equality functions.
//
// An entry is {index, code, payload, next, prev, state}.  States:
//   0  not linked (made by new_entry, not yet given to link_entry),
//   1  linked at the head of chain code mod nb_buckets,
//   3  released: unlinked, payload cleared, kept on a free list that add()
//      takes from first (most recently released first).
// Only linked entries are in chains; released entries are chained, through
// the same next/prev links, in the free list.  Entries move only when
// remove_entry fills a hole with the last entry, or when a copy compacts them.
//
// A table may be made growing: then, whenever add() leaves it with more than
// MAX_LOAD entries per bucket, its bucket count becomes 2n + 1 and the chains
// are laid out again, each keeping the order of its entries, so that of equal
// elements find still gives the one it gave before.
//
// HTABLE_CODE is searched by a key held at the start of the element;
// HTABLE_ITERATOR walks the entries in storage order, skipping released ones.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>
#include <utility>

#include "utils/bloctab.h"

enum : uint32_t {
    HENTRY_UNLINKED = 0,
    HENTRY_LINKED = 1,
    HENTRY_RELEASED = 3,
};

// The six labelled lines of chain statistics of a table of nb_buckets
// buckets, chain_length(b) giving the length of the chain of bucket b.
template <class LENGTH>
void print_chain_statistics(std::ostream& os, uint32_t nb_buckets, LENGTH chain_length)
{
    uint32_t total = 0, chains = 0, longest = 0, last = 0, collisions = 0;
    for (uint32_t b = 0; b < nb_buckets; ++b) {
        const uint32_t len = chain_length(b);
        if (len == 0)
            continue;
        total += len;
        ++chains;
        if (len > longest)
            longest = len;
        last = b;
        collisions += len - 1;
    }
    os << "Nb objects                       = " << total << '\n'
       << "Size of Hash-table               = " << nb_buckets << '\n'
       << "Nb chained list not null         = " << chains << '\n'
       << "Size of max chained list         = " << longest << '\n'
       << "Higher indice for non empty list = " << last << '\n'
       << "Nb collisions                    = " << collisions << '\n';
}

template <class T> struct HTABLE_ENTRY {
    uint32_t index = 0;
    uint32_t code = 0;
    T payload{};
    HTABLE_ENTRY* next = nullptr;
    HTABLE_ENTRY* prev = nullptr;
    uint32_t state = HENTRY_UNLINKED;

    // The entry that holds a payload handed out by its table.
    static HTABLE_ENTRY* entry_of(T* payload)
    {
        return reinterpret_cast<HTABLE_ENTRY*>(reinterpret_cast<char*>(payload) - payload_offset());
    }
    static const HTABLE_ENTRY* entry_of(const T* payload)
    {
        return reinterpret_cast<const HTABLE_ENTRY*>(reinterpret_cast<const char*>(payload) -
                                                     payload_offset());
    }
    // Where the payload lies in its entry.  offsetof is defined for a
    // standard-layout entry, which the entry is whenever its payload is.
    static constexpr size_t payload_offset()
    {
        static_assert(std::is_standard_layout_v<HTABLE_ENTRY>,
                      "entry_of (and rekey) need a standard-layout payload");
        return offsetof(HTABLE_ENTRY, payload);
    }
};

// Default code: the bitwise OR of the element's 32-bit words.
template <class T> uint32_t htable_default_code(const T* element)
{
    static_assert(std::is_trivially_copyable_v<T>, "default code reads the element's bytes");
    unsigned char bytes[(sizeof(T) + 3) / 4 * 4] = {};
    std::memcpy(bytes, element, sizeof(T));
    uint32_t code = 0;
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + i, 4);
        code |= word;
    }
    return code;
}

// Default equality: the same bytes.
template <class T> bool htable_default_equal(const T* stored, const T* key)
{
    static_assert(std::is_trivially_copyable_v<T>, "default equality compares bytes");
    return std::memcmp(stored, key, sizeof(T)) == 0;
}

template <class T, class I = unsigned> class HTABLE {
public:
    using ENTRY = HTABLE_ENTRY<T>;
    using code_function = uint32_t (*)(const T*);
    using equal_function = bool (*)(const T* stored, const T* key);
    // The most entries per bucket of a growing table.
    static constexpr uint32_t MAX_LOAD = 2;

    // Block size raised to at least 10 (and the bucket count to at least 1);
    // a null function takes the default.
    HTABLE(uint32_t nb_buckets, uint32_t block_size, equal_function equal_fn, code_function code_fn)
        : entries_(block_size < 10 ? 10 : block_size), nb_buckets_(nb_buckets ? nb_buckets : 1),
          code_fn_(code_fn), equal_fn_(equal_fn)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (!code_fn_)
                code_fn_ = &htable_default_code<T>;
            if (!equal_fn_)
                equal_fn_ = &htable_default_equal<T>;
        }
        assert(code_fn_ && equal_fn_);
    }
    HTABLE(const HTABLE& other) : entries_(10), nb_buckets_(other.nb_buckets_) { copy_from(other); }
    HTABLE& operator=(const HTABLE& other)
    {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    // A move gives the layout of a copy, the payloads moved rather than
    // copied, and leaves the other empty.
    HTABLE(HTABLE&& other) : entries_(10), nb_buckets_(other.nb_buckets_) { move_from(other); }
    HTABLE& operator=(HTABLE&& other)
    {
        if (this != &other) {
            clear();
            move_from(other);
        }
        return *this;
    }
    virtual ~HTABLE() { clear(); }

    uint32_t nb_cur() const { return entries_.nb_cur(); }
    uint32_t nb_buckets() const { return nb_buckets_; }
    bool has_buckets() const { return buckets_ != nullptr; }
    // Whether add() raises the bucket count as the entries grow (copied with the table).
    bool growing() const { return growing_; }
    void set_growing(bool growing) { growing_ = growing; }
    // The entries, in storage order (for walks with a BLOCTAB_ITERATOR).
    const BLOCTAB<ENTRY, I>& entries() const { return entries_; }

    // Creates the bucket array (all chains empty) when there is none.
    void alloc_buckets()
    {
        if (!buckets_)
            buckets_ = new ENTRY*[nb_buckets_]();
    }

    // Frees the bucket array and every entry.
    void clear()
    {
        delete[] buckets_;
        buckets_ = nullptr;
        free_ = nullptr;
        entries_.clear();
    }

    // Stores a copy of x (a released entry is reused first) and links it;
    // returns its index.  Equal elements already present are kept.
    uint32_t add(const T& x)
    {
        ENTRY* e = free_;
        if (e) {
            unlink(e);
        } else {
            e = new_entry();
        }
        e->payload = x;
        link_entry(e);
        if (growing_ && entries_.nb_cur() > MAX_LOAD * nb_buckets_)
            grow_buckets();
        return e->index;
    }
    // The same, x moved in.
    uint32_t add(T&& x)
    {
        ENTRY* e = free_;
        if (e) {
            unlink(e);
        } else {
            e = new_entry();
        }
        e->payload = std::move(x);
        link_entry(e);
        if (growing_ && entries_.nb_cur() > MAX_LOAD * nb_buckets_)
            grow_buckets();
        return e->index;
    }

    // The linked entry equal to x, moved to the head of its chain (`added`
    // false), or else x stored and linked as add() does it (`added` true);
    // its index either way, after one walk of the chain.  The chain's order
    // changes, so this is for tables whose linked elements are all distinct,
    // where that order decides no lookup: each chain then holds the entries
    // found or made last first, the ones a table of shared nodes meets again
    // most.
    uint32_t find_or_add_to_front(const T& x, bool& added)
    {
        if (!buckets_)
            alloc_buckets();
        const uint32_t c = code_fn_(&x);
        ENTRY*& head = buckets_[c % nb_buckets_];
        for (ENTRY* e = head; e; e = e->next) {
            if (e->code != c || !equal_fn_(&e->payload, &x))
                continue;
            if (e != head) {
                e->prev->next = e->next;
                if (e->next)
                    e->next->prev = e->prev;
                e->prev = nullptr;
                e->next = head;
                head->prev = e;
                head = e;
            }
            added = false;
            return e->index;
        }
        added = true;
        return add(x);
    }

    // Appends an unlinked entry with a default payload.
    ENTRY* new_entry()
    {
        ENTRY* e = entries_.new_element();
        *e = ENTRY();
        e->index = entries_.nb_cur();
        return e;
    }

    // Computes the entry's code and puts it at the head of its chain.
    void link_entry(ENTRY* e)
    {
        unlink(e);
        e->code = code_fn_(&e->payload);
        e->state = HENTRY_LINKED;
        if (!buckets_)
            alloc_buckets();
        ENTRY*& head = buckets_[e->code % nb_buckets_];
        e->next = head;
        if (head)
            head->prev = e;
        head = e;
    }

    // The linked entry equal to the key (same code first), null when none.
    ENTRY* find_entry(const T* key) const
    {
        if (!buckets_)
            return nullptr;
        uint32_t c = code_fn_(key);
        for (ENTRY* e = buckets_[c % nb_buckets_]; e; e = e->next)
            if (e->code == c && equal_fn_(&e->payload, key))
                return e;
        return nullptr;
    }
    // The first linked entry of code c whose payload `matches` accepts: the
    // search of find_entry for a caller that has a key but no element.
    template <class MATCH> ENTRY* find_entry_by(uint32_t c, MATCH matches) const
    {
        if (!buckets_)
            return nullptr;
        for (ENTRY* e = buckets_[c % nb_buckets_]; e; e = e->next)
            if (e->code == c && matches(static_cast<const T*>(&e->payload)))
                return e;
        return nullptr;
    }
    T* find(const T* key) const
    {
        ENTRY* e = find_entry(key);
        return e ? &e->payload : nullptr;
    }
    uint32_t find_index(const T* key) const
    {
        ENTRY* e = find_entry(key);
        return e ? e->index : 0;
    }

    // Payload of entry i, 1 <= i <= nb_cur().
    T* element(uint32_t i) const { return &entries_.element(i)->payload; }
    ENTRY* entry(uint32_t i) const { return entries_.element(i); }
    static ENTRY* entry_of(T* payload) { return ENTRY::entry_of(payload); }

    // Releases entry i: unlinked, payload cleared, put on the free list.
    // The indices of all entries stay as they are.
    void release(uint32_t i)
    {
        ENTRY* e = entries_.element(i);
        if (e->state == HENTRY_RELEASED)
            return;
        unlink(e);
        e->payload = T();
        e->code = 0;
        e->state = HENTRY_RELEASED;
        e->next = free_;
        if (free_)
            free_->prev = e;
        free_ = e;
    }
    uint32_t nb_released() const
    {
        uint32_t n = 0;
        for (const ENTRY* e = free_; e; e = e->next)
            ++n;
        return n;
    }

    // Removes an entry; the last entry moves into its place (and index).
    void remove_entry(ENTRY* e)
    {
        unlink(e);
        uint32_t i = e->index;
        if (entries_.remove(i) == 0)
            return;
        e->index = i; // e now holds the entry that was last
        relink_moved(e);
    }

    // Moves an element whose key fields changed to the chain of its new code.
    bool rekey(T* payload)
    {
        ENTRY* e = entry_of(payload);
        if (e->state == HENTRY_RELEASED)
            return true;
        uint32_t code = code_fn_(payload);
        if (e->state == HENTRY_LINKED && e->code % nb_buckets_ == code % nb_buckets_) {
            e->code = code;
            return true;
        }
        link_entry(e);
        return true;
    }

    // Gives the table a new bucket count; the linked entries are chained
    // again, in storage order.  Released entries stay on the free list.
    void rehash(uint32_t nb_buckets)
    {
        delete[] buckets_;
        buckets_ = nullptr;
        nb_buckets_ = nb_buckets ? nb_buckets : 1;
        uint32_t nb = entries_.nb_cur();
        for (uint32_t i = 1; i <= nb; ++i) {
            ENTRY* e = entries_.element(i);
            if (e->state != HENTRY_LINKED)
                continue;
            e->next = e->prev = nullptr;
            e->state = HENTRY_UNLINKED;
            link_entry(e);
        }
    }

    // Keeps entries 1..n; the others leave their chains or the free list.
    void truncate(uint32_t n)
    {
        uint32_t nb = entries_.nb_cur();
        if (n >= nb)
            return;
        for (uint32_t i = n + 1; i <= nb; ++i)
            unlink(entries_.element(i));
        entries_.truncate(n);
    }

    // Deep copy of other (entries compacted into one block), with chains and
    // free list in the same order as other's.
    void copy_from(const HTABLE& other)
    {
        if (this == &other)
            return;
        entries_ = other.entries_;
        link_like(other);
    }
    // The same, the payloads moved out of the other, which is left empty.
    void move_from(HTABLE& other)
    {
        if (this == &other)
            return;
        entries_.move_elements_from(other.entries_);
        link_like(other);
        other.clear();
    }

private:
    // Entries laid out as other's: its shape, chains and free list.
    void link_like(const HTABLE& other)
    {
        nb_buckets_ = other.nb_buckets_;
        growing_ = other.growing_;
        code_fn_ = other.code_fn_;
        equal_fn_ = other.equal_fn_;
        delete[] buckets_;
        buckets_ = nullptr;
        free_ = nullptr;
        uint32_t nb = entries_.nb_cur();
        for (uint32_t i = 1; i <= nb; ++i) {
            ENTRY* c = entries_.element(i);
            c->next = c->prev = nullptr;
        }
        if (other.buckets_)
            alloc_buckets();
        for (uint32_t i = 1; i <= nb; ++i) {
            ENTRY* c = entries_.element(i);
            const ENTRY* o = other.entries_.element(i);
            if (c->state != HENTRY_LINKED && c->state != HENTRY_RELEASED)
                continue;
            assert(c->state != HENTRY_LINKED || buckets_);
            if (o->prev) {
                ENTRY* p = entries_.element(o->prev->index);
                p->next = c;
                c->prev = p;
            } else if (c->state == HENTRY_LINKED) {
                buckets_[c->code % nb_buckets_] = c;
            } else {
                free_ = c;
            }
        }
    }

public:
    // Chain statistics, six labelled lines.
    void print_statistics(std::ostream& os) const
    {
        print_chain_statistics(os, nb_buckets_, [this](uint32_t b) {
            uint32_t len = 0;
            if (buckets_)
                for (const ENTRY* e = buckets_[b]; e; e = e->next)
                    ++len;
            return len;
        });
    }

    // Exchanges the contents (entries, chains, free list, shape and key
    // functions) of the two tables; no element is copied or moved.
    void swap(HTABLE& other)
    {
        std::swap(buckets_, other.buckets_);
        entries_.swap(other.entries_);
        std::swap(nb_buckets_, other.nb_buckets_);
        std::swap(growing_, other.growing_);
        std::swap(code_fn_, other.code_fn_);
        std::swap(equal_fn_, other.equal_fn_);
        std::swap(free_, other.free_);
    }

private:
    // 2n + 1 buckets; each chain is walked from its tail and its entries put
    // at the heads of their new chains, which thus keep their relative order.
    void grow_buckets()
    {
        ENTRY** old = buckets_;
        const uint32_t old_count = nb_buckets_;
        nb_buckets_ = 2 * old_count + 1;
        buckets_ = new ENTRY*[nb_buckets_]();
        for (uint32_t b = 0; b < old_count; ++b) {
            ENTRY* e = old[b];
            while (e && e->next)
                e = e->next;
            while (e) {
                ENTRY* before = e->prev;
                ENTRY*& head = buckets_[e->code % nb_buckets_];
                e->prev = nullptr;
                e->next = head;
                if (head)
                    head->prev = e;
                head = e;
                e = before;
            }
        }
        delete[] old;
    }

    // Takes an entry out of its chain or out of the free list.
    void unlink(ENTRY* e)
    {
        if (e->state == HENTRY_LINKED || e->state == HENTRY_RELEASED) {
            if (e->next)
                e->next->prev = e->prev;
            if (e->prev) {
                e->prev->next = e->next;
            } else if (e->state == HENTRY_LINKED) {
                buckets_[e->code % nb_buckets_] = e->next;
            } else {
                free_ = e->next;
            }
            e->state = HENTRY_UNLINKED;
        }
        e->next = e->prev = nullptr;
    }

    // After an entry moved to e, its neighbours are pointed at it again; a
    // chain head is found from the stored code.
    void relink_moved(ENTRY* e)
    {
        if (e->state != HENTRY_LINKED && e->state != HENTRY_RELEASED) {
            e->next = e->prev = nullptr;
            return;
        }
        if (e->prev) {
            e->prev->next = e;
        } else if (e->state == HENTRY_LINKED) {
            buckets_[e->code % nb_buckets_] = e;
        } else {
            free_ = e;
        }
        if (e->next)
            e->next->prev = e;
    }

    ENTRY** buckets_ = nullptr;
    BLOCTAB<ENTRY, I> entries_;
    uint32_t nb_buckets_;
    bool growing_ = false;
    code_function code_fn_ = nullptr;
    equal_function equal_fn_ = nullptr;
    ENTRY* free_ = nullptr; // released entries, most recent first
};

// A table searched by a key of type K held at the start of each element.
template <class T, class I, class K> class HTABLE_CODE : public HTABLE<T, I> {
    static_assert(std::is_standard_layout_v<T>, "the key is the element's first member");
    static_assert(sizeof(K) == 4 || sizeof(K) == 8, "32-bit or 64-bit keys");

public:
    HTABLE_CODE(uint32_t nb_buckets, uint32_t block_size)
        : HTABLE<T, I>(nb_buckets, block_size, &key_equal, &key_code)
    {
    }

    static K key(const T* element)
    {
        K k;
        std::memcpy(&k, static_cast<const void*>(element), sizeof k);
        return k;
    }
    // The code is the key (its low 32 bits for a 64-bit key).
    static uint32_t key_code(const T* element) { return static_cast<uint32_t>(key(element)); }
    static bool key_equal(const T* stored, const T* probe) { return key(stored) == key(probe); }

    // The element of key k: the chain of its code searched by the key itself,
    // with no element made to hold it.
    T* find_key(K k) const
    {
        auto* e =
            this->find_entry_by(static_cast<uint32_t>(k), [k](const T* stored) { return key(stored) == k; });
        return e ? &e->payload : nullptr;
    }
};

// Walks the payloads of a table in storage order, skipping released entries.
template <class T, class I = unsigned> class HTABLE_ITERATOR {
public:
    explicit HTABLE_ITERATOR(const HTABLE<T, I>* table) : it_(&table->entries()) {}

    void reset() { it_.reset(); }
    uint32_t next()
    {
        uint32_t i;
        do
            i = it_.next();
        while (i && it_.current()->state == HENTRY_RELEASED);
        return i;
    }
    uint32_t previous()
    {
        uint32_t i;
        do
            i = it_.previous();
        while (i && it_.current()->state == HENTRY_RELEASED);
        return i;
    }
    // Makes entry i the current one (released or not).
    void seek(uint32_t i) { it_.seek(i); }
    uint32_t index() const { return it_.index(); }
    T* current() const { return it_.current() ? &it_.current()->payload : nullptr; }
    HTABLE_ENTRY<T>* entry() const { return it_.current(); }

private:
    BLOCTAB_ITERATOR<HTABLE_ENTRY<T>, I> it_;
};
