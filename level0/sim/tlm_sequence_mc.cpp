// Monte Carlo sequences: the starter of the session, the history loop with
// its end codes and memorisation, the observation of a history, and the
// history builders that accumulate sums and sums of squares.
#include "level0/sim/tlm_sequence_mc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "level0/engine/eval_expr.h"
#include "level0/engine/l0_services.h"
#include "level0/engine/rng.h"
#include "level0/sim/tlm_simulation.h"
#include "support/messages/message_names.h"

// Generates Monte Carlo histories and accumulates what is observed in them. Starting the session
// prepares the random generator and a sequence; each builder then has that sequence generate a
// history, checks its end code, collects the observed values and hands out process-wide tables
// that a later call overwrites. To avoid repeated evaluation, READ_WALK first finds which words of
// a state an expression reads, and results are kept under the bits of those words. An expression
// whose reads cannot be settled is marked unknown and gets no such key.
double mission_time = 0.0;

namespace {

// The result tables of the builders, kept for the whole process.
TLM_MC_VALUES history_values;
// Indexed by observation record, then by expression and date with the date running fastest. The
// sums and the squares take their shape from the first accepted history of a call.
TLM_MC_VALUES history_sums;
TLM_MC_VALUES history_squares;

// The checks shared by the two builders; the Monte Carlo sequence, or null
// after a reported refusal.
TLM_SEQUENCE_MC* monte_carlo_sequence()
{
    TLM_SIMULATION& session = simulation_session();
    if (session.model == nullptr) {
        l0_report(msg::TLMSEQ_error_model_not_loaded);
        return nullptr;
    }
    if (session.sequence == nullptr) {
        l0_report(msg::TLMSEQ_error_model_not_completed);
        return nullptr;
    }
    // The kind has to be tested before the static_cast below, which checks nothing itself.
    if (session.sequence->kind() != SEQUENCE_MONTE_CARLO) {
        l0_report(msg::TLMSEQ_error_function_not_available, "API_build_seq");
        return nullptr;
    }
    return static_cast<TLM_SEQUENCE_MC*>(session.sequence);
}

} // namespace

// ------------------------------------------------- what the rules read

namespace {

// Collects what expression n reads when evaluated in value class `wanted`
// (-1: its own); false when it reads more than placed values or may report.
struct READ_WALK {
    const EVAL_EXPR_TAB& table;
    const ATTR_VALUES& values;
    TLM_RULE_READS& reads;
    uint32_t budget = 100000; // instructions walked, against a shared subtree met many times

