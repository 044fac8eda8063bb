// The RPG_ message table and the runner's reports (see runner_messages.h).
#include "support/runner/runner_messages.h"

#include "support/messages/message_catalogue.h"

namespace {

// Rows, reports and contexts all meet in the catalogue passed by the caller. Registration hands it
// this table, a report then finds its row by key and fills in at most two texts, and a
// RUNNER_CONTEXT pushes an entry that its destructor takes off again. Arguments travel only as
// text, so each conversion here is %s, even for seconds and bytes, and a number must be turned
// into text first. The row with the null key ends the table and must stay last.
const MESSAGE_ROW runner_table[] = {
    {"RPG_free_info", SEVERITY_INFO, "%s", "%s"},
    {"RPG_free_error", SEVERITY_ERROR, "%s", "%s"},
    {"RPG_system_error", SEVERITY_ERROR, "Ligne de commande : %s\nErreur systeme : %s",
     "Commande line : %s\nSystem error : %s"},
    {"RPG_in_running_prog", SEVERITY_INFO, "Pendant l'execution de %s", "While running %s"},
    {"RPG_error_in_precompiling", SEVERITY_ERROR,
     "Erreur lors de la precompilation ; pour plus de précision cf. %s",
     "Precompiler error ; more details in %s"},
    {"RPG_error_in_renaming_file", SEVERITY_ERROR, "Erreur au renomage du fichier %s en %s",
     "Error while renaming file %s in %s"},
    {"RPG_error_in_create_file", SEVERITY_ERROR, "Erreur à la création du fichier %s : %s",
     "Error while creating file %s : %s"},
    {"RPG_file_already_linked", SEVERITY_ERROR, "Fichier %s déjà lié", "%sfile already linked"},
    {"RPG_error_waiting_too_long", SEVERITY_ERROR, "Attente trop longue : le processus est détruit",
     "Waiting too long : process is killed"},
    {"RPG_precompiling_time_limit", SEVERITY_ERROR,
     "La précompilation a duré plus de %s secondes : elle est arrêtée",
     "The precompilation ran longer than %s seconds : it is stopped"},
    {"RPG_precompiling_output_limit", SEVERITY_ERROR,
     "La précompilation a écrit %s octets ou plus : elle est arrêtée",
     "The precompilation wrote %s bytes or more : it is stopped"},
    {nullptr, 0, nullptr, nullptr},
};

} // namespace

void register_runner_messages(MESSAGE_CATALOGUE* catalogue)
{
    if (catalogue != nullptr)
        catalogue->add_records(runner_table);
}

void runner_report(MESSAGE_CATALOGUE* catalogue, MESSAGE_NAME key, const char* first, const char* second)
{
    // A missing argument becomes the empty text, so that no %s conversion is handed a null
    // pointer.
    if (catalogue != nullptr)
        catalogue->report(MESSAGE_KEY(key), first ? first : "", second ? second : "");
}

RUNNER_CONTEXT::RUNNER_CONTEXT(MESSAGE_CATALOGUE* catalogue, const char* program) : catalogue_(catalogue)
{
    if (catalogue_ == nullptr)
        return;
    // The depth is read before the push: from depth 2 the entry goes on top, and popping back to 2
    // removes it together with whatever was left above it.
    depth_ = catalogue_->context_depth();
    catalogue_->push_context(nullptr, 0, msg::RPG_in_running_prog, program ? program : "");
}

RUNNER_CONTEXT::~RUNNER_CONTEXT()
{
    if (catalogue_ != nullptr)
        catalogue_->pop_context_to(depth_);
}
