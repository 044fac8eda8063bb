// The messages of inheritance, of the redefinition of members and of the
// controls of types, entered into main_catalogue at start-up.
#pragma once

#include "support/messages/message_row.h"

extern const MESSAGE_ROW inheritance_message_rows[];
