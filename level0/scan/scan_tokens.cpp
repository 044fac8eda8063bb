// Names of the token codes, from the one token table.
#include "level0/scan/scan_tokens.h"

namespace {
#define SCAN_TOKEN_NAME(name, code) #name,
#define SCAN_TOKEN_CODE(name, code) code,
const char* const token_names[] = {SCAN_TOKEN_ROWS(SCAN_TOKEN_NAME)};
constexpr int token_codes[] = {SCAN_TOKEN_ROWS(SCAN_TOKEN_CODE)};
#undef SCAN_TOKEN_NAME
#undef SCAN_TOKEN_CODE

// The rows run in code order without a gap, so a code indexes its name.
constexpr bool rows_without_gap()
{
    int expected = scan_token::FIRST;
    for (int code : token_codes)
        if (code != expected++)
            return false;
    return expected == scan_token::LAST + 1;
}
static_assert(rows_without_gap(), "token rows in code order from 258 to 402");
} // namespace

const char* scan_token_name(int code)
{
    if (code == 0)
        return "END";
    if (code < scan_token::FIRST || code > scan_token::LAST)
        return nullptr;
    return token_names[code - scan_token::FIRST];
}
