// The scanner's knowledge-base message records and their start-up
// registration into main_catalogue (the step right after the catalogue
// itself, before the operators' and the knowledge base's records).
#include "level0/scan/scanner_messages.h"

#include "support/messages/message_catalogue.h"
#include "support/startup/startup.h"
#include "support/system/startup_priority.h"

const MESSAGE_ROW scanner_knowledge_base_rows[] = {
    {"SCAN_syntax_error", SEVERITY_ERROR, "%s(%d) : Erreur de syntaxe. Caractere '%c' non reconnu.",
     "%s(%d) : Syntax error. The character '%c' is unknown."},
    {"SCAN_syntax_error_expr", SEVERITY_ERROR, "Erreur de syntaxe. Caractere '%c' non reconnu.",
     "Syntax error. The character '%c' is unknown."},
    {"SCAN_eof_during_comment", SEVERITY_ERROR, "%s(%d) : Fin de fichier dans un commentaire.",
     "%s(%d) : end of file during comment."},
    {"SCAN_eof_during_parenthesis", SEVERITY_ERROR, "%s(%d) : Fin de fichier dans une parenthese.",
     "%s(%d) : end of file during parenthesis."},
    {"SCAN_eof_during_parenthesis_expr", SEVERITY_ERROR, "Fin de lecture dans une parenthese.",
     "End of string during parenthesis"},
    {"SCAN_integer_out_of_range", SEVERITY_ERROR, "%s(%d) : L'entier %.200s depasse 2147483647.",
     "%s(%d) : The integer %.200s is greater than 2147483647."},
    {"SCAN_integer_out_of_range_expr", SEVERITY_ERROR, "L'entier %.200s depasse 2147483647.",
     "The integer %.200s is greater than 2147483647."},
    {"SCAN_real_out_of_range", SEVERITY_ERROR, "%s(%d) : Le reel %.200s depasse le plus grand reel.",
     "%s(%d) : The real %.200s is beyond the largest real."},
    {"SCAN_real_out_of_range_expr", SEVERITY_ERROR, "Le reel %.200s depasse le plus grand reel.",
     "The real %.200s is beyond the largest real."},
    {nullptr, 0, nullptr, nullptr},
};

namespace {
const MESSAGE_REGISTRATION scanner_rows_registration
    __attribute__((init_priority(TLM_STARTUP_PRIORITY(STARTUP_MAIN_CATALOGUE) +
                                 2))) (main_catalogue, scanner_knowledge_base_rows);
} // namespace
