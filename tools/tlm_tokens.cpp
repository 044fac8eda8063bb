// Prints the tokens of a level-0 or level-1 file (or of a text given with
// -t), one line each: place, token name, and the token's text and value.
//
//   tlm_tokens [-0] [-a] [-f | -e] file
//   tlm_tokens [-0] [-a] [-f | -e] -t text
//
// -0 reads level-0 text (default: level 1), -a enables the action keywords,
// -f / -e fix the language (default: found from the first item keyword).
// The scanner's reports go to the error stream.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "level0/parse/parser_messages.h"
#include "level0/scan/scanner.h"
#include "support/message_catalogue.h"
#include "support/sysutil.h"
#include "support/tlm_symbol.h"

static int usage()
{
    std::cerr << "usage: tlm_tokens [-0] [-a] [-f | -e] (file | -t text)\n";
    return 1;
}

int main(int argc, char** argv)
{
    bool level0 = false, actions = false;
    int32_t language = 0;
    const char* text = nullptr;
    const char* file_name = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-0") == 0)
            level0 = true;
        else if (std::strcmp(argv[i], "-a") == 0)
            actions = true;
        else if (std::strcmp(argv[i], "-f") == 0)
            language = 1;
        else if (std::strcmp(argv[i], "-e") == 0)
            language = 2;
        else if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            text = argv[++i];
        else if (argv[i][0] != '-' && file_name == nullptr)
            file_name = argv[i];
        else
            return usage();
    }
    if ((text == nullptr) == (file_name == nullptr))
        return usage();

    add_level0_parser_messages();
    SYMBOL_TAB symbols;
    scan_symbols = &symbols;
    scan_catalogue = &level0_catalogue;
    scan_level0 = level0;
    scan_actions = actions;
    yy_set_parse_mode(language);

    FILE* file = nullptr;
    if (file_name != nullptr) {
        // A folder opens as a stream that cannot be read: refused as well.
        if (file_exists(file_name))
            file = std::fopen(file_name, "rb");
        if (file == nullptr) {
            std::cerr << "tlm_tokens: cannot open " << file_name << "\n";
            return 1;
        }
        yy_set_input(file, file_name);
    } else {
        yy_set_input(nullptr, text);
    }

    TOKEN_VALUE value{};
    for (int code; (code = yylex(&value)) != 0;) {
        std::printf("%s(%u) %s", symbols.text(value.file), value.line, scan_token_name(code));
        if (code == scan_token::ID || code == scan_token::QUOTID || code == scan_token::LITERAL_STRING)
            std::printf(" [%s]", symbols.text(value.symbol));
        else if (code == scan_token::LITERAL_INTEGER)
            std::printf(" %d", value.integer);
        else if (code == scan_token::LITERAL_REAL)
            std::printf(" %.17g", value.real);
        else
            std::printf(" %s", yytext);
        std::printf("\n");
    }
    std::printf("language %d%s\n", yy_parse_mode(), scan_error ? ", errors" : "");
    yy_set_input(nullptr, nullptr);
    if (file != nullptr)
        std::fclose(file);
    return scan_error ? 1 : 0;
}
