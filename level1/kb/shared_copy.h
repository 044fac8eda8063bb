// A record part that copies by sharing: copies and assignments of the holder
// share one T, and the first change through edit() gives the changed holder
// a T of its own (copy on write).  A holder that never held a value reads as
// the empty T that MAKE returns, and makes one from it on its first change.
// Items copied by the thousand (the members a type inherits) keep their lists
// this way, so that a copy that changes nothing costs no allocation.
#pragma once

#include <memory>
#include <utility>

template <class T, T (*MAKE)()> class SHARED_COPY {
public:
    SHARED_COPY() = default;

    // The value, read only: the shared one, or the empty T.
    const T& get() const { return p_ ? *p_ : empty(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }

    // The value, to be changed: made the holder's own first.  A reference
    // taken this way is the holder's until the holder is copied.
    T& edit()
    {
        if (!p_)
            p_ = std::make_shared<T>(empty());
        else if (p_.use_count() > 1)
            p_ = std::make_shared<T>(*p_);
        return *p_;
    }

    // The value replaced by a copy of v.
    void assign(const T& v) { p_ = std::make_shared<T>(v); }

    static const T& empty()
    {
        static const T value = MAKE();
        return value;
    }

private:
    std::shared_ptr<T> p_;
};
