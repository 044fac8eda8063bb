// Rows of the static message tables: each component keeps its table next to
// its code and registers it with a catalogue (support/messages/message_catalogue.h).
// No dependency, so that a table can be declared or defined anywhere.
#pragma once

#include <cstdint>

// Severities: 1 free text, 2 information, 3..5 warning, 6 error.
enum : int32_t {
    SEVERITY_FREE_TEXT = 1,
    SEVERITY_INFO = 2,
    SEVERITY_WARNING = 3,
    SEVERITY_HIGH_WARNING = 5, // the highest warning
    SEVERITY_ERROR = 6,
};

// A row of a static table of error records; a null key ends the table, a null
// English text is the French one.
struct MESSAGE_ROW {
    const char* key;
    int32_t severity;
    const char* french;
    const char* english;
};

// A row of a static table of display records, ended the same way.
struct DISPLAY_ROW {
    const char* key;
    const char* french;
    const char* english;
};

// An entry of a table of keys that are reported but have no record (each
// prints the text of unknown keys), ended by a null key: it gives them their
// names.
using UNRECORDED_KEY = const char*;
