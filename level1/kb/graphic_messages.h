// The messages of the graphic descriptions, entered into main_catalogue at
// start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW graphic_message_rows[];
