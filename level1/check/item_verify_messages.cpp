// The messages of the verification of the knowledge-base items, entered into
// main_catalogue at start-up (after the catalogue's own tables).  The texts
// are the system's own, as users know them.
#include "level1/check/item_verify_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW item_verify_message_rows[] = {
    // Equations
    {"VER_in_verify_equation", SEVERITY_INFO, "Lors de la verification de l'equation %s,",
     "During the control of the equation %s,"},
    {"VER_no_unknown_in_equation", SEVERITY_WARNING, "La formule de %s n'a pas d'inconnue",
     "The %s formula doesn't include any unknown."},
    {"VER_no_equation_system_defined", SEVERITY_ERROR,
     "L'equation %s n'est pas rattachee a un systeme d'equation",
     "The equation %s doesn't belong to any equations system."},
    {nullptr, 0, nullptr, nullptr},
};
