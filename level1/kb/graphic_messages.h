// The messages and keywords of the graphic descriptions, entered into
// main_catalogue and keyword_catalogue at start-up.
#pragma once

#include "support/message_row.h"

extern const MESSAGE_ROW graphic_message_rows[];
extern const DISPLAY_ROW graphic_keyword_rows[];
