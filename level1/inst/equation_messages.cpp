// The messages of the instantiation of equations.  The texts are the
// system's own, as users know them.
#include "level1/inst/equation_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW equation_message_rows[] = {
    {"INST_in_equation_instanciation", SEVERITY_INFO, "Lors de l'instanciation de l'equation %s,",
     "During the instanciation of the equation %s,"},
    {nullptr, 0, nullptr, nullptr},
};
