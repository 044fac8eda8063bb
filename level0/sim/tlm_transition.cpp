// Transitions of a state: which occurrence rules are due and at what date
// (interactive, Monte Carlo and state-graph policies), the choice of the
// transition to fire, its duration, the firing itself, and the checks of
// simultaneous and dependent occurrences.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "level0/engine/l0_services.h"
#include "level0/engine/rng.h"
#include "level0/engine/tlm_law.h"
#include "level0/sim/tlm_state.h"
#include "support/messages/message_names.h"

namespace {

// These laws take their first parameter as a fixed delay, without a draw. Law 17 is also a memory
// law, so the two tests overlap.
bool is_constant_time(uint32_t law) { return law == 3 || law == 17; }
// A memory law keeps its date while its condition is false: drawn_date leaves the date in place
// and age_suspended moves it on.
bool is_memory(uint32_t law) { return law >= 17 && law <= 30; }
// The last parameter of a conditional law is the time already elapsed, which draw_firing_date
// takes off the start date.
bool is_conditional(uint32_t law) { return law >= 31 && law <= 39; }

// The rule as "object(rule)".
std::string rule_text(const TLM_RUNTIME_MODEL& m, const TLM_OCCUR_RULE& r)
{
    std::string t = m.text(r.object);
    t += '(';
    t += m.text(r.name);
    t += ')';
    return t;
}

// The report of a positive policy clears its flag; 2 reports the error key.
bool report_policy(int32_t policy, bool& flag, MESSAGE_NAME warning, MESSAGE_NAME error,
                   const std::string& text)
{
    // A negative policy leaves the flag set, so the report is made again at the next case.
    if (policy > 0)
        flag = false;
    return l0_report(policy == 2 ? error : warning, text.c_str());
}

// Forgets what the last pass over the occurrence rules found due: no date,
// nothing due, every count back to 0.
void clear_due(TLM_STATE& s)
{
    // A negative date means none; the passes below test for it with < 0 before they take a
    // minimum.
    s.next_date = -1.0;
    s.next_constant_date = -1.0;
    s.mode = STATE_NOTHING_DUE;
    s.due_constant = s.due_timed = s.due_choice = 0;
    s.due.clear();
}

} // namespace

double real_value_of(ATTR_VALUES& values, uint32_t expression)
{
    TLM_VALUE v;
    values.value_of_expression(v, expression);
    // Number 0 and numbers beyond the table have no result nature to look up and give 0.
    if (expression == 0 || values.expressions() == nullptr || expression > values.expressions()->count())
        return 0.0;
    // The nature of the result decides which member of the value is read; a symbol gives its
    // number.
    switch (values.expressions()->at(expression).result_nature()) {
    case DOMAIN_BOOLEAN:
        return v.boolean ? 1.0 : 0.0;
    case DOMAIN_INTEGER:
        return static_cast<double>(v.integer);
    case DOMAIN_REAL:
        return v.real;
    default:
        return static_cast<double>(v.symbol);
    }
}

// ------------------------------------------------------ rule records

void TLM_OCCUR_RULE::bind_transitions()
{
    // The pointers hold the address of this rule, so they must be bound again once the rule has
    // been copied or moved.
    for (TLM_TRANSITION& t : transitions)
        t.rule = this;
}

bool TLM_OCCUR_RULE::condition_holds(ATTR_VALUES& values) const
{
    if (condition == 0)
        return true;
    TLM_VALUE v;
    return values.value_of_expression(v, condition).boolean != 0;
}

// The result is true when the parameters are unchanged, not when the evaluation succeeds. The
// callers use it to decide whether a date already set may stand. With known values nothing is
// evaluated: the array must hold at least as many values as the law needs here.
bool TLM_OCCUR_RULE::evaluate_parameters(ATTR_VALUES& values, LAW_VALUES& parameters,
                                         const LAW_VALUES* known) const
{
    // Instantaneous law: the probability of each transition; other laws: the
    // parameters of the first transition.
    const size_t n = law == 1                           ? transitions.size()
                     : law != 0 && !transitions.empty() ? transitions[0].parameters.size()
                                                        : 0;
    // The first use allocates the array, which counts as a change.
    if (known != nullptr) {
        const double* from = known->data();
        if (parameters.size() != n) {
            // What the zeros of a new array become: the values, a zero
            // of either sign staying +0.0.
            parameters.set_size(n);
            double* to = parameters.data();
            for (size_t i = 0; i < n; ++i)
                to[i] = from[i] == 0.0 ? 0.0 : from[i];
            return false;
        }
        bool unchanged = true;
        double* to = parameters.data();
        // Written as a negated equality, the test takes NaN as a change each time, whereas a zero
        // that only changes its sign is no change and keeps the stored one.
        for (size_t i = 0; i < n; ++i)
            if (!(to[i] == from[i])) {
                to[i] = from[i];
                unchanged = false;
            }
        return unchanged;
    }
    // An array of another size also counts as changed, even if each new value turns out to be 0.
    bool unchanged = parameters.size() == n;
    if (!unchanged)
        parameters.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double v;
        if (law == 1)
            v = transitions[i].parameters.empty() ? 0.0 : real_value_of(values, transitions[i].parameters[0]);
        else
            v = real_value_of(values, transitions[0].parameters[i]);
        if (!(parameters[i] == v)) {
            parameters[i] = v;
            unchanged = false;
        }
    }
    return unchanged;
}

