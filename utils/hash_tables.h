// The hash tables of the system: their sizes and key functions.
//
// Each keyed collection of the processor is an HTABLE (or a class derived
// from one) built with the bucket count and block size of its row in
// htable_shapes, and with key functions made from the templates below: by a
// 32-bit name symbol held in a field, by the value a member function returns
// (the rules, keyed by their name accessor), or by three words (the shared
// expression nodes).  TLM_HNAME_TAB, the set of name symbols, is complete
// here; the other element types belong to their owners, whose table classes
// derive from KEYED_HTABLE.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "utils/htable.h"

struct HTABLE_SHAPE {
    uint32_t nb_buckets;
    uint32_t block_size; // as asked; HTABLE raises it to at least 10
    bool grows = false;  // the table raises its bucket count as it fills (HTABLE::set_growing)
};

enum class HTABLE_KIND : uint32_t {
    error_messages,    // CORRESP_TAB<ERROR_MESSAGE>
    display_messages,  // CORRESP_TAB<DISPLAY_MESSAGE>
    expressions,       // TLM1_EXPRESSION_TAB (buckets: next prime from 5003)
    types,             // TLM1_TYPE_TAB
    objects,           // TLM1_OBJECT_TAB
    precomp_constants, // TLM1_PRECOMP_CST_TAB (HTABLE_CODE)
    opt_attributes,    // OPT_ATTR_TAB (HTABLE_CODE, 64-bit key)
    variables,         // TLM1_VARIABLE_TAB
    inter_rules,       // TLM1_INTER_RULE_TAB
    occur_rules,       // TLM1_OCCUR_RULE_TAB
    interfaces,        // TLM1_INTERFACE_TAB
    object_interfaces, // TLM0_INTERFACE_TAB
    name_sets,         // TLM_HNAME_TAB
    fiab_models,       // TLM1_FIAB_MODEL_MODEL_TAB
    algorithms,        // ALGORITHME_OD_TAB
};

// The first odd number from n (n itself when odd) that no odd number from
// the odd-made integer square root of n down to 3 divides.
constexpr uint32_t next_prime(uint32_t n)
{
    uint32_t d = 0;
    while (uint64_t(d + 1) * (d + 1) <= n)
        ++d;
    if (d % 2 == 0)
        ++d;
    uint32_t candidate = n % 2 == 0 ? n + 1 : n;
    for (;; candidate += 2) {
        bool divided = false;
        for (uint32_t k = d; k >= 3 && !divided; k -= 2)
            divided = candidate % k == 0;
        if (!divided)
            return candidate;
    }
}

// One row per table kind, in the order of HTABLE_KIND.
inline constexpr HTABLE_SHAPE htable_shapes[] = {
    {1009, 1000},             // error_messages
    {1009, 1000},             // display_messages
    {next_prime(5003), 5003}, // expressions
    {211, 211, true},         // types
    {211, 211, true},         // objects
    {100, 0},                 // precomp_constants
    {100, 0},                 // opt_attributes
    {53, 53, true},           // variables
    {37, 37, true},           // inter_rules
    {37, 37, true},           // occur_rules
    {19, 19, true},           // interfaces
    {19, 19, true},           // object_interfaces
    {19, 19, true},           // name_sets
    {15, 15, true},           // fiab_models
    {5, 5, true},             // algorithms
};
static_assert(sizeof htable_shapes / sizeof htable_shapes[0] == uint32_t(HTABLE_KIND::algorithms) + 1);

constexpr HTABLE_SHAPE htable_shape(HTABLE_KIND kind) { return htable_shapes[uint32_t(kind)]; }

// Keyed by a 32-bit name symbol in a field (Key: a pointer to that member,
// possibly of a base class of T).
template <class T, auto Key> uint32_t field_key_code(const T* e) { return e->*Key; }
template <class T, auto Key> bool field_key_equal(const T* stored, const T* probe)
{
    return stored->*Key == probe->*Key;
}

// Keyed by the symbol a const member function returns (the rules' name).
template <class T, auto Name> uint32_t method_key_code(const T* e) { return (e->*Name)(); }
template <class T, auto Name> bool method_key_equal(const T* stored, const T* probe)
{
    return (stored->*Name)() == (probe->*Name)();
}

// Expression nodes: three words a, b, c; code (b rotated left 16) ^ c ^ a.
constexpr uint32_t three_word_code(uint32_t a, uint32_t b, uint32_t c)
{
    return ((b << 16) | (b >> 16)) ^ c ^ a;
}
template <class T> uint32_t three_word_key_code(const T* e)
{
    static_assert(sizeof(T) == 12 && std::is_trivially_copyable_v<T>, "three 32-bit words");
    uint32_t w[3];
    std::memcpy(w, e, sizeof w);
    return three_word_code(w[0], w[1], w[2]);
}
template <class T> bool three_word_key_equal(const T* stored, const T* probe)
{
    static_assert(sizeof(T) == 12 && std::is_trivially_copyable_v<T>, "three 32-bit words");
    return std::memcmp(stored, probe, sizeof(T)) == 0;
}

// A table of the system built with the shape of its kind (growing when the
// kind's members may run into thousands) and the given key functions: a derived table class is this with its
// element and key, e.g.
//   class TLM1_VARIABLE_TAB : public KEYED_HTABLE<TLM1_VARIABLE, HTABLE_KIND::variables,
//       &field_key_code<TLM1_VARIABLE, &TLM1_VARIABLE::name>,
//       &field_key_equal<TLM1_VARIABLE, &TLM1_VARIABLE::name>> {};
template <class T, HTABLE_KIND Kind, uint32_t (*Code)(const T*), bool (*Equal)(const T*, const T*)>
class KEYED_HTABLE : public HTABLE<T> {
public:
    KEYED_HTABLE() : HTABLE<T>(htable_shape(Kind).nb_buckets, htable_shape(Kind).block_size, Equal, Code)
    {
        this->set_growing(htable_shape(Kind).grows);
    }
};

// A set of name symbols: code is the value itself.
inline uint32_t hname_code(const unsigned* v) { return *v; }
inline bool hname_equal(const unsigned* a, const unsigned* b) { return *a == *b; }

class TLM_HNAME_TAB : public KEYED_HTABLE<unsigned, HTABLE_KIND::name_sets, &hname_code, &hname_equal> {
public:
    // Stores the id without looking for it first; returns its index.
    uint32_t add(unsigned name) { return HTABLE<unsigned>::add(name); }
    // True when the id is held.
    bool find(unsigned name) const { return HTABLE<unsigned>::find(&name) != nullptr; }
};
