// Transitions fired per second by the interactive sequence on a study of many
// components: each component fails and is repaired (exponential laws), and an
// interaction rule per component keeps a count of the failed ones up to date.
// Every firing computes the due transitions, clones the state, applies the
// transition and stabilises the stage, as a FIRE_TRANSITION request does.
#include <benchmark/benchmark.h>

#include <string>

#include "level0/engine/tlm_compiled.h"
#include "level0/sim/tlm_sequence.h"
#include "support/text/tlm_symbol.h"

namespace {

TLM_OPERAND attr(uint32_t o, uint32_t a) { return TLM_OPERAND::make(OPERAND_ATTRIBUTE, o, a); }
// Refers to another expression by the number x.add gave it, so nested conditions are built from
// the inside out.
TLM_OPERAND expr(uint32_t n) { return TLM_OPERAND::make(OPERAND_EXPRESSION, n); }
TLM_OPERAND real(double r) { return TLM_OPERAND::constant(TLM_VALUE::of_real(r)); }
TLM_OPERAND integer(int32_t i) { return TLM_OPERAND::constant(TLM_VALUE::of_integer(i)); }
TLM_OPERAND boolean(bool b) { return TLM_OPERAND::constant(TLM_VALUE::of_boolean(b)); }
TLM_EXPR ins(uint16_t op, TLM_OPERAND a) { return TLM_EXPR(op, &a); }
TLM_EXPR ins(uint16_t op, TLM_OPERAND a, TLM_OPERAND b) { return TLM_EXPR(op, &a, &b); }

// Object 1 "system" with the count of failed components; objects 2..n+1
// the components, each with "up" and "counted".
struct Study {
    SYMBOL_TAB names;
    // Takes the address of names, which must stay declared above it: members are constructed in
    // declaration order and destroyed in reverse.
    TLM_COMPILED_TABLES t{&names};
    TLM_RUNTIME_MODEL model;

