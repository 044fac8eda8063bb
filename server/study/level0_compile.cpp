// The level-0 compilation of a treatment's text (see level0_compile.h).
#include "server/study/level0_compile.h"

#include "level0/parse/tlm0_parser.h"

bool compile_level0_text(const char* text_file, const char* rules_file, uint8_t fold_level)
{
    PARSE_PARAM context(fold_level);
    return parse_tlm0_file(context, text_file) && compile_tlm0_model(context, rules_file);
}
