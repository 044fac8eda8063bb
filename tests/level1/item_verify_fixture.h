// Helpers of the tests that verify the items of small bases read as level-1
// text: tables of cases read in both languages, and the check of the one
// message that a verification must write.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "support/keywords/keywords.h"
#include "tests/level1/kb_fixture.h"

namespace kbtest {

// An item written in a French and in an English base, the errors its
// verification counts and the message it writes in each language (empty:
// none at all).
struct VERIFY_CASE {
    const char* french_text;
    const char* english_text;
    uint32_t errors;
    const char* french;
    const char* english;
};

// A row of a table of cases and the language (of keywords and messages) it is read in.
using ROW_IN_LANGUAGE = std::tuple<size_t, uint32_t>;

inline auto rows_in_both_languages(size_t rows)
{
    return ::testing::Combine(::testing::Range<size_t>(0, rows),
                              ::testing::Values(LANGUAGE_FRENCH, LANGUAGE_ENGLISH));
}

// The messages written: nothing at all when `wanted` is empty; otherwise
// `wanted` once, under the item's context, which comes first.
inline void expect_only_message(const std::string& out, const std::string& wanted, const std::string& context)
{
    if (wanted.empty()) {
        EXPECT_EQ(out, "");
        return;
    }
    EXPECT_EQ(count_of(out, wanted), 1u) << out;
    EXPECT_EQ(out.find(context), 0u) << out;
}

} // namespace kbtest
