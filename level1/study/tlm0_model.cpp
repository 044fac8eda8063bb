// The study model's configuration table.
#include "level1/study/tlm0_model.h"

#include "level1/study/study_messages.h"
#include "support/message_catalogue.h"

namespace {

// The messages reported here are registered by the unit of their table:
// this reference links it into every program that links this unit.
__attribute__((used)) const MESSAGE_ROW* const messages_of_this_unit = study_message_rows;

} // namespace

TLM0_MODEL::TLM0_MODEL(bool create_global_items) : TLM1_MODEL(create_global_items) {}

uint32_t TLM0_MODEL::add_configuration(const TLM0_CONFIGURATION& configuration)
{
    uint32_t errors = 0;
    if (configuration.name != 0 && find_configuration(configuration.name) != nullptr)
        errors = main_catalogue.report(MESSAGE_KEY("SCAN_configuration_defined_twice"),
                                       names.text(configuration.name))
                     ? 1
                     : 0;
    TLM0_CONFIGURATION* added = configurations.element(configurations.add(configuration));
    if (added->kind == CONFIG_KIND_NONE)
        added->kind = configurations.nb_cur() == 1 ? CONFIG_KIND_BASE : CONFIG_KIND_OVERLOAD;
    return errors;
}

TLM0_CONFIGURATION* TLM0_MODEL::find_configuration(uint32_t name_id) const
{
    for (uint32_t i = 1; i <= configurations.nb_cur(); ++i) {
        TLM0_CONFIGURATION* configuration = configurations.element(i);
        if (configuration->name == name_id)
            return configuration;
    }
    return nullptr;
}
