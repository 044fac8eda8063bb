// The requests that control the server itself: VERSION_PROCESS and
// STOP_PROCESS.  Their one message is delivered whatever the message level.
#include "server/requests/request_handlers.h"

#include "support/messages/message_catalogue.h"
#include "support/system/sysutil.h"

namespace {

// Reports a key through the main catalogue in the plain form, whatever the
// message level.
void report_always(MESSAGE_NAME key, const char* text)
{
    const int32_t minimum = main_catalogue.minimum_severity();
    main_catalogue.set_minimum_severity(0);
    main_catalogue.report_plain(MESSAGE_KEY(key), text);
    main_catalogue.set_minimum_severity(minimum);
}

} // namespace

bool REQUEST_HANDLERS::version_process()
{
    report_always(msg::XML_free_info, process_version());
    return true;
}

bool REQUEST_HANDLERS::stop_process()
{
    report_always(msg::XML_info_end_process, "");
    return true;
}
