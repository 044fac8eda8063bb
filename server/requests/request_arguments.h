// Small readers shared by the request handlers.
#pragma once

#include <cstring>

// A boolean argument: true for the texts "VRAI" and "TRUE" only (null is false).
inline bool is_true_text(const char* text)
{
    return text != nullptr && (std::strcmp(text, "VRAI") == 0 || std::strcmp(text, "TRUE") == 0);
}