bool TLM_OCCUR_RULE::interactive_date(TLM_STATE& state, double now, double& date, uint32_t& chosen,
                                      LAW_VALUES* parameters) const
{
    // A rule whose condition fails loses its date here whatever its law, unlike in drawn_date, and
    // this is no error.
    if (!condition_holds(state)) {
        chosen = 0;
        date = -1.0;
        return true;
    }
    // The evaluations below return no status, so an error in them is noticed by comparing the
    // error count before and after.
    const uint32_t errors = l0_error_count();
    LAW_VALUES local;
    // Without an array from the caller the parameters go into an empty local one, so a law with
    // parameters counts as changed and a pending constant delay starts again from now.
    LAW_VALUES& p = parameters != nullptr ? *parameters : local;
    const bool changed = !evaluate_parameters(state, p);
    const double delay = p.empty() ? 0.0 : p[0];
    if (law == 3 && delay < 0) {
        // A negative constant delay is refused as the draw of firing dates refuses it.
        l0_report(msg::TLM_TC_error);
        chosen = 0;
        date = -1.0;
        return false;
    }
    // A date not yet reached is kept for a constant delay unless the delay changed. A delay of 5
    // set at date 10 gives 15; at date 12 it is still 15, but a delay that has become 8 gives 20.
    // The other laws may fire at once, so their date follows now.
    if (now <= date) {
        if (law == 3) {
            if (changed)
                date = now + delay;
        } else {
            date = now;
        }
        chosen = 1;
    } else {
        date = now;
        chosen = 1;
        if (law == 3)
            date += delay;
        // The default choice is the most probable transition, the first one on a tie: 0.2, 0.4,
        // 0.4 gives 2.
        if (law == 1)
            for (uint32_t t = 2; t <= p.size(); ++t)
                if (p[t - 1] > p[chosen - 1])
                    chosen = t;
    }
    return l0_error_count() == errors;
}

// The date is the start on entry and the firing date on success; a failed draw reports its error
// and leaves it unchanged.
bool draw_firing_date(uint32_t law, const double* parameters, size_t count, double& date, int32_t retries)
{
    if (is_constant_time(law)) {
        const double delay = count == 0 ? 0.0 : parameters[0];
        if (delay < 0) {
            l0_report(msg::TLM_TC_error);
            return false;
        }
        date += delay;
        return true;
    }
    double t0 = 0.0;
    if (is_conditional(law)) {
        const int32_t n = tlm_law_parameter_count(law);
        // A conditional law given fewer parameters than it needs is drawn with an elapsed time of
        // 0.
        t0 = n >= 1 && static_cast<size_t>(n) <= count ? parameters[n - 1] : 0.0;
        if (t0 < 0) {
            l0_report(msg::TLM_T0_error, tlm_law_name(law));
            return false;
        }
    }
    double x;
    // The draw starts t0 before the date and is repeated until it reaches the date: with date 10
    // and t0 4 it starts at 6, and a result of 8 is rejected. The start is set again on each pass
    // because x holds the last result. With 1000 retries there are at most 1001 draws.
    do {
        x = date - t0;
        const MESSAGE_NAME key =
            l0_draw_from_law(tlm_law_draw_kind(law), parameters, static_cast<uint32_t>(count), true, &x);
        if (key != nullptr) {
            l0_report(key);
            return false;
        }
        --retries;
    } while (!(x >= date) && retries >= 0);
    // When the retries run out, the last result is stored even if it lies before the start;
    // drawn_date checks for that and reports it.
    date = x;
    return true;
}

