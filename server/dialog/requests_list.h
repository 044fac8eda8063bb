// The requests list of batch mode: one requests file name a line, each
// file's requests served in turn with the answers appended
// (server/dialog/requests_list.cpp).
#pragma once

#include <istream>

class MESSAGE_HANDLER;

// Serves the requests file of every line of the list, an empty last line
// too, until a stop signal; a carriage return ending a line is dropped.  A
// name with a NUL byte is refused and served not.  False when a name was
// refused.
bool process_requests_list(MESSAGE_HANDLER& handler, std::istream& list);
// The same on the list file; false too when it cannot be opened or is a
// device (MH_FILE_NOT_OPENED, nothing served).
bool process_list_file(MESSAGE_HANDLER& handler, const char* list_file);
