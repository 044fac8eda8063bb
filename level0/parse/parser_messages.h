// Message records of the level-0 parser.
#pragma once

#include "support/messages/message_row.h"

// The records of the level-0 parser, ended by a null key; the scanner's
// records that both catalogues word alike are scanner_shared_rows.
extern const MESSAGE_ROW level0_parser_rows[];

// Enters scanner_shared_rows and level0_parser_rows into level0_catalogue; a
// record already registered under the same key is replaced.
void add_level0_parser_messages();
