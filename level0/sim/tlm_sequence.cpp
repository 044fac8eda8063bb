// Sequences of states: start, firing, backtracking, restart, targets, loops
// and the replay of recorded steps; the interactive kind.
#include "level0/sim/tlm_sequence.h"

#include "level0/engine/l0_services.h"
#include "support/messages/message_names.h"

// Keeps the path of a simulation as a chain of states linked through predecessor and successor,
// beside a table of steps whose last record is still open. Firing fills that record from the
// current state, opens another and moves on to the successor; backtracking deletes the state and
// reopens the record before it. The interactive kind also works out the due transitions after a
// move and can pause between the stages of a stabilisation. A sequence has to be started before it
// is fired, since firing uses the current state without a test.
std::vector<TLM_TARGET> target_table;

TLM_SEQUENCE::~TLM_SEQUENCE()
{
    if (first_state != nullptr) {
        // The loop relies on a deleted state taking itself out of the chain: if
        // first_state->successor did not change, the same state would be deleted twice.
        while (first_state->successor != nullptr)
            delete first_state->successor;
        delete first_state;
    }
}

void TLM_SEQUENCE::reset_steps()
{
    steps.clear();
    steps.emplace_back();
}

bool TLM_SEQUENCE::start()
{
    // A sequence that has moved on from its first state is refused. A new one passes, as both
    // pointers are null.
    if (first_state != current_state)
        return false;
    tlm_simultaneous_report = tlm_dependent_report = true;
    if (first_state == nullptr)
        first_state = current_state = new TLM_STATE(model);
    if (!current_state->stabilise())
        return false;
    if (next_target(0, TARGET_STOP) != 0) {
        l0_report(msg::TLMSEQ_initial_state_is_a_target);
        return false;
    }
    // Besides dropping successors this opens the empty first record that fire writes through
    // steps.back().
    backtrack_all();
    return true;
}

void TLM_SEQUENCE::backtrack_all()
{
    current_state = first_state;
    if (current_state != nullptr)
        current_state->clear_successors();
    reset_steps();
    end_type = 0;
}

bool TLM_SEQUENCE::backtrack()
{
    if (current_state == first_state)
        return !l0_report(msg::TLMSEQ_error_no_backtrack);
    TLM_STATE* left = current_state;
    // The predecessor is read before the state that holds it is deleted.
    current_state = left->predecessor;
    delete left;
    // The record of the undone step becomes the open one. With two steps taken there are three
    // records; going back leaves the first step and an empty second record.
    if (steps.size() > 1)
        steps.pop_back();
    steps.back() = TLM_STEP();
    end_type = 0;
    return true;
}

bool TLM_SEQUENCE::fire()
{
    // The open record has to be filled before the next one is appended, since steps.back() then
    // means the new one.
    current_state->transitions_at_date(steps.back());
    steps.emplace_back();
    TLM_STATE* next = current_state->next_state(nullptr);
    // The record just appended stays in the table here; the interactive kind removes it after a
    // failed firing.
    if (next == nullptr) {
        end_type = 1;
        return false;
    }
    current_state = next;
    return true;
}

bool TLM_SEQUENCE::restart()
{
    backtrack_all();
    // The successors are gone by now, and with both pointers null the virtual start builds a fresh
    // state instead of reusing the old one.
    delete first_state;
    first_state = current_state = nullptr;
    return start();
}

uint32_t TLM_SEQUENCE::next_target(uint32_t from, TARGET_KIND wanted)
{
    if (current_state == nullptr)
        return 0;
    for (size_t i = from; i < target_table.size(); ++i) {
        const TLM_TARGET& t = target_table[i];
        if (wanted != TARGET_ANY_KIND && t.kind != wanted)
            continue;
        if (!filter_accepts(t.filter))
            continue;
        TLM_VALUE v;
        // The position returned can be passed back as `from` to go on with the following target:
        // after position 3 the search resumes at index 3, the fourth entry.
        if (current_state->value_of_expression(v, t.condition).boolean != 0)
            return static_cast<uint32_t>(i + 1);
    }
    return 0;
}

