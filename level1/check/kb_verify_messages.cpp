// The messages of the verification of a whole knowledge base and of its
// coherence control, entered into main_catalogue at start-up (after the
// catalogue's own tables).  The texts are the system's own, as users know them.
#include "level1/check/kb_verify_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW kb_verify_message_rows[] = {
    {"VER_in_coherence_control", SEVERITY_INFO, "Lors de la verification de la cohérence globale du modèle,",
     "During the control of the model coherence,"},
    {"VER_no_type_defined", SEVERITY_ERROR, "Aucun type n'est defini dans le modele.",
     "No class in the model. You must define one class at least."},
    {"VER_system_not_used_in_model", SEVERITY_WARNING, "Le systeme %s est defini mais non utilise !",
     "The system %s is defined and not used !"},
    {"VER_group_not_used_in_model", SEVERITY_WARNING, "Le groupe %s est defini mais non utilise !",
     "The group %s is defined and not used !"},
    {"VER_stage_not_used_in_model", SEVERITY_WARNING, "L'etape %s est definie mais non utilisee !",
     "The step %s is defined and not used !"},
    {nullptr, 0, nullptr, nullptr},
};
