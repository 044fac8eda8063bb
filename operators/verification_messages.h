// The messages of the verification of computing expressions, entered into
// main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW verification_message_rows[];
