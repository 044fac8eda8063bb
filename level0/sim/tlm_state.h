// Simulation states: one complete set of attribute values with the
// bookkeeping of that moment of a simulation (dates, the occurrence rules that
// are due, links to the previous and next states of the path), and the kinds
// of the interactive, Monte Carlo and state-graph sequences.
//
// A path is a doubly linked chain from the first state (owned by its
// sequence); destroying a state relinks its neighbours.  The transition logic
// (which rules are due, choice, firing) is in tlm_transition.cpp, the XML
// listings in tlm_listing.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "level0/engine/attr_index.h"
#include "level0/engine/tlm_model.h"

// One fired transition: rule number, transition number.
struct TLM_FIRED {
    uint32_t rule = 0;
    uint32_t transition = 0;
    bool operator==(const TLM_FIRED& o) const { return rule == o.rule && transition == o.transition; }
};

// One step of a path: the transitions that fired and their date.
struct TLM_STEP {
    std::vector<TLM_FIRED> fired;
    uint32_t successor = 0; // stored number of the state reached (memorisation only)
    double date = 0.0;
};

// The transition record of one occurrence rule in a state.
struct TLM_TRANSITION_RECORD {
    double date = -1.0;             // -1: none
    uint32_t chosen = 0;            // 1-based; 0: the rule is not due
    std::vector<double> parameters; // law parameters last evaluated for the state
    // Monte Carlo: the record is what the draw of its rule left, and a new
    // draw from the same values would leave it as it is.
    bool drawn = false;
    void reset()
    {
        date = -1.0;
        chosen = 0;
        parameters.clear();
        drawn = false;
    }
};

// Date far beyond any simulation: a postponed rule.
constexpr double TLM_NEVER = 1e100;

// Modes of a state.
enum : uint32_t { STATE_NOTHING_DUE = 0, STATE_INSTANTANEOUS = 1, STATE_TIMED = 2 };

// Report-once flags of the simultaneous and dependent occurrence checks; every
// sequence start sets them.
extern bool tlm_simultaneous_report;
extern bool tlm_dependent_report;

// Capacity of the used-rules list of the interactive states (0: not recorded).
extern uint32_t used_rules_capacity;

// The value of expression n in `values` read as a real whatever its domain
// (a boolean as 1 or 0, a symbol as its number); 0.0 for no expression.
double real_value_of(ATTR_VALUES& values, uint32_t expression);

class TLM_STATE : public ATTR_VALUES {
public:
    // A first state: the model's initial values.
    explicit TLM_STATE(TLM_RUNTIME_MODEL* model);
    // A clone of `source` whose values come from `values` when given.
    TLM_STATE(const TLM_STATE& source, const ATTR_VALUES* values);
    // States are cloned, never copied: a copy would share the links of the path.
    TLM_STATE(const TLM_STATE&) = delete;
    TLM_STATE& operator=(const TLM_STATE&) = delete;
    ~TLM_STATE() override;

    bool foreign_boolean(const TLM_EXPR& instruction) override;
    double foreign_real(const TLM_EXPR& instruction) override;

    virtual int32_t kind() const { return 1; }
    virtual TLM_STATE* clone(const ATTR_VALUES* values) const { return new TLM_STATE(*this, values); }
    // Computes which rules are due and when; false after a reported error.
    virtual bool successors();
    virtual void clear_successors();
    // The successor built by firing the chosen transitions (and stabilising it
    // when no values are given); null on failure.
    virtual TLM_STATE* next_state(const ATTR_VALUES* values);
    virtual TLM_STATE* apply_transitions(const ATTR_VALUES* values);
    virtual bool stabilise();
    virtual void transitions_at_date(TLM_STEP& step);

    void link_after(TLM_STATE* next);
    // Takes the state out of its path, its neighbours linked together.
    void unlink();
    void set_dates(double date) { current_date = entry_date = date; }
    double constant_time_date() const { return mode == STATE_INSTANTANEOUS ? 0.0 : next_constant_date; }
    double only_constant_time_date() const
    {
        return mode != STATE_INSTANTANEOUS && due_timed == 0 ? next_constant_date : 0.0;
    }
    void values_before(std::vector<TLM_ATTRIBUTE*>& list, bool registered_only, ATTR_VALUES* other);

