// The single-token and name entries over the shared scanner.
#include "level1/text/token_text.h"

#include <cstring>

#include "level0/scan/scanner.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

int scan_single_token(const char* text, SYMBOL_TAB* table)
{
    if (text == nullptr || text[0] == '\0') {
        main_catalogue.report(msg::SCAN_no_string_to_parse);
        return 0;
    }
    // The scanner would read them as a line marker or a comment.
    if (std::strchr(text, '#') != nullptr || std::strstr(text, "(*") != nullptr)
        return 0;

    // The depth is taken before the scanner gets its input, so whatever contexts the scan leaves
    // behind are popped at the end.
    const uint32_t depth = main_catalogue.context_depth();
    scan_catalogue = &main_catalogue;
    scan_symbols = table;
    scan_level0 = false;
    scan_actions = false;
    yy_set_input(nullptr, text);
    TOKEN_VALUE value{};
    int code = yylex(&value);
    // The second call must return 0, the end of the input: a text of two tokens gives 0, as does a
    // scan error on either call.
    if (code != 0 && scan_error == 0) {
        const int next = yylex(&value);
        if (next != 0 || scan_error != 0)
            code = 0;
    } else {
        code = 0;
    }
    yy_set_input(nullptr, nullptr);
    scan_actions = false;
    main_catalogue.pop_context_to(depth);
    return code;
}

uint32_t check_tlm_name(const char* text, SYMBOL_TAB* table)
{
    uint32_t symbol = 0;
    // The lookup relies on the scan having interned the name into this same table; with a null
    // table the result is 0 even for an ID.
    if (scan_single_token(text, table) == scan_token::ID && table != nullptr)
        symbol = table->find(text); // 0 when blanks surround the name
    if (symbol == 0)
        main_catalogue.report(msg::SCAN_not_a_tlm_name, text != nullptr ? text : "");
    return symbol;
}
