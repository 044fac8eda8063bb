// Fuzz target of the request loop: any bytes, read as a requests document
// and served, must give an answers document without a crash or a hang.  The
// loop runs in a private folder where it writes its answer files.
#include "fuzz/fuzz_temp_file.h"
#include "server/dialog/message_handler.h"
#include "support/message_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream discard(nullptr); // reports outside answers are formatted, then dropped
    static MESSAGE_HANDLER* handler = nullptr;
    const std::string path = fuzz_temp_file("fuzz_request_loop", "requests.xml", data, size);
    if (path.empty())
        return 0;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (handler == nullptr) {
        std::filesystem::current_path(folder);
        if (std::freopen("/dev/null", "r", stdin) == nullptr) // a DEBUG of 10 waits for a key
            return 0;
        main_catalogue.stream = &discard;
        handler = new MESSAGE_HANDLER;
        handler->read_parameters(nullptr);
    }
    handler->process_requests(path.c_str());
    // The settings that requests changed go back to their defaults, and the
    // answer files (numbered copies among them) are removed.
    handler->set_debug(nullptr);
    handler->set_tempo(nullptr);
    main_catalogue.set_minimum_severity(1);
    main_catalogue.set_language(LANGUAGE_UNSET);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "requests.xml")
            std::filesystem::remove_all(entry.path());
    return 0;
}