bool TLM_OCCUR_RULE::drawn_date(TLM_STATE& state, double now, double& date, uint32_t& chosen,
                                LAW_VALUES& parameters, const TLM_RULE_EVALUATION* known) const
{
    const LAW_VALUES* known_parameters = known != nullptr ? &known->parameters : nullptr;
    if (known != nullptr ? !known->holds : !condition_holds(state)) {
        chosen = 0;
        // The remaining time of a memory law is held in its date, so the date must survive the
        // false condition; chosen at 0 is what marks the rule as suspended.
        if (!is_memory(law))
            date = -1.0;
        return true;
    }
    if (law == 1) {
        evaluate_parameters(state, parameters, known_parameters);
        date = now;
        double u = l0_uniform_draw();
        // The last transition is the answer when rounding, or probabilities that sum to less than
        // 1, leave u at 0 or above after the loop.
        chosen = static_cast<uint32_t>(transitions.size());
        for (uint32_t j = 1; j <= parameters.size(); ++j) {
            // Each probability is taken off u until it falls below 0. With 0.2, 0.5, 0.3 and u at
            // 0.6, the rest is 0.4, then -0.1: transition 2 is chosen.
            u -= parameters[j - 1];
            if (u < 0) {
                chosen = j;
                break;
            }
        }
        return true;
    }
    // A pending date stands as long as the parameters are the same; if they changed it is set to
    // -1, so that the second test fails and a new date is drawn.
    if (now <= date) {
        chosen = 1;
        if (!evaluate_parameters(state, parameters, known_parameters))
            date = -1.0;
    } else {
        // No date is pending, but the parameters are still needed for the draw and for the
        // comparison in the next state.
        evaluate_parameters(state, parameters, known_parameters);
    }
    if (now <= date) {
        chosen = 1;
        return true;
    }
    // A rate of 0 means that the rule cannot fire: it is not due, and no random number is used.
    if (law == 2 && (parameters.empty() || parameters[0] == 0.0)) {
        chosen = 0;
        date = -1.0;
        return true;
    }
    if (law == 2 && parameters[0] > 0.0 && !std::isnan(now)) {
        // The exponential draw of draw_firing_date without its law table:
        // one draw, never before now.
        date = now + current_generator->exponential(parameters[0]);
    } else {
        date = now;
        if (!draw_firing_date(law, parameters.data(), parameters.size(), date, 1000))
            return false;
    }
    // This catches a draw that ran out of retries before reaching now, and a NaN, which fails the
    // comparison too.
    if (date >= now) {
        chosen = 1;
        return true;
    }
    l0_report(msg::TLM_fire_error, tlm_law_name(law));
    return false;
}

// The result tells which branch was applied: rule 4 gives 4 for its then list, -4 for its else
// list, and 0 when the list is empty or could not be applied.
int TLM_INTER_RULE::fire(TLM_AFFECTATION_TAB& table, ATTR_VALUES& values)
{
    TLM_VALUE v;
    const bool holds = condition == 0 || values.value_of_expression(v, condition).boolean != 0;
    const TLM_AFFECTATION_LIST& list = holds ? then_list : else_list;
    if (list.empty() || !TLM_AFFECTATION_TAB::apply_list(list, table, values))
        return 0;
    return holds ? static_cast<int>(number) : -static_cast<int>(number);
}

// ------------------------------------------------------ due transitions

bool TLM_STATE::successors()
{
    clear_due(*this);
    bool ok = true;
    for (TLM_OCCUR_RULE* rp : model->selected_occur_rules) {
        TLM_OCCUR_RULE& r = *rp;
        TLM_TRANSITION_RECORD& rec = record(r.number);
        // A failure is remembered but does not stop the pass, so the other rules still get their
        // records updated.
        if (!r.interactive_date(*this, entry_date, rec.date, rec.chosen, &rec.parameters))
            ok = false;
        if (rec.chosen == 0)
            continue;
        // Once an instantaneous rule is due, time cannot pass in this state and the drawn laws no
        // longer matter.
        if (mode == STATE_INSTANTANEOUS && r.law != 1 && !is_constant_time(r.law))
            continue;
        next_date = next_date < 0 ? rec.date : std::min(next_date, rec.date);
        // The first instantaneous rule discards the timed ones gathered before it; its own entry
        // is added at the end of the pass.
        if (mode != STATE_INSTANTANEOUS) {
            if (r.law == 1) {
                mode = STATE_INSTANTANEOUS;
                due.clear();
                due_constant = due_timed = 0;
            } else {
                mode = STATE_TIMED;
            }
        }
        if (is_constant_time(r.law)) {
            if (next_constant_date < 0 || rec.date < next_constant_date) {
                // An earlier constant delay replaces the later ones gathered so far. Rules dated
                // at the entry date stay, since those are the ones that may fire at once: with
                // entry at 10 and constant dates of 15 then 12, the rule at 15 leaves the list.
                if (next_constant_date >= 0 && due_constant != 0) {
                    std::vector<uint32_t> kept;
                    for (uint32_t n : due)
                        if (record(n).date == entry_date)
                            kept.push_back(n);
                    due.swap(kept);
                    due_constant = 0;
                }
                next_constant_date = rec.date;
            } else if (rec.date > next_constant_date) {
                continue;
            }
        }
        // Law 17 is counted on both sides: it is a constant time, and only law 3 is kept out of
        // the timed count.
        if (mode != STATE_INSTANTANEOUS) {
            if (is_constant_time(r.law))
                ++due_constant;
            if (r.law != 3)
                ++due_timed;
        }
        // An instantaneous rule with a single transition leaves nothing to choose and is not
        // counted.
        if (r.law == 1 && r.transitions.size() > 1)
            ++due_choice;
        if (mode != STATE_INSTANTANEOUS || r.law == 1)
            due.push_back(r.number);
    }
    // Drawn laws may all be pending at the entry date here, so they are not counted as
    // simultaneous.
    if (!check_simultaneous(false))
        ok = false;
    age_suspended();
    return ok;
}

