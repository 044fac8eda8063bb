// The verification of OD algorithms and of the construction rules that types
// carry for them.
//
// An algorithm is checked against the types of the knowledge base: its name,
// its built types and loop algorithm, and for the block-building form the
// shape of the interfaces that join blocks, components and naming objects.
// A type's rules for an algorithm are checked in the type's control, with
// the algorithm as the environment's current one: each equation against the
// algorithm's equation systems, each rule with the names its given part
// binds kept local to it.  An equation or rule whose precompilation
// condition resolves to false is left out of the check.
#include "level1/check/algorithm_verify.h"

#include "level1/check/item_verify_messages.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/algorithm_messages.h"
#include "level1/kb/graphic_xml.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/variable_messages.h"
#include "level1/text/display_text.h"
#include "operators/verification_messages.h"
#include "support/messages/message_names.h"
#include "utils/htable.h"

namespace {

uint32_t report(MESSAGE_NAME key) { return main_catalogue.report(MESSAGE_KEY(key)); }
uint32_t report(MESSAGE_NAME key, const char* text) { return main_catalogue.report(MESSAGE_KEY(key), text); }

// The block-building form's checks of one algorithm, on its block type.
class BLOCK_CHECK {
public:
    BLOCK_CHECK(ALGORITHME_OD& algorithm, const TLM1_TYPE& block, const TLM1_TYPE_TAB& types,
                const SYMBOL_TAB& names)
        : algorithm_(algorithm), block_(block), types_(types), names_(names)
    {
    }

    uint32_t run()
    {
        const TLM1_INTERFACE* component = block_interfaces();
        if (algorithm_.component_type == 0 && component != nullptr)
            algorithm_.component_type = component->kind;
        if (algorithm_.component_type != 0 && component != nullptr)
            component_interfaces(*component);
        naming();
        return errors_;
    }

private:
    // The interfaces of the block type; the component interface, null when absent.
    const TLM1_INTERFACE* block_interfaces()
    {
        const TLM1_INTERFACE* component = block_.interfaces.find(algorithm_.block_component_interface);
        if (component == nullptr)
            errors_ += report(msg::VER_bo_int_comp_not_exist);
        else if (component->cardinality_min != TLM1_INTERFACE::NOT_GIVEN &&
                 (component->cardinality_max != TLM1_INTERFACE::INFINITE || component->cardinality_min > 1))
            errors_ += report(msg::VER_bo_int_comp_cardinal_error);
        link_interface(algorithm_.block_downstream_interface, msg::VER_bo_int_down_not_exist,
                       msg::VER_bo_int_down_kind_error, msg::VER_bo_int_down_cardinal_error);
        link_interface(algorithm_.block_upstream_interface, msg::VER_bo_int_up_not_exist,
                       msg::VER_bo_int_up_kind_error, msg::VER_bo_int_up_cardinal_error);
        return component;
    }

    // An interface between blocks: of the block type, with no lower bound.
    void link_interface(uint32_t name, MESSAGE_NAME absent_key, MESSAGE_NAME kind_key,
                        MESSAGE_NAME cardinal_key)
    {
        if (name == 0)
            return;
        const TLM1_INTERFACE* link = block_.interfaces.find(name);
        if (link == nullptr) {
            errors_ += report(absent_key);
            return;
        }
        if (link->kind != block_.name)
            errors_ += report(kind_key);
        if (link->cardinality_min != TLM1_INTERFACE::NOT_GIVEN)
            errors_ += report(cardinal_key);
    }

    // The component type of the algorithm, null (reported once) when the
    // knowledge base has no type of that name.
    const TLM1_TYPE* component_type()
    {
        const TLM1_TYPE* type = types_.find(algorithm_.component_type);
        if (type == nullptr && !component_type_reported_) {
            errors_ += report(msg::VER_type_not_defined, names_.text(algorithm_.component_type));
            component_type_reported_ = true;
        }
        return type;
    }

    void component_interfaces(const TLM1_INTERFACE& component)
    {
        const TLM1_TYPE* type = component_type();
        if (type == nullptr)
            return;
        if (!type->is_a(component.kind))
            errors_ += report(msg::VER_bo_int_comp_type_error);
        chain_interface(*type, algorithm_.component_downstream_interface, msg::VER_comp_int_down_type_error,
                        msg::VER_comp_int_down_subtype_error);
        chain_interface(*type, algorithm_.component_upstream_interface, msg::VER_comp_int_up_type_error,
                        msg::VER_comp_int_up_subtype_error);
        if (algorithm_.component_block_interface == 0)
            return;
        const TLM1_INTERFACE* holder = type->interfaces.find(algorithm_.component_block_interface);
        if (holder == nullptr) {
            errors_ += report(msg::VER_comp_int_bo_definition_error);
            return;
        }
        if (!block_.is_a(holder->kind))
            errors_ += report(msg::VER_comp_int_bo_type_error);
        if (holder->cardinality_min > 0 ||
            (holder->cardinality_max < 1 && holder->cardinality_max != TLM1_INTERFACE::INFINITE))
            errors_ += report(msg::VER_comp_int_bo_cardinal_error);
    }

