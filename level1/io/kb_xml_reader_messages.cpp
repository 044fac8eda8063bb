// The messages of the companion-document reader, entered into main_catalogue
// at start-up (after the catalogue's own tables).  The texts are the
// system's own, as users know them.
#include "level1/io/kb_xml_reader_messages.h"

#include "support/message_catalogue.h"
#include "support/startup.h"
#include "support/startup_priority.h"

const MESSAGE_ROW kb_xml_reader_message_rows[] = {
    {"ALL_in_the_xml_node", 2, "Dans le noeud XML %s", "In the XML node %s"},
    {nullptr, 0, nullptr, nullptr},
};

namespace {
const MESSAGE_REGISTRATION kb_xml_reader_rows_registration
    __attribute__((init_priority(TLM_STARTUP_PRIORITY(STARTUP_MAIN_CATALOGUE) +
                                 5))) (main_catalogue, kb_xml_reader_message_rows);
} // namespace
