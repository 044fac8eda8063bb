// The messages of objects, interface contents and equations, and of building
// objects from their types, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW object_message_rows[];
