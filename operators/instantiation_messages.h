// The messages that the instantiation of expressions reports, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW instantiation_message_rows[];
