// Objects built from their types and their control.
//
// An object is built once, after inheritance has given every type all its
// members: the type's members are gathered in a temporary object first,
// then the object's own are laid over them as its own definitions, and the
// result replaces the object's members.  The control that follows verifies
// what the type's control did not: the object's own members, its interface
// contents, and on a system object (which no type control covers) all its
// rules and equations.
#include <utility>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/member_verify.h"
#include "level1/kb/object_control_messages.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The unit that registers the messages reported here is linked with this one.
__attribute__((used)) const MESSAGE_ROW* const registered_rows = object_control_message_rows;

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

uint32_t TLM1_OBJECT::build_from_type(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names,
                                      const TLM_DOMAIN_TAB& domains)
{
    error_count = 0;
    const TLM1_TYPE* type = types.find(type_name);
    {
        MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(file), line,
                                      MESSAGE_KEY("INST_object_inherite_from_type"), names.text(name),
                                      names.text(type_name));
        if (type == nullptr) {
            error_count +=
                main_catalogue.report(MESSAGE_KEY("INST_type_of_object_unknown"), names.text(type_name));
        } else {
            // Inherited members, then the object's own: these may not redefine
            // what the type defines (the overloads report it).
            TLM1_OBJECT built(position(), 0, type_name, false);
            built.set_owner_name(name);
            built.overload_variables(type->variables, names, domains, /*own=*/false, /*forbid=*/false);
            error_count += create_interface_contents(type->interfaces, names);
            built.overload_equations(type->equations, names, false, false);
            built.overload_rules(type->interaction_rules, type->occurrence_rules, names, false, false, false);
            built.overload_variables(variables, names, domains, /*own=*/true, /*forbid=*/true);
            built.overload_equations(equations, names, true, true);
            built.overload_rules(interaction_rules, occurrence_rules, names, true, true, false);
            // The overloads keep a running count on the temporary object:
            // its final value counts each error once.
            error_count += built.error_count;
            variables = std::move(built.variables);
            equations = std::move(built.equations);
            interaction_rules = std::move(built.interaction_rules);
            occurrence_rules = std::move(built.occurrence_rules);
        }
    }
    state = OBJECT_BUILT;
    return error_count;
}

uint32_t TLM1_OBJECT::control(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const bool first_control = state == OBJECT_BUILT;
    if (!first_control)
        error_count = 0; // the build's errors count on the first control only
    const SYMBOL_TAB& names = *env.name_table;
    {
        MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(file), line,
                                      MESSAGE_KEY("VER_in_object_control"), names.text(name));
        env.set_current_object(this);
        env.open_scope(type_name, name);

        const TLM1_TYPE* type = env.type_table != nullptr ? env.type_table->find(type_name) : nullptr;
        for_each_held(variables, [&](TLM1_VARIABLE& variable) {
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
            for_each_held(interfaces,
                          [&](TLM0_INTERFACE& content) { error_count += content.verify(env, 0); });
            // The type's control verified what the object inherits, but for a
            // system object.
            const bool every_member = kind_ == OBJECT_SYSTEM;
            auto unverified = [every_member](const auto& member) {
                return every_member || member.origin == 0;
            };
            rule_errors += verify_members(env, equations, unverified);
            rule_errors += verify_members(env, interaction_rules, unverified);
            rule_errors += verify_members(env, occurrence_rules, unverified);
            // The rules it inherits were copied before the type verified
            // them: they take the type's verified parts.
            if (type != nullptr && !every_member) {
                take_type_verification(interaction_rules, type->interaction_rules);
                take_type_verification(occurrence_rules, type->occurrence_rules);
            }
        }

        env.close_scope(name);
        if (rule_errors > 0 || state == OBJECT_FATAL_RULE_ERROR) {
            error_count += main_catalogue.report(MESSAGE_KEY("VER_fatal_rule_error")) + rule_errors;
            state = OBJECT_FATAL_RULE_ERROR;
        } else {
            state = error_count == 0 ? OBJECT_CONTROLLED : OBJECT_WITH_ERRORS;
        }
    }
    env.set_current_object(nullptr);
    return error_count;
}
