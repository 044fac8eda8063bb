// Walks over the elements that a keyed table of the knowledge base holds.
#pragma once

#include "utils/htable.h"

// Calls f on every element of the table that is not released, in storage order.
template <class T, class F> void for_each_held(const HTABLE<T>& table, F f)
{
    HTABLE_ITERATOR<T> it(&table);
    while (it.next() != 0)
        f(*it.current());
}
