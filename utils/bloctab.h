// Block table of the processor and its cursor.
//
// BLOCTAB keeps elements addressed from 1 in blocks of `size_of_block`
// elements with a growing array of block pointers: an element never moves
// while the table grows, so its address may be kept (hash-table chains are
// plain pointers into these blocks).  The table is compact: element i is slot
// (i-1) mod size_of_block of block (i-1) div size_of_block.  A block is
// allocated raw and its slots are constructed (value-initialised) the first
// time new_element hands them out, so a table costs what it has held, not
// its block size: every slot of a block before the last holds a constructed
// element, and the last block the first `made` of them (at least `used`;
// slots between `used` and `made` are constructed but unused, as a removal
// or a truncation leaves them).  Pointer slots past nb_blocks are null.
//
// BLOCTAB_ITERATOR walks a table forwards or backwards; its position is all
// ones before the first element.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "utils/table_key.h"

template <class T, class I> class BLOCTAB_ITERATOR;

template <class T, class I = unsigned> class BLOCTAB {
    static_assert(std::is_same_v<I, unsigned> && sizeof(unsigned) == 4, "32-bit indices");

public:
    // No storage until the first element; size must be at least 1.
    explicit BLOCTAB(uint32_t size) : size_of_block_(size) { assert(size >= 1); }
    BLOCTAB(const BLOCTAB& other) : size_of_block_(other.size_of_block_) { copy_from(other); }
    // A move lays the elements out as a copy does (compacted in one block),
    // moved rather than copied, and leaves the other empty.
    BLOCTAB(BLOCTAB&& other) : size_of_block_(other.size_of_block_)
    {
        move_elements_from(other);
        other.clear();
    }
    BLOCTAB& operator=(BLOCTAB&& other)
    {
        if (this != &other) {
            move_elements_from(other);
            other.clear();
        }
        return *this;
    }
    BLOCTAB& operator=(const BLOCTAB& other)
    {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    ~BLOCTAB() { clear(); }

    uint32_t nb_cur() const { return nb_; }
    uint32_t size_of_block() const { return size_of_block_; }
    uint32_t nb_blocks() const { return nb_blocks_; }
    uint32_t nb_slots() const { return nb_slots_; }
    uint32_t used() const { return used_; }

    // Address of element i, 1 <= i <= nb.
    T* element(uint32_t i) const
    {
        assert(i >= 1 && i <= nb_);
        uint32_t k = i - 1;
        return blocks_[k / size_of_block_] + k % size_of_block_;
    }

    // Makes room for one more element (a new block when the last is full).
    void new_block()
    {
        if (nb_blocks_ > 0 && used_ != size_of_block_)
            return;
        if (nb_blocks_ == nb_slots_) {
            uint32_t slots = nb_slots_ ? nb_slots_ * 2 : 1;
            T** fresh = new T*[slots];
            for (uint32_t b = 0; b < nb_blocks_; ++b)
                fresh[b] = blocks_[b];
            for (uint32_t b = nb_blocks_; b < slots; ++b)
                fresh[b] = nullptr;
            delete[] blocks_;
            blocks_ = fresh;
            nb_slots_ = slots;
        }
        assert(blocks_[nb_blocks_] == nullptr);
        blocks_[nb_blocks_] = allocate_block();
        ++nb_blocks_;
        used_ = 0;
        made_ = 0;
    }

    // Appends one element as its slot holds it (a value-initialised element
    // when the slot was never handed out); returns its address.
    T* new_element()
    {
        new_block();
        T* slot = blocks_[nb_blocks_ - 1] + used_;
        if (used_ == made_) {
            ::new (static_cast<void*>(slot)) T();
            ++made_;
        }
        ++nb_;
        ++used_;
        return slot;
    }

    // Appends a copy of x; returns its index (the new nb).
    uint32_t add(const T& x)
    {
        *new_element() = x; // elements never move, so x may be one of ours
        return nb_;
    }

    // Inserts x at index i (1 <= i <= nb + 1), moving i..nb up by one.
    T* insert(const T& x, uint32_t i)
    {
        assert(i >= 1 && i <= nb_ + 1);
        T value(x);
        new_element();
        for (uint32_t k = nb_ - 1; k >= i; --k)
            *element(k + 1) = std::move(*element(k));
        *element(i) = std::move(value);
        return element(i);
    }

    // Removes element i by moving the last element into its place; returns
    // the former index of the moved element, 0 when element i was the last.
    uint32_t remove(uint32_t i)
    {
        assert(i >= 1 && i <= nb_);
        --nb_;
        bool moved = i - 1 != nb_;
        if (moved)
            *element(i) = std::move(blocks_[nb_blocks_ - 1][used_ - 1]);
        drop_last_slot();
        return moved ? nb_ + 1 : 0;
    }

    // Removes element i keeping the order: i+1..nb move down by one.
    void remove_ordered(uint32_t i)
    {
        assert(i >= 1 && i <= nb_);
        for (uint32_t k = i; k < nb_; ++k)
            *element(k) = std::move(*element(k + 1));
        --nb_;
        drop_last_slot();
    }

    // Keeps the first n elements (n <= nb); n = 0 clears the table.
    void truncate(uint32_t n)
    {
        assert(n <= nb_);
        if (n == 0) {
            clear();
            return;
        }
        const uint32_t blocks = (n - 1) / size_of_block_ + 1;
        for (uint32_t b = blocks; b < nb_blocks_; ++b) {
            release_block(blocks_[b], constructed_in(b));
            blocks_[b] = nullptr;
        }
        if (blocks != nb_blocks_)
            made_ = size_of_block_; // the new last block was full
        nb_ = n;
        nb_blocks_ = blocks;
        used_ = (n - 1) % size_of_block_ + 1;
        nb_slots_ = nb_blocks_; // the array keeps its allocation
    }

    // Frees every block held in the pointer array and the array itself;
    // the counts are left to the caller.
    void free_blocks()
    {
        for (uint32_t b = 0; b < nb_blocks_; ++b)
            release_block(blocks_[b], constructed_in(b));
        delete[] blocks_;
        blocks_ = nullptr;
    }

    // Frees all storage; size_of_block is kept.
    void clear()
    {
        free_blocks();
        nb_ = used_ = made_ = nb_blocks_ = nb_slots_ = 0;
    }

    // Compacted copy of other in one block of max(other.nb, 10) elements; a
    // source that never allocated gives an empty table of its block size.
    void copy_from(const BLOCTAB& other)
    {
        fill_from(other, [](const T& x) -> const T& { return x; });
    }
    // The same layout, each element moved out of the other (left in place,
    // moved from).
    void move_elements_from(BLOCTAB& other)
    {
        fill_from(other, [](const T& x) -> T&& { return std::move(const_cast<T&>(x)); });
    }

private:
    template <class TAKE> void fill_from(const BLOCTAB& other, TAKE take)
    {
        if (this == &other)
            return;
        clear();
        if (other.nb_slots_ == 0) {
            size_of_block_ = other.size_of_block_;
            return;
        }
        size_of_block_ = other.nb_ > 10 ? other.nb_ : 10;
        blocks_ = new T*[1];
        blocks_[0] = nullptr;
        nb_slots_ = 1;
        blocks_[0] = allocate_block();
        nb_blocks_ = 1;
        for (uint32_t i = 1; i <= other.nb_; ++i) {
            T* slot = ::new (static_cast<void*>(blocks_[0] + (i - 1))) T();
            made_ = i;
            *slot = take(*other.element(i));
        }
        used_ = nb_ = other.nb_;
    }

public:
    // Exchanges the elements of the two tables (their storage changes hands).
    void swap(BLOCTAB& other)
    {
        std::swap(blocks_, other.blocks_);
        std::swap(nb_, other.nb_);
        std::swap(used_, other.used_);
        std::swap(nb_blocks_, other.nb_blocks_);
        std::swap(nb_slots_, other.nb_slots_);
        std::swap(made_, other.made_);
        std::swap(size_of_block_, other.size_of_block_);
    }

    // First element equal to the value, null when absent.
    T* find(const T& value) const
    {
        for (uint32_t i = 1; i <= nb_; ++i)
            if (*element(i) == value)
                return element(i);
        return nullptr;
    }

    // Index of the first element whose first 32-bit word equals the value.
    uint32_t index_of(uint32_t value) const
    {
        for (uint32_t i = 1; i <= nb_; ++i)
            if (table_first_word(*element(i)) == value)
                return i;
        return 0;
    }

    // Same count, and every element of this table found in the other.
    bool same_elements(const BLOCTAB& other) const
    {
        if (nb_ != other.nb_)
            return false;
        for (uint32_t i = 1; i <= nb_; ++i)
            if (!other.find(*element(i)))
                return false;
        return true;
    }

private:
    friend class BLOCTAB_ITERATOR<T, I>;

    // The last slot in use is given up; an emptied last block is freed.
    void drop_last_slot()
    {
        if (used_ < 2) {
            release_block(blocks_[nb_blocks_ - 1], made_);
            blocks_[nb_blocks_ - 1] = nullptr;
            --nb_blocks_;
            used_ = size_of_block_;
            made_ = size_of_block_; // the block before was full
        } else {
            --used_;
        }
    }

    // Raw storage for one block; no slot constructed.
    T* allocate_block() { return std::allocator<T>().allocate(size_of_block_); }
    // Destroys the first `made` slots of a block and frees it.
    void release_block(T* block, uint32_t made)
    {
        if (block == nullptr)
            return;
        std::destroy_n(block, made);
        std::allocator<T>().deallocate(block, size_of_block_);
    }
    // Constructed slots of block b (0-based, b < nb_blocks).
    uint32_t constructed_in(uint32_t b) const { return b + 1 == nb_blocks_ ? made_ : size_of_block_; }

    T** blocks_ = nullptr;
    uint32_t nb_ = 0;
    uint32_t used_ = 0;
    uint32_t made_ = 0; // constructed slots of the last block
    uint32_t nb_blocks_ = 0;
    uint32_t nb_slots_ = 0;
    uint32_t size_of_block_;
};

template <class T, class I = unsigned> class BLOCTAB_ITERATOR {
public:
    static constexpr uint32_t BEFORE_FIRST = 0xFFFFFFFFu;

    explicit BLOCTAB_ITERATOR(const BLOCTAB<T, I>* table) : table_(table) { reset(); }

    // Before the first element.
    void reset()
    {
        block_ = 0;
        position_ = BEFORE_FIRST;
        slot_ = BEFORE_FIRST;
        current_ = nullptr;
    }

    // Steps to the following element: its index, or 0 at the end.  At the
    // end the cursor stays on the place after the last element (position =
    // nb); when the table has grown since, that place holds the following
    // element, which is the one returned.
    uint32_t next()
    {
        uint32_t nb = table_->nb_;
        if (position_ != BEFORE_FIRST && position_ >= nb) {
            current_ = nullptr;
            return 0;
        }
        if (position_ != BEFORE_FIRST && !current_) {
            current_ = table_->blocks_[block_] + slot_;
            return position_ + 1;
        }
        ++slot_;
        ++position_;
        if (slot_ == table_->size_of_block_) {
            ++block_;
            slot_ = 0;
        }
        if (position_ < nb) {
            current_ = table_->blocks_[block_] + slot_;
            return position_ + 1;
        }
        current_ = nullptr;
        return 0;
    }

    // Steps back: the index of the element reached, or 0 before the first.
    uint32_t previous()
    {
        if (position_ == BEFORE_FIRST)
            return 0;
        uint32_t old = position_;
        --slot_;
        --position_;
        if (slot_ == BEFORE_FIRST && block_ > 0) {
            --block_;
            slot_ = table_->size_of_block_ - 1;
        }
        if (old == 0) {
            current_ = nullptr;
            return 0;
        }
        current_ = table_->blocks_[block_] + slot_;
        return position_ + 1;
    }

    // Makes element i (1 <= i <= nb) the current one.
    void seek(uint32_t i)
    {
        assert(i >= 1 && i <= table_->nb_);
        position_ = i - 1;
        block_ = position_ / table_->size_of_block_;
        slot_ = position_ % table_->size_of_block_;
        current_ = table_->blocks_[block_] + slot_;
    }

    // As next, but starts again from the first element after the end.
    uint32_t next_cyclic()
    {
        if (position_ >= table_->nb_)
            reset();
        return next();
    }

    uint32_t index() const { return position_ + 1; }
    T* current() const { return current_; }
    uint32_t position() const { return position_; }
    uint32_t block() const { return block_; }
    uint32_t slot() const { return slot_; }

private:
    uint32_t block_;
    uint32_t position_;
    uint32_t slot_;
    T* current_;
    const BLOCTAB<T, I>* table_;
};
