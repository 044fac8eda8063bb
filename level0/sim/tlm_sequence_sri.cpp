// State-graph sequences: the depth-first exploration of the branches that
// follow a state with the probabilities of their ends, and the rate graph
// built from it: memorised slow states, their rates, the one-step matrix and
// the stepping of a distribution, the probabilities of the targets, and the
// probability that the sojourns of a path have ended by a date.
#include "level0/sim/tlm_sequence_sri.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "level0/engine/l0_services.h"
#include "level0/sim/tlm_simulation.h"
#include "support/messages/message_names.h"

namespace {

// Number of end types an end-mass array holds (the codes 0 to 8 index it).
constexpr uint32_t END_TYPES = 9;

uint32_t target_count() { return static_cast<uint32_t>(target_table.size()); }

// Adds p at an index, growing the array with zeros when it is too short.
void add_mass(std::vector<double>& masses, size_t index, double p)
{
    if (masses.size() <= index)
        masses.resize(index + 1, 0.0);
    masses[index] += p;
}

} // namespace

// ------------------------------------------------------------ exploration

bool TLM_SEQUENCE_SRI::start()
{
    // The exploration reads position_mass, stored_mass and the other lists of the first state
    // through sri(), so the state has to be a TLM_STATE_SRI before the base start works on it.
    if (first_state == nullptr)
        first_state = current_state = new TLM_STATE_SRI(model);
    if (!TLM_SEQUENCE::start())
        return false;
    if (!current_state->successors()) {
        end_type = STATE_ERROR;
        return false;
    }
    return true;
}

// Clearing resume_here_ makes the next explore() open the first state's branches afresh, with
// empty mass lists, instead of asking for the branch after the last one taken. The successors are
// computed again because first_branch() chooses among them.
void TLM_SEQUENCE_SRI::backtrack_all()
{
    TLM_SEQUENCE::backtrack_all();
    resume_here_ = false;
    if (current_state != nullptr)
        current_state->successors();
}

bool TLM_SEQUENCE_SRI::fire()
{
    if (!TLM_SEQUENCE::fire()) {
        // The sequence stays on its state, its last step record empty.
        steps.pop_back();
        // steps.size() serves as the position of the current state in the branch, so the record of
        // the failed firing has to go; otherwise fold_into_predecessor() would read the wrong
        // entry of position_mass.
        steps.back() = TLM_STEP();
        end_type = STATE_ERROR;
        return false;
    }
    if (!current_state->successors()) {
        end_type = STATE_ERROR;
        return false;
    }
    return true;
}

// 0 means that the state was not memorised, so in this class no branch ends on a stored state;
// TLM_SEQUENCE_LR overrides it to cut branches at slow states.
uint32_t TLM_SEQUENCE_SRI::store_state(TLM_STATE_SRI&) { return 0; }