    static int nature_class(int32_t nature)
    {
        switch (nature) {
        case DOMAIN_BOOLEAN:
            return CLASS_BOOLEAN;
        case DOMAIN_INTEGER:
            return CLASS_INTEGER;
        case DOMAIN_REAL:
            return CLASS_REAL;
        case DOMAIN_ENUMERATED:
            return CLASS_SYMBOL;
        default:
            return -1;
        }
    }
    // Opcodes that compute their value from their operands alone and never
    // report (no division, remainder, factorial, power, logarithm or root).
    static bool plain(uint16_t opcode)
    {
        // The range test depends on the order of the opcodes: one added between these bounds
        // counts as plain unless it is listed below.
        if (opcode < OPC_BOOLEAN_ACCESS || opcode > OPC_SYMBOL_SEPARATION)
            return false;
        switch (opcode) {
        case OPC_INTEGER_MODULO:
        case OPC_INTEGER_FACT:
        case OPC_INTEGER_LNFACT:
        case OPC_REAL_DIV:
        case OPC_REAL_POWER:
        case OPC_REAL_LN:
        case OPC_REAL_LOG:
        case OPC_REAL_SQRT:
            return false;
        default:
            return true;
        }
    }
    bool word(uint32_t byte_offset, uint32_t mask)
    {
        if (byte_offset < values.shared_size())
            return true; // a constant: the same in every state
        // Offsets run through the shared part first and then through the state's own part: with
        // 400 shared bytes, offset 408 is byte 8 of the own part. The sum below is made in 64 bits
        // so that a huge offset cannot wrap round and pass the test.
        const uint32_t own = byte_offset - values.shared_size();
        if (static_cast<uint64_t>(own) + 4 > values.own_size())
            return false;
        reads.words.emplace_back(own, mask);
        return true;
    }
    // An operand that is no instruction; `pending` gets an instruction's.
    bool operand(const TLM_OPERAND& op, int wanted, std::vector<std::pair<uint32_t, int>>& pending)
    {
        switch (op.kind) {
        case OPERAND_UNSET:
        case OPERAND_CONSTANT:
        case OPERAND_NONE:
            return true;
        case OPERAND_INSTRUCTION:
            pending.emplace_back(op.first(), wanted);
            return true;
        case OPERAND_PLACE: {
            // The second word of the operand packs two numbers, the object in the low half and the
            // attribute in the high half: 0x00030002 is attribute 3 of object 2. A class other
            // than the wanted one is refused, because the walk does not follow conversions.
            const TLM_ATTRIBUTE* a = table.attribute(op.second() & 0xFFFFu, op.second() >> 16);
            if (a == nullptr || value_class(a->domain) != wanted)
                return false;
            const uint32_t place = op.first();
            // The mask picks one bit, counted downwards: a remainder of 5 gives bit 27. The outer
            // modulo turns remainder 0 into bit 0, where a shift by 32 would be undefined.
            if (wanted == CLASS_BOOLEAN)
                return word(place / 32, 1u << ((32u - place % 32) % 32u));
            // A real takes eight bytes, so both of its words have to enter the key.
            if (wanted == CLASS_REAL)
                return word(place, 0xFFFFFFFFu) && word(place + 4, 0xFFFFFFFFu);
            return word(place, 0xFFFFFFFFu);
        }
        default:
            return false; // attributes initialised on first use, unresolved references
        }
    }
    // The instructions are walked from a stack of this walk, each operand in
    // order before the next, as a recursive walk would.
    bool expression(uint32_t top, int top_wanted)
    {
        struct PENDING {
            const TLM_OPERAND* op; // null: the instruction n
            uint32_t n;
            int wanted;
        };
        std::vector<PENDING> stack{{nullptr, top, top_wanted}};
        std::vector<std::pair<uint32_t, int>> instruction;
        while (!stack.empty()) {
            const PENDING p = stack.back();
            stack.pop_back();
            if (p.op != nullptr) {
                instruction.clear();
                if (!operand(*p.op, p.wanted, instruction))
                    return false;
                // An operand yields at most one instruction. Pushed last, it is walked to its end
                // before the other operand of its parent.
                if (!instruction.empty())
                    stack.push_back({nullptr, instruction[0].first, instruction[0].second});
                continue;
            }
            const uint32_t n = p.n;
            const int wanted = p.wanted;
            if (n == 0 || n > table.count())
                continue; // no expression: a neutral value, nothing read
            if (budget == 0)
                return false;
            --budget;
            const TLM_EXPR& e = table.at(n);
            const int own = nature_class(e.result_nature());
            // A negative `wanted` accepts the expression in its own class; otherwise the two
            // classes must agree.
            if (!plain(e.opcode) || own < 0 || (wanted >= 0 && own != wanted))
                return false;
            const unsigned slots = e.slots();
            // Two entries suffice as long as slots() gives at most 2, matching the operand fields
            // op1 and op2.
            PENDING operands[2] = {};
            for (unsigned slot = 1; slot <= slots; ++slot) {
                int operand_class = nature_class(e.operand_nature());
                // For these opcodes the class is set here instead of being taken from
                // operand_nature: a selection has an integer first and then a value of its own
                // class.
                switch (e.opcode) {
                case OPC_AT_LEAST:
                    operand_class = CLASS_INTEGER;
                    break;
                case OPC_BOOLEAN_SELECT:
                case OPC_INTEGER_SELECT:
                case OPC_REAL_SELECT:
                case OPC_SYMBOL_SELECT:
                    operand_class = slot == 1 ? static_cast<int>(CLASS_INTEGER) : own;
                    break;
                default:
                    break;
                }
                if (operand_class < 0)
                    return false;
                operands[slot - 1] = PENDING{slot == 1 ? &e.op1 : &e.op2, 0, operand_class};
            }
            // Pushed in reverse, so that the first operand is popped first.
            for (unsigned slot = slots; slot >= 1; --slot)
                stack.push_back(operands[slot - 1]);
        }
        return true;
    }
};

} // namespace

