// Fuzz target of the level-1 parser actions: any bytes, read as a
// knowledge-base file in each keyword language into one model (twice, so
// that a second text adds to the items of the first, as GLOBAL blocks do),
// must end without a crash or a hang, leave no message context behind and
// lose no global type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"
#include "support/keywords.h"
#include "support/message_catalogue.h"
#include "support/tlm_symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream discard(nullptr); // reports are formatted, then dropped
    static const bool tables = [] {
        fill_keyword_tables();
        return true;
    }();
    (void)tables;
    main_catalogue.stream = &discard;
    const std::string path = fuzz_temp_file("fuzz_level1_kb_parser", "kb.tk", data, size);
    if (path.empty())
        return 0;

    for (uint32_t language : {0u, 1u, 2u}) {
        keyword_catalogue.language = language;
        message_display.language = language;
        TLM1_MODEL kb(true);
        for (int pass = 0; pass < 2; ++pass) {
            TLM1_PARSER parser(&kb);
            parser.scan_file(path.c_str());
            if (main_catalogue.context_depth() != 0)
                std::abort();
            const uint32_t global = kb.names.find("GLOBAL_TYPE_OBJ");
            if (global == 0 || kb.types.find(global) == nullptr)
                std::abort();
        }
    }
    keyword_catalogue.language = 0;
    message_display.language = 0;
    return 0;
}
