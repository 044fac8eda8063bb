// The level-0 parse context: everything known about one study while it is
// read from text, verified and written as a compiled rules file.
//
// One symbol table holds every name and text of the study (the scanner
// interns into it); one table of parse-time expressions holds the
// expressions and, after verification, their compiled instructions; one
// table per kind of declaration holds the records of parse_records.h, in
// declaration order, numbered from 1.  The grammar's actions fill the
// tables, verification checks and completes them, and write_compiled writes
// them as the sections of a compiled rules file.  A context lives for one
// compilation; nothing is shared between contexts but the message catalogue.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level0/parse/parse_expr.h"
#include "level0/parse/parse_records.h"
#include "support/text/tlm_symbol.h"
#include "utils/dyntab.h"
#include "utils/hash_tables.h"

class TLM_SECTION_FILE;

// An attribute of the attribute optimiser with the actions that read and
// write it; keyed by {object name, attribute name} read as one 64-bit value.
struct OPT_ATTR {
    OPT_ATTR() {} // not an aggregate: the lists are built by their constructor

    uint32_t object = 0;
    uint32_t attribute = 0;
    DYNTAB<uint32_t> readers;
    DYNTAB<uint32_t> writers;
};

class OPT_ATTR_TAB : public HTABLE_CODE<OPT_ATTR, unsigned, uint64_t> {
public:
    // 100 buckets, entries in blocks of 10.
    OPT_ATTR_TAB();
    ~OPT_ATTR_TAB() override = default;

    static uint64_t key(uint32_t object, uint32_t attribute)
    {
        return static_cast<uint64_t>(object) | (static_cast<uint64_t>(attribute) << 32);
    }
    // The record of the pair; null when absent.
    OPT_ATTR* find(uint32_t object, uint32_t attribute) const;
    // Adds a record with empty lists for the pair; returns its index.
    uint32_t add(uint32_t object, uint32_t attribute);
    // The action joins the readers of every attribute of `reads` and the
    // writers of every one of `writes` (keys as key() makes them), unless it
    // is already the last of that list; keys not in the table are passed over.
    void link_action(uint32_t action, const DYNTAB<uint64_t>& reads, const DYNTAB<uint64_t>& writes);
};

class PARSE_PARAM {
public:
    // Empty tables; expressions folded by `fold_level` (0 none, 1 constant
    // operators, 2 also named constants).  Registers the level-0 parser
    // messages in level0_catalogue.
    explicit PARSE_PARAM(uint8_t fold_level);
    PARSE_PARAM(const PARSE_PARAM&) = delete;
    PARSE_PARAM& operator=(const PARSE_PARAM&) = delete;
    virtual ~PARSE_PARAM();

    // Writes the context as the sections of a compiled rules file; the
    // caller writes the header before and after.  True when written.
    virtual bool write_compiled(TLM_SECTION_FILE& file);

    // Every table back to its state after construction; the symbol table
    // holds the empty text alone and the symbol mark is 0.
    void clear();
    // false: takes the marks of the symbol table and of the expressions;
    // true: rolls both back to them.
    void set_mark(bool rollback);

    // Appending: a copy of the record at the end of its table; the new
    // count, which is the record's number.
    uint32_t add_object(const PARSE_OBJECT& object);
    uint32_t declare_type(const PARSE_TYPE& type);
    uint32_t add_equation(const PARSE_EQUATION& equation);
    uint32_t add_occurrence_rule(const PARSE_OCC_RULE& rule);
    uint32_t add_interaction_rule(const PARSE_INTER_RULE& rule);
    // A stage {copy of the names, line, condition, number, label, no rule}.
    uint32_t declare_stage(uint32_t line, const PARSE_LIST& names, uint32_t label, int32_t number,
                           uint32_t condition);
    // A system unless one of that name exists (false then).
    bool declare_system(uint32_t name, uint32_t label);
    // A group and its number; when the name exists, reports
    // SCAN_subset_defined_twice and gives 0.
    uint32_t declare_group(uint32_t name, uint32_t label, uint32_t line);

    // The study as level-0 text, keywords in the language of
    // level0_keyword_catalogue (parse_text_writer.cpp); returns 1.
    int write_text(std::ostream& out);
    // With an object name, the interaction rules of that object; with 0,
    // every interaction rule by stage.
    void write_interaction_rules(std::ostream& out, uint32_t object);
    // One rule; `stage` is 0 or the stage under which a rule of several
    // stages is written (named rule_stage).
    void write_interaction_rule(std::ostream& out, const PARSE_INTER_RULE& rule, uint32_t stage);

    // The attribute optimiser (parse_optimise.cpp), run on a verified context
    // before it is compiled.  With `apply`, the first application keeps the
    // interaction rules and stages in the saved tables and replaces them by
    // sub-stages in dependency order: actions that read what others of their
    // stage write come after them, actions on a cycle get a sub-stage of
    // their own run until stable, rules without condition are split into one
    // rule per action, merged again where neighbours share a group set.  A
    // further application changes nothing while saved rules mark the context
    // as optimised.  Without `apply`, the saved rules and stages are put
    // back and the saved tables emptied.  Returns true.
    bool optimise_attributes(bool apply);

    // Finding by name: the first record's number, 0 when none.
    uint32_t find_object(uint32_t name) const;
    uint32_t find_stage(uint32_t name) const;
    uint32_t find_stage_except(uint32_t name, uint32_t except) const;
    uint32_t find_system(uint32_t name) const;
    uint32_t find_group(uint32_t name) const;
    uint32_t find_type(uint32_t name) const;

    SYMBOL_TAB symbols;
    PARSE_EXPR_TAB expressions;
    DYNTAB<PARSE_EQUATION> equations;
    DYNTAB<PARSE_SYSTEM> systems;
    DYNTAB<PARSE_EQUATION>& system_equations;
    DYNTAB<PARSE_GROUP> groups;
    uint32_t group_without_name = 0; // the two standard groups
    uint32_t group_all = 0;
    uint32_t group_without_name_key = 0; // symbols of their keys
    uint32_t group_all_key = 0;
    DYNTAB<PARSE_GROUP_SET> group_sets;
    uint32_t default_group_set = 0;
    DYNTAB<PARSE_OBJECT> objects;
    DYNTAB<PARSE_TYPE> types;
    DYNTAB<PARSE_OCC_RULE> occurrence_rules;
    DYNTAB<PARSE_INTER_RULE> interaction_rules;
    DYNTAB<PARSE_INTER_RULE> saved_interaction_rules;
    DYNTAB<PARSE_STAGE> stages;
    uint8_t stages_flag = 0;
    DYNTAB<PARSE_STAGE> saved_stages;
    uint8_t saved_stages_flag = 0;
    DYNTAB<PARSE_AFFECTATION> affectations;
    uint32_t symbol_mark = 0;

private:
    // "\n\t" GROUP and the groups of the set but the two standard ones;
    // nothing for no set or the default one.
    void write_group_line(std::ostream& out, uint32_t group_set) const;
};
