// Execution of OD algorithms on a study: the functions that run
// ALGORITHME_OD, OD_TYPE_RULES and OD_RULE (level1/algo/od_execution.h), and
// execute_algorithm_rules, declared with the records (level1/kb/od_records.h)
// for the actions that run an object's rules.
//
// The rule form walks the object table once, in storage order, and runs for
// each object the construction rules of its type; the actions of those rules
// (operators/op_execution.cpp) create, connect, rename and destroy objects.
// Objects live in the table's blocks, which never move while the table only
// grows, and a destroyed object is only marked until the algorithm ends: so
// the walk and the rules may hold an object by reference throughout.
//
// The block form groups the components into blocks: from each component
// without a block, the chain of its one-to-one neighbours downstream and
// upstream joins a new block; where a chain forks or joins, the blocks on
// both sides are linked.
#include <cstring>
#include <exception>
#include <string>

#include "level1/algo/od_execution.h"
#include "level1/algo/od_messages.h"
#include "level1/check/object_control.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/od_names.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/text/display_text.h"
#include "operators/op_verification.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

uint32_t running_trace_level(const TLM1_ENVIRONNEMENT& env)
{
    return env.current_algorithm != nullptr ? env.current_algorithm->trace_level : 0;
}

// The object at a storage position, null for a released entry or an object
// destroyed meanwhile.
TLM1_OBJECT* live_object(const TLM1_OBJECT_TAB& objects, uint32_t position)
{
    if (objects.entry(position)->state == HENTRY_RELEASED)
        return nullptr;
    TLM1_OBJECT* object = objects.element(position);
    return object->destroyed() ? nullptr : object;
}

// Appends the name to the object's content of that interface, once: a name
// the content holds already stays where it is.
void add_link(TLM1_OBJECT& object, uint32_t interface_name, uint32_t linked_name, const SYMBOL_TAB& names)
{
    if (interface_name == 0)
        return;
    TLM0_INTERFACE* content = object.interfaces.find(interface_name);
    if (content != nullptr && !content->holds(linked_name))
        content->add_object(linked_name, names);
}

// The names in the object's content of that interface; an empty list for a
// content the object lacks.
const TLM_NAME_LIST& linked_names(const TLM1_OBJECT& object, uint32_t interface_name)
{
    static const TLM_NAME_LIST none{1};
    const TLM0_INTERFACE* content = object.interfaces.find(interface_name);
    return content != nullptr ? content->objects() : none;
}

} // namespace

// ---------------------------------------------------------------- the algorithm

int32_t execute(TLM0_INST_ENVIRONNEMENT& env, ALGORITHME_OD& algorithm)
{
    const SYMBOL_TAB& names = *env.name_table;
    TLM1_OBJECT_TAB& objects = *env.object_table;
    env.current_algorithm = &algorithm;
    algorithm.built_objects.clear();
    int32_t result = 0;
    {
        const MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(algorithm.file), algorithm.line,
                                            msg::OD_in_algo_execution, names.text(algorithm.name));
        if (algorithm.trace_level > 0)
            main_catalogue.report_plain(msg::OD_in_algo_execution, names.text(algorithm.name));
        if (algorithm.component_downstream_interface != 0) {
            result = static_cast<int32_t>(build_blocks(env, algorithm));
        } else {
            // The table may grow while it is walked: its count is read again each time.
            for (uint32_t i = 1; i <= objects.nb_cur() && result == 0; ++i) {
                TLM1_OBJECT* object = live_object(objects, i);
                if (object != nullptr && object->kind() <= OBJECT_MATCHED)
                    result = execute_algorithm_rules(*object, env, true);
            }
            objects.remove_destroyed();
            for (uint32_t i = 1; i <= objects.nb_cur(); ++i) {
                TLM1_OBJECT* object = live_object(objects, i);
                if (object != nullptr && object->kind() == OBJECT_CREATED_BY_ACTION) {
                    algorithm.built_objects.add(object->name);
                    object->set_kind(OBJECT_OF_ALGORITHM);
                }
            }
            if (result == -2)
                result = 0;
        }
    }
    env.current_algorithm = nullptr;
    return result;
}

int32_t execute_algorithm_rules(TLM1_OBJECT& object, TLM0_INST_ENVIRONNEMENT& env, bool first)
{
    if (env.current_algorithm == nullptr)
        return 0;
    const TLM1_TYPE* type = env.type_table != nullptr ? env.type_table->find(object.type_name) : nullptr;
    OD_TYPE_RULES* rules =
        type != nullptr ? find_type_rules(type->od_rules, env.current_algorithm->name) : nullptr;
    if (rules == nullptr)
        return 0;
    const SYMBOL_TAB& names = *env.name_table;
    // The scope goes by the level it opens above, so that a rule that renames
    // the object, or one abandoned, still closes it.
    const LEVEL_GUARD scope(env);
    const SCOPED_VALUE<TLM1_OBJECT*> current(env.current_object);
    env.open_scope(object.type_name, object.name);
    env.set_current_object(&object);
    const bool traced = running_trace_level(env) > 1;
    if (traced)
        main_catalogue.report_plain(msg::OD_in_algo_rules_execution, "DEBUT", names.text(object.name));
    const int32_t result = execute(env, *rules, first);
    if (traced)
        main_catalogue.report_plain(msg::OD_in_algo_rules_execution, "FIN", names.text(object.name));
    return result == -1 ? 0 : result;
}

