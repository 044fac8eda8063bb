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

#include "level1/algo/od_execution.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/object_instantiation.h"
#include "level1/inst/stage_instantiation.h"
#include "level1/inst/variable_instantiation.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/od_names.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/study/item_scope.h"
#include "level1/study/study_messages.h"
#include "level1/study/tlm0_model.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Loop-backs that one run of the algorithms may take.
constexpr uint32_t MAX_LOOP_BACKS = 30;

// A variable whose initial value is still to be computed.
struct PENDING_VALUE {
    TLM1_VARIABLE* variable; // null once done
    // Owner of the variable; it gives the scope in which the value is computed and the name shown
    // in the loop message.
    TLM1_OBJECT* object;
};

// Calls f on every held object of the table, in storage order; f may
// remove the object it is given (true), and the walk then goes on with the
// object moved into its place.
template <class F> void for_each_object_removing(TLM1_OBJECT_TAB& objects, F f)
{
    // Entries count from 1. The index stays put after a removal: with 5 objects, removing number 2
    // brings number 5 into place 2, which is then visited before the walk goes on to 3. nb_cur is
    // read again at each turn because f can shrink the table.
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
    // Empty until a first variable has been written, so skipped records leave no stray comma.
    const char* separator = "";
    for (const PENDING_VALUE& record : pending) {
        if (record.variable == nullptr)
            continue;
        list += separator;
        list += names.text(record.variable->name);
        if (record.object != nullptr) {
            list += ' ';
            list += display_word(msg::INST_op_of_keyword);
            list += ' ';
            list += names.text(record.object->name);
        }
        separator = ",\n  ";
    }
    return list + " ]";
}

} // namespace

// Works in two rounds. The first computes the values that configurations may depend on and applies
// the configurations; with no option set it ends there. The second computes the values again, now
// with constants and, on option, attributes, before instantiating stages and objects. Returns true
// when no error was counted.
bool TLM0_MODEL::instantiate()
{
    bool ok = false;
    if (objects.nb_cur() - objects.nb_released() == 0) {
        // The answer of report says whether the message counts as an error, so an empty study
        // fails only when it does.
        ok = !main_catalogue.report(msg::VER_no_object_defined);
    } else {
        ok = compute_initial_values((instantiation_options & INST_OPTION_RESOLVE_CONSTANTS) != 0, false,
                                    false);
        if (ok)
            ok = instantiate_configurations(false);
    }
    if (instantiation_options == 0)
        return ok;
    // With a flag configuration present, constants are no longer resolved from here on. The option
    // stays cleared in the study until reset, and the second round still runs even if it was the
    // only one set.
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
    // Errors are added up rather than stopping at the first, so one run reports on the stages and
    // the objects together. The leading :: reaches the free functions, which the member of the
    // same name would otherwise hide.
    for (uint32_t i = 1; i <= stages.nb_cur(); ++i)
        errors += ::instantiate(env, *stages.element(i));
    // Objects added for the instantiation come after all others.
    for_each_object_added_last([&](TLM1_OBJECT& object) {
        errors += ::instantiate(env, object, instantiation_options, selected_groups);
    });
    return errors == 0;
}

