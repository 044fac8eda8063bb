// Verification of a parsed level-0 study: checks everything that needs the
// whole study and completes the parse context so that it can be written as a
// compiled rules file.  Names of interfaces, values of constants and law
// parameters (a fixpoint, so that constants may refer to each other in any
// order), every expression typed and compiled, the rule lists of stages and
// the equation lists of systems filled, every action turned into a compiled
// affectation, the alternatives of occurrence rules completed and ordered,
// law parameters checked and the law kinds of each group recorded.
//
// Every problem is reported on level0_catalogue under message contexts that
// name the object, rule, equation or transition concerned; verification goes
// on after each one.  Accepted expressions are left as compiled instruction
// numbers, refused ones as parse-time node numbers.
#pragma once

#include "level0/parse/parse_param.h"

// Runs the five verifications in order, always all five, then takes the
// context's marks.  True when the whole study is accepted: every check passed
// and no error was reported on level0_catalogue meanwhile.  The file name
// (may be null) locates the message contexts.
bool verify(PARSE_PARAM& context, const char* file_name = nullptr);

bool verify_objects(PARSE_PARAM& context);
bool verify_stages(PARSE_PARAM& context);
bool verify_equations(PARSE_PARAM& context);
bool verify_inter_rules(PARSE_PARAM& context);
bool verify_occ_rules(PARSE_PARAM& context);
