// The messages of the companion-document reader, entered into main_catalogue
// at start-up.
#pragma once

#include "support/message_row.h"

extern const MESSAGE_ROW kb_xml_reader_message_rows[];
