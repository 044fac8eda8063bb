// Execution of OD algorithms on a study: the rules of one object, and the
// names given to the objects that algorithms build.  The members of
// ALGORITHME_OD, OD_TYPE_RULES, OD_RULE and TLM_EQUATION_SYSTEM that run them
// are declared with the records (level1/kb/od_records.h).
#pragma once

#include <cstdint>

class SYMBOL_TAB;
class TLM0_INST_ENVIRONNEMENT;
class TLM1_OBJECT;
class TLM1_OBJECT_TAB;

// Runs the rules that the object's type carries for the environment's current
// algorithm (the start rules when `first`, else the input rules; then the
// output rules), the object being the current one meanwhile.  0 when the type
// has none, or when the rules ended or stopped the object's rules; else an
// error count or a stop code.
int32_t execute_algorithm_rules(TLM1_OBJECT& object, TLM0_INST_ENVIRONNEMENT& env, bool first);

// "BO_" and the base name, with as many "_" after it as make it the name of
// no object of the table; interned.
uint32_t make_bo_object_name(SYMBOL_TAB& names, const TLM1_OBJECT_TAB& objects, uint32_t base_name);
// With a suffix: "OD_" and the suffix, 0 when an object has that name.
// Without one (null): "OD_" and the next value of the process-wide counter
// that names no object.  Interned.
uint32_t make_od_object_name(const TLM1_OBJECT_TAB& objects, SYMBOL_TAB& names, const char* suffix);
// Starts the process-wide counter of make_od_object_name again (its next
// name is "OD_1" when free).
void reset_od_object_counter();
// True when the name's text begins with "BO_" or "OD_".
bool has_algorithm_prefix(const SYMBOL_TAB& names, uint32_t name_id);
