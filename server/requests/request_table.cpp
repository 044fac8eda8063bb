// The request table (see request_table.h).
//
// A row whose handler this build does not have yet runs request_not_built;
// the comment of each such row names the handler that will take its place,
// with its variant codes and the session status it demands (=n: exactly n,
// >=n: at least n).
#include "server/requests/request_table.h"

#include "server/dialog/message_handler.h"
#include "server/requests/not_built.h"
#include "server/study/session.h"

#include <cstring>

namespace {

REQUEST_OUTCOME version_process(MESSAGE_HANDLER& h)
{
    return h.version_process() ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME status(MESSAGE_HANDLER&)
{
    report_status();
    return REQUEST_OUTCOME::done;
}

REQUEST_OUTCOME load_knowledge_base(MESSAGE_HANDLER& h)
{
    return h.load_knowledge_base() ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME load_study(MESSAGE_HANDLER& h)
{
    return h.load_study() ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME write_knowledge_base_xml(MESSAGE_HANDLER& h)
{
    return h.write_knowledge_base(true) ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME write_knowledge_base_text(MESSAGE_HANDLER& h)
{
    return h.write_knowledge_base(false) ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME write_study_xml(MESSAGE_HANDLER& h)
{
    return h.write_study(true) ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME write_study_text(MESSAGE_HANDLER& h)
{
    return h.write_study(false) ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME run_treatment(MESSAGE_HANDLER& h)
{
    return h.run_treatment() ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME stop_process(MESSAGE_HANDLER& h)
{
    h.stop_process();
    return REQUEST_OUTCOME::stop;
}

} // namespace

const REQUEST_ROW request_rows[] = {
    {"VERSION_PROCESS", version_process},
    {"STATUS", status},
    {"START_MODE", request_not_built}, // start_mode, =5
    {"END_MODE", request_not_built},   // end_mode, =6 or =7
    {"LOAD_BDC_TK", load_knowledge_base},
    {"WRITE_BDC", write_knowledge_base_xml},
    {"WRITE_BDC_TK", write_knowledge_base_text},
    {"LIST_STAGES", request_not_built},           // list_stages, >=5
    {"LIST_GROUPS", request_not_built},           // list_groups, >=5
    {"LIST_CLASSES", request_not_built},          // list_classes, >=5
    {"LIST_TERMINAL_CLASSES", request_not_built}, // list_terminal_classes, >=5
    {"LIST_FATHERS_CLASSES", request_not_built},  // list_fathers_classes, >=5
    {"LIST_CHILDREN_CLASSES", request_not_built}, // list_children_classes, >=5
    {"LIST_VARIABLES", request_not_built},        // list_variables, >=5
    {"LIST_INTERFACES", request_not_built},       // list_interfaces, >=5
    {"LIST_FAILURES", request_not_built},         // list_failures, >=5
    {"LOAD_BDF_TK", load_study},
    {"WRITE_BDF_TK", write_study_text},
    {"WRITE_BDF", write_study_xml},
    {"RUN_TREATMENT", run_treatment},
    {"CREATE_OBJECT", request_not_built},            // create_object, =5
    {"DELETE_OBJECT", request_not_built},            // delete_object, =5
    {"MODIFY_NAME_OBJECT", request_not_built},       // modify_object_name, =5
    {"MODIFY_NAME_VARIABLE", request_not_built},     // modify_variable_name, =5
    {"DELETE_VARIABLE", request_not_built},          // delete_variable, =5
    {"CREATE_ATTRIBUT", request_not_built},          // set_variable (create 1, kind 4), =5
    {"CREATE_CONSTANT", request_not_built},          // set_variable (create 1, kind 1), =5
    {"CREATE_EFFECT", request_not_built},            // set_variable (create 1, kind 3), =5
    {"CREATE_FAILURE", request_not_built},           // set_variable (create 1, kind 5), =5
    {"SET_VARIABLE", request_not_built},             // set_variable (create 0, kind 0), =5
    {"DELETE_OBJECT_INTERFACE", request_not_built},  // edit_object_interface (replace 0, remove 1), =5
    {"REPLACE_OBJECT_INTERFACE", request_not_built}, // edit_object_interface (replace 1, remove 0), =5
    {"ADD_OBJECT_INTERFACE", request_not_built},     // edit_object_interface (replace 0, remove 0), =5
    {"SET_FAILURE", request_not_built},              // set_failure (0), =5
    {"LIST_OBJECTS", request_not_built},             // list_objects, >=5
    {"LIST_OBJECT_VARIABLES", request_not_built},    // list_object_variables, >=5
    {"LIST_OBJECT_INTERFACES", request_not_built},   // list_object_interfaces, >=5
    {"LIST_INVERSES_INTERFACES", request_not_built}, // list_inverse_interfaces, >=5
    {"LIST_FAILURES_OBJ", request_not_built},        // list_object_failures, >=5
    {"EVALUATE_EXPR_TLM1", request_not_built},       // evaluate_expression, >=6
    {"VERIFY_EXPR_TLM1", request_not_built},         // verify_expression, >=3
    {"VERIFY_ID_TLM1", request_not_built},           // verify_identifier, no status
    {"LIST_TRANSITIONS", request_not_built},         // simulation_request (action 9), >=7
    {"FIRE_TRANSITION", request_not_built},          // simulation_request (action 8), >=7
    {"CHOOSE_TRANSITION", request_not_built},        // simulation_request (action 7), >=7
    {"BACKTRACK", request_not_built},                // simulation_request (action 2), >=7
    {"BACKTRACK_ALL", request_not_built},            // simulation_request (action 3), >=7
    {"SHOW_STATE", request_not_built},               // simulation_request (action 4), >=7
    {"SHOW_OBJECT", request_not_built},              // simulation_request (action 4), >=7
    {"SHOW_MODIF_VAR", request_not_built},           // simulation_request (action 5), >=7
    {"SHOW_USED_RULES", request_not_built},          // simulation_request (action 6), >=7
    {"PRINT_TLM0_MODEL", request_not_built},         // simulation_request (action 11), >=7
    {"STOP_PROCESS", stop_process},
    {nullptr, nullptr},
};

REQUEST_OUTCOME dispatch_request(MESSAGE_HANDLER& handler, const char* tag)
{
    for (const REQUEST_ROW* row = request_rows; row->tag != nullptr; ++row)
        if (std::strcmp(row->tag, tag) == 0)
            return row->run(handler);
    return REQUEST_OUTCOME::unknown;
}
