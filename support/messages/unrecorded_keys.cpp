// The keys that code reports although no table holds a record of them: each
// prints the text of unknown keys, "Undefined message".  The table gives them
// their names msg::KEY; no catalogue enters it.
#include "support/messages/message_row.h"

extern const UNRECORDED_KEY unrecorded_keys[];

const UNRECORDED_KEY unrecorded_keys[] = {
    "VER_rdn_fct_operands",      // the operand check of a random law
    "SCAN_no_string_to_parse",   // an empty name or expression text
    "SCAN_algo_name_used_twice", // a second OD algorithm of a name
    "INST_negative_fact",        // a negative factorial argument
    "XML_no_var_name_specified", // a variable request without a variable name
    nullptr,
};
