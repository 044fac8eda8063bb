// The messages of the graphic descriptions of types and of the workbench's
// filters and processing models, and the keywords of the graphic rule kinds.
// The texts are the system's own, as users know them.
#include "level1/kb/graphic_messages.h"

#include "level1/kb/graphic_rules.h"
#include "support/message_catalogue.h"
#include "support/request_messages.h"
#include "support/startup.h"
#include "support/startup_priority.h"

const MESSAGE_ROW graphic_message_rows[] = {
    {nullptr, 0, nullptr, nullptr},
};

const DISPLAY_ROW graphic_keyword_rows[] = {
    {"GR_node_link_keyword", "REGLE_NOEUD_LIEN", "RULE_NODE_LINK"},
    {"GR_link_node_keyword", "REGLE_LIEN_NOEUD", "RULE_LINK_NODE"},
    {"GR_dep_link_keyword", "REGLE_DEPART_LIEN", "RULE_STARTING_LINK"},
    {"GR_link_dep_keyword", "REGLE_LIEN_DEPART", "RULE_LINK_STARTING"},
    {"GR_arr_link_keyword", "REGLE_ARRIVEE_LIEN", "RULE_TARGET_LINK"},
    {"GR_link_arr_keyword", "REGLE_LIEN_ARRIVEE", "RULE_LINK_TARGET"},
    {"GR_arr_dep_keyword", "REGLE_ARRIVEE_DEPART", "RULE_TARGET_STARTING"},
    {"GR_dep_arr_keyword", "REGLE_DEPART_ARRIVEE", "RULE_STARTING_TARGET"},
    {nullptr, nullptr, nullptr},
};

namespace {

// Enters both tables and hands the filling of the graphic rule keys to the
// message registration of the processing server.
struct GRAPHIC_REGISTRATION {
    GRAPHIC_REGISTRATION()
    {
        main_catalogue.add_records(graphic_message_rows);
        keyword_catalogue.add_texts(graphic_keyword_rows);
        set_graphic_keywords_filler(&init_graphic_rule_keywords);
    }
};
const GRAPHIC_REGISTRATION graphic_registration TLM_STARTUP(STARTUP_GRAPHIC_RULE_KEYS);

} // namespace
