// A message name: a key of the message tables known at compile time.
//
// Every key of a table of rows (MESSAGE_ROW, DISPLAY_ROW, UNRECORDED_KEY) has
// its name msg::KEY in support/messages/message_names.h, which the build
// generates from the tables (cmake/message_names.py): code names a key by it,
// so that a misspelt key does not compile.  A name reads as its key's text
// where a text is wanted; a text is no name.  No dependency.
#pragma once

struct MESSAGE_NAME {
    const char* text;

    constexpr operator const char*() const { return text; }
};
