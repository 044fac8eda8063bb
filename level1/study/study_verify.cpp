// The verification of a study: the knowledge base as a whole, each object's
// interface contents, each configuration, a single variable, reliability
// data or expression; and the two operations by which an event tree ties its
// rules to the study's configurations.
//
// Every operation makes a verification environment on the study for the time
// of the call, makes the item in question current in it and hands the item to
// the verification of the knowledge base and of the operators, which report
// through the main catalogue.
#include <string>

#include "level1/check/fiab_verify.h"
#include "level1/check/interface_content_control.h"
#include "level1/check/kb_verify.h"
#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm1_variable_verify.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/study/item_scope.h"
#include "level1/study/tlm0_model.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

namespace {

// Runs the checks on a study and counts or sums up their errors, and builds the variables and
// conditions that link configurations to rules. Whole-study checks go from the knowledge base down
// to the interfaces of each object, while the narrower ones place a single item in a scope and
// verify it there. Where an object or configuration may be null, null asks for all of them. For
// the event tree, declare_configuration_variables() first gives each configuration a boolean
// constant of its own name, and set_manual_rule_condition() builds conditions that refer to those
// names.
uint32_t control_object_interfaces(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_OBJECT& object,
                                   TLM0_INTERFACE* content, bool empty_deduced, CONTENT_CHECK mode)
{
    const SYMBOL_TAB& names = *env.name_table;
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(object.file), object.line,
                                        msg::VER_in_object_control, names.text(object.name));
    env.set_current_object(&object);
    uint32_t errors = 0;
    // A given content is checked alone: the interfaces the object holds are left out, and
    // empty_deduced has no effect.
    if (content != nullptr) {
        errors = verify(env, *content, mode);
    } else {
        // A deduced content is verified as the algorithms left it, then made
        // empty for their next run.
        for_each_held(object.interfaces, [&](TLM0_INTERFACE& held) {
            errors += verify(env, held, mode);
            // Only temporary interfaces are emptied, and they are emptied even when their check
            // found errors.
            if (empty_deduced && (held.role & ROLE_TEMPORARY) != 0) {
                held.assign_elements(nullptr);
                held.set_modified(0);
            }
        });
    }
    // control_interfaces() uses one environment for all objects, so none may stay current after
    // its turn.
    env.set_current_object(nullptr);
    return errors;
}

} // namespace

bool TLM0_MODEL::verify_study()
{
    // A model already verified skips the full pass over the knowledge base; only its objects, its
    // reliability-model sets and the interface contents are gone through again.
    if (state == MODEL_VERIFIED) {
        TLM1_VERIF_ENVIRONNEMENT env(*this);
        const bool built = build_objects();
        const bool sets_sound = verify_fiab_model_sets(*this, env);
        // Both results are computed beforehand so that a failed build does not hide the reports on
        // the sets; the interfaces are controlled only when both succeeded.
        return built && sets_sound && control_objects(*this, env, false, false);
    }
    if (!verify_knowledge_base(*this))
        return false;
    // Made after the verification, which may have changed the current
    // reliability-model set that an environment points to.
    TLM1_VERIF_ENVIRONNEMENT env(*this);
    return control_objects(*this, env, false, false);
}

// With a null object every object of the study is controlled on its own interfaces, and content is
// then ignored.
uint32_t TLM0_MODEL::control_interfaces(TLM1_OBJECT* object, TLM0_INTERFACE* content, bool empty_deduced,
                                        CONTENT_CHECK mode)
{
    TLM1_VERIF_ENVIRONNEMENT env(*this);
    if (object != nullptr)
        return control_object_interfaces(env, *object, content, empty_deduced, mode);
    uint32_t errors = 0;
    for_each_held(objects, [&](TLM1_OBJECT& held) {
        errors += control_object_interfaces(env, held, nullptr, empty_deduced, mode);
    });
    return errors;
}

// A null configuration means all of them; the loop goes on after a faulty one, so that one call
// reports on them all.
uint32_t TLM0_MODEL::verify_configurations(TLM0_CONFIGURATION* configuration)
{
    TLM1_VERIF_ENVIRONNEMENT env(*this);
    if (configuration != nullptr)
        return configuration->verify(env);
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= configurations.nb_cur(); ++i)
        errors += configurations.element(i)->verify(env);
    return errors;
}

// The variable must not be null. The scope lasts until the return, so the check runs with the
// object in place.
uint32_t TLM0_MODEL::verify_variable(TLM1_OBJECT* object, TLM1_VARIABLE* variable)
{
    TLM1_VERIF_ENVIRONNEMENT env(*this);
    const ITEM_SCOPE scope(env, object, nullptr);
    return verify(env, *variable);
}

// base is the data that the given data are checked against; TLM0_CONFIG_FIAB::verify() passes the
// failure's own data in this position.
uint32_t TLM0_MODEL::verify_fiab_data(TLM1_OBJECT* object, TLM_FIAB_DATA* data, const TLM_FIAB_DATA* base)
{
    TLM1_VERIF_ENVIRONNEMENT env(*this);
    const ITEM_SCOPE scope(env, object, nullptr);
    return verify(env, *data, base);
}

