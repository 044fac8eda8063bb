// The messages of types, reliability-model models and the knowledge-base
// model, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW model_message_rows[];
