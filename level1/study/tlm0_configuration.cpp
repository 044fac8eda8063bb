// Configuration records: their description and their assignments.
#include "level1/study/tlm0_configuration.h"

#include "level1/study/study_messages.h"
#include "support/message_catalogue.h"
#include "support/tlm_symbol.h"

namespace {

// The messages reported here are registered by the unit of their table:
// this reference links it into every program that links this unit.
__attribute__((used)) const MESSAGE_ROW* const messages_of_this_unit = study_message_rows;

} // namespace

uint32_t TLM0_CONFIGURATION::set_description(uint32_t label_id, const SYMBOL_TAB& names)
{
    if (label == 0) {
        label = label_id;
        return 0;
    }
    return main_catalogue.report(MESSAGE_KEY("CONFIG_description_defined_twice"), names.text(label),
                                 names.text(label_id))
               ? 1
               : 0;
}

void TLM0_CONFIGURATION::add_assignment(uint32_t object, uint32_t variable, const FILE_READ_ELT& position,
                                        uint32_t value)
{
    TLM0_CONFIG_AFFECTATION assignment;
    assignment.target.set(object, variable);
    assignment.file = position.file;
    assignment.line = position.line;
    assignment.source_value = value;
    assignments.add(assignment);
}

const char* configuration_kind_name(uint32_t kind)
{
    static const char* const kind_names[] = {"", "PROFIL", "BASE", "SURCHARGE", "VARIANTE", "DRAPEAU"};
    return kind >= CONFIG_KIND_PROFILE && kind <= CONFIG_KIND_FLAG ? kind_names[kind] : "UNKNOWN";
}
