// Fuzz target of the level-1 grammar: any bytes, parsed as a declaration
// file in the keyword language its size picks (size mod 3: found from the
// text, French, English) by a parser that accepts every construct, and as an
// expression text in each mode, must end without a crash or a hang, and
// leave no message context behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "level1/expr/tlm1_expression.h"
#include "level1/parse/expression_text.h"
#include "level1/parse/parse_trace.h"
#include "level1/text/token_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream discard(nullptr); // reports are formatted, then dropped
    main_catalogue.stream = &discard;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    for (uint32_t language : {uint32_t(size % 3)}) {
        keyword_catalogue.language = language;
        message_display.language = language;
        SYMBOL_TAB names;
        TLM1_EXPRESSION_TAB expressions;
        TRACE_PARSER parser(&names, &expressions, {"begin_configuration"});
        FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
        if (file == nullptr)
            return 0;
        parser.parse(file, "fuzz.tk");
        std::fclose(file);
        if (main_catalogue.context_depth() != 0)
            std::abort();

        for (TEXT_MODE mode :
             {TEXT_TERM, TEXT_FORMULA, TEXT_ACTION, TEXT_ACTION_KEYWORDS, TEXT_CONSTANT_TERM}) {
            const uint32_t node = parse_expression_text(expressions, bytes.c_str(), &names, mode);
            if (node > expressions.nb_cur() || main_catalogue.context_depth() != 0)
                std::abort();
        }
        check_tlm_name(bytes.c_str(), &names);
        if (main_catalogue.context_depth() != 0)
            std::abort();
    }
    keyword_catalogue.language = 0;
    message_display.language = 0;
    return 0;
}