// One call follows one branch to its end and returns true with end_type set; false means that the
// first state has no branch left and that its mass lists hold the totals. The walk resumes from
// where the last call stopped: on the same state after a firing that built nothing, at the first
// state with cleared lists, or one step back from the end of the last branch.
bool TLM_SEQUENCE_SRI::explore()
{
    double p;
    if (resume_here_) {
        resume_here_ = false;
        p = sri(current_state).next_branch();
    } else if (current_state == first_state) {
        sri(first_state).clear_lists(2, target_count(), END_TYPES);
        p = sri(first_state).first_branch();
    } else {
        backtrack();
        p = sri(current_state).next_branch();
    }
    for (;;) {
        TLM_STATE_SRI& s = sri(current_state);
        // A probability of 0 marks the end of the choices of s. Its lists are then complete and
        // are folded into its predecessor before backtrack(), since folding needs both s and the
        // current steps.size().
        if (p == 0.0) {
            if (current_state == first_state)
                return false;
            fold_into_predecessor(s);
            backtrack();
            p = sri(current_state).next_branch();
            continue;
        }
        if (!fire()) {
            // A firing that did not build the state leaves the sequence on s:
            // its next choice is taken at the next call.
            resume_here_ = current_state == &s;
            return true;
        }
        TLM_STATE_SRI& next = sri(current_state);
        // Dates here are not drawn: the step carries the mean time of the state reached.
        steps.back().date = next.mean_time;
        uint32_t q = 0;
        // The tests run in a fixed order, and the first that holds takes the whole of p: return to
        // a state of the branch, stop target, memorised state, truncation. A state that is both a
        // stop target and slow thus counts for the target and is not memorised.
        if (find_equal_state(&q) != nullptr) {
            add_mass(s.position_mass, q, p);
            // End types are below 10, so the units digit gives the kind of end and the rest its
            // number: a loop to position 3 gives 30 + STATE_LOOP, while a memorised state 3 gives
            // 30 alone.
            end_type = static_cast<int32_t>(10 * q + STATE_LOOP);
            return true;
        }
        if (const uint32_t t = next_target(0, TARGET_STOP); t != 0) {
            add_mass(s.target_mass, t - 1, p);
            end_type = static_cast<int32_t>(10 * t + STATE_TARGET);
            return true;
        }
        if (const uint32_t k = store_state(next); k != 0) {
            for (TLM_STATE* b = first_state; b != nullptr && b != current_state; b = b->successor)
                if (sri(b).stored_mass.size() < k)
                    sri(b).stored_mass.resize(k, 0.0);
            add_mass(s.stored_mass, k - 1, p);
            end_type = static_cast<int32_t>(10 * k);
            return true;
        }
        // -1 lets the walk go deeper. A step_limit or same_date_limit of 0 means no limit. The
        // first state is at position 1, so a step_limit of 3 truncates at position 4, after three
        // firings.
        int32_t truncation = -1;
        if (next.mode == STATE_NOTHING_DUE)
            truncation = STATE_ABSORBING;
        else if (step_limit != 0 && steps.size() > static_cast<uint32_t>(step_limit))
            truncation = STATE_MAX_BRANCHES;
        else if (same_date_limit != 0 && next.instantaneous_run > static_cast<uint32_t>(same_date_limit))
            truncation = STATE_MAX_SAME_DATE;
        else if (next.sequence_probability < min_probability)
            truncation = STATE_MIN_PROBABILITY;
        if (truncation >= 0) {
            add_mass(s.end_mass, static_cast<size_t>(truncation), p);
            end_type = truncation;
            return true;
        }
        // Deeper: the new state's own branches.
        next.clear_lists(static_cast<uint32_t>(steps.size() + 1), target_count(), END_TYPES);
        // Each search starts again from 0, so it is the change of kind that lets it move on to
        // another observed target and the loop end. target_probabilities() later settles the
        // targets marked here.
        for (uint32_t t; (t = next_target(0, TARGET_OBSERVED)) != 0;)
            target_table[t - 1].kind = TARGET_MET_IN_FAST;
        p = next.first_branch();
    }
}

// The walk may come back to s any number of times before leaving it, which sums to the geometric
// series 1 / (1 - self). With a branch probability of 0.5, self 0.2, and 0.4 each on a target and
// a stored state, f is 0.5 / 0.8 = 0.625 and each receives 0.25, so the 0.5 is kept whole.
void TLM_SEQUENCE_SRI::fold_into_predecessor(TLM_STATE_SRI& s)
{
    TLM_STATE_SRI& r = sri(s.predecessor);
    const size_t position = steps.size(); // the position of s in the branch
    const double self = position < s.position_mass.size() ? s.position_mass[position] : 0.0;
    if (!(1.0 - self > 0.0)) {
        // Every continuation from s comes back to s: the walk never leaves it.
        add_mass(r.end_mass, STATE_ABSORBING, r.branch_probability);
        return;
    }
    const double f = r.branch_probability / (1.0 - self);
    // Position s itself is left out, its mass being already spread by f. Mass returning to the
    // position of r becomes the self mass of r, resolved when r is folded in turn.
    for (size_t q = 1; q < position && q < s.position_mass.size(); ++q)
        add_mass(r.position_mass, q, s.position_mass[q] * f);
    for (size_t k = 0; k < s.stored_mass.size(); ++k)
        add_mass(r.stored_mass, k, s.stored_mass[k] * f);
    for (size_t t = 0; t < s.target_mass.size(); ++t)
        add_mass(r.target_mass, t, s.target_mass[t] * f);
    for (size_t e = 0; e < s.end_mass.size(); ++e)
        add_mass(r.end_mass, e, s.end_mass[e] * f);
}

