// The verification of reliability data and of reliability-model models.
//
// A failure's data is verified as the instantiated copy its variable makes:
// each value of a law parameter must be a design constant of a built-in
// domain, and the verified node replaces it in the copy; the replaced failure
// must be an access to a failure; a single use names the default model.  A
// configuration's data is verified against the knowledge base's data it
// overloads: it may give only some parameters of the models the base uses.
//
// A model is verified like a type, as the environment's current reliability
// model: its built-in variables ("NM", "condition" and one constant per law
// parameter of its kind) are declared first, so that its expressions find
// them, then its variables, equations and rules are verified in turn.
#include "level1/check/fiab_verify.h"

#include <string>

#include "level1/check/member_verify.h"
#include "level1/check/rule_verify.h"
#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm1_variable_verify.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/variable_messages.h"
#include "operators/operator_classes.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

const char* file_of(const TLM1_ENVIRONNEMENT& env, const FILE_READ_ELT& position)
{
    return position.file != 0 ? env.name_table->text(position.file) : nullptr;
}

const char* model_keyword(uint32_t kind) { return fiab_model_keyword(static_cast<int32_t>(kind)); }
const char* parameter_keyword(uint32_t code) { return fiab_param_keyword(static_cast<int32_t>(code)); }

// The source form of a node, for the messages.
std::string source_text(const TLM1_ENVIRONNEMENT& env, uint32_t node)
{
    const ZSTRING text =
        TLM1_EXPRESSION_TAB::expression_text(env.expression_table->node(node), env.name_table);
    return text.empty() ? std::string() : std::string(text.text());
}

// Whether the code is one of the kind's parameters.
bool is_parameter_of(const BLOCTAB<uint8_t>& codes, uint32_t code)
{
    for (uint32_t i = 1; i <= codes.nb_cur(); ++i)
        if (*codes.element(i) == code)
            return true;
    return false;
}

