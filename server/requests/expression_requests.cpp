// The expression requests: EVALUATE_EXPR_TLM1 computes an expression on an
// object of the instantiated study (a mode must run), VERIFY_EXPR_TLM1
// verifies one in the context of an object, a class or the root type, and
// VERIFY_ID_TLM1 checks that a text is one name of the language.
#include "server/requests/request_handlers.h"

#include "server/dialog/message_handler.h"

#include <cstring>

#include "level0/engine/vocabulary.h"
#include "level1/study/tlm0_model.h"
#include "server/study/kb_edit.h"
#include "server/study/kb_queries.h"
#include "server/study/session.h"

namespace {

// The domain code of a DOMAIN word; 0 (no domain check) for any other word.
uint32_t domain_code(const char* word)
{
    static const struct {
        const char* word;
        uint32_t code;
    } words[] = {{"BOOLEAN", DOMAIN_BOOLEAN}, {"INTEGER", DOMAIN_INTEGER}, {"REAL", DOMAIN_REAL}};
    for (const auto& w : words)
        if (word != nullptr && std::strcmp(word, w.word) == 0)
            return w.code;
    return DOMAIN_NONE;
}

} // namespace

bool REQUEST_HANDLERS::evaluate_expression()
{
    const char* object = dialog_.read_secondary_tag("OBJECT", true);
    const char* text = dialog_.read_secondary_tag("EXPR", true);
    if (object == nullptr || text == nullptr)
        return false;
    if (!require_status(STATUS_EVAL_MODE, false))
        return true;
    if (edit_select_object(object, nullptr)) {
        ::evaluate_expression(text);
        end_object_request(true);
    }
    return true;
}

bool REQUEST_HANDLERS::verify_expression()
{
    const char* object = dialog_.read_secondary_tag("OBJECT", false);
    const char* class_name = dialog_.read_secondary_tag("CLASS", false);
    const char* text = dialog_.read_secondary_tag("EXPR", true);
    const uint32_t domain = domain_code(dialog_.read_secondary_tag("DOMAIN", false));
    if ((object != nullptr && class_name != nullptr) || text == nullptr)
        return false;
    if (!require_status(STATUS_KB_LOADED, false))
        return true;
    if (object != nullptr ? !edit_select_object(object, nullptr)
                          : class_name != nullptr && !edit_select_class(class_name))
        return true;
    const char* variable = dialog_.read_secondary_tag("VARIABLE", false);
    // Without an object or a class the root type is the context, and the
    // variable is one of its own.
    const bool root_context = object == nullptr && class_name == nullptr && variable != nullptr;
    TLM0_MODEL& study = *current_study();
    const bool selected =
        variable == nullptr || ((!root_context || edit_select_class(study.names.text(study.root_type))) &&
                                edit_select_variable(variable, false, VARIABLE_NO_KIND));
    if (selected)
        edit_verify_expression(text, domain);
    if (object != nullptr)
        end_object_request(true);
    else if (class_name != nullptr || root_context)
        end_class_request();
    return true;
}

bool REQUEST_HANDLERS::verify_identifier()
{
    const char* name = dialog_.read_secondary_tag("NAME", true);
    if (name == nullptr)
        return false;
    verify_name(name);
    return true;
}
