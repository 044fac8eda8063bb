// Correspondence tables: from a key symbol to a record.
//
// CORRESP_TAB is the hash table of the message and display catalogues: each
// element pairs the symbol of a key (in the message-key table) with a record.
// get() never fails: an unknown key gives the default record of the type
// (one process-wide probe item per record type, whose key each call
// overwrites).
#pragma once

#include <cstdint>

#include "utils/htable.h"

template <class T, class I = unsigned> struct CORRESP {
    uint32_t key = 0;
    T record{};
};

template <class T, class I = unsigned> class CORRESP_TAB : public HTABLE<CORRESP<T, I>, I> {
public:
    using ELEMENT = CORRESP<T, I>;
    using BASE = HTABLE<ELEMENT, I>;

    static constexpr uint32_t NB_BUCKETS = 1009;
    static constexpr uint32_t BLOCK_SIZE = 1000;

    // The key functions below are the ones every catalogue uses.
    explicit CORRESP_TAB(typename BASE::equal_function equal_fn = &key_equal,
                         typename BASE::code_function code_fn = &key_code)
        : BASE(NB_BUCKETS, BLOCK_SIZE, equal_fn, code_fn)
    {
    }

    static uint32_t key_code(const ELEMENT* e) { return e->key; }
    static bool key_equal(const ELEMENT* stored, const ELEMENT* probe) { return stored->key == probe->key; }

    // The record stored under the key, else the default record of T.
    const T* get(const unsigned* key) const
    {
        static ELEMENT probe;
        probe.key = *key;
        const ELEMENT* found = this->find(&probe);
        return found ? &found->record : &probe.record;
    }
    const T* get(unsigned key) const { return get(&key); }
};
