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

class TLM1_MODEL;
class XML_NODE;

// The reading of the knowledge-base elements of a companion document into
// the model: reports that it is not built and gives false.
bool read_companion_elements(TLM1_MODEL& model, XML_NODE* root);
