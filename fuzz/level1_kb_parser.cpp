// Fuzz target of the level-1 parser actions: any bytes, read as a
// knowledge-base file in the keyword language its size picks into one model
// (twice, so that a second text adds to the items of the first, as GLOBAL
// blocks do),
// must end without a crash or a hang, leave no message context behind and
// lose no global type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_level1_text.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_in_a_language("fuzz_level1_kb_parser", "kb.tk", data, size, [](const char* path) {
        TLM1_MODEL kb(true);
        for (int pass = 0; pass < 2; ++pass) {
            TLM1_PARSER parser(&kb);
            parser.scan_file(path);
            if (main_catalogue.context_depth() != 0)
                std::abort();
            const uint32_t global = kb.names.find("GLOBAL_TYPE_OBJ");
            if (global == 0 || kb.types.find(global) == nullptr)
                std::abort();
        }
    });
    return 0;
}
