#include "tests/level1/level0_tables.h"

#include <algorithm>
#include <sstream>

#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"

namespace kbtest {

LEVEL0_TABLES::LEVEL0_TABLES(SYMBOL_TAB* names) : tables_(std::make_unique<TLM_COMPILED_TABLES>(names)) {}
LEVEL0_TABLES::~LEVEL0_TABLES() = default;

void LEVEL0_TABLES::prepare(uint32_t all, uint32_t without_name, std::initializer_list<uint32_t> stages)
{
    tables_->fill(all, without_name);
    for (uint32_t stage : stages)
        tables_->stages.push_back({{stage}, 0, 0, 0, {}});
}

TLM_COMPILED_OBJECT* LEVEL0_TABLES::add_object(uint32_t name, uint32_t type,
                                               std::initializer_list<LEVEL0_ATTRIBUTE> attributes)
{
    TLM_COMPILED_OBJECT object;
    object.name = name;
    object.type = type;
    for (const LEVEL0_ATTRIBUTE& a : attributes) {
        TLM_COMPILED_ATTRIBUTE attribute;
        attribute.name = a.name;
        attribute.owner = name;
        attribute.domain = a.domain;
        attribute.kind = 4;
        object.attributes.push_back(attribute);
    }
    tables_->objects.push_back(object);
    return &tables_->objects.back();
}

void LEVEL0_TABLES::drop_stage(uint32_t name)
{
    std::erase_if(tables_->stages, [&](const TLM_COMPILED_STAGE& s) { return s.names.front() == name; });
}

void LEVEL0_TABLES::drop_attribute(uint32_t object, uint32_t attribute)
{
    for (TLM_COMPILED_OBJECT& o : tables_->objects)
        if (o.name == object)
            std::erase_if(o.attributes, [&](const TLM_COMPILED_ATTRIBUTE& a) { return a.name == attribute; });
}

void LEVEL0_TABLES::clear_rules()
{
    tables_->inter_rules.clear();
    tables_->occur_rules.clear();
    for (TLM_COMPILED_STAGE& stage : tables_->stages)
        stage.rules.clear();
}

size_t LEVEL0_TABLES::inter_rule_count() const { return tables_->inter_rules.size(); }
size_t LEVEL0_TABLES::occur_rule_count() const { return tables_->occur_rules.size(); }

std::vector<std::vector<uint32_t>> LEVEL0_TABLES::stage_rules() const
{
    std::vector<std::vector<uint32_t>> lists;
    for (const TLM_COMPILED_STAGE& stage : tables_->stages)
        lists.push_back(stage.rules);
    return lists;
}

std::string LEVEL0_TABLES::read_back(const std::string& path)
{
    if (!tables_->write_file(path.c_str()))
        return "write failed";
    TLM_RUNTIME_MODEL model;
    if (!tlm_load_rules_file(model, path.c_str()))
        return "load failed: " + model.load_failure();
    std::ostringstream out;
    model.print(out);
    return out.str();
}

} // namespace kbtest
