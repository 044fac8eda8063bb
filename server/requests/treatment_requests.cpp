// The requests that write what the session holds: WRITE_BDC and
// WRITE_BDC_TK (the knowledge base), WRITE_BDF and WRITE_BDF_TK (the study)
// and RUN_TREATMENT (level-0 text, a study file or a fault tree).  Each
// checks the session status before it reads anything.
#include "server/requests/request_handlers.h"

#include "server/dialog/message_handler.h"

#include <cstring>
#include <string>

#include "level1/study/tlm0_model.h"
#include "server/requests/request_arguments.h"
#include "server/study/fault_tree.h"
#include "server/study/session.h"
#include "server/study/treatments.h"
#include "support/messages/message_catalogue.h"

namespace {

// Both texts must be non-null because strcmp reads them directly; the callers here pass c_str() of
// a std::string. The comparison is exact, so a treatment word in lower case matches nothing.
bool same(const char* text, const char* word) { return std::strcmp(text, word) == 0; }

// An optional argument text: empty for none.
std::string optional_text(const char* text) { return text != nullptr ? text : ""; }

// A name for the treatments: null for none.
const char* or_null(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// A write request: the status (exact or at least), then the required FILE,
// then the writer.  False when FILE is absent.
template <class WRITER>
bool write_into_file(MESSAGE_HANDLER& handler, uint32_t status, bool exact, WRITER writer)
{
    // A wrong status ends the request with true, before FILE is looked up: the request counts as
    // handled, and false is kept for a missing FILE.
    if (!require_status(status, exact))
        return true;
    const char* file = handler.read_secondary_tag("FILE", true);
    if (file == nullptr)
        return false;
    // The temporary string lives until the whole call has ended, so the writer works on a copy of
    // the name that does not depend on the dialog's own text.
    writer(std::string(file).c_str());
    return true;
}

} // namespace

bool REQUEST_HANDLERS::write_knowledge_base(bool xml)
{
    // STATUS_KB_LOADED is a minimum here, so later statuses can write the knowledge base too. The
    // leading :: is needed: without it the name would be looked up as this member and not as the
    // free function.
    return write_into_file(dialog_, STATUS_KB_LOADED, false,
                           [&](const char* file) { ::write_knowledge_base(file, xml, false, false, false); });
}

bool REQUEST_HANDLERS::write_study(bool xml)
{
    // Unlike the knowledge base, the study is written only in exactly STATUS_KB_VERIFIED; a higher
    // status is refused as well.
    return write_into_file(dialog_, STATUS_KB_VERIFIED, true,
                           [&](const char* file) { ::write_study(file, xml); });
}

// Reads all the common arguments first, then picks the generator by the TREATMENT word. False
// means a missing required tag or an unknown word; a generator that fails still gives true.
bool REQUEST_HANDLERS::run_treatment()
{
    if (!require_status(STATUS_KB_VERIFIED, true))
        return true;
    const char* treatment_text = dialog_.read_secondary_tag("TREATMENT", true);
    // The null test further down uses the original pointer, since the copy can't tell an absent
    // tag from an empty one.
    const std::string treatment = optional_text(treatment_text);
    const char* file_text = dialog_.read_secondary_tag("FILE", true);
    const std::string file = optional_text(file_text);
    // Tested only after both lookups, so a missing TREATMENT does not keep FILE from being looked
    // up.
    if (treatment_text == nullptr || file_text == nullptr)
        return false;

    ZSTRING macro(dialog_.read_secondary_tag("FILE_MACRO", false));
    const bool macro_is_source = dialog_.resolve_macro_file(macro);
    const std::string macro_file = optional_text(macro.text());
    // Configuration text when given; otherwise the XML configuration.
    std::string config = optional_text(dialog_.read_secondary_tag("FILE_CONFIG_TK", false));
    bool config_is_xml = false;
    // FILE_CONFIG is read only when FILE_CONFIG_TK is absent or empty. With both given, the text
    // configuration wins and config_is_xml stays false; with neither, config stays empty and
    // reaches the generators as null.
    if (config.empty()) {
        config = optional_text(dialog_.read_secondary_tag("FILE_CONFIG", false));
        config_is_xml = !config.empty();
    }
    const std::string event_tree = optional_text(dialog_.read_secondary_tag("FILE_EIRM", false));
    const bool resolve_constants = is_true_text(dialog_.read_secondary_tag("RESOLVE_CONST", false));
    const bool resolve_attributes = is_true_text(dialog_.read_secondary_tag("RESOLVE_ATTR", false));
    const bool instantiate_rules = is_true_text(dialog_.read_secondary_tag("INST_RULE", false));
    BLOCTAB<ZSTRING> groups(10);
    dialog_.read_groups(groups);

    if (same(treatment.c_str(), "GENERER_TLM0") || same(treatment.c_str(), "GENERATE_TLM0")) {
        // The inputs hold pointers into the local strings and groups above, so those must stay
        // alive and unchanged until generate_tlm0 returns.
        TREATMENT_INPUTS inputs;
        inputs.text_file = file.c_str();
        inputs.config_is_xml = config_is_xml;
        inputs.config_file = or_null(config);
        inputs.event_tree_file = or_null(event_tree);
        inputs.macro_file = or_null(macro_file);
        inputs.macro_is_source = macro_is_source;
        inputs.resolve_constants = resolve_constants;
        inputs.resolve_attributes = resolve_attributes;
        inputs.instantiate_rules = instantiate_rules;
        inputs.groups = &groups;
        inputs.standalone = true;
        if (generate_tlm0(inputs))
            main_catalogue.report(msg::XML_TLM0_generated);
        return true;
    }
    // This treatment takes only the file, the configuration and the event tree; the macro, the
    // groups and the three flags read above have no effect on it.
    if (same(treatment.c_str(), "GENERER_BDF")) {
        if (generate_study(file.c_str(), config_is_xml, or_null(config), or_null(event_tree)))
            main_catalogue.report(msg::XML_TLM0_generated);
        return true;
    }
    if (same(treatment.c_str(), "GENERER_ARBRE") || same(treatment.c_str(), "GENERATE_TREE")) {
        // Required for this treatment alone, hence looked up only here; without it nothing is
        // generated and the request returns false.
        const char* options = dialog_.read_secondary_tag("FILE_TREE_OPTIONS", true);
        if (options == nullptr)
            return false;
        generate_fault_tree(file.c_str(), config_is_xml, or_null(config), or_null(event_tree),
                            std::string(options).c_str(), or_null(macro_file), macro_is_source, groups);
        return true;
    }
    return false;
}
