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
#include <unordered_map>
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
    double date = -1.0;  // -1: none
    uint32_t chosen = 0; // 1-based; 0: the rule is not due
    // Monte Carlo: the record is what the draw of its rule left, and a new
    // draw from the same values would leave it as it is.
    bool drawn = false;
    LAW_VALUES parameters; // law parameters last evaluated for the state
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

// Kinds of state, the answer of kind(); the interactive state is of the base kind.
enum STATE_KIND : int32_t {
    STATE_KIND_BASE = 1,
    STATE_KIND_MONTE_CARLO = 3,
    STATE_KIND_GRAPH = 4, // the states of the state-graph sequences
};

// Classes of state, the answer of state_class(): what the selected occurrence
// rules enabled in the state are.
enum STATE_CLASS : uint32_t {
    STATE_CLASS_NOTHING_ENABLED = 0,
    STATE_CLASS_INSTANTANEOUS = 1, // an instantaneous rule is enabled
    STATE_CLASS_TIMED = 2,         // only timed rules are
};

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

    virtual STATE_KIND kind() const { return STATE_KIND_BASE; }
    virtual TLM_STATE* clone(const ATTR_VALUES* values) const { return new TLM_STATE(*this, values); }
    // Computes which rules are due and when; false after a reported error.
    virtual bool successors();
    virtual void clear_successors();
    // The successor built by firing the chosen transitions (and stabilising it
    // when no values are given); null on failure.
    virtual TLM_STATE* next_state(const ATTR_VALUES* values);
    virtual TLM_STATE* apply_transitions(const ATTR_VALUES* values);
    // Applies the affectations of a fired transition to `next`, a successor
    // of this state; false when one failed.
    virtual bool apply_affectations(const TLM_AFFECTATION_LIST& list, TLM_STATE& next);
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
    STATE_CLASS state_class();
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
// values: bits of 32-bit words of the own part, one entry per word.  A rule
// whose expressions read anything else (dates, draws, the history,
// attributes not yet placed) or could report is not `known`.
struct TLM_RULE_READS {
    bool known = false;
    std::vector<std::pair<uint32_t, uint32_t>> words; // own-part byte offset of a word, its mask
    uint32_t key_bits = 0;                            // bits set in the masks

    // The bits read, packed from the first word (at most 64 bits).
    uint64_t key(const ATTR_VALUES& values) const
    {
        const uint8_t* p = values.own_part();
        uint64_t k = 0;
        for (const auto& [offset, mask] : words) {
            uint32_t w;
            __builtin_memcpy(&w, p + offset, 4);
            if (mask == 0xFFFFFFFFu) {
                k = (k << 32) | w;
                continue;
            }
            for (uint32_t m = mask; m != 0; m &= m - 1)
                k = (k << 1) | ((w & m & (0u - m)) != 0 ? 1u : 0u);
        }
        return k;
    }
};

// Values found for some expressions of known reads, by the bits they read:
// what a plain expression of placed values gives depends on those bits alone.
// Keys of at most TABLE_BITS bits index a table; wider ones a hash table.
template <class VALUE, uint32_t TABLE_BITS = 8> class TLM_READS_MEMO {
public:
    // The value kept for the key, null when none is.
    VALUE* find(const TLM_RULE_READS& reads, uint64_t key)
    {
        uint32_t n = 0;
        if (reads.key_bits <= TABLE_BITS) {
            n = key < table_.size() ? table_[key] : 0;
        } else {
            const auto found = hashed_.find(key);
            n = found != hashed_.end() ? found->second : 0;
        }
        return n != 0 ? &values_[n - 1] : nullptr;
    }
    // Keeps the value for the key; the value kept, valid until the next add.
    VALUE* add(const TLM_RULE_READS& reads, uint64_t key, VALUE&& value)
    {
        values_.push_back(std::move(value));
        const uint32_t n = static_cast<uint32_t>(values_.size());
        if (reads.key_bits <= TABLE_BITS) {
            if (table_.empty())
                table_.assign(size_t{1} << reads.key_bits, 0);
            table_[key] = n;
        } else {
            hashed_.emplace(key, n);
        }
        return &values_.back();
    }
    size_t size() const { return values_.size(); }
    void clear()
    {
        table_.clear();
        hashed_.clear();
        values_.clear();
    }

private:
    std::vector<uint32_t> table_; // by key: the value's number from 1, 0 none
    std::unordered_map<uint64_t, uint32_t> hashed_;
    std::vector<VALUE> values_;
};

// What the condition and the law parameters of an occurrence rule evaluate
// to in some values (the parameters only where the condition holds).
struct TLM_RULE_EVALUATION {
    bool holds = false;
    LAW_VALUES parameters;
};

// What the states of one Monte Carlo sequence share: states taken off the
// path, rebuilt as later clones instead of new ones, what the occurrence
// rules read, by rule number, and what the known rules evaluate to, by the
// bits they read.
struct TLM_MC_SHARED {
    // Most values kept by the memos of one sequence, all rules together.
    static constexpr size_t MEMO_LIMIT = 1u << 16;

    std::vector<std::unique_ptr<TLM_STATE>> spare_states;
    std::vector<TLM_RULE_READS> reads;
    std::vector<TLM_READS_MEMO<TLM_RULE_EVALUATION>> memos;
    size_t memo_count = 0;

