// Fuzz target of batch mode's requests list: any bytes, read from memory as
// the list (one requests file name a line), must serve every named file
// without a crash or a hang and leave no message context behind; a list
// whose every name is free of NUL bytes is accepted.  The handler, made once,
// works in a private folder of the target that holds a small requests
// document, "requests.xml"; everything else is removed after each input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

#include "fuzz/fuzz_temp_file.h"
#include "server/dialog/message_handler.h"
#include "server/dialog/requests_list.h"
#include "server/requests/request_table.h"
#include "support/messages/message_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream discard(nullptr);
    static MESSAGE_HANDLER* handler = nullptr;
    static std::filesystem::path folder;
    if (handler == nullptr) {
        static const char requests[] = "<REQUESTS><VERSION_PROCESS/></REQUESTS>\n";
        const std::string path =
            fuzz_temp_file("fuzz_server_requests_list", "requests.xml",
                           reinterpret_cast<const uint8_t*>(requests), sizeof requests - 1);
        if (path.empty() || std::freopen("/dev/null", "r", stdin) == nullptr)
            return 0;
        folder = std::filesystem::path(path).parent_path();
        std::filesystem::current_path(folder);
        main_catalogue.stream = &discard;
        handler = new MESSAGE_HANDLER(dispatch_request);
        handler->read_parameters(nullptr);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream list(text);
    const bool named = process_requests_list(*handler, list);
    if (main_catalogue.context_depth() != 0 || named != (text.find('\0') == std::string::npos))
        std::abort();
    handler->set_append_answers(false);
    handler->set_debug(nullptr);
    handler->set_tempo(nullptr);
    main_catalogue.set_minimum_severity(SEVERITY_FREE_TEXT);
    main_catalogue.set_language(LANGUAGE_UNSET);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "requests.xml")
            std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
