// What the request loop expects of the request table: one call per request
// element, given the message handler and the element's tag, that serves the
// request and tells the loop how it went.
//
// The loop knows the dispatch only as the function the message handler was
// built with (server/requests/request_table.h gives the program's), so that
// the dialogue does not depend on the requests it carries.
#pragma once

class MESSAGE_HANDLER;

enum class REQUEST_OUTCOME {
    done,    // the request was served (its own messages say how)
    failed,  // a missing or wrong argument: the loop adds XML_request_error
    stop,    // STOP_PROCESS: the loop leaves the document and the server stops
    unknown, // no handler: the loop reports XML_wrong_start_tag and leaves
};

// Serves the request of that tag; the handler's current request is its element.
using REQUEST_DISPATCH = REQUEST_OUTCOME (*)(MESSAGE_HANDLER& handler, const char* tag);
