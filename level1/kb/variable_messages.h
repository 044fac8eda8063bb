// The messages of variables, characteristics, interfaces, domains and
// reliability data, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW variable_message_rows[];
