/*
 * Sets up compiled tables for tests, alters them and reports the rules they hold. Everything goes
 * through tables(), so each change is seen by the text and file functions of the wrapped read-back
 * object.
 */
#include "tests/level1/level0_tables.h"

#include <algorithm>

#include "level0/engine/tlm_compiled.h"

namespace kbtest {

void LEVEL0_TABLES::prepare(uint32_t all, uint32_t without_name, std::initializer_list<uint32_t> stages)
{
    tables().fill(all, without_name);
    // Each stage starts with a single name and no rules.
    for (uint32_t stage : stages)
        tables().stages.push_back({{stage}, 0, 0, 0, {}});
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
        attribute.kind = ATTRIBUTE_VARIABLE;
        object.attributes.push_back(attribute);
    }
    tables().objects.push_back(object);
    // Points at the stored copy, not the local record; adding another object may move it.
    return &tables().objects.back();
}

void LEVEL0_TABLES::drop_stage(uint32_t name)
{
    // Only the first name of a stage is compared, so every stage needs at least one.
    std::erase_if(tables().stages, [&](const TLM_COMPILED_STAGE& s) { return s.names.front() == name; });
}

void LEVEL0_TABLES::drop_attribute(uint32_t object, uint32_t attribute)
{
    // Later attributes move down one place: dropping the second of three makes the third number 2.
    for (TLM_COMPILED_OBJECT& o : tables().objects)
        if (o.name == object)
            std::erase_if(o.attributes, [&](const TLM_COMPILED_ATTRIBUTE& a) { return a.name == attribute; });
}

void LEVEL0_TABLES::clear_rules()
{
    tables().inter_rules.clear();
    tables().occur_rules.clear();
    // Stages list rules by number, so their lists must go with the rules; the stages themselves
    // stay.
    for (TLM_COMPILED_STAGE& stage : tables().stages)
        stage.rules.clear();
}

size_t LEVEL0_TABLES::inter_rule_count() { return tables().inter_rules.size(); }
size_t LEVEL0_TABLES::occur_rule_count() { return tables().occur_rules.size(); }

std::vector<std::vector<uint32_t>> LEVEL0_TABLES::stage_rules()
{
    std::vector<std::vector<uint32_t>> lists;
    // A stage without rules still adds an empty list, keeping positions aligned with the stages.
    for (const TLM_COMPILED_STAGE& stage : tables().stages)
        lists.push_back(stage.rules);
    return lists;
}

} // namespace kbtest