bool TLM_STATE::check_simultaneous(bool count_timed)
{
    const int32_t policy = model->settings[0];
    if (policy == 0)
        return true;
    // There is a conflict when more than one choice or more than one constant date is due, the
    // timed rules being added to the constant ones if the caller asks for it.
    if (!(due_choice > 1 || (count_timed ? due_timed : 0) + due_constant > 1))
        return true;
    // The list and its counts are built again from a copy, since what has been kept so far decides
    // whether the next rule stays.
    due_constant = due_timed = due_choice = 0;
    const std::vector<uint32_t> copy = due;
    due.clear();
    std::string text;
    bool kept_instantaneous = false;
    for (uint32_t n : copy) {
        TLM_TRANSITION_RECORD& rec = record(n);
        const TLM_OCCUR_RULE& r = rule(n);
        // A rule due at another date does not take part in the conflict and keeps its place.
        if (rec.date != next_date) {
            due.push_back(n);
            continue;
        }
        const bool timed = mode != STATE_INSTANTANEOUS && !is_constant_time(r.law);
        if (tlm_simultaneous_report && (!timed || count_timed)) {
            text += ' ';
            text += rule_text(*model, r);
        }
        // The order of the list decides. Once an instantaneous rule is kept, the later ones at
        // this date are dropped. After a constant one they are dropped too, except for a first
        // timed rule when timed rules are not counted.
        const bool stays =
            !kept_instantaneous && (due_constant == 0 || (timed && !count_timed && due_timed == 0));
        if (stays) {
            due.push_back(n);
            if (is_constant_time(r.law))
                ++due_constant;
            else
                ++due_timed;
            due_choice = r.law == 1 ? 1 : 0;
            if (r.law == 1)
                kept_instantaneous = true;
        } else {
            // The record is reset as for a fired rule, though the rule does not fire.
            rec.reset();
        }
    }
    if (due.size() < copy.size() && tlm_simultaneous_report)
        return !report_policy(policy, tlm_simultaneous_report, msg::TLMSEQ_simultaneous_occurrences,
                              msg::TLMSEQ_simultaneous_occurrences_error, text);
    return true;
}

void TLM_STATE::age_suspended()
{
    if (model->law_mask >= 8 && predecessor != nullptr && entry_date < next_date)
        for (size_t i = 0; i < table.size(); ++i) {
            TLM_TRANSITION_RECORD& rec = table[i];
            // Not chosen but with a date: this is a memory rule suspended by its condition.
            if (rec.chosen == 0 && rec.date >= 0 && i < predecessor->table.size())
                rec.date = predecessor->table[i].date + next_date - entry_date;
        }
    if (mode == STATE_INSTANTANEOUS)
        instantaneous_run = predecessor != nullptr ? predecessor->instantaneous_run + 1 : 1;
}

bool TLM_STATE_INT::successors()
{
    total_rate = step_probability = 0.0;
    if (!TLM_STATE::successors())
        return false;
    if (mode == STATE_INSTANTANEOUS || due_timed == 0) {
        total_rate = step_probability = 1.0;
        if (mode == STATE_INSTANTANEOUS)
            for (uint32_t n : due) {
                // The chosen transitions all fire together, so their probabilities multiply: 0.5
                // and 0.2 give 0.1.
                const TLM_TRANSITION_RECORD& rec = record(n);
                if (rec.date == next_date && rec.chosen >= 1 && rec.chosen <= rec.parameters.size())
                    step_probability *= rec.parameters[rec.chosen - 1];
            }
        return true;
    }
    step_probability = -1.0;
    bool first = true;
    for (uint32_t n : due) {
        if (rule(n).law != 2)
            continue;
        TLM_TRANSITION_RECORD& rec = record(n);
        const double rate = rec.parameters.empty() ? 0.0 : rec.parameters[0];
        // One exponential rule is proposed, the first of the list; the others are put at TLM_NEVER
        // so that they do not fire with it. Their rates still count in the total: with rates 2 and
        // 3 the step has probability 2 / 5 = 0.4.
        if (first) {
            if (next_date != next_constant_date)
                rec.date = next_date;
            step_probability = rate;
            first = false;
        } else {
            rec.date = TLM_NEVER;
        }
        total_rate += rate;
    }
    // A total rate of 0 does not divide: the step keeps its date difference.
    if (total_rate > 0)
        step_probability = step_probability < 0 ? 1.0 : step_probability / total_rate;
    else
        step_probability = -1.0;
    return true;
}

