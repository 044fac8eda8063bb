// The free functions of the simulation session that the processing server
// calls (see tlm_simulation.h): they act on the one session and name no type
// of the level-0 engine, so that a caller that also sees the level-1 headers
// can use them.
#pragma once

#include <cstdint>

#include "utils/bloctab.h"

class ZSTRING;

bool simulation_load_model(const char* file_name);
bool simulation_set_option(int32_t code, ...);
bool simulation_define_groups(const BLOCTAB<ZSTRING>& names, bool compiled_rules);
bool simulation_start_interactive();
bool simulation_print_model(const char* file_name);
void simulation_stop();
bool simulation_do_action(int32_t code, ...);
int32_t simulation_register_variable(const char* object, const char* variable, bool registered);
