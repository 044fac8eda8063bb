// Loads a knowledge base as the processor does (the level-1 text, through
// the C preprocessor when asked, then its companion XML document), verifies
// it, prints the outcome and the state word, and writes the base back in level-1 text and in
// XML element form.  Messages go to the error stream as the processor writes
// them.
//
//   tlm1_verify [-f | -e] [-p] [-x COMPANION] [-t TEXT_OUT] [-o XML_OUT] FILE
//
// -f / -e fix the keyword language (default: found from the first item
// keyword); -p runs the C preprocessor on FILE first; -x reads the companion
// document after the text; -t and -o name the files the text and XML forms
// are written to (default: both on the standard output, text first).  Exit
// code 0 when the base was loaded and verified, 1 otherwise, 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "level1/check/kb_verify.h"
#include "level1/io/kb_text_writer.h"
#include "level1/io/kb_xml_writer.h"
#include "level1/kb/tlm1_model.h"
#include "level1/parse/tlm1_parser.h"
#include "server/study/xml_model_parser.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/system/temporary_output.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"
#include "tools/tool_source.h"
#include "tools/tool_usage.h"

namespace {

const char usage[] = "usage: tlm1_verify [-f | -e] [-p] [-x COMPANION] [-t TEXT_OUT] [-o XML_OUT] FILE\n"
                     "  loads a knowledge base, verifies it and writes it back as text and as XML\n"
                     "  -f   French keywords, -e English (default: from the first item keyword)\n"
                     "  -p   run the C preprocessor on FILE first\n"
                     "  -x   read the companion XML document COMPANION after the text\n"
                     "  -t   write the level-1 text to TEXT_OUT, -o the XML to XML_OUT\n"
                     "       (default: both on the standard output)\n"
                     "exit code: 0 verified, 1 load or verification failed, 2 bad usage\n";

// The base name: the file name without its folder and its extension.
std::string base_name(const char* path)
{
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    return name;
}

// Writes through write(stream) to the named file, or to the standard output
// for none; false (reported) when the file cannot be written.
template <class WRITE> bool write_out(const char* path, WRITE write)
{
    if (path == nullptr) {
        write(std::cout);
        std::cout.flush();
        return true;
    }
    TEMPORARY_OUTPUT output(path);
    std::ostream& out = output.stream();
    if (out)
        write(out);
    if (!output.commit()) {
        main_catalogue.report(msg::ALL_error_in_open_file, path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (tool_help_asked(argc, argv))
        return tool_help(usage);
    uint32_t language = 0;
    bool precompile = false;
    const char* input = nullptr;
    const char* companion = nullptr;
    const char* text_out = nullptr;
    const char* xml_out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        const char** value = std::strcmp(option, "-x") == 0   ? &companion
                             : std::strcmp(option, "-t") == 0 ? &text_out
                             : std::strcmp(option, "-o") == 0 ? &xml_out
                                                              : nullptr;
        if (value != nullptr) {
            if (++i == argc || *value != nullptr)
                return tool_usage_error(usage);
            *value = argv[i];
        } else if (!tool_source_option(option, language, precompile)) {
            if (input != nullptr || option[0] == '-')
                return tool_usage_error(usage);
            input = option;
        }
    }
    if (input == nullptr)
        return tool_usage_error(usage);
    tool_set_language(language);

    TOOL_SOURCE source;
    if (!source.open(input, precompile)) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    TLM1_MODEL kb(false);
    kb.kb_name = kb.names.intern(base_name(input).c_str());
    const bool parsed = TLM1_PARSER(&kb).scan_file(source.path());
    // A companion document that fails to read leaves the base failed, and
    // the verification runs all the same, as the processor's load does.
    const bool companion_read =
        !parsed || companion == nullptr || XML_Z1MODEL_PARSER(&main_catalogue, &kb).read(companion);
    const bool verified = parsed && verify_knowledge_base(kb);
    std::printf("%s, state %d\n", !parsed ? "load failed" : verified ? "verified" : "not verified", kb.state);
    std::fflush(stdout);

    const bool text_written = write_out(text_out, [&](std::ostream& out) { write_text(out, kb, false); });
    const bool xml_written = write_out(xml_out, [&](std::ostream& out) {
        XML_NODE root("BDC", nullptr);
        write_xml(&root, kb);
        TLM1_MODEL::write_language_attribute(&root);
        root.write_document(out, nullptr, nullptr);
    });
    return verified && companion_read && text_written && xml_written ? 0 : 1;
}
