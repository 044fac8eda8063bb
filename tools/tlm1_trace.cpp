// Prints what the level-1 grammar does with a declaration file or an
// expression text: the parser operations it calls, one line each, with their
// arguments, then the result.  Messages go to the error stream as the
// processor writes them.
//
//   tlm1_trace [-f | -e] FILE
//   tlm1_trace [-f | -e] -x MODE TEXT
//
// -f / -e fix the keyword language (default: found from the first item
// keyword); -x parses TEXT as an expression of MODE (1 to 5) and prints its
// node.  Exit code 0 when accepted, 1 otherwise, 2 on bad usage; -h or
// --help prints the usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "level1/expr/tlm1_expression.h"
#include "level1/parse/expression_text.h"
#include "level1/parse/parse_trace.h"
#include "support/messages/message_catalogue.h"
#include "support/text/console_text.h"
#include "support/text/tlm_symbol.h"
#include "tools/tool_usage.h"

static const char usage[] =
    "usage: tlm1_trace [-f | -e] (FILE | -x MODE TEXT)\n"
    "  prints the parser operations that a level-1 file calls, or the node of an expression text\n"
    "  -f   French keywords, -e English (default: from the first item keyword)\n"
    "  -x   TEXT is an expression of MODE: 1 term, given part, action or formula; 2 formula;\n"
    "       3 action; 4 action with the action keywords; 5 term of constants\n"
    "exit code: 0 accepted, 1 errors reported or FILE unreadable, 2 bad usage\n";

int main(int argc, char** argv)
{
    if (tool_help_asked(argc, argv))
        return tool_help(usage);
    uint32_t language = 0;
    TEXT_MODE mode = TEXT_DECLARATIONS; // a declaration file unless -x
    const char* input = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-f") == 0) {
            language = LANGUAGE_FRENCH;
        } else if (std::strcmp(argv[i], "-e") == 0) {
            language = LANGUAGE_ENGLISH;
        } else if (std::strcmp(argv[i], "-x") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long number = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || number < TEXT_TERM || number > TEXT_CONSTANT_TERM)
                return tool_usage_error(usage);
            mode = static_cast<TEXT_MODE>(number);
        } else if (input == nullptr && (argv[i][0] != '-' || argv[i][1] == '\0')) {
            input = argv[i];
        } else {
            return tool_usage_error(usage);
        }
    }
    if (input == nullptr)
        return tool_usage_error(usage);
    keyword_catalogue.language = language;
    message_display.language = language;

    SYMBOL_TAB names;
    TLM1_EXPRESSION_TAB expressions;
    if (mode != TEXT_DECLARATIONS) {
        const TLM1_EXPRESSION node = parse_expression_node(expressions, input, &names, mode);
        std::printf("%s\n", console_text(expression_term(expressions, &names, node.index()).c_str()).c_str());
        return node ? 0 : 1;
    }
    TRACE_PARSER parser(&names, &expressions);
    const bool accepted = parser.scan_file(input);
    for (const std::string& call : parser.calls)
        std::printf("%s\n", console_text(call.c_str()).c_str());
    std::printf("%s, language %u\n", accepted ? "accepted" : "failed", keyword_catalogue.language);
    return accepted ? 0 : 1;
}
