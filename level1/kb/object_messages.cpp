// The messages of objects, interface contents and equations: parts given
// twice, the declarations that a name already taken refuses, and the
// building of an object from its type.  The texts are the catalogue's own.
#include "level1/kb/object_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW object_message_rows[] = {
    // Equations.
    {"SCAN_formula_defined_twice", SEVERITY_ERROR, "Duplication de la formule dans %s.",
     "Formula duplication in %s."},
    {"SCAN_system_defined_twice", SEVERITY_ERROR, "Duplication du systeme dans %s.",
     "System duplication in %s."},

    // Interface contents.
    {"SCAN_define_kind_not_allowed", SEVERITY_ERROR, "Definition du GENRE de l'interface '%s' interdit.",
     "KIND definition of the interface '%s' is prohibited"},
    {"SCAN_object_defined_twice_in_interface", SEVERITY_ERROR,
     "L'objet '%s' a deja ete defini dans l'interface %s",
     "The object '%s' has already been defined in the interface %s"},

    // Building an object from its type.
    {"INST_object_inherite_from_type", SEVERITY_INFO, "Lors de l'heritage de l'objet '%s' du type '%s',",
     "During the inheritance of the object %s of the class '%s',"},
    {"INST_type_of_object_unknown", SEVERITY_ERROR, "Le type '%s' est inconnu", "The class '%s' is unknown."},
    {nullptr, 0, nullptr, nullptr},
};
