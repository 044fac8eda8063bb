// The messages that the evaluation of expressions reports, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW evaluation_message_rows[];
