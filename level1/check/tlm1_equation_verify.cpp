// The verification of an equation: its condition, its formula, its kind and
// its equation system.
#include "level1/check/tlm1_equation_verify.h"

#include "level1/check/item_verify_messages.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_equation.h"
#include "level1/kb/tlm_domain_tab.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// Works on the equation in place: each part goes by reference to env.verify_expression, which
// leaves the verified node in it, and the errors are added to the equation's own counter, which is
// not cleared first. The kind and the system are looked at whatever the condition and the formula
// gave.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_EQUATION& e)
{
    const SYMBOL_TAB& names = *env.name_table;
    const uint32_t name = e.name;
    const uint32_t file = e.file;
    const uint32_t line = e.line;
    uint32_t& condition = e.condition;
    uint32_t& formula = e.formula;
    uint32_t& error_count = e.error_count;
    const char* equation_name = name != 0 ? names.text(name) : "";
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, file != 0 ? names.text(file) : "", line,
                                        msg::VER_in_verify_equation, equation_name);
    if (condition != 0)
        error_count += env.verify_expression(equation_name, e, condition, msg::INST_op_name_condition,
                                             DOMAIN_BOOLEAN, 0);
    if (formula != 0) {
        // Kept apart from error_count, which may already hold errors of the parse or the
        // condition: the unknown test must depend on this formula alone.
        const uint32_t errors =
            env.verify_expression(equation_name, e, formula, msg::INST_op_name_formula, DOMAIN_BOOLEAN, 1);
        error_count += errors;
        // has_unknown describes the expression verified last, so read it before anything else is
        // verified in env.
        if (errors == 0 && env.has_unknown == 0)
            main_catalogue.report(msg::VER_no_unknown_in_equation, equation_name);
    }
    if (e.kind == EQUATION_KIND_NOT_GIVEN)
        e.kind = EQUATION_LINEAR;
    if (e.system == 0 && main_catalogue.report(msg::VER_no_equation_system_defined, equation_name))
        ++error_count;
    return error_count;
}
