// The checks of expressions that must designate one object, with the rows of
// the messages that the verification of actions shares with the accesses.
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "operators/op_verification.h"
#include "operators/op_verify_access.h"
#include "operators/operator_classes.h"
#include "support/message_catalogue.h"
#include "support/startup.h"
#include "support/startup_priority.h"

// Decides whether an expression designates exactly one object, and looks up types and objects by
// name for the code that needs them. verify_object_access filters on the kind of access, then
// verify_single_object compares the cardinality bounds with 1 and reports the first one that
// fails. The texts come from a table that a static object registers at start-up, before any check
// runs.
TLM1_TYPE* environment_type(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    return env.type_table != nullptr && name != 0 ? env.type_table->find(name) : nullptr;
}
// Name 0 means no name and is not looked up, so a caller may pass an unresolved result straight
// in, as interface_contents does with object_value; it must then test for null.
TLM1_OBJECT* environment_object(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    return env.object_table != nullptr && name != 0 ? env.object_table->find(name) : nullptr;
}

// Returns 0 when both bounds are 1, otherwise what verification_report returns. The bounds come
// from set while the message quotes expression, so the two may differ.
uint32_t verify_single_object(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& expression,
                              const TLM1_EXPRESSION& set)
{
    const int32_t most = set.max_cardinality(env);
    const int32_t least = set.min_cardinality(env);
    if (most == 1 && least == 1)
        return 0;
    const std::string text = verification_node_text(env, expression);
    // The maximum is tested first, so bounds of 0 and 5 are reported as too high only. A negative
    // maximum is not a count and is refused here as well. The final 1 fills the %d of the required
    // cardinality.
    if (most > 1 || most < 0)
        return verification_report("VER_cardinality_too_high", cardinality_text(most).c_str(), text.c_str(),
                                   1);
    // Only a maximum of 0 or 1 gets this far: an optional interface, with bounds 0 and 1, is
    // reported with its minimum, 0.
    return verification_report("VER_cardinality_too_small", cardinality_text(least).c_str(), text.c_str(), 1);
}

// True means accepted, the reverse of verify_single_object, whose 0 is success.
bool verify_object_access(const TLM1_EXPRESSION& expression, TLM1_VERIF_ENVIRONNEMENT& env)
{
    switch (expression.op().access_kind()) {
    case ACCESS_OBJECT:
    case ACCESS_INTERFACE:
    case ACCESS_ALIAS:
        return verify_single_object(env, expression, expression) == 0;
    default:
        // Other kinds are refused before any cardinality is computed.
        verification_report("VER_not_an_object_access_expression",
                            verification_node_text(env, expression).c_str());
        return false;
    }
}

namespace {
// The cardinality rows take two texts and then an integer, the order in which verify_single_object
// passes them.
const MESSAGE_ROW object_access_rows[] = {
    {"VER_cardinality_too_high", 6,
     "La cardinalite %s de l'interface %s est trop elevee. Cardinalite requise : %d",
     "The cardinality %s of the interface %s is too big. Required cardinality : %d."},
    {"VER_cardinality_too_small", 6,
     "La cardinalite %s de l'interface %s est trop petite. Cardinalite requise : %d",
     "The cardinality %s of the interface %s is too small. Required cardinality : %d."},
    {"VER_not_an_object_access_expression", 6, "L'expression %s n'est pas un acces objet",
     "The expression %s is not an object access."},
    {"VER_not_a_variable_access", 6, "L'expression %s n'est pas un acces à une variable.",
     "The expression %s is not a variable access."},
    {"VER_not_an_interface_access", 6, "L'expression %s n'est pas un acces interface pour l'operateur %s",
     "%s is not an interface access expression for %s operator."},
    {"VER_not_a_sub_type", 6, "Le type %s n'est pas un sous-type du type %s.",
     "The class %s is not a under-class of the class %s"},
    {nullptr, 0, nullptr, nullptr},
};
const MESSAGE_REGISTRATION object_access_registration
    __attribute__((init_priority(TLM_STARTUP_PRIORITY(STARTUP_MAIN_CATALOGUE) + 3))) (main_catalogue,
                                                                                      object_access_rows);
} // namespace
