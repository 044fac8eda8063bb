// Treatments (see treatments.h).
#include "server/study/treatments.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "level1/study/tlm0_model.h"
#include "server/requests/not_built.h"
#include "server/study/session.h"
#include "support/message_catalogue.h"
#include "support/xml_node.h"

bool generate_tlm0(const TREATMENT_INPUTS&) { return operation_not_built("generate_tlm0"); }

bool generate_study(const char*, bool, const char*, const char*)
{
    return operation_not_built("generate_study");
}

void write_knowledge_base(const char* file, bool xml, bool hierarchy, bool inherited, bool schema)
{
    std::ofstream stream;
    if (file != nullptr) {
        stream.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!stream) {
            main_catalogue.report(MESSAGE_KEY("ALL_error_in_create_file"), file);
            return;
        }
    }
    std::ostream& out = file != nullptr ? static_cast<std::ostream&>(stream) : std::cout;
    TLM0_MODEL& study = *current_study();
    if (xml) {
        XML_NODE document("BDC", nullptr);
        study.write_xml(&document);
        document.write_document(out, nullptr, nullptr);
    }
    if (hierarchy)
        study.print_type_tree(out, 0, 0);
    if (inherited)
        study.write_text(out, true);
    if (schema) {
        XML_NODE document("BDC", nullptr);
        study.write_schema_xml(&document);
        document.write_document(out, nullptr, nullptr);
    }
    if (!xml && !hierarchy && !inherited && !schema)
        study.write_text(out, false);
    out.flush();
    if (file != nullptr) {
        stream.close();
        main_catalogue.report(MESSAGE_KEY("XML_BDC_generated"));
    }
}

void write_study(const char*, bool) { operation_not_built("write_study"); }