// ------------------------------------------------------------ rate graph

bool TLM_SEQUENCE_LR::start()
{
    if (!TLM_SEQUENCE_SRI::start())
        return false;
    // The initial state is memorised whatever its rate and is numbered 1; print_rates() and the
    // starting distribution both rely on that number.
    memorise_state(store, *current_state, true);
    root = 1;
    return true;
}

uint32_t TLM_SEQUENCE_LR::store_state(TLM_STATE_SRI& state)
{
    // Only a state that is not instantaneous and whose total rate is strictly below rate_threshold
    // is memorised. With a threshold of 1.0, a rate of 0.01 ends the branch here, while a rate of
    // 1.0 is explored through as a fast state.
    if (state.mode == STATE_INSTANTANEOUS || !(rate_threshold > state.total_rate))
        return 0;
    return memorise_state(store, state, false);
}

// Exploring a root can memorise further states, so the size of the store is read again at each
// call and the graph is complete when root passes it. 0 is also returned when the state cannot be
// started from its values.
uint32_t TLM_SEQUENCE_LR::next_root()
{
    ++root;
    if (root > store.nb_cur())
        return 0;
    return start_from_values(*store.element(root)) ? root : 0;
}

// To be called once explore() has returned false for the root and before next_root(). Entries are
// appended, so a second call for the same root would count its rates twice.
bool TLM_SEQUENCE_LR::record_rates()
{
    if (root == 0 || root > store.nb_cur())
        return false;
    const TLM_STATE_SRI& s = sri(first_state);
    const double rate = s.total_rate;
    TLM_STATE_MEM& m = *store.element(root);
    // The date field of these steps holds a rate, and successor holds a state number, a target
    // number or an end type according to the list. With a total rate of 0.02, a mass of 0.25 on
    // state 3 is recorded as 0.005; the time spent in fast states on the way is neglected.
    auto add = [rate](BLOCTAB<TLM_STEP>& list, uint32_t successor, double probability) {
        TLM_STEP* step = list.new_element();
        step->successor = successor;
        step->date = probability * rate;
    };
    // The first state is at position 1, so this mass is the return of the root to itself. It is
    // kept as a loop for printing, and build_step_matrix() leaves it out.
    if (s.position_mass.size() > 1 && s.position_mass[1] != 0.0)
        add(m.successor_steps, root, s.position_mass[1]);
    for (size_t k = 0; k < s.stored_mass.size(); ++k)
        if (s.stored_mass[k] != 0.0)
            add(m.successor_steps, static_cast<uint32_t>(k + 1), s.stored_mass[k]);
    for (size_t t = 0; t < s.target_mass.size(); ++t)
        if (s.target_mass[t] != 0.0)
            add(m.target_steps, static_cast<uint32_t>(t + 1), s.target_mass[t]);
    for (size_t e = 0; e < s.end_mass.size(); ++e)
        if (s.end_mass[e] != 0.0)
            add(m.truncation_steps, static_cast<uint32_t>(e), s.end_mass[e]);
    return true;
}

