// Execution of OD algorithms: the rule form, the block form and the names of
// the objects they build.
#include "level1/algo/od_execution.h"

#include <cstring>
#include <string>

#include "level1/check/tlm0_inst_environment.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "support/tlm_symbol.h"

int32_t ALGORITHME_OD::execute(TLM0_INST_ENVIRONNEMENT& env)
{
    (void)env;
    return 0;
}

uint32_t ALGORITHME_OD::build_blocks(TLM0_INST_ENVIRONNEMENT& env)
{
    (void)env;
    return 0;
}

uint32_t ALGORITHME_OD::build_block(TLM0_INST_ENVIRONNEMENT& env, TLM1_OBJECT& component,
                                    uint32_t naming_name)
{
    (void)env;
    (void)component;
    (void)naming_name;
    return 0;
}

void ALGORITHME_OD::link_component(TLM0_INST_ENVIRONNEMENT& env, TLM1_OBJECT& block, TLM1_OBJECT& component,
                                   uint32_t component_interface, uint32_t reverse_component_interface,
                                   uint32_t block_interface, uint32_t reverse_block_interface, bool first)
{
    (void)env, (void)block, (void)component, (void)component_interface, (void)reverse_component_interface;
    (void)block_interface, (void)reverse_block_interface, (void)first;
}

int32_t OD_TYPE_RULES::execute(TLM0_INST_ENVIRONNEMENT& env, bool first)
{
    (void)env;
    (void)first;
    return 0;
}

int32_t OD_RULE::execute(TLM0_INST_ENVIRONNEMENT& env, const char* list_word)
{
    (void)env;
    (void)list_word;
    return 0;
}

int32_t execute_algorithm_rules(TLM1_OBJECT& object, TLM0_INST_ENVIRONNEMENT& env, bool first)
{
    (void)object;
    (void)env;
    (void)first;
    return 0;
}

namespace {
uint32_t od_counter = 0;
} // namespace

uint32_t make_bo_object_name(SYMBOL_TAB& names, const TLM1_OBJECT_TAB& objects, uint32_t base_name)
{
    std::string text = std::string("BO_") + names.text(base_name);
    for (;;) {
        const uint32_t found = names.find(text.c_str());
        if (found == 0 || objects.find(found) == nullptr)
            return names.intern(text.c_str());
        text += '_';
    }
}

uint32_t make_od_object_name(const TLM1_OBJECT_TAB& objects, SYMBOL_TAB& names, const char* suffix)
{
    if (suffix != nullptr) {
        const std::string text = std::string("OD_") + suffix;
        const uint32_t found = names.find(text.c_str());
        if (found != 0 && objects.find(found) != nullptr)
            return 0;
        return names.intern(text.c_str());
    }
    for (;;) {
        const std::string text = "OD_" + std::to_string(++od_counter);
        const uint32_t found = names.find(text.c_str());
        if (found == 0 || objects.find(found) == nullptr)
            return names.intern(text.c_str());
    }
}

void reset_od_object_counter() { od_counter = 0; }

bool has_algorithm_prefix(const SYMBOL_TAB& names, uint32_t name_id)
{
    const char* text = names.text(name_id);
    return std::strncmp(text, "BO_", 3) == 0 || std::strncmp(text, "OD_", 3) == 0;
}
