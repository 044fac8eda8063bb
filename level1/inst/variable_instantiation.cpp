// The instantiation of a variable for a study, the value of a constant, the
// reset before the next treatment, and the variable's attribute record in
// the level-0 tables.
#include "level0/engine/tlm_compiled.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/inst_members.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/kb/variable_messages.h"
#include "operators/op_compilation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The messages reported here are registered by the unit of their table:
// this reference links it into every program that links this unit.
__attribute__((used)) const MESSAGE_ROW* const messages_of_this_unit = variable_message_rows;

const char* text_of(const TLM1_ENVIRONNEMENT& env, uint32_t symbol)
{
    return symbol != 0 && env.name_table != nullptr ? env.name_table->text(symbol) : "";
}

// Level-0 attribute kinds.
constexpr uint32_t LEVEL0_CONSTANT = 1;
constexpr uint32_t LEVEL0_ATTRIBUTE = 4;

} // namespace

uint32_t TLM1_VARIABLE::compute_initial_value(TLM1_ENVIRONNEMENT& env, uint32_t object_name, bool& constant)
{
    const uint32_t before = main_catalogue.error_count;
    const char* variable_name = text_of(env, name);
    MESSAGE_CONTEXT_GUARD context(main_catalogue, text_of(env, file), line,
                                  MESSAGE_KEY(object_name != 0 ? "INST_in_initial_value_computation"
                                                               : "INST_in_global_initial_value_computation"),
                                  variable_name, text_of(env, object_name));
    if (value.resolved != 0) {
        constant = fold_deferred(env, value);
    } else {
        if ((flags & VARIABLE_VALUE_ELSEWHERE) == 0)
            main_catalogue.report(MESSAGE_KEY("INST_constant_without_value"), variable_name,
                                  text_of(env, file), static_cast<int>(line));
        constant = true;
    }
    return errors_since(before);
}

uint32_t TLM1_VARIABLE::instantiate(TLM0_INST_ENVIRONNEMENT& env)
{
    error_count = 0;
    if (state == VARIABLE_INSTANTIATED)
        return 0;
    const char* variable_name = text_of(env, name);
    {
        const MESSAGE_CONTEXT_GUARD context(main_catalogue, text_of(env, file), line,
                                            MESSAGE_KEY("INST_in_variable_instanciation"), variable_name);
        error_count += instantiate_item(env, [&] {
            uint32_t errors = 0;
            if (value.verified != 0)
                errors += instantiate_deferred(env, value, variable_name, *this,
                                               "INST_op_name_default_or_init_value");
            if (instantiated_fiab_data_)
                errors += instantiated_fiab_data_->instantiate(env, name);
            return errors;
        });
    }
    if (error_count == 0)
        state = VARIABLE_INSTANTIATED;
    return error_count;
}

void TLM1_VARIABLE::reset_instantiation()
{
    error_count = 0;
    instantiated_fiab_data_.reset();
    // The instantiated or configured value goes too: its node may be one of
    // the temporaries that the reset of the study drops, and the next
    // treatment computes it anew from the verified value.
    value.resolved = 0;
    level0_index = -1;
    if (state > VARIABLE_VERIFIED)
        state = VARIABLE_VERIFIED;
    flags = 0;
    if (origin == 0 && state == VARIABLE_VERIFIED)
        state = VARIABLE_DECLARED;
}

uint32_t TLM1_VARIABLE::emit_level0(TLM0_INST_ENVIRONNEMENT& env, bool first_pass)
{
    const uint32_t before = main_catalogue.error_count;
    TLM_COMPILED_OBJECT* object = env.level0_object;
    if (object == nullptr || env.level0_tables == nullptr || env.name_table == nullptr)
        return 0;
    TLM_COMPILED_TABLES& tables = *env.level0_tables;
    const uint32_t level0_name = expand_nm_symbol(name, *env.name_table);
    if (first_pass) {
        TLM_COMPILED_ATTRIBUTE attribute;
        attribute.name = level0_name;
        attribute.owner = object->name;
        attribute.label = label;
        attribute.domain = domain_code < DOMAIN_ENUMERATED ? domain_code : uint32_t{DOMAIN_ENUMERATED};
        attribute.kind = kind == VARIABLE_CONSTANT || kind == 2 ? LEVEL0_CONSTANT : LEVEL0_ATTRIBUTE;
        attribute.reinitialised = reinitialisation == REINIT_TRUE ? 1 : 0;
        object->attributes.push_back(attribute);
        level0_index = static_cast<int32_t>(object->attributes.size());
        return 0;
    }
    TLM_COMPILED_ATTRIBUTE* attribute = tables.find_attribute(*object, level0_name);
    if (attribute == nullptr)
        return 0; // a variable that the first pass gave no record: nothing carries its value
    const uint32_t shown = value.latest();
    if (shown != 0)
        attribute->initial = expression_to_level0(env.expression_table->node(shown), env);
    if (kind == VARIABLE_FAILURE && instantiated_fiab_data_)
        instantiated_fiab_data_->emit_level0(env, name);
    return errors_since(before);
}
