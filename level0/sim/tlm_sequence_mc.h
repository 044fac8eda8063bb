// Monte Carlo sequences: random histories of the model.  From the initial
// state a history fires, step after step, the transitions that the states
// draw, until it reaches a target, an absorbing state, the end of the
// observation period or a limit; the observed expressions are then read at
// their dates.  States met early in histories may be memorised with the steps
// taken from them, so that a later history passing through an equal state
// with the same fired transitions takes the recorded successor instead of
// applying the actions and stabilising again.
#pragma once

#include <cstdint>
#include <vector>

#include "level0/sim/tlm_sequence.h"
#include "level0/sim/tlm_state_mem.h"

// Observed values: one entry per observation record, each holding, expression
// by expression, one value per date.
using TLM_MC_VALUES = std::vector<std::vector<double>>;

// End of the observation period: the greatest date of the observation table
// (0.0 when it has none), computed by every construction of a sequence.
extern double mission_time;

class TLM_SEQUENCE_MC : public TLM_SEQUENCE {
public:
    explicit TLM_SEQUENCE_MC(TLM_RUNTIME_MODEL* model);

    SEQUENCE_KIND kind() const override { return SEQUENCE_MONTE_CARLO; }
    // The base start on a Monte Carlo state; the initial state is memorised
    // when memorisation_depth is not 0.
    bool start() override;

    // Draws one history from the initial state; false when a state could not
    // be built (end_type 1, or 2 when a stage did not stabilise).
    bool generate_history();
    // Whether the last history ended at the end of the period, an absorbing
    // state or a target.
    bool accepted() const;
    // The observed values of the last history, one entry per observation record.
    bool collect_values(TLM_MC_VALUES& table);

    TLM_STATE_STORE store{10};

protected:
    // A filter is a set of bits: 0 or 7 any state; else bit 1 a state where an
    // instantaneous rule is enabled, bit 2 one where only timed rules are, bit
    // 4 one where nothing is.
    bool filter_accepts(uint32_t filter) override;

private:
    TLM_STATE_MC& current() { return static_cast<TLM_STATE_MC&>(*current_state); }
    // Gives the list of fired transitions of the last step the room of one
    // of an earlier history.
    void reuse_fired_room();

    // What each observed expression reads, record by record, expression by
    // expression, and the values found for it by the bits it reads.
    void analyse_observations();
    double observed_value(size_t slot, uint32_t expression, TLM_STATE& state);

    TLM_MC_SHARED shared_;
    std::vector<std::vector<TLM_FIRED>> spare_fired_;
    std::vector<TLM_RULE_READS> observed_reads_;
    std::vector<TLM_READS_MEMO<double, 12>> observed_memos_; // few: a wider table
};