// Verifies the node (in; the verified node out) with the record set for a
// constant value; the record holds the result afterwards.  Returns the errors.
uint32_t verify_constant(TLM1_VERIF_ENVIRONNEMENT& env, uint32_t& node)
{
    env.reset_record();
    bool abandoned = false;
    return verify_node(env, node, abandoned);
}

} // namespace

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM_FIAB_MODEL_USE& use, bool required)
{
    const char* model = model_keyword(use.kind);
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(env, use.position), use.position.line,
                                        msg::VER_in_verify_fiab_model, model);
    const BLOCTAB<uint8_t> codes = fiab_model_parameters(use.kind);
    uint32_t errors = 0;
    for (uint32_t code = 1; code <= FIAB_LAST_PARAMETER; ++code) {
        const char* parameter = parameter_keyword(code);
        uint32_t& value = use.parameters[code];
        if (!is_parameter_of(codes, code)) {
            if (value != 0)
                errors += main_catalogue.report(msg::VER_unallowed_param_defined, model, parameter);
            continue;
        }
        if (value == 0) {
            if (required)
                errors += main_catalogue.report(msg::VER_compulsory_param_not_defined, model, parameter);
            continue;
        }
        const uint32_t source = value;
        const uint32_t value_errors = verify_constant(env, value);
        errors += value_errors;
        if (value_errors != 0)
            continue;
        const uint32_t domain = env.result_domain;
        if (domain != DOMAIN_ERROR && domain > DOMAIN_REAL)
            errors += main_catalogue.report(msg::VER_fiab_param_not_real_value, parameter,
                                            source_text(env, source).c_str());
        if (env.constancy != 2)
            errors += main_catalogue.report(msg::VER_fiab_param_non_constant_value, parameter,
                                            source_text(env, source).c_str());
    }
    return errors;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM_FIAB_DATA& data, const TLM_FIAB_DATA* base)
{
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(env, data.position()), data.line,
                                        msg::VER_in_verify_fiab_data);
    uint32_t errors = 0;
    if (base == nullptr)
        errors += verify_head(env, data);
    uint32_t& replaced_failure = data.replaced_failure;
    uint8_t& default_model = data.default_model;
    auto& model_uses = data.model_uses;

    if (replaced_failure != 0) {
        const uint32_t source = replaced_failure;
        errors += verify_constant(env, replaced_failure);
        const TLM1_VARIABLE* replaced =
            QOP_VARIABLE_ACCESS::variable_behind_unknowns(env.expression_table->node(replaced_failure), env);
        if (replaced == nullptr)
            errors += main_catalogue.report(msg::VER_replace_failure_not_variable,
                                            source_text(env, source).c_str());
        else if (replaced->kind != VARIABLE_FAILURE)
            errors +=
                main_catalogue.report(msg::VER_replace_failure_not_failure, source_text(env, source).c_str());
    }

    const TLM_FIAB_DATA& declared = base != nullptr ? *base : data;
    const uint32_t use_count = model_uses.nb_cur();
    if (default_model != 0) {
        if (declared.find_model_use(default_model) == nullptr)
            errors += main_catalogue.report(msg::VER_default_model_undefined, model_keyword(default_model));
    } else if (use_count > 1) {
        if (base == nullptr || base->default_model == 0)
            errors += main_catalogue.report(msg::VER_no_default_fiab_model_defined);
    } else if (use_count == 1) {
        default_model = model_uses.element(1)->kind;
    }

    for (uint32_t i = 1; i <= use_count; ++i) {
        TLM_FIAB_MODEL_USE& use = *model_uses.element(i);
        if (base == nullptr)
            errors += verify(env, use, true);
        else if (base->find_model_use(use.kind) == nullptr)
            errors += main_catalogue.report(msg::CONFIG_overload_a_model_not_defined_in_BDC,
                                            model_keyword(use.kind));
        else
            errors += verify(env, use, false);
    }
    return errors;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_MODEL& model)
{
    if (model.state > FIAB_MODEL_DECLARED)
        return 0;
    const uint32_t name = model.name;
    SYMBOL_TAB& names = *env.name_table;
    uint32_t errors = 0;
    {
        const MESSAGE_CONTEXT_GUARD context(main_catalogue, file_of(env, model), model.line,
                                            msg::VER_in_type_control, names.text(name));
        const uint32_t level = env.level;
        env.current_fiab_model = &model;
        env.open_scope(name, 0); // the member expressions resolve their names in the model

        // The built-in variables, whose values the failure's data gives.
        const auto declare_built_in = [&](const char* variable_name, VARIABLE_KIND kind, uint32_t domain) {
            TLM1_VARIABLE built_in(model.position(), names.intern(variable_name), kind);
            built_in.domain_code = domain;
            built_in.owner = name;
            built_in.role = ROLE_FIAB_MODEL_BUILT_IN;
            errors += model.declare_variable(built_in, names);
        };
        declare_built_in("NM", VARIABLE_FAILURE, DOMAIN_BOOLEAN);
        declare_built_in("condition", VARIABLE_ATTRIBUTE, DOMAIN_BOOLEAN);
        const BLOCTAB<uint8_t> codes = fiab_model_parameters(model.model_kind);
        for (uint32_t i = 1; i <= codes.nb_cur(); ++i)
            declare_built_in(parameter_keyword(*codes.element(i)), VARIABLE_CONSTANT, DOMAIN_REAL);

        HTABLE_ITERATOR<TLM1_VARIABLE> it(&model.variables);
        while (it.next() != 0) {
            TLM1_VARIABLE& variable = *it.current();
            errors += verify(env, variable);
            if (variable.role == ROLE_STANDARD)
                variable.role = ROLE_FIAB_MODEL_ATTRIBUTE;
        }
        errors += verify_all(env, model.equations);
        errors += verify_all(env, model.interaction_rules);
        errors += verify_all(env, model.occurrence_rules);

        env.pop_to_level(level);
        model.error_count = errors;
        model.state = errors != 0 ? FIAB_MODEL_FAILED : FIAB_MODEL_VERIFIED;
    }
    env.current_fiab_model = nullptr;
    return errors;
}

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_FIAB_MODEL_SET& set)
{
    const SCOPED_VALUE<uint8_t> no_groups(env.groups_used, 0);
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_FIAB_MODEL_MODEL> it(&set.models);
    while (it.next() != 0)
        errors += verify(env, *it.current());
    return errors;
}
