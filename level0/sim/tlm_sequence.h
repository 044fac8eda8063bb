// Sequences: the path a simulation follows through the states of a model,
// from its initial state, with the record of every step (which transitions
// fired, at what date).  TLM_SEQUENCE holds what every kind shares;
// TLM_SEQUENCE_INT is the interactive kind driven step by step by the
// workbench through the simulation actions of the session.
#pragma once

#include <cstdint>
#include <vector>

#include "level0/sim/tlm_state.h"

// Kinds of targets.  The compiled rules file gives each target's number,
// which is kept as it stands; the state-graph sequences change a target
// between kinds 0 and 2.
enum TARGET_KIND : uint32_t {
    TARGET_ANY_KIND = 0,    // in a search: a target of any kind
    TARGET_MET_IN_FAST = 0, // an observed target that the exploration met in a fast state
    TARGET_STOP = 1,        // reaching it ends the sequence (or the branch of an exploration)
    TARGET_OBSERVED = 2,    // observed in the slow states; the sequence goes on
};

// The process-wide target table read from the compiled rules file.
struct TLM_TARGET {
    uint32_t unused = 0;
    uint32_t condition = 0; // expression number
    TARGET_KIND kind = TARGET_ANY_KIND;
    uint32_t filter = 0; // state filter: 0 any, 1 instantaneous states only, else the others
};
extern std::vector<TLM_TARGET> target_table;

// Kinds of sequence, the answer of kind().
enum SEQUENCE_KIND : int32_t {
    SEQUENCE_BASE = 1,
    SEQUENCE_INTERACTIVE = 2,
    SEQUENCE_MONTE_CARLO = 3,
    SEQUENCE_EXPLORATION = 4, // the state-graph exploration
    SEQUENCE_RATE_GRAPH = 5,
};

class TLM_SEQUENCE {
public:
    explicit TLM_SEQUENCE(TLM_RUNTIME_MODEL* model) : model(model) {}
    TLM_SEQUENCE(const TLM_SEQUENCE&) = delete;
    TLM_SEQUENCE& operator=(const TLM_SEQUENCE&) = delete;
    virtual ~TLM_SEQUENCE();

    virtual SEQUENCE_KIND kind() const { return SEQUENCE_BASE; }
    // Goes back one step; false (reported) at the initial state.
    virtual bool backtrack();
    // Fires the chosen transitions of the current state.
    virtual bool fire();
    // Builds and stabilises the initial state.
    virtual bool start();
    virtual void backtrack_all();
    // A new initial state, started again.
    virtual bool restart();
    // 1-based position of the first target (from the 0-based `from`, of that
    // kind unless TARGET_ANY_KIND) whose condition holds in the current
    // state; 0 when none.
    virtual uint32_t next_target(uint32_t from, TARGET_KIND kind);

    bool start_from_values(const ATTR_VALUES& values);
    // The first earlier state of the path equal to the current one.
    TLM_STATE* find_equal_state(uint32_t* position);
    // Plays a recorded step table again: 0, the index of a selection that
    // failed within its step, -1 for a refused duration, -2 for a failed firing.
    int32_t replay(const std::vector<TLM_STEP>& steps);

    TLM_RUNTIME_MODEL* model;
    std::vector<TLM_STEP> steps; // one more record than the steps taken
    int32_t end_type = 0;
    TLM_STATE* current_state = nullptr;
    TLM_STATE* first_state = nullptr;

protected:
    void reset_steps();
    // Whether a target's state filter lets the current state be tested: 0
    // accepts every state, 1 only states with instantaneous transitions due,
    // any other value the others.
    virtual bool filter_accepts(uint32_t filter);
};

class TLM_SEQUENCE_INT : public TLM_SEQUENCE {
public:
    explicit TLM_SEQUENCE_INT(TLM_RUNTIME_MODEL* model) : TLM_SEQUENCE(model) {}

    SEQUENCE_KIND kind() const override { return SEQUENCE_INTERACTIVE; }
    bool fire() override;
    bool start() override;
    void backtrack_all() override;
    // Steps through the firing and the stages of one date (step mode of the
    // stepwise stabilisation).
    virtual bool advance(int32_t mode);
};
