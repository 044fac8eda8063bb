// The messages of object control and of the verification of interface
// contents.  The texts are the system's own, as users know them.
#include "level1/check/object_control_messages.h"

#include "support/messages/message_catalogue.h"

// Pairs each message key with a severity, a French text and an English text, for control(),
// verify() and check_cardinality() to report by key. The placeholders follow the order of the
// arguments those callers pass, so both texts of a row must keep the same ones in the same order.
// With bounds 2 to 4 and 5 names, for instance, the out-of-range row receives the interface name,
// then 2, 4 and 5. The header declares the array without a size, so the closing row of nulls marks
// its end and new rows must go before it.
const MESSAGE_ROW object_control_message_rows[] = {
    // Object control.
    {"VER_in_object_control", SEVERITY_INFO, "Lors de la verification de l'objet %s,",
     "During the control of the object %s,"},
    {"VER_fatal_rule_error", SEVERITY_ERROR,
     "Erreur fatale dans une règle locale d'un objet : détruisez l'objet",
     "Fatal error in an object local rule : destroy the object."},

    // Interface contents against their definitions.
    {"VER_interface_0_without_interface_1", SEVERITY_ERROR,
     "L'interface %s n'est pas definie dans le type de l'objet.",
     "The interface %s is not defined in the object class."},
    {"VER_interface_1_without_type", SEVERITY_ERROR,
     "Le type de la facette GENRE de l'interface %s n'existe pas.",
     "The class of the interface %s slot KIND is not defined."},
    {"VER_number_of_elements_too_small", SEVERITY_ERROR,
     "Trop peu d'objets dans l'interface %s.\n\tMinimum requis : %d.\n\tObtenu : %d",
     "Too few objects in the interface %s.\n\tRequired minimum : %d.\n\tResult: %d"},
    {"VER_number_of_elements_out_of_range", SEVERITY_ERROR,
     "Nombre d'objets en dehors des limites pour l'interface %s.\n\tMinimum requis : %d.\n\tMaximum requis : "
     "%d.\n\tObtenu : %d",
     "Quantity of objects out of boundaries for the interface %s.\n\tRequired Minimum : %d.\n\tRequired "
     "Maximum : %d.\n\tResult : %d"},
    {"VER_object_not_defined", SEVERITY_ERROR, "Objet %s non defini dans le modele",
     "The object %s is not defined in model"},
    {"VER_object_not_of_good_type", SEVERITY_ERROR,
     "L'objet %s n'a pas un type compatible avec le genre de l'interface %s.\n\tType requis : %s\n\tType de "
     "l'objet : %s",
     "The object %s has not a suitable class for the interface %s kind.\n\tRequired class : %s\n\tResulted "
     "class : %s"},
    {nullptr, 0, nullptr, nullptr},
};
