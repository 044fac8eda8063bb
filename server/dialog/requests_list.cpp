// The requests list of batch mode (server/dialog/requests_list.h).
#include "server/dialog/requests_list.h"

#include "server/dialog/message_handler.h"
#include "support/messages/message_names.h"
#include "support/system/stop_signal.h"
#include "support/system/sysutil.h"

#include <fstream>
#include <istream>
#include <string>

namespace {

// A name with a NUL byte names no file (the system would take the part
// before it): it is refused, shown with its NUL bytes as \0.
bool refused_name(MESSAGE_HANDLER& handler, const std::string& name)
{
    if (name.find('\0') == std::string::npos)
        return false;
    std::string shown;
    for (const char c : name)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    handler.print(true, msg::MH_NAME_WITH_NUL, shown.c_str());
    return true;
}

} // namespace

bool process_requests_list(MESSAGE_HANDLER& handler, std::istream& list)
{
    handler.set_append_answers(true);
    // Every line is processed, an empty one too: a line end after the last
    // name gives one more, empty, name.
    std::string line;
    bool all_named = true;
    for (bool more = true; more;) {
        std::getline(list, line);
        more = !list.eof() && !list.fail();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (refused_name(handler, line)) {
            all_named = false;
            continue;
        }
        handler.print(false, msg::MH_READ_REQUEST_FILE, line.c_str());
        handler.process_requests(line.c_str());
        if (stop_signal() != 0)
            break;
    }
    return all_named;
}

bool process_list_file(MESSAGE_HANDLER& handler, const char* list_file)
{
    // A device is not read: a list like /dev/zero would have no end.
    std::ifstream list;
    if (!is_device(list_file))
        list.open(list_file, std::ios::binary);
    if (!list.is_open()) {
        handler.print(false, msg::MH_FILE_NOT_OPENED, list_file);
        return false;
    }
    return process_requests_list(handler, list);
}
