// A message name: a key of the message tables known at compile time.
//
// Every key of a table of rows (MESSAGE_ROW, DISPLAY_ROW, UNRECORDED_KEY) has
// its name msg::KEY in support/messages/message_names.h, which the build
// generates from the tables (cmake/message_names.py): code names a key by it,
// so that a misspelt key does not compile.  A name reads as its key's text
// where a text is wanted; a text is no name: the constructor from a text is
// explicit, so that neither a string literal nor a character pointer becomes
// a name unless written MESSAGE_NAME{...}, as the generated names are.  The
// default name (or nullptr) is "no key", whose text is null.  No dependency.
#pragma once

#include <cstddef>

struct MESSAGE_NAME {
    const char* text = nullptr;

    constexpr MESSAGE_NAME() = default;
    constexpr MESSAGE_NAME(std::nullptr_t) {}
    constexpr explicit MESSAGE_NAME(const char* key_text) : text(key_text) {}

    constexpr operator const char*() const { return text; }
};
