// The input of a level-1 parser's fuzz target as a text file, read once in
// each keyword language (found from the text, French, English), or in the
// one language its size picks, with the messages formatted and then dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "fuzz/fuzz_languages.h"
#include "fuzz/fuzz_temp_file.h"

// Writes the bytes into the target's file `name`, then calls read(path) with
// each keyword and message language set; both languages are undetermined
// again at the end.
template <class READ>
void read_in_languages(const char* target, const char* name, const uint8_t* data, size_t size,
                       std::initializer_list<uint32_t> languages, READ read)
{
    const std::string path = fuzz_temp_file(target, name, data, size);
    if (!path.empty())
        in_languages(languages, [&] { read(path.c_str()); });
}

template <class READ>
void read_in_each_language(const char* target, const char* name, const uint8_t* data, size_t size, READ read)
{
    read_in_languages(target, name, data, size, {0u, 1u, 2u}, read);
}

// The same in one language, picked by the size of the input (size mod 3:
// found from the text, French, English): a mutation that changes the length
// tries the text in another language, and each input costs one reading.
template <class READ>
void read_in_a_language(const char* target, const char* name, const uint8_t* data, size_t size, READ read)
{
    read_in_languages(target, name, data, size, {uint32_t(size % 3)}, read);
}
