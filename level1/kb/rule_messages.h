// The messages of rules, transitions and stages, entered into main_catalogue
// at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW rule_message_rows[];
