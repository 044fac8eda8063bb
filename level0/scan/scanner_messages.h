// The scanner's own message records for the knowledge-base catalogue.
//
// The scanner reports into scan_catalogue: level0_catalogue for level-0 texts
// (whose words are among the level-0 parser's records, in the parser's
// catalogue order) or main_catalogue for knowledge-base texts, where these
// records give its keys their knowledge-base wording.
#pragma once

#include "support/messages/message_row.h"

// The scanner's keys as the knowledge-base catalogue words them, ended by a
// null key; entered into main_catalogue at start-up.
extern const MESSAGE_ROW scanner_knowledge_base_rows[];
