// The messages of the verification and evaluation environments, entered into
// main_catalogue at start-up (after the catalogue's own tables).  The texts
// are the system's own, as users know them.
#include "level1/check/environment_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW environment_message_rows[] = {
    {"INST_loop_in_evaluation", SEVERITY_ERROR, "Boucle dans l'evaluation des variables suivantes : %s",
     "Loop in the evaluation of values : %s."},
    {"VER_non_boolean_expression", SEVERITY_ERROR,
     "L'expression %s de %s n'est pas booleenne. Domaine obtenu : %s.",
     "The expression %s of %s is not boolean. Resulted domain : %s."},
    {"VER_incorrect_domains", SEVERITY_ERROR,
     "Le domaine de %s de %s est incorrect.\n\tDomaine attendu : %s.\n\t Domaine obtenu : %s.",
     "the %s domain of %s is unsuitable.\n\tRequired Domain : %s.\n\tResulted Domain : %s."},
    {"VER_too_many_parameters", SEVERITY_ERROR,
     "L'expression %s de %s a trop de paramètres : %d au lieu de %d attendus.",
     "the expression %s of %s has too many parameters : %d instead of %d."},
    {"VER_not_enought_parameters", SEVERITY_ERROR,
     "L'expression %s de %s n'a pas assez de paramètres : %d au lieu de %d attendus.",
     "the expression %s of %s has not enought parameters : %d instead of %d."},
    {nullptr, 0, nullptr, nullptr},
};
