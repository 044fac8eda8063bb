// The messages of the graphic descriptions of types and of the workbench's
// filters and processing models.
// The texts are the system's own, as users know them.
#include "level1/kb/graphic_messages.h"

#include "support/messages/message_catalogue.h"

// Gives each message key of the graphic checks its severity, then its French and its English text.
// The VER_in_ rows word the contexts that GR_CONTEXT opens around a check, and the error rows word
// what is reported inside them. Callers pass their arguments by position, so both languages must
// keep the same placeholders in the same order: SCAN_gr_variant_name_used_twice takes the member's
// name, then the file and line of the one already held, hence '%s', %s and %d. A key must match
// the string used at the call. The array is declared without a size, so the row with a null key
// has to stay last.
const MESSAGE_ROW graphic_message_rows[] = {
    // Reading
    {"SCAN_gr_variant_name_used_twice", SEVERITY_ERROR,
     "Le nom de cette variante graphique '%s' est deja defini en %s(%d)",
     "The graphic variant '%s' name has already been defined in %s(%d)."},
    {"SCAN_gr_cnx_pt_name_used_twice", SEVERITY_ERROR,
     "Le nom du point de connexion '%s' est deja defini en %s(%d)",
     "The connection point '%s' name has already been defined in %s(%d)."},
    {"ALL_in_the_xml_node", SEVERITY_INFO, "Dans le noeud XML %s", "In the XML node %s"},
    {"ALL_in_the_gr_var", SEVERITY_INFO, "Dans la variante graphique %s,", "In the graphic variant %s,"},
    // Inheritance
    {"VER_in_gr_variant_inheritance", SEVERITY_INFO, "Lors de l'heritage de la variante graphique %s",
     "During the inheritance of the graphic variant %s,"},
    {"VER_in_gr_cnx_pt_inheritance", SEVERITY_INFO, "Lors de l'heritage du point de connexion %s",
     "During the inheritance of the connection point %s,"},
    {"VER_not_a_sub_type", SEVERITY_ERROR, "Le type %s n'est pas un sous-type du type %s.",
     "The class %s is not a under-class of the class %s"},
    {"VER_no_inherited_element", SEVERITY_ERROR,
     "L'element '%s' n'est pas defini dans le type '%s' dont il herite.",
     "The element '%s' is not defined in the class '%s' from witch it inherits."},
    // Verification
    {"VER_in_verify_gr_variant", SEVERITY_INFO, "Lors de la verification de la variante graphique %s,",
     "During the control of the graphic variant %s,"},
    {"VER_in_verify_gr_connection_pt", SEVERITY_INFO, "Lors de la verification du point de connexion %s,",
     "During the control of the connection point %s,"},
    {"VER_in_verify_gr_connection", SEVERITY_INFO, "Lors de la verification de la connexion %s,",
     "During the control of the connection %s,"},
    {"VER_in_verify_int_fill", SEVERITY_INFO,
     "Lors de la verification de la regle de remplissage %s avec le type %s,",
     "During the control of the filling rule %s whith the class %s ,"},
    {"VER_in_verify_gr_filter", SEVERITY_INFO, "Lors de la verification du filtre %s,",
     "During the control of the filter %s,"},
    {"VER_in_verify_gr_processing", SEVERITY_INFO, "Lors de la verification du traitement %s,",
     "During the control of the processing %s,"},
    {"VER_visualisation_not_defined", SEVERITY_ERROR, "La visualisation '%s' n'est pas definie",
     "The visualization '%s' is not defined."},
    {"VER_incompatible_filling_rule", SEVERITY_ERROR,
     "Regle de remplissage %s incompatible avec le point de connexion",
     "Filling rule %s incompatible with connection point."},
    {"VER_interface_not_defined", SEVERITY_ERROR, "L'interface %s n'est pas definie.",
     "The interface %s is not defined."},
    {nullptr, 0, nullptr, nullptr},
};
