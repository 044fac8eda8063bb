// The messages of the verification of names, accesses and set expressions,
// entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW access_message_rows[];
