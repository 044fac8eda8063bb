// Block table of the processor and its cursor.
//
// BLOCTAB keeps elements addressed from 1 in blocks of `size_of_block`
// elements with a growing array of block pointers: an element never moves
// while the table grows, so its address may be kept (hash-table chains are
// plain pointers into these blocks).  The table is compact: element i is slot
// (i-1) mod size_of_block of block (i-1) div size_of_block.  Every slot of an
// allocated block holds a constructed element; slots past `used` in the last
// block are constructed but unused.  Pointer slots past nb_blocks are null.
//
// BLOCTAB_ITERATOR walks a table forwards or backwards; its position is all
// ones before the first element.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "utils/table_key.h"

template <class T, class I>
class BLOCTAB_ITERATOR;

template <class T, class I = unsigned>
class BLOCTAB {
    static_assert(std::is_same_v<I, unsigned> && sizeof(unsigned) == 4, "32-bit indices");

public:
    // No storage until the first element; size must be at least 1.
    explicit BLOCTAB(uint32_t size) : m_size_of_block(size) { assert(size >= 1); }
    BLOCTAB(const BLOCTAB& other) : m_size_of_block(other.m_size_of_block) { copy_from(other); }
    BLOCTAB& operator=(const BLOCTAB& other)
    {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    ~BLOCTAB() { clear(); }

    uint32_t nb_cur() const { return m_nb; }
    uint32_t size_of_block() const { return m_size_of_block; }
    uint32_t nb_blocks() const { return m_nb_blocks; }
    uint32_t nb_slots() const { return m_nb_slots; }
    uint32_t used() const { return m_used; }

    // Address of element i, 1 <= i <= nb.
    T* element(uint32_t i) const
    {
        assert(i >= 1 && i <= m_nb);
        uint32_t k = i - 1;
        return m_blocks[k / m_size_of_block] + k % m_size_of_block;
    }

    // Makes room for one more element (a new block when the last is full).
    void new_block()
    {
        if (m_nb_blocks > 0 && m_used != m_size_of_block) return;
        if (m_nb_blocks == m_nb_slots) {
            uint32_t slots = m_nb_slots ? m_nb_slots * 2 : 1;
            T** fresh = new T*[slots];
            for (uint32_t b = 0; b < m_nb_blocks; ++b) fresh[b] = m_blocks[b];
            for (uint32_t b = m_nb_blocks; b < slots; ++b) fresh[b] = nullptr;
            delete[] m_blocks;
            m_blocks = fresh;
            m_nb_slots = slots;
        }
        if (!m_blocks[m_nb_blocks]) m_blocks[m_nb_blocks] = new T[m_size_of_block]();
        ++m_nb_blocks;
        m_used = 0;
    }

    // Appends one element as its slot holds it; returns its address.
    T* new_element()
    {
        new_block();
        ++m_nb;
        return m_blocks[m_nb_blocks - 1] + m_used++;
    }

    // Appends a copy of x; returns its index (the new nb).
    uint32_t add(const T& x)
    {
        *new_element() = x;    // elements never move, so x may be one of ours
        return m_nb;
    }

    // Inserts x at index i (1 <= i <= nb + 1), moving i..nb up by one.
    T* insert(const T& x, uint32_t i)
    {
        assert(i >= 1 && i <= m_nb + 1);
        T value(x);
        new_element();
        for (uint32_t k = m_nb - 1; k >= i; --k) *element(k + 1) = std::move(*element(k));
        *element(i) = std::move(value);
        return element(i);
    }

    // Removes element i by moving the last element into its place; returns
    // the former index of the moved element, 0 when element i was the last.
    uint32_t remove(uint32_t i)
    {
        assert(i >= 1 && i <= m_nb);
        --m_nb;
        bool moved = i - 1 != m_nb;
        if (moved) *element(i) = std::move(m_blocks[m_nb_blocks - 1][m_used - 1]);
        drop_last_slot();
        return moved ? m_nb + 1 : 0;
    }

    // Removes element i keeping the order: i+1..nb move down by one.
    void remove_ordered(uint32_t i)
    {
        assert(i >= 1 && i <= m_nb);
        for (uint32_t k = i; k < m_nb; ++k) *element(k) = std::move(*element(k + 1));
        --m_nb;
        drop_last_slot();
    }

    // Keeps the first n elements (n <= nb); n = 0 clears the table.
    void truncate(uint32_t n)
    {
        assert(n <= m_nb);
        if (n == 0) {
            clear();
            return;
        }
        m_nb = n;
        m_nb_blocks = (n - 1) / m_size_of_block + 1;
        m_used = (n - 1) % m_size_of_block + 1;
        for (uint32_t b = m_nb_blocks; b < m_nb_slots; ++b) {
            delete[] m_blocks[b];
            m_blocks[b] = nullptr;
        }
        m_nb_slots = m_nb_blocks;    // the array keeps its allocation
    }

    // Frees every block held in the pointer array and the array itself;
    // the counts are left to the caller.
    void free_blocks()
    {
        for (uint32_t b = 0; b < m_nb_slots; ++b) delete[] m_blocks[b];
        delete[] m_blocks;
        m_blocks = nullptr;
    }

    // Frees all storage; size_of_block is kept.
    void clear()
    {
        free_blocks();
        m_nb = m_used = m_nb_blocks = m_nb_slots = 0;
    }

    // Compacted copy of other in one block of max(other.nb, 10) elements; a
    // source that never allocated gives an empty table of its block size.
    void copy_from(const BLOCTAB& other)
    {
        if (this == &other) return;
        clear();
        if (other.m_nb_slots == 0) {
            m_size_of_block = other.m_size_of_block;
            return;
        }
        m_size_of_block = other.m_nb > 10 ? other.m_nb : 10;
        m_blocks = new T*[1];
        m_blocks[0] = nullptr;
        m_nb_slots = 1;
        m_blocks[0] = new T[m_size_of_block]();
        m_nb_blocks = 1;
        for (uint32_t i = 1; i <= other.m_nb; ++i) m_blocks[0][i - 1] = *other.element(i);
        m_used = m_nb = other.m_nb;
    }

    // First element equal to the value, null when absent.
    T* find(const T& value) const
    {
        for (uint32_t i = 1; i <= m_nb; ++i)
            if (*element(i) == value) return element(i);
        return nullptr;
    }

    // Index of the first element whose first 32-bit word equals the value.
    uint32_t index_of(uint32_t value) const
    {
        for (uint32_t i = 1; i <= m_nb; ++i)
            if (table_first_word(*element(i)) == value) return i;
        return 0;
    }

    // Same count, and every element of this table found in the other.
    bool same_elements(const BLOCTAB& other) const
    {
        if (m_nb != other.m_nb) return false;
        for (uint32_t i = 1; i <= m_nb; ++i)
            if (!other.find(*element(i))) return false;
        return true;
    }

private:
    friend class BLOCTAB_ITERATOR<T, I>;

    // The last slot in use is given up; an emptied last block is freed.
    void drop_last_slot()
    {
        if (m_used < 2) {
            delete[] m_blocks[m_nb_blocks - 1];
            m_blocks[m_nb_blocks - 1] = nullptr;
            --m_nb_blocks;
            m_used = m_size_of_block;
        } else {
            --m_used;
        }
    }

    T** m_blocks = nullptr;
    uint32_t m_nb = 0;
    uint32_t m_used = 0;
    uint32_t m_nb_blocks = 0;
    uint32_t m_nb_slots = 0;
    uint32_t m_size_of_block;
};

template <class T, class I = unsigned>
class BLOCTAB_ITERATOR {
public:
    static constexpr uint32_t BEFORE_FIRST = 0xFFFFFFFFu;