namespace {

// A value of the shared part is the same in every state only while no
// affectation writes there: only assignments to variables are known.
bool shared_part_fixed(const TLM_RUNTIME_MODEL& model)
{
    for (const TLM_AFFECTATION& a : model.affectations) {
        const TLM_ATTRIBUTE* target = model.expressions.attribute(a.object, a.attribute);
        // One affectation of another kind, or with a target that is not found, is enough to give
        // up the analysis of reads for the whole model.
        if (a.kind != AFFECTATION_ASSIGNMENT || target == nullptr || !target->variable)
            return false;
    }
    return true;
}

// One entry per word, in the order of the offsets, and the width of the key.
void merge_words(TLM_RULE_READS& reads)
{
    auto& words = reads.words;
    std::sort(words.begin(), words.end());
    size_t kept = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        // Sorting has brought equal offsets together, so their masks are joined in place: (8,
        // 0x1), (8, 0x4) and (12, 0xFFFFFFFF) become (8, 0x5) and (12, 0xFFFFFFFF), with a key of
        // 2 + 32 = 34 bits. Writing never overtakes reading, as `kept` cannot exceed i.
        if (kept != 0 && words[kept - 1].first == words[i].first)
            words[kept - 1].second |= words[i].second;
        else
            words[kept++] = words[i];
    }
    words.resize(kept);
    reads.key_bits = 0;
    for (const auto& w : words)
        reads.key_bits += static_cast<uint32_t>(__builtin_popcount(w.second));
}

} // namespace

void TLM_MC_SHARED::analyse(const TLM_RUNTIME_MODEL& model, const ATTR_VALUES& values)
{
    // The walk tables are derived from the reads replaced here, so they stop being valid first.
    walk_ready = false;
    start_ready = false;
    reads.assign(model.occur_rules.size(), {});
    memos.assign(model.occur_rules.size(), {});
    memo_count = 0;
    fixed_values.clear();
    fixed_targets.clear();
    // Returning here leaves the read entries as just assigned and the tables of fixed values
    // empty.
    if (!shared_part_fixed(model))
        return;
    find_fixed_values(model, values);
    for (size_t i = 0; i < model.occur_rules.size(); ++i) {
        const TLM_OCCUR_RULE& r = model.occur_rules[i];
        TLM_RULE_READS& out = reads[i];
        READ_WALK walk{model.expressions, values, out};
        bool known = walk.expression(r.condition, -1);
        // A law 1 rule is walked over the first parameter of each transition, any other law but 0
        // over all parameters of its first transition. One refusal makes the whole rule unknown,
        // and the remaining walks are then skipped.
        if (r.law == 1) {
            for (const TLM_TRANSITION& t : r.transitions)
                known = known && (t.parameters.empty() || walk.expression(t.parameters[0], -1));
        } else if (r.law != 0 && !r.transitions.empty()) {
            for (uint32_t p : r.transitions[0].parameters)
                known = known && walk.expression(p, -1);
        }
        out.known = known;
        // A failed walk leaves the words it met before stopping; without them the entry of an
        // unknown rule has a key width of 0.
        if (!known)
            out.words.clear();
        merge_words(out);
    }
}

void TLM_MC_SHARED::find_fixed_values(const TLM_RUNTIME_MODEL& model, const ATTR_VALUES& values)
{
    const size_t count = model.affectations.size();
    fixed_values.assign(count, TLM_VALUE());
    fixed_targets.assign(count, nullptr);
    // Expressions are evaluated on a copy, which keeps the evaluation away from the caller's
    // values.
    ATTR_VALUES scratch(values);
    for (size_t i = 0; i < count; ++i) {
        const TLM_AFFECTATION& a = model.affectations[i];
        TLM_ATTRIBUTE* target = model.expressions.attribute(a.object, a.attribute);
        if (a.kind != AFFECTATION_ASSIGNMENT || target == nullptr || a.value < 1 ||
            a.value > model.expressions.count())
            continue;
        TLM_RULE_READS reads;
        READ_WALK walk{model.expressions, values, reads};
        // No words read means that the expression depends on nothing that varies between states,
        // so the value computed once holds for all of them. An affectation that fails one of these
        // tests keeps its null target, which marks it as not fixed.
        if (!walk.expression(a.value, -1) || !reads.words.empty())
            continue;
        TLM_VALUE v;
        scratch.value_of_expression(v, a.value);
        if (v.kind == OPERAND_UNSET)
            continue;
        fixed_values[i] = v;
        fixed_targets[i] = target;
    }
}

