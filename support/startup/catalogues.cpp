// The process-wide catalogues and the message tables they register at
// start-up.
//
// Display catalogues are built before the message catalogues that print with
// them; all three message catalogues write their text form on the error
// stream.  main_table holds the records of the main catalogue whose texts
// belong to the foundation: it follows the XML reader's rows, which the main
// catalogue enters first.  The other components' records are entered from the
// start-up list of level1/study/message_tables.cpp.
#include "support/messages/message_catalogue.h"

#include "support/keywords/keywords.h"
#include "support/system/startup_priority.h"
#include "support/xmlreader/xml_reader.h"

#include <iostream>

// The message tables come first, then the objects that enter them, each built at the priority of
// its start-up step. A message catalogue is given the address of a display catalogue, one or two
// tables and the error stream, so its display must have a lower step and the stream must be ready
// before both. Each row holds a key, a severity, the French format and the English one. A report
// passes one argument list whichever language is printed, so both formats of a row need the same
// conversions in the same order, as the %d and three %g of INST_law_value_out_of_bounds show. The
// null key ends each table.
const MESSAGE_ROW main_table[] = {
    {"ALL_error_in_open_file", SEVERITY_ERROR, "Ouverture du fichier %s impossible.", "Can't open file %s"},
    {"ALL_in_the_object", SEVERITY_INFO, "Dans l'objet %s,", "In the object %s,"},
    {"INST_law_value_out_of_bounds", SEVERITY_ERROR,
     "Le parametre de loi n°%d est hors de l'intervalle [%g ; %g] : %g",
     "The distribution parameter n°%d must be within [%g,%g]. Resulted value : %g"},
    {"OD_error_stop", SEVERITY_ERROR, "Erreur fatale à l'exécution", "Fatal error during execution"},
    {nullptr, 0, nullptr, nullptr},
};