    explicit BLOCTAB_ITERATOR(const BLOCTAB<T, I>* table) : m_table(table) { reset(); }

    // Before the first element.
    void reset()
    {
        m_block = 0;
        m_position = BEFORE_FIRST;
        m_slot = BEFORE_FIRST;
        m_current = nullptr;
    }

    // Steps to the following element: its index, or 0 at the end.  At the
    // end the cursor stays on the place after the last element (position =
    // nb); when the table has grown since, that place holds the following
    // element, which is the one returned.
    uint32_t next()
    {
        uint32_t nb = m_table->m_nb;
        if (m_position != BEFORE_FIRST && m_position >= nb) {
            m_current = nullptr;
            return 0;
        }
        if (m_position != BEFORE_FIRST && !m_current) {
            m_current = m_table->m_blocks[m_block] + m_slot;
            return m_position + 1;
        }
        ++m_slot;
        ++m_position;
        if (m_slot == m_table->m_size_of_block) {
            ++m_block;
            m_slot = 0;
        }
        if (m_position < nb) {
            m_current = m_table->m_blocks[m_block] + m_slot;
            return m_position + 1;
        }
        m_current = nullptr;
        return 0;
    }

    // Steps back: the index of the element reached, or 0 before the first.
    uint32_t previous()
    {
        if (m_position == BEFORE_FIRST) return 0;
        uint32_t old = m_position;
        --m_slot;
        --m_position;
        if (m_slot == BEFORE_FIRST && m_block > 0) {
            --m_block;
            m_slot = m_table->m_size_of_block - 1;
        }
        if (old == 0) {
            m_current = nullptr;
            return 0;
        }
        m_current = m_table->m_blocks[m_block] + m_slot;
        return m_position + 1;
    }

    // Makes element i (1 <= i <= nb) the current one.
    void seek(uint32_t i)
    {
        assert(i >= 1 && i <= m_table->m_nb);
        m_position = i - 1;
        m_block = m_position / m_table->m_size_of_block;
        m_slot = m_position % m_table->m_size_of_block;
        m_current = m_table->m_blocks[m_block] + m_slot;
    }

    // As next, but starts again from the first element after the end.
    uint32_t next_cyclic()
    {
        if (m_position >= m_table->m_nb) reset();
        return next();
    }

    uint32_t index() const { return m_position + 1; }
    T* current() const { return m_current; }
    uint32_t position() const { return m_position; }
    uint32_t block() const { return m_block; }
    uint32_t slot() const { return m_slot; }

private:
    uint32_t m_block;
    uint32_t m_position;
    uint32_t m_slot;
    T* m_current;
    const BLOCTAB<T, I>* m_table;
};
