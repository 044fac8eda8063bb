// The messages of running OD algorithms and of building and solving their
// equation systems, entered into main_catalogue at start-up (after the
// catalogue's own tables).  The texts are the system's own, as users know them.
#include "level1/algo/od_messages.h"

#include "support/messages/message_catalogue.h"

// Supplies the wording for running rules and for equation systems, one row per message: key,
// severity, French text, English text. Both texts of a row are filled from the same arguments, so
// their placeholders must agree in number, type and order with each other and with the callers;
// OD_in_rule_execution, for instance, receives the then or else word, the rule name, then the list
// word. The execution rows of SEVERITY_INFO end in a comma because they open a context that a
// later message completes, though traces also print them alone. The header gives the array no
// size, so the null row must stay last to mark its end.
const MESSAGE_ROW od_message_rows[] = {
    // Execution
    {"OD_in_algo_execution", SEVERITY_INFO, "Lors de l'execution de l'algorithme %s,",
     "During the execution of the algorithm %s,"},
    {"OD_in_algo_rules_execution", SEVERITY_INFO, "Lors de l'execution des regles %s de l'objet '%s',",
     "During the execution of the %s rules of the object '%s',"},
    {"OD_in_rule_execution", SEVERITY_INFO, "Lors de l'execution de l'action %s de la regle '%s' de %s,",
     "During the execution of the %s action the rules '%s' of %s,"},
    {"VER_condition_not_evaluable", SEVERITY_ERROR, "La condition %s ne peut pas etre evaluee.",
     "The condition %s cannot be evaluated."},
    // Equation systems
    {"OD_in_system_building", SEVERITY_INFO, "Lors de la construction du systeme %s,",
     "During the building of the system %s,"},
    {"OD_in_building_equation", SEVERITY_INFO, "Lors de la construction de l'équation %s(%s),",
     "During the building of the equation %s(%s),"},
    {"OD_in_system_resolution", SEVERITY_INFO, "Lors de la resolution du system %s,",
     "During the resolution of system %s,"},
    {"VER_constant_without_value", SEVERITY_ERROR, "L'expression constante %s ne peut être évaluée.",
     "The constant expression %s cannot be evaluated."},
    {"VER_coefficient_without_value", SEVERITY_ERROR, "L'expression du coefficient %s ne peut être évaluée.",
     "The coefficient expression %s cannot be evaluated."},
    {"VER_not_square_matrix", SEVERITY_ERROR,
     "La matrice du systeme %s n'est pas carrée : %d lignes, %d colonnes.",
     "The matrix of the system %s is not square : %d lines, %d columns."},
    {"VER_system_inversion_error", SEVERITY_ERROR, "Erreur lors de l'inversion du système.",
     "Error during the system inversion."},
    {nullptr, 0, nullptr, nullptr},
};
