// The messages of the study model's configurations and of the study and
// configuration parsers, entered into main_catalogue at start-up (after the
// catalogue's own tables).  The texts are the system's own, as users know them.
#include "level1/study/study_messages.h"

#include "support/messages/message_catalogue.h"

// Gives each message key its severity, its French text and its English text, and ends with a row
// of null pointers, because the header declares the array without a size. Both texts of a row take
// the same arguments in the same order: for CONFIG_variable_not_defined, the variable and then the
// object. A changed placeholder must therefore be changed in both languages and at the callers.
// Texts ending in a comma mostly serve as contexts pushed around an operation, the others as
// reports made inside it. The header must stay included here, since its extern declaration gives
// this const array external linkage.
const MESSAGE_ROW study_message_rows[] = {
    // Configurations
    {"SCAN_configuration_defined_twice", SEVERITY_ERROR, "La configuration %s est définie deux fois.",
     "The configuration %s has already been defined."},
    {"CONFIG_description_defined_twice", SEVERITY_ERROR,
     "Facette DESCRIPTION deja definie pour la configuration.\n\tDescription : %s.\n\tDescription ajoutee : "
     "%s.",
     "DESCRIPTION has already been defined for the configuration.\n\tDescription : %s.\n\tAdded description "
     ": "
     "%s."},
    {"CONFIG_manual_rule_defined_twice", SEVERITY_ERROR,
     "La règle manuelle %s est déjà présente dans la configuration.",
     "Manual rule %s is already called in the configuration"},
    {"CONFIG_config_fiab_defined_twice_on_same_object_failure", SEVERITY_WARNING,
     "Plusieurs données de fiabilité sont définies pour la panne %s de l'objet %s",
     "Too many reliability data are defined for the failure %s of the object %s "},
    {"CONFIG_OD_modif_loosed", SEVERITY_ERROR,
     "La variable %s DE %s ne peut être modifiée car l'objet est déduit et va être détruit.",
     "The variable %s OF %s cannot be modified because the object is a deduced one and will be destroyed."},
    {"CONFIG_object_not_defined", SEVERITY_ERROR, "L'objet %s n'existe pas.",
     "The object %s is not defined."},
    {"CONFIG_variable_not_defined", SEVERITY_ERROR, "La variable %s de l'objet %s n'existe pas.",
     "The variable %s of the object %s is not defined."},
    {"CONFIG_variable_is_not_a_failure", SEVERITY_ERROR, "La variable %s de l'objet %s n'est pas une panne.",
     "The variable %s of the object %s  is not a failure."},
    {"CONFIG_overload_non_fiabilistic_failure", SEVERITY_ERROR,
     "La panne %s de l'objet %s n'est pas une panne associée à des données fiabilistes.",
     "The failure %s of the object %s is not a failure with reliability data."},
    {"VER_flag_modif_concept_const", SEVERITY_ERROR,
     "La constante de conception %s(%s) ne peut être modifiée par le drapeau %s.",
     "The conception constant %s(%s) cannot be modified by flag %s."},
    {"VER_in_verify_configuration", SEVERITY_INFO, "Lors de la verification de la configuration %s,",
     "During the control of the configuration %s,"},
    {"VER_in_verify_config_value", SEVERITY_INFO,
     "Lors de la verification de la configuration sur la variable %s de l'objet %s,",
     "During the control of the configuration on the variable %s of the object %s ,"},
    {"VER_in_verify_config_fiab", SEVERITY_INFO,
     "Lors de la verification des données de fiabilité sur la panne %s de l'objet %s,",
     "During the control of reliability values  on the failure %s of the object %s ,"},
    {"CONFIG_in_instanciating_configuration", SEVERITY_INFO,
     "Lors de l'instanciation de la configuration %s,", "During the instanciation of the configuration %s,"},
    {"CONFIG_in_applying_configuration", SEVERITY_INFO, "Lors de l'application de la configuration %s,",
     "During the application of the configuration %s,"},
    {"CONFIG_in_set_value", SEVERITY_INFO, "Lors de l'affectation %s(%d),", "During the assignment %s(%d),"},
    // Instantiation of a study
    {"VER_no_object_defined", SEVERITY_ERROR, "Aucun objet n'est defini dans le modele.",
     "No object in the model. You must define one object at least."},
    {"VER_no_base_configuration_defined", SEVERITY_INFO, "Aucune configuration de base n'est définie",
     "You must define the basis profile."},
    {"INST_loop_in_the_constant_evaluation", SEVERITY_ERROR,
     "Boucle dans le calcul des valeurs initiales des constantes :\n%s",
     "Loop within the computation of constants initial values :\n%s"},
    {"OD_algo_stopped_treatment", SEVERITY_ERROR, "L'algorithme %s a arrêté le traitement.",
     "The algorithm %s stopped the treatment."},
    {"VER_too_many_loops", SEVERITY_ERROR,
     "Trop de boucles effectuées avant stabilisation des objets déduits.",
     "Too many loops done before deduced objects stabilization."},
    {"ALL_in_initial_value_computation", SEVERITY_INFO, "Lors du calcul des valeurs initiales des constantes",
     "During the computation of constants initial values"},
    // Study and configuration texts
    {"ALL_no_type_definition_in_BDF", SEVERITY_ERROR, "Definition du type '%s' non autorisee dans l'etude",
     "The definition of the class '%s' is prohibited in the study"},
    {"ALL_in_the_configuration", SEVERITY_INFO, "Dans la configuration %s,", "In the configuration %s,"},
    {"ALL_in_the_definitions_of_values", SEVERITY_INFO, "Dans la definition des valeurs de configuration,",
     "In the definition of configuration values,"},
    {nullptr, 0, nullptr, nullptr},
};
