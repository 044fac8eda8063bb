// The messages of the verification and evaluation environments, entered
// into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW environment_message_rows[];
