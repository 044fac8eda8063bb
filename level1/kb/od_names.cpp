// The names of the objects that OD algorithms build: BO_ names of blocks, OD_
// names of created and renamed objects, and the process-wide counter of the
// numbered OD_ names.
#include "level1/kb/od_names.h"

#include <cstring>
#include <string>

#include "level1/kb/tlm1_object.h"
#include "support/text/tlm_symbol.h"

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
