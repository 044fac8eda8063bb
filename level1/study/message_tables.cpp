// The list of the message tables entered at start-up, and its run before
// main.  The unit is linked into every program that links level 1 (see
// level1/CMakeLists.txt), so that the tables are entered wherever their
// messages may be reported.
#include "level1/study/message_tables.h"

#include "level0/engine/l0_services.h"
#include "level0/scan/scanner_messages.h"
#include "level1/algo/od_messages.h"
#include "level1/check/environment_messages.h"
#include "level1/check/inst_environment_messages.h"
#include "level1/check/item_verify_messages.h"
#include "level1/check/kb_verify_messages.h"
#include "level1/check/object_control_messages.h"
#include "level1/inst/equation_messages.h"
#include "level1/kb/algorithm_messages.h"
#include "level1/kb/graphic_messages.h"
#include "level1/kb/graphic_rules.h"
#include "level1/kb/inheritance_messages.h"
#include "level1/kb/model_messages.h"
#include "level1/kb/object_messages.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/variable_messages.h"
#include "level1/parse/tlm1_grammar.h"
#include "level1/parse/tlm1_parser_messages.h"
#include "level1/study/study_messages.h"
#include "operators/access_messages.h"
#include "operators/action_messages.h"
#include "operators/compilation_messages.h"
#include "operators/evaluation_messages.h"
#include "operators/execution_messages.h"
#include "operators/instantiation_messages.h"
#include "operators/operator_messages.h"
#include "operators/verification_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/request_messages.h"

void register_message_tables()
{
    static const MESSAGE_ROW* const main_tables[] = {
        scanner_knowledge_base_rows, scanner_shared_rows,
        object_control_message_rows, object_message_rows,
        variable_message_rows,       level1_grammar_rows,
        equation_message_rows,       compilation_message_rows,
        operator_message_rows,       verification_message_rows,
        action_message_rows,         evaluation_message_rows,
        execution_message_rows,      instantiation_message_rows,
        rule_message_rows,           kb_verify_message_rows,
        inheritance_message_rows,    tlm1_parser_message_rows,
        study_message_rows,          od_message_rows,
        environment_message_rows,    inst_environment_message_rows,
        item_verify_message_rows,    algorithm_message_rows,
        model_message_rows,          access_message_rows,
        graphic_message_rows,
    };
    for (const MESSAGE_ROW* table : main_tables)
        main_catalogue.add_records(table);
    level0_catalogue.add_records(engine_records);
    // The graphic rule keys are filled with the keyword tables, when the
    // request messages are entered.
    set_graphic_keywords_filler(&init_graphic_rule_keywords);
}

namespace {
// After the catalogues, which are built at their start-up steps.
const bool tables_registered = (register_message_tables(), true);
} // namespace
