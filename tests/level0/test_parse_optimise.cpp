// The attribute optimiser of the parse context: stages cut into sub-stages in
// dependency order, cycles in sub-stages of their own, rules without
// condition split and merged back, the dependencies through equation
// systems, applying twice and undoing; an optimised study compiled settles
// to the same stable states as the original, and written by stage reads
// back as a study that writes again to the same text.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_model.h"
#include "level0/parse/parse_param.h"
#include "support/messages/message_catalogue.h"
#include "tests/level0/l0_text_study.h"

namespace {

class Optimiser : public l0test::TextStudyTest {
public:
    // Read and verified.
    bool verified(PARSE_PARAM& context, const std::string& text) { return read(context, text, true); }
    static std::string written(PARSE_PARAM& context)
    {
        return TextStudyTest::written(context, LANGUAGE_ENGLISH);
    }
    bool compile(PARSE_PARAM& context, const std::string& rules)
    {
        const uint32_t errors = l0_error_count();
        return compile_tlm0_model(context, rules.c_str()) && l0_error_count() == errors;
    }
    // The text read, verified, optimised when a plan is asked for (the
    // stage plan goes there) and compiled into `rules`; true when done.
    bool compile_text(const std::string& text, const std::string& rules, std::string* plan = nullptr);
};

std::string text(const PARSE_PARAM& c, uint32_t symbol) { return c.symbols.text(symbol); }

// "first name number: rule names" for every stage, separated by " | ".
std::string stage_plan(const PARSE_PARAM& c)
{
    std::string plan;
    for (uint32_t s = 1; s <= c.stages.nb(); ++s) {
        const PARSE_STAGE& stage = c.stages.item(s);
        plan += (s > 1 ? " | " : "") + text(c, stage.names.nb() != 0 ? stage.names.item(1) : 0) + " " +
                std::to_string(stage.number) + ":";
        for (uint32_t i = 1; i <= stage.inter_rules.nb(); ++i)
            plan += " " + text(c, c.interaction_rules.item(stage.inter_rules.item(i)).name);
    }
    return plan;
}

// "name[stage numbers] then-attributes / else-attributes" for every rule.
std::string rule_plan(const PARSE_PARAM& c)
{
    std::string plan;
    auto actions = [&](const DYNTAB<PARSE_CONSEQUENT>& list) {
        std::string names;
        for (uint32_t i = 1; i <= list.nb(); ++i)
            names += " " + (list.item(i).attribute != 0 ? text(c, list.item(i).attribute)
                                                        : "solve " + text(c, list.item(i).object));
        return names;
    };
    for (uint32_t r = 1; r <= c.interaction_rules.nb(); ++r) {
        const PARSE_INTER_RULE& rule = c.interaction_rules.item(r);
        plan += (r > 1 ? " | " : "") + text(c, rule.name) + "[";
        for (uint32_t i = 1; i <= rule.stages.nb(); ++i)
            plan += (i > 1 ? " " : "") + std::to_string(rule.stages.item(i));
        plan += "]" + actions(rule.then_actions);
        if (rule.else_actions.nb() != 0)
            plan += " /" + actions(rule.else_actions);
    }
    return plan;
}

// Every field of the rules and stages, to tell an exact restoration.
std::string every_field(const PARSE_PARAM& c)
{
    std::ostringstream out;
    auto list = [&](const PARSE_LIST& l) {
        out << "{";
        for (uint32_t i = 1; i <= l.nb(); ++i)
            out << " " << l.item(i);
        out << " }";
    };
    auto actions = [&](const DYNTAB<PARSE_CONSEQUENT>& l) {
        for (uint32_t i = 1; i <= l.nb(); ++i) {
            const PARSE_CONSEQUENT& a = l.item(i);
            out << " (" << a.line << " " << a.object << " " << a.attribute << " " << a.value << " "
                << a.affectation << ")";
        }
        out << ";";
    };
    for (uint32_t s = 1; s <= c.stages.nb(); ++s) {
        const PARSE_STAGE& stage = c.stages.item(s);
        list(stage.names);
        out << " " << stage.line << " " << stage.condition << " " << stage.number << " " << stage.label;
        list(stage.inter_rules);
        out << "\n";
    }
    for (uint32_t r = 1; r <= c.interaction_rules.nb(); ++r) {
        const PARSE_INTER_RULE& rule = c.interaction_rules.item(r);
        out << rule.name << " " << rule.object << " " << rule.label << " " << rule.line << " "
            << rule.group_set << " " << rule.condition;
        list(rule.stages);
        actions(rule.then_actions);
        actions(rule.else_actions);
        out << "\n";
    }
    return out.str();
}

} // namespace