int32_t execute(TLM0_INST_ENVIRONNEMENT& env, OD_TYPE_RULES& rules, bool first)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* object_name = env.current_object != nullptr ? names.text(env.current_object->name) : "";
    int32_t result = 0;
    auto run = [&](const BLOCTAB<OD_RULE>& list, MESSAGE_NAME keyword_key) {
        const char* word = display_word(keyword_key);
        const MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(rules.file), rules.line,
                                            msg::OD_in_algo_rules_execution, word, object_name);
        for (uint32_t i = 1; i <= list.nb_cur() && result == 0; ++i)
            result = execute(env, *list.element(i), word);
    };
    if (first)
        run(rules.start_rules, msg::TLM1_start_keyword);
    else
        run(rules.input_rules, msg::TLM1_input_keyword);
    run(rules.output_rules, msg::TLM1_output_keyword);
    return result;
}

int32_t execute(TLM0_INST_ENVIRONNEMENT& env, OD_RULE& rule, const char* list_word)
{
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    if (rule.precompilation_condition.resolved != 0 &&
        rule.precompilation_condition.resolved == table.false_node().index())
        return 0;
    const SYMBOL_TAB& names = *env.name_table;
    const uint32_t errors_before = main_catalogue.error_count;
    auto reported = [&] { return main_catalogue.error_count != errors_before; };
    const uint32_t depth = main_catalogue.context_depth();
    int32_t result = 0;
    bool abandoned = false;
    {
        const LEVEL_GUARD bindings(env);
        env.next_level();
        // One pass of the body; false when the rule is to stop.
        auto body = [&] {
            bool fired = rule.condition.verified == 0;
            if (!fired) {
                // Reduced and folded, but not evaluated again after an error
                // of its reduction: that would report the same error twice.
                rule.condition.resolved = 0;
                const uint32_t failed = instantiate_deferred(env, rule.condition, names.text(rule.name), rule,
                                                             msg::INST_op_name_condition);
                if (rule.condition.resolved == table.true_node().index()) {
                    fired = true;
                } else if (rule.condition.resolved != table.false_node().index() && failed == 0) {
                    const ZSTRING text =
                        TLM1_EXPRESSION_TAB::expression_text(table.node(rule.condition.resolved), &names);
                    main_catalogue.report(msg::VER_condition_not_evaluable,
                                          text.text() != nullptr ? text.text() : "");
                }
                rule.condition.resolved = 0;
            }
            if (reported())
                return false;
            const uint32_t part = fired ? rule.then_part.verified : rule.else_part.verified;
            if (part != 0) {
                if (running_trace_level(env) > 2)
                    main_catalogue.report_plain(
                        msg::OD_in_rule_execution,
                        display_word(fired ? msg::INST_op_name_then : msg::INST_op_name_else),
                        names.text(rule.name), list_word);
                result = table.node(part).execute(env);
                if (result != 0)
                    return false;
            }
            return !reported();
        };
        try {
            if (rule.given.verified != 0) {
                const uint32_t bound_before = env.binding_count();
                uint32_t at_least = 0;
                table.node(rule.given.verified).enumerate(env, at_least);
                // Only the names the given part bound are advanced, never an enclosing scope.
                if (env.binding_count() > bound_before)
                    while (env.next_combination() != 0 && body()) {
                    }
            } else {
                body();
            }
        } catch (const TLM1_OBJECT_ABANDONED&) {
            // The access to the one object of an interface has reported and
            // given up: the rule ends here with its errors.
            main_catalogue.pop_context_to(depth);
            abandoned = true;
        }
    }
    const uint32_t errors = main_catalogue.error_count - errors_before;
    if (errors != 0)
        return static_cast<int32_t>(errors);
    return abandoned ? 1 : result;
}

// ---------------------------------------------------------------- blocks