// Collects the variables to compute, instantiates their expressions, then, if resolve is set,
// evaluates them in repeated passes. The list holds raw pointers into the object tables, so no
// object may be removed or moved before the return.
bool TLM0_MODEL::compute_initial_values(bool resolve, bool constants, bool attributes)
{
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, msg::ALL_in_initial_value_computation);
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
            // Design variables are taken in both rounds and temporaries only if they already have
            // a value. Other constants wait for constants to be set, while attributes takes in
            // whatever is left.
            if (variable.role == ROLE_DESIGN || (variable.role == ROLE_TEMPORARY && has_value) ||
                (constant && constants) || attributes)
                pending.push_back({&variable, &object});
        });
    });

    uint32_t errors = 0;
    {
        // The block closes this environment, made without resolving, before the resolving one
        // below is opened.
        TLM0_INST_ENVIRONNEMENT env(*this, false);
        for (const PENDING_VALUE& record : pending) {
            const ITEM_SCOPE scope(env, record.object);
            errors += ::instantiate(env, *record.variable);
        }
    }
    // Evaluation is not tried on expressions that failed to instantiate.
    if (!resolve || errors != 0)
        return errors == 0;

    TLM0_INST_ENVIRONNEMENT env(*this, true);
    env.variable_values = attributes ? 1 : 0;
    size_t remaining = pending.size();
    bool progress = true;
    // Variables may depend on one another in an order the table does not follow. If a needs b and
    // stands before it, one pass can settle b and the next a. A pass that settles nothing ends the
    // loop, so n variables take at most n passes.
    while (remaining != 0 && progress) {
        progress = false;
        for (PENDING_VALUE& record : pending) {
            if (record.variable == nullptr)
                continue;
            bool done = false;
            const uint32_t found = ::compute_initial_value(env, *record.variable, record.object->name, done);
            errors += found;
            // A variable in error leaves the list as well; otherwise each pass would report it
            // again and it would end up in the loop message.
            if (found != 0 || done) {
                record.variable = nullptr;
                --remaining;
                progress = true;
            }
        }
    }
    if (remaining != 0 && !flag_variable_of_kind &&
        main_catalogue.report(msg::INST_loop_in_the_constant_evaluation,
                              pending_list(pending, names).c_str()))
        ++errors;
    return errors == 0;
}

// Runs the base configuration, then the overloads, then the flags. With check_only the flags are
// left out and a missing base is not reported.
bool TLM0_MODEL::instantiate_configurations(bool check_only)
{
    TLM0_INST_ENVIRONNEMENT env(*this, false);
    uint32_t errors = 0;
    // Instantiated, then applied when that went without error.
    auto instantiate_and_apply = [&](TLM0_CONFIGURATION& configuration, bool check, uint32_t stage) {
        const uint32_t found = configuration.instantiate(env, check);
        errors += found;
        // A configuration that failed to instantiate is not applied, but the ones after it are
        // still tried.
        if (found == 0)
            errors += configuration.apply(env, check, stage);
    };

    bool base_found = false;
    // Only the first base configuration in the table is used; the search stops there.
    for (uint32_t i = 1; i <= configurations.nb_cur() && !base_found; ++i)
        if (TLM0_CONFIGURATION& configuration = *configurations.element(i);
            configuration.kind == CONFIG_KIND_BASE) {
            base_found = true;
            instantiate_and_apply(configuration, check_only, 0);
        }
    // A notice only: the answer of report is not added to the errors.
    if (!base_found && configurations.nb_cur() != 0 && !check_only)
        main_catalogue.report(msg::VER_no_base_configuration_defined);

    for (uint32_t i = 1; i <= configurations.nb_cur(); ++i)
        if (TLM0_CONFIGURATION& configuration = *configurations.element(i);
            configuration.kind == CONFIG_KIND_OVERLOAD)
            instantiate_and_apply(configuration, check_only, tree_stage);

    if (!check_only) {
        // Overloads are applied at tree_stage, flags only when the instantiation is to be kept;
        // otherwise flags go to stage 0, like the base.
        const uint32_t flag_stage = (instantiation_options & INST_OPTION_KEPT) != 0 ? tree_stage : 0;
        for (uint32_t i = 1; i <= configurations.nb_cur(); ++i)
            if (TLM0_CONFIGURATION& configuration = *configurations.element(i);
                configuration.kind == CONFIG_KIND_FLAG)
                instantiate_and_apply(configuration, false, flag_stage);
    }
    return errors == 0;
}

