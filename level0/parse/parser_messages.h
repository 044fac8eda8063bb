// Message records of the level-0 parser.
#pragma once

#include "support/messages/message_row.h"

// The 67 records of the level-0 parser, ended by a null key.
extern const MESSAGE_ROW level0_parser_rows[];

// Enters level0_parser_rows into level0_catalogue; a record already
// registered under the same key is replaced.
void add_level0_parser_messages();
