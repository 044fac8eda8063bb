// The messages of the level-1 parser actions and the contexts of the items
// they build, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW tlm1_parser_message_rows[];
