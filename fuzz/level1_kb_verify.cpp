// Fuzz target of the knowledge-base verification: any bytes, read as a
// knowledge-base file in the keyword language its size picks and then
// verified, must end without a crash or a hang, leave no message context
// behind and leave the base verified (state 2) or failed (state -1); a verified base stays verified
// when it is verified again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_level1_text.h"
#include "level1/check/kb_verify.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"
#include "support/messages/message_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_in_a_language("fuzz_level1_kb_verify", "kb.tk", data, size, [](const char* path) {
        TLM1_MODEL kb(false);
        TLM1_PARSER(&kb).scan_file(path);
        verify_knowledge_base(kb);
        if (main_catalogue.context_depth() != 0)
            std::abort();
        if (kb.state != MODEL_VERIFIED && kb.state != MODEL_VERIFICATION_FAILED)
            std::abort();
        if (kb.state == MODEL_VERIFIED) {
            verify_knowledge_base(kb);
            if (kb.state != MODEL_VERIFIED || main_catalogue.context_depth() != 0)
                std::abort();
        }
    });
    return 0;
}
