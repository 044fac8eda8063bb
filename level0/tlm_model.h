// TLM_RUNTIME_MODEL: the level-0 model as the simulation engine holds it, the
// tables of a compiled rules file loaded into memory, plus the sub-model that
// a group selection derives from them (selected occurrence rules, runtime
// stages).  Also the equation systems and their solution in a set of values.
//
// Loading checks everything it reads: counts against the bytes left in their
// section, opcodes, operand kinds, domains, and every number that refers to
// another table; a file that fails any check is refused as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "attr_index.h"
#include "eval_expr.h"
#include "support/tlm_symbol.h"
#include "tlm_action.h"

class BINFILE;
class TLM_COMPILED_TABLES;
class TLM_SECTION_FILE;

struct TLM_GROUP {
    std::vector<uint8_t> sets; // one byte per group set: 1 when the set holds the group
    uint32_t name = 0;
    uint32_t label = 0;
};

struct TLM_TRANSITION {
    uint32_t name = 0;
    uint32_t label = 0;
    uint32_t kind = 0;
    std::vector<uint32_t> parameters;
    TLM_AFFECTATION_LIST affectations;
};

struct TLM_OCCUR_RULE {
    uint32_t name = 0;
    uint32_t object = 0;
    uint32_t label = 0;
    uint32_t group_set = 0;
    uint32_t condition = 0;
    uint32_t law = 0;
    uint32_t number = 0; // own 1-based number
    std::vector<TLM_TRANSITION> transitions;

    // Clears the working data that the states keep in the rule.
    void reset_working_data() {}
};

struct TLM_INTER_RULE {
    uint32_t name = 0;
    uint32_t object = 0;
    uint32_t label = 0;
    uint32_t group_set = 0;
    uint32_t condition = 0;
    uint32_t number = 0;
    uint32_t flags = 0;
    int8_t memo = 0; // 0 not yet evaluated, 1 true, -1 false
    TLM_AFFECTATION_LIST then_list;
    TLM_AFFECTATION_LIST else_list;
};

struct TLM_TERM {
    uint32_t object = 0;
    uint32_t attribute = 0;
    uint32_t coefficient = 0;
    double value = 0.0;               // coefficient computed at each solution
    TLM_ATTRIBUTE* unknown = nullptr; // the attribute of (object, attribute)

    // Resolves the attribute and evaluates the coefficient; returns it.
    double evaluate(ATTR_VALUES& values);
};

struct TLM_EQUATION {
    uint32_t name = 0;
    uint32_t object = 0;
    uint32_t label = 0;
    uint32_t kind = 0;
    uint32_t condition = 0;
    uint32_t right = 0; // right-hand-side expression
    std::vector<TLM_TERM> terms;
    double rhs_value = 0.0;

    // True when the equation has no condition or it evaluates to true.
    bool holds(ATTR_VALUES& values) const;
    double evaluate_rhs(ATTR_VALUES& values);
    double rhs() const { return rhs_value; }
    // Adds the attributes of the terms with a non-zero coefficient; true when any did.
    bool collect_unknowns(ATTR_VALUES& values, std::vector<TLM_ATTRIBUTE*>& unknowns);
};

struct TLM_SYSTEM {
    std::vector<uint32_t> equations;
    uint32_t name = 0;
    uint32_t label = 0;

    // Solves the system in the values; false after a reported error.
    bool solve(ATTR_VALUES& values, std::vector<TLM_EQUATION>& equations_table) const;
};

// The model's equation systems and equations, which the values reach.
struct TLM_EQUATION_TABLES {
    std::vector<TLM_SYSTEM> systems;
    std::vector<TLM_EQUATION> equations;
};

struct TLM_MODEL_STAGE {
    std::vector<uint32_t> names;
    uint32_t condition = 0;
    uint32_t turn_limit = 0;
    uint32_t label = 0;
    std::vector<uint32_t> rules;
};

struct TLM_RUN_STAGE {
    std::vector<uint32_t> names;
    std::vector<TLM_INTER_RULE*> rules;
    uint32_t number = 0;
    uint32_t condition = 0;
    uint32_t turn_limit = 0;
    std::vector<TLM_ATTRIBUTE*> watched;
};

constexpr uint32_t TLM_DEFAULT_RULE_TURNS = 200000;

class TLM_RUNTIME_MODEL {
public:
    TLM_RUNTIME_MODEL();
    ~TLM_RUNTIME_MODEL();
    TLM_RUNTIME_MODEL(const TLM_RUNTIME_MODEL&) = delete;
    TLM_RUNTIME_MODEL& operator=(const TLM_RUNTIME_MODEL&) = delete;

    void clear();
    // Reads sections 13, 1, 3, 6, 11, 10, 8, 9, 2, 7 and checks the whole model;
    // false (model emptied) when the file is not a sound compiled rules file.
    bool load(TLM_SECTION_FILE& file);
    // Why the last load failed (for developer tools), "" after a success.
    const std::string& load_failure() const { return failure_; }
    // Fills the model from compiled tables, as writing and loading a file
    // would, but without equation systems and equations.
    bool load_from_tables(const TLM_COMPILED_TABLES& tables);

    bool select_groups(const std::vector<std::string>& groups, bool flag);
    bool select_rules(const std::vector<uint8_t>& selection, bool flag);
    std::vector<uint8_t> groups_of(const std::vector<std::string>& groups) const;
    TLM_OBJECT* find_object(const char* name);
    TLM_GROUP* find_group(uint32_t name);
    TLM_TRANSITION* single_exponential_transition(uint32_t object, uint32_t rule);
    void layout_values();

    // Tables, fields in the order the engine knows them.
    SYMBOL_TAB names;
    EVAL_EXPR_TAB loaded;
    EVAL_EXPR_TAB expressions;
    TLM_AFFECTATION_TAB affectations;
    std::vector<TLM_OBJECT> objects;
    std::vector<std::vector<uint32_t>> group_sets;
    std::vector<TLM_GROUP> groups;
    uint32_t group_set_count = 0;
    std::vector<TLM_OCCUR_RULE> occur_rules;
    std::vector<TLM_INTER_RULE> inter_rules;
    TLM_EQUATION_TABLES equations;
    std::vector<TLM_MODEL_STAGE> stages;
    bool initialised = false;
    ATTR_VALUES initial_values;
    bool writer_index_wanted = false;
    int32_t settings[2] = {0, 0};
    uint32_t law_mask = 0;
    std::vector<TLM_OCCUR_RULE*> selected_occur_rules;
    std::vector<TLM_RUN_STAGE> run_stages;
    uint32_t rule_turn_limit = TLM_DEFAULT_RULE_TURNS;

    TLM_OBJECT* object(uint32_t n) { return n >= 1 && n <= objects.size() ? &objects[n - 1] : nullptr; }
    TLM_ATTRIBUTE* attribute(uint32_t object, uint32_t attribute) { return loaded.attribute(object, attribute); }

private:
    bool fail(const char* why);
    bool check_model(bool with_systems);
    std::string failure_;
};

// Opens a compiled rules file and loads it into an empty model; reports
// TLMSEQ_error_in_loading_rir when the file cannot be read or is refused.
bool tlm_load_rules_file(TLM_RUNTIME_MODEL& model, const char* file_name);
