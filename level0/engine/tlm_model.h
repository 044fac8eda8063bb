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
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "level0/engine/attr_index.h"
#include "level0/engine/eval_expr.h"
#include "level0/engine/law_values.h"
#include "level0/engine/tlm_action.h"
#include "support/text/tlm_symbol.h"

class BINFILE;
class TLM_COMPILED_TABLES;
class TLM_SECTION_FILE;

struct TLM_GROUP {
    std::vector<uint8_t> sets; // one byte per group set: 1 when the set holds the group
    uint32_t name = 0;
    uint32_t label = 0;
};

struct TLM_OCCUR_RULE;
struct TLM_RULE_EVALUATION;
class TLM_STATE;

struct TLM_TRANSITION {
    uint32_t name = 0;
    uint32_t label = 0;
    TRANSITION_KIND kind{}; // kept as the file gives it
    std::vector<uint32_t> parameters;
    TLM_AFFECTATION_LIST affectations;
    TLM_OCCUR_RULE* rule = nullptr; // owning rule, bound at the rule selection (not in the file)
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
    uint8_t flags[2] = {0, 0}; // the second: the stepwise firing pauses before this rule

    // Clears the working data that the states keep in the rule.
    void reset_working_data() {}

    // Transitions of a state (tlm_transition.cpp).
    // Each transition's owning rule becomes this rule.
    void bind_transitions();
    // True when the rule has no condition or it holds in the values.
    bool condition_holds(ATTR_VALUES& values) const;
    // Evaluates the law parameters into `parameters`, or takes their values
    // from `known` when given; true when none changed.
    bool evaluate_parameters(ATTR_VALUES& values, LAW_VALUES& parameters,
                             const LAW_VALUES* known = nullptr) const;
    // Firing date and transition in a base or interactive state; false after a
    // reported error.
    bool interactive_date(TLM_STATE& state, double now, double& date, uint32_t& chosen,
                          LAW_VALUES* parameters) const;
    // The same in a Monte Carlo state: the date is drawn from the law.
    // `known`, when given, is what the condition and parameters evaluate to
    // in the state.
    bool drawn_date(TLM_STATE& state, double now, double& date, uint32_t& chosen, LAW_VALUES& parameters,
                    const TLM_RULE_EVALUATION* known = nullptr) const;
    bool pauses() const { return flags[1] != 0; }
};

// Draws a firing date of a law from `date` on (retries bound the conditional
// laws); false after a reported error.
bool draw_firing_date(uint32_t law, const double* parameters, size_t count, double& date, int32_t retries);
inline bool draw_firing_date(uint32_t law, const std::vector<double>& parameters, double& date,
                             int32_t retries)
{
    return draw_firing_date(law, parameters.data(), parameters.size(), date, retries);
}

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

    // Applies THEN when the condition holds, else ELSE: +number or -number on
    // success, 0 otherwise (tlm_transition.cpp).
    int fire(TLM_AFFECTATION_TAB& affectations, ATTR_VALUES& values);
    // The second flag byte: the interactive start leaves the first
    // stabilisation to the stepwise operations.
    bool pauses() const { return ((flags >> 8) & 0xFFu) != 0; }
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
    EQUATION_KIND kind = EQUATION_KIND_NOT_GIVEN;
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

// One entry of the writer index: an interaction rule and the affectation of
// its THEN and ELSE lists that writes the attribute (0 none).
struct TLM_WRITER_ENTRY {
    TLM_INTER_RULE* rule = nullptr;
    uint32_t then_affectation = 0;
    uint32_t else_affectation = 0;
};
// Per attribute: one list of entries per runtime stage (index stage - 1).
using TLM_WRITER_LISTS = std::vector<std::vector<TLM_WRITER_ENTRY>>;

// Where a stepwise stabilisation stands between two calls.
struct TLM_STEP_RECORD {
    uint32_t turn = 0;               // turns done in the current stage
    uint32_t attribute_position = 0; // 1-based position in the watched attributes; 0 at a pass start
    uint32_t rule = 0;               // interaction rule at which the step stopped; 0 none
    uint32_t position = 0;           // 1-based position in the rule list (or the attribute's entries)
    uint32_t stage = 0;              // current stage number; 0 when no stabilisation is under way
    uint8_t fired = 0;               // the last fired rule changed a registered attribute
    uint8_t pending = 0;             // stopped before firing `rule` (it fires at the next call)
    uint8_t begun = 0;               // the current stage has started
    int32_t mode = -1;               // step mode; -1 idle
};

