// Keys of table elements.
//
// The tables of the processor look elements up either by whole value (tables
// of unsigned values) or by the first 32-bit word of a record, which is the
// symbol number of the record's name.  table_first_word() reads that word.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// The first 32-bit word of an element: the value itself for an integral
// element, otherwise the first four bytes of a standard-layout record.
template <class T> inline uint32_t table_first_word(const T& element)
{
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return static_cast<uint32_t>(element);
    } else {
        static_assert(std::is_standard_layout_v<T> && sizeof(T) >= sizeof(uint32_t),
                      "keyed records start with a 32-bit word");
        uint32_t word;
        std::memcpy(&word, &element, sizeof word);
        return word;
    }
}
