// Fuzz target of the level-0 grammar: any bytes, parsed as a level-0 file in
// the keyword language their size picks (and verified when the parse drew no
// error), and as a level-0 expression text, must end without a crash or a
// hang, and leave no message context behind.  The size also picks the
// folding level of the expressions (size mod 3); the language is French when
// size / 3 is even.
//
// The scanner's fatal errors (memory exhausted, a read error) end the
// process; an in-memory stream never fails to read and the inputs are small,
// so no input reaches them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "level0/parse/parse_param.h"
#include "level0/parse/parse_verify.h"
#include "level0/parse/tlm0_parser.h"
#include "level0/scan/scanner.h"
#include "support/messages/message_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream discard(nullptr); // reports are formatted, then dropped
    level0_catalogue.stream = &discard;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    for (uint32_t language : {1u + uint32_t(size / 3 % 2)}) {
        level0_keyword_catalogue.language = language;
        PARSE_PARAM context(static_cast<uint8_t>(size % 3));
        FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
        if (file == nullptr)
            return 0;
        const uint32_t errors = level0_catalogue.error_count;
        parse_stream(context, file, "fuzz.tk");
        std::fclose(file);
        if (level0_catalogue.error_count == errors)
            verify(context, "fuzz.tk");
        if (level0_catalogue.context_depth() != 0)
            std::abort();

        yy_set_parse_mode(static_cast<int32_t>(language));
        PARSE_PARAM expressions(1);
        parse_tlm0_expression(expressions.expressions, expressions.symbols, bytes.c_str());
        if (level0_catalogue.context_depth() != 0)
            std::abort();
    }
    return 0;
}
