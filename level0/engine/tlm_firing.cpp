// Initialisation of the runtime model, the writer index of the stages, and
// the stabilisation of the interaction rules stage after stage: in one go,
// or step by step with pauses between rules or stages for the interactive
// states, which also record the rules used.
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_model.h"
#include "support/messages/message_names.h"

namespace {

// A condition number of 0 means no condition, so the rule or stage applies; otherwise the
// expression is evaluated and its boolean byte decides.
bool condition_true(ATTR_VALUES& values, uint32_t condition)
{
    if (condition == 0)
        return true;
    TLM_VALUE v;
    return values.value_of_expression(v, condition).boolean != 0;
}

// Shared empty list, so that writer_entries can return a reference even when it finds nothing.
const std::vector<TLM_WRITER_ENTRY> no_entries;

// Reports the attributes that differ from `before`.
void report_changes(ATTR_VALUES& values, ATTR_VALUES& before) { values.trace_modifications(before); }

} // namespace

// ------------------------------------------------------- initialisation

bool TLM_RUNTIME_MODEL::initialise(bool compute)
{
    // A successful initialisation is not repeated. After a failure the flag stays false, so the
    // next call goes through the steps again.
    if (initialised)
        return true;
    // The working table is refilled from the loaded one and pointed at this model's names and
    // objects. Operands are resolved in this copy, while loaded stays available for the attribute
    // lookups of the writer index.
    expressions = loaded;
    expressions.set_names(&names);
    expressions.set_objects(&objects);
    for (TLM_OCCUR_RULE& r : occur_rules)
        r.bind_transitions();
    // Initial values are computed before the operands are resolved. Without compute they are
    // skipped, and the same flag is passed on to the resolution.
    bool ok = compute ? initialise_attributes(initial_values, expressions) : true;
    if (ok)
        expressions.resolve_operands(compute);
    if (ok && writer_index_wanted)
        ok = build_writer_index();
    initialised = ok;
    return ok;
}

// Gives each attribute not yet initialised its starting value: the result of its initial
// expression, or an all-zero constant when it has none. Failures do not stop the loop; they are
// collected into one text, an "attribute of object" line apiece, and reported together at the end.
bool TLM_RUNTIME_MODEL::initialise_attributes(ATTR_VALUES& values, EVAL_EXPR_TAB& table)
{
    // The given table is in force only during the loop. The previous one is put back before either
    // return, so an early exit added in between would have to restore it too.
    EVAL_EXPR_TAB* previous = values.set_expressions(&table);
    uint32_t failed = 0;
    std::string text;
    auto add_failed = [&](const TLM_OBJECT& o, const TLM_ATTRIBUTE& a) {
        ++failed;
        text += '\t';
        text += names.text(a.name);
        text += ' ';
        text += l0_display_text(msg::TLM0_DE);
        text += ' ';
        text += names.text(o.name);
        text += '\n';
    };
    for (TLM_OBJECT& o : objects)
        for (TLM_ATTRIBUTE& a : o.attributes) {
            if (a.initial != 0 && a.init_state == INIT_NOT_DONE) {
                // Marked before the evaluation, so that anything the evaluation reaches sees this
                // attribute as in progress rather than not started.
                a.init_state = INIT_RUNNING;
                TLM_VALUE v;
                if (values.evaluate_checked(a.initial, v) && v.kind != OPERAND_UNSET) {
                    values.set_value(a, v);
                } else {
                    a.init_state = INIT_FAILED;
                    add_failed(o, a);
                }
            } else if (a.init_state == INIT_FAILED) {
                // An attribute that had already failed when the loop reached it, for instance in
                // an earlier call, is counted again; otherwise a second call would find nothing to
                // do and succeed.
                add_failed(o, a);
            } else if (a.initial == 0 && a.init_state == INIT_NOT_DONE) {
                TLM_VALUE zero;
                zero.kind = OPERAND_CONSTANT;
                values.set_value(a, zero);
            }
        }
    values.set_expressions(previous);
    if (failed == 0)
        return true;
    // A true result from l0_report means stop. When it gives false, initialisation counts as
    // successful despite the failed attributes.
    return !l0_report(msg::TLM_attr_init_error, static_cast<int>(failed), text.c_str());
}

// --------------------------------------------------------- writer index

