// The verification of a variable: its domain, its value in the verification
// environment of its owner, its reinitialisation, its characteristics and
// the instantiated copy of its reliability data.
#include "level1/check/tlm1_variable_verify.h"

#include <string>

#include "level1/check/fiab_verify.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/variable_messages.h"
#include "level1/text/display_text.h"
#include "operators/tlm1_operator.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Verifies a variable in steps that build on each other: the domain is settled first, the value is
// checked against it, and the reinitialisation, the defaults, the role and the reliability data
// follow. verify_values takes the stages to check as a parameter and returns its errors without
// adding them to the variable, so verify does the adding. The state stored at the end decides
// whether a later call has work to do.
uint32_t counted(bool error) { return error ? 1 : 0; }

const char* text_of(const TLM1_ENVIRONNEMENT& env, uint32_t symbol)
{
    // Falls back to an empty text for symbol 0 or without a name table, so callers can pass the
    // result to a message untested.
    return symbol != 0 && env.name_table != nullptr ? env.name_table->text(symbol) : "";
}

// The word that names the value in the messages.
const char* facet_word(const TLM1_VARIABLE& v, const DEFERRED_EXPRESSION& values)
{
    // The reinitialisation is tested first and so wins over a resolved value. verify fills in a
    // missing one for an effect only after its value, so such an effect is not worded as a
    // reinitialisation on that pass.
    if (v.reinitialisation != REINIT_NOT_GIVEN)
        return display_word(msg::INST_reinitialisation_keyword);
    if (values.resolved != 0)
        return display_word(msg::INST_op_name_default_or_init_value);
    return display_word(msg::INST_value_keyword);
}

// Whether a result of domain `actual` may stand for a variable of domain
// `required`; a built-in one is widened to it in `verified`.
bool accept_domain(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_EXPRESSION& verified, uint32_t actual,
                   uint32_t required, uint32_t& errors)
{
    // An enumerated domain accepts only another enumerated one, and only when promote_domains can
    // join the two.
    if (required >= DOMAIN_FIRST_ENUMERATED)
        return actual >= DOMAIN_FIRST_ENUMERATED &&
               env.domain_table->promote_domains(required, actual) != DOMAIN_ERROR;
    // Built-in codes are ordered, and a value may only go up to a higher one. Enumerated codes lie
    // above them all, so this comparison refuses them too.
    if (actual > required)
        return false;
    // Errors of the conversion are counted, but the domain still passes as accepted, so the caller
    // does not report a mismatch as well.
    errors += TLM1_OPERATOR::verify_conversion(verified, verified, env, actual, required);
    return true;
}

// The key refusing the design role for the kind, null when it is allowed.
MESSAGE_NAME conception_role_key(uint32_t kind)
{
    switch (kind) {
    case VARIABLE_CONSTANT:
        return nullptr;
    case VARIABLE_FAILURE:
        return msg::VER_failure_cannot_be_conception;
    case VARIABLE_EFFECT:
        return msg::VER_effect_cannot_be_conception;
    default:
        return msg::VER_attribute_cannot_be_conception;
    }
}

} // namespace

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_VARIABLE& v)
{
    uint32_t& error_count = v.error_count;
    int32_t& state = v.state;
    const uint32_t& kind = v.kind;
    uint32_t& domain_code = v.domain_code;
    uint32_t& reinitialisation = v.reinitialisation;
    error_count = 0;
    // A variable verified with errors is not stopped here: it is verified again, its count
    // starting from zero.
    if (state == VARIABLE_VERIFIED || state == VARIABLE_INSTANTIATED)
        return 0;
    const char* variable_name = text_of(env, v.name);
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, text_of(env, v.file), v.line,
                                        msg::VER_in_verify_variable, variable_name);

    const bool boolean_kind = kind == VARIABLE_FAILURE || kind == VARIABLE_EFFECT;
    // Must come before the value is verified, because verify_values skips a variable that has no
    // domain.
    if (boolean_kind && domain_code == DOMAIN_NONE)
        domain_code = DOMAIN_BOOLEAN;
    if (domain_code == DOMAIN_NONE)
        error_count += counted(main_catalogue.report(msg::VER_variable_without_domain, variable_name));
    else if (boolean_kind && domain_code != DOMAIN_BOOLEAN)
        error_count += counted(main_catalogue.report(msg::VER_failure_and_effect_domain_error));

    error_count += verify_values(env, v, v.value, true);

    if ((kind == VARIABLE_CONSTANT || kind == VARIABLE_FAILURE) && reinitialisation == REINIT_TRUE)
        error_count += counted(main_catalogue.report(msg::VER_constant_failure_cannot_be_reinit));
    else if (kind == VARIABLE_EFFECT && reinitialisation == REINIT_FALSE)
        error_count += counted(main_catalogue.report(msg::VER_effect_is_always_reinit));
    else if (kind == VARIABLE_EFFECT)
        reinitialisation = REINIT_TRUE;

    v.complete_defaults();

    const uint8_t& role = v.role;
    MESSAGE_NAME role_key;
    if ((role & ROLE_REFERENCE) != 0)
        role_key = msg::VER_variable_cannot_be_reference;
    else if ((role & ROLE_TEMPORARY) != 0 && kind == VARIABLE_CONSTANT)
        role_key = msg::VER_constant_cannot_be_temporary;
    else if ((role & ROLE_DESIGN) != 0)
        role_key = conception_role_key(kind);
    if (role_key != nullptr)
        error_count += counted(main_catalogue.report(role_key, variable_name));

    if (v.fiab_data() != nullptr && v.instantiated_fiab_data() == nullptr) {
        const TLM_FIAB_DATA& data = *v.fiab_data();
        // Data with no model use, no replaced failure and no condition is dropped instead of
        // copied. Do not read data after the drop, since it refers to what the variable held.
        if (data.model_uses.nb_cur() == 0 && data.replaced_failure == 0 && data.condition() == 0)
            v.drop_fiab_data();
        else
            error_count += verify(env, v.make_instantiated_fiab_data(), nullptr);
    }

    state = error_count != 0 ? VARIABLE_VERIFIED_WITH_ERRORS : VARIABLE_VERIFIED;
    return error_count;
}

