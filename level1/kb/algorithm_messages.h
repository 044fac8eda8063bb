// The messages of reading and verifying OD algorithms and their construction
// rules, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW algorithm_message_rows[];
