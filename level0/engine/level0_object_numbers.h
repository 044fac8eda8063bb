// The numbers of the objects of a level-0 object list by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

struct TLM_COMPILED_OBJECT;

// The 1-based numbers of the objects of a level-0 object list by name, indexed
// as the list grows, so that a study of many objects compiles in linear time.
// The first object of a name is the one found, as a search of the list finds it.
class LEVEL0_OBJECT_NUMBERS {
public:
    // The number of the object of that name in the list; 0 when none.
    uint32_t find(const std::deque<TLM_COMPILED_OBJECT>& objects, uint32_t name);

private:
    const std::deque<TLM_COMPILED_OBJECT>* list_ = nullptr;
    std::size_t indexed_ = 0;
    std::unordered_map<uint32_t, uint32_t> numbers_;
};