    // Fills the compiled tables by hand, then hands them to the model. Entries refer to one
    // another by number, counted from 1, so the order of the push_back calls decides what each
    // number means.
    explicit Study(uint32_t components)
    {
        auto s = [&](const std::string& text) { return names.intern(text.c_str()); };
        TLM_EXPR_TAB& x = t.instructions;
        t.fill(s("TOUT"), s("SANS_NOM"));
        // These five constant expressions are added once, and their numbers are shared by every
        // component.
        const uint32_t yes = x.add(ins(OPC_BOOLEAN_ACCESS, boolean(true)));
        const uint32_t no = x.add(ins(OPC_BOOLEAN_ACCESS, boolean(false)));
        const uint32_t zero = x.add(ins(OPC_INTEGER_ACCESS, integer(0)));
        const uint32_t rate = x.add(ins(OPC_REAL_ACCESS, real(0.001)));
        const uint32_t repair = x.add(ins(OPC_REAL_ACCESS, real(0.1)));

        TLM_COMPILED_OBJECT system;
        system.name = s("system");
        TLM_COMPILED_ATTRIBUTE failed;
        failed.name = s("failed"), failed.domain = DOMAIN_INTEGER, failed.kind = ATTRIBUTE_VARIABLE,
        failed.variable = 1;
        // An initial value is the number of an expression, not the value itself.
        failed.initial = zero;
        system.attributes.push_back(failed);
        t.objects.push_back(system);
        const uint32_t more = x.add(ins(OPC_INTEGER_PLUS, attr(1, 1), integer(1)));
        const uint32_t less = x.add(ins(OPC_INTEGER_MINUS, attr(1, 1), integer(1)));
        // Taken before the push, so 1 + size is the number the new entry will have: with 4 entries
        // present it gets 5.
        const uint32_t add_failed = 1 + static_cast<uint32_t>(t.affectations.size());
        t.affectations.push_back({AFFECTATION_ASSIGNMENT, {0, 0, 0}, 1, 1, more});
        const uint32_t remove_failed = 1 + static_cast<uint32_t>(t.affectations.size());
        t.affectations.push_back({AFFECTATION_ASSIGNMENT, {0, 0, 0}, 1, 1, less});

        TLM_COMPILED_STAGE stage;
        stage.names = {s("count")};
        for (uint32_t k = 1; k <= components; ++k) {
            // The system is object 1, so component k = 1 is object 2; attr(o, ...) relies on the
            // objects being pushed in this same order.
            const uint32_t o = k + 1;
            TLM_COMPILED_OBJECT c;
            std::string name = "c";
            name += std::to_string(k);
            c.name = s(name);
            TLM_COMPILED_ATTRIBUTE up;
            up.name = s("up"), up.domain = DOMAIN_BOOLEAN, up.kind = ATTRIBUTE_VARIABLE, up.variable = 1,
            up.initial = yes;
            // Keeps the domain, kind and variable setting of up; the position in c.attributes
            // makes up attribute 1 and counted attribute 2.
            TLM_COMPILED_ATTRIBUTE counted = up;
            counted.name = s("counted"), counted.initial = no;
            c.attributes = {up, counted};
            t.objects.push_back(c);

            const uint32_t is_up = x.add(ins(OPC_BOOLEAN_ACCESS, attr(o, 1)));
            const uint32_t is_down = x.add(ins(OPC_BOOLEAN_NOT, attr(o, 1)));
            // Here the size is read after the push, which gives the same numbering from 1 as
            // add_failed.
            auto assign = [&](uint32_t a, uint32_t e) {
                t.affectations.push_back({AFFECTATION_ASSIGNMENT, {0, 0, 0}, o, a, e});
                return static_cast<uint32_t>(t.affectations.size());
            };
            const uint32_t go_down = assign(1, no), go_up = assign(1, yes);
            const uint32_t mark = assign(2, yes), unmark = assign(2, no);

            // Count a failed component once, and uncount it once repaired.
            const uint32_t not_counted = x.add(ins(OPC_BOOLEAN_NOT, attr(o, 2)));
            // With up false and counted false this holds: the count goes from 0 to 1 and counted
            // becomes true, which ends the condition. After the repair, back holds instead: the
            // count returns to 0 and counted to false.
            const uint32_t newly = x.add(ins(OPC_BOOLEAN_AND, expr(is_down), expr(not_counted)));
            const uint32_t back = x.add(ins(OPC_BOOLEAN_AND, expr(is_up), attr(o, 2)));
            TLM_COMPILED_INTER_RULE count_rule;
            count_rule.name = s("count"), count_rule.object = c.name, count_rule.group_set = 1;
            // Both assignments belong together: without mark the condition would stay true after
            // the count was raised.
            count_rule.condition = newly, count_rule.then_list = {add_failed, mark};
            t.inter_rules.push_back(count_rule);
            stage.rules.push_back(static_cast<uint32_t>(t.inter_rules.size()));
            // The copy keeps the object and group set; only the name, condition and assignments
            // differ.
            TLM_COMPILED_INTER_RULE uncount_rule = count_rule;
            uncount_rule.name = s("uncount"), uncount_rule.condition = back;
            uncount_rule.then_list = {remove_failed, unmark};
            t.inter_rules.push_back(uncount_rule);
            stage.rules.push_back(static_cast<uint32_t>(t.inter_rules.size()));

            TLM_COMPILED_OCCUR_RULE fail;
            fail.name = s("fail"), fail.object = c.name, fail.group_set = 1, fail.condition = is_up,
            fail.law = 2;
            TLM_COMPILED_TRANSITION fails;
            fails.name = s("fails"), fails.kind = TRANSITION_FAILURE, fails.parameters = {rate},
            fails.affectations = {go_down};
            fail.transitions.push_back(fails);
            t.occur_rules.push_back(fail);
            // Copied once fails is in the list, so that transitions[0] exists to be rewritten; the
            // object, group set and law carry over.
            TLM_COMPILED_OCCUR_RULE mend = fail;
            mend.name = s("repair"), mend.condition = is_down;
            mend.transitions[0].name = s("repaired"), mend.transitions[0].kind = TRANSITION_REPAIR;
            mend.transitions[0].parameters = {repair}, mend.transitions[0].affectations = {go_up};
            t.occur_rules.push_back(mend);
        }
        // Pushed after the loop, when its list holds the count and uncount rules of all the
        // components.
        t.stages.push_back(stage);
        model.load_from_tables(t);
        model.select_groups({}, true);
        model.layout_values();
        model.initialise(true);
    }
};

void fire_transitions(benchmark::State& state)
{
    Study study(static_cast<uint32_t>(state.range(0)));
    // Works on the address of study.model, so study must outlive it.
    TLM_SEQUENCE_INT sequence(&study.model);
    if (!sequence.start()) {
        state.SkipWithError("the study does not start");
        return;
    }
    // k is not reset by a rewind, so a new pass does not have to repeat the choices of the one
    // before.
    uint64_t fired = 0, k = 0;
    for (auto _ : state) {
        // Read again at each turn, since firing and rewinding change the current state.
        TLM_STATE* s = sequence.current_state;
        // The empty test also protects the modulo below from a zero divisor. The bound on steps
        // limits how many states pile up; a rewinding turn fires nothing and is not counted in
        // fired.
        if (s->due.empty() || sequence.steps.size() > 200) {
            sequence.backtrack_all();
            continue;
        }
        // A repeatable spread over the due list without a random generator: with 10 entries, k =
        // 0, 1, 2, 3 picks positions 0, 9, 8, 7.
        const uint32_t rule = s->due[(k++ * 7919) % s->due.size()];
        // Each occurrence rule here holds a single transition, hence 1; fire() runs only if the
        // selection succeeded.
        if (!s->select_transition(rule, 1) || !sequence.fire()) {
            state.SkipWithError("a firing failed");
            return;
        }
        ++fired;
    }
    // The rate is computed from fired rather than from the iterations, which include the rewinds.
    state.counters["transitions/s"] =
        benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kIsRate);
}

} // namespace

// Ten components give 11 objects, 20 interaction rules and 20 occurrence rules.
BENCHMARK(fire_transitions)->Arg(10)->Arg(100)->Arg(500);
