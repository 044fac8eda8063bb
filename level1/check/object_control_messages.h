// The messages of object control and of the verification of interface
// contents, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW object_control_message_rows[];
