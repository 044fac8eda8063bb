// Start-up registration of the processor's process-wide objects.
//
// The catalogues, name tables, keyword tables, simulation session and
// random generator are built before main, in the fixed order of the steps
// below, because later objects use earlier ones (a message catalogue needs
// its display catalogue; the cached key symbols need the message-key
// table). Each object is defined where its code lives, marked
// TLM_STARTUP(step) with its step from this table: GCC builds objects of a
// lower step first, across all translation units, and destroys them in the
// reverse order at exit. Objects of ordinary priority (and objects inside
// functions, built on first use) come after all of them and are therefore
// destroyed before them.
#pragma once

#include "support/binfile/binfile.h"
#include "support/messages/message_catalogue.h"
#include "support/system/startup_priority.h"

// The start-up steps, in order. A step shared by several objects of one
// component is the first of its range.
enum STARTUP_STEP : int {
    STARTUP_STANDARD_STREAMS = 0,   // the error stream exists before any catalogue
    STARTUP_SIMULATION_SESSION = 1, // the simulation session
    STARTUP_SIMULATION_ARRAY = 2,   // a dynamic array of the simulation
    STARTUP_SEQUENCE_ARRAYS = 3,    // two arrays of the simulation and its Monte Carlo sequences
    STARTUP_SPARE_DISPLAY = 4,
    STARTUP_SPARE_CATALOGUE = 5,
    STARTUP_NAME_TABLE = 6,
    STARTUP_DRAW_SCALE = 7,
    STARTUP_DEFAULT_GENERATOR = 8,
    STARTUP_KEYWORD_CATALOGUE = 9,
    STARTUP_MESSAGE_DISPLAY = 10,
    STARTUP_MAIN_CATALOGUE = 11,
    STARTUP_CACHED_KEYS = 12,          // 12-16: the five part-word keys
    STARTUP_MODEL_TRACE_STREAM = 17,   // the trace file of the runtime model
    STARTUP_LEVEL0_PARSER_TABLES = 18, // 18-28: tables and parse item of the level-0 parser
    STARTUP_STATIC_ZSTRING = 29,
    STARTUP_LEVEL0_KEYWORD_CATALOGUE = 30,
    STARTUP_LEVEL0_DISPLAY = 31,
    STARTUP_LEVEL0_CATALOGUE = 32,
    STARTUP_BINARY_FILE = 33,
    STARTUP_LEVEL1_PARSER_TABLE = 34,
    STARTUP_EMPTY_SLOT_TABLES = 35,    // domain_keys, edition_keys
    STARTUP_KEYWORD_SLOT_TABLES = 36,  // the slot tables whose slot 0 is the empty-text key
    STARTUP_KNOWLEDGE_BASE_WORDS = 37, // a 16-word table and a flag of the knowledge base
    STARTUP_HASH_STATISTICS_FLAG = 38,
    STARTUP_GRAPHIC_RULE_KEYS = 39,
};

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
