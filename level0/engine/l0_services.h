// The few services of the processor foundation that the level-0 engine calls,
// kept behind one small set of functions: display texts of the level-0 keys,
// reports on the level-0 message catalogue, its error count, the internal
// assertion line, and the random draws.  Everything else in level0/ reaches
// the catalogue and the random side only through these.
#pragma once

#include <cstdint>

#include "support/messages/message_name.h"
#include "support/messages/message_row.h"

// Display text of a level-0 key (TLM0_...) in the current language of the
// level-0 catalogue (0 or 1 French, 2 English).
const char* l0_display_text(MESSAGE_NAME key);
// The same in a given language (1 French, 2 English).
const char* l0_display_text_in(MESSAGE_NAME key, unsigned language);

// Current language of the level-0 messages and display texts.
unsigned l0_language();
void l0_set_language(unsigned language);

// Reports a key on level0_catalogue in the full form (printf arguments);
// true when the key's severity is 6 (an error).
bool l0_report(MESSAGE_NAME key, ...);
// The same in the plain form (no severity word).
bool l0_report_plain(MESSAGE_NAME key, ...);
// Reports a key on the main catalogue (records of the main table).
bool l0_report_main(MESSAGE_NAME key, ...);
// Registers a table of records in the level-0 catalogue (a key present is replaced).
void l0_register_messages(const MESSAGE_ROW* rows);
// The engine's records (loading a compiled rules file), entered into the
// level-0 catalogue at start-up.
extern const MESSAGE_ROW engine_records[];
// Number of errors the level-0 catalogue has output so far.
uint32_t l0_error_count();
// Number of errors and warnings the level-0 catalogue has output and of
// assertion lines printed so far: unchanged, nothing was reported.
uint32_t l0_report_count();
// Text of the last key reported on the level-0 catalogue ("" when none).
const char* l0_last_key();

// Prints "%s line %u: Assertion <%s> failed\n" on the error stream.
void tlm_assertion_failed(const char* source, unsigned line, const char* expression);

class XML_NODE;
// The element of the current answer to which the level-0 catalogue appends
// its messages; null when there is none.
XML_NODE* l0_answer_node();

// A uniform draw of the current random generator.
double l0_uniform_draw();
// Draws a value of law kind 1..14 and adds it to *accumulator; returns null on
// success (a name whose text is null), else the name of the failed parameter
// check's message.
MESSAGE_NAME l0_draw_from_law(int32_t kind, const double* parameters, uint32_t count, bool as_delay,
                              double* accumulator);
