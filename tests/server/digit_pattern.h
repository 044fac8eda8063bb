// Test helper: matching texts that hold times and counts against a pattern
// in which '#' stands for one digit and '*' for one or more digits; every
// other character stands for itself.
#pragma once

#include <cctype>
#include <string_view>

namespace server_test {

// True when the whole text matches the pattern.
inline bool matches_digits(std::string_view text, std::string_view pattern)
{
    size_t t = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        const char c = pattern[p];
        if (c == '#' || c == '*') {
            if (t >= text.size() || !std::isdigit(static_cast<unsigned char>(text[t])))
                return false;
            ++t;
            while (c == '*' && t < text.size() && std::isdigit(static_cast<unsigned char>(text[t])))
                ++t;
        } else {
            if (t >= text.size() || text[t] != c)
                return false;
            ++t;
        }
    }
    return t == text.size();
}

// True when the text ends with a part that matches the pattern, which must
// start with a character that stands for itself.
inline bool ends_matching(std::string_view text, std::string_view pattern)
{
    for (size_t at = text.find(pattern[0]); at != std::string_view::npos;
         at = text.find(pattern[0], at + 1)) {
        if (matches_digits(text.substr(at), pattern))
            return true;
    }
    return false;
}

} // namespace server_test
