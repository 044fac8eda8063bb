// The messages of types, reliability-model models and the knowledge-base
// model, entered into main_catalogue at start-up (after the catalogue's own
// tables).  The texts are the system's own, as users know them.
#include "level1/kb/model_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW model_message_rows[] = {
    // Declarations on types and objects
    {"SCAN_gr_kind_defined_twice", SEVERITY_ERROR, "La forme graphique du type est definie deux fois",
     "The graphical form of the class is defined twice."},
    {"VER_no_overload_on_system_object", SEVERITY_ERROR,
     "Il n'est pas possible de definir de caracteristique sur un objet systeme.",
     "No characteristic can be defined on a system object."},
    {"SCAN_rule_name_used_twice", SEVERITY_ERROR, "Le nom de cette regle '%s' est deja defini en %s(%d)",
     "The rule '%s' name has already been defined in %s(%d)."},
    {"SCAN_variable_name_used_twice", SEVERITY_ERROR,
     "Le nom de cette variable '%s' est deja defini en %s(%d)",
     "The variable '%s' name has already been defined in %s(%d)."},
    {"VER_same_name_for_variable_and_interface", SEVERITY_ERROR,
     "Le nom de cette variable %s est identique a celui de l'interface en %s(%d)",
     "The variable %s name has already been used for an interface in %s(%d)."},
    {"SCAN_equation_name_used_twice", SEVERITY_ERROR,
     "Le nom de cette equation '%s' est deja defini en %s(%d)",
     "The equation '%s' name has already been defined in %s(%d)."},
    {"SCAN_rule_empty", SEVERITY_WARNING, "La regle est vide. Verifiez vos points-virgules !",
     "The rule is empty. Verify the semi-colons"},
    {"SCAN_interface_name_used_twice", SEVERITY_ERROR,
     "Le nom de cette interface '%s' est deja defini en %s(%d)",
     "The interface '%s' name has already been defined in %s(%d)."},
    {"VER_same_name_for_interface_and_variable", SEVERITY_ERROR,
     "Le nom de cette interface %s est identique a celui de la variable en %s(%d)",
     "The interface %s name has already been used for a variable in %s(%d)."},
    {"SCAN_name_used_twice_warning", SEVERITY_WARNING, "Ce nom '%s' a deja ete cite dans l'enumeration.",
     "The name '%s' has already been used."},
    // Overloading of variables
    {"VER_types_of_variable_different", SEVERITY_ERROR, "La variable heritee %s est a la fois %s et %s",
     "The inherited variable %s is in the same time %s and %s"},
    {"VER_in_variable_overload", SEVERITY_INFO, "Lors de la surcharge de la variable %s",
     "During the overload of the variable %s,"},
    {"VER_domain_overload", SEVERITY_ERROR, "Le domaine %s de la variable %s est surcharge en %s.",
     "The domain %s of the variable %s is overloaded with %s"},
    {"VER_enumerated_domain_overload", SEVERITY_WARNING,
     "Le domaine %s de la variable %s est surcharge par un domaine %s dont l'intersection avec le domaine "
     "initial est vide.",
     "The domain %s of the variable %s is overloaded by the domain %s. The intersection between these two "
     "domains is empty."},
    // The knowledge base
    {"SCAN_type_name_defined_twice", SEVERITY_ERROR, "Le nom de ce type '%s' est deja defini en %s(%d)",
     "The class '%s' name has already been defined in %s(%d)."},
    {"SCAN_object_name_used_twice", SEVERITY_ERROR, "L'objet %s a deja ete defini dans le modele %s(%d)",
     "The object %s has already been defined in the model %s(%d)."},
    {"VER_object_overload_system_object", SEVERITY_ERROR,
     "L'objet normal '%s' ne peut pas surcharger un objet systeme defini en %s(%d)",
     "The object '%s' can't overload the system object defined in %s(%d)."},
    {"SCAN_stage_name_defined_twice", SEVERITY_ERROR,
     "L'etape %s est definie deux fois a des niveaux differents",
     "The step %s is defined twice at different stages."},
    {"SCAN_gr_filter_name_used_twice", SEVERITY_ERROR, "Le nom du filtre '%s' est deja defini en %s(%d)",
     "The filter '%s' name has already been defined in %s(%d)."},
    {"SCAN_no_current_fiab_model_set", SEVERITY_ERROR,
     "Aucun ensemble de modeles fiabilistes n'est en cours de definition : %s est ignore.",
     "No reliability-model set is being defined: %s is ignored."},
    {nullptr, 0, nullptr, nullptr},
};
