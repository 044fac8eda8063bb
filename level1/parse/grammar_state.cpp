// The process-wide state of the level-1 grammar, and the message records of
// the grammar, of the parser action interface and of the name and
// expression-text entries, entered into main_catalogue at start-up (the
// construct words are keywords of keyword_catalogue).
#include "level1/parse/tlm1_grammar.h"
#include "support/messages/message_catalogue.h"

LEVEL1_PARSE_STATE level1_parse;

const MESSAGE_ROW level1_grammar_rows[] = {
    {"VER_must_scan_expr", SEVERITY_ERROR, "L'expression est incorrecte", "The expression is unsuitable."},
    {"VER_not_able_to_scan_expr", SEVERITY_ERROR, "Erreur dans l'analyse du fichier",
     "Error in expression analysis."},
    {"SCAN_instruction_not_allowed", SEVERITY_ERROR,
     "L'instruction %s n'est pas autorisee dans le modele %s(%d)", "%s is prohibited in the model %s(%d)"},
    {"SCAN_not_a_tlm_name", SEVERITY_ERROR,
     "La chaine de caracteres \"%s\" n'est pas un identificateur TALMEK",
     "The string \"%s\" isn't a TALMEK ID"},
    {"ALL_in_if", SEVERITY_INFO, "Dans la facette SI,", "In the slot IF,"},
    {"ALL_in_given", SEVERITY_INFO, "Dans la facette SOIT,", "In the slot GIVEN,"},
    {"ALL_in_then", SEVERITY_INFO, "Dans la facette ALORS,", "In the slot THEN,"},
    {"ALL_in_else", SEVERITY_INFO, "Dans la facette SINON,", "In the slot ELSE,"},
    {"ALL_def_stages", SEVERITY_INFO, "Dans la definition des etapes,", "In the steps definition,"},
    {"ALL_def_groups", SEVERITY_INFO, "Dans la definition des groupes,", "In the groups definition,"},
    {"ALL_def_systems", SEVERITY_INFO, "Dans la definition des systemes,", "In the systems definition,"},
    {"ALL_in_SORT_OF", SEVERITY_INFO, "Dans la definition des types peres,",
     "In the definition of class fathers,"},
    {nullptr, 0, nullptr, nullptr},
};
