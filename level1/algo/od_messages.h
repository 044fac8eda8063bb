// The messages of running OD algorithms and of building and solving their
// equation systems, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW od_message_rows[];
