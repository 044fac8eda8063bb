// Execution of action nodes while an OD algorithm runs.
//
// The rules of an algorithm run their then and else parts through
// TLM1_EXPRESSION::execute, which reaches the execute of the node's operator.
// The result is 0 when the action is done, the number of errors reported when
// it failed, and a negative stop code when it stopped: -1 a plain stop (the
// rules of the current object end), -2 the stop of the algorithm, -3 the stop
// of the algorithms, -4 an error stop with a text, -1 - |code| an error stop
// with a code beyond 2.
//
// Operands are instantiated in the environment at each execution, so that
// they read the current bindings, objects and values.  The environment is the
// instantiation environment of the running algorithm; an action run in any
// other environment does nothing and counts one error.
//
// An object destroyed here stays in its table, marked, until the algorithm
// ends (TLM1_OBJECT_TAB::mark_destroyed): the walks, rules and bindings that
// hold it keep a valid object, and every lookup already passes it by.  The
// bound values are left as they are, so that a binding that names it reads
// as an object that is not defined.
//
// Texts of writes and stops are reported as they stand, never read as a
// format; a text that names an object becomes a name only through
// check_tlm_name.
#include "operators/operator_classes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "level1/check/object_control.h"
#include "level1/check/object_control_messages.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/od_names.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/text/token_text.h"
#include "operators/execution_messages.h"
#include "operators/op_verification.h"
#include "operators/op_verify_access.h"
#include "operators/verification_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Transfers nest while the rules of one object hand on to those of another:
// objects that transfer to each other would nest without end, so a transfer
// nested deeper than this is refused.
constexpr uint32_t max_transfer_depth = 1000;
uint32_t transfer_depth = 0;

const char* name_text(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    const char* text = env.name_table != nullptr && name != 0 ? env.name_table->text(name) : nullptr;
    return text != nullptr ? text : "";
}

// The instantiation environment the actions run in; null for any other.
TLM0_INST_ENVIRONNEMENT* running_environment(TLM1_ENVIRONNEMENT& env)
{
    return dynamic_cast<TLM0_INST_ENVIRONNEMENT*>(&env);
}

// The line that a running algorithm traced at level 4 or more writes before
// an action.
void trace(const TLM1_OPERATOR& op, const TLM1_ENVIRONNEMENT& env)
{
    if (env.current_algorithm != nullptr && env.current_algorithm->trace_level > 3)
        main_catalogue.report_plain(msg::OD_in_operator_execution, verification_keyword_text(op));
}

// The trace of an action that needs the running environment, and that
// environment; null (the action counts one error) in any other.
TLM0_INST_ENVIRONNEMENT* start_action(const TLM1_OPERATOR& op, TLM1_ENVIRONNEMENT& env)
{
    TLM0_INST_ENVIRONNEMENT* running = running_environment(env);
    if (running != nullptr)
        trace(op, env);
    return running;
}

// The object that an object expression designates; null after the report of
// VER_object_not_defined, which counts one error.
TLM1_OBJECT* designated_object(const TLM1_EXPRESSION& operand, TLM1_ENVIRONNEMENT& env)
{
    const uint32_t name = operand ? operand.object_value(env) : 0;
    if (TLM1_OBJECT* object = environment_object(env, name))
        return object;
    verification_report(msg::VER_object_not_defined, name_text(env, name));
    return nullptr;
}

// The interface contents that an interface action changes (operand 2) and
// the object it adds or removes (operand 1); the contents null after the
// report of the one missing, which counts one error.
struct CONTENTS_CHANGE {
    TLM0_INTERFACE* contents = nullptr;
    uint32_t object = 0;
};
CONTENTS_CHANGE contents_change(const TLM1_OPERATOR& op, const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env)
{
    trace(op, env);
    CONTENTS_CHANGE change;
    uint32_t errors = 0;
    change.contents = reached_contents(node.operand2(), env, errors);
    if (change.contents == nullptr)
        return change;
    if (const TLM1_OBJECT* object = designated_object(node.operand1(), env))
        change.object = object->name;
    else
        change.contents = nullptr;
    return change;
}

// The operand instantiated and the text of its value: errors reported by the
// instantiation, else 1 without a message when it has no text.
uint32_t instantiated_text(const TLM1_EXPRESSION& operand, TLM0_INST_ENVIRONNEMENT& env, ZSTRING& text)
{
    TLM1_EXPRESSION reduced = operand;
    const uint32_t errors = operand ? operand.instantiate(env, reduced) : 1;
    if (errors != 0)
        return errors;
    text = reduced.text_value(env);
    return text.text() != nullptr ? 0 : 1;
}

// The difference of two readings of the error counter, as a result.
int32_t errors_since(uint32_t before) { return static_cast<int32_t>(main_catalogue.error_count - before); }

} // namespace

