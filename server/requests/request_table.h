// The request table: every tag of a requests document and the handler that
// serves it, in the order in which tags are matched.
//
// Each row's entry runs one member handler of MESSAGE_HANDLER (with its
// variant codes) and tells the request loop how it went.  The handlers check
// the session status they need themselves.
#pragma once

class MESSAGE_HANDLER;

enum class REQUEST_OUTCOME {
    done,    // the request was served (its own messages say how)
    failed,  // a missing or wrong argument: the loop adds XML_request_error
    stop,    // STOP_PROCESS: the loop leaves the document and the server stops
    unknown, // no handler: the loop reports XML_wrong_start_tag and leaves
};

struct REQUEST_ROW {
    const char* tag;
    REQUEST_OUTCOME (*run)(MESSAGE_HANDLER& handler);
};

// The rows, ended by a row with a null tag.
extern const REQUEST_ROW request_rows[];

// Runs the handler of the tag (exact, case-sensitive match); unknown when no
// row has the tag.
REQUEST_OUTCOME dispatch_request(MESSAGE_HANDLER& handler, const char* tag);
