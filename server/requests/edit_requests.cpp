// The requests that edit the knowledge base: objects, variables, interface
// contents and reliability data of failures (the operations are those of
// server/study/kb_edit.h).
//
// Each reads its arguments, checks that the session is in status 5 (before
// or after its arguments, as its comment says), selects the object, runs its
// edits on the working copies and ends the object request, which commits them
// or, when an edit failed, discards them.
#include "server/requests/request_handlers.h"

#include "server/dialog/message_handler.h"

#include "level1/study/tlm0_model.h"
#include "server/study/kb_edit.h"
#include "server/study/session.h"
#include "support/xml/xml_node.h"

#include <iterator>

namespace {

// The texts of the request's children of that tag, in order (an empty one as "").
void read_children(const XML_NODE& request, const char* tag, BLOCTAB<ZSTRING>& texts)
{
    for (uint32_t i = 1; i <= request.nb_children(); ++i)
        if (request.child(i)->has_name(tag))
            texts.add(ZSTRING(request.child(i)->value(true)));
}

// The domain of a variable request: the TYPE of its DOMAIN children (the last
// one read wins) and their ENUM_VALUE texts.
struct DOMAIN_ARGUMENT {
    const char* type = nullptr;
    BLOCTAB<ZSTRING> values{4};

    void read(const XML_NODE& request)
    {
        for (uint32_t i = 1; i <= request.nb_children(); ++i) {
            const XML_NODE& domain = *request.child(i);
            if (!domain.has_name("DOMAIN"))
                continue;
            for (uint32_t j = 1; j <= domain.nb_children(); ++j) {
                const XML_NODE& part = *domain.child(j);
                if (part.has_name("TYPE"))
                    type = part.value(true);
                else if (part.has_name("ENUM_VALUE"))
                    values.add(ZSTRING(part.value(true)));
            }
        }
    }
};

// How the reading of a request's required arguments went.
enum class ARGUMENTS {
    missing, // one is absent (reported): the request fails, whatever the status
    refused, // all there, but the status is not 5 (reported)
    ready,
};

// Reads the required arguments into texts, in order, then checks status 5.
template <size_t N>
ARGUMENTS read_arguments(MESSAGE_HANDLER& handler, const char* const (&names)[N], const char* (&texts)[N])
{
    bool complete = true;
    for (size_t i = 0; i < N; ++i) {
        texts[i] = handler.read_secondary_tag(names[i], true);
        complete = complete && texts[i] != nullptr;
    }
    if (!complete)
        return ARGUMENTS::missing;
    return require_status(STATUS_KB_VERIFIED, true) ? ARGUMENTS::ready : ARGUMENTS::refused;
}

} // namespace

// Status first, then OBJECT and CLASS.
bool REQUEST_HANDLERS::create_object()
{
    if (!require_status(STATUS_KB_VERIFIED, true))
        return true;
    const char* object = dialog_.read_secondary_tag("OBJECT", true);
    const char* type = dialog_.read_secondary_tag("CLASS", true);
    if (object == nullptr || type == nullptr)
        return false;
    if (edit_select_object(object, type))
        end_object_request(false);
    return true;
}

// OBJECT, then the status.
bool REQUEST_HANDLERS::delete_object()
{
    const char* a[1];
    if (const ARGUMENTS read = read_arguments(dialog_, {"OBJECT"}, a); read != ARGUMENTS::ready)
        return read == ARGUMENTS::refused;
    if (edit_select_object(a[0], nullptr))
        edit_delete_object();
    return true;
}

// OLD_NAME and NEW_NAME, then the status.
bool REQUEST_HANDLERS::modify_object_name()
{
    const char* a[2];
    if (const ARGUMENTS read = read_arguments(dialog_, {"OLD_NAME", "NEW_NAME"}, a); read != ARGUMENTS::ready)
        return read == ARGUMENTS::refused;
    if (edit_select_object(a[0], nullptr)) {
        edit_rename_object(a[1]);
        end_object_request(false);
    }
    return true;
}

// OBJECT, OLD_NAME and NEW_NAME, then the status.
bool REQUEST_HANDLERS::modify_variable_name()
{
    const char* a[3];
    if (const ARGUMENTS read = read_arguments(dialog_, {"OBJECT", "OLD_NAME", "NEW_NAME"}, a);
        read != ARGUMENTS::ready)
        return read == ARGUMENTS::refused;
    if (edit_select_object(a[0], nullptr)) {
        if (edit_select_variable(a[1], false, VARIABLE_NO_KIND))
            edit_rename_variable(a[2]);
        end_object_request(false);
    }
    return true;
}

