// The list requests: the stages, groups and classes of the knowledge base,
// the related classes, variables, failures and interfaces of a class, the
// objects of the study, and the variables, failures and interface contents
// of an object.  Each needs status 5 or more; the class and object lists
// select their class or object first and end its request afterwards.
#include "server/requests/request_handlers.h"

#include "server/dialog/message_handler.h"

#include "level1/study/tlm0_model.h"
#include "server/study/kb_edit.h"
#include "server/study/kb_queries.h"
#include "server/study/session.h"
#include "support/xml/xml_node.h"

bool REQUEST_HANDLERS::list_knowledge_base(QUERY_LIST list)
{
    if (!require_status(STATUS_KB_VERIFIED, false))
        return true;
    switch (list) {
    case QUERY_LIST::stages:
        list_stages();
        break;
    case QUERY_LIST::groups:
        list_groups();
        break;
    case QUERY_LIST::classes:
        list_classes();
        break;
    default:
        list_terminal_classes();
        break;
    }
    return true;
}

bool REQUEST_HANDLERS::list_class(QUERY_LIST list)
{
    const char* class_name = dialog_.read_secondary_tag("CLASS", true);
    if (class_name == nullptr)
        return false;
    if (!require_status(STATUS_KB_VERIFIED, false))
        return true;
    if (edit_select_class(class_name)) {
        const TLM1_TYPE& type = *edit_current_class();
        switch (list) {
        case QUERY_LIST::fathers:
            list_father_classes();
            break;
        case QUERY_LIST::children:
            list_child_classes();
            break;
        case QUERY_LIST::variables:
            list_class_variables(type, nullptr, false);
            break;
        case QUERY_LIST::interfaces:
            list_class_interfaces(type);
            break;
        default: // the failure name is read once the class is found
            list_class_variables(type, dialog_.read_secondary_tag("FAILURE", false), true);
            break;
        }
    }
    end_class_request();
    return true;
}

bool REQUEST_HANDLERS::list_objects()
{
    if (!require_status(STATUS_KB_VERIFIED, false))
        return true;
    const bool deduced_only = current_request().find_child("DEDUCED_OBJECT") != nullptr;
    ::list_objects(dialog_.read_secondary_tag("CLASS", false), deduced_only);
    return true;
}

bool REQUEST_HANDLERS::list_object(QUERY_LIST list)
{
    const char* object_name = dialog_.read_secondary_tag("OBJECT", true);
    if (object_name == nullptr)
        return false;
    if (!require_status(STATUS_KB_VERIFIED, false))
        return true;
    if (edit_select_object(object_name, nullptr)) {
        // The name filter is read once the object is found.
        const TLM1_OBJECT& object = *edit_current_object();
        switch (list) {
        case QUERY_LIST::variables:
            list_class_variables(object, dialog_.read_secondary_tag("VARIABLE", false), false);
            break;
        case QUERY_LIST::failures:
            list_class_variables(object, dialog_.read_secondary_tag("FAILURE", false), true);
            break;
        case QUERY_LIST::interfaces:
            list_object_interfaces(object, dialog_.read_secondary_tag("INTERFACE", false));
            break;
        default:
            list_inverse_interfaces(object, dialog_.read_secondary_tag("INTERFACE", false));
            break;
        }
    }
    end_object_request(true);
    return true;
}
