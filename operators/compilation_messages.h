// The messages that the compilation into level-0 instructions reports, entered into main_catalogue at
// start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW compilation_message_rows[];