bool TLM_STATE_SRI::successors()
{
    total_rate = 0.0;
    const bool ok = TLM_STATE::successors();
    if (mode == STATE_INSTANTANEOUS) {
        total_rate = 1.0;
    } else {
        // The sum runs over the list left by check_simultaneous, so a rule dropped there adds
        // nothing.
        for (uint32_t n : due) {
            const TLM_TRANSITION_RECORD& rec = record(n);
            total_rate += rec.parameters.empty() ? 0.0 : rec.parameters[0];
        }
    }
    return ok;
}

bool TLM_STATE_MC::successors()
{
    clear_due(*this);
    bool ok = true;
    // Compared with the count at the end to set clean: a state that reported something does not
    // pass its draws on, so the rules are evaluated, and can report, again in the next one.
    const uint32_t reports = l0_report_count();
    // The draws of a predecessor that reported nothing may stand: it is the
    // state these values were built from (its records copied, those of the
    // fired rules reset).
    const auto* before = static_cast<const TLM_STATE_MC*>(predecessor);
    const bool may_keep = shared != nullptr && before != nullptr && before->clean;
    // The record and the kind of each selected rule, by its position, in
    // arrays of their own (the rules themselves lie far apart), and whether
    // to draw it again: every rule where nothing may be kept, else those
    // that read other bits here than in the predecessor, found from the
    // words that changed (a rule kept reads the same bits in both).
    TLM_OCCUR_RULE* const* rules = model->selected_occur_rules.data();
    const size_t count = model->selected_occur_rules.size();
    std::vector<uint32_t> own_records;
    std::vector<uint8_t> own_instantaneous, all_redrawn, own_failed;
    const uint32_t* walk_records;
    const uint8_t* walk_instantaneous;
    const uint8_t* redraw;
    uint8_t* failed;
    bool instantaneous_any = true;
    // The evaluations of the first state of a history, the same every time
    // (null while they are to be found), and whether to keep them.
    const TLM_RULE_EVALUATION* const* start = nullptr;
    bool keep_start = false;
    if (shared != nullptr) {
        // The arrays of the walk follow the selection of rules; a change of its serial number
        // makes them stale.
        if (!shared->walk_ready || shared->walk_serial != model->selection_serial)
            shared->prepare_walk(*model);
        walk_records = shared->walk_records.data();
        walk_instantaneous = shared->walk_instantaneous.data();
        if (may_keep)
            shared->mark_redraws(*this, *before);
        redraw = may_keep ? shared->redraw.data() : shared->all_redrawn.data();
        failed = shared->walk_failed.data();
        instantaneous_any = shared->walk_instantaneous_any;
        if (before == nullptr && own_size() <= 256) {
            // The saved evaluations serve only if the values are the same bytes and the memo has
            // not grown since, because they are kept as pointers into it.
            if (shared->start_ready && shared->start_count == shared->memo_count &&
                shared->start_values.size() == own_size() &&
                (own_size() == 0 || std::memcmp(shared->start_values.data(), own_part(), own_size()) == 0)) {
                start = shared->start_evaluations.data();
            } else {
                keep_start = true;
                // Cleared until the whole list has been gathered, so that a partly filled one is
                // not used.
                shared->start_ready = false;
                shared->start_evaluations.assign(count, nullptr);
            }
        }
    } else {
        // Without shared data each rule is drawn again and the arrays last for this call. Records
        // are indexed from 0 here and rules numbered from 1, hence the - 1.
        for (size_t p = 0; p < count; ++p) {
            own_records.push_back(rules[p]->number - 1);
            own_instantaneous.push_back(rules[p]->law == 1 ? 1 : 0);
        }
        all_redrawn.assign(count, 1);
        own_failed.assign(count, 0);
        walk_records = own_records.data();
        walk_instantaneous = own_instantaneous.data();
        redraw = all_redrawn.data();
        failed = own_failed.data();
    }
    TLM_TRANSITION_RECORD* records = table.data();
    // The draws, in the order of the selection.  They read the values
    // alone, never the due rules and the date found below.
    bool any_failed = false;
    // The rules to draw are found 64 positions at a time, then drawn in
    // their order.
    for (size_t base = 0; base < count; base += 64) {
        const size_t end = std::min(count, base + 64);
        uint64_t todo = 0;
        for (size_t p = base; p < end; ++p) {
            const TLM_TRANSITION_RECORD& rec = records[walk_records[p]];
            // Bit k of the word stands for position base + k, set when the record has no draw that
            // may stand or when the rule is marked for redrawing.
            todo |= static_cast<uint64_t>(static_cast<unsigned>(!rec.drawn) |
                                          static_cast<unsigned>(redraw[p] != 0))
                    << (p - base);
        }
        // The lowest set bit is taken, then cleared: positions 3 and 5 give 40, then 32, then 0.
        // Going upwards keeps the draws in the order of the selection, on which the random
        // sequence depends.
        for (; todo != 0; todo &= todo - 1) {
            const size_t p = base + static_cast<size_t>(__builtin_ctzll(todo));
            TLM_TRANSITION_RECORD& rec = records[walk_records[p]];
            const TLM_OCCUR_RULE& r = *rules[p];
            // Cleared first, so that a rule whose draw fails is tried again in the next state.
            rec.drawn = false;
            const TLM_RULE_EVALUATION* known = nullptr;
            if (start != nullptr && start[p] != nullptr) {
                known = start[p];
            } else if (shared != nullptr) {
                known = shared->evaluation(r, *this);
                if (keep_start)
                    shared->start_evaluations[p] = known;
            }
            if (!r.drawn_date(*this, entry_date, rec.date, rec.chosen, rec.parameters, known)) {
                ok = false;
                failed[p] = 1;
                any_failed = true;
                continue;
            }
            // A new draw from the same values changes nothing unless the
            // rule is instantaneous and its condition holds (a choice is
            // drawn each time) or a parameter is NaN (never equal to itself).
            rec.drawn = shared != nullptr && !(r.law == 1 && rec.date >= 0) &&
                        std::none_of(rec.parameters.begin(), rec.parameters.end(),
                                     [](double v) { return std::isnan(v); });
        }
    }
    if (keep_start) {
        // Every evaluation kept above stays where it is until the next one
        // is kept.
        shared->start_values.assign(own_part(), own_part() + own_size());
        shared->start_count = shared->memo_count;
        shared->start_ready = true;
    }
    // The due rules and their date.  A rule whose draw failed is not due.
    uint32_t found = STATE_NOTHING_DUE;
    double next = -1.0;
    // A failed draw sends the pass to the general walk below, which skips the marked rules and
    // clears their marks.
    if (!instantaneous_any && !any_failed) {
        // Timed rules alone: those of the earliest date.  The walk that
        // keeps the list as it goes starts it again at each earlier date
        // (or while the date is below 0) and adds the rules not later than
        // the date: the list is the last rule that started it, then the
        // rules after it not later than the final date.
        // `after` counts the rules after the last start that join the list.
        size_t last = count, after = 0;
        for (size_t p = 0; p < count; ++p) {
            const TLM_TRANSITION_RECORD& rec = records[walk_records[p]];
            const double date = rec.date;
            const bool chosen = rec.chosen != 0;
            // With dates 7, 5, 5, 9 the list starts at position 0, starts again at position 1, and
            // position 2 joins it: last is 1 and after is 1, so positions 1 and 2 are due.
            const bool again = chosen && (next < 0 || date < next);
            after = again ? 0 : after + static_cast<size_t>(chosen && !(date > next));
            next = again ? date : next;
            last = again ? p : last;
        }
        if (last < count) {
            found = STATE_TIMED;
            due.push_back(walk_records[last] + 1);
            // The walk stops as soon as the counted rules have been found, without reading the
            // remaining records.
            for (size_t p = last + 1; after != 0 && p < count; ++p) {
                const TLM_TRANSITION_RECORD& rec = records[walk_records[p]];
                if (rec.chosen != 0 && !(rec.date > next)) {
                    due.push_back(walk_records[p] + 1);
                    --after;
                }
            }
        }
    } else {
        for (size_t p = 0; p < count; ++p) {
            if (failed[p] != 0) {
                // The array may be the shared one, so each mark is cleared here for the next
                // state.
                failed[p] = 0;
                continue;
            }
            const TLM_TRANSITION_RECORD& rec = records[walk_records[p]];
            if (rec.chosen == 0)
                continue;
            const bool instantaneous = walk_instantaneous[p] != 0;
            if (found == STATE_INSTANTANEOUS && !instantaneous)
                continue;
            // The first instantaneous rule empties the list of timed rules and takes over the
            // date.
            if (instantaneous && found != STATE_INSTANTANEOUS) {
                found = STATE_INSTANTANEOUS;
                due.clear();
                next = rec.date;
            } else if (found == STATE_NOTHING_DUE) {
                found = STATE_TIMED;
            }
            if (found == STATE_TIMED) {
                if (next < 0 || rec.date < next) {
                    due.clear();
                    next = rec.date;
                } else if (rec.date > next) {
                    continue;
                }
            } else if (next < 0 || rec.date < next) {
                next = rec.date;
            }
            due.push_back(walk_records[p] + 1);
        }
    }
    mode = found;
    next_date = next;
    due_timed = 0;
    // In this policy each instantaneous rule counts as a choice, even with one transition, and
    // each timed rule counts as constant: its date has been drawn, so two equal dates are a real
    // coincidence for check_simultaneous.
    if (mode == STATE_INSTANTANEOUS)
        due_choice = static_cast<uint32_t>(due.size());
    else if (mode == STATE_TIMED)
        due_constant = static_cast<uint32_t>(due.size());
    if (!check_simultaneous(true))
        ok = false;
    age_suspended();
    // Set last, so that a report made by check_simultaneous also counts.
    clean = l0_report_count() == reports;
    return ok;
}

