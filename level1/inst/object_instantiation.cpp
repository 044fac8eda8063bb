// The objects of a study: their instantiation for a treatment (variables,
// then the equations and the rules of the selected groups), the reset
// before the next treatment, and their emission into the level-0 tables in
// two passes, every object declared before any is defined, so that a value
// or a rule may read the attributes of any object.
#include "level1/inst/object_instantiation.h"
#include "level0/engine/tlm_compiled.h"
#include "level1/check/object_control_messages.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/equation_instantiation.h"
#include "level1/inst/inst_members.h"
#include "level1/inst/rule_instantiation.h"
#include "level1/inst/variable_instantiation.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_object.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Bit of the variable flags that keeps the reliability data of a failure
// whose groups are all unselected.
constexpr uint32_t KEEP_UNSELECTED_FIAB_DATA = 4;

// The variables' part of the instantiation: their reliability data kept to
// the selected groups, then every variable but the constants.
uint32_t instantiate_variables(TLM1_OBJECT& object, TLM0_INST_ENVIRONNEMENT& env, uint32_t variable_flags,
                               const TLM_HNAME_TAB& selected)
{
    uint32_t errors = 0;
    for_each_held(object.variables, [&](TLM1_VARIABLE& variable) {
        if (TLM0_FIAB_DATA* data = variable.instantiated_fiab_data()) {
            const bool kept = select_rule_groups(data->groups(), selected);
            // Flags of 1 drop the data of a failure left without a selected group, flags of 5 keep
            // it. This comes before the variable's own instantiation, which then finds only what
            // was kept.
            if (!kept && (variable_flags & KEEP_UNSELECTED_FIAB_DATA) == 0)
                variable.set_instantiated_fiab_data(nullptr);
        }
        if (variable.constant_kind() == 0)
            errors += instantiate(env, variable);
    });
    return errors;
}

// The equations and the rules of the selected groups, into the object's
// instantiated tables.
uint32_t instantiate_parts(TLM1_OBJECT& object, TLM0_INST_ENVIRONNEMENT& env, const TLM_HNAME_TAB& selected)
{
    uint32_t errors = 0;
    // The table is refilled whole from the source equations, with no group test, so what an
    // earlier call left in it is replaced rather than added to.
    object.inst_equations = object.equations;
    for (uint32_t i = 1; i <= object.inst_equations.nb_cur(); ++i)
        errors += instantiate_item(env, [&] { return instantiate(env, *object.inst_equations.element(i)); });

    for_each_held(object.interaction_rules, [&](TLM1_INTER_RULE& rule) {
        // The selection narrows the list it is given, so it works on a local one: the source rule
        // keeps its full groups for the next treatment.
        TLM_NAME_LIST groups = rule.groups();
        if (!select_rule_groups(groups, selected))
            return;
        // One rule can append several copies, one per combination of its GIVEN part. With 3 rules
        // held before and 2 added, elements 4 and 5 receive the selected groups, including copies
        // added before an abandoned access.
        const uint32_t before = object.inst_interaction_rules.nb_cur();
        errors +=
            instantiate_item(env, [&] { return instantiate(env, rule, object.inst_interaction_rules); });
        for (uint32_t i = before + 1; i <= object.inst_interaction_rules.nb_cur(); ++i)
            object.inst_interaction_rules.element(i)->groups() = groups;
    });

    for_each_held(object.occurrence_rules, [&](const TLM1_OCCUR_RULE& rule) {
        TLM_NAME_LIST groups = rule.groups();
        if (!select_rule_groups(groups, selected))
            return;
        // Occurrence rules are resolved in place, so the work is done on a copy. Otherwise the
        // next treatment would start from this one's conditions and actions.
        TLM1_OCCUR_RULE copy = rule;
        errors += instantiate_item(env, [&] { return instantiate(env, copy); });
        // A condition folded to false empties the transitions, and such a rule has nothing to
        // emit. Its errors are already counted above.
        if (copy.transitions().nb_cur() == 0)
            return;
        copy.groups() = groups;
        object.inst_occurrence_rules.add(copy);
    });
    return errors;
}

} // namespace

