// Fuzz target of the XML configuration reader: any bytes, read from memory
// as a configurations document into a study of the shipped cooling-plant
// knowledge base (preprocessed, parsed and verified once), in each keyword
// language.  It must end without a crash or a hang, leave no message context
// behind, keep the base's objects and stages and only ever add
// configurations; a document that cannot be read adds none and fails.
//
// The study and its reader are made once per process.  A reading adds to
// the study only names, expression nodes and configurations (and may mark it
// modified): after each reading those go back to where they were, so that
// every reading starts from the same study.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>

#include "fuzz/fuzz_cooling_base.h"
#include "fuzz/fuzz_study_document.h"
#include "level1/study/tlm0_model.h"
#include "server/study/config_reader.h"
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
    static XML_CONFIG_PARSER reader(&main_catalogue, study);
    read_document_in_each_language(data, size, [](std::istream& document) {
        const SYMBOL_TAB::MARK names = study->names.mark();
        const uint32_t expressions = study->expressions.nb_cur();
        const uint32_t stages = study->stages.nb_cur();
        const uint32_t objects = study->objects.nb_cur();
        const int32_t state = study->state;
        reader.clear();
        const bool read = reader.read(document);
        if (main_catalogue.context_depth() != 0 || study->objects.nb_cur() != objects ||
            study->stages.nb_cur() != stages)
            std::abort();
        if (reader.root() == nullptr && (read || study->configurations.nb_cur() != 0))
            std::abort();
        study->configurations.truncate(0);
        study->expressions.truncate(expressions);
        study->names.drop_since(names);
        study->state = state;
    });
    return 0;
}
