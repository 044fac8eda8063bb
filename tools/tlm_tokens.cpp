// Prints the tokens of a level-0 or level-1 file (or of a text given with
// -t), one line each: place, token name, and the token's text and value.
//
//   tlm_tokens [-0] [-a] [-f | -e] file
//   tlm_tokens [-0] [-a] [-f | -e] -t text
//
// -0 reads level-0 text (default: level 1), -a enables the action keywords,
// -f / -e fix the language (default: found from the first item keyword).
// The scanner's reports go to the error stream; texts are printed as console
// text.  Exit code 0 when read without error, 1 otherwise, 2 on bad usage;
// -h or --help prints the usage.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "level0/parse/parser_messages.h"
#include "level0/scan/scanner.h"
#include "support/messages/message_catalogue.h"
#include "support/system/sysutil.h"
#include "support/text/console_text.h"
#include "support/text/tlm_symbol.h"
#include "tools/tool_usage.h"

static const char usage[] =
    "usage: tlm_tokens [-0] [-a] [-f | -e] (FILE | -t TEXT)\n"
    "  prints the tokens of a level-1 (or level-0) file or text, one line each\n"
    "  -0   level-0 text (default: level 1)\n"
    "  -a   the action keywords after ALORS / THEN\n"
    "  -f   French keywords, -e English (default: from the first item keyword)\n"
    "exit code: 0 read without error, 1 errors reported or FILE unreadable, 2 bad usage\n";

int main(int argc, char** argv)
{
    if (tool_help_asked(argc, argv))
        return tool_help(usage);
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
            return tool_usage_error(usage);
    }
    if ((text == nullptr) == (file_name == nullptr))
        return tool_usage_error(usage);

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
        std::printf("%s(%u) %s", console_text(symbols.text(value.file)).c_str(), value.line,
                    scan_token_name(code));
        if (code == scan_token::ID || code == scan_token::QUOTID || code == scan_token::LITERAL_STRING)
            std::printf(" [%s]", console_text(symbols.text(value.symbol)).c_str());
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