    // An interface between components: of the component type or one of its descendants.
    void chain_interface(const TLM1_TYPE& type, uint32_t name, MESSAGE_NAME absent_key, MESSAGE_NAME kind_key)
    {
        const TLM1_INTERFACE* link = type.interfaces.find(name);
        if (link == nullptr)
            errors_ += report(absent_key);
        else if (link->kind != type.name && !type.descendants.find(link->kind))
            errors_ += report(kind_key);
    }

    void naming()
    {
        if (algorithm_.naming_type == 0)
            return;
        const TLM1_TYPE* type = types_.find(algorithm_.naming_type);
        if (type == nullptr) {
            errors_ += report(msg::VER_naming_type_error);
            return;
        }
        const TLM1_INTERFACE* naming = nullptr;
        if (algorithm_.naming_interface != 0) {
            naming = type->interfaces.find(algorithm_.naming_interface);
            if (naming == nullptr) {
                errors_ += report(msg::VER_naming_int_error);
                return;
            }
        } else if (type->interfaces.nb_cur() - type->interfaces.nb_released() == 1) {
            HTABLE_ITERATOR<TLM1_INTERFACE> it(&type->interfaces);
            it.next();
            naming = it.current();
            algorithm_.naming_interface = naming->name;
        } else {
            errors_ += report(msg::VER_explicit_naming_int_error);
            return;
        }
        if (naming->cardinality_min == 1 && naming->cardinality_max == 1) {
            if (algorithm_.component_type == 0)
                return; // no component to name: its absence is reported with the block's interfaces
            const TLM1_TYPE* component = component_type();
            if (component != nullptr && !component->is_a(naming->kind))
                errors_ += report(msg::VER_naming_type_comp_error);
        } else {
            errors_ += report(msg::VER_naming_cardinal_error);
        }
    }

