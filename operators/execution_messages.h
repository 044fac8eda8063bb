// The messages of the execution of actions while an OD algorithm runs,
// entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW execution_message_rows[];
