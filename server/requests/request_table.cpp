// The request table (see request_table.h): one row per request tag, with
// the member of the request handlers that serves it and the variant codes
// it passes.
#include "server/requests/request_table.h"

#include "level0/sim/simulation_session.h"
#include "level1/kb/tlm1_variable.h"
#include "server/dialog/message_handler.h"
#include "server/requests/request_handlers.h"
#include "server/study/kb_edit.h"
#include "server/study/session.h"

#include <cstring>

namespace {

// Turns the tag of a request into a call of the handler member that serves it. dispatch_request
// looks the tag up in request_rows and runs that row's function on a REQUEST_HANDLERS made for
// this one call. The row functions are thin adapters: they fix the variant arguments a member
// takes and turn its bool into an outcome. A done outcome means that the request was handled, not
// that it had an effect, since many members also return true after a refused status.
REQUEST_OUTCOME version_process(REQUEST_HANDLERS& h)
{
    return h.version_process() ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

// The session answers this one directly, so the handlers are unused and the outcome cannot be
// failed.
REQUEST_OUTCOME status(REQUEST_HANDLERS&)
{
    report_status();
    return REQUEST_OUTCOME::done;
}

REQUEST_OUTCOME load_knowledge_base(REQUEST_HANDLERS& h)
{
    // Failed here means a missing FILE_TK or a PRECOMP_CST without NAME. When the load itself
    // fails the member still returns true, so the outcome is done.
    return h.load_knowledge_base() ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME load_study(REQUEST_HANDLERS& h)
{
    // The member returns true on both of its paths, a refused status included, so this gives done
    // even when no study was loaded.
    return h.load_study() ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME write_knowledge_base_xml(REQUEST_HANDLERS& h)
{
    // The flag is all that separates WRITE_BDC (true, XML) from WRITE_BDC_TK (false); both rows
    // reach the same member.
    return h.write_knowledge_base(true) ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME write_knowledge_base_text(REQUEST_HANDLERS& h)
{
    return h.write_knowledge_base(false) ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME write_study_xml(REQUEST_HANDLERS& h)
{
    return h.write_study(true) ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME write_study_text(REQUEST_HANDLERS& h)
{
    return h.write_study(false) ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME run_treatment(REQUEST_HANDLERS& h)
{
    return h.run_treatment() ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}

REQUEST_OUTCOME stop_process(REQUEST_HANDLERS& h)
{
    // The result is dropped because the member always returns true. The end message is reported
    // before the stop outcome reaches the caller.
    h.stop_process();
    return REQUEST_OUTCOME::stop;
}

// The editing requests.
REQUEST_OUTCOME edit_outcome(bool handled)
{
    // False from a member becomes failed, as when a required argument is absent. A status refused
    // by the guard comes back as true and so counts as done. The list, expression and mode
    // adapters below share this mapping.
    return handled ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}
REQUEST_OUTCOME create_object(REQUEST_HANDLERS& h) { return edit_outcome(h.create_object()); }
REQUEST_OUTCOME delete_object(REQUEST_HANDLERS& h) { return edit_outcome(h.delete_object()); }
REQUEST_OUTCOME modify_object_name(REQUEST_HANDLERS& h) { return edit_outcome(h.modify_object_name()); }
REQUEST_OUTCOME modify_variable_name(REQUEST_HANDLERS& h) { return edit_outcome(h.modify_variable_name()); }
REQUEST_OUTCOME delete_variable(REQUEST_HANDLERS& h) { return edit_outcome(h.delete_variable()); }
REQUEST_OUTCOME create_attribute(REQUEST_HANDLERS& h)
{
    return edit_outcome(h.set_variable(true, VARIABLE_ATTRIBUTE));
}
REQUEST_OUTCOME create_constant(REQUEST_HANDLERS& h)
{
    return edit_outcome(h.set_variable(true, VARIABLE_CONSTANT));
}
REQUEST_OUTCOME create_effect(REQUEST_HANDLERS& h)
{
    return edit_outcome(h.set_variable(true, VARIABLE_EFFECT));
}
REQUEST_OUTCOME create_failure(REQUEST_HANDLERS& h)
{
    return edit_outcome(h.set_variable(true, VARIABLE_FAILURE));
}
REQUEST_OUTCOME set_variable(REQUEST_HANDLERS& h)
{
    // Nothing is created here, so no kind is imposed: the request names an existing variable.
    return edit_outcome(h.set_variable(false, VARIABLE_NO_KIND));
}
REQUEST_OUTCOME delete_object_interface(REQUEST_HANDLERS& h)
{
    // The two flags are replace, then remove: (false, true) removes, (true, false) replaces and
    // (false, false) adds. Both are plain bools, so swapping them still compiles.
    return edit_outcome(h.edit_object_interface(false, true));
}
REQUEST_OUTCOME replace_object_interface(REQUEST_HANDLERS& h)
{
    return edit_outcome(h.edit_object_interface(true, false));
}
REQUEST_OUTCOME add_object_interface(REQUEST_HANDLERS& h)
{
    return edit_outcome(h.edit_object_interface(false, false));
}
REQUEST_OUTCOME set_failure(REQUEST_HANDLERS& h) { return edit_outcome(h.set_failure()); }

// The list, expression, mode and simulation requests.
using QUERY_LIST = REQUEST_HANDLERS::QUERY_LIST;
// Member and list code are both template arguments, so each instantiation is an ordinary function
// that fits a table row without carrying any state. For example, LIST_STAGES runs
// list_knowledge_base<stages>, which calls h.list_knowledge_base(stages) through this template.
template <bool (REQUEST_HANDLERS::*handler)(QUERY_LIST), QUERY_LIST list>
REQUEST_OUTCOME list_request(REQUEST_HANDLERS& h)
{
    return edit_outcome((h.*handler)(list));
}
template <QUERY_LIST list> REQUEST_OUTCOME list_knowledge_base(REQUEST_HANDLERS& h)
{
    return list_request<&REQUEST_HANDLERS::list_knowledge_base, list>(h);
}
// The member treats any code outside fathers, children, variables and interfaces as failures, so a
// wrong code in a row would list failures instead of being rejected.
template <QUERY_LIST list> REQUEST_OUTCOME list_class(REQUEST_HANDLERS& h)
{
    return list_request<&REQUEST_HANDLERS::list_class, list>(h);
}
// Here the member's default branch is inverse_interfaces, so any code it does not name ends up
// there.
template <QUERY_LIST list> REQUEST_OUTCOME list_object(REQUEST_HANDLERS& h)
{
    return list_request<&REQUEST_HANDLERS::list_object, list>(h);
}
REQUEST_OUTCOME list_objects(REQUEST_HANDLERS& h) { return edit_outcome(h.list_objects()); }
REQUEST_OUTCOME evaluate_expression(REQUEST_HANDLERS& h) { return edit_outcome(h.evaluate_expression()); }
REQUEST_OUTCOME verify_expression(REQUEST_HANDLERS& h) { return edit_outcome(h.verify_expression()); }
REQUEST_OUTCOME verify_identifier(REQUEST_HANDLERS& h) { return edit_outcome(h.verify_identifier()); }
REQUEST_OUTCOME start_mode(REQUEST_HANDLERS& h) { return edit_outcome(h.start_mode()); }
REQUEST_OUTCOME end_mode(REQUEST_HANDLERS& h) { return edit_outcome(h.end_mode()); }
// The action is fixed at compile time, and the tag itself is not passed on: SHOW_STATE and
// SHOW_OBJECT share LIST_OBJECT and run the same code.
template <SIMULATION_ACTION action> REQUEST_OUTCOME simulation(REQUEST_HANDLERS& h)
{
    return edit_outcome(h.simulation_request(action));
}

} // namespace

// The null row ends the search, so new rows must go before it. Tags are compared exactly, case
// included, and the first match wins, so a second row with the same tag would never run.
const REQUEST_ROW request_rows[] = {
    {"VERSION_PROCESS", version_process},
    {"STATUS", status},
    {"START_MODE", start_mode},
    {"END_MODE", end_mode},
    {"LOAD_BDC_TK", load_knowledge_base},
    {"WRITE_BDC", write_knowledge_base_xml},
    {"WRITE_BDC_TK", write_knowledge_base_text},
    {"LIST_STAGES", list_knowledge_base<QUERY_LIST::stages>},
    {"LIST_GROUPS", list_knowledge_base<QUERY_LIST::groups>},
    {"LIST_CLASSES", list_knowledge_base<QUERY_LIST::classes>},
    {"LIST_TERMINAL_CLASSES", list_knowledge_base<QUERY_LIST::terminal_classes>},
    {"LIST_FATHERS_CLASSES", list_class<QUERY_LIST::fathers>},
    {"LIST_CHILDREN_CLASSES", list_class<QUERY_LIST::children>},
    {"LIST_VARIABLES", list_class<QUERY_LIST::variables>},
    {"LIST_INTERFACES", list_class<QUERY_LIST::interfaces>},
    {"LIST_FAILURES", list_class<QUERY_LIST::failures>},
    {"LOAD_BDF_TK", load_study},
    {"WRITE_BDF_TK", write_study_text},
    {"WRITE_BDF", write_study_xml},
    {"RUN_TREATMENT", run_treatment},
    {"CREATE_OBJECT", create_object},
    {"DELETE_OBJECT", delete_object},
    {"MODIFY_NAME_OBJECT", modify_object_name},
    {"MODIFY_NAME_VARIABLE", modify_variable_name},
    {"DELETE_VARIABLE", delete_variable},
    {"CREATE_ATTRIBUT", create_attribute},
    {"CREATE_CONSTANT", create_constant},
    {"CREATE_EFFECT", create_effect},
    {"CREATE_FAILURE", create_failure},
    {"SET_VARIABLE", set_variable},
    {"DELETE_OBJECT_INTERFACE", delete_object_interface},
    {"REPLACE_OBJECT_INTERFACE", replace_object_interface},
    {"ADD_OBJECT_INTERFACE", add_object_interface},
    {"SET_FAILURE", set_failure},
    {"LIST_OBJECTS", list_objects},
    {"LIST_OBJECT_VARIABLES", list_object<QUERY_LIST::variables>},
    {"LIST_OBJECT_INTERFACES", list_object<QUERY_LIST::interfaces>},
    {"LIST_INVERSES_INTERFACES", list_object<QUERY_LIST::inverse_interfaces>},
    {"LIST_FAILURES_OBJ", list_object<QUERY_LIST::failures>},
    {"EVALUATE_EXPR_TLM1", evaluate_expression},
    {"VERIFY_EXPR_TLM1", verify_expression},
    {"VERIFY_ID_TLM1", verify_identifier},
    {"LIST_TRANSITIONS", simulation<SIMULATION_ACTION::LIST_TRANSITIONS>},
    {"FIRE_TRANSITION", simulation<SIMULATION_ACTION::FIRE>},
    {"CHOOSE_TRANSITION", simulation<SIMULATION_ACTION::CHOOSE_TRANSITION>},
    {"BACKTRACK", simulation<SIMULATION_ACTION::BACKTRACK>},
    {"BACKTRACK_ALL", simulation<SIMULATION_ACTION::BACKTRACK_ALL>},
    {"SHOW_STATE", simulation<SIMULATION_ACTION::LIST_OBJECT>},
    {"SHOW_OBJECT", simulation<SIMULATION_ACTION::LIST_OBJECT>},
    {"SHOW_MODIF_VAR", simulation<SIMULATION_ACTION::LIST_MODIFIED>},
    {"SHOW_USED_RULES", simulation<SIMULATION_ACTION::LIST_RULES>},
    {"PRINT_TLM0_MODEL", simulation<SIMULATION_ACTION::PRINT_MODEL>},
    {"STOP_PROCESS", stop_process},
    {nullptr, nullptr},
};

// The element is fetched from the message handler on each call rather than kept, and a current
// request must exist because the pointer is dereferenced directly.
XML_NODE& REQUEST_HANDLERS::current_request() const { return *dialog_.current_request(); }

// The tag must not be null, since it goes straight to strcmp.
REQUEST_OUTCOME dispatch_request(MESSAGE_HANDLER& handler, const char* tag)
{
    // Done before the lookup, so that the request does not start from the edit context of an
    // earlier one; it happens for an unknown tag too.
    clear_edit_context();
    REQUEST_HANDLERS handlers(handler);
    // The end test reads the row's tag before strcmp does, which keeps the null row out of the
    // comparison.
    for (const REQUEST_ROW* row = request_rows; row->tag != nullptr; ++row)
        if (std::strcmp(row->tag, tag) == 0)
            return row->run(handlers);
    // Reached only when no row matched; no handler has run.
    return REQUEST_OUTCOME::unknown;
}