STATE_CLASS TLM_STATE::state_class()
{
    STATE_CLASS c = STATE_CLASS_NOTHING_ENABLED;
    for (TLM_OCCUR_RULE* r : model->selected_occur_rules) {
        // Once a timed rule is enabled, only an instantaneous one can change the answer, so the
        // conditions of the other timed rules are not evaluated.
        if (c == STATE_CLASS_TIMED && r->law != 1)
            continue;
        if (!r->condition_holds(*this))
            continue;
        if (r->law == 1)
            return STATE_CLASS_INSTANTANEOUS;
        c = STATE_CLASS_TIMED;
    }
    return c;
}

// ------------------------------------------------------------ choice

bool TLM_STATE::select_transition(uint32_t r, uint32_t t)
{
    auto refuse = [] {
        l0_report(msg::TLMSEQ_error_choose_transition);
        return false;
    };
    // A rule or transition number of 0 accepts what successors() proposed, provided that it is
    // unambiguous.
    if (r == 0 || t == 0) {
        if (mode != STATE_INSTANTANEOUS) {
            uint32_t constant = 0, others = 0;
            for (uint32_t n : due) {
                if (record(n).date != next_date)
                    continue;
                if (rule(n).law == 3)
                    ++constant;
                else
                    ++others;
            }
            // Constant rules at the same date fire together and count as one candidate. Two
            // constant rules alone are accepted; a constant and a drawn one, or two drawn ones,
            // are refused.
            if ((constant > 0 ? 1u : 0u) + others != 1)
                return refuse();
        }
        after_selection();
        return true;
    }
    // Only a rule of the due list can be chosen (a rule hidden by an
    // instantaneous one keeps its transition but is not due).
    if (r > table.size() || record(r).chosen == 0 || std::find(due.begin(), due.end(), r) == due.end())
        return refuse();
    TLM_OCCUR_RULE& occ = rule(r);
    TLM_TRANSITION_RECORD& rec = record(r);
    if (occ.law == 1) {
        if (t > occ.transitions.size())
            return refuse();
        // The other instantaneous rules keep their own choice and fire in the same step.
        rec.chosen = t;
        l0_report(msg::TLMSEQ_info_transition_set, model->text(occ.transitions[t - 1].name));
    } else {
        if (t != 1)
            return refuse();
        if (is_constant_time(occ.law)) {
            if (rec.date != next_constant_date)
                return refuse();
            next_date = next_constant_date;
            // The drawn laws are put out of reach so that they do not fire with the constant rules
            // at this date.
            for (uint32_t n : due)
                if (n != r && !is_constant_time(rule(n).law))
                    record(n).date = TLM_NEVER;
        } else {
            // A drawn law chosen by hand fires at the entry date until transition_duration gives
            // it another date. The other rules dated there are put at TLM_NEVER, except those of
            // law 3.
            rec.date = entry_date;
            next_date = entry_date;
            for (uint32_t n : due)
                if (n != r && record(n).date == entry_date && rule(n).law != 3)
                    record(n).date = TLM_NEVER;
        }
    }
    // Called once the dates and choices are final, since the probability is computed from them.
    after_selection();
    return true;
}

