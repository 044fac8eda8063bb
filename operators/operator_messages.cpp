// The messages of the operators' computations, entered into main_catalogue at
// start-up (after the catalogue's own tables).
#include "operators/operator_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW operator_message_rows[] = {
    {"INST_divison_by_zero", SEVERITY_ERROR, "Division par zero dans l'expression %s",
     "Division by zero in the expression %s."},
    {"INST_negative_sqrt", SEVERITY_ERROR, "Racine d'une valeur négative dans l'expression %s",
     "Square root of a negative value in the expression %s."},
    {"INST_negative_log", SEVERITY_ERROR, "Logarithme d'une valeur négative dans l'expression %s",
     "Logarithm of a negative value in the expression %s."},
    {nullptr, 0, nullptr, nullptr},
};
