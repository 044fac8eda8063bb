// The level-0 tables of the tests of the emission of rules, set up as the
// emission of a study sets them before it emits the rules (predefined
// groups, stages, object records), over the read-back tables of
// level0_readback.h (a unit of its own: the level-0 and level-1 headers both
// name the value domains).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/level1/level0_readback.h"

class SYMBOL_TAB;
class TLM_COMPILED_TABLES;
struct TLM_COMPILED_OBJECT;

namespace kbtest {

struct LEVEL0_ATTRIBUTE {
    uint32_t name;
    uint32_t domain; // 1 boolean, 2 integer, 3 real
};

class LEVEL0_TABLES {
public:
    explicit LEVEL0_TABLES(SYMBOL_TAB* names) : tables_(*names) {}

    TLM_COMPILED_TABLES& tables() { return *tables_.get(); }
    // The two predefined groups, then one stage per name.
    void prepare(uint32_t all, uint32_t without_name, std::initializer_list<uint32_t> stages);
    // Appends an object record with those attributes; the record.
    TLM_COMPILED_OBJECT* add_object(uint32_t name, uint32_t type,
                                    std::initializer_list<LEVEL0_ATTRIBUTE> attributes);
    void drop_stage(uint32_t name);
    void drop_attribute(uint32_t object, uint32_t attribute);
    // Empties the rule lists of the tables and of the stages.
    void clear_rules();

    size_t inter_rule_count();
    size_t occur_rule_count();
    // The rule numbers that each stage lists, stage after stage.
    std::vector<std::vector<uint32_t>> stage_rules();

    // Written to a rules file of that path and loaded by the level-0 engine:
    // the loaded model printed as level-0 text.
    std::string read_back(const std::string& path) { return tables_.write_and_load(path); }
    // The records appended so far, as text (see level0_readback.h).
    std::string objects() const { return tables_.objects(); }
    std::string stages() const { return tables_.stages(); }
    std::string instructions() const { return tables_.instructions(); }
    // The stages of the rules file at the path as the loader reads them.
    std::string loaded_stages(const std::string& path) { return tables_.loaded_stages(path); }

private:
    readback::LEVEL0_TABLES tables_;
};

} // namespace kbtest