    // Choice and firing (tlm_transition.cpp).
    bool select_transition(uint32_t rule, uint32_t transition);
    bool choose_transition(const char* object, const char* rule, const char* transition);
    bool transition_duration(double duration, bool report);
    uint32_t state_class();
    bool check_simultaneous(bool count_timed);
    void age_suspended();
    // The dependent-occurrence check of rule r before it fires in this state;
    // false when it reported an error.
    bool check_dependent(const TLM_OCCUR_RULE& rule);

    // XML listings into the current answer (tlm_listing.cpp).
    void list_transitions();
    void list_rules();
    void list_modified_variables();
    // False when the object is not one of the model's.
    bool list_object_variables(const char* object);

    TLM_OCCUR_RULE& rule(uint32_t n) const { return model->occur_rules[n - 1]; }
    TLM_TRANSITION_RECORD& record(uint32_t n) { return table[n - 1]; }

    TLM_STATE* predecessor = nullptr;
    TLM_STATE* successor = nullptr;
    TLM_RUNTIME_MODEL* model;
    std::vector<TLM_TRANSITION_RECORD> table; // one record per occurrence rule
    std::vector<uint32_t> due;                // numbers of the due rules, in rule order
    uint32_t due_constant = 0;                // due rules with a constant-time law
    uint32_t due_timed = 0;                   // due rules counted as timed
    uint32_t due_choice = 0;                  // due instantaneous rules with a choice
    uint32_t instantaneous_run = 0;
    double current_date = 0.0;
    double entry_date = 0.0;
    double next_date = -1.0;
    double next_constant_date = -1.0;
    uint32_t mode = STATE_NOTHING_DUE;

protected:
    // The interactive bookkeeping after a selection (interactive kind only).
    virtual void after_selection() {}
    // Makes this state, off any path, what the clone constructor makes of
    // `source` with `values`.
    void rebuild_as_clone(const TLM_STATE& source, const ATTR_VALUES* values);

private:
    // What a clone takes of its source besides the values.
    void copy_bookkeeping(const TLM_STATE& source);
};

class TLM_STATE_INT : public TLM_STATE {
public:
    explicit TLM_STATE_INT(TLM_RUNTIME_MODEL* model) : TLM_STATE(model) {}
    TLM_STATE_INT(const TLM_STATE_INT& source, const ATTR_VALUES* values) : TLM_STATE(source, values) {}

    TLM_STATE* clone(const ATTR_VALUES* values) const override { return new TLM_STATE_INT(*this, values); }
    bool successors() override;
    void clear_successors() override;
    bool stabilise() override;

    TLM_STATE* apply_transitions_timed(const ATTR_VALUES* values);
    TLM_STATE* advance_to_next_date();
    // Continues the firing of the previous date and the stabilisation,
    // pausing between steps; false after a reported error.
    bool stabilise_step(int32_t step_mode);

    TLM_STEP_RECORD stepping;
    double total_rate = 0.0;
    double step_probability = 0.0;
    double elapsed_time = 0.0;
    double sequence_probability = 1.0;
    TLM_USED_RULES used_rules;

protected:
    void after_selection() override;

private:
    // Elapsed time and sequence probability of a successor built from here.
    void time_successor(TLM_STATE_INT& next) const;
};

// What the condition and law parameters of an occurrence rule read of the
// values: bits of 32-bit words of the own part.  A rule whose expressions
// read anything else (dates, draws, the history, attributes not yet placed)
// or could report is not `known`.
struct TLM_RULE_READS {
    bool known = false;
    std::vector<std::pair<uint32_t, uint32_t>> words; // own-part byte offset of a word, its mask
};

// What the condition and the law parameters of an occurrence rule evaluate
// to in some values (the parameters only where the condition holds).
struct TLM_RULE_EVALUATION {
    bool holds = false;
    std::vector<double> parameters;
};

