// Sequences: the path a simulation follows through the states of a model,
// from its initial state, with the record of every step (which transitions
// fired, at what date).  TLM_SEQUENCE holds what every kind shares;
// TLM_SEQUENCE_INT is the interactive kind driven step by step by the
// workbench through the simulation actions of the session.
#pragma once

#include <cstdint>
#include <vector>

#include "level0/sim/tlm_state.h"

// The process-wide target table read from the compiled rules file.
struct TLM_TARGET {
    uint32_t unused = 0;
    uint32_t condition = 0; // expression number
    uint32_t kind = 0;
    uint32_t filter = 0; // state filter: 0 any, 1 instantaneous states only, else the others
};
extern std::vector<TLM_TARGET> target_table;

class TLM_SEQUENCE {
public:
    explicit TLM_SEQUENCE(TLM_RUNTIME_MODEL* model) : model(model) {}
    TLM_SEQUENCE(const TLM_SEQUENCE&) = delete;
    TLM_SEQUENCE& operator=(const TLM_SEQUENCE&) = delete;
    virtual ~TLM_SEQUENCE();

    virtual int32_t kind() const { return 1; }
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
    // kind unless 0) whose condition holds in the current state; 0 when none.
    virtual uint32_t next_target(uint32_t from, int32_t kind);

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

    int32_t kind() const override { return 2; }
    bool fire() override;
    bool start() override;
    void backtrack_all() override;
    // Steps through the firing and the stages of one date (step mode of the
    // stepwise stabilisation).
    virtual bool advance(int32_t mode);
};
