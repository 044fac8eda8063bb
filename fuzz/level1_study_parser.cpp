// Fuzz target of the study and configuration parsers: any bytes, read in each
// keyword language as a study text and then as a configuration text into one
// study model that holds a global type, must end without a crash or a hang,
// leave no message context behind, keep the global type out of the study's
// reach (a study defines no type) and give every added configuration a kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "level1/parse/config_parser.h"
#include "level1/parse/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "support/keywords.h"
#include "support/message_catalogue.h"
#include "support/tlm_symbol.h"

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
    static std::ostream discard(nullptr); // reports are formatted, then dropped
    static const bool tables = [] {
        fill_keyword_tables();
        return true;
    }();
    (void)tables;
    main_catalogue.stream = &discard;
    const std::string path = fuzz_temp_file("fuzz_level1_study_parser", "study.tk", data, size);
    if (path.empty())
        return 0;

    for (uint32_t language : {0u, 1u, 2u}) {
        keyword_catalogue.language = language;
        message_display.language = language;
        TLM0_MODEL study(true);
        const uint32_t types = study.types.nb_cur();
        TLM0_PARSER(&study).scan_file(path.c_str());
        check_after_parse(study);
        if (study.types.nb_cur() != types)
            std::abort();
        TLM0_CONFIG_PARSER(&study).scan_file(path.c_str());
        check_after_parse(study);
    }
    keyword_catalogue.language = 0;
    message_display.language = 0;
    return 0;
}