void TLM_SEQUENCE_LR::print_rates(std::ostream& out)
{
    out << "Matrice des taux de transition\n";
    TLM_STATE shown(model);
    for (uint32_t k = 1; k <= store.nb_cur(); ++k) {
        TLM_STATE_MEM& m = *store.element(k);
        // The text is Latin-1. The escape \xe9 ends at the t because t is not a hexadecimal digit;
        // before a letter from a to f the literal would have to be split.
        out << "Sortie de l'\xe9tat " << k << (k == 1 ? " (\xe9tat initial)" : "") << "\n";
        static_cast<ATTR_VALUES&>(shown) = m;
        std::vector<TLM_ATTRIBUTE*> changed;
        shown.values_before(changed, false, store.element(1));
        for (TLM_ATTRIBUTE* a : changed) {
            TLM_VALUE v;
            shown.attribute_value(v, *a);
            out << "\t" << model->text(a->name) << " DE " << model->text(a->owner) << " = ";
            v.print(out, a->domain, &model->names);
            out << "\n";
        }
        for (uint32_t i = 1; i <= m.successor_steps.nb_cur(); ++i) {
            const TLM_STEP& s = *m.successor_steps.element(i);
            out << "Vers l'\xe9tat " << s.successor << " : " << s.date << "\n";
        }
        for (uint32_t i = 1; i <= m.truncation_steps.nb_cur(); ++i) {
            const TLM_STEP& s = *m.truncation_steps.element(i);
            out << "Vers la troncature " << state_type_name(static_cast<int32_t>(s.successor)) << " : "
                << s.date << "\n";
        }
        for (uint32_t i = 1; i <= m.target_steps.nb_cur(); ++i) {
            const TLM_STEP& s = *m.target_steps.element(i);
            out << "Vers la cible " << s.successor << " : " << s.date << "\n";
        }
    }
}

bool TLM_SEQUENCE_LR::build_step_matrix(double delta)
{
    // The matrix and the starting distribution are built once: while step_matrix is not empty, a
    // later call changes neither, even with another delta.
    if (!step_matrix.empty())
        return true;
    const uint32_t memorised = store.nb_cur();
    if (memorised == 0)
        return false;
    const uint32_t targets = target_count();
    // Index 0 gathers the truncations, 1 to targets the targets, and targets + k is memorised
    // state k. With 2 targets and 3 states, n is 6 and the initial state is at index 3.
    const uint32_t n = targets + 1 + memorised;
    distribution.assign(n, 0.0);
    distribution[targets + 1] = 1.0;
    step_matrix.assign(n, {});
    // Truncations and targets are absorbing: what reaches them stays there at each later step.
    for (uint32_t i = 0; i <= targets; ++i)
        step_matrix[i].push_back({i, 1.0});
    for (uint32_t k = 1; k <= memorised; ++k) {
        const uint32_t row = targets + k;
        TLM_STATE_MEM& m = *store.element(k);
        // Every way out of k but its loops back to itself, with its column.
        std::vector<TLM_STEP_ENTRY> out;
        for (uint32_t i = 1; i <= m.successor_steps.nb_cur(); ++i) {
            const TLM_STEP& s = *m.successor_steps.element(i);
            if (s.successor != k)
                out.push_back({targets + s.successor, s.date});
        }
        for (uint32_t i = 1; i <= m.truncation_steps.nb_cur(); ++i)
            out.push_back({0, m.truncation_steps.element(i)->date});
        for (uint32_t i = 1; i <= m.target_steps.nb_cur(); ++i)
            out.push_back({m.target_steps.element(i)->successor, m.target_steps.element(i)->date});
        double rate = 0.0;
        for (const TLM_STEP_ENTRY& e : out)
            rate += e.value;
        // At most one departure is counted per step. With ways out of 0.3 and 0.1 and a delta of
        // 1, stay is exp(-0.4) = 0.670, and the remaining 0.330 is shared as 0.247 and 0.082, so
        // the row sums to 1.
        const double stay = std::exp(-rate * delta);
        step_matrix[row].push_back({row, stay});
        // A state with no way out keeps stay = 1 as its whole row; the test also avoids dividing
        // by a zero rate.
        if (rate > 0.0)
            for (const TLM_STEP_ENTRY& e : out)
                step_matrix[row].push_back({e.column, (1.0 - stay) * e.value / rate});
    }
    if (n <= 35) {
        std::printf("Matrice Ch\n");
        for (const std::vector<TLM_STEP_ENTRY>& row : step_matrix) {
            std::vector<double> dense(n, 0.0);
            for (const TLM_STEP_ENTRY& e : row)
                if (e.column < n)
                    dense[e.column] += e.value;
            for (double v : dense)
                std::printf(" %16.10g", v);
            std::printf("\n");
        }
    }
    return true;
}

