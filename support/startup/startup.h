// Start-up registration of the processor's process-wide objects.
//
// The catalogues, name tables, keyword tables, simulation session and
// random generator are built before main, in the fixed order of the steps
// of support/system/startup_priority.h, because later objects use earlier ones (a message catalogue needs
// its display catalogue; the cached key symbols need the message-key
// table). Each object is defined where its code lives, marked
// TLM_STARTUP(step) with its step from that table: GCC builds objects of a
// lower step first, across all translation units, and destroys them in the
// reverse order at exit. Objects of ordinary priority (and objects inside
// functions, built on first use) come after all of them and are therefore
// destroyed before them.
#pragma once

#include "support/binfile/binfile.h"
#include "support/messages/message_catalogue.h"
#include "support/system/startup_priority.h"

// The part words of rules and equations, interned at start-up and read by
// the knowledge base and the operators.
extern const MESSAGE_KEY op_name_condition_key; // INST_op_name_condition
extern const MESSAGE_KEY op_name_given_key;     // INST_op_name_given
extern const MESSAGE_KEY op_name_then_key;      // INST_op_name_then
extern const MESSAGE_KEY op_name_else_key;      // INST_op_name_else
extern const MESSAGE_KEY op_name_formula_key;   // INST_op_name_formula

// A process-wide binary file stream, closed, byte swapping off; closed at
// exit when still open.
extern BINFILE process_binary_file;

// True when the environment variable TALMEK_HINFO was set (to any value)
// when the program started: the expression table of the knowledge base then
// prints its hash statistics.
bool hash_statistics_enabled();
// Reads the variable now (what the start-up step does once).
bool read_hash_statistics_flag();