    // The walk of the selected rules, by their position in the selection:
    // their records and kinds, which rules are never kept (not known), which
    // read each bit of each watched word (an own-part offset), and which are
    // to draw again in the state in hand.
    struct WATCHED_WORD {
        uint32_t offset;
        uint32_t bits; // its 33 entries in `bit_starts`
    };
    bool walk_ready = false;
    uint32_t walk_serial = 0;
    std::vector<uint32_t> walk_records; // the rule's record, from 0
    std::vector<uint8_t> walk_instantaneous;
    std::vector<uint8_t> never_kept;
    std::vector<uint8_t> all_redrawn; // every position 1
    std::vector<WATCHED_WORD> watched;
    // The readers of bit b of a watched word w: the positions of
    // bit_readers from bit_starts[w.bits + b] to bit_starts[w.bits + b + 1].
    std::vector<uint32_t> bit_starts;
    std::vector<uint32_t> bit_readers;
    std::vector<uint8_t> redraw;
    bool walk_instantaneous_any = false; // some selected rule is instantaneous
    std::vector<uint8_t> walk_failed;    // by position: its draw reported an error in the state in hand

    // What the selected rules evaluate to, by position, in the values of a
    // state where every rule is drawn (the first state of each history has
    // the same values every time): kept with those values and the count of
    // evaluations kept then (a later one may move the earlier ones).
    std::vector<uint8_t> start_values;
    std::vector<const TLM_RULE_EVALUATION*> start_evaluations;
    size_t start_count = 0;
    bool start_ready = false;

    // By affectation number from 1: the value that an assignment always
    // gives (one of a plain expression that reads nothing of the own part)
    // and its target, the target null when the value is to be evaluated.
    std::vector<TLM_VALUE> fixed_values;
    std::vector<TLM_ATTRIBUTE*> fixed_targets;
    // Applies the list as TLM_AFFECTATION_TAB::apply_list does, the fixed
    // values set without their evaluation.
    bool apply_list(const TLM_AFFECTATION_LIST& list, TLM_AFFECTATION_TAB& table, ATTR_VALUES& values) const
    {
        bool ok = true;
        for (uint32_t n : list) {
            if (n >= 1 && n <= fixed_targets.size() && fixed_targets[n - 1] != nullptr)
                values.set_value(*fixed_targets[n - 1], fixed_values[n - 1]);
            else
                ok = table.apply(n, values) && ok;
        }
        return ok;
    }

    // Builds the walk for the model's present selection.
    void prepare_walk(const TLM_RUNTIME_MODEL& model);
    // Marks in `redraw` the rules that read, in `now`, bits other than in
    // `before`, and those never kept.
    void mark_redraws(const ATTR_VALUES& now, const ATTR_VALUES& before)
    {
        if (!never_kept.empty())
            __builtin_memcpy(redraw.data(), never_kept.data(), never_kept.size());
        const uint8_t *pa = now.own_part(), *pb = before.own_part();
        for (const WATCHED_WORD& w : watched) {
            uint32_t a, b;
            __builtin_memcpy(&a, pa + w.offset, 4);
            __builtin_memcpy(&b, pb + w.offset, 4);
            for (uint32_t changed = a ^ b; changed != 0; changed &= changed - 1) {
                const uint32_t* starts = bit_starts.data() + w.bits + __builtin_ctz(changed);
                for (uint32_t k = starts[0]; k < starts[1]; ++k)
                    redraw[bit_readers[k]] = 1;
            }
        }
    }

    // Finds what every rule of the model reads in values of its layout, and
    // forgets the evaluations kept.
    void analyse(const TLM_RUNTIME_MODEL& model, const ATTR_VALUES& values);
    // Finds the fixed values of the assignments.
    void find_fixed_values(const TLM_RUNTIME_MODEL& model, const ATTR_VALUES& values);
    // What rule n evaluates to in `values` when it is known; else null (also
    // when the memos are full).  Valid until the next call.
    const TLM_RULE_EVALUATION* evaluation(const TLM_OCCUR_RULE& rule, ATTR_VALUES& values)
    {
        const uint32_t n = rule.number;
        if (n == 0 || n > reads.size() || !reads[n - 1].known || reads[n - 1].key_bits > 64)
            return nullptr;
        const uint64_t key = reads[n - 1].key(values);
        if (const TLM_RULE_EVALUATION* e = memos[n - 1].find(reads[n - 1], key))
            return e;
        return evaluate_new(rule, values, key);
    }
    // The evaluation of a known rule met with a new key, kept.
    const TLM_RULE_EVALUATION* evaluate_new(const TLM_OCCUR_RULE& rule, ATTR_VALUES& values, uint64_t key);
};

class TLM_STATE_MC : public TLM_STATE {
public:
    explicit TLM_STATE_MC(TLM_RUNTIME_MODEL* model) : TLM_STATE(model) {}
    TLM_STATE_MC(const TLM_STATE_MC& source, const ATTR_VALUES* values)
        : TLM_STATE(source, values), shared(source.shared)
    {
    }

    STATE_KIND kind() const override { return STATE_KIND_MONTE_CARLO; }
    // A spare state of the sequence rebuilt, or a new one.
    TLM_STATE* clone(const ATTR_VALUES* values) const override;
    // Draws the dates of the due rules.  A rule whose record was drawn in the
    // predecessor, from the same values read, keeps it: the draw would
    // neither draw nor change it.
    bool successors() override;
    // The successors become spare states of the sequence.
    void clear_successors() override;
    bool apply_affectations(const TLM_AFFECTATION_LIST& list, TLM_STATE& next) override;

    uint32_t stored_number = 0;
    TLM_MC_SHARED* shared = nullptr;
    bool clean = false; // the last successors() reported nothing
};

class TLM_STATE_SRI : public TLM_STATE {
public:
    explicit TLM_STATE_SRI(TLM_RUNTIME_MODEL* model) : TLM_STATE(model), sequence_probability(1.0) {}
    TLM_STATE_SRI(const TLM_STATE_SRI& source, const ATTR_VALUES* values) : TLM_STATE(source, values) {}

    STATE_KIND kind() const override { return STATE_KIND_GRAPH; }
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
