// The keyword and message languages a fuzz target reads its input in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>

#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"

// Calls read() once with each of the languages set (0 found from the text,
// 1 French, 2 English), the keyword tables filled once per process and the
// messages formatted and then dropped; both languages are undetermined again
// at the end.
template <class READ> void in_languages(std::initializer_list<uint32_t> languages, READ read)
{
    static std::ostream discard(nullptr);
    static const bool tables = [] {
        fill_keyword_tables();
        return true;
    }();
    (void)tables;
    main_catalogue.stream = &discard;
    for (uint32_t language : languages) {
        keyword_catalogue.language = language;
        message_display.language = language;
        read();
    }
    keyword_catalogue.language = 0;
    message_display.language = 0;
}
