// The free functions of the simulation session that the processing server
// calls (see tlm_simulation.h): they act on the one session and name no type
// of the level-0 engine, so that a caller that also sees the level-1 headers
// can use them.
#pragma once

#include <cstdint>

#include "utils/bloctab.h"

class ZSTRING;

// The options of simulation_set_option, each followed by an int32_t value
// (MIN_PROBABILITY by a double); other codes are accepted and ignored.
enum class SIMULATION_OPTION : int32_t {
    RULE_TURNS = 1, // 0 and negative limits leave the limit unchanged
    SAME_DATE_LIMIT = 2,
    MIN_PROBABILITY = 3,
    GENERATOR_SEED = 4,
    GENERATOR_START_VALUE = 5,
    GENERATOR_SKIP = 6,
    SESSION_FLAG = 7, // accepted and ignored
    STEP_LIMIT = 8,
    MEMORISATION_DEPTH = 9,
    FIRST_SETTING = 10,  // the model's first setting word
    SECOND_SETTING = 11, // the model's second setting word
};

// The actions of simulation_do_action on the interactive sequence; the
// arguments that follow the action are named after it.
enum class SIMULATION_ACTION : int32_t {
    NONE = 0,
    RESTART = 1,
    BACKTRACK = 2,
    BACKTRACK_ALL = 3,
    LIST_OBJECT = 4, // const char* object
    LIST_MODIFIED = 5,
    LIST_RULES = 6,
    CHOOSE_TRANSITION = 7, // const char* object, const char* rule, const char* transition
    FIRE = 8,
    LIST_TRANSITIONS = 9,
    TRANSITION_DURATION = 10, // double duration
    // Not an action of the sequence: the request that prints the model (the
    // session refuses it as an action).
    PRINT_MODEL = 11,
};

bool simulation_load_model(const char* file_name);
bool simulation_set_option(SIMULATION_OPTION option, ...);
bool simulation_define_groups(const BLOCTAB<ZSTRING>& names, bool compiled_rules);
bool simulation_start_interactive();
bool simulation_print_model(const char* file_name);
void simulation_stop();
bool simulation_do_action(SIMULATION_ACTION action, ...);
int32_t simulation_register_variable(const char* object, const char* variable, bool registered);