// Returns the number of errors. Runs the algorithms in table order, with jumps back, and lets
// objects of the last run that are built again keep their names.
uint32_t TLM0_MODEL::run_od_algorithms()
{
    TLM0_INST_ENVIRONNEMENT env(*this, true);
    // A failure here keeps the algorithm loop from starting, yet the preparation below still runs
    // and the last step restores the kind of the objects set aside.
    uint32_t errors = instantiate_configurations(true) ? 0 : 1;
    if (algorithms.nb_cur() - algorithms.nb_released() == 0)
        return errors;

    for_each_held(objects, [](TLM1_OBJECT& object) {
        for_each_held(object.interfaces, [](TLM0_INTERFACE& content) {
            content.set_modified(0);
            if ((content.role & ROLE_TEMPORARY) != 0)
                content.assign_elements(nullptr);
        });
    });
    // Deduced objects of the last run go; the others are set aside, to be
    // matched against what the algorithms build again.
    std::vector<uint32_t> set_aside;
    for_each_object_removing(objects, [&](TLM1_OBJECT& object) {
        if (object.kind() != OBJECT_OF_ALGORITHM && object.kind() != OBJECT_MATCHED)
            return false;
        if (has_algorithm_prefix(names, object.name)) {
            remove_object(&object);
            return true;
        }
        set_aside.push_back(object.name);
        // A provisional kind: by the end of the run the object is matched, given back its
        // algorithm kind, or removed.
        object.set_kind(OBJECT_ADDED_FOR_INSTANTIATION);
        return false;
    });
    reset_od_object_counter();

    // The next held algorithm from entry i on, 0 when none is left.
    auto held_from = [&](uint32_t i) {
        while (i <= algorithms.nb_cur() && algorithms.entry(i)->state == HENTRY_RELEASED)
            ++i;
        return i <= algorithms.nb_cur() ? i : 0u;
    };
    uint32_t loop_backs = 0;
    std::vector<uint32_t> removal;
    for (uint32_t i = held_from(1); i != 0 && errors == 0;) {
        ALGORITHME_OD& algorithm = *algorithms.element(i);
        // Done again before each algorithm, since the one before may have built objects whose
        // values are not computed yet.
        if (!compute_initial_values(true, false, false))
            ++errors;
        if (errors == 0) {
            env.error_stopped = false;
            const int32_t result = ::execute(env, algorithm);
            // A positive result is an error count and a negative one counts as a single error: 3
            // gives 3, -1 gives 1. Assigning loses nothing, as errors is 0 here.
            errors = result > 0 ? static_cast<uint32_t>(result) : result < 0 ? 1 : 0;
            // An error stop has said why; the answer also says that it ended
            // the treatment.
            if (env.error_stopped)
                main_catalogue.report(msg::OD_algo_stopped_treatment, names.text(algorithm.name));
        }

        // An object set aside takes over the first built object with the same reference
        // interfaces. If K matches B2, K receives the interfaces of B2, references to B2 are
        // turned to K, and B2 is listed for removal. Both names are then zeroed, so that B2 cannot
        // match twice and K is left alone by later algorithms and by the final clean-up.
        for (uint32_t& kept : set_aside) {
            TLM1_OBJECT* old_object = kept != 0 ? objects.find(kept) : nullptr;
            for (uint32_t b = 1; old_object != nullptr && b <= algorithm.built_objects.nb_cur(); ++b) {
                uint32_t& built = *algorithm.built_objects.element(b);
                const TLM1_OBJECT* new_object = built != 0 ? objects.find(built) : nullptr;
                if (new_object == nullptr || !old_object->same_interfaces(*new_object, ROLE_REFERENCE))
                    continue;
                old_object->assign_interfaces_from(*new_object);
                objects.replace_object_references(built, kept);
                old_object->set_kind(OBJECT_MATCHED);
                removal.push_back(built);
                built = 0;
                kept = 0;
                old_object = nullptr;
            }
        }
        // Put off until the matching is over, because a removal moves objects while old_object and
        // new_object point into the table.
        for (const uint32_t name : removal)
            objects.remove(objects.find(name));

        uint32_t next = held_from(i + 1);
        const bool last = next == 0;
        // Matched objects still count as built here, since their entries were zeroed and not taken
        // out.
        if (algorithm.loop != 0 && algorithm.built_objects.nb_cur() != 0) {
            // The counter covers the whole run, not one algorithm: 30 loop-backs are allowed and
            // the 31st is reported instead of taken. If that report does not count as an error,
            // the run goes on with the following algorithm.
            if (loop_backs < MAX_LOOP_BACKS) {
                const ALGORITHME_OD probe(FILE_READ_ELT(), algorithm.loop);
                // The target is looked up by name; when it is not found, next keeps the following
                // algorithm.
                if (const uint32_t target = algorithms.find_index(&probe); target != 0)
                    next = target;
                ++loop_backs;
            } else if (main_catalogue.report(msg::VER_too_many_loops)) {
                ++errors;
            }
        }
        if (errors == 0)
            errors = control_interfaces(nullptr, nullptr, last,
                                        last ? CONTENT_OF_STUDY : CONTENT_OF_RUNNING_STUDY);
        // Emptied so that an algorithm reached again by a loop-back starts with no objects from
        // its earlier pass.
        algorithm.built_objects.clear();
        removal.clear();
        i = next;
    }

    for (const uint32_t kept : set_aside) {
        TLM1_OBJECT* object = kept != 0 ? objects.find(kept) : nullptr;
        if (object == nullptr)
            continue;
        // After an error the unmatched objects are kept and get their algorithm kind back, so the
        // next run can set them aside again. After success nothing has rebuilt them, and they go.
        if (errors != 0)
            object->set_kind(OBJECT_OF_ALGORITHM);
        else
            remove_object(object);
    }
    return errors;
}