// ---------------------------------------------------------------- lists and assignments

int32_t QOP_ACTION_SEPARATION::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    trace(*this, env);
    if (const int32_t result = node.operand1().execute(env); result != 0)
        return result;
    return node.operand2().execute(env);
}

// The value replaces the variable's instantiated value: its literal when it
// is known, else the partly reduced expression; the variable is then
// instantiated and its value is the study's.
int32_t QOP_ASSIGNATION::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    TLM0_INST_ENVIRONNEMENT* running = start_action(*this, env);
    if (running == nullptr)
        return 1;
    TLM1_VARIABLE* variable = QOP_VARIABLE_ACCESS::find_object_variable(node.operand1(), env);
    if (variable == nullptr)
        return 1;
    TLM1_EXPRESSION reduced = node.operand2();
    if (const uint32_t errors = reduced.instantiate(*running, reduced); errors != 0)
        return static_cast<int32_t>(errors);
    uint32_t value = variable->value.latest();
    reduced.constant_value(env, value);
    variable->value.resolved = value;
    variable->state = VARIABLE_INSTANTIATED;
    variable->flags = VARIABLE_STUDY_VALUE;
    return 0;
}

// ---------------------------------------------------------------- objects

// The new object is built from its type and controlled, then the actions run
// once with the alias bound to it.  A new object whose building or control
// failed stays in the table, of kind 5, as the algorithm left it.
int32_t QOP_CREATE::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    TLM0_INST_ENVIRONNEMENT* running = running_environment(env);
    if (running == nullptr || env.object_table == nullptr || env.name_table == nullptr ||
        env.type_table == nullptr || env.domain_table == nullptr)
        return 1;
    const LEVEL_GUARD level(env);
    trace(*this, env);
    const TLM1_EXPRESSION alias = node.operand1();
    const TLM1_EXPRESSION type_access = alias.operand2().operand2();
    const uint32_t type = type_access ? type_access.object_type(env) : 0;
    const uint32_t name = make_od_object_name(*env.object_table, *env.name_table, nullptr);
    const uint32_t file = env.current_algorithm != nullptr ? env.current_algorithm->name : 0;
    TLM1_OBJECT built(FILE_READ_ELT(file, 0), name, type, false);
    built.set_kind(OBJECT_CREATED_BY_ACTION);
    TLM1_OBJECT& stored = *env.object_table->element(env.object_table->add(built));

    uint32_t errors = stored.build_from_type(*env.type_table, *env.name_table, *env.domain_table);
    if (errors == 0) {
        TLM1_VERIF_ENVIRONNEMENT verification(env.tables());
        errors = control(verification, stored);
    }
    if (errors != 0)
        return static_cast<int32_t>(errors);
    env.next_level();
    env.declare_name(alias.key().w1);
    if (TLM0_VALUE_RECORD* record = running->current_values())
        record->candidates.add(stored.name);
    if (running->next_combination() == 0)
        return 1;
    return node.operand2().execute(env);
}

// The name leaves every interface content; the object is marked destroyed
// and removed when the algorithm ends.
int32_t QOP_DESTROY::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    trace(*this, env);
    TLM1_OBJECT* object = designated_object(node.operand1(), env);
    if (object == nullptr)
        return 1;
    env.object_table->replace_object_references(object->name, 0);
    env.object_table->mark_destroyed(object);
    return 0;
}

// "OD_" and the text of the name part, when no object has that name and it
// is one identifier; the bindings and the interface contents follow.
int32_t QOP_NAME::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    TLM0_INST_ENVIRONNEMENT* running = running_environment(env);
    if (running == nullptr || env.name_table == nullptr)
        return 1;
    trace(*this, env);
    TLM1_OBJECT* object = designated_object(node.operand1(), env);
    if (object == nullptr)
        return 1;
    ZSTRING text;
    if (const uint32_t failed = instantiated_text(node.operand2(), *running, text); failed != 0)
        return static_cast<int32_t>(failed);
    const uint32_t generated = make_od_object_name(*env.object_table, *env.name_table, text.text());
    if (generated == 0)
        return static_cast<int32_t>(verification_report(msg::VER_object_already_defined, text.text()));
    const std::string new_text = name_text(env, generated);
    const uint32_t new_name = check_tlm_name(new_text.c_str(), env.name_table);
    if (new_name == 0)
        return 1;
    const uint32_t old_name = object->name;
    running->replace_in_values(old_name, new_name);
    env.object_table->rename_object(old_name, new_name);
    return 0;
}

