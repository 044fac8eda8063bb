// The request table: every tag of a requests document and the handler that
// serves it, in the order in which tags are matched.
//
// Each row's entry runs one member of REQUEST_HANDLERS (with its variant
// codes) and tells the request loop how it went.  The handlers check the
// session status they need themselves.
#pragma once

#include "server/dialog/request_dispatch.h"

class MESSAGE_HANDLER;
class REQUEST_HANDLERS;

struct REQUEST_ROW {
    const char* tag;
    REQUEST_OUTCOME (*run)(REQUEST_HANDLERS& handlers);
};

// The rows, ended by a row with a null tag.
extern const REQUEST_ROW request_rows[];

// The program's REQUEST_DISPATCH: discards the editing context left by the
// previous request, then runs the handler of the tag (exact, case-sensitive match) on
// the handler's current request; unknown when no row has the tag.
REQUEST_OUTCOME dispatch_request(MESSAGE_HANDLER& handler, const char* tag);
