// Fuzz target of the companion-document reader of the knowledge-base load:
// any bytes, read from memory as the companion XML document of the shipped cooling-plant
// knowledge base (preprocessed and parsed once, then copied for each input),
// in each keyword language, then the base verified.  It must end without a
// crash or a hang and leave no message context behind; the base keeps its
// types; a document that cannot be loaded leaves the base's state as it was,
// one that is read leaves it loaded, and one that fails to read fails the
// base and drops its current reliability-model set; the verification then
// leaves the base verified or failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>

#include "fuzz/fuzz_cooling_base.h"
#include "fuzz/fuzz_study_document.h"
#include "level1/check/kb_verify.h"
#include "level1/study/tlm0_model.h"
#include "server/study/xml_model_parser.h"
#include "support/messages/message_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_document_in_each_language(data, size, [](std::istream& document) {
        TLM0_MODEL study(cooling_base_parsed());
        const uint32_t types = study.types.nb_cur();
        const int32_t state = study.state;
        XML_Z1MODEL_PARSER reader(&main_catalogue, &study);
        const bool loaded = reader.parse_stream(document, true) && reader.root() != nullptr;
        if (!loaded) {
            if (study.state != state)
                std::abort();
            return;
        }
        const bool read = reader.read(nullptr);
        if (main_catalogue.context_depth() != 0 || study.types.nb_cur() != types)
            std::abort();
        if (read ? study.state == MODEL_VERIFICATION_FAILED
                 : study.state != MODEL_VERIFICATION_FAILED || study.current_fiab_model_set() != nullptr)
            std::abort();
        verify_knowledge_base(study);
        if (main_catalogue.context_depth() != 0 ||
            (study.state != MODEL_VERIFIED && study.state != MODEL_VERIFICATION_FAILED))
            std::abort();
    });
    return 0;
}