// Every text conversion in this table is cut at 700 bytes, which bounds the length of a message
// whatever name or expression is passed: a text of 2000 bytes prints its first 700, and
// TLM_used_rule with its three texts adds at most 2100 bytes to its fixed words. A new row should
// keep the .700. The precision counts bytes, not letters, so a multi-byte accented letter can be
// split at the cut. Numbers use a plain %d and their place matters: TLM_attr_init_error takes the
// count before the text, TLM_not_square_matrix the name before the two sizes.
const MESSAGE_ROW level0_table[] = {
    {"TLM_free_info", SEVERITY_INFO, "%.700s", "%.700s"},
    {"TLM_unknown_group", SEVERITY_ERROR, "Groupe inconnu : %.700s.", "Unknown group : %.700s."},
    {"TLM_init_loop", SEVERITY_ERROR, "Boucle sur l'attribut %.700s pendant l'initialisation",
     "Loop on the attribute %.700s during initialisation."},
    {"TLM_attr_used_before_init", SEVERITY_ERROR, "L'attribut %.700s est utilisé avant d'être initialisé",
     "The attribute %.700s is used before initialization."},
    {"TLM_attr_init_error", SEVERITY_ERROR,
     "Les %d attributs suivants ne peuvent être initialisés :\n%.700s.",
     "Following %d attributes cannot be initialized :\n%.700s."},
    {"TLM_uncoherent_equation", SEVERITY_ERROR, "Equation %.700s(%.700s) incohérente.",
     "Uncoherent equation : %.700s(%.700s)."},
    {"TLM_not_square_matrix", SEVERITY_ERROR,
     "La matrice du système %.700s n'est pas carrée : %d lignes, %d colonnes.",
     "The matrix of the system %.700s is not square : %d lines, %d columns."},
    {"TLM_system_error", SEVERITY_ERROR, "Erreur à la résolution du système %.700s.",
     "Error while resolving the system %.700s."},
    {"TLM_stage_not_stable", SEVERITY_ERROR, "L'étape %.700s ne sature pas après %d tours.",
     "Stage %.700s is not stable after %d turns."},
    {"TLM_zero_divide", SEVERITY_ERROR, "Division par zéro.", "Zero divide."},
    {"TLM_log_error", SEVERITY_ERROR, "Le paramètre de log doit être strictement positif.",
     "The parameter of log must be stricly greater than 0."},
    {"TLM_fact_error", SEVERITY_ERROR, "Le paramètre de fact doit être positif.",
     "The parameter of fact must be greater than 0."},
    {"TLM_sqrt_error", SEVERITY_ERROR, "Le paramètre de sqrt doit être positif.",
     "The parameter of sqrt must be greater than 0."},
    {"TLM_pow_error", SEVERITY_ERROR, "Erreur sur les paramètres de **.", "Error on the parameters of **."},
    {"TLM_fire_error", SEVERITY_ERROR, "La loi %.700s n'a pas pu être tirée.",
     "The distribution %.700s hasn't been fired."},
    {"TLM_T0_error", SEVERITY_ERROR, "Parametre T0 négatif pour la loi %.700s.",
     "T0 is negative for the distribution %.700s."},
    {"TLM_gamma_S_error", SEVERITY_ERROR, "Erreur sur le paramètre S de la loi gamma.",
     "Bad value for the parameter S in gamma law."},
    {"TLM_gamma_AT_error", SEVERITY_ERROR, "Erreur sur les paramètres A et T de la loi gamma : A<=T.",
     "Bad value for parameters A and T in gamma law: A<=T."},
    {"TLM_lgn_S_error", SEVERITY_ERROR, "Erreur sur le paramètre S de la loi log-normale.",
     "Bad value for the parameter S in log-normal law."},
    {"TLM_point_F_error", SEVERITY_ERROR, "Erreur sur les paramètres Fj de la loi point.",
     "Bad value for parameters Fj in point law."},
    {"TLM_point_T_error", SEVERITY_ERROR, "Erreur sur les paramètres Tj de la loi point : Tj<0.",
     "Bad value for parameters Tj in point law : Tj<0."},
    {"TLM_uniform_AB_error", SEVERITY_ERROR, "Erreur sur les paramètres A et B de la loi uniforme : A>B.",
     "Bad value for parameters A and B in uniform law: A>B."},
    {"TLM_beta_ab_error", SEVERITY_ERROR, "Erreur sur les paramètres a et b de la loi beta : a>b.",
     "Bad value for parameters a and b in beta law: a>b."},
    {"TLM_triang_ABM_error", SEVERITY_ERROR,
     "Erreur sur les paramètres A, B et M de la loi triangle : A>B ou M>B ou M<B.",
     "Bad value for parameters A, B and M in triangle law: A>B ou M>B ou M<B."},
    {"TLM_weibull_S_error", SEVERITY_ERROR, "Erreur sur le paramètre S de la loi de Weibull.",
     "Bad value for the parameter S in Weibull law."},
    {"TLM_weibull_AT_error", SEVERITY_ERROR, "Erreur sur les paramètres A et T de la loi de Weibull: A<=T.",
     "Bad value for parameters A and T in Weibull law: A<=T."},
    {"TLM_weibull_TAbeta_error", SEVERITY_ERROR,
     "Erreur sur un des paramètres T, A ou beta de la loi de Weibull.",
     "Bad value for one parameter T, A or beta in Weibull law."},
    {"TLM_frechet_error", SEVERITY_ERROR, "Erreur sur un des paramètres de la loi de Frechet.",
     "Bad value for one parameter in Frechet law: negative value."},
    {"TLM_exp_error", SEVERITY_ERROR,
     "Erreur sur le taux de défaillance de la loi exponentielle : lambda<=0.",
     "Bad value for the failure rate in exponential law: lambda<=0."},
    {"TLM_TC_error", SEVERITY_ERROR, "Erreur sur le temps constant de la loi TC : valeur négative.",
     "Bad value for the constant time in CT law: its value is negative."},
    {"TLM_cycle_T_error", SEVERITY_ERROR, "Erreur sur le paramètre T de la loi cycle : T<=0.",
     "Bad value for the parameter T in cycle law: T<=0."},
    {"TLM_erlang_lambda_error", SEVERITY_ERROR,
     "Erreur sur un des paramètres lambda de la loi d'Erlang : valeur négative.",
     "Bad value for one parameter lambda in Erlang law: negative value."},
    {"TLM_erlang_k_error", SEVERITY_ERROR, "Erreur sur un des paramètres k de la loi d'Erlang : k<1.",
     "Bad value for one parameter k in Erlang law: k<1."},
    {"TLM_gumbel_error", SEVERITY_ERROR, "Erreur sur un paramètre de la loi de Gumbel.",
     "Bad value for one parameter in Gumbel law."},
    {"TLM_pareto_error", SEVERITY_ERROR, "Erreur sur un des paramètres de la loi de Pareto.",
     "Bad value for one parameter in Pareto law."},
    {"TLM_normal_error", SEVERITY_ERROR, "Erreur sur un paramètre de la loi normale.",
     "Bad value for one parameter in normal law."},
    {"TLM_lgn_AT_error", SEVERITY_ERROR, "Erreur sur les paramètres A et T de la loi log-normale : A<=T.",
     "Bad value for parameters A and T in log-normal law: A<=T."},
    {"TLM_lgn_ABT_error", SEVERITY_ERROR, "Erreur sur un des paramètres de la loi log-normale.",
     "Bad value for one parameter in log-normal law."},
    {"TLM_no_modified_attr", SEVERITY_INFO, "Aucune valeur modifiee", "No modified attribute"},
    {"TLM_used_rule", SEVERITY_INFO, "Règle %.700s de %.700s déclanchée : %.700s",
     "Rule %.700s of %.700s used : %.700s"},
    {"TLM_stage_stable", SEVERITY_INFO, "L'étape %.700s sature après %d tours.",
     "Stage %.700s is stable after %d turns."},
    {nullptr, 0, nullptr, nullptr},
};

