// The messages of the execution of actions, entered into main_catalogue at
// start-up (after the catalogue's own tables).
#include "operators/execution_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW execution_message_rows[] = {
    {"OD_in_operator_execution", SEVERITY_INFO, "Lors de l'execution de l'operateur %s,",
     "During the execution of the operator %s,"},
    {"VER_object_already_defined", SEVERITY_ERROR, "Objet %s deja defini dans le modele",
     "The object %s is already defined in model"},
    {"OD_transfer_too_deep", SEVERITY_ERROR,
     "Les transferts sont imbriqués sur plus de %d niveaux : le transfert vers %s est refusé.",
     "Transfers are nested more than %d levels deep: the transfer to %s is refused."},
    {nullptr, 0, nullptr, nullptr},
};
