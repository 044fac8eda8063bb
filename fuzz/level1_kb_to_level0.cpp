// Fuzz target of a treatment from a knowledge base to its level-0 output: any
// bytes, split at the first line that holds only "%%" into a knowledge-base
// text and a study text (none without the line), read in the keyword
// language the size of the base text picks into one study, verified and
// instantiated, then written as sectioned level-0 text and as a compiled
// rules file (constants resolved when the study text starts at an even
// offset).  It must end without a
// crash or a hang and leave no message context behind; an instantiated study
// gives some text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/fuzz_level1_text.h"
#include "level1/study/tlm0_model.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/request_messages.h"
#include "tools/study_treatment.h"

namespace {

// The file `name` beside `path`, holding the bytes; "" when it could not be
// written.  Removed at exit.
std::string beside(const std::string& path, const char* name, const char* data, size_t size)
{
    static std::string file;
    if (file.empty()) {
        file = path.substr(0, path.rfind('/') + 1) + name;
        std::atexit([] { std::remove(file.c_str()); });
    }
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr)
        return "";
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written ? file : "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool messages = add_request_messages();
    (void)messages;
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t base_size = size, study_start = size;
    if (text.compare(0, 3, "%%\n") == 0)
        base_size = 0, study_start = 3;
    else if (const size_t line = text.find("\n%%\n"); line != std::string::npos)
        base_size = line + 1, study_start = line + 4;
    read_in_a_language("fuzz_level1_kb_to_level0", "kb.tk", data, base_size, [&](const char* base) {
        const std::string study_file =
            beside(base, "study.tk", text.data() + study_start, size - study_start);
        if (study_file.empty())
            return;
        TLM0_MODEL study;
        const bool read = read_study_files(study, base, study_file.c_str());
        if (main_catalogue.context_depth() != 0)
            std::abort();
        if (!read || !instantiate_study(study, study_start % 2 == 0))
            return;
        if (main_catalogue.context_depth() != 0)
            std::abort();
        std::ostringstream out;
        write_study_text(study, out);
        if (main_catalogue.context_depth() != 0 || out.str().empty())
            std::abort();
        write_study_rules(study, (study_file + ".rir").c_str());
        std::remove((study_file + ".rir").c_str());
        if (main_catalogue.context_depth() != 0)
            std::abort();
    });
    return 0;
}
