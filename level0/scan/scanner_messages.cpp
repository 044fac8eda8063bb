// The scanner's knowledge-base message records, entered into main_catalogue
// at start-up right after the foundation's records, before the operators' and
// the knowledge base's records.
#include "level0/scan/scanner_messages.h"

#include "support/messages/message_catalogue.h"

// Holds the scanner's message records as two constant tables, each row giving a key, a severity, a
// French text and an English text. Neither table carries a length: the row with the null key ends
// it, so new rows go before that one. Both texts of a row take the same conversions in the same
// order, because one argument list has to serve either language.
const MESSAGE_ROW scanner_knowledge_base_rows[] = {
    {"SCAN_syntax_error", SEVERITY_ERROR, "%s(%d) : Erreur de syntaxe. Caractere '%c' non reconnu.",
     "%s(%d) : Syntax error. The character '%c' is unknown."},
    {"SCAN_syntax_error_expr", SEVERITY_ERROR, "Erreur de syntaxe. Caractere '%c' non reconnu.",
     "Syntax error. The character '%c' is unknown."},
    {"SCAN_eof_during_parenthesis", SEVERITY_ERROR, "%s(%d) : Fin de fichier dans une parenthese.",
     "%s(%d) : end of file during parenthesis."},
    {"SCAN_eof_during_parenthesis_expr", SEVERITY_ERROR, "Fin de lecture dans une parenthese.",
     "End of string during parenthesis"},
    {nullptr, 0, nullptr, nullptr},
};

// The _expr rows lack the leading file and line of their counterparts, so their argument lists are
// shorter and one key cannot replace the other without changing the arguments. The precision in
// %.200s cuts the quoted number after 200 characters, which bounds the message however many digits
// the input holds.
const MESSAGE_ROW scanner_shared_rows[] = {
    {"SCAN_parse_error", SEVERITY_ERROR, "%s(%d) : Erreur sur '%s'. %s.", "%s(%d) : Error on '%s'. %s."},
    {"SCAN_parse_error_expr", SEVERITY_ERROR, "Erreur sur '%s'. %s.", "Error on '%s'. %s."},
    {"SCAN_eof_during_comment", SEVERITY_ERROR, "%s(%d) : Fin de fichier dans un commentaire.",
     "%s(%d) : end of file during comment."},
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
