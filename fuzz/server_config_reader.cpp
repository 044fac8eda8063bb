// Fuzz target of the XML configuration reader: any bytes, read as a
// configurations document into a study of the shipped cooling-plant
// knowledge base (preprocessed, parsed and verified once, then copied for
// each input), in each keyword language.  It must end without a crash or a
// hang, leave no message context behind, keep the base's objects and only
// ever add configurations; a document that cannot be loaded adds none and
// fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_cooling_base.h"
#include "fuzz/fuzz_level1_text.h"
#include "level1/study/tlm0_model.h"
#include "server/study/config_reader.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/request_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool messages = add_request_messages();
    (void)messages;
    read_in_each_language("fuzz_server_config_reader", "config.xml", data, size, [](const char* path) {
        TLM0_MODEL study(cooling_base_verified());
        const uint32_t objects = study.objects.nb_cur();
        XML_CONFIG_PARSER reader(&main_catalogue, &study);
        const bool read = reader.read(path);
        if (main_catalogue.context_depth() != 0 || study.objects.nb_cur() != objects)
            std::abort();
        if (reader.root() == nullptr && (read || study.configurations.nb_cur() != 0))
            std::abort();
    });
    return 0;
}