// The expression is checked in one of three ways: as a value of the variable if there is one, else
// against the domain if it is not 0, else by itself. A variable therefore makes the domain
// argument irrelevant.
bool TLM0_MODEL::verify_expression(uint32_t expression, TLM1_OBJECT* object, TLM1_TYPE* type,
                                   TLM1_VARIABLE* variable, uint32_t domain)
{
    TLM1_VERIF_ENVIRONNEMENT env(*this);
    const ITEM_SCOPE scope(env, object, type);
    uint32_t errors = 0;
    if (variable != nullptr) {
        // A local record: whatever the verification writes into it is dropped, and only the error
        // count is used.
        DEFERRED_EXPRESSION values{expression, 0, 0};
        errors = verify_values(env, *variable, values, true);
    } else if (domain != 0) {
        try {
            TLM1_EXPRESSION verified = expressions.node(expression);
            errors =
                TLM1_OPERATOR::verify_expression_domain(expressions.node(expression), env, verified, domain);
        } catch (const TLM1_OBJECT_ABANDONED&) {
            errors = 1; // reported where the verification was abandoned
        }
    } else {
        bool abandoned = false;
        // A copy, so that a node replaced during the verification does not reach the caller.
        uint32_t node = expression;
        errors = verify_node(env, node, abandoned);
    }
    return errors == 0;
}

uint32_t TLM0_MODEL::declare_configuration_variables(uint32_t object_name)
{
    // Recorded before the lookup, hence also when the object turns out not to exist.
    tree_object = object_name;
    TLM1_OBJECT* object = objects.find(object_name);
    if (object == nullptr)
        return main_catalogue.report(msg::CONFIG_object_not_defined, names.text(object_name)) ? 1 : 0;
    const uint32_t false_value = expressions.false_node().index();
    const uint32_t true_value = expressions.true_node().index();
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= configurations.nb_cur(); ++i) {
        TLM0_CONFIGURATION& configuration = *configurations.element(i);
        // The variable bears the configuration's name, and TLM0_CONFIGURATION::apply() later finds
        // the flag by that name in this object.
        TLM1_VARIABLE variable(configuration, configuration.name, VARIABLE_CONSTANT);
        variable.domain_code = DOMAIN_BOOLEAN;
        // Profiles and variants start as false, base configurations and overloads as true. A flag
        // gets no value here and is marked as having its value elsewhere.
        switch (configuration.kind) {
        case CONFIG_KIND_PROFILE:
        case CONFIG_KIND_VARIANT:
            variable.value.read = false_value;
            variable.label = configuration.label;
            break;
        case CONFIG_KIND_BASE:
        case CONFIG_KIND_OVERLOAD:
            variable.value.read = true_value;
            variable.label = configuration.label;
            break;
        case CONFIG_KIND_FLAG: {
            // The label is joined without a separator: "Pump" gives "FLAGPump", and no label gives
            // "FLAG".
            const std::string label =
                std::string("FLAG") + (configuration.label != 0 ? names.text(configuration.label) : "");
            variable.label = names.intern(label.c_str());
            variable.flags |= VARIABLE_VALUE_ELSEWHERE;
            break;
        }
        default:
            variable.label = configuration.label;
            break;
        }
        if (variable.value.read != 0)
            variable.value_position = configuration;
        errors += object->declare_variable(variable, names);
        // apply() ignores a flag configuration while this is 0, so the variables must be declared
        // before flags can take effect.
        configuration.flag_object = object_name;
    }
    return errors;
}

// Makes the rule depend on the configurations that list it. For a rule R listed by A and C but not
// by B, the condition is R and (A or C).
uint32_t TLM0_MODEL::set_manual_rule_condition(TLM1_INTER_RULE& rule)
{
    uint32_t listed = 0;
    for (uint32_t i = 1; i <= configurations.nb_cur(); ++i) {
        const TLM0_CONFIGURATION& configuration = *configurations.element(i);
        if (!configuration.has_manual_rule(rule.name_id()))
            continue;
        // The access is made by name alone, with no object resolved yet.
        const TLM1_EXPRESSION flag = expressions.make_access(&unresolved_name_access, configuration.name, 0);
        // Index 0 means nothing is listed yet, so the first flag stands alone; later ones nest to
        // the left, as in ((A or B) or C).
        listed = listed == 0
                     ? flag.index()
                     : expressions.make_binary(&qop_boolean_or, expressions.node(listed), flag).index();
    }
    // A rule that no configuration lists keeps the condition false.
    uint32_t condition = expressions.false_node().index();
    if (listed != 0) {
        const TLM1_EXPRESSION own = expressions.make_access(&unresolved_name_access, rule.name_id(), 0);
        condition = expressions.make_binary(&qop_boolean_and, own, expressions.node(listed)).index();
    }
    return rule.set_condition(condition, names);
}
