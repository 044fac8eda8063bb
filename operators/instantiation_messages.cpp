// The messages of the instantiation of expressions, entered into main_catalogue
// at start-up (after the catalogue's own tables).
#include "operators/instantiation_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW instantiation_message_rows[] = {
    {"INST_replace_a_replacement_var", SEVERITY_ERROR,
     "La panne %s(%s) ne peut être remplacée car elle remplace déjà %s(%s).",
     "Impossible to replace the failure %s(%s) which already replaces %s(%s)."},
    {"INST_in_unknown_instanciation", SEVERITY_INFO, "Lors de l'instanciation de l'inconnue %s,",
     "During the instanciation of the unknown %s,"},
    {"INST_expression_too_deep", SEVERITY_ERROR,
     "L'expression est imbriquée sur plus de %d niveaux : elle ne peut pas être instanciée.",
     "The expression is nested more than %d levels deep: it cannot be instantiated."},
    {nullptr, 0, nullptr, nullptr},
};
