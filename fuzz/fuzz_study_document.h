// The input of a fuzz target of the server's study readers as an XML
// document in memory, read once in each keyword language (found from the
// text, French, English) with the messages formatted and then dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_languages.h"

// Calls read(document) with each keyword and message language set, the
// document a stream of the bytes from their start; both languages are
// undetermined again at the end.
template <class READ> void read_document_in_each_language(const uint8_t* data, size_t size, READ read)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    in_languages({0u, 1u, 2u}, [&] {
        std::istringstream document(text);
        read(document);
    });
}
