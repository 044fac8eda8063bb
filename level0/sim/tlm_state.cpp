// Simulation states: construction and cloning, the chain of a path, the
// history-dependent operators, stabilisation, and the time and probability
// bookkeeping of the interactive and state-graph kinds.
#include "level0/sim/tlm_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "level0/engine/l0_services.h"

namespace {
// Builds, links and advances the states of a path, for the base, interactive and state-graph
// kinds. A successor starts as a clone, then takes its own dates and is linked behind its source,
// so the history operators can walk back through the predecessors. The interactive kind can stop
// between two firings or stabilisation steps and resumes from the cursor kept in `stepping`. The
// graph kind enumerates branches with first_branch() and then next_branch(), and next_state()
// carries the chosen branch's probability and mean time forward. A state holds one successor at a
// time, so clear_successors() must drop the old one before another is linked.
constexpr const char* SOURCE = "tlm_state";
} // namespace

bool tlm_simultaneous_report = true;
bool tlm_dependent_report = true;
// Read again at each interactive stabilisation, so a change takes effect from the next one; at 0 a
// null list is passed and nothing is recorded.
uint32_t used_rules_capacity = 0;

TLM_STATE::TLM_STATE(TLM_RUNTIME_MODEL* m) : ATTR_VALUES(m->initial_values), model(m)
{
    table.resize(m->occur_rules.size());
}

// Even when `values` replaces the attribute values, the dates and records still come from
// `source`. The links are left null: the caller puts the clone on a path.
TLM_STATE::TLM_STATE(const TLM_STATE& source, const ATTR_VALUES* values)
    : ATTR_VALUES(values != nullptr ? *values : static_cast<const ATTR_VALUES&>(source)), model(source.model)
{
    copy_bookkeeping(source);
}

void TLM_STATE::copy_bookkeeping(const TLM_STATE& source)
{
    // Record by record, so that a rebuilt state keeps the room of its lists
    // (short lists of parameters are copied in place).
    if (table.size() != source.table.size()) {
        table = source.table;
    } else if (!table.empty() && model->parameters_in_place && model == source.model) {
        // No list of either table owns a block: the records are their bytes.
        std::memcpy(static_cast<void*>(table.data()), source.table.data(),
                    table.size() * sizeof(TLM_TRANSITION_RECORD));
    } else {
        TLM_TRANSITION_RECORD* to = table.data();
        const TLM_TRANSITION_RECORD* from = source.table.data();
        for (size_t i = 0, n = table.size(); i < n; ++i) {
            to[i].date = from[i].date;
            to[i].chosen = from[i].chosen;
            to[i].drawn = from[i].drawn;
            to[i].parameters.copy_other(from[i].parameters);
        }
    }
    // The list of due rules is not inherited although its three counts are, so the counts describe
    // the source until the clone's own due rules are computed.
    due.clear();
    due_constant = source.due_constant;
    due_timed = source.due_timed;
    due_choice = source.due_choice;
    instantaneous_run = 0;
    // The clone's current date restarts at the source's entry date, not at the source's current
    // date.
    current_date = entry_date = source.entry_date;
    next_date = source.next_date;
    next_constant_date = source.next_constant_date;
    mode = source.mode;
}

void TLM_STATE::rebuild_as_clone(const TLM_STATE& source, const ATTR_VALUES* values)
{
    // A state still on a path would keep neighbours pointing at it after its contents had changed.
    assert(predecessor == nullptr && successor == nullptr);
    copy_over(values != nullptr ? *values : static_cast<const ATTR_VALUES&>(source));
    // Must precede copy_bookkeeping(), which compares the two models before it copies the records
    // as bytes.
    model = source.model;
    copy_bookkeeping(source);
}

TLM_STATE::~TLM_STATE() { unlink(); }

void TLM_STATE::unlink()
{
    if (successor != nullptr)
        successor->predecessor = predecessor;
    if (predecessor != nullptr)
        predecessor->successor = successor;
    predecessor = successor = nullptr;
}

void TLM_STATE::link_after(TLM_STATE* next)
{
    assert(successor == nullptr);
    successor = next;
    next->predecessor = this;
}

