// The verification of rules: the group-and-condition head that rules share
// with reliability data, interaction rules and occurrence rules.  Each part
// is verified from the node it was read as into its verified stage, under
// the context of its rule.
#pragma once

#include <cstdint>

class TLM1_GROUP_COND;
class TLM1_INTER_RULE;
class TLM1_OCCUR_RULE;
class TLM1_VERIF_ENVIRONNEMENT;

// A missing group list is a warning once the base names groups; the
// condition, from the node read, is verified as a boolean into its
// verified stage.  Returns the errors.
uint32_t verify_head(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_GROUP_COND& head);

// Verifies GIVEN, groups, condition, THEN and ELSE one binding level
// down: the names that the GIVEN part binds reach the parts after it and
// are dropped at the end.  Returns the rule's error count.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_INTER_RULE& rule);

// Verifies groups and condition, the number of transitions and their laws
// against the law of the first one, then each transition, with the
// environment marked as inside an occurrence rule.  Sets the complement
// flag when the last transition of an instantaneous rule has no
// probability.  Returns the rule's error count.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_OCCUR_RULE& rule);
