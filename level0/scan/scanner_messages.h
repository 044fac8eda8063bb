// The scanner's own message records for the knowledge-base catalogue.
//
// The scanner reports into scan_catalogue: level0_catalogue for level-0 texts
// (whose words are among the level-0 parser's records, in the parser's
// catalogue order) or main_catalogue for knowledge-base texts, where these
// records give its keys their knowledge-base wording.
#pragma once

#include "support/messages/message_row.h"

// The scanner's keys as the knowledge-base catalogue words them, ended by a
// null key; entered into main_catalogue at start-up.  The level-0 catalogue
// words the same reports under the SCAN_model_ keys of the level-0 parser's
// records.
extern const MESSAGE_ROW scanner_knowledge_base_rows[];

// The scanner's and the parsers' error records that both catalogues word
// alike, ended by a null key; entered into main_catalogue at start-up and
// into the level-0 catalogue with the level-0 parser's records.
extern const MESSAGE_ROW scanner_shared_rows[];