uint32_t build_blocks(TLM0_INST_ENVIRONNEMENT& env, ALGORITHME_OD& algorithm)
{
    TLM1_OBJECT_TAB& objects = *env.object_table;
    SYMBOL_TAB& names = *env.name_table;
    for (uint32_t i = 1; i <= objects.nb_cur(); ++i)
        if (TLM1_OBJECT* object = live_object(objects, i))
            object->block = nullptr;
    uint32_t sum = 0;
    // The blocks made meanwhile are appended and walked over too; they are
    // neither components nor naming objects.
    for (uint32_t i = 1; i <= objects.nb_cur(); ++i) {
        TLM1_OBJECT* object = live_object(objects, i);
        if (object == nullptr)
            continue;
        if (algorithm.naming_type != 0 && object->is_of_type(env.tables(), algorithm.naming_type)) {
            // A content that names no object is as an empty one.
            const TLM_NAME_LIST& named = linked_names(*object, algorithm.naming_interface);
            TLM1_OBJECT* component = named.nb_cur() != 0 ? objects.find(*named.element(1)) : nullptr;
            if (component == nullptr)
                continue;
            if (component->block != nullptr) {
                const uint32_t old_name = component->block->name;
                const uint32_t new_name = make_bo_object_name(names, objects, object->name);
                objects.rename_object(old_name, new_name);
                for (uint32_t k = 1; k <= algorithm.built_objects.nb_cur(); ++k)
                    if (*algorithm.built_objects.element(k) == old_name)
                        *algorithm.built_objects.element(k) = new_name;
            } else {
                sum += build_block(env, algorithm, *component, object->name);
            }
        } else if (object->is_of_type(env.tables(), algorithm.component_type) && object->block == nullptr &&
                   object->kind() < OBJECT_ADDED_FOR_INSTANTIATION) {
            sum += build_block(env, algorithm, *object, object->name);
        }
    }
    return sum;
}

uint32_t build_block(TLM0_INST_ENVIRONNEMENT& env, ALGORITHME_OD& algorithm, TLM1_OBJECT& component,
                     uint32_t naming_name)
{
    TLM1_OBJECT_TAB& objects = *env.object_table;
    SYMBOL_TAB& names = *env.name_table;
    const uint32_t block_type = algorithm.built_types.nb_cur() != 0 ? *algorithm.built_types.element(1) : 0;
    const uint32_t block_name = make_bo_object_name(names, objects, naming_name);
    TLM1_OBJECT& block = *objects.element(objects.add(TLM1_OBJECT(block_name, block_type, false)));
    block.set_kind(OBJECT_OF_ALGORITHM);
    uint32_t result = block.build_from_type(*env.type_table, names, *env.domain_table);
    algorithm.built_objects.add(block_name);
    link_component(env, algorithm, block, component, algorithm.component_downstream_interface,
                   algorithm.component_upstream_interface, algorithm.block_downstream_interface,
                   algorithm.block_upstream_interface, true);
    link_component(env, algorithm, block, component, algorithm.component_upstream_interface,
                   algorithm.component_downstream_interface, algorithm.block_upstream_interface,
                   algorithm.block_downstream_interface, true);
    // Controlled once its components are linked, so that an interface of the
    // block that requires a component finds it.
    if (result == 0) {
        TLM1_VERIF_ENVIRONNEMENT verification(env.tables());
        result = control(verification, block);
    }
    return result;
}

void link_component(TLM0_INST_ENVIRONNEMENT& env, const ALGORITHME_OD& algorithm, TLM1_OBJECT& block,
                    TLM1_OBJECT& component, uint32_t component_interface,
                    uint32_t reverse_component_interface, uint32_t block_interface,
                    uint32_t reverse_block_interface, bool first)
{
    const TLM1_OBJECT_TAB& objects = *env.object_table;
    const SYMBOL_TAB& names = *env.name_table;
    // Links the block with the block of a neighbour across a fork or a join.
    auto link_blocks = [&](const TLM1_OBJECT& neighbour) {
        if (neighbour.block == nullptr)
            return;
        add_link(block, block_interface, neighbour.block->name, names);
        add_link(*neighbour.block, reverse_block_interface, block.name, names);
    };
    TLM1_OBJECT* k = &component;
    for (;;) {
        if (k->block == nullptr) {
            add_link(block, algorithm.block_component_interface, k->name, names);
            add_link(*k, algorithm.component_block_interface, block.name, names);
            k->block = &block;
        } else if (!first) {
            return;
        }
        const TLM_NAME_LIST& next = linked_names(*k, component_interface);
        if (next.nb_cur() == 0)
            return;
        if (next.nb_cur() >= 2) {
            for (uint32_t i = 1; i <= next.nb_cur(); ++i)
                if (const TLM1_OBJECT* neighbour = objects.find(*next.element(i)))
                    link_blocks(*neighbour);
            return;
        }
        TLM1_OBJECT* neighbour = objects.find(*next.element(1));
        if (neighbour == nullptr)
            return;
        if (linked_names(*neighbour, reverse_component_interface).nb_cur() != 1) {
            link_blocks(*neighbour);
            return;
        }
        if (neighbour == k)
            return;
        k = neighbour;
        first = false;
    }
}
