// ZSTRING: owned texts on the C heap.
#include "zstring.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Keeps a text as one malloc'd block or as a null pointer, and null counts as the empty text in
// comparison and length. Construction and assignment copy through duplicate, append grows the
// block with realloc, and a move hands the pointer over and leaves the source null. No length is
// stored: strlen finds it each time, so every edit must leave a terminator in place.
static char* duplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr)
        throw std::bad_alloc();
    std::memcpy(copy, text, n);
    return copy;
}

ZSTRING::ZSTRING(const char* text) : m_text(duplicate(text)) {}

ZSTRING::ZSTRING(const ZSTRING& other) : m_text(duplicate(other.m_text)) {}

ZSTRING::ZSTRING(ZSTRING&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}

ZSTRING::ZSTRING(int64_t value)
{
    append(value);
}

ZSTRING::~ZSTRING() { std::free(m_text); }

ZSTRING& ZSTRING::operator=(const ZSTRING& other)
{
    assign(other);
    return *this;
}

ZSTRING& ZSTRING::operator=(ZSTRING&& other) noexcept
{
    // Without this test a self-move would free the block and then store the freed pointer again.
    if (this != &other) {
        std::free(m_text);
        m_text = std::exchange(other.m_text, nullptr);
    }
    return *this;
}

ZSTRING& ZSTRING::operator=(const char* text)
{
    assign(text);
    return *this;
}

void ZSTRING::assign(const char* text)
{
    if (text == m_text)
        return;
    char* copy = duplicate(text);   // text may lie inside the current one
    // Freed only once the copy exists, so a std::bad_alloc leaves the old text intact.
    std::free(m_text);
    m_text = copy;
}

void ZSTRING::assign(const ZSTRING& other) { assign(other.m_text); }

void ZSTRING::append(const char* text)
{
    if (text == nullptr)
        return;
    if (m_text == nullptr) {
        m_text = duplicate(text);
        return;
    }
    size_t old_n = std::strlen(m_text), add_n = std::strlen(text);
    // text may point into our own buffer, which realloc may move.
    std::ptrdiff_t inside = text >= m_text && text <= m_text + old_n ? text - m_text : -1;
    char* grown = static_cast<char*>(std::realloc(m_text, old_n + add_n + 1));
    if (grown == nullptr)
        throw std::bad_alloc();
    // Appending "abcd" from its own offset 2 gives inside = 2, and "cd" is read from the new
    // block.
    if (inside >= 0)
        text = grown + inside;
    // Copies without the terminator: for a text inside the buffer, that byte is the first one
    // overwritten here.
    std::memmove(grown + old_n, text, add_n);
    grown[old_n + add_n] = '\0';
    m_text = grown;
}

void ZSTRING::append(char c)
{
    char one[2] = {c, '\0'};
    append(one);
}

void ZSTRING::append(int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters and a terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    append(digits);
}

ZSTRING& ZSTRING::operator+=(const char* text)
{
    append(text);
    return *this;
}

ZSTRING& ZSTRING::operator+=(const ZSTRING& other)
{
    append(other.m_text);
    return *this;
}

bool ZSTRING::operator==(const ZSTRING& other) const
{
    const char* a = m_text ? m_text : "";
    const char* b = other.m_text ? other.m_text : "";
    return std::strcmp(a, b) == 0;
}

void ZSTRING::replace_char(char from, char to)
{
    if (m_text == nullptr)
        return;
    for (char* p = m_text; *p; ++p)
        if (*p == from)
            *p = to;
}

void ZSTRING::to_lower()
{
    if (m_text == nullptr)
        return;
    // Changes A to Z only, whatever the locale; accented bytes stay.
    for (char* p = m_text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
}

void ZSTRING::truncate(uint32_t n)
{
    // An n beyond the length changes nothing.
    if (m_text != nullptr && std::strlen(m_text) >= n)
        m_text[n] = '\0';
}

void ZSTRING::overwrite(const char* text)
{
    if (text == nullptr)
        text = "";
    size_t n = std::strlen(text);
    // Compares with the current length, not the block's size: after "abcdef" becomes "ab", writing
    // "abcd" allocates anew.
    if (m_text == nullptr || std::strlen(m_text) < n) {
        assign(text);
        return;
    }
    std::memmove(m_text, text, n + 1);
}

uint32_t ZSTRING::length() const
{
    return m_text ? static_cast<uint32_t>(std::strlen(m_text)) : 0;
}
