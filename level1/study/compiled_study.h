// The compiled tables that the level-0 output of a study fills, seen from
// the study's side.  The level-0 and level-1 headers each name the value
// domains, so the study's output reaches the tables through this unit.
#pragma once

#include <cstdint>
#include <memory>

class BINFILE;
class SYMBOL_TAB;
class TLM_COMPILED_TABLES;

class COMPILED_STUDY {
public:
    // Empty tables on the study's name table.
    explicit COMPILED_STUDY(SYMBOL_TAB& names);
    ~COMPILED_STUDY();
    COMPILED_STUDY(const COMPILED_STUDY&) = delete;
    COMPILED_STUDY& operator=(const COMPILED_STUDY&) = delete;

    TLM_COMPILED_TABLES* tables() { return tables_.get(); }
    // The two built-in groups: group 1 the rules without group, group 2 all rules.
    void set_builtin_groups(uint32_t without_group, uint32_t all);
    // A stage record of that name, without condition.
    void add_stage(uint32_t name);
    // A system record and a group record, appended.
    void add_system(uint32_t name, uint32_t label);
    void add_group(uint32_t name, uint32_t label);
    // The compiled rules file into the open file; true when every byte went
    // out without an error on the level-0 catalogue.
    bool write(BINFILE& file);

private:
    std::unique_ptr<TLM_COMPILED_TABLES> tables_;
};
