// The requests that load the session: LOAD_BDC_TK (the knowledge base, with
// its preprocessor constants and companion document) and LOAD_BDF_TK (the
// study).  Both check the status before reading anything.
#include "server/requests/request_handlers.h"

#include "server/dialog/message_handler.h"

#include <cstring>
#include <string>

#include "level1/study/tlm0_model.h"
#include "server/requests/request_arguments.h"
#include "server/study/session.h"
#include "server/study/study_load.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

namespace {

// The text of a PRECOMP_CST attribute; null when absent.
const char* attribute_text(const XML_NODE& node, const char* name)
{
    const XML_ATTRIBUTE* attribute = node.find_attribute(name);
    return attribute != nullptr ? attribute->value(true) : nullptr;
}

} // namespace

bool REQUEST_HANDLERS::load_knowledge_base()
{
    if (!require_status(STATUS_NO_KB, true)) {
        report_restart_needed();
        return true;
    }
    XML_NODE& request = current_request();
    // With an attribute FILE_TK every argument is an attribute; otherwise
    // every one is a child element.  A FILE present but empty asks for the
    // companion beside the knowledge base, an absent one for none.
    const bool attribute_form = request.find_attribute("FILE_TK") != nullptr;
    const auto argument = [&](const char* name, bool required) {
        return attribute_form ? dialog_.read_secondary_attribute(name, required)
                              : dialog_.read_secondary_tag(name, required);
    };
    const auto present = [&](const char* name) {
        return attribute_form ? request.find_attribute(name) != nullptr : request.find_child(name) != nullptr;
    };
    const char* file = argument("FILE_TK", true);
    if (file == nullptr)
        return false;
    const std::string knowledge_base = file;
    const bool has_companion = present("FILE");
    const std::string companion = has_companion ? argument("FILE", true) : "";
    const bool suppression = is_true_text(argument("SUPPRESSION", false));

    for (uint32_t i = 1; i <= request.nb_children(); ++i) {
        const XML_NODE& constant = *request.child(i);
        if (constant.has_name("PRECOMP_CST") && constant.find_attribute("NAME") == nullptr) {
            main_catalogue.report(msg::XML_attr_not_found, "NAME");
            return false;
        }
    }
    for (uint32_t i = 1; i <= request.nb_children(); ++i) {
        const XML_NODE& constant = *request.child(i);
        if (!constant.has_name("PRECOMP_CST"))
            continue;
        const char* value = attribute_text(constant, "VALUE");
        if (value != nullptr && value[0] != '\0')
            define_precompiled_constant(attribute_text(constant, "NAME"), value);
    }

    // The files are removed after a load that succeeded, never after one
    // that failed: the user still needs them.
    const bool loaded = ::load_knowledge_base(has_companion ? companion.c_str() : nullptr,
                                              knowledge_base.c_str(), dialog_.root_type_name().c_str());
    dialog_.set_delete_loaded_files(suppression && loaded);
    dialog_.set_loaded_files(knowledge_base.c_str(), companion.c_str());
    return true;
}

bool REQUEST_HANDLERS::load_study()
{
    if (!require_status(STATUS_KB_VERIFIED, true))
        return true;
    const char* file = current_request().find_attribute("FILE") != nullptr
                           ? dialog_.read_secondary_attribute("FILE", true)
                           : dialog_.read_secondary_tag("FILE", false);
    ::load_study(file != nullptr ? file : "");
    return true;
}
