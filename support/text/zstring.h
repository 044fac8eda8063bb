// ZSTRING: the processor's owned, growable, zero-terminated text.
//
// The string holds one pointer to a text on the C heap, or null for the empty
// text; copies are deep.  Texts are single-byte (ISO-8859-1).
#pragma once

#include <cstdint>

class ZSTRING {
public:
    ZSTRING() = default;
    ZSTRING(const char* text);     // null stays empty
    ZSTRING(const ZSTRING& other); // deep copy
    ZSTRING(ZSTRING&& other) noexcept;
    explicit ZSTRING(int64_t value); // its decimal text
    explicit ZSTRING(int32_t value) : ZSTRING(static_cast<int64_t>(value)) {}
    explicit ZSTRING(uint32_t value) : ZSTRING(static_cast<int64_t>(value)) {}
    ~ZSTRING();

    ZSTRING& operator=(const ZSTRING& other);
    ZSTRING& operator=(ZSTRING&& other) noexcept;
    ZSTRING& operator=(const char* text);

    // Replace the text by a copy (null empties); assigning a string to itself changes nothing.
    void assign(const char* text);
    void assign(const ZSTRING& other);

    void append(const char* text); // an empty string takes a copy
    void append(char c);
    void append(int64_t value); // decimal text
    void append(int32_t value) { append(static_cast<int64_t>(value)); }
    void append(uint32_t value) { append(static_cast<int64_t>(value)); }
    ZSTRING& operator+=(const char* text);
    ZSTRING& operator+=(const ZSTRING& other);

    // Character comparison; two empty strings are equal.
    bool operator==(const ZSTRING& other) const;
    bool operator!=(const ZSTRING& other) const { return !(*this == other); }

    void replace_char(char from, char to);
    void to_lower();           // ASCII letters, in place
    void truncate(uint32_t n); // cut to n characters when at least n
    // Copies a text over the current one in place; a longer text is assigned.
    void overwrite(const char* text);

    const char* text() const { return text_; } // null when empty
    uint32_t length() const;
    bool empty() const { return text_ == nullptr || text_[0] == '\0'; }

private:
    char* text_ = nullptr;
};