TEST(OptAttrTab, AnActionJoinsAListUnlessItIsItsLast)
{
    OPT_ATTR_TAB table;
    table.add(3, 7);
    table.add(3, 8);
    DYNTAB<uint64_t> reads, writes, none;
    reads.add(OPT_ATTR_TAB::key(3, 7));
    reads.add(OPT_ATTR_TAB::key(3, 7));
    reads.add(OPT_ATTR_TAB::key(9, 9)); // not in the table: passed over
    writes.add(OPT_ATTR_TAB::key(3, 8));
    table.link_action(5, reads, writes);
    table.link_action(6, reads, none);
    table.link_action(5, reads, writes);
    const OPT_ATTR* a = table.find(3, 7);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->readers.nb(), 3u);
    EXPECT_EQ(a->readers.item(1), 5u);
    EXPECT_EQ(a->readers.item(2), 6u);
    EXPECT_EQ(a->readers.item(3), 5u);
    EXPECT_EQ(a->writers.nb(), 0u);
    ASSERT_EQ(table.find(3, 8)->writers.nb(), 1u); // 5, 5: one entry
    EXPECT_EQ(table.find(3, 8)->readers.nb(), 0u);
    EXPECT_EQ(table.find(9, 9), nullptr);
}

TEST_F(Optimiser, IndependentRulesKeepOneSubStageWithTheStageItself)
{
    PARSE_PARAM c(0);
    ASSERT_TRUE(verified(c, R"(STEPS_ORDER
  E 4 ;
OBJECT o ;
  ATTRIBUTE
    a DOMAIN BOOLEAN = TRUE ;
    x DOMAIN INTEGER = 0 ;
    y DOMAIN INTEGER = 0 ;
  INTERACTION
    rx STEP E IF a OF o THEN x(o) <-- 1 ;
    ry STEP E IF a OF o THEN y(o) <-- 2 ;
)")) << messages.str();
    const uint32_t stage_line = c.stages.item(1).line;
    EXPECT_TRUE(c.optimise_attributes(true));
    EXPECT_EQ(stage_plan(c), "E 1: rx ry");
    EXPECT_EQ(rule_plan(c), "rx[1] x | ry[1] y");
    EXPECT_EQ(c.stages.item(1).line, stage_line);
    // The saved tables hold what there was.
    ASSERT_EQ(c.saved_interaction_rules.nb(), 2u);
    ASSERT_EQ(c.saved_stages.nb(), 1u);
    EXPECT_EQ(c.saved_stages.item(1).number, 4);
}

TEST_F(Optimiser, CyclesGetSubStagesOfTheirOwnRunUntilStable)
{
    PARSE_PARAM c(0);
    ASSERT_TRUE(verified(c, R"(STEPS_ORDER
  E ;
  F ;
OBJECT o ;
  ATTRIBUTE
    x DOMAIN INTEGER = 0 ;
    w DOMAIN INTEGER = 0 ;
    z DOMAIN BOOLEAN = FALSE ;
    p DOMAIN BOOLEAN = FALSE ;
    q DOMAIN BOOLEAN = FALSE ;
  INTERACTION
    rz STEP E IF x OF o = 3 THEN z(o) <-- TRUE ;
    count STEP E IF x OF o < 3 THEN x(o) <-- x OF o + 1 ;
    rw STEP E IF TRUE THEN w(o) <-- 7 ;
    ping STEP F IF NOT q OF o THEN p(o) <-- TRUE ;
    pong STEP F IF p OF o THEN q(o) <-- TRUE ;
)")) << messages.str();
    c.optimise_attributes(true);
    // count reads what it writes; rz reads x after it; ping and pong depend
    // on each other and share one sub-stage, the first of F.
    EXPECT_EQ(stage_plan(c), "E 1: rw | E_0 0: count | E_1 1: rz | F 0: ping pong");
    EXPECT_EQ(rule_plan(c), "rz[3] z | count[2] x | rw[1] w | ping[4] p | pong[4] q");
    // A sub-stage is a copy of its stage under a name of its own.
    EXPECT_EQ(c.stages.item(2).line, c.saved_stages.item(1).line);
    EXPECT_NE(c.symbols.find("E_1"), 0u);
}

TEST_F(Optimiser, RulesWithoutConditionAreSplitAndMergedBack)
{
    PARSE_PARAM c(0);
    ASSERT_TRUE(verified(c, R"(STEPS_ORDER
  E ;
  F ;
GROUP_NAMES
  g ;
OBJECT o ;
  ATTRIBUTE
    p DOMAIN INTEGER = 0 ;
    q DOMAIN INTEGER = 0 ;
    r DOMAIN INTEGER = 0 ;
    c DOMAIN INTEGER = 0 ;
    d DOMAIN INTEGER = 0 ;
    a DOMAIN INTEGER = 0 ;
    b DOMAIN INTEGER = 0 ;
    e DOMAIN INTEGER = 0 ;
    f DOMAIN INTEGER = 0 ;
    h DOMAIN INTEGER = 0 ;
  INTERACTION
    set STEP E THEN p(o) <-- 1, q(o) <-- c OF o + 1, r(o) <-- d OF o + 1 ;
    rc STEP E IF p OF o = 1 THEN c(o) <-- 2 ;
    rd STEP E IF q OF o > 0 THEN d(o) <-- 1 ;
    u1 STEP F THEN a(o) <-- 1, b(o) <-- 2 ;
    u2 STEP F THEN h(o) <-- 3 ;
    u3 STEP F GROUP g THEN e(o) <-- 4 ;
    u4 STEP F THEN f(o) <-- 5 ;
)")) << messages.str();
    c.optimise_attributes(true);
    // In E each action of "set" comes after the rule that computes what it
    // reads: three rules, named as the rule, then with _2 and _3.  In F the
    // actions that share a group set and follow each other make one rule.
    EXPECT_EQ(stage_plan(c), "E 1: set rc set_2 rd set_3 | F 1: u1 u3 u4");
    EXPECT_EQ(rule_plan(c), "rc[1] c | rd[1] d | set[1] p | set_2[1] q | set_3[1] r | u1[2] a b h | "
                            "u3[2] e | u4[2] f");
    // A split rule has the object and group set of its rule, and nothing else.
    const PARSE_INTER_RULE& set_2 = c.interaction_rules.item(4);
    const PARSE_INTER_RULE& set = c.saved_interaction_rules.item(1);
    EXPECT_EQ(set_2.object, set.object);
    EXPECT_EQ(set_2.group_set, set.group_set);
    EXPECT_EQ(set_2.line, 0u);
    EXPECT_EQ(set_2.label, 0u);
    EXPECT_EQ(set_2.condition, 0u);
    EXPECT_EQ(set_2.else_actions.nb(), 0u);
    EXPECT_EQ(set_2.then_actions.item(1).affectation, set.then_actions.item(2).affectation);
    EXPECT_NE(c.interaction_rules.item(7).group_set, c.interaction_rules.item(6).group_set);
}

TEST_F(Optimiser, EquationSystemsOrderTheirWritersAndReaders)
{
    PARSE_PARAM c(0);
    ASSERT_TRUE(verified(c, R"(STEPS_ORDER
  E ;
SYSTEM_NAMES
  balance ;
OBJECT o ;
  ATTRIBUTE
    demand DOMAIN BOOLEAN = TRUE ;
    flow DOMAIN REAL = 0.0 ;
    gain DOMAIN REAL = 2.0 ;
    head DOMAIN REAL = 0.0 ;
    shown DOMAIN BOOLEAN = FALSE ;
  INTERACTION
    use_head STEP E IF head OF o > 0.0 THEN shown(o) <-- TRUE ;
    solve STEP E THEN SOLVE_SYSTEM(balance) ;
    set_gain STEP E IF demand OF o THEN gain(o) <-- 4.0 ;
    set_flow STEP E IF demand OF o THEN flow(o) <-- 2.0 ;
  EQUATION
    level EQUATION_SYSTEM balance IF demand OF o FORMULA gain OF o * ?head(o) = flow OF o + 1.0 ;
)")) << messages.str();
    c.optimise_attributes(true);
    // The system reads flow in its right-hand side and gain in a
    // coefficient, and writes head, its unknown.
    EXPECT_EQ(stage_plan(c), "E 1: set_gain set_flow solve use_head");
    EXPECT_EQ(rule_plan(c),
              "use_head[1] shown | set_gain[1] gain | set_flow[1] flow | solve[1] solve balance");
}

TEST_F(Optimiser, ARuleOfTwoStagesIsPlacedInBoth)
{
    PARSE_PARAM c(0);
    ASSERT_TRUE(verified(c, R"(STEPS_ORDER
  E ;
  F ;
OBJECT o ;
  ATTRIBUTE
    x DOMAIN INTEGER = 0 ;
    y DOMAIN INTEGER = 0 ;
    z DOMAIN INTEGER = 0 ;
  INTERACTION
    both STEP E F IF TRUE THEN x(o) <-- 1 ;
    two STEP E F THEN y(o) <-- 1, z(o) <-- y OF o ;
)")) << messages.str();
    c.optimise_attributes(true);
    // One copy of the rule with a condition serves both sub-stages; the
    // other is split once per stage, its second action merged back each time.
    EXPECT_EQ(stage_plan(c), "E 1: both two | F 1: both two");
    EXPECT_EQ(rule_plan(c), "both[1 2] x | two[1] y z | two[2] y z");
}

TEST_F(Optimiser, ApplyingTwiceChangesNothingAndUndoingRestoresExactly)
{
    PARSE_PARAM c(0);
    ASSERT_TRUE(verified(c, R"(STEPS_ORDER
  E 2 CONDITION TRUE ;
  F ;
OBJECT o ;
  ATTRIBUTE
    p DOMAIN INTEGER = 0 ;
    q DOMAIN INTEGER = 0 ;
    k DOMAIN INTEGER = 0 ;
  INTERACTION
    set STEP E F THEN q(o) <-- p OF o + 1, p(o) <-- 1 ;
    grow STEP E IF k OF o < q OF o THEN k(o) <-- k OF o + 1 ELSE p(o) <-- 2 ;
)")) << messages.str();
    const std::string before = every_field(c);
    c.optimise_attributes(true);
    const std::string optimised = every_field(c);
    ASSERT_NE(optimised, before);
    const uint32_t symbols = c.symbols.nb_symbols();

    EXPECT_TRUE(c.optimise_attributes(true));
    EXPECT_EQ(every_field(c), optimised);
    EXPECT_EQ(c.symbols.nb_symbols(), symbols);

    EXPECT_TRUE(c.optimise_attributes(false));
    EXPECT_EQ(every_field(c), before);
    EXPECT_EQ(c.saved_interaction_rules.nb(), 0u);
    EXPECT_EQ(c.saved_stages.nb(), 0u);
    // The names that the optimisation made stay in the symbol table.
    EXPECT_EQ(c.symbols.nb_symbols(), symbols);
    EXPECT_TRUE(c.optimise_attributes(false)); // nothing left to undo
    EXPECT_EQ(every_field(c), before);

    c.optimise_attributes(true);
    EXPECT_EQ(every_field(c), optimised);
}

TEST_F(Optimiser, AModelWithoutInteractionRulesIsOptimisedAgain)
{
    PARSE_PARAM c(0);
    ASSERT_TRUE(verified(c, R"(STEPS_ORDER
  E 3 ;
  F ;
OBJECT o ;
  ATTRIBUTE x DOMAIN INTEGER = 0 ;
)")) << messages.str();
    c.optimise_attributes(true);
    EXPECT_EQ(stage_plan(c), "E 1: | F 1:");
    EXPECT_EQ(c.saved_interaction_rules.nb(), 0u);
    ASSERT_EQ(c.saved_stages.nb(), 2u);
    EXPECT_EQ(c.saved_stages.item(1).number, 3);
    // No saved rule marks the context as optimised: the second application
    // starts again from the stages that the first one made.
    c.optimise_attributes(true);
    EXPECT_EQ(stage_plan(c), "E 1: | F 1:");
    EXPECT_EQ(c.saved_stages.item(1).number, 1);
    c.optimise_attributes(false);
    EXPECT_EQ(stage_plan(c), "E 1: | F 1:");
}

namespace {

// Stages that settle to one fixpoint whatever the order of their rules:
// c1, c2, c3 a chain written backwards, k driven to c1 by two rules on a
// cycle, "r1" without condition whose actions read at different levels;
// "report" reads the total computed in "compute".  a, b and n are inputs
// changed by transitions only.
const char* const settling_text = R"(STEPS_ORDER
  compute ;
  report ;
OBJECT o ;
  ATTRIBUTE
    a DOMAIN BOOLEAN = FALSE ;
    b DOMAIN BOOLEAN = FALSE ;
    n DOMAIN INTEGER = 0 ;
    c1 DOMAIN INTEGER = 0 ;
    c2 DOMAIN INTEGER = 0 ;
    c3 DOMAIN INTEGER = 0 ;
    k DOMAIN INTEGER = 0 ;
    both DOMAIN BOOLEAN = FALSE ;
    total DOMAIN INTEGER = 0 ;
    big DOMAIN BOOLEAN = FALSE ;
  OCCURRENCE
    ta MAY_OCCUR TRANSITION fa DIST EXP(1.0) INDUCING a(o) <-- NOT a OF o ;
    tb MAY_OCCUR TRANSITION fb DIST EXP(1.0) INDUCING b(o) <-- NOT b OF o ;
    tn MAY_OCCUR TRANSITION fn DIST EXP(1.0) INDUCING n(o) <-- n OF o + 1 ;
  INTERACTION
    flag STEP report IF total OF o > 9 THEN big(o) <-- TRUE ELSE big(o) <-- FALSE ;
    r3 STEP compute IF c2 OF o > 1 THEN c3(o) <-- c2 OF o * 2 ELSE c3(o) <-- 0 ;
    r2 STEP compute IF a OF o THEN c2(o) <-- c1 OF o + 1 ELSE c2(o) <-- c1 OF o ;
    r1 STEP compute THEN c1(o) <-- n OF o + 1, both(o) <-- a OF o AND b OF o, total(o) <-- c3 OF o + k OF o ;
    grow STEP compute IF k OF o < c1 OF o THEN k(o) <-- k OF o + 1 ;
    shrink STEP compute IF k OF o > c1 OF o THEN k(o) <-- k OF o - 1 ;
)";

// A compiled study loaded as a runtime model of every group.
struct Settled {
    TLM_RUNTIME_MODEL model;
    bool ok = false;

    explicit Settled(const std::string& rules)
    {
        ok = tlm_load_rules_file(model, rules.c_str()) && model.select_groups({}, true);
        if (ok) {
            model.layout_values();
            ok = model.initialise(true);
        }
    }
    TLM_ATTRIBUTE* attribute(const char* name)
    {
        TLM_OBJECT* o = model.find_object("o");
        const uint32_t n = o != nullptr ? o->attributes.find(model.names.find(name)) : 0;
        return n != 0 ? &o->attributes[n - 1] : nullptr;
    }
    // The values stabilised from the initial ones with the inputs set; empty
    // when the stabilisation failed.
    std::string settle(bool a, bool b, int32_t n)
    {
        ATTR_VALUES values(model.initial_values);
        values.set_value(*attribute("a"), TLM_VALUE::of_boolean(a));
        values.set_value(*attribute("b"), TLM_VALUE::of_boolean(b));
        values.set_value(*attribute("n"), TLM_VALUE::of_integer(n));
        if (!model.stabilise(values))
            return "";
        std::ostringstream out;
        model.print_values(out, values, true);
        return out.str();
    }
};

// The two compiled studies settle to the same values for every input of the
// settling study.
void expect_same_states(const std::string& expected_rules, const std::string& rules)
{
    Settled before(expected_rules), after(rules);
    ASSERT_TRUE(before.ok && after.ok);
    for (int32_t n : {0, 1, 4})
        for (bool a : {false, true})
            for (bool b : {false, true}) {
                const std::string expected = before.settle(a, b, n);
                ASSERT_FALSE(expected.empty());
                EXPECT_EQ(after.settle(a, b, n), expected) << "n " << n << " a " << a << " b " << b;
            }
    // n 4, a: c1 5, c2 6, c3 12, k 5, total 17.
    EXPECT_NE(after.settle(true, false, 4).find("\ttotal=17;\n\tbig=VRAI;\n"), std::string::npos)
        << after.settle(true, false, 4);
}

// The optimised rules and stages of `verified` carried into `parsed`, which
// read the same text without verification.  The writer prints parse-time
// expressions, and verification put compiled instructions in their place:
// each expression slot of the verified rules and stages goes back to the
// node that the same slot holds in the parsed context.
void carry_optimisation(const PARSE_PARAM& verified, PARSE_PARAM& parsed)
{
    std::map<uint32_t, uint32_t> node_of;
    auto pair = [&](uint32_t compiled, uint32_t node) {
        if (compiled != 0)
            node_of[compiled] = node;
    };
    auto pair_actions = [&](const DYNTAB<PARSE_CONSEQUENT>& compiled, const DYNTAB<PARSE_CONSEQUENT>& nodes) {
        for (uint32_t i = 1; i <= compiled.nb(); ++i)
            if (compiled.item(i).attribute != 0)
                pair(compiled.item(i).value, nodes.item(i).value);
    };
    ASSERT_EQ(verified.saved_interaction_rules.nb(), parsed.interaction_rules.nb());
    for (uint32_t r = 1; r <= parsed.interaction_rules.nb(); ++r) {
        const PARSE_INTER_RULE& compiled = verified.saved_interaction_rules.item(r);
        const PARSE_INTER_RULE& nodes = parsed.interaction_rules.item(r);
        pair(compiled.condition, nodes.condition);
        pair_actions(compiled.then_actions, nodes.then_actions);
        pair_actions(compiled.else_actions, nodes.else_actions);
    }
    ASSERT_EQ(verified.saved_stages.nb(), parsed.stages.nb());
    for (uint32_t s = 1; s <= parsed.stages.nb(); ++s)
        pair(verified.saved_stages.item(s).condition, parsed.stages.item(s).condition);

    auto node = [&](uint32_t compiled) { return compiled != 0 ? node_of.at(compiled) : 0; };
    auto symbol = [&](uint32_t s) {
        return s != 0 ? parsed.symbols.intern(std::string(verified.symbols.text(s)).c_str()) : 0;
    };
    auto carry_actions = [&](DYNTAB<PARSE_CONSEQUENT>& actions) {
        for (uint32_t i = 1; i <= actions.nb(); ++i) {
            PARSE_CONSEQUENT& a = actions.item(i);
            a.object = symbol(a.object);
            if (a.attribute != 0)
                a.value = node(a.value);
            a.attribute = symbol(a.attribute);
        }
    };
    parsed.saved_interaction_rules = parsed.interaction_rules;
    parsed.saved_stages = parsed.stages;
    parsed.interaction_rules = verified.interaction_rules;
    parsed.stages = verified.stages;
    for (uint32_t r = 1; r <= parsed.interaction_rules.nb(); ++r) {
        PARSE_INTER_RULE& rule = parsed.interaction_rules.item(r);
        rule.name = symbol(rule.name);
        rule.object = symbol(rule.object);
        rule.condition = node(rule.condition);
        carry_actions(rule.then_actions);
        carry_actions(rule.else_actions);
    }
    for (uint32_t s = 1; s <= parsed.stages.nb(); ++s) {
        PARSE_STAGE& stage = parsed.stages.item(s);
        for (uint32_t i = 1; i <= stage.names.nb(); ++i)
            stage.names.item(i) = symbol(stage.names.item(i));
        stage.condition = node(stage.condition);
    }
}

} // namespace

bool Optimiser::compile_text(const std::string& text, const std::string& rules, std::string* plan)
{
    PARSE_PARAM c(0);
    if (!verified(c, text))
        return false;
    if (plan != nullptr) {
        c.optimise_attributes(true);
        *plan = stage_plan(c);
    }
    return compile(c, rules);
}

TEST_F(Optimiser, AnOptimisedStudySettlesToTheSameStates)
{
    const std::string original = dir.file("original.rir");
    const std::string optimised = dir.file("optimised.rir");
    std::string plan;
    ASSERT_TRUE(compile_text(settling_text, original)) << messages.str();
    ASSERT_TRUE(compile_text(settling_text, optimised, &plan)) << messages.str();
    EXPECT_EQ(plan, "compute 1: r1 r2 r3 | compute_0 0: grow shrink | compute_1 1: r1_3 | report 1: flag");
    expect_same_states(original, optimised);
}

TEST_F(Optimiser, WrittenByStageAnOptimisedStudyReadsBackAndWritesAgainTheSame)
{
    PARSE_PARAM checked(0), parsed(0);
    ASSERT_TRUE(verified(checked, settling_text)) << messages.str();
    ASSERT_TRUE(read(parsed, settling_text)) << messages.str();
    checked.optimise_attributes(true);
    carry_optimisation(checked, parsed);

    const std::string first = written(parsed);
    // Rules by stage, after the objects, under the names of the sub-stages.
    EXPECT_NE(first.find("STEPS_ORDER\n\tcompute 1;\n\tcompute_0;\n\tcompute_1 1;\n\treport 1;\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("INTERACTION\n\tr1\n\tSTEP compute\n\tTHEN c1(o)<--"), std::string::npos) << first;
    EXPECT_NE(first.find("\tr1_3\n\tSTEP compute_1\n"), std::string::npos) << first;
    EXPECT_GT(first.find("INTERACTION"), first.find("OCCURRENCE")) << first;

    PARSE_PARAM second_context(0);
    ASSERT_TRUE(read(second_context, first)) << first << messages.str();
    const std::string second = written(second_context);
    EXPECT_NE(second, first);
    PARSE_PARAM third_context(0);
    ASSERT_TRUE(read(third_context, second)) << second << messages.str();
    EXPECT_EQ(written(third_context), second);

    // The text written by stage is the optimised study: it settles as the
    // original does.
    const std::string original = dir.file("original.rir");
    const std::string rewritten = dir.file("rewritten.rir");
    ASSERT_TRUE(compile_text(settling_text, original)) << messages.str();
    ASSERT_TRUE(compile_text(first, rewritten)) << first << messages.str();
    expect_same_states(original, rewritten);
}
