// The messages of rules, transitions and stages: parts given twice, the
// contexts of their verification and instantiation, and the checks of law
// parameters.  The texts are the catalogue's own, typos included.
#include "level1/kb/rule_messages.h"

#include "support/messages/message_catalogue.h"
#include "support/startup/startup.h"
#include "support/system/startup_priority.h"

// Supplies the French and English wording for what is reported while rules, transitions and stages
// are read, verified and instantiated. A row holds the key, a severity, the French text and the
// English one. Both texts of a row take the same placeholders in the same order, because one
// argument list has to suit either: VER_law_not_defined gets the transition, then the rule. Texts
// ending with a comma introduce the messages that follow, as VER_in_verify_occur_rule does through
// the MESSAGE_CONTEXT_GUARD of rule_verify.cpp. The null row ends the table, since the
// registration below passes no count; new rows go before it.
const MESSAGE_ROW rule_message_rows[] = {
    // Rules.
    {"SCAN_condition_defined_twice", SEVERITY_ERROR, "Duplication de la condition dans %s.",
     "Condition duplication in %s."},
    {"SCAN_groups_defined_twice", SEVERITY_ERROR, "Duplication des groupes dans %s.",
     "Groups duplication in %s."},
    {"SCAN_given_defined_twice", SEVERITY_ERROR, "Duplication du SOIT dans %s.", "GIVEN duplication in %s."},
    {"SCAN_then_defined_twice", SEVERITY_ERROR, "Duplication du ALORS dans %s.", "THEN duplication in %s."},
    {"SCAN_else_defined_twice", SEVERITY_ERROR, "Duplication du SINON dans %s.", "ELSE duplication in %s."},
    {"SCAN_stage_defined_twice", SEVERITY_ERROR, "Duplication de l'etape dans %s.",
     "Step duplication in %s."},
    {"SCAN_transition_defined_twice", SEVERITY_ERROR, "Duplication de la transiton %s dans %s.",
     "Transition duplication %s in %s."},
    {"VER_group_not_written", SEVERITY_WARNING, "La regle %s n'appartient pas a un groupe.",
     "The rule %s is not in a group scope."},
    {"VER_stage_not_written", SEVERITY_HIGH_WARNING, "La regle %s n'appartient pas a une etape.",
     "The rule %s is not in a step scope."},
    {"VER_interaction_rule_empty", SEVERITY_ERROR,
     "La regle d'interaction %s n'a pas defini de facette ALORS.",
     "THEN is not defined in the interaction rule %s."},
    {"VER_occurrence_rule_empty", SEVERITY_ERROR, "La regle d'occurrence %s n'a pas defini de transition.",
     "No transition defined in the occurrence rule %s."},
    {"VER_not_enough_transitions", SEVERITY_ERROR, "La regle %s doit definir deux transitions (au moins).",
     "The rule %s must define two transitions at least."},
    {"VER_too_much_transitions", SEVERITY_ERROR, "La regle %s ne peut definir qu'une seule transition.",
     "The rule %s can't define more than one transition."},
    {"VER_law_not_defined", SEVERITY_ERROR, "La transition %s de la regle %s n'a pas de facette LOI definie.",
     "The transition %s of the rule %s hasn't defined a slot DIST."},
    {"VER_transitions_has_not_the_same_type", SEVERITY_ERROR,
     "La transition %s n'a pas le meme type de loi que la regle %s : '%s' au lieu de '%s'.",
     "the distribution type of the transition %s is not identical to the rule %s one : '%s' for '%s'."},
    {"VER_in_verify_inter_rule", SEVERITY_INFO, "Lors de la verification de la regle d'interaction %s,",
     "During the control of the interaction rule %s,"},
    {"VER_in_verify_occur_rule", SEVERITY_INFO, "Lors de la verification de la regle d'occurrence %s,",
     "During the control of the occurrence rule %s,"},
    {"INST_in_inter_rule_instanciation", SEVERITY_INFO,
     "Lors de l'instanciation de la regle d'interaction %s,",
     "During the instanciation of the interaction rule %s,"},
    {"INST_in_occur_rule_instanciation", SEVERITY_INFO,
     "Lors de l'instanciation de la regle d'occurrence %s,",
     "During the instanciation of the occurrence rule %s,"},
    // Transitions.
    {"SCAN_action_defined_twice", SEVERITY_ERROR, "Duplication du PROVOQUE dans %s.",
     "INDUCING duplication in %s"},
    {"SCAN_law_defined_twice", SEVERITY_ERROR, "Duplication de la facette LOI dans %s.",
     "DIST duplication in %s."},
    {"VER_in_verify_transition", SEVERITY_INFO, "Lors de la verification de la transition %s,",
     "During the control of the transition %s,"},
    {"VER_action_forgotten", SEVERITY_WARNING, "Facette PROVOQUE absente pour transition %s",
     "The slot INDUCING is not defined for the transition %s."},
    {"VER_indispo_not_instaneous", SEVERITY_ERROR,
     "Le type de loi de la transition INDISPONIBILITE %s n'est pas instantane",
     "The distribution type of the transition UNAVAILIBILITY %s is not INS."},
    {"VER_not_a_failure", SEVERITY_ERROR, "%s n'est pas une panne pour la transition %s",
     "%s is not a failure for the transition %s."},
    {"INST_in_transition_instanciation", SEVERITY_INFO, "Lors de l'instanciation de la transition %s,",
     "During the instanciation of the transition %s,"},
    {"INST_negative_law_value", SEVERITY_ERROR, "La valeur de loi est negative : %g",
     "The distribution parameter value is negative : %g."},
    {"INST_law_value_negative", SEVERITY_ERROR, "Le parametre de loi n°%d est negatif : %g",
     "The distribution parameter n°%d is negative : %g."},
    {"VER_no_action", SEVERITY_WARNING, "Facette PROVOQUE vide après instantiation pour la transition %s",
     "The slot INDUCING is empty after instantiation for the transition %s."},
    // Stages.
    {"VER_in_stage_control", SEVERITY_INFO, "Lors de la verification de l'etape %s,",
     "During the control of the step %s,"},
    {"INST_in_stage_instanciation", SEVERITY_INFO, "Lors de l'instanciation de l'etape %s,",
     "During the instanciation of the step %s,"},
    {nullptr, 0, nullptr, nullptr},
};

namespace {
// Nothing uses this object by name: constructing it at start-up is what enters the rows into
// main_catalogue. C++ leaves the order of constructors in different units open, so init_priority
// fixes it. Lower numbers run first, and the + 4 puts this constructor after those that use the
// STARTUP_MAIN_CATALOGUE number itself; main_catalogue has to be ready by then. A linker leaves
// out a library member that nothing refers to, so the pointer to rule_message_rows kept in
// rule_verify.cpp also brings in this registration.
const MESSAGE_REGISTRATION rule_rows_registration
    __attribute__((init_priority(TLM_STARTUP_PRIORITY(STARTUP_MAIN_CATALOGUE) + 4))) (main_catalogue,
                                                                                      rule_message_rows);
} // namespace
