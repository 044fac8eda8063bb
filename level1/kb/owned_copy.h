// An owned record that copies with its owner: a unique pointer whose copy
// and assignment duplicate the pointed record (null stays null), so that an
// item holding optional parts by value keeps the default copy operations.
#pragma once

#include <memory>
#include <utility>

template <class T> class OWNED_COPY {
public:
    OWNED_COPY() = default;
    OWNED_COPY(const OWNED_COPY& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
    OWNED_COPY(OWNED_COPY&&) noexcept = default;
    OWNED_COPY& operator=(const OWNED_COPY& other)
    {
        if (this != &other)
            p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
        return *this;
    }
    OWNED_COPY& operator=(OWNED_COPY&&) noexcept = default;

    // Replaces the record by a T built from the arguments; returns it.
    template <class... Args> T& emplace(Args&&... args)
    {
        p_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *p_;
    }
    void reset() { p_.reset(); }
    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    std::unique_ptr<T> p_;
};