// A positive value is the name id of a group, 0 selects the entry 0, -1 selects 0 and the groups
// of the study, and a lower value clears the selection. With groups 12 and 15, -1 on an empty
// selection gives 0, 12, 15. Selections add up without duplicates; false is returned only for an
// unknown name.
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

// Sets the point that reset goes by: without a mark, reset leaves the expressions as they are.
void TLM0_MODEL::mark_expressions() { expressions.set_mark(); }

// Undoes an instantiation: added objects are removed, the remaining ones and the stages are put
// back, and the options and selections are cleared.
void TLM0_MODEL::reset()
{
    for_each_object_removing(objects, [&](TLM1_OBJECT& object) {
        if (object.kind() == OBJECT_ADDED_FOR_INSTANTIATION) {
            remove_object(&object);
            return true;
        }
        ::reset_instantiation(object);
        return false;
    });
    for (uint32_t i = 1; i <= stages.nb_cur(); ++i) {
        TLM_STAGE& stage = *stages.element(i);
        stage.condition.resolved = 0;
        stage.state = STAGE_CONTROLLED;
    }
    // Comes after the stage conditions have lost their resolved ids, which could otherwise name an
    // expression dropped here.
    if (expressions.mark() != 0)
        expressions.drop_temporaries();
    TLM1_RULE::reset_unique_names();
    selected_groups.clear();
    simulation_mode = 0;
    instantiation_options = 0;
    tree_object = 0;
    // The configurations are emptied, not just put back, so a later instantiation needs them added
    // again.
    configurations.clear();
    clear_current_fiab_model_set();
}

// Verifies, instantiates and evaluates the expression in the scope of the object. Gives no value
// when verification or instantiation finds an error.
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
    // A value of 0 means that no constant was found; the text is then that of the instantiated
    // expression.
    const ZSTRING text =
        TLM1_EXPRESSION_TAB::expression_text(value != 0 ? expressions.node(value) : instantiated, &names);
    return std::string(text.text() != nullptr ? text.text() : "");
}
