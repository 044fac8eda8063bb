// The messages of reading and verifying OD algorithms and their construction
// rules, entered into main_catalogue at start-up (after the catalogue's own
// tables).  The texts are the system's own, as users know them.
#include "level1/kb/algorithm_messages.h"

#include "support/messages/message_catalogue.h"

// Each row holds a key, a number, the French text and the English text, in that order. Both texts
// of a row carry the same %s places, at most one here, so an argument fits either language; keep
// them equal when editing. Long texts are split into adjacent literals that the compiler joins: a
// comma between two pieces would shift the fields, and a missing one would merge the French text
// with the English. The rows numbered 2 end in a comma because they only say where a problem was
// met. The row of null pointers marks the end and must stay last, since the array carries no
// length.
const MESSAGE_ROW algorithm_message_rows[] = {
    // Reading
    {"ALL_in_the_algo", 2, "Dans l'algorithme %s,", "In the algorithm %s,"},
    {"ALL_in_the_algo_rules", 2, "Dans les regles de l'algorithme %s,", "In the rules of the algorithm %s,"},
    {"ALL_in_the_algo_equ", 2, "Dans l'équation de construction %s,", "In the construction equation %s,"},
    {"ALL_in_the_algo_rule", 2, "Dans la regle de construction %s,", "In the construction rule %s,"},
    {"ALL_in_if_cpp", 2, "Dans la condition de précompilation,", "In the precompilation condition,"},
    {"SCAN_algo_rules_defined_twice", 6,
     "Les règles de construction des l'algorithme %s sont définies deux fois.",
     "The construction rules of the algorithm %s have already been defined."},
    // The algorithm
    {"VER_in_verify_OD_algorithme", 2, "Lors de la verification de l'algorithme %s,",
     "During the control of the algorithm %s,"},
    {"VER_no_algo_name_defined", 6, "Aucun nom d'algorithme n'a ete precise !",
     "Algorithm name is not defined."},
    {"VER_Built_Type_not_exist", 6, "Le type '%s' des objets a construire n'existe pas.",
     "Object classe '%s' which must be built is not defined."},
    {"VER_no_built_type", 6, "Aucun type construit n'est defini.", "Built object class is not defined."},
    {"VER_loop_algo_not_defined", 6, "L'algorithme de bouclage '%s' n'existe pas.",
     "The loop algorithme '%s' is not defined."},
    {"VER_bo_int_comp_not_exist", 6, "L'interface composant dans les blocs obstruction n'existe pas.",
     "The component interface  in  obstruction blocks is not defined."},
    {"VER_bo_int_comp_cardinal_error", 6,
     "La cardinalite de l'interface composant doit etre contenue dans [1;INFINI[.",
     "The component interface cardinality must be within [1,INFINITY[."},
    {"VER_bo_int_down_not_exist", 6, "L'interface aval des blocs obstruction n'existe pas.",
     "The down interface of obstruction blocks is not defined."},
    {"VER_bo_int_down_kind_error", 6, "L'interface aval doit etre du type bloc obstruction.",
     "The down interface must match the obstruction block class."},
    {"VER_bo_int_down_cardinal_error", 6,
     "L'interface aval ne doit pas avoir de contrainte sur la cardinalite.",
     "The down interface of obstruction blocks must not include cardinality constraints."},
    {"VER_bo_int_up_not_exist", 6, "L'interface amont des blocs obstruction n'existe pas.",
     "The up interface of obstruction blocks doesn't exist."},
    {"VER_bo_int_up_kind_error", 6, "L'interface amont doit etre du type bloc obstruction.",
     "The up interface must match the obstruction block class."},
    {"VER_bo_int_up_cardinal_error", 6,
     "L'interface amont ne doit pas avoir de contrainte sur la cardinalite.",
     "The up interface of obstruction blocks must not include cardinality constraints."},
    {"VER_bo_int_comp_type_error", 6,
     "L'interface composant des blocs obstruction doit posseder un GENRE compatible avec tous les types des "
     "composants contenus dans les blocs obstruction.",
     "The component interface KIND of obstruction blocks must match component classes included in "
     "obstruction "
     "blocks."},
    {"VER_comp_int_down_type_error", 6, "L'interface aval des composants n'existe pas.",
     "The down interface of obstruction blocks is not defined."},
    {"VER_comp_int_down_subtype_error", 6,
     "L'interface aval doit inclure des objets des sous-types des composants.",
     "The down interface must include only component sub-classes of the component class."},
    {"VER_comp_int_up_type_error", 6, "L'interface amont doit exister dans tous les composants.",
     "The up interface must be defined in all components."},
    {"VER_comp_int_up_subtype_error", 6,
     "L'interface amont doit inclure des objets des sous-types des composants.",
     "The up interface must include only component sub-classes of the component class."},
    {"VER_comp_int_bo_definition_error", 6,
     "L'interface bloc obstruction des composants doit etre definie dans tous les composants.",
     "The obstruction block interface in components must be defined in all components."},
    {"VER_comp_int_bo_type_error", 6,
     "L'interface bloc obstruction des composants doit pouvoir inclure des blocs obstructions.",
     "The obstruction block interface in components must be able to include obstruction blocks."},
    {"VER_comp_int_bo_cardinal_error", 6,
     "L'interface bloc obstruction des composants doit etre de cardinal 0 à X>=1.",
     "The obstruction block interface cardinality in components must be within [1,INFINITY[."},
    {"VER_naming_type_error", 6, "Le type des objets de nommage est defini mais n'existe pas dans la BDC.",
     "The naming object class is defined but doesn't exist in the knowledge base."},
    {"VER_naming_int_error", 6, "L'interface de nommage doit exister dans les objets de nommage.",
     "The naming interface must be defined in naming components."},
    {"VER_explicit_naming_int_error", 6,
     "L'interface de nommage doit être définie explicitement lorsque les objets de nommage comportent "
     "plusieurs interfaces.",
     "The naming interface must be explicitly defined when naming components contain more than one "
     "interface."},
    {"VER_naming_cardinal_error", 6, "L'interface de nommage doit etre de cardinalite 1.",
     "The naming interface cardinality must be equal to 1."},
    {"VER_naming_type_comp_error", 6, "L'interface de nommage doit inclure des composants.",
     "The naming interface must include components."},
    // Construction rules and equations
    {"VER_algo_not_defined", 6, "L'algorithme '%s' n'existe pas.", "The algorithme '%s' is not defined."},
    {"VER_rules_in_built_type", 3,
     "Il est déconseillé de placer des règles de construction dans le type %s, car ce type peut être "
     "construit "
     "par l'algorithme.",
     "It is not advisable to describe building rules in the class %s because this class may be built by the "
     "algorithm."},
    {"VER_in_verify_algo_rule", 2, "Lors de la verification de la regle de %s,",
     "During the control of the %s rule,"},
    {nullptr, 0, nullptr, nullptr},
};
