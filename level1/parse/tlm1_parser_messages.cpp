// The messages of the level-1 parser actions and the contexts of the items
// they build, entered into main_catalogue at start-up (after the catalogue's
// own tables).  The texts are the system's own, as users know them.
#include "level1/parse/tlm1_parser_messages.h"

#include "support/messages/message_catalogue.h"

// Gives the parser its error texts and the phrases that say which item an error lies in, in French
// then English, under a key that callers pass to the catalogue. register_message_tables hands the
// table over as a bare pointer with no count, so the row with a null key must stay last. Arguments
// are filled in printf-style, so both texts of a row need the same placeholders in the same order:
// SCAN_min_sup_max takes the minimum, then the maximum, and with 5 and 3 reads "The minimal value
// 5 is over the maximal value 3". Contexts carry SEVERITY_INFO, the others SEVERITY_ERROR.
const MESSAGE_ROW tlm1_parser_message_rows[] = {
    {"VER_system_not_defined", SEVERITY_ERROR, "Le systeme %s n'est pas defini dans NOMS_DES_SYSTEMES",
     "The system %s is not defined in SYSTEM_NAMES."},
    {"VER_stage_not_defined", SEVERITY_ERROR, "L'etape %s n'est pas definie dans ORDRE_DES_ETAPES",
     "The step %s is not defined in STEPS_ORDER."},
    {"VER_group_not_defined", SEVERITY_ERROR, "Le groupe %s n'est pas defini dans NOMS_DES_GROUPES",
     "The group %s is not defined in GROUP_NAMES."},
    {"VER_illegal_init_slot", SEVERITY_ERROR, "Facette '=' interdite dans la definition de types",
     "The slot '=' is prohibited in class defintion."},
    {"VER_only_system_objects_BDC", SEVERITY_ERROR,
     "L'objet '%s' de type %s ne peut être defini dans la BDC (uniquement des objets système).",
     "The object '%s' of the class %s can't be defined in the knowledge base which contains only system "
     "objects."},
    {"SCAN_unknown_law", SEVERITY_ERROR, "La loi %s est inconnue", "The law %s is unknown"},
    {"SCAN_min_sup_max", SEVERITY_ERROR, "La borne minimale %d est superieure a la borne maximale %d",
     "The minimal value %d is over the maximal value %d"},
    // Also a request message: the parser reports it without the server too.
    {"XML_fiab_param_unknown", SEVERITY_ERROR, "Type inconnu pour le parametre de fiabilite : %s.",
     "The reliability parameter %s type is unknown."},
    // Contexts
    {"VER_in_scanning_control", SEVERITY_INFO, "Lors de la verification de la syntaxe,",
     "During the control of syntax,"},
    {"ALL_in_the_attribute", SEVERITY_INFO, "Dans l'attribut %s,", "In the attribute %s,"},
    {"ALL_in_the_constant", SEVERITY_INFO, "Dans la constante %s,", "In the constant %s,"},
    {"ALL_in_the_effect", SEVERITY_INFO, "Dans l'effet %s,", "In the effect %s,"},
    {"ALL_in_the_failure", SEVERITY_INFO, "Dans la panne %s,", "In the failure %s,"},
    {"ALL_in_the_law_parameter", SEVERITY_INFO, "Dans le parametre loi %s,",
     "In the distribution parameter %s,"},
    {"ALL_in_the_equation", SEVERITY_INFO, "Dans l'equation %s,", "In the equation %s,"},
    {"ALL_in_the_failure_transition", SEVERITY_INFO, "Dans la defaillance %s,", "In the fault %s,"},
    {"ALL_in_the_indisp_transition", SEVERITY_INFO, "Dans l'indisponibilite %s,", "In the unavaibility %s,"},
    {"ALL_in_the_repair_transition", SEVERITY_INFO, "Dans la reparation %s,", "In the repair %s,"},
    {"ALL_in_the_transition_transition", SEVERITY_INFO, "Dans la transition %s,", "In the transition %s,"},
    {"ALL_in_the_interface", SEVERITY_INFO, "Dans l'interface %s,", "In the interface %s,"},
    {"ALL_in_the_interaction_rule", SEVERITY_INFO, "Dans la regle d'interaction %s,",
     "In the interaction rule %s,"},
    {"ALL_in_the_occurrence_rule", SEVERITY_INFO, "Dans la regle d'occurrence %s,",
     "In the occurrence rule %s,"},
    {"ALL_in_the_fiab_data", SEVERITY_INFO, "Dans la facette DONNEES_FIABILISTES",
     "In the slot RELIABILITY_DATA"},
    {"ALL_in_the_fiab_model", SEVERITY_INFO, "Dans le modèle fiabiliste %s", "In the reliability model %s"},
    {"ALL_in_the_type", SEVERITY_INFO, "Dans le type %s,", "In the class %s,"},
    {nullptr, 0, nullptr, nullptr},
};