bool TLM_SEQUENCE::filter_accepts(uint32_t filter)
{
    return filter == 0 || (filter == 1) == (current_state->mode == STATE_INSTANTANEOUS);
}

bool TLM_SEQUENCE::start_from_values(const ATTR_VALUES& values)
{
    if (first_state == nullptr)
        first_state = current_state = new TLM_STATE(model);
    // Only the ATTR_VALUES part of the state is overwritten; the members that TLM_STATE adds, such
    // as its links and dates, stay.
    static_cast<ATTR_VALUES&>(*first_state) = values;
    backtrack_all();
    return true;
}

TLM_STATE* TLM_SEQUENCE::find_equal_state(uint32_t* position)
{
    uint32_t place = 0;
    // The search stops before the current state, which would otherwise match itself. Places count
    // from 1, the initial state being place 1.
    for (TLM_STATE* s = first_state; s != nullptr && s != current_state; s = s->successor) {
        ++place;
        if (s->same_own_part(*current_state)) {
            if (position != nullptr)
                *position = place;
            return s;
        }
    }
    return nullptr;
}

int32_t TLM_SEQUENCE::replay(const std::vector<TLM_STEP>& recorded)
{
    backtrack_all();
    for (const TLM_STEP& step : recorded) {
        for (size_t i = 0; i < step.fired.size(); ++i)
            if (!current_state->select_transition(step.fired[i].rule, step.fired[i].transition))
                return static_cast<int32_t>(i + 1);
        // The table holds dates while the state takes a duration: a step dated 12 replayed from a
        // state at date 10 asks for 2.
        if (!current_state->transition_duration(step.date - current_state->current_date, true))
            return -1;
        if (!fire())
            return -2;
    }
    return 0;
}

// ----------------------------------------------------- interactive kind

bool TLM_SEQUENCE_INT::start()
{
    tlm_simultaneous_report = tlm_dependent_report = true;
    if (first_state == nullptr)
        first_state = current_state = new TLM_STATE_INT(model);
    used_rules_capacity = 2000;
    // The qualified call avoids the override of this class, which would work out the due
    // transitions of a state that is not stabilised yet.
    TLM_SEQUENCE::backtrack_all();
    if (!model->inter_rules.empty() && model->inter_rules[0].pauses()) {
        // The nonzero stage makes advance skip its firing branch and go straight to the
        // stabilisation of this initial state.
        static_cast<TLM_STATE_INT*>(first_state)->stepping.stage = static_cast<uint32_t>(-1);
        return true;
    }
    if (!current_state->stabilise())
        return false;
    return current_state->successors();
}

void TLM_SEQUENCE_INT::backtrack_all()
{
    TLM_SEQUENCE::backtrack_all();
    if (current_state != nullptr)
        current_state->successors();
}

bool TLM_SEQUENCE_INT::fire()
{
    if (!TLM_SEQUENCE::fire()) {
        // The sequence stays on its state: the step table stays one record
        // longer than the steps taken, its last record empty.
        steps.pop_back();
        steps.back() = TLM_STEP();
    }
    if (!current_state->successors()) {
        end_type = 1;
        return false;
    }
    return true;
}

bool TLM_SEQUENCE_INT::advance(int32_t mode)
{
    auto* s = static_cast<TLM_STATE_INT*>(current_state);
    // Stage 0 with rule 0 means that no stabilisation is under way: the transitions are fired and
    // the state of the next date becomes the current one. With any other pair the call goes on
    // with the current state where it paused.
    if (s->stepping.stage == 0 && s->stepping.rule == 0) {
        s->transitions_at_date(steps.back());
        steps.emplace_back();
        auto* next = static_cast<TLM_STATE_INT*>(s->advance_to_next_date());
        if (next == nullptr)
            return false;
        current_state = s = next;
    }
    if (!s->stabilise_step(mode))
        return false;
    // The pair being back at zero means that the stabilisation has ended; only then are the due
    // transitions worked out.
    if (s->stepping.stage == 0 && s->stepping.rule == 0 && !s->successors()) {
        end_type = 1;
        return false;
    }
    return true;
}