const std::vector<TLM_WRITER_ENTRY>& TLM_RUNTIME_MODEL::writer_entries(const TLM_ATTRIBUTE* attribute,
                                                                       uint32_t stage) const
{
    // The index is keyed by attribute address and stages count from 1. An attribute without
    // writers or a stage out of range gives the empty list.
    auto it = writer_index.find(attribute);
    if (it == writer_index.end() || stage < 1 || stage > it->second.size())
        return no_entries;
    return it->second[stage - 1];
}

// Records the rule as a writer, at this stage, of the attributes its list assigns. The caller
// passes a rule's then list and else list one after the other, which the merging of entries below
// relies on.
void TLM_RUNTIME_MODEL::collect_stage_dependencies(TLM_INTER_RULE& rule, uint32_t stage_count, uint32_t stage,
                                                   const TLM_AFFECTATION_LIST& list, bool else_list)
{
    TLM_RUN_STAGE& run = run_stages[stage - 1];
    for (uint32_t n : list) {
        // Affectation numbers count from 1. Numbers outside the table and affectations other than
        // assignments are not indexed.
        if (n < 1 || n > affectations.size() || affectations[n - 1].kind != AFFECTATION_ASSIGNMENT)
            continue;
        const TLM_AFFECTATION& a = affectations[n - 1];
        // The pointer serves as index key and is kept in the watched list, so the attributes must
        // not move in memory once the index is built.
        TLM_ATTRIBUTE* target = loaded.attribute(a.object, a.attribute);
        if (target == nullptr)
            continue;
        TLM_WRITER_LISTS& lists = writer_index[target];
        // The first writer found for an attribute creates one slot per stage, so that later stages
        // can be addressed directly.
        if (lists.empty())
            lists.resize(stage_count);
        std::vector<TLM_WRITER_ENTRY>& entries = lists[stage - 1];
        // One rule has one entry per attribute and stage. If its then list assigns the attribute
        // by affectation 5 and its else list by 9, the entry holds both numbers. Within one list,
        // a later assignment to the same attribute replaces the earlier number.
        if (!entries.empty() && entries.back().rule == &rule) {
            (else_list ? entries.back().else_affectation : entries.back().then_affectation) = n;
            continue;
        }
        TLM_WRITER_ENTRY e;
        e.rule = &rule;
        (else_list ? e.else_affectation : e.then_affectation) = n;
        entries.push_back(e);
        // An attribute with several writers is watched once, in the order in which targets are
        // first met.
        if (std::find(run.watched.begin(), run.watched.end(), target) == run.watched.end())
            run.watched.push_back(target);
    }
}

// Indexes the rules stage by stage. The order matters, because the writers of an attribute are
// applied in index order and a later assignment overrides an earlier one.
bool TLM_RUNTIME_MODEL::build_writer_index()
{
    const uint32_t count = static_cast<uint32_t>(run_stages.size());
    for (uint32_t k = 1; k <= count; ++k) {
        TLM_RUN_STAGE& run = run_stages[k - 1];
        // The first rule without a name goes ahead of the others: rules A, unnamed, B are indexed
        // as unnamed, A, B, so A and B can override what it assigns.
        TLM_INTER_RULE* first_unnamed = nullptr;
        for (TLM_INTER_RULE* r : run.rules)
            if (r->name == 0) {
                first_unnamed = r;
                break;
            }
        auto index = [&](TLM_INTER_RULE* r) {
            collect_stage_dependencies(*r, count, k, r->then_list, false);
            collect_stage_dependencies(*r, count, k, r->else_list, true);
        };
        if (first_unnamed != nullptr)
            index(first_unnamed);
        for (TLM_INTER_RULE* r : run.rules)
            if (r != first_unnamed)
                index(r);
    }
    return true;
}

// ------------------------------------------------------ stabilisation

bool TLM_RUNTIME_MODEL::stabilise(ATTR_VALUES& values)
{
    values.reset_reinitialised(initial_values);
    // The values before the first turn, copied only when a stage has rules.
    std::optional<ATTR_VALUES> previous;
    for (TLM_RUN_STAGE& stage : run_stages) {
        if (stage.rules.empty())
            continue;
        // One copy serves all the stages, since a stage updates it before each further turn.
        if (!previous)
            previous.emplace(values);
        // The stage number selects the writer lists, so it must equal the stage's position in
        // run_stages, counted from 1.
        if (!stabilise_stage(stage, affectations, values, *previous, rule_turn_limit, stage.number))
            return false;
    }
    return true;
}

