// The mode requests and the simulation requests.  START_MODE puts a verified
// session (status 5) into EVAL or SIMU mode, END_MODE takes it back; the
// simulation requests step through the interactive sequence of the SIMU mode
// (status 7), whose answers the simulation session writes itself.
#include "server/requests/request_handlers.h"

#include "server/dialog/message_handler.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "level0/sim/simulation_session.h"
#include "level1/study/tlm0_model.h"
#include "server/requests/request_arguments.h"
#include "server/study/session.h"
#include "server/study/simulation_mode.h"
#include "support/messages/message_catalogue.h"

namespace {

// The status of a mode word: STATUS_EVAL_MODE for "EVAL", STATUS_SIMU_MODE
// for "SIMU"; otherwise STATUS_NO_STUDY after XML_unknown_mode.
SESSION_STATUS mode_status(const char* word)
{
    if (std::strcmp(word, "EVAL") == 0)
        return STATUS_EVAL_MODE;
    if (std::strcmp(word, "SIMU") == 0)
        return STATUS_SIMU_MODE;
    main_catalogue.report(msg::XML_unknown_mode, word);
    return STATUS_NO_STUDY;
}

// A limit of rule turns: the decimal number the text begins with; 0 (no
// change) for none, for a text that is no number and for a negative number.
int32_t rule_turns(const char* text)
{
    if (text == nullptr)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value <= 0)
        return 0;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

} // namespace

bool REQUEST_HANDLERS::start_mode()
{
    const char* word = dialog_.read_secondary_tag("MODE", true);
    if (word == nullptr)
        return false;
    const SESSION_STATUS mode = mode_status(word);
    if (mode == STATUS_NO_STUDY)
        return true;
    const bool compiled_rules = is_true_text(dialog_.read_secondary_tag("USE_COMPILED_RULES", false));
    const int32_t turns = rule_turns(dialog_.read_secondary_tag("NB_RULE_TURNS", false));
    TREATMENT_INPUTS inputs;
    inputs.config_file = dialog_.read_secondary_tag("FILE_CONFIG_TK", false);
    if (inputs.config_file == nullptr) {
        inputs.config_file = dialog_.read_secondary_tag("FILE_CONFIG", false);
        inputs.config_is_xml = inputs.config_file != nullptr;
    }
    inputs.event_tree_file = dialog_.read_secondary_tag("FILE_EIRM", false);
    ZSTRING macro(dialog_.read_secondary_tag("FILE_MACRO", false));
    inputs.macro_is_source = dialog_.resolve_macro_file(macro);
    inputs.macro_file = macro.empty() ? nullptr : macro.text();
    BLOCTAB<ZSTRING> groups(10);
    dialog_.read_groups(groups);
    inputs.groups = &groups;
    if (!require_status(STATUS_KB_VERIFIED, true))
        return true;
    if (::start_mode(mode, inputs) == STATUS_SIMU_MODE)
        start_simulation(groups, compiled_rules, turns);
    return true;
}

bool REQUEST_HANDLERS::end_mode()
{
    const char* word = dialog_.read_secondary_tag("MODE", true);
    if (word == nullptr)
        return false;
    const SESSION_STATUS mode = mode_status(word);
    if (mode == STATUS_NO_STUDY || !require_status(mode, true))
        return true;
    remove_temporary_files();
    if (mode == STATUS_SIMU_MODE)
        simulation_stop();
    main_catalogue.report(msg::XML_mode_stopped, word);
    return true;
}

bool REQUEST_HANDLERS::simulation_request(SIMULATION_ACTION action)
{
    const char* object = dialog_.read_secondary_tag("OBJECT", false);
    const char* transition = dialog_.read_secondary_tag("TRANSITION", false);
    if (!require_status(STATUS_SIMU_MODE, false))
        return true;
    const char* no_rule = nullptr;
    switch (action) {
    case SIMULATION_ACTION::BACKTRACK:
    case SIMULATION_ACTION::BACKTRACK_ALL:
    case SIMULATION_ACTION::LIST_MODIFIED:
    case SIMULATION_ACTION::LIST_RULES:
    case SIMULATION_ACTION::LIST_TRANSITIONS:
        simulation_do_action(action);
        break;
    case SIMULATION_ACTION::LIST_OBJECT:
        simulation_do_action(action, object);
        break;
    case SIMULATION_ACTION::CHOOSE_TRANSITION:
        simulation_do_action(action, object, no_rule, transition);
        break;
    case SIMULATION_ACTION::FIRE:
        if (simulation_do_action(SIMULATION_ACTION::CHOOSE_TRANSITION, object, no_rule, transition))
            simulation_do_action(SIMULATION_ACTION::FIRE);
        break;
    default:
        simulation_print_model(object);
        break;
    }
    return true;
}
