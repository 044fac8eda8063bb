// The control of an object built from its type.
//
// The control that follows the build verifies what the type's control did
// not: the object's own members, its interface contents, and on a system
// object (which no type control covers) all its rules and equations.  The
// rules an object inherits were copied before their type was verified: they
// take the verified parts of the type's rules.
#include "level1/check/object_control.h"

#include "level1/check/interface_content_control.h"
#include "level1/check/member_verify.h"
#include "level1/check/object_control_messages.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Every inherited rule of the object's table takes the verification of the
// type's rule of the same name.
template <class TABLE> void take_type_verification(TABLE& rules, const TABLE& type_rules)
{
    for_each_held(rules, [&](auto& rule) {
        if (rule.origin == 0)
            return;
        if (const auto* verified = type_rules.find(rule.name_id()); verified != nullptr)
            rule.take_verification(*verified);
    });
}

} // namespace

uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_OBJECT& object)
{
    uint32_t& error_count = object.error_count;
    uint32_t& state = object.state;
    const bool first_control = state == OBJECT_BUILT;
    if (!first_control)
        error_count = 0; // the build's errors count on the first control only
    const SYMBOL_TAB& names = *env.name_table;
    {
        MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(object.file), object.line,
                                      msg::VER_in_object_control, names.text(object.name));
        env.set_current_object(&object);
        env.open_scope(object.type_name, object.name);

        const TLM1_TYPE* type = env.type_table != nullptr ? env.type_table->find(object.type_name) : nullptr;
        for_each_held(object.variables, [&](TLM1_VARIABLE& variable) {
            // An inherited failure takes the data its type's control made ready.
            if (variable.origin != 0 && variable.fiab_data() != nullptr &&
                variable.instantiated_fiab_data() == nullptr) {
                const TLM1_VARIABLE* defined =
                    type != nullptr ? type->variables.find(variable.name) : nullptr;
                variable.set_instantiated_fiab_data(defined != nullptr ? defined->instantiated_fiab_data()
                                                                       : nullptr);
            }
            if (first_control || variable.origin == 0)
                error_count += verify_member(env, variable);
        });

        uint32_t rule_errors = 0;
        if (first_control) {
            for_each_held(object.interfaces, [&](TLM0_INTERFACE& content) {
                error_count += verify(env, content, CONTENT_OF_KNOWLEDGE_BASE);
            });
            // The type's control verified what the object inherits, but for a
            // system object.
            const bool every_member = object.is_system_object();
            auto unverified = [every_member](const auto& member) {
                return every_member || member.origin == 0;
            };
            rule_errors += verify_members(env, object.equations, unverified);
            rule_errors += verify_members(env, object.interaction_rules, unverified);
            rule_errors += verify_members(env, object.occurrence_rules, unverified);
            // The rules it inherits were copied before the type verified
            // them: they take the type's verified parts.
            if (type != nullptr && !every_member) {
                take_type_verification(object.interaction_rules, type->interaction_rules);
                take_type_verification(object.occurrence_rules, type->occurrence_rules);
            }
        }

        env.close_scope(object.name);
        if (rule_errors > 0 || state == OBJECT_FATAL_RULE_ERROR) {
            error_count += main_catalogue.report(msg::VER_fatal_rule_error) + rule_errors;
            state = OBJECT_FATAL_RULE_ERROR;
        } else {
            state = error_count == 0 ? OBJECT_CONTROLLED : OBJECT_WITH_ERRORS;
        }
    }
    env.set_current_object(nullptr);
    return error_count;
}
