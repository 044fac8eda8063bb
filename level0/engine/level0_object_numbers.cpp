// The index of a level-0 object list by name: built as the list grows, and
// built again when the list changes under it.
#include "level0/engine/level0_object_numbers.h"

#include "level0/engine/tlm_compiled.h"

uint32_t LEVEL0_OBJECT_NUMBERS::find(const std::deque<TLM_COMPILED_OBJECT>& objects, uint32_t name)
{
    const auto index = [&] {
        for (; indexed_ < objects.size(); ++indexed_)
            numbers_.emplace(objects[indexed_].name, static_cast<uint32_t>(indexed_ + 1));
    };
    const auto look_up = [&]() -> uint32_t {
        const auto found = numbers_.find(name);
        return found != numbers_.end() && objects[found->second - 1].name == name ? found->second : 0;
    };
    if (list_ != &objects || indexed_ > objects.size()) {
        list_ = &objects;
        indexed_ = 0;
        numbers_.clear();
    }
    index();
    if (const uint32_t number = look_up(); number != 0)
        return number;
    // A record renamed since it was indexed: index the list as it stands.
    indexed_ = 0;
    numbers_.clear();
    index();
    return look_up();
}
