// Fuzz target of a study's instantiation on the shipped cooling-plant
// knowledge base (preprocessed, parsed and verified once, then copied for
// each input): any bytes, read in the keyword language their size picks as
// a study text and then as a configuration text, then verified and
// instantiated with rules of every group (constants resolved when the
// language is French).  It must end without a crash or a hang, leave no message context behind and keep the
// base's classes; an instantiated study gives some level-0 text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "fuzz/fuzz_cooling_base.h"
#include "fuzz/fuzz_level1_text.h"
#include "level1/study/config_parser.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/request_messages.h"
#include "tools/study_treatment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool messages = add_request_messages();
    (void)messages;
    read_in_a_language("fuzz_level1_study_instantiation", "study.tk", data, size, [](const char* path) {
        const bool resolve = keyword_catalogue.language == LANGUAGE_FRENCH;
        TLM0_MODEL study(cooling_base_verified());
        const uint32_t types = study.types.nb_cur();
        TLM0_PARSER(&study).scan_file(path);
        TLM0_CONFIG_PARSER(&study).scan_file(path);
        if (main_catalogue.context_depth() != 0 || study.types.nb_cur() != types)
            std::abort();
        if (!instantiate_study(study, resolve))
            return;
        std::ostringstream out;
        write_study_text(study, out);
        if (main_catalogue.context_depth() != 0 || out.str().empty())
            std::abort();
    });
    return 0;
}
