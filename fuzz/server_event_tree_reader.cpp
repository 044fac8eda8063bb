// Fuzz target of the event-tree reader: any bytes, read from memory as an
// event tree into a study of the shipped cooling-plant knowledge base
// (preprocessed, parsed and verified once) that holds a flag configuration
// switching on a manual rule, in each keyword language.  It must end without
// a crash or a hang, leave no message context behind, keep the base's stages
// and only ever add objects; a document that cannot be read adds none and
// fails.
//
// The study and its reader are made once per process.  A reading adds to
// the study names, expression nodes and objects of its own (the objects of
// the tree, with their variables and rules), and changes the
// configurations, the tree object and the state: after each reading those go
// back to where they were, and the generated rule names count from 0 again,
// so that every reading starts from the same study.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>

#include "fuzz/fuzz_cooling_base.h"
#include "fuzz/fuzz_study_document.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/study/tlm0_model.h"
#include "server/study/event_tree_reader.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/request_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool messages = add_request_messages();
    (void)messages;
    static TLM0_MODEL* const study = &cooling_reader_study();
    // One reader for the process (its making declares the stage and interns
    // its origin name in the study, both there already), emptied before each
    // reading.
    static XML_EIRM_PARSER reader(&main_catalogue, study);
    read_document_in_each_language(data, size, [](std::istream& document) {
        const SYMBOL_TAB::MARK names = study->names.mark();
        const uint32_t expressions = study->expressions.nb_cur();
        const uint32_t stages = study->stages.nb_cur();
        const uint32_t base_objects = study->objects.nb_cur();
        const int32_t state = study->state;
        TLM1_RULE::reset_unique_names();
        TLM0_CONFIGURATION flag(0, 0, study->names.intern("winter"));
        flag.kind = CONFIG_KIND_FLAG;
        flag.add_manual_rule(study->names.intern("restart"), study->names);
        study->add_configuration(flag);
        const uint32_t objects = study->objects.nb_cur();
        reader.clear();
        const bool read = reader.read(document);
        if (main_catalogue.context_depth() != 0 || study->objects.nb_cur() < objects ||
            study->stages.nb_cur() != stages)
            std::abort();
        if (reader.root() == nullptr && (read || study->objects.nb_cur() != objects))
            std::abort();
        study->objects.truncate(base_objects);
        study->configurations.truncate(0);
        study->tree_object = 0;
        study->expressions.truncate(expressions);
        study->names.drop_since(names);
        study->state = state;
    });
    return 0;
}
