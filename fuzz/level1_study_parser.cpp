// Fuzz target of the study and configuration parsers: any bytes, read in the
// keyword language their size picks as a study text and then as a
// configuration text into one study model that holds a global type, must end without a crash or a hang,
// leave no message context behind, add no type through the study parser
// (a study defines none) and give every added configuration a kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_level1_text.h"
#include "level1/study/config_parser.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "support/messages/message_catalogue.h"

namespace {

// No context left behind, and every configuration added with a kind.
void check_after_parse(const TLM0_MODEL& study)
{
    if (main_catalogue.context_depth() != 0)
        std::abort();
    for (uint32_t i = 1; i <= study.configurations.nb_cur(); ++i)
        if (study.configurations.element(i)->kind == CONFIG_KIND_NONE)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_in_a_language("fuzz_level1_study_parser", "study.tk", data, size, [](const char* path) {
        TLM0_MODEL study(true);
        const uint32_t types = study.types.nb_cur();
        TLM0_PARSER(&study).scan_file(path);
        check_after_parse(study);
        if (study.types.nb_cur() != types)
            std::abort();
        TLM0_CONFIG_PARSER(&study).scan_file(path);
        check_after_parse(study);
    });
    return 0;
}
