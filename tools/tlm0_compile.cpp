// tlm0_compile: parses and verifies a level-0 text and writes its compiled
// rules file, printing the messages of the level-0 catalogue on the way.
//
//   tlm0_compile [-f FOLD_LEVEL] FILE.tk [FILE.rir]
//
// The rules file defaults to the text's name with the extension ".rir".  The
// exit code is 0 when the file was written, 1 otherwise, 2 on bad usage;
// -h or --help prints the usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "level0/parse/parse_param.h"
#include "level0/parse/tlm0_parser.h"
#include "support/messages/message_catalogue.h"
#include "tools/tool_usage.h"

namespace {

const char usage[] = "usage: tlm0_compile [-f FOLD_LEVEL] FILE.tk [FILE.rir]\n"
                     "  parses and verifies the level-0 text FILE.tk and writes its compiled rules file\n"
                     "  (FILE.rir: the text's name with the extension .rir by default)\n"
                     "  -f FOLD_LEVEL   folding of constant expressions, 0 to 255 (default 0)\n"
                     "exit code: 0 written, 1 not accepted or not written, 2 bad usage\n";

// A fold level: decimal digits only, 0 to 255; -1 for anything else.
int fold_level_of(const char* text)
{
    if (*text == '\0' || std::strlen(text) > 3 || std::strspn(text, "0123456789") != std::strlen(text))
        return -1;
    const int level = std::atoi(text);
    return level <= 255 ? level : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (tool_help_asked(argc, argv))
        return tool_help(usage);
    int fold_level = 0;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-f") == 0) {
        fold_level = fold_level_of(argv[arg + 1]);
        arg += 2;
    }
    const int names = argc - arg;
    if (names < 1 || names > 2 || fold_level < 0 || argv[arg][0] == '-' ||
        (names == 2 && argv[arg + 1][0] == '-'))
        return tool_usage_error(usage);
    const std::string text = argv[arg];
    std::string rules;
    if (names == 2) {
        rules = argv[arg + 1];
    } else {
        const size_t dot = text.find_last_of('.');
        const size_t slash = text.find_last_of('/');
        rules = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? text.substr(0, dot)
                                                                                         : text) +
                ".rir";
    }

    PARSE_PARAM context(static_cast<uint8_t>(fold_level));
    if (!parse_tlm0_file(context, text.c_str())) {
        std::fprintf(stderr, "tlm0_compile: %s was not accepted (%u errors)\n", text.c_str(),
                     level0_catalogue.error_count);
        return 1;
    }
    if (!compile_tlm0_model(context, rules.c_str())) {
        std::fprintf(stderr, "tlm0_compile: %s was not written\n", rules.c_str());
        return 1;
    }
    std::printf("%s: %u objects, %u occurrence rules, %u interaction rules, %u stages, %u equations, "
                "%u instructions -> %s (%u warnings)\n",
                text.c_str(), context.objects.nb(), context.occurrence_rules.nb(),
                context.interaction_rules.nb(), context.stages.nb(), context.equations.nb(),
                context.expressions.instructions().count(), rules.c_str(), level0_catalogue.warning_count);
    return 0;
}