void TLM_MC_SHARED::prepare_walk(const TLM_RUNTIME_MODEL& model)
{
    const std::vector<TLM_OCCUR_RULE*>& selected = model.selected_occur_rules;
    never_kept.assign(selected.size(), 1);
    all_redrawn.assign(selected.size(), 1);
    walk_records.resize(selected.size());
    walk_instantaneous.resize(selected.size());
    for (size_t p = 0; p < selected.size(); ++p) {
        // The walk tables are indexed by position in the selection, not by rule number; this one
        // leads from the position back to the rule's index.
        walk_records[p] = selected[p]->number - 1;
        walk_instantaneous[p] = selected[p]->law == 1 ? 1 : 0;
    }
    watched.clear();
    bit_starts.clear();
    bit_readers.clear();
    // (offset, position, mask), in the order of the offsets.
    std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> all;
    for (size_t p = 0; p < selected.size(); ++p) {
        const uint32_t n = selected[p]->number;
        if (n == 0 || n > reads.size() || !reads[n - 1].known)
            continue;
        // Only rules with known reads lose the mark. The others have no words to watch, so no
        // change of a word could tell that they are affected.
        never_kept[p] = 0;
        for (const auto& [offset, mask] : reads[n - 1].words)
            all.push_back({offset, {static_cast<uint32_t>(p), mask}});
    }
    // A stable sort keeps the readers of one word in the order of their positions.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < all.size();) {
        size_t end = i;
        while (end < all.size() && all[end].first == all[i].first)
            ++end;
        // Each watched word owns 33 entries of bit_starts, one per bit and a closing one; the
        // readers of a bit run from its entry up to the next. If positions 2 and 5 read bit 0 and
        // position 5 also reads bit 3, a first word gives the readers 2, 5, 5 and the starts 0, 2,
        // 2, 2, 3, then 3 up to the closing entry.
        watched.push_back({all[i].first, static_cast<uint32_t>(bit_starts.size())});
        for (uint32_t bit = 0; bit < 32; ++bit) {
            bit_starts.push_back(static_cast<uint32_t>(bit_readers.size()));
            for (size_t k = i; k < end; ++k)
                if ((all[k].second.second >> bit & 1u) != 0)
                    bit_readers.push_back(all[k].second.first);
        }
        bit_starts.push_back(static_cast<uint32_t>(bit_readers.size()));
        i = end;
    }
    redraw = never_kept;
    walk_instantaneous_any =
        std::find(walk_instantaneous.begin(), walk_instantaneous.end(), 1) != walk_instantaneous.end();
    walk_failed.assign(selected.size(), 0);
    start_ready = false;
    walk_serial = model.selection_serial;
    walk_ready = true;
}

const TLM_RULE_EVALUATION* TLM_MC_SHARED::evaluate_new(const TLM_OCCUR_RULE& rule, ATTR_VALUES& values,
                                                       uint64_t key)
{
    const TLM_RULE_READS& r = reads[rule.number - 1];
    TLM_READS_MEMO<TLM_RULE_EVALUATION>& memo = memos[rule.number - 1];
    // At the limit nothing is evaluated and null is returned, so the caller has to evaluate the
    // rule itself. The count is shared with the memorised observations.
    if (memo_count >= MEMO_LIMIT)
        return nullptr;
    TLM_RULE_EVALUATION e;
    // The parameters are evaluated only when the condition holds; otherwise the kept entry records
    // just the refusal.
    e.holds = rule.condition_holds(values);
    if (e.holds)
        rule.evaluate_parameters(values, e.parameters);
    ++memo_count;
    return memo.add(r, key, std::move(e));
}

// ------------------------------------------------- Monte Carlo states

TLM_STATE* TLM_STATE_MC::clone(const ATTR_VALUES* values) const
{
    if (shared == nullptr || shared->spare_states.empty())
        return new TLM_STATE_MC(*this, values);
    // Ownership passes to s before pop_back destroys the emptied holder.
    auto* s = static_cast<TLM_STATE_MC*>(shared->spare_states.back().release());
    shared->spare_states.pop_back();
    s->rebuild_as_clone(*this, values);
    // A reused state still carries the members of its earlier life. A stale stored_number would
    // tie it to the memorised successors of another state.
    s->stored_number = 0;
    s->clean = false;
    s->shared = shared;
    return s;
}

