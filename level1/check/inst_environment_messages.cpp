// The messages of the instantiation environment, entered into main_catalogue
// at start-up (after the catalogue's own tables).  The texts are the
// system's own, as users know them.
#include "level1/check/inst_environment_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW inst_environment_message_rows[] = {
    {"INST_no_value_for_expression", SEVERITY_ERROR, "Expression impossible a evaluer : %s.",
     "Impossible to valuate the expression : %s."},
    {nullptr, 0, nullptr, nullptr},
};
