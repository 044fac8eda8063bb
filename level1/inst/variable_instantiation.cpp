// The instantiation of a variable for a study, the value of a constant, the
// reset before the next treatment, and the variable's attribute record in
// the level-0 tables.
#include "level1/inst/variable_instantiation.h"
#include "level0/engine/tlm_compiled.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/fiab_instantiation.h"
#include "level1/inst/inst_members.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/variable_messages.h"
#include "operators/op_compilation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Symbol 0 means no name. It gives an empty text, as does an environment without name table, so
// the message contexts below can be built without testing either.
const char* text_of(const TLM1_ENVIRONNEMENT& env, uint32_t symbol)
{
    return symbol != 0 && env.name_table != nullptr ? env.name_table->text(symbol) : "";
}

} // namespace

uint32_t compute_initial_value(TLM1_ENVIRONNEMENT& env, TLM1_VARIABLE& variable, uint32_t object_name,
                               bool& constant)
{
    // The folding below returns only whether the value is constant. Its errors are therefore found
    // by comparing the catalogue's count before and after.
    const uint32_t before = main_catalogue.error_count;
    const char* variable_name = text_of(env, variable.name);
    // The context key depends on object_name: a nonzero symbol selects the message for an object's
    // value, 0 the one for a global value, whose object text is then empty.
    MESSAGE_CONTEXT_GUARD context(main_catalogue, text_of(env, variable.file), variable.line,
                                  MESSAGE_KEY(object_name != 0
                                                  ? msg::INST_in_initial_value_computation
                                                  : msg::INST_in_global_initial_value_computation),
                                  variable_name, text_of(env, object_name));
    if (variable.value.resolved != 0) {
        constant = fold_deferred(env, variable.value);
    } else {
        // The flag tells that the value comes from elsewhere, so its absence here is no error.
        // Without the flag, the missing value is reported and counted by errors_since.
        if ((variable.flags & VARIABLE_VALUE_ELSEWHERE) == 0)
            main_catalogue.report(msg::INST_constant_without_value, variable_name,
                                  text_of(env, variable.file), static_cast<int>(variable.line));
        constant = true;
    }
    return errors_since(before);
}

uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_VARIABLE& variable)
{
    variable.error_count = 0;
    // The error count is cleared before this test, so a variable already instantiated also ends
    // with a count of 0.
    if (variable.state == VARIABLE_INSTANTIATED)
        return 0;
    const char* variable_name = text_of(env, variable.name);
    {
        const MESSAGE_CONTEXT_GUARD context(main_catalogue, text_of(env, variable.file), variable.line,
                                            msg::INST_in_variable_instanciation, variable_name);
        variable.error_count += instantiate_item(env, [&] {
            uint32_t errors = 0;
            // The reduction needs the verified value. A variable that has none goes straight to
            // its reliability data.
            if (variable.value.verified != 0)
                errors += instantiate_deferred(env, variable.value, variable_name, variable,
                                               msg::INST_op_name_default_or_init_value);
            // The reliability data are reduced inside the same instantiate_item call as the value,
            // and the lambda returns the sum: 1 error in the value and 2 in the data give 3.
            if (TLM0_FIAB_DATA* data = variable.instantiated_fiab_data())
                errors += instantiate(env, *data, variable.name);
            return errors;
        });
    }
    // After an error the state stays as it was, so the early return above does not apply and a
    // later call tries the whole variable again.
    if (variable.error_count == 0)
        variable.state = VARIABLE_INSTANTIATED;
    return variable.error_count;
}

void reset_instantiation(TLM1_VARIABLE& variable)
{
    variable.error_count = 0;
    variable.set_instantiated_fiab_data(nullptr);
    // The instantiated or configured value goes too: its node may be one of
    // the temporaries that the reset of the study drops, and the next
    // treatment computes it anew from the verified value.
    variable.value.resolved = 0;
    // Emission stores positions that start at 1, so -1 cannot be taken for an emitted attribute.
    variable.level0_index = -1;
    // A state below verified is left alone: the reset only ever moves a variable back.
    if (variable.state > VARIABLE_VERIFIED)
        variable.state = VARIABLE_VERIFIED;
    // This also clears VARIABLE_VALUE_ELSEWHERE. Unless the flag is set again,
    // compute_initial_value reports a constant that has no resolved value.
    variable.flags = 0;
    // This test must follow the lowering above: an instantiated variable of origin 0 first becomes
    // verified, then declared. In the other order it would stop at verified.
    if (variable.origin == 0 && variable.state == VARIABLE_VERIFIED)
        variable.state = VARIABLE_DECLARED;
}

uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, TLM1_VARIABLE& variable, bool first_pass)
{
    const uint32_t before = main_catalogue.error_count;
    TLM_COMPILED_OBJECT* object = env.level0_object;
    if (object == nullptr || env.level0_tables == nullptr || env.name_table == nullptr)
        return 0;
    TLM_COMPILED_TABLES& tables = *env.level0_tables;
    // Both passes expand the name in the same way, because the second pass finds the record by
    // this name.
    const uint32_t level0_name = expand_nm_symbol(variable.name, *env.name_table);
    if (first_pass) {
        TLM_COMPILED_ATTRIBUTE attribute;
        attribute.name = level0_name;
        attribute.owner = object->name;
        attribute.label = variable.label;
        // Codes from DOMAIN_ENUMERATED upwards are all recorded as DOMAIN_ENUMERATED. The original
        // domain_code is still needed below to pick the right list of values.
        attribute.domain =
            variable.domain_code < DOMAIN_ENUMERATED ? variable.domain_code : uint32_t{DOMAIN_ENUMERATED};
        // An enumerated attribute keeps its list of values, as the level-0
        // text writes it and the level-0 parser reads it back.
        if (attribute.domain == DOMAIN_ENUMERATED && env.domain_table != nullptr)
            attribute.values = domain_value_list(*env.domain_table, variable.domain_code);
        attribute.kind = variable.kind == VARIABLE_CONSTANT || variable.kind == VARIABLE_KEYWORDLESS
                             ? ATTRIBUTE_CONSTANT
                             : ATTRIBUTE_VARIABLE;
        attribute.reinitialised = variable.reinitialisation == REINIT_TRUE ? 1 : 0;
        object->attributes.push_back(attribute);
        // The size is read after the push, so the index counts from 1: the third attribute of the
        // object gets 3.
        variable.level0_index = static_cast<int32_t>(object->attributes.size());
        return 0;
    }
    TLM_COMPILED_ATTRIBUTE* attribute = tables.find_attribute(*object, level0_name);
    if (attribute == nullptr)
        return 0; // a variable that the first pass gave no record: nothing carries its value
    // The latest stage is taken, so a value that was not resolved can still be emitted. With no
    // value at all, the record's initial value is left untouched.
    const uint32_t shown = variable.value.latest();
    if (shown != 0)
        attribute->initial = expression_to_level0(env.expression_table->node(shown), env);
    // The count returned by this call is not used: errors reported in the catalogue during it are
    // already part of the difference returned below.
    if (variable.kind == VARIABLE_FAILURE && variable.instantiated_fiab_data() != nullptr)
        emit_level0(env, *variable.instantiated_fiab_data(), variable.name);
    return errors_since(before);
}