// Step modes of the stepwise stabilisation.
enum : int32_t {
    STEP_EACH_RULE = 0,      // stop before each interaction rule
    STEP_ON_CHANGE = 1,      // stop after a change of a registered attribute
    STEP_EACH_STAGE = 2,     // stop before each new stage as well
    STEP_NEVER_PAUSE = 1000, // run to the end: the stabilisation of a new state
};

// Options of the stepwise stabilisation (bits).
enum : uint32_t {
    FIRING_REPORT_STAGES = 1,
    FIRING_REPORT_RULES = 2,
    FIRING_REPORT_CHANGES = 4,
};

// The interaction rules used by a stabilisation: a stage marker (stage << 24)
// at each turn, +n / -n for rule n applying THEN / ELSE, rule entries kept
// while there are fewer than `capacity` entries.
struct TLM_USED_RULES {
    std::vector<int32_t> entries;
    uint32_t capacity = 0;
};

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
    uint32_t selection_serial = 0; // changes with every selection of the occurrence rules
    // Every rule's law parameters fit in the room of a LAW_VALUES (set by the
    // selection): the lists of the states' records never take a block.
    bool parameters_in_place = false;
    std::vector<TLM_RUN_STAGE> run_stages;
    uint32_t rule_turn_limit = TLM_DEFAULT_RULE_TURNS;

    // Initialisation, stabilisation and rule firing (tlm_firing.cpp).
    bool initialise(bool compute);
    bool initialise_attributes(ATTR_VALUES& values, EVAL_EXPR_TAB& expressions);
    bool build_writer_index();
    bool stabilise(ATTR_VALUES& values);
    bool stabilise_stage(TLM_RUN_STAGE& stage, TLM_AFFECTATION_TAB& affectations, ATTR_VALUES& values,
                         ATTR_VALUES& previous, uint32_t rule_turn_limit, uint32_t stage_number);
    int stabilise_traced(ATTR_VALUES& values, TLM_STEP_RECORD& step, uint32_t options, TLM_USED_RULES* used);
    int fire_rules(TLM_RUN_STAGE& stage, TLM_AFFECTATION_TAB& affectations, ATTR_VALUES& values,
                   ATTR_VALUES& previous, uint32_t rule_turn_limit, TLM_STEP_RECORD& step, uint32_t options,
                   TLM_USED_RULES* used);
    // Writer lists of an attribute for a stage; empty when none.
    const std::vector<TLM_WRITER_ENTRY>& writer_entries(const TLM_ATTRIBUTE* attribute, uint32_t stage) const;
    // Indexes one affectation list of a rule for stage k (1-based).
    void collect_stage_dependencies(TLM_INTER_RULE& rule, uint32_t stage_count, uint32_t stage,
                                    const TLM_AFFECTATION_LIST& list, bool else_list);

    // The model as level-0 text, and a set of values object by object (tlm_dump.cpp).
    void print(std::ostream& out);
    void print_values(std::ostream& out, ATTR_VALUES& values, bool all);

    // 1-based numbers; 0 when none.
    uint32_t find_occurrence_rule(uint32_t object, uint32_t rule) const;
    uint32_t find_stage_by_name(uint32_t name) const;
    // Name text of a symbol ("" for 0).
    const char* text(uint32_t symbol) const { return names.text(symbol); }

    std::unordered_map<const TLM_ATTRIBUTE*, TLM_WRITER_LISTS> writer_index;
    // Kept by the stepwise stabilisation between its calls.
    ATTR_VALUES step_entry_values;
    ATTR_VALUES step_previous_values;

    TLM_OBJECT* object(uint32_t n) { return n >= 1 && n <= objects.size() ? &objects[n - 1] : nullptr; }
    TLM_ATTRIBUTE* attribute(uint32_t object, uint32_t attribute)
    {
        return loaded.attribute(object, attribute);
    }

private:
    bool fail(const char* why);
    bool check_model(bool with_systems);
    std::string failure_;
    // Object numbers by name text, built at the first lookup after a load:
    // the study's variables are bound by name, one lookup each.
    std::unordered_map<std::string, uint32_t> object_index_;
    size_t indexed_objects_ = 0;
};

// Opens a compiled rules file and loads it into an empty model; reports
// TLMSEQ_error_in_loading_rir when the file cannot be read or is refused.
bool tlm_load_rules_file(TLM_RUNTIME_MODEL& model, const char* file_name);
