// The study model: its construction, configuration table, session status,
// study-fatal flag and XML form.
#include "level1/study/tlm0_model.h"
#include "level1/io/kb_xml_writer.h"

#include "level1/check/tlm1_environment.h"
#include "level1/kb/held_elements.h"
#include "level1/study/study_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

TLM0_MODEL::TLM0_MODEL(bool create_global_items) : TLM1_MODEL(create_global_items) {}

// The knowledge-base part's copy is deep (every table holds its elements by
// value and refers to others by name id or node index).
TLM0_MODEL::TLM0_MODEL(const TLM1_MODEL& knowledge_base) : TLM1_MODEL(knowledge_base) {}

uint32_t TLM0_MODEL::add_configuration(const TLM0_CONFIGURATION& configuration)
{
    uint32_t errors = 0;
    if (configuration.name != 0 && find_configuration(configuration.name) != nullptr)
        errors = main_catalogue.report(msg::SCAN_configuration_defined_twice, names.text(configuration.name))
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

bool TLM0_MODEL::has_configuration_of_kind(uint8_t kind) const
{
    for (uint32_t i = 1; i <= configurations.nb_cur(); ++i)
        if (configurations.element(i)->kind == kind)
            return true;
    return false;
}

// The tests run in this order: a base that failed reads 1 even when it holds
// objects, and a study-fatal flag hides a running mode.
uint32_t TLM0_MODEL::status() const
{
    if (types.nb_cur() == 0)
        return STATUS_NO_KB;
    if (state == MODEL_VERIFICATION_FAILED)
        return STATUS_KB_FATAL;
    if (state < MODEL_VERIFIED)
        return STATUS_KB_LOADED;
    if (study_fatal != 0)
        return STATUS_STUDY_FATAL;
    if (instantiation_options == 0)
        return STATUS_KB_VERIFIED;
    return simulation_mode != 0 ? STATUS_SIMU_MODE : STATUS_EVAL_MODE;
}

void TLM0_MODEL::compute_fatal_flag()
{
    HTABLE_ITERATOR<TLM1_OBJECT> it(&objects);
    while (study_fatal == 0 && it.next() != 0)
        if (it.current()->state < OBJECT_CONTROLLED)
            study_fatal = 1;
}

void TLM0_MODEL::write_xml(XML_NODE* element, uint32_t a, uint32_t b, uint32_t c)
{
    const bool tree_form = (a & 7u) == 1u;
    element->set_name(tree_form ? "TREE" : "BDF");
    const TLM1_ENVIRONNEMENT env(environment_tables());
    for_each_held(objects, [&](const TLM1_OBJECT& object) { ::write_xml(element, object, env, a, b, c); });
    for (uint32_t i = 1; i <= configurations.nb_cur(); ++i)
        configurations.element(i)->write_xml(element, names, expressions, a);
}