// The rules of the designated object, input rules then output rules, unless
// transfers nest too deep.
int32_t QOP_TRANSFERT_TO::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    TLM0_INST_ENVIRONNEMENT* running = start_action(*this, env);
    if (running == nullptr)
        return 1;
    TLM1_OBJECT* object = designated_object(node.operand1(), env);
    if (object == nullptr)
        return 1;
    if (transfer_depth >= max_transfer_depth)
        return static_cast<int32_t>(verification_report(
            msg::OD_transfer_too_deep, static_cast<int>(max_transfer_depth), name_text(env, object->name)));
    const SCOPED_VALUE<uint32_t> nested(transfer_depth, transfer_depth + 1);
    return execute_algorithm_rules(*object, *running, false);
}

// ---------------------------------------------------------------- interface contents

int32_t QOP_INTERFACE_ADD::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const CONTENTS_CHANGE change = contents_change(*this, node, env);
    if (change.contents == nullptr)
        return 1;
    return static_cast<int32_t>(change.contents->add_object(change.object, *env.name_table));
}

int32_t QOP_INTERFACE_DEL::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const CONTENTS_CHANGE change = contents_change(*this, node, env);
    if (change.contents == nullptr)
        return 1;
    TLM_NAME_LIST removed{1};
    removed.add(change.object);
    return static_cast<int32_t>(change.contents->remove_objects(removed));
}

// ---------------------------------------------------------------- loops

// The actions for each combination of the bindings, until an error is
// reported; a stop without error goes on with the next combination.
int32_t QOP_FOR_ALL::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const uint32_t errors_before = main_catalogue.error_count;
    TLM0_INST_ENVIRONNEMENT* running = start_action(*this, env);
    if (running == nullptr)
        return 1;
    int32_t result = 0;
    {
        const LEVEL_GUARD level(env);
        env.next_level();
        uint32_t at_least = 0;
        node.operand1().enumerate(*running, at_least);
        // Without a binding of its own level the set enumerated nothing:
        // advancing would move the bindings of an enclosing level.
        const TLM1_BINDING* top = env.top_binding();
        const bool bound = top != nullptr && top->level == env.level;
        while (bound && main_catalogue.error_count == errors_before && running->next_combination() != 0)
            result = node.operand2().execute(env);
    }
    return main_catalogue.error_count != errors_before ? errors_since(errors_before) : result;
}

// ---------------------------------------------------------------- systems, writes and stops

// The system of that name of the running algorithm, built, solved when the
// building reported nothing, and cleared.
int32_t QOP_RESOLVE_SYSTEM::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    TLM0_INST_ENVIRONNEMENT* running = start_action(*this, env);
    if (running == nullptr)
        return 1;
    const ALGORITHME_OD* algorithm = env.current_algorithm;
    TLM_EQUATION_SYSTEM* system =
        algorithm != nullptr ? algorithm->find_equation_system(node.key().w1) : nullptr;
    if (system == nullptr)
        return static_cast<int32_t>(
            verification_report(msg::VER_algo_system_not_defined, name_text(env, node.key().w1),
                                name_text(env, algorithm != nullptr ? algorithm->name : 0)));
    uint32_t errors = build(*running, *system);
    if (errors == 0)
        errors = solve(*running, *system);
    clear_solution(*system);
    return static_cast<int32_t>(errors);
}

int32_t QOP_WRITE::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    TLM0_INST_ENVIRONNEMENT* running = running_environment(env);
    if (running == nullptr)
        return 1;
    ZSTRING text;
    if (const uint32_t failed = instantiated_text(node.operand1(), *running, text); failed != 0)
        return static_cast<int32_t>(failed);
    main_catalogue.report_text(SEVERITY_INFO, text.text());
    return 0;
}

// Without operand a plain stop; with an integer, the code; with a text, an
// error stop that reports the text.
int32_t QOP_STOP::execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    TLM0_INST_ENVIRONNEMENT* running = start_action(*this, env);
    if (running == nullptr)
        return 1;
    int64_t code = 0;
    if (const TLM1_EXPRESSION operand = node.operand1()) {
        TLM1_EXPRESSION reduced = operand;
        if (operand.instantiate(*running, reduced) != 0)
            return 1;
        if (reduced.domain(env) == DOMAIN_INTEGER) {
            int32_t value = 0;
            TLM1_EXPRESSION partial;
            if (!reduced.integer_value(env, value, partial))
                return 1;
            code = std::llabs(static_cast<int64_t>(value));
            if (code > 2) {
                main_catalogue.report(msg::OD_error_stop);
                running->error_stopped = true;
            }
        } else {
            const ZSTRING text = reduced.text_value(env);
            if (text.text() == nullptr)
                return 1;
            main_catalogue.report_text(SEVERITY_ERROR, text.text());
            running->error_stopped = true;
            code = 3;
        }
    }
    // The most negative code has no opposite in 32 bits: it stops as the
    // largest error code.
    const int64_t result = -1 - code;
    return result < INT32_MIN ? INT32_MIN : static_cast<int32_t>(result);
}