void TLM_STATE_INT::after_selection()
{
    if (total_rate <= 0) {
        step_probability = total_rate;
        return;
    }
    // For a timed rule the choice is 1 and the parameter its rate: a rate of 2 in a total of 5
    // gives 0.4. For instantaneous rules the total is 1 and the product of the probabilities
    // remains.
    step_probability = 1.0 / total_rate;
    for (uint32_t n : due) {
        const TLM_TRANSITION_RECORD& rec = record(n);
        if (rec.date != next_date)
            continue;
        if (rule(n).law == 3) {
            // A constant delay has no rate to weigh, and -1 marks the step as having no
            // probability.
            step_probability = -1.0;
            return;
        }
        if (rec.chosen >= 1 && rec.chosen <= rec.parameters.size())
            step_probability *= rec.parameters[rec.chosen - 1];
    }
}

bool TLM_STATE::choose_transition(const char* object, const char* rule_name, const char* transition)
{
    if (mode == STATE_NOTHING_DUE)
        return !l0_report(msg::TLMSEQ_error_transition_not_fired);
    if (object == nullptr)
        return select_transition(0, 0);
    TLM_OBJECT* o = model->find_object(object);
    if (o == nullptr)
        return !l0_report(msg::TLMSEQ_error_object_not_defined, object);
    const uint32_t rule_symbol = rule_name != nullptr ? model->names.find(rule_name) : 0;
    const uint32_t transition_symbol = transition != nullptr ? model->names.find(transition) : 0;
    for (uint32_t n : due) {
        const TLM_OCCUR_RULE& r = rule(n);
        // Without a rule name each due rule of the object is a candidate, and the first transition
        // with the wanted name is taken in the order of the due list.
        if (r.object != o->name || (rule_name != nullptr && r.name != rule_symbol))
            continue;
        for (uint32_t t = 1; t <= r.transitions.size(); ++t)
            if (r.transitions[t - 1].name == transition_symbol)
                return select_transition(n, t);
    }
    return !l0_report(msg::TLMSEQ_error_choose_transition_failed, transition != nullptr ? transition : "");
}

