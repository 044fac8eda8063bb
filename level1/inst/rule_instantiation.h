// The instantiation of rules and transitions for one object, and their
// emission into the level-0 tables (level1/inst/rule_instantiation.cpp,
// level1/inst/rule_emission.cpp).
#pragma once

#include <cstdint>

class TLM0_INST_ENVIRONNEMENT;
struct TLM0_RULE;
class TLM1_INTER_RULE;
class TLM1_INTER_RULE_TAB;
class TLM1_OCCUR_RULE;
class TLM1_RULE;
class TLM1_TRANSITION;
struct TLM_COMPILED_OCCUR_RULE;

// Resolves a copy of a transition: the law parameters (folded when the
// environment folds, then checked against the law's bounds) and the action;
// an unavailability becomes a failure; a failure named after a failure
// variable, and a repair of failures, add their test to the rule's condition
// (its node, in and out) and their assignment to the action.  Returns the
// errors.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_TRANSITION& transition, uint32_t& condition);
// The probability a complement gives to the last transition of an
// instantaneous rule: the node becomes its resolved law parameter.
void take_complement(TLM1_TRANSITION& transition, uint32_t probability);
// Appends the level-0 transition of an instantiated copy to the rule's
// record, whose law becomes this transition's.  Returns the errors.
uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM1_TRANSITION& transition,
                     TLM_COMPILED_OCCUR_RULE& record);

// Fills the head of the rule's level-0 record in the emission context: its
// object (the context's current level-0 object), label, compiled condition,
// group set (the second predefined group, the first one too for a rule
// without group, and the rule's groups, a group that the level-0 tables do
// not hold yet being added to them) and name.  Returns the errors.
uint32_t emit_level0_head(TLM0_INST_ENVIRONNEMENT& env, const TLM1_RULE& rule, TLM0_RULE& head);

// The instantiated copies of an object's rule, added to the target when they
// keep a THEN part: one copy without GIVEN part, else one per combination of
// the values the GIVEN part binds, each with a generated name.  Returns the
// errors reported meanwhile.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_INTER_RULE& rule, TLM1_INTER_RULE_TAB& target);
// Resolves the condition, THEN and ELSE of a copy, folding when the
// environment does: a condition known true goes with the ELSE part, one known
// false with the THEN part; an ELSE left alone becomes the THEN part under
// the negated condition.  The context of the rule is pushed when
// context_pushed is 0.  Returns the errors of the reductions.
uint32_t instantiate_parts(TLM0_INST_ENVIRONNEMENT& env, TLM1_INTER_RULE& rule, uint32_t context_pushed);
// Appends the level-0 record of an instantiated rule (nothing for a rule that
// has no THEN part and lacks the condition or the ELSE part) and lists it in
// its stages, or in the default stage for a rule without stage.  A stage the
// level-0 tables do not hold is reported.  Returns the errors.
uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM1_INTER_RULE& rule);

// Resolves a copy of an occurrence rule in place: each transition with the
// rule's condition (failures and repairs add their terms to it), the
// probability that a complement gives to the last transition, then the
// condition; with folding, a condition known false leaves no transition.
// Returns the error count.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_OCCUR_RULE& rule);
// Appends the level-0 record of an instantiated rule, its transitions in two
// passes: the ones that are no failure, then the failures.  Returns the
// errors.
uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM1_OCCUR_RULE& rule);
