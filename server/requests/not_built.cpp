// Stand-ins for the operations not built yet (see not_built.h).
#include "server/requests/not_built.h"

#include "support/message_catalogue.h"

#include <string>

// Gives fixed answers for operations with no implementation: a request comes back as unknown, and
// a step as false, with a message first unless report is off.
REQUEST_OUTCOME request_not_built(MESSAGE_HANDLER&) { return REQUEST_OUTCOME::unknown; }

bool operation_not_built(const char* operation, bool report)
{
    if (report) {
        const std::string text = std::string(operation) + " : not available in this build";
        main_catalogue.report(MESSAGE_KEY("XML_free_error"), text.c_str());
    }
    return false;
}