void TLM_STATE_MC::clear_successors()
{
    if (shared != nullptr)
        while (successor != nullptr) {
            // The state is unlinked before the spare list takes ownership, so that the chain no
            // longer leads to it and cannot delete it as well. The loop ends because unlinking
            // moves successor on. Without shared tables the base method below does all the work.
            TLM_STATE* s = successor;
            s->unlink();
            shared->spare_states.emplace_back(s);
        }
    TLM_STATE::clear_successors();
}

// ------------------------------------------------- the sequence

TLM_SEQUENCE_MC::TLM_SEQUENCE_MC(TLM_RUNTIME_MODEL* m) : TLM_SEQUENCE(m)
{
    // The common dates are taken to ascend, so the last one stands for them, while the dates of
    // single records are all compared. Common dates 10 and 50 with a record date of 80 give 80.
    mission_time = observation_table.dates.empty() ? 0.0 : observation_table.dates.back();
    for (const TLM_OBSERVATION& r : observation_table.records)
        for (double d : r.dates)
            if (d > mission_time)
                mission_time = d;
}

bool TLM_SEQUENCE_MC::start()
{
    if (first_state == nullptr) {
        auto* first = new TLM_STATE_MC(model);
        // Clones take this pointer over from the state they are made from, so the whole chain
        // works with the tables of this sequence.
        first->shared = &shared_;
        first_state = current_state = first;
    }
    shared_.analyse(*model, *first_state);
    analyse_observations();
    // With first_state already set, the base method keeps the Monte Carlo state instead of
    // building a plain TLM_STATE.
    if (!TLM_SEQUENCE::start())
        return false;
    // The initial state is memorised once it is stabilised. generate_history memorises further
    // states only if the store already holds one, so this entry is what turns memorisation on.
    if (memorisation_depth != 0)
        current().stored_number = memorise_state(store, *current_state, false);
    return true;
}

void TLM_SEQUENCE_MC::analyse_observations()
{
    observed_reads_.clear();
    observed_memos_.clear();
    const bool fixed = shared_part_fixed(*model);
    for (const TLM_OBSERVATION& r : observation_table.records)
        for (uint32_t e : r.expressions) {
            // One entry is made per observed expression, in the order in which collect_values
            // advances its slot; the two loops must stay in step.
            TLM_RULE_READS& reads = observed_reads_.emplace_back();
            if (fixed) {
                READ_WALK walk{model->expressions, *first_state, reads};
                reads.known = walk.expression(e, -1);
            }
            if (!reads.known)
                reads.words.clear();
            merge_words(reads);
        }
    observed_memos_.resize(observed_reads_.size());
}

double TLM_SEQUENCE_MC::observed_value(size_t slot, uint32_t expression, TLM_STATE& state)
{
    // The key has 64 bits. One real fills it exactly, while an expression that reads two reals
    // needs 128 and is evaluated each time.
    if (slot >= observed_reads_.size() || !observed_reads_[slot].known || observed_reads_[slot].key_bits > 64)
        return real_value_of(state, expression);
    const TLM_RULE_READS& reads = observed_reads_[slot];
    TLM_READS_MEMO<double, 12>& memo = observed_memos_[slot];
    const uint64_t key = reads.key(state);
    if (const double* v = memo.find(reads, key))
        return *v;
    double v = real_value_of(state, expression);
    // When the common limit is reached the value is still returned, it is just not kept.
    if (shared_.memo_count < TLM_MC_SHARED::MEMO_LIMIT) {
        ++shared_.memo_count;
        memo.add(reads, key, double(v));
    }
    return v;
}

bool TLM_SEQUENCE_MC::filter_accepts(uint32_t filter)
{
    if (filter == 0 || filter == 7)
        return true;
    // Here the filter is a set of bits: 1 for instantaneous states, 2 for timed ones and 4 for
    // those with nothing enabled. Filter 5 thus accepts the first and the last but not a timed
    // state.
    switch (current_state->state_class()) {
    case STATE_CLASS_INSTANTANEOUS:
        return (filter & 1) != 0;
    case STATE_CLASS_TIMED:
        return (filter & 2) != 0;
    default: // nothing enabled
        return (filter & 4) != 0;
    }
}

bool TLM_SEQUENCE_MC::accepted() const
{
    // Only the last decimal digit of the end code counts, so a code of 13 is judged as 3.
    const int32_t type = end_type % 10;
    return type == STATE_MAX_TIME || type == STATE_ABSORBING || type == STATE_TARGET;
}

