// The request table: the messages that the server's request handlers, its
// configuration and event-tree readers and its treatments report.
//
// The server enters the table into main_catalogue once, when its message
// handler is built, with add_request_messages, which fills the keyword
// tables at the same time.
#pragma once

#include "support/messages/message_row.h"

// 114 records, all keys beginning with XML_, ended by a null key.
extern const MESSAGE_ROW request_table[];

// Fills graphic_rule_keys; the graphic-description code installs it (the
// foundation cannot call that code directly).
using GRAPHIC_KEYWORDS_FILLER = void (*)();
void set_graphic_keywords_filler(GRAPHIC_KEYWORDS_FILLER filler);

// Registers request_table into main_catalogue, then fills the keyword slot
// tables and fixed name tables, then the graphic keyword table; true.
bool add_request_messages();
