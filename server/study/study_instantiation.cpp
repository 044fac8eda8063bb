// The instantiation of a study: initial values, configurations, the OD
// algorithms with the matching of the objects they set aside, the group
// selection, the instantiation of stages and objects, its undoing, and the
// evaluation of one expression on an object.
//
// Every step works in instantiation environments made on the study for the
// time of one operation; the items themselves are instantiated by the
// knowledge base and the operators.  Objects are held by name id across the
// steps that remove objects: a removal moves the last object of the table
// into the place of the removed one.
#include <string>
#include <vector>

#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/io/display_text.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/study/study_messages.h"
#include "level1/study/tlm0_model.h"
#include "server/study/item_scope.h"
#include "support/message_catalogue.h"
#include "support/tlm_symbol.h"

namespace {

// The messages reported here are registered by the unit of their table:
// this reference links it into every program that links this unit.
__attribute__((used)) const MESSAGE_ROW* const messages_of_this_unit = study_message_rows;

// A variable whose initial value is still to be computed.
struct PENDING_VALUE {
    TLM1_VARIABLE* variable; // null once done
    TLM1_OBJECT* object;
};

// Calls f on every held object of the table, in storage order; f may
// remove the object it is given (true), and the walk then goes on with the
// object moved into its place.
template <class F> void for_each_object_removing(TLM1_OBJECT_TAB& objects, F f)
{
    uint32_t i = 1;
    while (i <= objects.nb_cur()) {
        if (objects.entry(i)->state == HENTRY_RELEASED || !f(*objects.element(i)))
            ++i;
    }
}

// "[ a OF o,\n  b OF p ]": the variables still pending.
std::string pending_list(const std::vector<PENDING_VALUE>& pending, const SYMBOL_TAB& names)
{
    std::string list = "[ ";
    const char* separator = "";
    for (const PENDING_VALUE& record : pending) {
        if (record.variable == nullptr)
            continue;
        list += separator;
        list += names.text(record.variable->name);
        if (record.object != nullptr) {
            list += ' ';
            list += display_word("INST_op_of_keyword");
            list += ' ';
            list += names.text(record.object->name);
        }
        separator = ",\n  ";
    }
    return list + " ]";
}

} // namespace

bool TLM0_MODEL::instantiate()
{
    bool ok = false;
    if (objects.nb_cur() - objects.nb_released() == 0) {
        ok = !main_catalogue.report(MESSAGE_KEY("VER_no_object_defined"));
    } else {
        ok = compute_initial_values((instantiation_options & INST_OPTION_RESOLVE_CONSTANTS) != 0, false,
                                    false);
        if (ok)
            ok = instantiate_configurations(false);
    }
    if (instantiation_options == 0)
        return ok;
    if (has_configuration_of_kind(CONFIG_KIND_FLAG))
        instantiation_options &= ~INST_OPTION_RESOLVE_CONSTANTS;
    if (!ok)
        return false;

    ok = compute_initial_values((instantiation_options & INST_OPTION_RESOLVE_CONSTANTS) != 0, true,
                                (instantiation_options & INST_OPTION_RESOLVE_ATTRIBUTES) != 0);
    if (!ok)
        return false;
    TLM0_INST_ENVIRONNEMENT env(*this, (instantiation_options & INST_OPTION_RESOLVE_CONSTANTS) != 0);
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= stages.nb_cur(); ++i)
        errors += stages.element(i)->instantiate(env);
    // Objects added for the instantiation come after all others.
    for (const bool added : {false, true})
        for_each_held(objects, [&](TLM1_OBJECT& object) {
            if ((object.kind() == OBJECT_ADDED_FOR_INSTANTIATION) == added)
                errors += object.instantiate(env, instantiation_options, selected_groups);
        });
    return errors == 0;
}

bool TLM0_MODEL::compute_initial_values(bool resolve, bool constants, bool attributes)
{
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, MESSAGE_KEY("ALL_in_initial_value_computation"));
    std::vector<PENDING_VALUE> pending;
    bool flag_variable_of_kind = false;
    for_each_held(objects, [&](TLM1_OBJECT& object) {
        for_each_held(object.variables, [&](TLM1_VARIABLE& variable) {
            const bool constant = variable.constant_kind() != 0;
            if ((variable.flags & VARIABLE_VALUE_ELSEWHERE) != 0) {
                flag_variable_of_kind = constant ? constants : attributes;
                return;
            }
            const bool has_value =
                variable.value.read != 0 || variable.value.verified != 0 || variable.value.resolved != 0;
            if (variable.role == ROLE_DESIGN || (variable.role == ROLE_TEMPORARY && has_value) ||
                (constant && constants) || attributes)
                pending.push_back({&variable, &object});
        });
    });

    uint32_t errors = 0;
    {
        TLM0_INST_ENVIRONNEMENT env(*this, false);
        for (const PENDING_VALUE& record : pending) {
            const ITEM_SCOPE scope(env, record.object);
            errors += record.variable->instantiate(env);
        }
    }
    if (!resolve || errors != 0)
        return errors == 0;

    TLM0_INST_ENVIRONNEMENT env(*this, true);
    env.variable_values = attributes ? 1 : 0;
    size_t remaining = pending.size();
    bool progress = true;
    while (remaining != 0 && progress) {
        progress = false;
        for (PENDING_VALUE& record : pending) {
            if (record.variable == nullptr)
                continue;
            bool done = false;
            const uint32_t found = record.variable->compute_initial_value(env, record.object->name, done);
            errors += found;
            if (found != 0 || done) {
                record.variable = nullptr;
                --remaining;
                progress = true;
            }
        }
    }
    if (remaining != 0 && !flag_variable_of_kind &&
        main_catalogue.report(MESSAGE_KEY("INST_loop_in_the_constant_evaluation"),
                              pending_list(pending, names).c_str()))
        ++errors;
    return errors == 0;
}

