// Flat dynamic array of the processor.
//
// DYNTAB holds {capacity, nb, elements}: a contiguous array addressed from 1
// that doubles (from one element) when it is full.  Element addresses change
// when the array grows; tables whose elements must keep their address use a
// BLOCTAB instead.  Storage is always fully constructed: every one of the
// `capacity` places holds a value-initialised element (all zeros for plain
// records), the first `nb` of which are in use.  Reading and writing a table
// in a file: support/binfile/dyntab_file.h.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "utils/table_key.h"

template <class T, class I = unsigned> class DYNTAB_BASE {
    static_assert(std::is_same_v<I, unsigned> && sizeof(unsigned) == 4, "32-bit indices");

public:
    uint32_t capacity() const { return capacity_; }
    uint32_t nb() const { return nb_; }
    // Sets the count without touching the storage; n stays within capacity.
    void set_nb(uint32_t n)
    {
        assert(n <= capacity_);
        nb_ = n;
    }
    // Element i, 1 <= i <= capacity (no check beyond an assertion).
    T* element(uint32_t i) const
    {
        assert(i >= 1 && i <= capacity_);
        return elements_ + (i - 1);
    }
    T& item(uint32_t i) const { return *element(i); }
    // The storage itself (element 1 at offset 0); null when capacity is 0.
    T* data() const { return elements_; }

protected:
    static T* allocate(uint32_t n) { return n ? new T[n]() : nullptr; }

    uint32_t capacity_ = 0;
    uint32_t nb_ = 0;
    T* elements_ = nullptr;
};

template <class T, class I = unsigned> class DYNTAB : public DYNTAB_BASE<T, I> {
    using BASE = DYNTAB_BASE<T, I>;
    using BASE::capacity_;
    using BASE::elements_;
    using BASE::nb_;

public:
    // Capacity n, no element in use.
    explicit DYNTAB(uint32_t n = 0) { init(n); }
    // Capacity and count n; every element a copy of *value when given.
    DYNTAB(uint32_t n, const T* value)
    {
        init(n);
        nb_ = n;
        if (value)
            for (uint32_t i = 0; i < n; ++i)
                elements_[i] = *value;
    }
    // Same capacity as the source, its nb elements copied.
    DYNTAB(const DYNTAB& other)
    {
        init(other.capacity_);
        copy_elements(other);
    }
    // Capacity becomes the source's nb (not its capacity).
    DYNTAB& operator=(const DYNTAB& other)
    {
        if (this != &other) {
            clear();
            init(other.nb_);
            copy_elements(other);
        }
        return *this;
    }
    ~DYNTAB() { delete[] elements_; }

    // Fresh storage of n constructed elements, none in use.
    void init(uint32_t n)
    {
        clear();
        elements_ = BASE::allocate(n);
        capacity_ = n;
    }

    // Changes the capacity to n, keeping the first min(nb, n) elements.
    void resize(uint32_t n)
    {
        if (n == 0) {
            clear();
            return;
        }
        T* fresh = BASE::allocate(n);
        uint32_t keep = nb_ < n ? nb_ : n;
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (keep)
                std::memcpy(static_cast<void*>(fresh), elements_, sizeof(T) * keep);
        } else {
            for (uint32_t i = 0; i < keep; ++i)
                fresh[i] = std::move(elements_[i]);
        }
        delete[] elements_;
        elements_ = fresh;
        capacity_ = n;
        nb_ = keep;
    }

    // Appends a copy of x; returns its index (the new nb).
    uint32_t add(const T& x)
    {
        if (nb_ == capacity_) {
            if (elements_ <= &x && &x < elements_ + capacity_) {
                T copy(x); // x lives in the storage that grow() frees
                grow();
                elements_[nb_] = std::move(copy);
                return ++nb_;
            }
            grow();
        }
        elements_[nb_] = x;
        return ++nb_;
    }

    // Appends one element as the storage holds it; returns its address.
    T* new_element()
    {
        if (nb_ == capacity_)
            grow();
        return elements_ + nb_++;
    }

    // Frees the storage; capacity, nb and elements become 0.
    void clear()
    {
        delete[] elements_;
        elements_ = nullptr;
        capacity_ = 0;
        nb_ = 0;
    }

    // Copies other's elements into the existing storage (capacity >= other.nb).
    void assign_contents(const DYNTAB& other)
    {
        assert(capacity_ >= other.nb_);
        if (this != &other)
            copy_elements(other);
    }

    // Index of the first element equal to the value (records: whose first
    // 32-bit word equals it); 0 when absent.
    template <class V> uint32_t index_of(const V& value) const
    {
        for (uint32_t i = 0; i < nb_; ++i) {
            if constexpr (std::is_same_v<V, T>) {
                if (elements_[i] == value)
                    return i + 1;
            } else {
                if (table_first_word(elements_[i]) == uint32_t(value))
                    return i + 1;
            }
        }
        return 0;
    }

    // For a table of unsigned values in ascending order without duplicates:
    // inserts v in its place; false when v was present already.
    bool insert_sorted(uint32_t v)
    {
        static_assert(std::is_same_v<T, unsigned>, "sorted sets of unsigned values");
        uint32_t n = add(v);
        for (uint32_t i = 1; i <= n; ++i) {
            uint32_t e = elements_[i - 1];
            if (e == v) {
                if (i == n)
                    return true;
                nb_ = n - 1;
                return false;
            }
            if (e > v) {
                std::memmove(elements_ + i, elements_ + i - 1, sizeof(T) * (n - i));
                elements_[i - 1] = v;
                return true;
            }
        }
        return true;
    }

private:
    void grow()
    {
        assert(capacity_ < 0xFFFFFFFFu);
        resize(capacity_ == 0 ? 1 : capacity_ < 0x80000000u ? capacity_ * 2 : 0xFFFFFFFFu);
    }

    void copy_elements(const DYNTAB& other)
    {
        for (uint32_t i = 0; i < other.nb_; ++i)
            elements_[i] = other.elements_[i];
        nb_ = other.nb_;
    }
};
