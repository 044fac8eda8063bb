// Stand-ins for the operations not built yet (see not_built.h).
#include "server/requests/not_built.h"

#include "level1/kb/tlm1_rule.h"
#include "level1/study/tlm0_model.h"
#include "support/message_catalogue.h"

#include <string>

REQUEST_OUTCOME request_not_built(MESSAGE_HANDLER&) { return REQUEST_OUTCOME::unknown; }

bool operation_not_built(const char* operation, bool report)
{
    if (report) {
        const std::string text = std::string(operation) + " : not available in this build";
        main_catalogue.report(MESSAGE_KEY("XML_free_error"), text.c_str());
    }
    return false;
}

void reset_study_not_built(TLM0_MODEL& study)
{
    if (study.expressions.mark() != 0)
        study.expressions.drop_temporaries();
    TLM1_RULE::reset_unique_names();
    study.selected_groups.clear();
    study.simulation_mode = 0;
    study.instantiation_options = 0;
    study.tree_object = 0;
    study.configurations.clear();
}
