// The input of a fuzz target of the server's study readers as an XML
// document in memory, read once in each keyword language (found from the
// text, French, English) with the messages formatted and then dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"

// Calls read(document) with each keyword and message language set, the
// document a stream of the bytes from their start; both languages are
// undetermined again at the end.
template <class READ> void read_document_in_each_language(const uint8_t* data, size_t size, READ read)
{
    static std::ostream discard(nullptr);
    static const bool tables = [] {
        fill_keyword_tables();
        return true;
    }();
    (void)tables;
    main_catalogue.stream = &discard;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (uint32_t language : {0u, 1u, 2u}) {
        keyword_catalogue.language = language;
        message_display.language = language;
        std::istringstream document(text);
        read(document);
    }
    keyword_catalogue.language = 0;
    message_display.language = 0;
}
