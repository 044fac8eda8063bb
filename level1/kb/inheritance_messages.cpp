// The messages of inheritance, of the redefinition of members and of the
// controls of types, entered into main_catalogue at start-up (after the
// catalogue's own tables).  The texts are the system's own, as users know them.
#include "level1/kb/inheritance_messages.h"

#include "support/messages/message_catalogue.h"

const MESSAGE_ROW inheritance_message_rows[] = {
    // Inheritance
    {"VER_in_inheritance_resolving", SEVERITY_INFO, "Lors de la resolution de l'heritage du type %s,",
     "During the resolving of the class %s inheritance,"},
    {"VER_loop_in_inheritance", SEVERITY_ERROR, "Le type %s est dans une boucle d'heritage",
     "The class %s is in an inheritance loop."},
    {"VER_node_link_mix", SEVERITY_ERROR, "Melange entre noeud et lien.", "Mix with node and link."},
    // Redefinition of members
    {"VER_interface_overload_error", SEVERITY_WARNING,
     "Le type %s n'est pas un sous-type du genre %s de l'interface %s.",
     "The class %s is not a kind %s under-class of the interface %s."},
    {"VER_equation_overload_forbidden", SEVERITY_ERROR,
     "La surcharge de l'equation %s du type par celle de l'objet est interdite.",
     "The overload of the class equation %s by the object eaquation is prohibited."},
    {"VER_rule_overload_forbidden", SEVERITY_ERROR,
     "La surcharge de la regle %s du type par celle de l'objet est interdite.",
     "The overload of the class rule %s by the object rule is prohibited."},
    {"VER_type_of_rules_different", SEVERITY_WARNING,
     "La regle %s est definie comme regle d'interaction et regle d'occurrence dans le meme type.",
     "The rule %s defines an interaction rule and an occurrence rule in the same class."},
    {"VER_same_transitions_name", SEVERITY_WARNING,
     "Meme nom de transition '%s' dans des regles differentes '%s'(%d) et '%s'(%d)",
     "The same transition name '%s' is used in different rules '%s'(%d) and '%s'(%d)"},
    // Controls
    {"VER_in_interface_control", SEVERITY_INFO, "Lors de la verification des interfaces du type %s,",
     "During the control of the class %s interfaces,"},
    {nullptr, 0, nullptr, nullptr},
};