void TLM_STATE::values_before(std::vector<TLM_ATTRIBUTE*>& list, bool registered_only, ATTR_VALUES* other)
{
    // The values compared against are, in order of preference, those given, those of the previous
    // state, and for a first state the model's initial values.
    ATTR_VALUES& against = other != nullptr         ? *other
                           : predecessor != nullptr ? static_cast<ATTR_VALUES&>(*predecessor)
                                                    : model->initial_values;
    modified_attributes(list, registered_only, against);
}

// ------------------------------------------------- history operators

bool TLM_STATE::foreign_boolean(const TLM_EXPR& e)
{
    if (e.opcode != OPC_ALREADY_REALIZED) {
        tlm_assertion_failed(SOURCE, 160, "unknown_foreign_operator");
        return false;
    }
    // The search starts with this state itself, so a condition that holds only now already counts
    // as realized.
    for (TLM_STATE* s = this; s != nullptr; s = s->predecessor)
        if (s->boolean_operand(e.op1))
            return true;
    return false;
}

double TLM_STATE::foreign_real(const TLM_EXPR& e)
{
    switch (e.opcode) {
    case OPC_CURRENT_DATE:
        return current_date;
    case OPC_INTEGRAL:
    case OPC_SOJOURN_TIME: {
        auto value = [&](TLM_STATE& s) {
            return e.opcode == OPC_INTEGRAL ? s.real_operand(e.op1) : (s.boolean_operand(e.op1) ? 1.0 : 0.0);
        };
        // This state counts only up to current_date, an earlier one for its whole stay. With value
        // 2 from date 0 to 4, then value 1 since 4 and a current date of 7, the integral is 3 * 1
        // + 4 * 2 = 11.
        double sum = (current_date - entry_date) * value(*this);
        for (TLM_STATE* p = predecessor; p != nullptr; p = p->predecessor)
            sum += (p->next_date - p->entry_date) * value(*p);
        return sum;
    }
    default:
        tlm_assertion_failed(SOURCE, 190, "unknown_foreign_operator");
        return 0.0;
    }
}

// ----------------------------------------------------- the path

void TLM_STATE::clear_successors()
{
    // Each deletion unlinks the state, which moves the one after it into `successor`; the loop
    // therefore ends once the whole tail of the path is gone.
    while (successor != nullptr)
        delete successor;
    for (TLM_TRANSITION_RECORD& r : table)
        r.reset();
    next_date = -1.0;
    due.clear();
}

TLM_STATE* TLM_STATE::next_state(const ATTR_VALUES* values)
{
    // When values are given the successor is returned as built, without stabilisation. Otherwise a
    // failed stabilisation deletes it, and its destructor also clears this state's link to it.
    TLM_STATE* next = apply_transitions(values);
    if (next == nullptr || values != nullptr)
        return next;
    if (!next->stabilise()) {
        delete next;
        return nullptr;
    }
    return next;
}

bool TLM_STATE::stabilise() { return model->stabilise(*this); }

// ------------------------------------------------- interactive kind

void TLM_STATE_INT::clear_successors()
{
    TLM_STATE::clear_successors();
    stepping = TLM_STEP_RECORD();
}

bool TLM_STATE_INT::stabilise()
{
    used_rules.entries.clear();
    used_rules.capacity = used_rules_capacity;
    const bool recording = used_rules_capacity != 0;
    if (recording)
        used_rules.entries.reserve(used_rules_capacity);
    stepping.mode = STEP_NEVER_PAUSE;
    const int r = model->stabilise_traced(*this, stepping, 0, recording ? &used_rules : nullptr);
    stepping.mode = -1;
    used_rules.entries.shrink_to_fit();
    return r > 0;
}

void TLM_STATE_INT::time_successor(TLM_STATE_INT& next) const
{
    // A negative elapsed time means unknown and stays so along the rest of the path.
    if (elapsed_time < 0) {
        next.elapsed_time = -1.0;
    } else {
        // A negative step_probability selects the real difference of dates; only its magnitude
        // enters the sequence probability below. Otherwise, with timed rules due, the mean stay is
        // used: a total rate of 0.5 adds 2.
        const double step = step_probability < 0 || due_timed == 0 || total_rate <= 0 ? next_date - entry_date
                                                                                      : 1.0 / total_rate;
        next.elapsed_time = elapsed_time + step;
    }
    next.sequence_probability = std::fabs(step_probability) * sequence_probability;
}

