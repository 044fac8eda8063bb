// The request table (see request_table.h): one row per request tag, with
// the handler of the message handler that serves it and the variant codes
// it passes.
#include "server/requests/request_table.h"

#include "server/dialog/message_handler.h"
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

// The editing requests.
REQUEST_OUTCOME edit_outcome(bool handled)
{
    return handled ? REQUEST_OUTCOME::done : REQUEST_OUTCOME::failed;
}
REQUEST_OUTCOME create_object(MESSAGE_HANDLER& h) { return edit_outcome(h.create_object()); }
REQUEST_OUTCOME delete_object(MESSAGE_HANDLER& h) { return edit_outcome(h.delete_object()); }
REQUEST_OUTCOME modify_object_name(MESSAGE_HANDLER& h) { return edit_outcome(h.modify_object_name()); }
REQUEST_OUTCOME modify_variable_name(MESSAGE_HANDLER& h) { return edit_outcome(h.modify_variable_name()); }
REQUEST_OUTCOME delete_variable(MESSAGE_HANDLER& h) { return edit_outcome(h.delete_variable()); }
REQUEST_OUTCOME create_attribute(MESSAGE_HANDLER& h) { return edit_outcome(h.set_variable(true, 4)); }
REQUEST_OUTCOME create_constant(MESSAGE_HANDLER& h) { return edit_outcome(h.set_variable(true, 1)); }
REQUEST_OUTCOME create_effect(MESSAGE_HANDLER& h) { return edit_outcome(h.set_variable(true, 3)); }
REQUEST_OUTCOME create_failure(MESSAGE_HANDLER& h) { return edit_outcome(h.set_variable(true, 5)); }
REQUEST_OUTCOME set_variable(MESSAGE_HANDLER& h) { return edit_outcome(h.set_variable(false, 0)); }
REQUEST_OUTCOME delete_object_interface(MESSAGE_HANDLER& h)
{
    return edit_outcome(h.edit_object_interface(false, true));
}
REQUEST_OUTCOME replace_object_interface(MESSAGE_HANDLER& h)
{
    return edit_outcome(h.edit_object_interface(true, false));
}
REQUEST_OUTCOME add_object_interface(MESSAGE_HANDLER& h)
{
    return edit_outcome(h.edit_object_interface(false, false));
}
REQUEST_OUTCOME set_failure(MESSAGE_HANDLER& h) { return edit_outcome(h.set_failure()); }

// The list, expression, mode and simulation requests.
using QUERY_LIST = MESSAGE_HANDLER::QUERY_LIST;
template <bool (MESSAGE_HANDLER::*handler)(QUERY_LIST), QUERY_LIST list>
REQUEST_OUTCOME list_request(MESSAGE_HANDLER& h)
{
    return edit_outcome((h.*handler)(list));
}
template <QUERY_LIST list> REQUEST_OUTCOME list_knowledge_base(MESSAGE_HANDLER& h)
{
    return list_request<&MESSAGE_HANDLER::list_knowledge_base, list>(h);
}
template <QUERY_LIST list> REQUEST_OUTCOME list_class(MESSAGE_HANDLER& h)
{
    return list_request<&MESSAGE_HANDLER::list_class, list>(h);
}
template <QUERY_LIST list> REQUEST_OUTCOME list_object(MESSAGE_HANDLER& h)
{
    return list_request<&MESSAGE_HANDLER::list_object, list>(h);
}
REQUEST_OUTCOME list_objects(MESSAGE_HANDLER& h) { return edit_outcome(h.list_objects()); }
REQUEST_OUTCOME evaluate_expression(MESSAGE_HANDLER& h) { return edit_outcome(h.evaluate_expression()); }
REQUEST_OUTCOME verify_expression(MESSAGE_HANDLER& h) { return edit_outcome(h.verify_expression()); }
REQUEST_OUTCOME verify_identifier(MESSAGE_HANDLER& h) { return edit_outcome(h.verify_identifier()); }
REQUEST_OUTCOME start_mode(MESSAGE_HANDLER& h) { return edit_outcome(h.start_mode()); }
REQUEST_OUTCOME end_mode(MESSAGE_HANDLER& h) { return edit_outcome(h.end_mode()); }
template <int32_t code> REQUEST_OUTCOME simulation(MESSAGE_HANDLER& h)
{
    return edit_outcome(h.simulation_request(code));
}

} // namespace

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
    {"LIST_TRANSITIONS", simulation<9>},
    {"FIRE_TRANSITION", simulation<8>},
    {"CHOOSE_TRANSITION", simulation<7>},
    {"BACKTRACK", simulation<2>},
    {"BACKTRACK_ALL", simulation<3>},
    {"SHOW_STATE", simulation<4>},
    {"SHOW_OBJECT", simulation<4>},
    {"SHOW_MODIF_VAR", simulation<5>},
    {"SHOW_USED_RULES", simulation<6>},
    {"PRINT_TLM0_MODEL", simulation<11>},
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
