// The messages of the verification of a whole knowledge base, entered into
// main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW kb_verify_message_rows[];
