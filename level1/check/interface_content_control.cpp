// The verification of an interface content against the definition of its
// interface in the object's type: how many objects it may name, and of which
// type they must be.
#include "level1/check/interface_content_control.h"

#include "level1/check/object_control_messages.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "operators/access_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Reports a number of names outside the bounds (max INFINITE: no upper
// bound); returns the report's result, or 0.
uint32_t check_cardinality(const char* interface_name, int32_t min, int32_t max, int32_t n)
{
    if (max == TLM1_INTERFACE::INFINITE)
        return n < min ? main_catalogue.report(msg::VER_number_of_elements_too_small, interface_name, min, n)
                       : 0;
    if (min == max)
        return n != min ? main_catalogue.report(msg::VER_number_of_elements_not_equal, interface_name, min, n)
                        : 0;
    return n < min || n > max
               ? main_catalogue.report(msg::VER_number_of_elements_out_of_range, interface_name, min, max, n)
               : 0;
}

} // namespace

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM0_INTERFACE& content, CONTENT_CHECK mode)
{
    uint32_t& error_count = content.error_count;
    error_count = 0;
    const SYMBOL_TAB& names = *env.name_table;
    const char* interface_name = names.text(content.name);
    MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(content.file), content.line,
                                  msg::VER_in_verify_interface, interface_name);
    const TLM1_INTERFACE* definition =
        env.type_table != nullptr ? content.find_definition(*env.type_table) : nullptr;
    if (definition == nullptr) {
        error_count += main_catalogue.report(msg::VER_interface_0_without_interface_1, interface_name);
        return error_count;
    }

    if (definition->kind == 0) {
        // Reported, not counted: the type's control counts the missing kind.
        main_catalogue.report(msg::VER_interface_1_without_type, interface_name);
    } else {
        int32_t min = definition->cardinality_min;
        int32_t max = definition->cardinality_max;
        // A study fills a content that is not temporary as it goes, and while
        // it runs one that an action modifies: only its maximum holds then.
        const bool relaxed =
            mode != CONTENT_OF_KNOWLEDGE_BASE &&
            ((content.role & ROLE_TEMPORARY) == 0 ||
             (mode == CONTENT_OF_RUNNING_STUDY && (content.role & ROLE_ACTION_MODIFIED) != 0));
        if (relaxed) {
            if (min == TLM1_INTERFACE::NOT_GIVEN)
                max = TLM1_INTERFACE::INFINITE;
            min = 0;
        }
        if (min != TLM1_INTERFACE::NOT_GIVEN)
            error_count +=
                check_cardinality(interface_name, min, max, static_cast<int32_t>(content.objects().nb_cur()));
    }

    const TLM_NAME_LIST& objects = content.objects();
    for (uint32_t i = 1; i <= objects.nb_cur(); ++i) {
        const uint32_t object_name = *objects.element(i);
        const TLM1_OBJECT* object =
            env.object_table != nullptr ? env.object_table->find(object_name) : nullptr;
        if (object == nullptr)
            error_count += main_catalogue.report(msg::VER_object_not_defined, names.text(object_name));
        else if (definition->kind != 0 && !object->is_of_type(env.tables(), definition->kind))
            error_count += main_catalogue.report(msg::VER_object_not_of_good_type, names.text(object_name),
                                                 interface_name, names.text(definition->kind),
                                                 names.text(object->type_name));
    }
    return error_count;
}
