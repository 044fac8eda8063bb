// The messages of the verification of computing expressions, entered into
// main_catalogue at start-up (after the catalogue's own tables).  The two
// messages that the environment's domain checks share with the argument
// lists (VER_non_boolean_expression, VER_incorrect_domains) are registered
// with the environment's rows.
#include "operators/verification_messages.h"

#include "support/messages/message_catalogue.h"

// Pairs each verification message key with a severity and two printf-style texts, French first and
// English second. The same arguments fill whichever text is chosen, so both must keep the same
// placeholders in the same order: VER_cardinality_too_high_for_linearity takes two strings and
// then an integer in either language. VER_incompatible_domains and
// VER_warning_incompatible_domains carry identical texts and differ in severity alone, so the key
// decides whether a mismatch counts as an error or a warning. The header declares the array
// without a size, so the row of nulls must stay last: it marks where the rows end.
const MESSAGE_ROW verification_message_rows[] = {
    {"VER_conversion_not_allowed", SEVERITY_ERROR,
     "La conversion %s vers %s est impossible dans l'expression %s",
     "The conversion %s to %s is unsuitable in the expression %s."},
    {"VER_incorrect_expr_domain", SEVERITY_ERROR,
     "Le domaine de %s est incorrect.\n\tDomaine attendu : %s.\n\t Domaine obtenu : %s.",
     "the domain of %s is unsuitable.\n\tRequired Domain : %s.\n\tResulted Domain : %s."},
    {"VER_incompatible_domains", SEVERITY_ERROR, "Domaine %s incompatible avec %s dans %s.",
     "The domain %s is unsuitable with %s in %s."},
    {"VER_warning_incompatible_domains", SEVERITY_WARNING, "Domaine %s incompatible avec %s dans %s.",
     "The domain %s is unsuitable with %s in %s."},
    {"VER_domain_incompatible_with_operator", SEVERITY_ERROR,
     "Domaine %s incompatible avec l'operateur dans l'expression %s.",
     "The domain %s is unsuitable with the operator in the expression %s."},
    {"VER_expression_not_linear", SEVERITY_ERROR, "Probleme de linearite sur cette expression : %s",
     "Linearity problem on the expression %s."},
    {"VER_cardinality_too_high_for_linearity", SEVERITY_ERROR,
     "La cardinalite %s de l'expression %s est trop elevee pour que la formule soit lineaire. Cardinalite "
     "requise : %d",
     "The cardinality %s of the expression %s is too big so that the formula won't be linear. Required "
     "cardinality : %d."},
    {"VER_k_is_not_an_integer_value", SEVERITY_ERROR,
     "L'expression %s n'est pas de domaine ENTIER. Domaine obtenu : %s",
     "The expression %s domain is not INTEGER. Resulted domain : %s"},
    {"VER_expression_not_boolean", SEVERITY_ERROR,
     "L'expression %s n'est pas booleenne. Domaine obtenu : %s.",
     "The expression %s is not boolean. Resulted domain : %s."},
    {"VER_no_failure_in_type_or_object", SEVERITY_WARNING,
     "Utilisation de MARCHE / PANNE sur le type ou objet '%s' sans PANNE",
     "WORKING / FAILURE Can't be used in the class or the object %s without FAILURE."},
    {"VER_algo_system_not_defined", SEVERITY_ERROR, "Le systeme %s n'est pas defini dans l'algorithme %s",
     "The system %s is not defined in the algorithme %s."},
    {nullptr, 0, nullptr, nullptr},
};