// Repeats turns over the rules of one stage until a turn leaves the values equal to those before
// it. Without watched attributes, rules run in order with their whole lists; with them, each
// attribute is rebuilt from its writers. Returns false when an assignment fails or when the report
// of an unstable stage asks to stop.
bool TLM_RUNTIME_MODEL::stabilise_stage(TLM_RUN_STAGE& stage, TLM_AFFECTATION_TAB& table, ATTR_VALUES& values,
                                        ATTR_VALUES& previous, uint32_t limit, uint32_t stage_number)
{
    ATTR_VALUES entry;
    if (!stage.watched.empty())
        entry = values;
    const char* name = stage.names.empty() ? "" : names.text(stage.names[0]);
    uint32_t turns = 0;
    for (;;) {
        // Tested before every turn, not just the first. When it no longer holds, the stage ends
        // successfully with the values reached.
        if (stage.condition != 0 && !condition_true(values, stage.condition))
            return true;
        if (stage.watched.empty()) {
            for (TLM_INTER_RULE* r : stage.rules) {
                // Evaluated when the rule's place comes, so it sees what earlier rules assigned in
                // the same turn.
                const TLM_AFFECTATION_LIST& list =
                    condition_true(values, r->condition) ? r->then_list : r->else_list;
                if (!list.empty() && !TLM_AFFECTATION_TAB::apply_list(list, table, values))
                    return false;
            }
        } else {
            for (TLM_ATTRIBUTE* a : stage.watched) {
                // Restarting from the value at stage entry keeps assignments from accumulating
                // over turns. With an entry value of 10, x := x + 5 gives 15 in turn 1 and 15
                // again in turn 2, which is then stable; without the restart it would go on to 20.
                values.copy_value(*a, entry);
                for (const TLM_WRITER_ENTRY& e : writer_entries(a, stage_number)) {
                    const uint32_t n =
                        condition_true(values, e.rule->condition) ? e.then_affectation : e.else_affectation;
                    if (n != 0 && !table.apply(n, values))
                        return false;
                }
            }
        }
        ++turns;
        // Stability is tested before the limit: with a limit of 3, a third turn that changes
        // nothing still succeeds. A limit of 0 allows one turn.
        if (values.same_own_part(previous))
            return true;
        if (turns >= limit || limit == 0) {
            // A lowered severity must not make the loop endless: the stage stops.
            return !l0_report(msg::TLM_stage_not_stable, name, static_cast<int>(limit));
        }
        // The stage's own limit is a normal end without a report, and 0 means none. Here previous
        // still holds the values from before the last turn, so the next stage compares its first
        // turn with those.
        if (stage.turn_limit != 0 && turns == stage.turn_limit)
            return true;
        previous = values;
    }
}

// ------------------------------------------------ stepwise stabilisation

int TLM_RUNTIME_MODEL::stabilise_traced(ATTR_VALUES& values, TLM_STEP_RECORD& step, uint32_t options,
                                        TLM_USED_RULES* used)
{
    // The step record says where to resume. Stage 0 or a number out of range starts a new run,
    // which keeps only the stepping mode. Returns 1 when all stages are done, 0 on failure and -1
    // on a pause, after which the caller passes the same record again.
    uint32_t from = step.stage;
    if (step.stage == 0 || step.stage > run_stages.size()) {
        const int32_t mode = step.mode;
        step = TLM_STEP_RECORD();
        step.mode = mode;
        values.reset_reinitialised(initial_values);
        step_previous_values = values;
        from = 1;
    }
    bool first_visited = true;
    for (uint32_t k = from; k <= run_stages.size(); ++k) {
        TLM_RUN_STAGE& stage = run_stages[k - 1];
        if (stage.rules.empty())
            continue;
        // Clearing begun makes fire_rules take new entry values for this stage.
        if (step.stage != k) {
            step.stage = k;
            step.begun = 0;
        }
        // Pauses between stages. After stage 2 ends, the record already names stage 3 when -1 is
        // returned; the next call begins at 3 with first_visited true and so passes this test.
        if (step.mode == STEP_EACH_STAGE && !first_visited && !step.begun)
            return -1;
        first_visited = false;
        const int r = fire_rules(stage, affectations, values, step_previous_values, rule_turn_limit, step,
                                 options, used);
        if (r <= 0)
            return r;
    }
    // Stage 0 makes the next call start a new run.
    step.stage = 0;
    step.begun = 0;
    return 1;
}

