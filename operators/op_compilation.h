// Compilation of instantiated level-1 expressions into level-0 instructions
// and action records, the entry points that the emission of the items calls.
//
// Instructions go to the instruction table of the environment's level-0
// tables (env.level0_tables), in the order in which their compilation
// completes, so that an instruction always follows the ones it uses.  Action
// records (assignments, resolutions of equation systems) go to the action
// table, and their numbers to the list that env.compile_destination names.
// A node that cannot be compiled (an operator without level-0 instruction, an
// object, attribute or equation system the tables do not hold, an
// object-valued expression) is reported, and every record appended for it is
// taken back: the tables are left as they were.
#pragma once

#include <cstdint>

class TLM1_EXPRESSION;
class TLM0_INST_ENVIRONNEMENT;

// The number of the instruction that computes the node (a load appended when
// the node is only a described value); 0 after a report when it cannot be
// compiled.
uint32_t expression_to_level0(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env);

// Compiles an action (assignments, resolutions and their separations): its
// action records appended, their numbers added to env.compile_destination
// when it is set.  Returns the errors reported (1 on failure, nothing kept).
uint32_t compile_actions(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env);
