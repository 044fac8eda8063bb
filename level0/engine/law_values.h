// LAW_VALUES: the law parameters that a state keeps for one occurrence rule.
// A short list of doubles with room for four in the object itself, so that a
// state of many rules is copied without an allocation or a call per rule;
// longer lists (an instantaneous rule of many transitions) take a block of
// their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class LAW_VALUES {
public:
    static constexpr uint32_t IN_PLACE = 4;

    LAW_VALUES() = default;
    LAW_VALUES(const LAW_VALUES& other) { *this = other; }
    LAW_VALUES& operator=(const LAW_VALUES& other)
    {
        if (this == &other)
            return *this;
        if (heap_ == nullptr && other.size_ <= IN_PLACE) {
            std::memcpy(place_, other.data(), sizeof place_);
            size_ = other.size_;
            return *this;
        }
        reserve(other.size_);
        std::memcpy(data(), other.data(), sizeof(double) * other.size_);
        size_ = other.size_;
        return *this;
    }
    ~LAW_VALUES() { delete[] heap_; }

    // The assignment, without its test of a copy into itself (the lists
    // are two different ones).
    void copy_other(const LAW_VALUES& other)
    {
        if ((heap_ == nullptr) & (other.heap_ == nullptr)) {
            std::memcpy(place_, other.place_, sizeof place_);
            size_ = other.size_;
            return;
        }
        *this = other;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double* data() { return heap_ != nullptr ? heap_ : place_; }
    const double* data() const { return heap_ != nullptr ? heap_ : place_; }
    double& operator[](size_t i) { return data()[i]; }
    double operator[](size_t i) const { return data()[i]; }
    double* begin() { return data(); }
    double* end() { return data() + size_; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + size_; }

    void clear() { size_ = 0; }
    // n values, each v.
    void assign(size_t n, double v)
    {
        reserve(static_cast<uint32_t>(n));
        double* p = data();
        for (size_t i = 0; i < n; ++i)
            p[i] = v;
        size_ = static_cast<uint32_t>(n);
    }
    // Room for n values, their values left as they are (to be set).
    void set_size(size_t n)
    {
        reserve(static_cast<uint32_t>(n));
        size_ = static_cast<uint32_t>(n);
    }
    // n values: those kept, then zeros.
    void resize(size_t n)
    {
        reserve(static_cast<uint32_t>(n));
        double* p = data();
        for (size_t i = size_; i < n; ++i)
            p[i] = 0.0;
        size_ = static_cast<uint32_t>(n);
    }

private:
    // Room for n values, the present ones kept.
    void reserve(uint32_t n)
    {
        if (n <= capacity_)
            return;
        double* block = new double[n];
        std::memcpy(block, data(), sizeof(double) * size_);
        delete[] heap_;
        heap_ = block;
        capacity_ = n;
    }

    uint32_t size_ = 0;
    uint32_t capacity_ = IN_PLACE;
    double* heap_ = nullptr;
    double place_[IN_PLACE] = {};
};