// The resumable counterpart of stabilise_stage. Turn, attribute, position and rule live in the
// step record, and the comparison values belong to the caller, so a call can return in mid-turn
// and the next one can carry on from there. Returns as stabilise_traced does.
int TLM_RUNTIME_MODEL::fire_rules(TLM_RUN_STAGE& stage, TLM_AFFECTATION_TAB& table, ATTR_VALUES& values,
                                  ATTR_VALUES& previous, uint32_t limit, TLM_STEP_RECORD& step,
                                  uint32_t options, TLM_USED_RULES* used)
{
    const char* name = stage.names.empty() ? "" : names.text(stage.names[0]);
    // Relies on the numeric order of the mode constants.
    const bool pausing = step.mode >= STEP_EACH_RULE && step.mode <= STEP_EACH_STAGE;
    // Ends the stage: the report needs the turn count, so it comes before the record is cleared.
    auto done = [&]() {
        if (options & FIRING_REPORT_STAGES) {
            l0_report_plain(msg::TLM_stage_stable, name, static_cast<int>(step.turn));
            report_changes(values, step_entry_values);
        }
        step.begun = 0;
        step.turn = 0;
        step.attribute_position = step.position = step.rule = 0;
        step.pending = 0;
        return 1;
    };
    if (!step.begun) {
        step.begun = 1;
        step.turn = 0;
        step.attribute_position = step.position = step.rule = 0;
        step.pending = 0;
        // The entry values are needed to restart watched attributes, and also as the base of the
        // stage report.
        if ((options & FIRING_REPORT_STAGES) || !stage.watched.empty())
            step_entry_values = values;
    }
    // Fires one rule at position i of the current pass; returns -1 to pause,
    // 0 on failure, 1 to go on.
    auto fire = [&](TLM_INTER_RULE& r, uint32_t i, bool holds, const TLM_AFFECTATION_LIST* list,
                    uint32_t single) -> int {
        if (step.position == i && step.rule == r.number && !step.pending)
            return 1; // handled before the pause
        // Rule 7 at position 3 takes up to three calls in this mode: the first records it as
        // pending and pauses, the second fires it and pauses again if values changed, and the
        // third finds it handled and goes on to position 4.
        if (step.mode == STEP_EACH_RULE && !(step.position == i && step.rule == r.number && step.pending)) {
            step.rule = r.number;
            step.position = i;
            step.pending = 1;
            return -1;
        }
        step.rule = r.number;
        step.position = i;
        step.pending = 0;
        // Stages without watched attributes pass a whole list, the others a single affectation
        // number, where 0 means nothing to do.
        const bool empty = list != nullptr ? list->empty() : single == 0;
        if (empty)
            return 1;
        const bool report_changed = (options & FIRING_REPORT_RULES) && (options & FIRING_REPORT_CHANGES);
        std::optional<ATTR_VALUES> before;
        if (report_changed)
            before.emplace(values);
        const bool ok = list != nullptr ? TLM_AFFECTATION_TAB::apply_list(*list, table, values)
                                        : table.apply(single, values);
        if (!ok)
            return 0;
        // The sign tells the branch: rule 7 is recorded as 7 for its then list and as -7 for its
        // else list.
        const int32_t entry = holds ? static_cast<int32_t>(r.number) : -static_cast<int32_t>(r.number);
        if (used != nullptr && used->entries.size() < used->capacity)
            used->entries.push_back(entry);
        if (options & FIRING_REPORT_RULES) {
            l0_report_plain(msg::TLM_used_rule, names.text(r.name), names.text(r.object),
                            holds ? "THEN" : "ELSE");
            if (report_changed)
                report_changes(values, *before);
        }
        // A rule that changed nothing does not cause a pause here.
        if (values.take_modified()) {
            step.fired = 1;
            if (pausing)
                return -1;
        }
        return 1;
    };

    for (;;) {
        // All three at zero means a new turn. On resuming in mid-turn the stage condition is not
        // tested again and no second stage marker is recorded.
        const bool turn_start = step.position == 0 && step.attribute_position == 0 && step.rule == 0;
        if (turn_start) {
            if (stage.condition != 0 && !condition_true(values, stage.condition))
                return done();
            // A marker opens each turn in the record, with the stage number above the low 24 bits:
            // stage 2 gives 33554432.
            if (used != nullptr)
                used->entries.push_back(static_cast<int32_t>(stage.number << 24));
        }
        if (stage.watched.empty()) {
            const uint32_t n = static_cast<uint32_t>(stage.rules.size());
            // Resumes at the recorded position itself, not after it; fire decides whether that
            // rule is still pending or already handled.
            for (uint32_t i = step.position == 0 ? 1 : step.position; i <= n; ++i) {
                TLM_INTER_RULE& r = *stage.rules[i - 1];
                const bool holds = condition_true(values, r.condition);
                const int f = fire(r, i, holds, holds ? &r.then_list : &r.else_list, 0);
                if (f <= 0)
                    return f;
            }
        } else {
            // The memo keeps a rule's outcome for the whole turn, pauses included: 0 not
            // evaluated, 1 holds, -1 does not. A rule writing two attributes thus takes the same
            // branch for both, even if its first assignment alters its condition.
            if (step.attribute_position == 0)
                for (TLM_INTER_RULE* r : stage.rules)
                    r->memo = 0;
            const uint32_t na = static_cast<uint32_t>(stage.watched.size());
            for (uint32_t ia = step.attribute_position == 0 ? 1 : step.attribute_position; ia <= na; ++ia) {
                TLM_ATTRIBUTE* a = stage.watched[ia - 1];
                // Only on moving to another attribute is the entry value restored. On resuming
                // within the same one, what its earlier writers assigned must be kept.
                if (step.attribute_position != ia) {
                    step.attribute_position = ia;
                    step.position = 0;
                    step.rule = 0;
                    values.copy_value(*a, step_entry_values);
                }
                const std::vector<TLM_WRITER_ENTRY>& entries = writer_entries(a, stage.number);
                for (uint32_t i = step.position == 0 ? 1 : step.position; i <= entries.size(); ++i) {
                    const TLM_WRITER_ENTRY& e = entries[i - 1];
                    TLM_INTER_RULE& r = *e.rule;
                    if (r.memo == 0)
                        r.memo = condition_true(values, r.condition) ? 1 : -1;
                    const bool holds = r.memo > 0;
                    const int f = fire(r, i, holds, nullptr, holds ? e.then_affectation : e.else_affectation);
                    if (f <= 0)
                        return f;
                }
                step.position = 0;
                step.rule = 0;
            }
        }
        // End of the turn.
        step.attribute_position = step.position = step.rule = 0;
        step.pending = 0;
        ++step.turn;
        if (values.same_own_part(previous))
            return done();
        if (step.turn >= limit || limit == 0) {
            // With begun cleared and the positions at zero, a further call would start this stage
            // afresh with new entry values.
            if (l0_report(msg::TLM_stage_not_stable, name, static_cast<int>(limit))) {
                step.begun = 0;
                return 0;
            }
            return done();
        }
        if (stage.turn_limit != 0 && step.turn == stage.turn_limit)
            return done();
        previous = values;
    }
}

// Gives the number of the first rule matching both the object and the rule name, or 0 when there
// is none.
uint32_t TLM_RUNTIME_MODEL::find_occurrence_rule(uint32_t object, uint32_t rule) const
{
    for (const TLM_OCCUR_RULE& r : occur_rules)
        if (r.object == object && r.name == rule)
            return r.number;
    return 0;
}

// A stage can carry several names, and any of them matches. The result is the position in stages
// counted from 1, so a match in the first stage gives 1 and 0 means not found.
uint32_t TLM_RUNTIME_MODEL::find_stage_by_name(uint32_t name) const
{
    for (size_t k = 0; k < stages.size(); ++k)
        for (uint32_t n : stages[k].names)
            if (n == name)
                return static_cast<uint32_t>(k + 1);
    return 0;
}