TLM_STATE* TLM_STATE_INT::advance_to_next_date()
{
    // This also refuses the value -1 that stands for no next date.
    if (next_date < entry_date)
        return nullptr;
    auto* next = static_cast<TLM_STATE_INT*>(clone(nullptr));
    next->set_dates(next_date);
    next->next_date = -1.0;
    link_after(next);
    time_successor(*next);
    return next;
}

TLM_STATE* TLM_STATE_INT::apply_transitions_timed(const ATTR_VALUES* values)
{
    auto* next = static_cast<TLM_STATE_INT*>(apply_transitions(values));
    if (next != nullptr)
        time_successor(*next);
    return next;
}

bool TLM_STATE_INT::stabilise_step(int32_t step_mode)
{
    stepping.mode = step_mode;
    take_modified();
    if (stepping.stage == 0 && predecessor != nullptr) {
        // The cursor where the previous call stopped. A pause before a rule leaves the cursor on
        // it with `fired` at 0, so the next call finds `advanced` false and fires the rule instead
        // of pausing on it again.
        const uint32_t start_cursor = stepping.rule;
        for (uint32_t r : predecessor->due) {
            if (r < stepping.rule || (r == stepping.rule && stepping.fired))
                continue;
            TLM_TRANSITION_RECORD& rec = record(r);
            // Only rules with a choice made for exactly the date being left may fire. The records
            // are this state's own copies, while the due list and the date are the predecessor's.
            if (rec.chosen == 0 || rec.date != predecessor->next_date)
                continue;
            const bool advanced = r != start_cursor;
            stepping.rule = r;
            stepping.fired = 0;
            TLM_OCCUR_RULE& occ = rule(r);
            if (!check_dependent(occ))
                return false;
            if ((occ.pauses() || step_mode == STEP_EACH_RULE) && advanced && step_mode < STEP_EACH_STAGE)
                return true;
            if (rec.chosen >= 1 && rec.chosen <= occ.transitions.size() &&
                !TLM_AFFECTATION_TAB::apply_list(occ.transitions[rec.chosen - 1].affectations,
                                                 model->affectations, *this))
                return false;
            // Clearing the record sets `chosen` to 0, so a later pass over the due list skips this
            // rule and cannot fire it twice.
            rec.reset();
            if (take_modified()) {
                stepping.fired = 1;
                return true;
            }
        }
    }
    // The firing of the date is over: the stabilisation follows.
    if (stepping.stage == 0) {
        // The cursor held an occurrence rule number during the firing; the stabilisation starts
        // its own count from 0.
        stepping.turn = 0;
        stepping.rule = 0;
    }
    used_rules.capacity = used_rules_capacity;
    const bool recording = used_rules_capacity != 0;
    int r;
    for (;;) {
        r = model->stabilise_traced(*this, stepping, 0, recording ? &used_rules : nullptr);
        // A negative result is a pause, 0 an error and a positive one the end. The two finest
        // modes return at each pause, STEP_EACH_STAGE only at one where the rule cursor is 0, and
        // other modes go on to the end.
        if (r >= 0 || step_mode == STEP_EACH_RULE || step_mode == STEP_ON_CHANGE)
            break;
        if (step_mode == STEP_EACH_STAGE && stepping.rule == 0)
            break;
    }
    used_rules.entries.shrink_to_fit();
    return r != 0;
}

// ------------------------------------------------- state-graph kind

TLM_STATE* TLM_STATE_SRI::next_state(const ATTR_VALUES* values)
{
    auto* next = static_cast<TLM_STATE_SRI*>(TLM_STATE::next_state(values));
    if (next != nullptr) {
        // A new clone has 0 for both figures, so they are set here. Only a timed state adds time,
        // the mean stay 1 / total_rate; a branch of probability 0.4 from a state at 0.5 gives 0.2.
        next->mean_time = mean_time + (mode == STATE_TIMED && total_rate != 0 ? 1.0 / total_rate : 0.0);
        next->sequence_probability = sequence_probability * branch_probability;
    }
    return next;
}

void TLM_STATE_SRI::transitions_at_date(TLM_STEP& step)
{
    TLM_STATE::transitions_at_date(step);
    step.date = mean_time + (mode == STATE_TIMED && total_rate != 0 ? 1.0 / total_rate : 0.0);
}

