// Fuzz target of the companion-document reader: any bytes, read as an XML
// document and handed to a small base (two types, one with a graphic kind),
// in the keyword language its size picks, must end without a crash or a
// hang, leave no message context behind, keep the base's types, and mark the base modified
// whenever the root was recognised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/fuzz_level1_text.h"
#include "level1/io/kb_xml_reader.h"
#include "level1/io/kb_xml_writer.h"
#include "level1/kb/tlm1_model.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_in_a_language("fuzz_level1_kb_xml_reader", "kb.xml", data, size, [](const char* path) {
        XML_PARSER parser(&main_catalogue);
        if (!parser.load(path) || parser.root() == nullptr)
            return;
        TLM1_MODEL kb(true);
        kb.add_type(TLM1_TYPE(FILE_READ_ELT(kb.names.intern("kb.tk"), 1), kb.names.intern("pompe")));
        TLM1_TYPE link(FILE_READ_ELT(kb.names.intern("kb.tk"), 2), kb.names.intern("cable"));
        link.gr_kind = GR_KIND_LINK;
        kb.add_type(link);
        const uint32_t types = kb.types.nb_cur();
        kb.state = MODEL_VERIFIED;
        read_xml_node(*parser.root(), kb);
        if (main_catalogue.context_depth() != 0 || kb.types.nb_cur() != types)
            std::abort();
        const XML_NODE& root = *parser.root();
        if ((root.has_name("BDC") || root.has_name("KB")) && kb.state != MODEL_MODIFIED)
            std::abort();
        // The base read stays writable.
        XML_NODE out("x", nullptr);
        write_schema_xml(&out, kb);
        std::ostringstream text;
        out.write(text, 0);
    });
    return 0;
}