namespace {
// The standard streams exist before the first catalogue may write on them.
std::ios_base::Init streams_ready TLM_STARTUP(STARTUP_STANDARD_STREAMS);
} // namespace

// Step 5 gives priority 1000 + 10 * 5 = 1050, and the catalogue that takes this object's address
// has 1060, so the display is complete when the pointer is handed over. At exit the order turns
// round and the display outlives its user. It starts without a keyword table.
DISPLAY_CATALOGUE spare_display TLM_STARTUP(STARTUP_SPARE_DISPLAY);
// Only the XML reader's rows are entered here, not main_table, so the ALL_, INST_ and OD_ records
// are not among the rows this catalogue starts with. It receives the address of std::cerr, which
// streams_ready has initialised at priority 1010.
MESSAGE_CATALOGUE spare_catalogue TLM_STARTUP(STARTUP_SPARE_CATALOGUE)(&spare_display, xml_reader_table,
                                                                       &std::cerr);
// Built from keyword_table at priority 1090. None of the message catalogues below prints through
// it: each has a display of its own, so this one depends on no neighbour and only has to precede
// the later steps that read keywords.
DISPLAY_CATALOGUE keyword_catalogue TLM_STARTUP(STARTUP_KEYWORD_CATALOGUE)(keyword_table);
// The display of main_catalogue, built one step before it (1100 against 1110). Like spare_display
// it is given no keyword table at construction, unlike level0_display.
DISPLAY_CATALOGUE message_display TLM_STARTUP(STARTUP_MESSAGE_DISPLAY);
// The order of the two table arguments is the order in which the rows are entered. Step 11 places
// the catalogue before the cached keys of step 12 and before all objects of ordinary priority, so
// the constructors of those can already report through it, and so can their destructors, since
// they are destroyed first.
MESSAGE_CATALOGUE main_catalogue TLM_STARTUP(STARTUP_MAIN_CATALOGUE)(&message_display, xml_reader_table,
                                                                     main_table, &std::cerr);
// This object and level0_display are filled from the same level0_keyword_table but remain two
// separate catalogues: a row added to the table reaches both, whereas a change made to one object
// is not made to the other.
DISPLAY_CATALOGUE
level0_keyword_catalogue TLM_STARTUP(STARTUP_LEVEL0_KEYWORD_CATALOGUE)(level0_keyword_table);
// Priority 1310, directly before the catalogue that prints with it. It is the only display of a
// message catalogue here that is given keywords when it is built.
DISPLAY_CATALOGUE level0_display TLM_STARTUP(STARTUP_LEVEL0_DISPLAY)(level0_keyword_table);
// Starts with the TLM_ rows alone, without the XML reader's rows, so the other two catalogues do
// not get these records at construction and a TLM_ key has to be reported here. With step 32 it is
// the last of the three to be built and the first to be destroyed.
MESSAGE_CATALOGUE level0_catalogue TLM_STARTUP(STARTUP_LEVEL0_CATALOGUE)(&level0_display, level0_table,
                                                                         &std::cerr);