double TLM_STATE_SRI::first_branch()
{
    branch_probability = 0.0;
    if (mode == STATE_NOTHING_DUE)
        return 0.0;
    // Only constant-time rules are due: there is no competition, hence a single certain branch,
    // and next_branch() then answers 0 at once.
    if (mode == STATE_TIMED && due_timed == 0 && due_constant != 0)
        return branch_probability = 1.0;
    double p = 1.0;
    for (size_t k = 1; k <= due.size(); ++k) {
        TLM_TRANSITION_RECORD& rec = record(due[k - 1]);
        if (mode == STATE_INSTANTANEOUS) {
            for (uint32_t t = 1; t <= rec.parameters.size(); ++t)
                if (rec.parameters[t - 1] != 0.0) {
                    rec.chosen = t;
                    p *= rec.parameters[t - 1];
                    break;
                }
        } else {
            const double rate = rec.parameters.empty() ? 0.0 : rec.parameters[0];
            if (rate == 0.0) {
                rec.date = TLM_NEVER;
            } else {
                // The first due rule keeps the date and the others are postponed, so that one
                // competing rule fires per branch. With rates 2 and 3 and a total rate of 5, the
                // first branch has probability 0.4 and the next 0.6.
                rec.date = k == 1 ? next_date : TLM_NEVER;
                if (k == 1)
                    p *= rate;
            }
        }
    }
    return branch_probability = total_rate != 0 ? p / total_rate : 0.0;
}

double TLM_STATE_SRI::next_branch()
{
    branch_probability = 0.0;
    if (mode == STATE_NOTHING_DUE || (mode == STATE_TIMED && due_timed == 0))
        return 0.0;
    const size_t n = due.size();
    size_t limit = n + 1;
    double p = 1.0;
    if (mode == STATE_INSTANTANEOUS) {
        // An odometer over the choices of the due rules.  A combination of
        // probability 0 is passed over, as the first choice passes over a
        // transition of probability 0: taken, its 0 would end the enumeration
        // before the combinations after it.
        do {
            limit = n + 1;
            p = 1.0;
            bool carry = true;
            for (size_t k = 1; k <= n; ++k) {
                TLM_TRANSITION_RECORD& rec = record(due[k - 1]);
                const uint32_t count = static_cast<uint32_t>(rule(due[k - 1]).transitions.size());
                if (carry && k <= limit) {
                    // The first due rule turns fastest. Two rules with two transitions each go
                    // from (1,1) to (2,1), (1,2) and (2,2); the next call wraps both to 1, which
                    // leaves `limit` at n + 1 and marks the end.
                    rec.chosen = rec.chosen >= count ? 1 : rec.chosen + 1;
                    if (rec.chosen != 1) {
                        carry = false;
                        limit = k;
                    }
                }
                if (rec.chosen >= 1 && rec.chosen <= rec.parameters.size())
                    p *= rec.parameters[rec.chosen - 1];
            }
        } while (p == 0.0 && limit <= n);
    } else {
        // The next competing rule.
        for (size_t k = 1; k <= n && limit > k; ++k)
            if (record(due[k - 1]).date == next_date)
                limit = k + 1;
        // The rule after the one now holding next_date takes over the date. When the last one held
        // it, `limit` is n + 1, all are postponed and the result is 0.
        for (size_t k = 1; k <= n; ++k) {
            TLM_TRANSITION_RECORD& rec = record(due[k - 1]);
            if (k == limit) {
                rec.date = next_date;
                p = rec.parameters.empty() ? 0.0 : rec.parameters[0];
            } else {
                rec.date = TLM_NEVER;
            }
        }
    }
    if (limit > n)
        p = 0.0;
    return branch_probability = total_rate != 0 ? p / total_rate : 0.0;
}

void TLM_STATE_SRI::clear_lists(uint32_t positions, uint32_t targets, uint32_t end_types)
{
    // Positions and end types index their arrays directly, so both sizes must exceed the largest
    // index used; targets are stored at t - 1 and need no extra entry.
    position_mass.assign(positions, 0.0);
    target_mass.assign(targets, 0.0);
    end_mass.assign(end_types, 0.0);
    stored_mass.clear();
}
