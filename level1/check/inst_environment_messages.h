// The messages of the instantiation environment, entered into main_catalogue
// at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW inst_environment_message_rows[];
