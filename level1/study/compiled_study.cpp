/*
 * Collects groups, stages and systems record by record in tables it owns, then writes the whole
 * set to an open binary file; records keep the order of the calls.
 */
#include "level1/study/compiled_study.h"

#include "level0/engine/tlm_compiled.h"

COMPILED_STUDY::COMPILED_STUDY(SYMBOL_TAB& names) : tables_(std::make_unique<TLM_COMPILED_TABLES>(&names)) {}

// Defined here because the header only forward-declares TLM_COMPILED_TABLES, and unique_ptr needs
// the complete type to delete it.
COMPILED_STUDY::~COMPILED_STUDY() = default;

void COMPILED_STUDY::set_builtin_groups(uint32_t without_group, uint32_t all)
{
    // fill takes the two groups in the opposite order to this method.
    tables_->fill(all, without_group);
}

void COMPILED_STUDY::add_stage(uint32_t name)
{
    TLM_COMPILED_STAGE record;
    record.names.push_back(name);
    tables_->stages.push_back(std::move(record));
}

void COMPILED_STUDY::add_system(uint32_t name, uint32_t label)
{
    TLM_MODEL_SYSTEM system;
    system.name = name;
    system.label = label;
    tables_->systems.push_back(std::move(system));
}

void COMPILED_STUDY::add_group(uint32_t name, uint32_t label)
{
    tables_->groups.push_back({{}, name, label});
}

bool COMPILED_STUDY::write(BINFILE& file)
{
    TLM_SECTION_FILE sections(file);
    return write_compiled_model(*tables_, sections);
}
