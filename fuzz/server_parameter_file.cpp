// Fuzz target of the parameter file reader: any bytes, read as the XML
// parameter file of a message handler made once, must end without a crash or
// a hang and leave no message context behind; a file that was read sets the
// answer file back to "result.xml".  The reader may change the current
// folder and removes the answer files of the folder it ends in: it runs in
// a scratch folder of this process, made at the first input and
// emptied after each, and the current folder is restored after each input.
// The settings the file changes go back to their defaults.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "fuzz/fuzz_temp_file.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_table.h"
#include "support/messages/message_catalogue.h"

namespace {

// The scratch folder, made once and removed at exit.
const std::filesystem::path& scratch_folder()
{
    static const std::filesystem::path* folder = [] {
        std::string pattern = std::string(fuzz_scratch_root()) + "/fuzz_server_parameter_file_scratch_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return new std::filesystem::path(pattern); // kept to the end: the removal at exit uses it
    }();
    static const bool removed_at_exit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return true;
    }();
    (void)removed_at_exit;
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::ostream discard(nullptr);
    static MESSAGE_HANDLER* handler = nullptr;
    const std::string path = fuzz_temp_file("fuzz_server_parameter_file", "params.xml", data, size);
    if (path.empty())
        return 0;
    const std::filesystem::path& scratch = scratch_folder();
    if (handler == nullptr) {
        if (std::freopen("/dev/null", "r", stdin) == nullptr) // a DEBUG of 10 waits for a key
            return 0;
        main_catalogue.stream = &discard;
        handler = new MESSAGE_HANDLER(dispatch_request);
    }
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    handler->set_log_dir(scratch.c_str());
    const bool read = handler->read_parameters(path.c_str());
    std::error_code ignored;
    std::filesystem::current_path(here, ignored);
    if (main_catalogue.context_depth() != 0)
        std::abort();
    if (read && handler->answer_path() != "result.xml")
        std::abort();
    handler->set_debug(nullptr);
    handler->set_tempo(nullptr);
    handler->set_max_requests(MESSAGE_HANDLER::DEFAULT_MAX_REQUESTS);
    main_catalogue.set_minimum_severity(SEVERITY_FREE_TEXT);
    main_catalogue.set_language(LANGUAGE_UNSET);
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
