// Build order of the process-wide objects that exist before main.
//
// Objects that later start-up objects use are defined with
// TLM_STARTUP(step), or TLM_STARTUP(step, later) for the step `later` steps
// after it: GCC builds objects of a lower priority first, across all
// translation units, and destroys them in the reverse order at exit.  The step
// numbers follow the fixed start-up order of the processor (display catalogues
// before their message catalogues, the draw scale before the default
// generator, and so on); objects of ordinary priority come after all of them.
#pragma once

// The start-up steps, in order. A step shared by several objects of one
// component is the first of its range.
enum STARTUP_STEP : int {
    STARTUP_NAME_TABLE = 0,         // the process's name table, which any later object may intern into
    STARTUP_STANDARD_STREAMS = 1,   // the error stream exists before any catalogue
    STARTUP_SIMULATION_SESSION = 2, // the simulation session
    STARTUP_SIMULATION_ARRAY = 3,   // a dynamic array of the simulation
    STARTUP_SEQUENCE_ARRAYS = 4,    // two arrays of the simulation and its Monte Carlo sequences
    STARTUP_SPARE_DISPLAY = 5,
    STARTUP_SPARE_CATALOGUE = 6,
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
};

// The priority of a step, or of the step `later` steps after it (a component
// whose objects take a range of steps); a bare number does not name a step.
constexpr int tlm_startup_priority(STARTUP_STEP step, int later = 0) { return 1000 + 10 * (step + later); }

#define TLM_STARTUP_PRIORITY(step) tlm_startup_priority(step)
#define TLM_STARTUP(...) __attribute__((init_priority(tlm_startup_priority(__VA_ARGS__))))
