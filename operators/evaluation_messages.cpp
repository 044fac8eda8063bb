// The messages of the evaluation of expressions, entered into main_catalogue
// at start-up (after the catalogue's own tables).
#include "operators/evaluation_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW evaluation_message_rows[] = {
    {"VER_access_to_global_vars_no_more_allowed", SEVERITY_ERROR,
     "L'accès aux variables globales dans l'expression '%s' n'est plus autorisé.",
     "The access to global variables in the expression '%s' is not allowed."},
    {nullptr, 0, nullptr, nullptr},
};
