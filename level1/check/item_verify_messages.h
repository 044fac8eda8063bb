// The messages of the verification of the knowledge-base items, entered into
// main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW item_verify_message_rows[];
