// ZSTRING: owned texts on the C heap.
#include "support/text/zstring.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Keeps each text in a malloc block of its own, or as a null pointer for no text, and frees it in
// the destructor. Copies go through duplicate and moves hand the block over; assignments and
// appends come down to assign and append on a plain pointer, which also accept a pointer into the
// current text. Lengths are not stored but measured each time.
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

ZSTRING::ZSTRING(const char* text) : text_(duplicate(text)) {}

ZSTRING::ZSTRING(const ZSTRING& other) : text_(duplicate(other.text_)) {}

ZSTRING::ZSTRING(ZSTRING&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

ZSTRING::ZSTRING(int64_t value) { append(value); }

ZSTRING::~ZSTRING() { std::free(text_); }

ZSTRING& ZSTRING::operator=(const ZSTRING& other)
{
    assign(other);
    return *this;
}

ZSTRING& ZSTRING::operator=(ZSTRING&& other) noexcept
{
    // Without this test a self-move would free the block and then keep its address.
    if (this != &other) {
        std::free(text_);
        text_ = std::exchange(other.text_, nullptr);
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
    if (text == text_)
        return;
    char* copy = duplicate(text); // text may lie inside the current one
    std::free(text_);
    text_ = copy;
}

void ZSTRING::assign(const ZSTRING& other) { assign(other.text_); }

void ZSTRING::append(const char* text)
{
    if (text == nullptr)
        return;
    if (text_ == nullptr) {
        text_ = duplicate(text);
        return;
    }
    size_t old_n = std::strlen(text_), add_n = std::strlen(text);
    // text may point into our own buffer, which realloc may move.
    std::ptrdiff_t inside = text >= text_ && text <= text_ + old_n ? text - text_ : -1;
    // realloc leaves the old block valid when it fails, so text_ is replaced only after success
    // and the object stays whole when this throws.
    char* grown = static_cast<char*>(std::realloc(text_, old_n + add_n + 1));
    if (grown == nullptr)
        throw std::bad_alloc();
    if (inside >= 0)
        text = grown + inside;
    std::memmove(grown + old_n, text, add_n);
    // When the text is appended to itself, the first byte copied overwrites its old zero, so the
    // end is written from the lengths measured before.
    grown[old_n + add_n] = '\0';
    text_ = grown;
}

void ZSTRING::append(char c)
{
    char one[2] = {c, '\0'};
    append(one);
}

void ZSTRING::append(int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters and the zero byte.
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
    append(other.text_);
    return *this;
}

bool ZSTRING::operator==(const ZSTRING& other) const
{
    // A null text and an empty one compare equal.
    const char* a = text_ ? text_ : "";
    const char* b = other.text_ ? other.text_ : "";
    return std::strcmp(a, b) == 0;
}

void ZSTRING::replace_char(char from, char to)
{
    if (text_ == nullptr)
        return;
    for (char* p = text_; *p; ++p)
        if (*p == from)
            *p = to;
}

void ZSTRING::to_lower()
{
    if (text_ == nullptr)
        return;
    // Only ASCII letters change, whatever the locale.
    for (char* p = text_; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
}

void ZSTRING::truncate(uint32_t n)
{
    // A text shorter than n is left alone, since writing at n could fall outside its block.
    if (text_ != nullptr && std::strlen(text_) >= n)
        text_[n] = '\0';
}

void ZSTRING::overwrite(const char* text)
{
    if (text == nullptr)
        text = "";
    size_t n = std::strlen(text);
    // Writes in place only when the current text is at least as long. "xy" over "abcdef" gives
    // "xy", as the zero byte is copied too.
    if (text_ == nullptr || std::strlen(text_) < n) {
        assign(text);
        return;
    }
    std::memmove(text_, text, n + 1);
}

uint32_t ZSTRING::length() const { return text_ ? static_cast<uint32_t>(std::strlen(text_)) : 0; }