// Advances the distribution by one delta as a row vector times the matrix. The copy is needed
// because distribution is overwritten while the old values are still read; entries sharing a
// column simply add up.
bool TLM_SEQUENCE_LR::step_distribution()
{
    previous_distribution = distribution;
    std::fill(distribution.begin(), distribution.end(), 0.0);
    for (size_t i = 0; i < step_matrix.size() && i < previous_distribution.size(); ++i)
        for (const TLM_STEP_ENTRY& e : step_matrix[i])
            if (e.column < distribution.size())
                distribution[e.column] += e.value * previous_distribution[i];
    return true;
}

bool TLM_SEQUENCE_LR::target_probabilities(std::vector<double>& out)
{
    const uint32_t targets = target_count();
    if (out.empty())
        out.assign(targets + 1, 0.0);
    bool error = false;
    // The states satisfying each target are searched for once and kept, so the graph must be
    // complete before the first call. Stop targets are skipped, since their probability lies in
    // their own absorbing column.
    if (target_states.empty()) {
        target_states.assign(targets, {});
        TLM_STATE s(model);
        for (uint32_t k = 1; k <= store.nb_cur(); ++k) {
            static_cast<ATTR_VALUES&>(s) = *store.element(k);
            for (uint32_t t = 1; t <= targets; ++t) {
                TLM_TARGET& target = target_table[t - 1];
                TLM_VALUE v;
                if (target.kind == TARGET_STOP || s.value_of_expression(v, target.condition).boolean == 0)
                    continue;
                target_states[t - 1].push_back(k);
                // The target was also met in a state that was explored through, where the graph
                // gives it no probability. Being true in a memorised state as well, it is reported
                // and becomes an ordinary observed target; those still marked after the loop hold
                // in no memorised state.
                if (target.kind == TARGET_MET_IN_FAST) {
                    error |= l0_report(msg::TLMSEQ_analyse_target_in_a_fast_state, std::to_string(t).c_str());
                    target.kind = TARGET_OBSERVED;
                }
            }
        }
        for (uint32_t t = 1; t <= targets; ++t)
            if (target_table[t - 1].kind == TARGET_MET_IN_FAST)
                error |= l0_report(msg::TLMSEQ_analyse_target_only_fast_state, std::to_string(t).c_str());
    }
    auto component = [this](size_t i) { return i < distribution.size() ? distribution[i] : 0.0; };
    // Entry 0 is the probability of being in the initial state, not that of the truncations held
    // at index 0 of the distribution.
    if (!out.empty())
        out[0] = component(targets + 1);
    for (uint32_t t = 1; t <= targets && t < out.size(); ++t) {
        // A stop target gives the probability of having been reached so far, whereas an observed
        // one gives the probability that its condition holds now, summed over the memorised states
        // satisfying it.
        if (target_table[t - 1].kind == TARGET_STOP) {
            out[t] = component(t);
            continue;
        }
        out[t] = 0.0;
        for (uint32_t k : target_states[t - 1])
            out[t] += component(targets + k);
    }
    return !error;
}

double TLM_SEQUENCE_LR::path_probability(double t)
{
    std::vector<double> rates;
    // The current state is left out: the path is complete once it is entered, whatever its own
    // sojourn. On the first state the list is empty and the probability is 1.
    for (TLM_STATE* s = first_state; s != nullptr && s != current_state; s = s->successor)
        rates.push_back(sri(s).total_rate);
    return exponential_sum_probability(rates, t);
}

