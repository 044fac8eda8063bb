// The body of the request-loop fuzz targets: any bytes, read as a requests
// document and served, must give an answers document without a crash or a
// hang.  The loop runs in a private folder of the target, where it writes
// its answer and working files; everything but the input is removed after
// each input, and the settings that requests change go back to their
// defaults.
#pragma once

#include "fuzz/fuzz_temp_file.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "support/messages/message_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

// Serves the input as a requests document of the target's folder; before
// runs first, in that folder, for each input.
template <typename BEFORE>
int serve_fuzz_requests(const char* target, const uint8_t* data, size_t size, BEFORE before)
{
    static std::ostream discard(nullptr); // reports outside answers are formatted, then dropped
    static MESSAGE_HANDLER* handler = nullptr;
    const std::string path = fuzz_temp_file(target, "requests.xml", data, size);
    if (path.empty())
        return 0;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (handler == nullptr) {
        std::filesystem::current_path(folder);
        if (std::freopen("/dev/null", "r", stdin) == nullptr) // a DEBUG of 10 waits for a key
            return 0;
        main_catalogue.stream = &discard;
        handler = new MESSAGE_HANDLER(dispatch_request);
        handler->read_parameters(nullptr);
    }
    before();
    handler->process_requests(path.c_str());
    handler->set_debug(nullptr);
    handler->set_tempo(nullptr);
    main_catalogue.set_minimum_severity(SEVERITY_FREE_TEXT);
    main_catalogue.set_language(LANGUAGE_UNSET);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "requests.xml")
            std::filesystem::remove_all(entry.path());
    return 0;
}
