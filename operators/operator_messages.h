// The messages that the operators report, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW operator_message_rows[];