// Distribution function at t of a sum of independent exponential sojourns, found by inverting its
// transform pole by pole. For rates 1 and 2 and t = 1 the poles give 1 - 2 exp(-1) + exp(-2),
// about 0.400.
double exponential_sum_probability(const std::vector<double>& given, double t)
{
    if (given.empty())
        return 1.0;
    if (!(t > 0.0))
        return 0.0;
    std::vector<double> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    if (!(sorted[0] > PATH_SMALLEST_RATE))
        return 0.0; // a sojourn that never ends
    // Distinct rates with their multiplicities (a group's rate is its mean).
    std::vector<double> rate;
    std::vector<int> count;
    // Equal rates would divide by zero in h0, and nearly equal ones would give huge terms that
    // cancel badly, hence the grouping into one multiple pole. Each rate is compared with its
    // sorted neighbour, not with the mean of the group.
    for (size_t k = 0; k < sorted.size(); ++k) {
        const double r = sorted[k];
        // Neighbours closer than the tolerance join one group.
        if (k > 0 && r - sorted[k - 1] <= PATH_GROUPING_TOLERANCE * r) {
            rate.back() += (r - rate.back()) / (count.back() + 1);
            ++count.back();
        } else {
            rate.push_back(r);
            count.push_back(1);
        }
    }
    // The transform of the distribution function is prod (l / (s + l))^m / s.
    // At each pole -l_i of order m_i, H(s) = (s + l_i)^m_i times it is
    // expanded through its logarithmic derivative L = H'/H:
    // H^(n+1) = sum_q C(n, q) H^(q) L^(n-q).
    double result = 1.0;
    // The 1.0 that result starts from is the contribution of the pole at s = 0; each turn adds
    // that of one group of rates.
    for (size_t i = 0; i < rate.size(); ++i) {
        const double s = -rate[i];
        const int m = count[i];
        double h0 = 1.0 / s;
        for (size_t l = 0; l < rate.size(); ++l)
            h0 *= std::pow(rate[l], count[l]) / (l == i ? 1.0 : std::pow(s + rate[l], count[l]));
        // L^(n)(s) = (-1)^(n+1) n! [s^-(n+1) + sum_{l != i} m_l (s + l_l)^-(n+1)].
        std::vector<double> dl(m, 0.0), h(m, 0.0);
        double factorial = 1.0;
        for (int n = 0; n < m; ++n) {
            if (n > 0)
                factorial *= n;
            double sum = std::pow(s, -(n + 1));
            for (size_t l = 0; l < rate.size(); ++l)
                if (l != i)
                    sum += count[l] * std::pow(s + rate[l], -(n + 1));
            dl[n] = ((n + 1) % 2 == 0 ? 1.0 : -1.0) * factorial * sum;
        }
        h[0] = h0;
        // A pole of order m needs the derivatives of H up to m - 1 only. For a double rate l, h is
        // {-l, -1}, and the terms below give 1 - exp(-l t) (1 + l t).
        for (int n = 0; n + 1 < m; ++n) {
            double binomial = 1.0, next = 0.0;
            for (int q = 0; q <= n; ++q) {
                next += binomial * h[q] * dl[n - q];
                binomial = binomial * (n - q) / (q + 1);
            }
            h[n + 1] = next;
        }
        // Coefficient of 1/(s + l)^j: H^(m-j)(-l) / (m-j)!; its inverse
        // transform t^(j-1) e^(-l t) / (j-1)!.
        const double decay = std::exp(-rate[i] * t);
        // Starts at 1 / (m - 1)! for j = 1 and is multiplied by m - j after each term: with m = 3
        // it takes the values 1/2, 1, 1.
        double inverse_factorial = 1.0; // 1 / (m - j)!
        for (int k = 1; k < m; ++k)
            inverse_factorial /= k;
        for (int j = 1; j <= m; ++j) {
            double term = h[m - j] * inverse_factorial * decay;
            for (int e = 1; e < j; ++e)
                term *= t / e;
            result += term;
            if (m - j > 0)
                inverse_factorial *= m - j;
        }
    }
    // The terms alternate in sign, so cancellation can leave a tiny or negative remainder, or one
    // just above 1; the result is brought back between 0 and 1.
    if (result < PATH_ROUNDING)
        return 0.0;
    return std::min(result, 1.0);
}

// ------------------------------------------------------------ the session

bool TLM_SIMULATION::start_rate_graph()
{
    if (!may_start())
        return false;
    sequence = new TLM_SEQUENCE_LR(model);
    if (!model->initialise(true) || !sequence->start()) {
        stop();
        return false;
    }
    const uint32_t mask = model->law_mask >= 8 ? 9 : model->law_mask;
    // The report is made only for a mask above 3, and the session is stopped only if l0_report()
    // returns true; otherwise the rate graph goes on.
    if (mask > 3 && l0_report(msg::TLMSEQ_error_bad_model_type)) {
        stop();
        return false;
    }
    return true;
}

bool simulation_start_rate_graph() { return simulation_session().start_rate_graph(); }
