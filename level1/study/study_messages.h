// The messages of the study model's configurations and instantiation and of the study and
// configuration parsers, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW study_message_rows[];
