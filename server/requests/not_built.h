// Stand-ins for the operations of the server that this build does not have
// yet: the knowledge base, the study and the simulation mode.  Each later
// operation replaces its calls of these.
#pragma once

#include "server/requests/request_table.h"

// A request whose handler is not built: answered as an unknown tag is.
REQUEST_OUTCOME request_not_built(MESSAGE_HANDLER& handler);

// A step of the main program whose operation is not built: reports it (when
// report is set) and gives false.
bool operation_not_built(const char* operation, bool report = true);
