// Runs the study treatment on a level-1 knowledge base and a study text:
// verification, OD algorithms, every group selected, instantiation (with
// -r the constants resolved), then the compiled rules file, and with -t the
// level-0 text of the instantiated study.  Messages go to the error stream.
//
//   tlm_study_compile [-f | -e] [-p] [-r] [-t TEXT_OUT] BASE STUDY RULES
//
// -f / -e fix the keyword language (default: found from the first item
// keyword); -p runs the C preprocessor on BASE and STUDY first.  Exit code
// 0 when the rules file was written, 1 when a step failed, 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "level1/study/tlm0_model.h"
#include "support/messages/message_catalogue.h"
#include "support/system/temporary_output.h"
#include "tools/study_treatment.h"
#include "tools/tool_source.h"
#include "tools/tool_usage.h"

namespace {

const char usage[] = "usage: tlm_study_compile [-f | -e] [-p] [-r] [-t TEXT_OUT] BASE STUDY RULES\n"
                     "  instantiates the study on the knowledge base and writes its compiled rules file\n"
                     "  -f   French keywords, -e English (default: from the first item keyword)\n"
                     "  -p   run the C preprocessor on BASE and STUDY first\n"
                     "  -r   resolve the constants\n"
                     "  -t   also write the level-0 text of the instantiated study to TEXT_OUT\n"
                     "exit code: 0 written, 1 a step failed, 2 bad usage\n";

} // namespace

int main(int argc, char** argv)
{
    if (tool_help_asked(argc, argv))
        return tool_help(usage);
    uint32_t language = 0;
    bool precompile = false;
    bool resolve = false;
    const char* text_out = nullptr;
    const char* files[3] = {nullptr, nullptr, nullptr};
    int file_count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "-t") == 0) {
            if (++i == argc || text_out != nullptr)
                return tool_usage_error(usage);
            text_out = argv[i];
        } else if (std::strcmp(option, "-r") == 0) {
            resolve = true;
        } else if (!tool_source_option(option, language, precompile)) {
            if (file_count == 3 || option[0] == '-')
                return tool_usage_error(usage);
            files[file_count++] = option;
        }
    }
    if (file_count != 3)
        return tool_usage_error(usage);
    tool_set_language(language);

    TOOL_SOURCE base;
    TOOL_SOURCE study_text;
    TLM0_MODEL study(false);
    if (!base.open(files[0], precompile) || !study_text.open(files[1], precompile) ||
        !read_study_files(study, base.path(), study_text.path())) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    if (!instantiate_study(study, resolve)) {
        std::fprintf(stderr, "instantiation failed\n");
        return 1;
    }
    if (text_out != nullptr) {
        TEMPORARY_OUTPUT output(text_out);
        write_study_text(study, output.stream());
        if (!output.commit()) {
            main_catalogue.report(msg::ALL_error_in_open_file, text_out);
            return 1;
        }
    }
    if (!write_study_rules(study, files[2])) {
        std::fprintf(stderr, "compilation failed\n");
        return 1;
    }
    return 0;
}
