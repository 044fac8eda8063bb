// The messages of the verification of actions, entered into main_catalogue at
// start-up (after the catalogue's own tables).
#include "operators/action_messages.h"

#include "support/messages/message_catalogue.h"

// Words the errors and warnings about assignments, formatted texts and the creation, naming or
// destruction of objects. The severity can depend on the context: assigning a reinitialised
// attribute is a warning in an occurrence rule but an error in an algorithm. Formats are treated
// unevenly too: with two conversions, three expressions fall under the warning row and one
// expression under the error row. The texts are themselves format strings, so a percent sign to be
// displayed is written twice, and both languages of a row must keep the same conversions in the
// same order. The header's extern declaration makes this const array visible to other files.
const MESSAGE_ROW action_message_rows[] = {
    {"VER_constant_assignation", SEVERITY_ERROR,
     "L'assignation a une constante est interdite dans l'expression %s.",
     "The assignment to a constant is prohibited in the expression %s."},
    {"VER_reinit_attribute_assignation_in_occur_rule", SEVERITY_WARNING,
     "Assignation d'un attribut reinitialise dans une regle d'occurrence : %s.",
     "The assignment of a reinitialised attribute in an occurrence rule : %s."},
    {"VER_reinit_attribute_assignation_in_algo", SEVERITY_ERROR,
     "L'attribut reinitialisé %s ne peut être modifié.",
     "The reinitialised attribute %s cannot be modified."},
    {"VER_incorrect_assign_domain", SEVERITY_ERROR,
     "Le domaine de l'operande droit de l'assignation %s est incorrect.\n\tDomaine attendu : %s.\n\t Domaine "
     "obtenu : %s.",
     "The right operand domain of the assignment %s is unsuitable.\n\tRequired domain : %s.\n\tResulted "
     "domain : %s."},
    {"VER_not_same_type", SEVERITY_ERROR,
     "Les types des membres de l'opérateur %s sont différents : %s et %s.",
     "Class of members of the %s opoerator are different : %s and %s."},
    {"VER_no_unknown_allowed", SEVERITY_ERROR, "L'emploi d'inconnues est interdit dans l'expression : %s",
     "Its forbidden to use unknowns the expression %s."},
    {"VER_unknown_format", SEVERITY_ERROR,
     "Format inconnu : '%s' ; les formats supportes sont : %%largeur[.precision]dieEfgG.",
     "Unknown format : '%s' ; supported formats are %%width[.precision]dieEfgG."},
    {"VER_too_many_expressions_to_format", SEVERITY_WARNING,
     "Trop d'expressions compte tenu du format : '%s'.",
     "Too many expressions with regard to format : '%s'."},
    {"VER_not_enough_expressions_to_format", SEVERITY_ERROR,
     "Pas assez d'expressions compte tenu du format : '%s'.",
     "Not enough expressions with regard to format : '%s'."},
    {"VER_destroy_object", SEVERITY_ERROR,
     "La suppression d'objets du type %s est interdite, car ce type n'est pas construit par l'algorithme.",
     "It's forbidden to destroy objects of the class %s because this class is not built by the algorithm."},
    {"VER_naming_object", SEVERITY_ERROR,
     "Le renommage d'objet du type %s est interdit, car ce type n'est pas construit par l'algorithme.",
     "Naming of objects of the class %s is forbidden because this class is not built by the algorithm."},
    {"VER_create_object", SEVERITY_ERROR,
     "Aucun objet du type %s ne peut être créé, car ce type n'est pas construit par l'algorithme.",
     "No object of the class %s may be created because this class is not built by the algorithm."},
    {"VER_only_type_must_be_defined", SEVERITY_ERROR,
     "Seul le type de l'objet doit etre defini dans l'operateur CONTRUIRE.",
     "Only the object class has to be defined for the BUILT operator."},
    {nullptr, 0, nullptr, nullptr},
};