bool TLM_STATE::transition_duration(double d, bool report)
{
    auto refuse = [report] {
        if (report)
            l0_report(msg::TLMSEQ_error_trans_duration);
        return false;
    };
    if (mode == STATE_INSTANTANEOUS)
        return d == 0 ? true : refuse();
    // Written this way the test refuses NaN as well as a negative duration.
    if (!(d >= 0))
        return refuse();
    // The duration may not pass the earliest constant date. The margin is relative to absorb
    // rounding: 0.00001 for a duration of 100.
    if (next_constant_date >= 0 && entry_date + d > next_constant_date + d * 1e-7)
        return refuse();
    for (uint32_t n : due) {
        TLM_TRANSITION_RECORD& rec = record(n);
        if (rec.date != next_date)
            continue;
        const uint32_t law = rule(n).law;
        if (law == 1 || law == 17)
            return refuse();
        // A constant delay cannot be altered: the duration given must be its own, within the same
        // margin.
        if (law == 3 && !(std::fabs(next_constant_date - entry_date - d) < d * 1e-7))
            return refuse();
        // Both dates change together because the firing recognises a due rule by the equality of
        // its date with next_date.
        rec.date = next_date = entry_date + d;
        return true;
    }
    // No due rule has the date of the state; this refusal is silent, even when reports are asked
    // for.
    return false;
}

// ------------------------------------------------------------ firing

void TLM_STATE::transitions_at_date(TLM_STEP& step)
{
    for (uint32_t n : due) {
        const TLM_TRANSITION_RECORD& rec = record(n);
        // Exact equality is right here, since next_date is copied from a record and not computed
        // again. The pairs are appended: the caller gives a step with an empty list.
        if (rec.date == next_date)
            step.fired.push_back({n, rec.chosen});
    }
    step.date = next_date;
}

bool TLM_STATE::check_dependent(const TLM_OCCUR_RULE& r)
{
    // Called on the new state while it is being built: a condition that held before the firing and
    // fails now was broken by a rule fired earlier in the same step. Once a positive policy has
    // reported and cleared the flag, the condition is no longer tested.
    const int32_t policy = model->settings[1];
    if (policy == 0 || !tlm_dependent_report || r.condition == 0 || r.condition_holds(*this))
        return true;
    return !report_policy(policy, tlm_dependent_report, msg::TLMSEQ_dependent_occurrences,
                          msg::TLMSEQ_dependent_occurrences_error, rule_text(*model, r));
}

bool TLM_STATE::apply_affectations(const TLM_AFFECTATION_LIST& list, TLM_STATE& next)
{
    return TLM_AFFECTATION_TAB::apply_list(list, model->affectations, next);
}

bool TLM_STATE_MC::apply_affectations(const TLM_AFFECTATION_LIST& list, TLM_STATE& next)
{
    if (shared == nullptr)
        return TLM_STATE::apply_affectations(list, next);
    return shared->apply_list(list, model->affectations, next);
}

TLM_STATE* TLM_STATE::apply_transitions(const ATTR_VALUES* values)
{
    // With nothing due next_date is -1, so this also refuses to fire from a state without due
    // transitions.
    if (entry_date > next_date)
        return nullptr;
    // The caller owns the state returned. Its records start as copies of these, so the rules that
    // do not fire keep their dates.
    TLM_STATE* next = clone(values);
    next->set_dates(next_date);
    next->next_date = -1.0;
    link_after(next);
    for (uint32_t n : due) {
        TLM_TRANSITION_RECORD& rec = next->record(n);
        if (rec.date != next_date)
            continue;
        const TLM_OCCUR_RULE& r = rule(n);
        // The check comes before this rule's own affectations, which could make its condition
        // false themselves.
        if (!next->check_dependent(r)) {
            delete next;
            return nullptr;
        }
        // Values given by the caller already hold the effects of the step, so the affectations are
        // then not applied again.
        if (values == nullptr && rec.chosen >= 1 && rec.chosen <= r.transitions.size() &&
            !apply_affectations(r.transitions[rec.chosen - 1].affectations, *next)) {
            delete next;
            return nullptr;
        }
        // A fired rule starts afresh: without the reset its old date, equal to the new entry date,
        // would still count as pending.
        rec.reset();
    }
    return next;
}