// OBJECT and VARIABLE, then the status.
bool REQUEST_HANDLERS::delete_variable()
{
    const char* a[2];
    if (const ARGUMENTS read = read_arguments(dialog_, {"OBJECT", "VARIABLE"}, a); read != ARGUMENTS::ready)
        return read == ARGUMENTS::refused;
    if (edit_select_object(a[0], nullptr)) {
        if (edit_select_variable(a[1], true, VARIABLE_NO_KIND))
            edit_delete_variable();
        end_object_request(true);
    }
    return true;
}

// OBJECT, VARIABLE and the domain, then the status, then the characteristics.
bool REQUEST_HANDLERS::set_variable(bool create, VARIABLE_KIND kind)
{
    const char* a[2];
    DOMAIN_ARGUMENT domain;
    if (kind != VARIABLE_EFFECT && kind != VARIABLE_FAILURE)
        domain.read(current_request());
    if (const ARGUMENTS read = read_arguments(dialog_, {"OBJECT", "VARIABLE"}, a); read != ARGUMENTS::ready)
        return read == ARGUMENTS::refused;
    if (!edit_select_object(a[0], nullptr))
        return true;
    bool good = edit_select_variable(a[1], true, create ? kind : VARIABLE_NO_KIND);
    if (good)
        good = set_pending_domain(domain.type, domain.values);
    if (good && !create) {
        // Every setter runs, even after one failed; an empty element is absent.
        bool (*const setters[])(const char*) = {edit_set_default, edit_set_role, edit_set_reinit,
                                                edit_set_label, edit_set_edition};
        const char* const tags[] = {"DEFAULT", "ROLE", "REINIT", "LABEL", "EDITION"};
        for (size_t i = 0; i < std::size(tags); ++i)
            if (const char* text = dialog_.read_secondary_tag(tags[i], false))
                good = setters[i](text) && good;
    }
    end_object_request(!good);
    return true;
}

// OBJECT, INTERFACE and the INT_OBJECT names, then the status.
bool REQUEST_HANDLERS::edit_object_interface(bool replace, bool remove)
{
    const char* a[2];
    BLOCTAB<ZSTRING> names(4);
    read_children(current_request(), "INT_OBJECT", names);
    if (const ARGUMENTS read = read_arguments(dialog_, {"OBJECT", "INTERFACE"}, a); read != ARGUMENTS::ready)
        return read == ARGUMENTS::refused;
    if (!edit_select_object(a[0], nullptr))
        return true;
    bool good = true;
    if (select_interface(a[1], true))
        good = edit_pending_interface(names, replace, remove);
    end_object_request(!good);
    return true;
}

// OBJECT and FAILURE, the status, then the reliability data.
bool REQUEST_HANDLERS::set_failure()
{
    const char* object = dialog_.read_secondary_tag("OBJECT", true);
    const char* failure = dialog_.read_secondary_tag("FAILURE", true);
    if (!require_status(STATUS_KB_VERIFIED, true))
        return true;
    if (object == nullptr || failure == nullptr)
        return false;
    if (!edit_select_object(object, nullptr))
        return true;
    bool good = true;
    if (edit_select_variable(failure, true, VARIABLE_NO_KIND) && begin_failure_edit(true)) {
        if (const char* model = dialog_.read_secondary_tag("DEFAULT_MODEL", false))
            good = edit_set_default_model(model);
        if (const char* replaced = dialog_.read_secondary_tag("REPLACE_FAILURE", false);
            replaced != nullptr && good)
            good = edit_set_replace_failure(replaced);
        BLOCTAB<ZSTRING> groups(4);
        dialog_.read_groups(groups);
        if (groups.nb_cur() != 0 && good)
            good = set_pending_failure_groups(groups);
        // Each model's use is set only while all went well; its parameters
        // are set whatever the state, and keep it good only while they succeed.
        if (const XML_NODE* models = current_request().find_child("FIAB_MODELS")) {
            for (uint32_t i = 1; i <= models->nb_children(); ++i) {
                const XML_NODE& model = *models->child(i);
                if (good)
                    good = edit_set_model_parameter(model.name(), nullptr, nullptr);
                for (uint32_t j = 1; j <= model.nb_children(); ++j) {
                    const XML_NODE& parameter = *model.child(j);
                    good = edit_set_model_parameter(model.name(), parameter.name(), parameter.value(true)) &&
                           good;
                }
            }
        }
    }
    end_object_request(!good);
    return true;
}
