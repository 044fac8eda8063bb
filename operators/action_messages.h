// The messages of the verification of actions (assignments, lists, formatted
// texts, the actions of rules and algorithms), entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW action_message_rows[];
