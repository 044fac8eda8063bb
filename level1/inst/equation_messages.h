// The messages of the instantiation of equations, entered into
// main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW equation_message_rows[];
