// A compile-time check that a bison grammar declares exactly the scanner's
// tokens, each with the scanner's code.
//
// Include it after the grammar's generated header and expand
// SCAN_TOKEN_CHECK_GRAMMAR once with the grammar's api.prefix in lower and in
// upper case (`SCAN_TOKEN_CHECK_GRAMMAR(tlm0_yy, TLM0_YY)`).  The CMake
// function tlm_check_grammar_tokens writes such a unit for a grammar.  The
// build fails when:
//  - a row of SCAN_TOKEN_ROWS has no token of its name in the grammar (the
//    name is undeclared), or one with another code (the static_assert);
//  - the grammar declares a token that is not a row (the switch below, which
//    names every row and bison's own four kinds, misses an enumerator, and
//    -Wswitch is made an error for it).
#pragma once

#include "level0/scan/scan_tokens.h"

#define SCAN_TOKEN_CHECK_CODE_(name, code)                                                                   \
    static_assert(static_cast<int>(::name) == (code),                                                        \
                  "grammar token " #name " has another code than the scanner's");
#define SCAN_TOKEN_CHECK_CASE_(name, code) case ::name:

#define SCAN_TOKEN_CHECK_GRAMMAR(prefix, PREFIX)                                                             \
    SCAN_TOKEN_ROWS(SCAN_TOKEN_CHECK_CODE_)                                                                  \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic error \"-Wswitch\"") namespace                    \
    {                                                                                                        \
        constexpr bool grammar_token_listed(prefix##token_kind_t kind)                                       \
        {                                                                                                    \
            switch (kind) {                                                                                  \
            case PREFIX##EMPTY:                                                                              \
            case PREFIX##EOF:                                                                                \
            case PREFIX##error:                                                                              \
            case PREFIX##UNDEF:                                                                              \
                SCAN_TOKEN_ROWS(SCAN_TOKEN_CHECK_CASE_)                                                      \
                return true;                                                                                 \
            }                                                                                                \
            return false;                                                                                    \
        }                                                                                                    \
        static_assert(grammar_token_listed(PREFIX##EOF));                                                    \
    }                                                                                                        \
    _Pragma("GCC diagnostic pop")
