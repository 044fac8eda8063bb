// Fuzz target of expression printing: every expression text that parses, in
// the keyword language its size picks (French for an odd size) and in each
// mode, is printed in the writers' form, and the
// print must parse again, in the same language, into the same node (the
// table is hash-consed, so the same expression is the same node) or one that
// prints the same.  A given
// part prints without its SOIT and an action without its ALORS: the print is
// read back with the word in front, respectively as an action.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>

#include "level0/scan/scanner.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/parse/expression_text.h"
#include "level1/text/quoted_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

std::string source_form(const TLM1_EXPRESSION& node, const SYMBOL_TAB& names)
{
    std::ostringstream out;
    set_source_text_stream(out, true);
    node.print(out, &names, true);
    return out.str();
}

// Whether the text reads back in one of the modes, with the given word in
// front or not, as the node, or as a node that prints as the same text (an
// integral real prints without a point, and reads back as an integer).
bool reads_back(TLM1_EXPRESSION_TAB& expressions, SYMBOL_TAB& names, uint32_t node, const std::string& text,
                TEXT_MODE mode, const char* given_word)
{
    const std::string given = std::string(given_word) + " " + text;
    for (TEXT_MODE again : {mode, TEXT_ACTION_KEYWORDS, TEXT_ACTION})
        for (const std::string* candidate : {&text, &given}) {
            const uint32_t read = parse_expression_text(expressions, candidate->c_str(), &names, again);
            if (read == node || (read != 0 && source_form(expressions.node(read), names) == text))
                return true;
        }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream discard(nullptr); // reports are formatted, then dropped
    main_catalogue.stream = &discard;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.find('\0') != std::string::npos)
        return 0; // an expression text ends at its first NUL

    for (uint32_t language : {1u + uint32_t(size % 2 == 0)}) {
        keyword_catalogue.language = language;
        message_display.language = language;
        scan_catalogue = nullptr;
        scan_language_word = nullptr;
        yy_set_parse_mode(static_cast<int32_t>(language));
        const char* given_word = language == 1 ? "SOIT" : "GIVEN";
        SYMBOL_TAB names;
        TLM1_EXPRESSION_TAB expressions;
        for (TEXT_MODE mode :
             {TEXT_TERM, TEXT_FORMULA, TEXT_ACTION, TEXT_ACTION_KEYWORDS, TEXT_CONSTANT_TERM}) {
            const uint32_t node = parse_expression_text(expressions, bytes.c_str(), &names, mode);
            if (node == 0)
                continue;
            const std::string printed = source_form(expressions.node(node), names);
            if (!reads_back(expressions, names, node, printed, mode, given_word)) {
                std::fprintf(stderr, "language %u, mode %u: the print does not read back:\n%s\n", language,
                             static_cast<unsigned>(mode), printed.c_str());
                std::abort();
            }
        }
        if (main_catalogue.context_depth() != 0)
            std::abort();
    }
    keyword_catalogue.language = 0;
    message_display.language = 0;
    yy_set_parse_mode(0);
    return 0;
}