    ALGORITHME_OD& algorithm_;
    const TLM1_TYPE& block_;
    const TLM1_TYPE_TAB& types_;
    const SYMBOL_TAB& names_;
    uint32_t errors_ = 0;
    bool component_type_reported_ = false;
};

// Whether the algorithm names any part of the block-building form.
bool names_blocks(const ALGORITHME_OD& a)
{
    return a.block_component_interface != 0 || a.block_downstream_interface != 0 ||
           a.block_upstream_interface != 0 || a.component_block_interface != 0 ||
           a.component_downstream_interface != 0 || a.component_upstream_interface != 0 ||
           a.naming_interface != 0 || a.component_type != 0 || a.naming_type != 0;
}

// The precompilation condition of an equation or a rule, verified in a copy
// of the environment and resolved with constant folding.  True when the item
// is to be checked; otherwise `errors` holds the count to return (0 for a
// false condition).
bool precompilation_holds(TLM1_VERIF_ENVIRONNEMENT& env, DEFERRED_EXPRESSION& condition, const char* owner,
                          const FILE_READ_ELT& position, uint32_t& errors)
{
    errors = 0;
    if (condition.read == 0)
        return true;
    TLM1_VERIF_ENVIRONNEMENT copy(env);
    errors = verify_deferred(copy, condition, owner, position, msg::TLM1_if_cpp_keyword, DOMAIN_BOOLEAN, 1);
    if (errors == 0) {
        TLM0_INST_ENVIRONNEMENT resolution(copy, true);
        errors = resolve_deferred_expression(condition, resolution);
    }
    return errors == 0 && condition.resolved != env.expression_table->false_node().index();
}

} // namespace

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, ALGORITHME_OD& algorithm)
{
    const SYMBOL_TAB& names = *env.name_table;
    const TLM1_TYPE_TAB& types = *env.type_table;
    const GR_CONTEXT context(algorithm, names, msg::VER_in_verify_OD_algorithme, names.text(algorithm.name));
    uint32_t errors = 0;
    if (algorithm.name == 0)
        errors += report(msg::VER_no_algo_name_defined);
    algorithm.built_objects.clear();
    const TLM1_TYPE* block = nullptr;
    if (algorithm.name != 0) {
        for (uint32_t i = algorithm.built_types.nb_cur(); i >= 1; --i) {
            const TLM1_TYPE* type = types.find(*algorithm.built_types.element(i));
            if (type == nullptr)
                errors +=
                    report(msg::VER_Built_Type_not_exist, names.text(*algorithm.built_types.element(i)));
            else if (i == 1)
                block = type;
        }
        if (errors == 0 && names_blocks(algorithm)) {
            if (block == nullptr)
                errors += report(msg::VER_no_built_type);
        } else {
            block = nullptr;
        }
        if (algorithm.loop != 0 && env.find_algorithm(algorithm.loop) == nullptr)
            errors += report(msg::VER_loop_algo_not_defined, names.text(algorithm.loop));
    }
    if (errors != 0 || block == nullptr)
        return errors;
    return BLOCK_CHECK(algorithm, *block, types, names).run();
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, OD_TYPE_RULES& od_rules)
{
    const SYMBOL_TAB& names = *env.name_table;
    const GR_CONTEXT context(od_rules, names, msg::VER_in_verify_OD_algorithme, names.text(od_rules.name));
    const SCOPED_VALUE<ALGORITHME_OD*> algorithm(env.current_algorithm, nullptr);
    if (od_rules.name != 0 && env.find_algorithm(od_rules.name) == nullptr) {
        od_rules.error_count += report(msg::VER_algo_not_defined, names.text(od_rules.name));
    } else {
        env.set_current_algorithm(od_rules.name);
        if (env.current_type != nullptr)
            od_rules.error_count +=
                env.check_algorithm_type(msg::VER_rules_in_built_type, env.current_type->name, false);
    }
    for (uint32_t i = 1; i <= od_rules.equations.nb_cur(); ++i)
        od_rules.error_count += verify(env, *od_rules.equations.element(i));
    const struct {
        BLOCTAB<OD_RULE>& rules;
        MESSAGE_NAME key;
    } lists[] = {{od_rules.start_rules, msg::TLM1_start_keyword},
                 {od_rules.input_rules, msg::TLM1_input_keyword},
                 {od_rules.output_rules, msg::TLM1_output_keyword}};
    for (const auto& list : lists) {
        const char* word = display_word(list.key);
        for (uint32_t i = 1; i <= list.rules.nb_cur(); ++i)
            od_rules.error_count += verify(env, *list.rules.element(i), word);
    }
    return od_rules.error_count;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, OD_EQUATION& e)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* equation = names.text(e.name);
    const GR_CONTEXT context(e, names, msg::VER_in_verify_equation, equation);
    uint32_t errors = 0;
    if (!precompilation_holds(env, e.precompilation_condition, equation, e, errors))
        return errors;
    if (e.system == 0) {
        errors += report(msg::VER_no_equation_system_defined, equation);
    } else if (env.current_algorithm == nullptr ||
               env.current_algorithm->find_equation_system(e.system) == nullptr) {
        // Without a current algorithm (the record names none that exists) no system is defined.
        const char* algorithm =
            env.current_algorithm != nullptr ? names.text(env.current_algorithm->name) : "";
        errors += main_catalogue.report(msg::VER_algo_system_not_defined, names.text(e.system), algorithm);
    }
    if (e.condition.read != 0)
        errors +=
            verify_deferred(env, e.condition, equation, e, msg::INST_op_name_condition, DOMAIN_BOOLEAN, 0);
    if (e.formula.read != 0) {
        const uint32_t formula_errors =
            verify_deferred(env, e.formula, equation, e, msg::INST_op_name_formula, DOMAIN_BOOLEAN, 1);
        errors += formula_errors;
        if (formula_errors == 0 && env.has_unknown == 0)
            main_catalogue.report(msg::VER_no_unknown_in_equation, equation);
    }
    return errors;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, OD_RULE& r, const char* list_word)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* rule = names.text(r.name);
    const GR_CONTEXT context(r, names, msg::VER_in_verify_algo_rule, list_word);
    uint32_t errors = 0;
    if (!precompilation_holds(env, r.precompilation_condition, rule, r, errors))
        return errors;
    const TLM1_ENVIRONMENT_GUARD restore(env); // the names bound by the given part end with the rule
    env.next_level();
    if (r.given.read != 0) {
        r.given.verified = r.given.read;
        errors += env.verify_binding_part(rule, r, r.given.verified, msg::INST_op_name_given, 1);
    }
    if (r.condition.read != 0)
        errors += verify_deferred(env, r.condition, rule, r, msg::INST_op_name_condition, DOMAIN_BOOLEAN, 1);
    if (r.then_part.read != 0)
        errors += verify_deferred(env, r.then_part, rule, r, msg::INST_op_name_then, 0, 1);
    if (r.else_part.read != 0)
        errors += verify_deferred(env, r.else_part, rule, r, msg::INST_op_name_else, 0, 1);
    return errors;
}
