// The execution of OD algorithms on a study (level1/algo/od_execution.cpp):
// the rule form, which runs each object's construction rules, and the block
// form, which groups components into blocks.
#pragma once

#include <cstdint>

struct ALGORITHME_OD;
struct OD_RULE;
struct OD_TYPE_RULES;
class TLM0_INST_ENVIRONNEMENT;
class TLM1_OBJECT;

// Runs the algorithm on the study of the environment (the environment's
// current algorithm meanwhile): the block form when the component downstream
// interface is set, else the rules of every object.  Objects destroyed
// meanwhile are removed at the end.  0 when it ran to its end or stopped
// itself; else an error count or the stop code of an action.
int32_t execute(TLM0_INST_ENVIRONNEMENT& env, ALGORITHME_OD& algorithm);
// The block form: every component joins a block of the first built type, one
// per chain of components linked one-to-one; blocks are linked where chains
// fork or join and named after the naming objects.  Returns the errors.
uint32_t build_blocks(TLM0_INST_ENVIRONNEMENT& env, ALGORITHME_OD& algorithm);
// A new block for the component, named after `naming_name`, with the chain
// the component heads in both directions.  Returns the errors.
uint32_t build_block(TLM0_INST_ENVIRONNEMENT& env, ALGORITHME_OD& algorithm, TLM1_OBJECT& component,
                     uint32_t naming_name);
// Puts the component into the block and follows its content
// `component_interface` (its reverse: `reverse_component_interface`) while
// the links are one-to-one; at a fork or a join the block is linked through
// `block_interface` / `reverse_block_interface` (0: not set).
void link_component(TLM0_INST_ENVIRONNEMENT& env, const ALGORITHME_OD& algorithm, TLM1_OBJECT& block,
                    TLM1_OBJECT& component, uint32_t component_interface,
                    uint32_t reverse_component_interface, uint32_t block_interface,
                    uint32_t reverse_block_interface, bool first);

// The start rules (first) or the input rules, then the output rules, of the
// current object, each list up to its first non-zero result.
int32_t execute(TLM0_INST_ENVIRONNEMENT& env, OD_TYPE_RULES& rules, bool first);
// Runs the rule for the current object: once, or for each combination of the
// values its given part binds; the then part when the condition holds, else
// the else part.  Returns the errors reported meanwhile when there were any,
// else the last result of the action (0, or a stop code).
int32_t execute(TLM0_INST_ENVIRONNEMENT& env, OD_RULE& rule, const char* list_word);
