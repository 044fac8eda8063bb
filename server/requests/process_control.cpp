// The requests that control the server itself: VERSION_PROCESS and
// STOP_PROCESS.  Their one message is delivered whatever the message level.
#include "server/dialog/message_handler.h"

#include "support/messages/message_catalogue.h"
#include "support/system/sysutil.h"

void MESSAGE_HANDLER::report_always(const char* key, const char* text)
{
    const int32_t minimum = main_catalogue.minimum_severity();
    main_catalogue.set_minimum_severity(0);
    main_catalogue.report_plain(MESSAGE_KEY(key), text);
    main_catalogue.set_minimum_severity(minimum);
}

bool MESSAGE_HANDLER::version_process()
{
    report_always("XML_free_info", process_version());
    return true;
}

bool MESSAGE_HANDLER::stop_process()
{
    report_always("XML_info_end_process", "");
    return true;
}