// The errors add up over the calls made since the last reset, and both the state and the result
// use that total. A variables call with 2 errors followed by a clean call for groups still returns
// 2 and leaves the object in the error state.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_OBJECT& object, uint32_t variable_flags,
                     const TLM_HNAME_TAB& selected)
{
    const SYMBOL_TAB& names = *env.name_table;
    {
        const MESSAGE_CONTEXT_GUARD context(main_catalogue, object.file != 0 ? names.text(object.file) : "",
                                            object.line, msg::INST_in_object_instanciation,
                                            names.text(object.name));
        const TLM1_ENVIRONMENT_GUARD restored(env);
        env.set_current_object(&object);
        env.open_scope(object.type_name, object.name);
        if (variable_flags != 0)
            object.error_count += instantiate_variables(object, env, variable_flags, selected);
        if (selected.nb_cur() != 0)
            object.error_count += instantiate_parts(object, env, selected);
        env.close_scope(object.name);
    }
    // This must follow the block above: until its guard has ended, the binding count may still
    // include the object's own bindings. With 12 value records and 10 bindings, the last 2 records
    // go.
    if (env.values.nb_cur() > env.binding_count())
        env.values.truncate(env.binding_count());
    if (object.error_count != 0)
        object.state = OBJECT_WITH_ERRORS;
    else
        object.state = selected.nb_cur() != 0 ? OBJECT_INSTANTIATED : OBJECT_INSTANTIATED_VARIABLES;
    // Done after the guard, which would otherwise put back the current object it found on entry.
    env.set_current_object(nullptr);
    return object.error_count;
}

void reset_instantiation(TLM1_OBJECT& object)
{
    object.error_count = 0;
    for_each_held(object.variables, [](TLM1_VARIABLE& variable) { reset_instantiation(variable); });
    object.inst_equations.truncate(0);
    object.inst_occurrence_rules.clear();
    object.inst_interaction_rules.clear();
    // Only a state beyond the controlled one is lowered; an object at or below it keeps its state.
    if (object.state > OBJECT_CONTROLLED)
        object.state = OBJECT_CONTROLLED;
}

uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, TLM1_OBJECT& object, bool declaration)
{
    if (env.level0_tables == nullptr)
        return 0;
    TLM_COMPILED_TABLES& tables = *env.level0_tables;
    const uint32_t before = main_catalogue.error_count;
    // Puts the previous level-0 object back on return, whichever branch below changes it. Rule
    // heads read their object's name from it.
    const SCOPED_VALUE<TLM_COMPILED_OBJECT*> level0_object(env.level0_object);
    env.set_current_object(&object);
    if (declaration) {
        TLM_COMPILED_OBJECT record;
        record.name = object.name;
        record.type = object.type_name;
        record.description = object.description;
        tables.objects.push_back(std::move(record));
        // Taken from the table, since the local record has just been moved from.
        env.level0_object = &tables.objects.back();
        for_each_held(object.variables, [&](TLM1_VARIABLE& variable) { emit_level0(env, variable, true); });
    } else if (const uint32_t number = env.level0_object_numbers.find(tables.objects, object.name);
               number == 0) {
        main_catalogue.report(msg::VER_object_not_defined, env.name_table->text(object.name));
    } else {
        // Numbers start at 1, with 0 for an undeclared object, so number 3 is at index 2.
        env.level0_object = &tables.objects[number - 1];
        for_each_held(object.variables, [&](TLM1_VARIABLE& variable) { emit_level0(env, variable, false); });
        for (uint32_t i = 1; i <= object.inst_equations.nb_cur(); ++i)
            emit_level0(env, *object.inst_equations.element(i));
        for_each_held(object.inst_interaction_rules, [&](TLM1_INTER_RULE& rule) { emit_level0(env, rule); });
        for_each_held(object.inst_occurrence_rules, [&](TLM1_OCCUR_RULE& rule) { emit_level0(env, rule); });
    }
    env.set_current_object(nullptr);
    // The results of the emissions above are dropped; the catalogue's count covers them, so 7
    // errors before and 9 now give 2.
    return errors_since(before);
}