void TLM_SEQUENCE_MC::reuse_fired_room()
{
    if (!spare_fired_.empty()) {
        // The swap gives the new record the storage of a list from an earlier history, emptied
        // when it was set aside, which saves an allocation per step.
        steps.back().fired.swap(spare_fired_.back());
        spare_fired_.pop_back();
    }
}

bool TLM_SEQUENCE_MC::generate_history()
{
    // The lists are moved aside before backtrack_all clears the step table and would free their
    // storage.
    for (TLM_STEP& step : steps) {
        step.fired.clear();
        spare_fired_.push_back(std::move(step.fired));
    }
    backtrack_all();
    reuse_fired_room();
    const uint32_t errors = l0_error_count();
    int32_t same_date = 0;
    const uint32_t depth = static_cast<uint32_t>(std::abs(memorisation_depth));
    for (;;) {
        TLM_STATE_MC& s = current();
        // Stop targets are tested before the due transitions are worked out, so a state that meets
        // one ends the history even if nothing could fire from it.
        if (next_target(0, TARGET_STOP) != 0) {
            end_type = STATE_TARGET;
            break;
        }
        if (!s.successors()) {
            steps.back().date = -1.0;
            end_type = STATE_ERROR;
            break;
        }
        if (s.mode == STATE_NOTHING_DUE) {
            steps.back().date = -1.0;
            end_type = STATE_ABSORBING;
            break;
        }
        TLM_STEP& step = steps.back();
        s.transitions_at_date(step);
        if (s.next_date > mission_time) {
            end_type = STATE_MAX_TIME;
            break;
        }
        // The size includes the record just filled: a limit of 100 ends the history with 100
        // records, the last of them not fired. Zero means no limit.
        if (step_limit != 0 && steps.size() >= static_cast<uint32_t>(step_limit)) {
            end_type = STATE_MAX_BRANCHES;
            break;
        }
        // same_date counts the firings in a row that left the date unchanged and returns to 0 when
        // the date moves. With a limit of 3 the history ends after the fourth such firing.
        if (same_date_limit != 0 && same_date > same_date_limit) {
            end_type = STATE_MAX_SAME_DATE;
            break;
        }
        // The successor: the memorised one when this step was taken from this
        // state before, else the actions and the stabilisation.
        TLM_STATE_MEM* const memorised = s.stored_number != 0 ? store.element(s.stored_number) : nullptr;
        const uint32_t known = memorised != nullptr ? memorised->find_successor(step) : 0;
        auto* next = static_cast<TLM_STATE_MC*>(
            s.next_state(known != 0 ? static_cast<const ATTR_VALUES*>(store.element(known)) : nullptr));
        // A state that was returned does not prove success: an error counted since the history
        // began fails it too. The key of the last report tells a stabilisation that ran out of
        // turns from other errors.
        if (next == nullptr || l0_error_count() != errors) {
            end_type = std::strcmp(l0_last_key(), msg::TLM_stage_not_stable) == 0 ? STATE_MAX_RULE_TURNS
                                                                                  : STATE_ERROR;
            return false;
        }
        next->stored_number = known;
        same_date = next->entry_date == s.entry_date ? same_date + 1 : 0;
        if (store.nb_cur() != 0 && next->stored_number == 0) {
            // At this point the size is the number of steps taken including this one, so a depth
            // of 2 memorises the states reached by the first two steps. The sign of the setting
            // does not affect the depth and is passed on separately.
            if (depth >= steps.size())
                next->stored_number = memorise_state(store, *next, memorisation_depth > 0);
            if (next->stored_number != 0 && memorised != nullptr) {
                // The step is recorded with the state it left, so that a later history taking the
                // same step there gets the successor's number from find_successor.
                TLM_STEP* kept = memorised->successor_steps.new_element();
                *kept = step;
                kept->successor = next->stored_number;
            }
        }
        current_state = next;
        steps.emplace_back();
        reuse_fired_room();
    }
    // A last record without fired transitions belongs to no step and is dropped. Histories ended
    // by a date or count limit keep theirs if transitions_at_date filled it.
    if (steps.back().fired.empty())
        steps.pop_back();
    return true;
}