// What the states of one Monte Carlo sequence share: states taken off the
// path, rebuilt as later clones instead of new ones, what the occurrence
// rules read, by rule number, and what the known rules evaluate to in the
// values of the first state.
struct TLM_MC_SHARED {
    std::vector<std::unique_ptr<TLM_STATE>> spare_states;
    std::vector<TLM_RULE_READS> reads;
    ATTR_VALUES first_values;
    std::vector<TLM_RULE_EVALUATION> first_evaluations; // empty until the first state is met

    // Finds what every rule of the model reads in values of its layout.
    void analyse(const TLM_RUNTIME_MODEL& model, const ATTR_VALUES& values);
    // Evaluates every known rule in `values`, kept as the first values.
    void evaluate_first(const TLM_RUNTIME_MODEL& model, ATTR_VALUES& values);
    // What rule n evaluates to in `values` when it reads there what it reads
    // in the first values; else null.
    const TLM_RULE_EVALUATION* evaluation(uint32_t n, const ATTR_VALUES& values) const
    {
        return !first_evaluations.empty() && same_reads(n, values, first_values) ? &first_evaluations[n - 1]
                                                                                 : nullptr;
    }
    // True when rule n is known and reads the same bits in both values.
    bool same_reads(uint32_t n, const ATTR_VALUES& a, const ATTR_VALUES& b) const
    {
        if (n == 0 || n > reads.size() || !reads[n - 1].known)
            return false;
        const uint8_t *pa = a.own_part(), *pb = b.own_part();
        for (const auto& [offset, mask] : reads[n - 1].words) {
            uint32_t wa, wb;
            __builtin_memcpy(&wa, pa + offset, 4);
            __builtin_memcpy(&wb, pb + offset, 4);
            if (((wa ^ wb) & mask) != 0)
                return false;
        }
        return true;
    }
};

class TLM_STATE_MC : public TLM_STATE {
public:
    explicit TLM_STATE_MC(TLM_RUNTIME_MODEL* model) : TLM_STATE(model) {}
    TLM_STATE_MC(const TLM_STATE_MC& source, const ATTR_VALUES* values)
        : TLM_STATE(source, values), shared(source.shared)
    {
    }

    int32_t kind() const override { return 3; }
    // A spare state of the sequence rebuilt, or a new one.
    TLM_STATE* clone(const ATTR_VALUES* values) const override;
    // Draws the dates of the due rules.  A rule whose record was drawn in the
    // predecessor, from the same values read, keeps it: the draw would
    // neither draw nor change it.
    bool successors() override;
    // The successors become spare states of the sequence.
    void clear_successors() override;

    uint32_t stored_number = 0;
    TLM_MC_SHARED* shared = nullptr;
    bool clean = false; // the last successors() reported nothing
};

class TLM_STATE_SRI : public TLM_STATE {
public:
    explicit TLM_STATE_SRI(TLM_RUNTIME_MODEL* model) : TLM_STATE(model), sequence_probability(1.0) {}
    TLM_STATE_SRI(const TLM_STATE_SRI& source, const ATTR_VALUES* values) : TLM_STATE(source, values) {}

    int32_t kind() const override { return 4; }
    TLM_STATE* clone(const ATTR_VALUES* values) const override { return new TLM_STATE_SRI(*this, values); }
    bool successors() override;
    TLM_STATE* next_state(const ATTR_VALUES* values) override;
    void transitions_at_date(TLM_STEP& step) override;

    // Branch enumeration: the probability of the branch, 0 when none is left.
    double first_branch();
    double next_branch();
    // Empties the four arrays, then gives the position, target and end-type
    // arrays that many zero entries; stored_mass stays empty.
    void clear_lists(uint32_t positions, uint32_t targets, uint32_t end_types);

    double total_rate = 0.0;
    double branch_probability = 0.0;
    double mean_time = 0.0;
    double sequence_probability = 0.0;
    // Probabilities of the ways the branches from this state end, filled by
    // the state-graph exploration: a loop back to the state at position q of
    // the branch (index q, from 1), a truncation of end type e (index e), the
    // target t (index t - 1) and the memorised state k (index k - 1).
    std::vector<double> position_mass;
    std::vector<double> end_mass;
    std::vector<double> target_mass;
    std::vector<double> stored_mass;
};
