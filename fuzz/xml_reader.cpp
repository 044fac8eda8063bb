// Fuzz target of the XML reader: any bytes, read as an XML document and as
// the list syntax, must give a result and a tree without a crash or a hang.
#include "support/xmlreader/xml_reader.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DISPLAY_CATALOGUE display;
    static std::ostream discard(nullptr); // reports are formatted, then dropped
    static MESSAGE_CATALOGUE catalogue(&display, nullptr, &discard);

    // One parser for the process: each reading starts from an empty one.
    static XML_PARSER parser(&catalogue);

    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool list : {false, true}) {
        parser.clear();
        std::istringstream in(text);
        if (list)
            parser.parse_list_stream(in, true);
        else
            parser.parse_stream(in, true);
        if (XML_NODE* root = parser.root()) {
            std::ostringstream out;
            root->write(out, 0); // the tree that was read is whole
        }
    }
    return 0;
}