bool TLM_SEQUENCE_MC::collect_values(TLM_MC_VALUES& table)
{
    const std::vector<TLM_OBSERVATION>& records = observation_table.records;
    // The entries keep their room from one history to the next.
    table.resize(records.size());
    for (std::vector<double>& entry : table)
        entry.clear();
    size_t slot = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const TLM_OBSERVATION& r = records[i];
        const std::vector<double>& dates = r.dates.empty() ? observation_table.dates : r.dates;
        std::vector<double>& out = table[i];
        out.reserve(r.expressions.size() * dates.size());
        for (size_t k = 0; k < r.expressions.size(); ++k, ++slot) {
            // An expression without a condition of its own is observed unconditionally.
            const uint32_t condition = k < r.conditions.size() ? r.conditions[k] : 0;
            for (double d : dates) {
                TLM_STATE* s = first_state;
                // Finds the state in force at date d. With firings at 10 and 25, date 9.5 is
                // observed in the first state and date 10 already in the second.
                while (s->successor != nullptr && !(s->next_date > d))
                    s = s->successor;
                // The state is moved to the observation date for the evaluation and put back to
                // its entry date afterwards, since other dates and expressions may use the same
                // state.
                s->current_date = d;
                TLM_VALUE v;
                // The NaN keeps the place of an observation whose condition fails, so every
                // history yields rows of the same length.
                if (condition != 0 && s->value_of_expression(v, condition).boolean == 0)
                    out.push_back(std::numeric_limits<double>::quiet_NaN());
                else
                    out.push_back(observed_value(slot, r.expressions[k], *s));
                s->current_date = s->entry_date;
            }
        }
    }
    return true;
}

// ------------------------------------------------------------ the session

bool TLM_SIMULATION::start_monte_carlo()
{
    current_generator->seed(generator_seed);
    // The inner cast reads a negative setting as an unsigned 32-bit number, so -1 skips 4294967295
    // rather than a sign-extended 64-bit count.
    current_generator->skip(static_cast<uint64_t>(static_cast<uint32_t>(generator_skip)));
    current_generator->start_run(generator_start_value);
    if (!may_start())
        return false;
    sequence = new TLM_SEQUENCE_MC(model);
    if (!model->initialise(true) || !sequence->start()) {
        stop();
        return false;
    }
    return true;
}

bool simulation_start_monte_carlo() { return simulation_session().start_monte_carlo(); }

bool simulation_build_sequences(const TLM_MC_VALUES*& sums, const TLM_MC_VALUES*& squares, uint32_t& count)
{
    TLM_SEQUENCE_MC* sequence = monte_carlo_sequence();
    if (sequence == nullptr)
        return false;
    uint32_t accepted = 0;
    while (accepted < count) {
        // Each rejected history brings the goal one nearer, which bounds the loop: a count of 100
        // with 3 rejections ends at 97, the number of histories in the sums. If none is accepted
        // the count ends at 0 and the tables keep their earlier contents.
        if (!sequence->generate_history() || !sequence->accepted()) {
            --count; // a rejected history lowers the caller's count
            continue;
        }
        current_generator->end_history();
        ++accepted;
        sequence->collect_values(history_values);
        // The first accepted history replaces what a previous call left and gives both tables
        // their shape.
        if (accepted == 1) {
            history_sums = history_values;
            history_squares = history_values;
            for (std::vector<double>& entry : history_squares)
                for (double& v : entry)
                    v *= v;
            continue;
        }
        // The three tables can share indices because collect_values adds one value per expression
        // and date in each history.
        for (size_t i = 0; i < history_values.size(); ++i)
            for (size_t k = 0; k < history_values[i].size(); ++k) {
                const double v = history_values[i][k];
                history_sums[i][k] += v;
                history_squares[i][k] += v * v;
            }
    }
    sums = &history_sums;
    squares = &history_squares;
    return true;
}

bool simulation_build_one_sequence(const TLM_MC_VALUES*& values, const std::vector<TLM_STEP>*& steps)
{
    TLM_SEQUENCE_MC* sequence = monte_carlo_sequence();
    if (sequence == nullptr)
        return false;
    // The steps are handed out before the history is generated, so the caller can read them even
    // when it is rejected; the values are set only on success.
    steps = &sequence->steps;
    const bool generated = sequence->generate_history();
    // Unlike in the summing builder, the generator is told of the end of the history whether or
    // not it is accepted.
    current_generator->end_history();
    if (!generated || !sequence->accepted())
        return false;
    sequence->collect_values(history_values);
    values = &history_values;
    return true;
}
