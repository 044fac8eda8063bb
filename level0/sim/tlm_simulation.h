// The simulation session: the one object through which the rest of the
// processor reaches a simulation.  It holds the runtime model loaded from a
// compiled rules file, the current sequence of states and the options; the
// free functions simulation_* act on the one session and are the whole
// interface of the simulation.
//
// The session is in one of three conditions: no model, model loaded (no
// sequence), simulation running (model and sequence).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "level0/sim/simulation_session.h"
#include "level0/sim/tlm_sequence.h"
#include "utils/bloctab.h"

class ZSTRING;
class RNG;

// The process-wide observation table read from the compiled rules file.
struct TLM_OBSERVATION {
    uint32_t unused = 0;
    std::vector<uint32_t> expressions;
    std::vector<uint32_t> conditions;
    std::vector<double> dates; // empty: the common dates apply
};
struct TLM_OBSERVATION_TABLE {
    std::vector<double> dates;
    std::vector<TLM_OBSERVATION> records;
    void clear()
    {
        dates.clear();
        records.clear();
    }
};
extern TLM_OBSERVATION_TABLE observation_table;

// Process-wide settings written by the options.
extern int32_t same_date_limit;
extern double min_probability;
extern int32_t step_limit;
extern int32_t memorisation_depth;

// The pause between two tests of a rules file that is not readable yet;
// tests replace it.
extern void (*simulation_sleep)(uint32_t milliseconds);

class TLM_SIMULATION {
public:
    TLM_SIMULATION() = default;
    TLM_SIMULATION(const TLM_SIMULATION&) = delete;
    TLM_SIMULATION& operator=(const TLM_SIMULATION&) = delete;
    virtual ~TLM_SIMULATION();

    // Loads a compiled rules file; a folder or another file that is not a
    // regular file is refused with TLMSEQ_error_in_loading_rir.
    bool load_model(const char* file_name);
    bool define_groups(const BLOCTAB<ZSTRING>& names, bool compiled_rules);
    int32_t register_variable(const char* object, const char* variable, bool registered);
    // Writes the model as level-0 text.  A file that cannot be opened reports
    // ALL_error_in_open_file, a write that fails ALL_error_in_create_file (on
    // the main catalogue), and the incomplete file is removed.
    bool print_model(const char* file_name);
    void stop();

    bool set_option(SIMULATION_OPTION option, ...);
    bool set_option_v(SIMULATION_OPTION option, va_list args);
    bool do_action(SIMULATION_ACTION action, ...);
    bool do_action_v(SIMULATION_ACTION action, va_list args);

    // Each starter refuses a session that already runs a sequence, has no
    // model, or whose model's groups were not selected (define_groups).
    bool start_interactive();
    // Prepares the current generator from the generator options, then starts
    // a Monte Carlo sequence (tlm_sequence_mc.cpp).
    bool start_monte_carlo();
    // Starts a rate-graph sequence; refuses a model whose selected rules use
    // laws other than the instantaneous and exponential ones (tlm_sequence_sri.cpp).
    bool start_rate_graph();

    int32_t integer_value(uint32_t place) const;
    double real_value(uint32_t place) const;
    bool boolean_value(uint32_t place) const;
    const char* symbol_value(uint32_t place) const;

    TLM_OBJECT* last_object = nullptr;
    TLM_SEQUENCE* sequence = nullptr;
    TLM_RUNTIME_MODEL* model = nullptr;
    bool owns_model = false;
    int32_t generator_seed = -1;
    int32_t generator_start_value = 0;
    int32_t generator_skip = 0;

private:
    // The starters' common refusals, reported; true when a sequence may start.
    bool may_start();
    const TLM_STATE* current() const { return sequence != nullptr ? sequence->current_state : nullptr; }
};

// Registers the session's message table in the level-0 catalogue (each load
// of a model does it first).
void simulation_register_messages();

// The one session.
TLM_SIMULATION& simulation_session();

// Besides the functions of simulation_session.h:
bool simulation_start_monte_carlo();
bool simulation_start_rate_graph();
// Monte Carlo histories: `count` accepted histories, each rejected one
// lowering `count`; the sums and sums of squares of the observed values (one
// entry per observation record, one value per expression and date).  The
// tables live for the whole process and every call overwrites them.
bool simulation_build_sequences(const std::vector<std::vector<double>>*& sums,
                                const std::vector<std::vector<double>>*& squares, uint32_t& count);
// One history: its steps always, its observed values when it is accepted.
bool simulation_build_one_sequence(const std::vector<std::vector<double>>*& values,
                                   const std::vector<TLM_STEP>*& steps);
int32_t simulation_integer_value(uint32_t place);
double simulation_real_value(uint32_t place);
bool simulation_boolean_value(uint32_t place);
const char* simulation_symbol_value(uint32_t place);
TLM_SEQUENCE* simulation_current_sequence();
TLM_RUNTIME_MODEL* simulation_runtime_model();
RNG* simulation_current_generator();