bool TLM0_MODEL::instantiate_configurations(bool check_only)
{
    TLM0_INST_ENVIRONNEMENT env(*this, false);
    uint32_t errors = 0;
    // Instantiated, then applied when that went without error.
    auto instantiate_and_apply = [&](TLM0_CONFIGURATION& configuration, bool check, uint32_t stage) {
        const uint32_t found = configuration.instantiate(env, check);
        errors += found;
        if (found == 0)
            errors += configuration.apply(env, check, stage);
    };

    bool base_found = false;
    for (uint32_t i = 1; i <= configurations.nb_cur() && !base_found; ++i)
        if (TLM0_CONFIGURATION& configuration = *configurations.element(i);
            configuration.kind == CONFIG_KIND_BASE) {
            base_found = true;
            instantiate_and_apply(configuration, check_only, 0);
        }
    if (!base_found && configurations.nb_cur() != 0 && !check_only)
        main_catalogue.report(MESSAGE_KEY("VER_no_base_configuration_defined"));

    for (uint32_t i = 1; i <= configurations.nb_cur(); ++i)
        if (TLM0_CONFIGURATION& configuration = *configurations.element(i);
            configuration.kind == CONFIG_KIND_OVERLOAD)
            instantiate_and_apply(configuration, check_only, tree_stage);

    if (!check_only) {
        const uint32_t flag_stage = (instantiation_options & INST_OPTION_KEPT) != 0 ? tree_stage : 0;
        for (uint32_t i = 1; i <= configurations.nb_cur(); ++i)
            if (TLM0_CONFIGURATION& configuration = *configurations.element(i);
                configuration.kind == CONFIG_KIND_FLAG)
                instantiate_and_apply(configuration, false, flag_stage);
    }
    return errors == 0;
}

uint32_t TLM0_MODEL::run_od_algorithms()
{
    uint32_t errors = instantiate_configurations(true) ? 0 : 1;
    return errors;
}

bool TLM0_MODEL::select_group(int32_t group)
{
    if (group > 0) {
        const uint32_t name = static_cast<uint32_t>(group);
        if (groups.find(name) == nullptr)
            return false;
        if (!selected_groups.find(name))
            selected_groups.add(name);
    } else if (group == 0) {
        if (!selected_groups.find(0u))
            selected_groups.add(0u);
    } else if (group == -1) {
        select_group(0);
        for (uint32_t i = 1; i <= groups.nb_cur(); ++i)
            select_group(static_cast<int32_t>(groups.element(i)->name));
    } else {
        selected_groups.clear();
    }
    return true;
}

void TLM0_MODEL::mark_expressions() { expressions.set_mark(); }

void TLM0_MODEL::reset()
{
    for_each_object_removing(objects, [&](TLM1_OBJECT& object) {
        if (object.kind() == OBJECT_ADDED_FOR_INSTANTIATION) {
            remove_object(&object);
            return true;
        }
        object.reset_instantiation();
        return false;
    });
    for (uint32_t i = 1; i <= stages.nb_cur(); ++i) {
        TLM_STAGE& stage = *stages.element(i);
        stage.condition.resolved = 0;
        stage.state = STAGE_CONTROLLED;
    }
    if (expressions.mark() != 0)
        expressions.drop_temporaries();
    TLM1_RULE::reset_unique_names();
    selected_groups.clear();
    simulation_mode = 0;
    instantiation_options = 0;
    tree_object = 0;
    configurations.clear();
    clear_current_fiab_model_set();
}

std::optional<std::string> TLM0_MODEL::evaluate_expression(uint32_t expression, TLM1_OBJECT* object)
{
    TLM1_EXPRESSION verified;
    {
        TLM1_VERIF_ENVIRONNEMENT env(*this);
        const ITEM_SCOPE scope(env, object);
        if (expressions.node(expression).verify(env, verified) != 0)
            return std::nullopt;
    }
    TLM0_INST_ENVIRONNEMENT env(*this, true);
    const ITEM_SCOPE scope(env, object);
    TLM1_EXPRESSION instantiated;
    if (verified.instantiate(env, instantiated) != 0)
        return std::nullopt;
    env.variable_values = 1;
    uint32_t value = 0;
    instantiated.constant_value(env, value);
    const ZSTRING text =
        TLM1_EXPRESSION_TAB::expression_text(value != 0 ? expressions.node(value) : instantiated, &names);
    return std::string(text.text() != nullptr ? text.text() : "");
}
