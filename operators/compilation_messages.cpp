// The messages of the compilation into level-0 instructions, entered into
// main_catalogue at start-up (after the catalogue's own tables).
#include "operators/compilation_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW compilation_message_rows[] = {
    {"INST_no_level0_instruction", SEVERITY_ERROR,
     "Aucune instruction de niveau 0 ne calcule l'expression %s.",
     "No level-0 instruction computes the expression %s."},
    {nullptr, 0, nullptr, nullptr},
};
