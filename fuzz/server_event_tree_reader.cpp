// Fuzz target of the event-tree reader: any bytes, read as an event tree
// into a study of the shipped cooling-plant knowledge base (preprocessed,
// parsed and verified once, then copied for each input) that holds a flag
// configuration switching on a manual rule, in each keyword language.  It
// must end without a crash or a hang, leave no message context behind and
// only ever add objects; a document that cannot be loaded adds none and
// fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_cooling_base.h"
#include "fuzz/fuzz_level1_text.h"
#include "level1/study/tlm0_model.h"
#include "server/study/event_tree_reader.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/request_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool messages = add_request_messages();
    (void)messages;
    read_in_each_language("fuzz_server_event_tree_reader", "tree.xml", data, size, [](const char* path) {
        TLM0_MODEL study(cooling_base_verified());
        TLM0_CONFIGURATION flag(0, 0, study.names.intern("winter"));
        flag.kind = CONFIG_KIND_FLAG;
        flag.add_manual_rule(study.names.intern("restart"), study.names);
        study.add_configuration(flag);
        const uint32_t objects = study.objects.nb_cur();
        XML_EIRM_PARSER reader(&main_catalogue, &study);
        const bool read = reader.read(path);
        if (main_catalogue.context_depth() != 0 || study.objects.nb_cur() < objects)
            std::abort();
        if (reader.root() == nullptr && (read || study.objects.nb_cur() != objects))
            std::abort();
    });
    return 0;
}