uint32_t verify_values(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_VARIABLE& v, DEFERRED_EXPRESSION& values,
                       bool verify_source)
{
    const uint32_t& kind = v.kind;
    const uint32_t& domain_code = v.domain_code;
    const uint8_t& role = v.role;
    // Without a domain or a value there is nothing to compare. verify has given failures and
    // effects a domain by now, so from there they come here only without a value, and get the
    // false node in the first two stages.
    if (domain_code == DOMAIN_NONE || values == DEFERRED_EXPRESSION{}) {
        if (kind == VARIABLE_FAILURE || kind == VARIABLE_EFFECT) {
            const uint32_t false_node = env.expression_table->false_node().index();
            values = {false_node, false_node, 0};
        }
        return 0;
    }
    const char* facet = facet_word(v, values);
    const char* variable_name = text_of(env, v.name);
    // Messages point at the value's own position when it has a file, otherwise at the variable's.
    const FILE_READ_ELT& where = v.value_position.file != 0 ? v.value_position : v;
    const char* value_file = text_of(env, where.file);
    const int value_line = static_cast<int>(where.line);

    uint32_t errors = 0;
    uint32_t result = DOMAIN_NONE;
    int constancy = 2;
    // With origin 0 the source is verified again even when a verified node exists. Otherwise that
    // node only supplies its domain, and constancy stays 2, which keeps both constancy tests below
    // silent.
    if (verify_source && values.read != 0 && (values.verified == 0 || v.origin == 0)) {
        const MESSAGE_CONTEXT_GUARD context(main_catalogue, value_file, where.line,
                                            msg::VER_incorrect_expression, facet, variable_name);
        errors += check_deferred(env, values);
        // Copied out at once, because env holds the record of one expression and is passed on to
        // the conversion below.
        result = env.result_domain;
        constancy = env.constancy;
    } else if (values.verified != 0) {
        result = env.expression_table->node(values.verified).domain(env);
    }

    if (result != DOMAIN_NONE && result != DOMAIN_ERROR) {
        TLM1_EXPRESSION verified = env.expression_table->node(values.verified);
        if (!accept_domain(env, verified, result, domain_code, errors)) {
            const std::string required_text = env.domain_table->domain_text(domain_code, env.name_table);
            const std::string result_text = env.domain_table->domain_text(result, env.name_table);
            errors += counted(main_catalogue.report(msg::VER_incorrect_variable_domains, facet, variable_name,
                                                    value_file, value_line, required_text.c_str(),
                                                    result_text.c_str()));
        } else if (domain_code < DOMAIN_FIRST_ENUMERATED) {
            // The conversion may have put another node in verified, so its index is stored back
            // and the resolved stage is cleared. Enumerated values keep both stages.
            values.verified = verified.index();
            values.resolved = 0;
        }
    }

    if ((role & (ROLE_DESIGN | ROLE_TEMPORARY)) != 0) {
        // A design or temporary variable needs constancy 2 exactly, while a constant or
        // reinitialised one may also have 1. With constancy 1, a plain constant passes but a
        // constant with the design role is reported; with 0, both are.
        if (constancy != 2)
            errors += counted(main_catalogue.report(msg::VER_non_conception_constant_value, facet,
                                                    variable_name, value_file, value_line));
    } else if ((kind == VARIABLE_CONSTANT || v.reinitialisation == REINIT_TRUE) && constancy != 1 &&
               constancy != 2) {
        errors += counted(
            main_catalogue.report(msg::VER_non_constant_value, facet, variable_name, value_file, value_line));
    }
    return errors;
}
