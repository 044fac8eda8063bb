// State-graph sequences.  TLM_SEQUENCE_SRI, the exploration kind, walks depth
// first through every combination of transitions that can follow its initial
// state, carrying the probability of each branch, and sums into the initial
// state the probability of every way a branch ends: at a memorised (slow)
// state, at a target, in a loop back to a state of the branch, or at a limit.
// TLM_SEQUENCE_LR, the rate-graph kind, memorises the slow states it meets,
// explores from each in turn, turns the end probabilities into transition
// rates between memorised states, targets and truncations, and steps a
// probability distribution through the one-step matrix of that chain.
//
// The analysis is driven by its caller: start; then, for every root,
// explore until false, record_rates, next_root (until 0); then
// build_step_matrix once and step_distribution / target_probabilities as
// often as wanted.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "level0/sim/tlm_sequence.h"
#include "level0/sim/tlm_state_mem.h"

class TLM_SEQUENCE_SRI : public TLM_SEQUENCE {
public:
    explicit TLM_SEQUENCE_SRI(TLM_RUNTIME_MODEL* model) : TLM_SEQUENCE(model) {}

    SEQUENCE_KIND kind() const override { return SEQUENCE_EXPLORATION; }
    bool fire() override;
    bool start() override;
    void backtrack_all() override;
    // The stored number of a state memorised by the exploration; 0 (this kind
    // memorises nothing).
    virtual uint32_t store_state(TLM_STATE_SRI& state);

    // Ends one branch of the exploration (end_type tells how); false once the
    // whole tree from the initial state has been explored.
    bool explore();

protected:
    TLM_STATE_SRI& sri(TLM_STATE* s) { return static_cast<TLM_STATE_SRI&>(*s); }

private:
    // Folds the end probabilities of s into its predecessor.
    void fold_into_predecessor(TLM_STATE_SRI& s);
    // The branch loop from `s`, whose choice of probability p was just taken.
    bool follow_branches(double p);

    // A firing failed: the next call goes on with the next choice of the
    // current state instead of going back first.
    bool resume_here_ = false;
};

// One entry of a row of the step matrix: the probability of moving to the
// component `column` of the distribution in one time step.
struct TLM_STEP_ENTRY {
    uint32_t column = 0;
    double value = 0.0;
};

// The constants of path_probability: rates whose relative difference is
// below the grouping tolerance count as one rate with a multiplicity; a rate
// at or below the smallest rate is a sojourn that never ends; a probability
// within the rounding margin of 0 or 1 (cancellation in the expansion) is
// clamped into [0, 1].
constexpr double PATH_GROUPING_TOLERANCE = 1e-6;
constexpr double PATH_SMALLEST_RATE = 1e-300;
constexpr double PATH_ROUNDING = 1e-12;

class TLM_SEQUENCE_LR : public TLM_SEQUENCE_SRI {
public:
    explicit TLM_SEQUENCE_LR(TLM_RUNTIME_MODEL* model) : TLM_SEQUENCE_SRI(model) {}

    SEQUENCE_KIND kind() const override { return SEQUENCE_RATE_GRAPH; }
    // The exploration's start, then the initial state memorised as state 1.
    bool start() override;
    // A slow state (no instantaneous transition due, total rate below the
    // threshold) is memorised; 0 otherwise.
    uint32_t store_state(TLM_STATE_SRI& state) override;

    // Restarts from the next memorised state; its number, 0 when none is left.
    uint32_t next_root();
    // The rates of leaving the root, from the end probabilities of its
    // exploration, into the root's memorised record; false without a root.
    bool record_rates();
    void print_rates(std::ostream& out);
    // The one-step matrix for the time step; false without memorised states.
    // Printed on the console when it has at most 35 components.
    bool build_step_matrix(double time_step);
    bool step_distribution();
    // out[0]: the first memorised state's probability; out[t]: target t's.
    bool target_probabilities(std::vector<double>& out);
    // Probability that the sojourns of the path from the initial state up to,
    // not including, the current state (each exponential with its state's
    // total rate) have all ended by time t.
    double path_probability(double t);

    void set_rate_threshold(double threshold) { rate_threshold = threshold; }

    // Components of a distribution: 0 the truncation sink, 1..T the targets,
    // T + k the memorised state k.
    std::vector<std::vector<uint32_t>> target_states;
    TLM_STATE_STORE store{10};
    double rate_threshold = 0.0;
    uint32_t root = 0;
    std::vector<std::vector<TLM_STEP_ENTRY>> step_matrix;
    std::vector<double> distribution;
    std::vector<double> previous_distribution;
};

// The probability that a sum of independent exponential sojourns of the
// given rates has ended by time t (rates grouped as path_probability does).
double exponential_sum_probability(const std::vector<double>& rates, double t);
