// The messages of the verification of names, accesses and set expressions,
// entered into main_catalogue at start-up (after the catalogue's own tables).
// The texts are the system's own, as users know them.
#include "operators/access_messages.h"

#include "support/messages/message_catalogue.h"
#include "support/startup/startup.h"
#include "support/system/startup_priority.h"

// Gives the wording of what can go wrong while names, accesses and set expressions are verified,
// and hands the table to the catalogue through a static object. A row holds the key, a severity,
// the French text, then the English one. Both texts of a row take the same conversions in the same
// order, so one argument list serves either language; a reworded text must keep that.
// QOP_INTERFACE_ACCESS::object_value, for instance, passes a name, 1 and the count found, so three
// objects read as required 1, result 3. The row of nulls closes the table, and new rows go above
// it.
const MESSAGE_ROW access_message_rows[] = {
    {"VER_impossible_access", SEVERITY_ERROR, "L'acces a cet element est impossible : %s",
     "The element %s can't be accessed."},
    {"VER_impossible_object_access", SEVERITY_ERROR,
     "L'élément %s n'est ni un alias, ni un objet, ni une interface",
     "The alias, object or interface %s can't be accessed."},
    {"VER_impossible_cpp_cst_access", SEVERITY_ERROR,
     "L'élément %s n'est pas une constante de précompilation", "Element %s isn't a precompilation constant."},
    {"VER_explicit_DO_access", SEVERITY_ERROR, "L'accès direct à l'objet déduit %s est interdit.",
     "Direct access to deduced object %s is forbiden."},
    {"VER_expression_use_a_temporary_element", SEVERITY_ERROR,
     "L'expression '%s' fait reference a l'élément temporaire '%s'",
     "The expression '%s' uses the temporary element '%s'."},
    {"VER_not_conception_or_temporary_variable", SEVERITY_ERROR,
     "L'expression %s utilise une variable %s qui n'est ni constante de conception ni temporaire.",
     "The expression %s use the variable %s which is neither design constant nor temporary."},
    {"VER_use_of_built_type_variable", SEVERITY_WARNING,
     "L'utilisation des variables non temporaires du type %s est déconseillée, car ce type peut être "
     "construit "
     "par l'algorithme.",
     "use of variables of class %s is not advisable because this class may be built by the algorithm."},
    {"VER_cardinality_too_high", SEVERITY_ERROR,
     "La cardinalite %s de l'interface %s est trop elevee. Cardinalite requise : %d",
     "The cardinality %s of the interface %s is too big. Required cardinality : %d."},
    {"VER_cardinality_too_small", SEVERITY_ERROR,
     "La cardinalite %s de l'interface %s est trop petite. Cardinalite requise : %d",
     "The cardinality %s of the interface %s is too small. Required cardinality : %d."},
    {"VER_not_an_object_access_expression", SEVERITY_ERROR, "L'expression %s n'est pas un acces objet",
     "The expression %s is not an object access."},
    {"VER_in_unknown_access", SEVERITY_INFO, "Lors de la verification de l'inconnue %s,",
     "During the control of the unknown %s,"},
    {"VER_not_a_real_unknown_variable", SEVERITY_ERROR,
     "L'inconnue %s n'est pas de domaine REEL. Domaine obtenu : %s",
     "The unknown %s domain is not REAL. Resulted domain : %s"},
    {"VER_non_variable_expression", SEVERITY_ERROR, "L'expression %s n'est pas une expression variable.",
     "The expression %s is a constant expression."},
    {"VER_not_a_variable_access", SEVERITY_ERROR, "L'expression %s n'est pas un acces à une variable.",
     "The expression %s is not a variable access."},
    {"VER_two_unknowns", SEVERITY_WARNING, "L'expression %s est deja une inconnue.",
     "The expression %s has already been defined as an unknown."},
    {"VER_old_fashion_type_access_expression", SEVERITY_WARNING,
     "L'acces au type %s est sous une forme TALME0 obsolete, utilisez de préférence OBJET DE_TYPE",
     "The access to the class %s is an old fashion TALME0, use the new expression OBJECT OF_CLASS."},
    {"VER_not_a_set_access", SEVERITY_ERROR, "L'expression %s n'est pas un acces ensemble",
     "The expression %s is not a set access."},
    {"VER_type_not_defined", SEVERITY_ERROR, "Le type %s n'existe pas dans le modele.",
     "The class %s is not defined in the model."},
    {"VER_not_a_sub_type", SEVERITY_ERROR, "Le type %s n'est pas un sous-type du type %s.",
     "The class %s is not a under-class of the class %s"},
    {"VER_non_constant_expression", SEVERITY_ERROR, "L'expression %s de %s n'est pas constante,",
     "The expression %s of %s is not constant."},
    {"VER_not_an_interface_access", SEVERITY_ERROR,
     "L'expression %s n'est pas un acces interface pour l'operateur %s",
     "%s is not an interface access expression for %s operator."},
    {"VER_number_of_elements_not_equal", SEVERITY_ERROR,
     "Nombre incorrect d'objets dans l'interface %s.\n\tRequis : %d.\n\tObtenu : %d",
     "Unsuitable quantity of objects in the interface %s.\n\tRequired : %d.\n\tResult : %d"},
    {nullptr, 0, nullptr, nullptr},
};

namespace {
// Building this object is what enters the rows, so nothing needs to refer to it by name. C++
// leaves the order of dynamic initialisation between source files open, and init_priority fixes
// it: lower numbers run first, and objects without the attribute come after those that have it.
// The + 6 puts this step behind whatever is built at the base priority, since main_catalogue has
// to be constructed by then, and behind the + 3 registration of object_access_rows, which counts
// from the same base. Dropping the attribute or changing the number alters that order. The table
// has static storage, so its address stays valid throughout the run.
const MESSAGE_REGISTRATION access_rows_registration
    __attribute__((init_priority(TLM_STARTUP_PRIORITY(STARTUP_MAIN_CATALOGUE) + 6))) (main_catalogue,
                                                                                      access_message_rows);
} // namespace
