// The runtime model: selection of a sub-model by groups, equation systems and
// their solution, and affectation lists over a set of values.
#include <gtest/gtest.h>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_model.h"
#include "support/messages/message_names.h"
#include "tests/level0/l0_fixture.h"

using namespace l0test;

namespace {

// Groups: 1 SANS_NOM, 2 TOUT, 3 G; sets: 1 = {1, 2}, 2 = {2, 3}.
// Occurrence rules: law 1 in set 1, law 2 in set 2, law 3 in set 2.
// Interaction rules: i1 in set 1, i2 in set 2; one stage holding both.
struct Groups {
    SYMBOL_TAB names;
    TLM_COMPILED_TABLES t{&names};
    TLM_RUNTIME_MODEL model;

    // Builds the tables by hand and loads them. A non-zero extra_law adds a fourth occurrence rule
    // in set 1, for a law outside 1 to 3.
    explicit Groups(uint32_t extra_law = 0)
    {
        t.fill(names.intern("TOUT"), names.intern("SANS_NOM"));
        t.groups.push_back({{}, names.intern("G"), 0});
        std::vector<uint32_t> set;
        // This call and the next collect the set {2, 3}; the set {1, 2} already exists, so the new
        // one must get index 2.
        t.add_group_to_set(names.find("TOUT"), set);
        t.add_group_to_set(names.find("G"), set);
        EXPECT_EQ(t.group_set_index(set), 2u);
        auto occur = [&](uint32_t law, uint32_t group_set) {
            TLM_COMPILED_OCCUR_RULE r;
            r.law = law;
            r.group_set = group_set;
            t.occur_rules.push_back(r);
        };
        occur(1, 1);
        occur(2, 2);
        occur(3, 2);
        if (extra_law)
            occur(extra_law, 1);
        for (uint32_t set_number : {1u, 2u}) {
            TLM_COMPILED_INTER_RULE r;
            r.group_set = set_number;
            t.inter_rules.push_back(r);
        }
        TLM_COMPILED_STAGE stage;
        stage.names = {names.intern("E")};
        // Rule numbers start at 1, so these are i1 and i2.
        stage.rules = {1, 2};
        t.stages.push_back(stage);
        EXPECT_TRUE(model.load_from_tables(t)) << model.load_failure();
    }
};

} // namespace

TEST(Selection, ByGroups)
{
    // TOUT belongs to both sets and selects as much as the empty list. SANS_NOM is only in set 1
    // and G only in set 2. Laws 1, 2 and 3 have the mask bits 1, 2 and 4, so G, with laws 2 and 3,
    // gives 6. Naming a group twice changes nothing.
    struct Case {
        std::vector<std::string> groups;
        size_t occur_rules;
        uint32_t mask;
        size_t stage_rules;
    } cases[] = {
        {{}, 3, 7, 2}, {{"TOUT"}, 3, 7, 2}, {{"SANS_NOM"}, 1, 1, 1}, {{"G"}, 2, 6, 1}, {{"G", "G"}, 2, 6, 1},
    };
    for (const Case& c : cases) {
        Groups g;
        // A value other than the default, to show that select_groups resets the limit.
        g.model.rule_turn_limit = 5;
        ASSERT_TRUE(g.model.select_groups(c.groups, true));
        EXPECT_EQ(g.model.selected_occur_rules.size(), c.occur_rules);
        EXPECT_EQ(g.model.law_mask, c.mask);
        ASSERT_EQ(g.model.run_stages.size(), 1u);
        EXPECT_EQ(g.model.run_stages[0].rules.size(), c.stage_rules);
        EXPECT_EQ(g.model.run_stages[0].number, 1u);
        EXPECT_EQ(g.model.rule_turn_limit, TLM_DEFAULT_RULE_TURNS);
    }
    Groups g;
    const uint32_t errors = l0_error_count();
    // One unknown name makes the whole selection fail, even beside a known one, and raises a
    // single error.
    EXPECT_FALSE(g.model.select_groups({"G", "nope"}, true));
    EXPECT_STREQ(l0_last_key(), msg::TLM_unknown_group);
    EXPECT_EQ(l0_error_count(), errors + 1);

    // Without the flag only the law mask is computed.
    ASSERT_TRUE(g.model.select_groups({}, false));
    EXPECT_EQ(g.model.law_mask, 7u);
    EXPECT_TRUE(g.model.selected_occur_rules.empty());
    EXPECT_TRUE(g.model.run_stages.empty());

    Groups other_law(6);
    ASSERT_TRUE(other_law.model.select_groups({"SANS_NOM"}, true));
    // Law 1 gives bit 1. Law 6 gives bit 8 and not 1 << 5, so the bit does not follow the law
    // number beyond the first three.
    EXPECT_EQ(other_law.model.law_mask, 1u | 8u);
    EXPECT_EQ(other_law.model.groups_of({"G", "nope"}), (std::vector<uint8_t>{0, 1}));
    EXPECT_NE(other_law.model.find_group(other_law.names.find("G")), nullptr);
}

namespace {

// Object o with real variables x, y and the values over it.
struct Systems {
    std::vector<TLM_OBJECT> objects{1};
    SYMBOL_TAB names;
    // The table receives the addresses of objects and names, so both are declared before it: they
    // are built first and destroyed last.
    EVAL_EXPR_TAB table{&objects, &names};
    TLM_EQUATION_TABLES eq;
    TLM_AFFECTATION_TAB affectations;
    ATTR_VALUES values;

    Systems()
    {
        objects[0].name = names.intern("o");
        for (const char* n : {"x", "y"}) {
            TLM_ATTRIBUTE a;
            a.name = names.intern(n);
            a.domain = DOMAIN_REAL;
            a.variable = 1;
            objects[0].attributes.push_back(a);
        }
    }
    // Adds a constant expression and returns its number, which equations and affectations use to
    // refer to it.
    uint32_t constant(double r) { return table.add(ins(OPC_REAL_ACCESS, real(r))); }
    // An equation sum(c_i * unknown_i) = rhs, optionally under a condition.
    uint32_t equation(const char* name, std::vector<std::pair<double, uint32_t>> terms, double rhs,
                      uint32_t condition = 0)
    {
        // Each term pairs a coefficient with an attribute number of object 1, and a condition of 0
        // means none. The returned number is the table size after the insertion, so numbering
        // starts at 1.
        TLM_EQUATION e;
        e.name = names.intern(name);
        e.object = objects[0].name;
        e.right = constant(rhs);
        e.condition = condition;
        for (auto [c, attribute] : terms)
            e.terms.push_back({1, attribute, constant(c)});
        eq.equations.push_back(e);
        return static_cast<uint32_t>(eq.equations.size());
    }
    uint32_t system(const char* name, std::vector<uint32_t> equations)
    {
        eq.systems.push_back({equations, names.intern(name), 0});
        return static_cast<uint32_t>(eq.systems.size());
    }
    // To be called once the equations and systems are complete and before any value is read, since
    // layout works from these tables. Both unknowns start at -1, which no expected solution
    // contains, so an unwanted store shows up.
    void ready()
    {
        values.layout(&table, &eq);
        for (TLM_ATTRIBUTE& a : objects[0].attributes)
            values.set_value(a, TLM_VALUE::of_real(-1.0));
    }
    // Reads through the place of the attribute, so ready() must have run.
    double x() { return values.get_real(objects[0].attributes[0].place); }
    double y() { return values.get_real(objects[0].attributes[1].place); }
};

} // namespace

TEST(EquationSystem, SolvesAndReportsItsFaults)
{
    Systems s;
    const uint32_t e1 = s.equation("e1", {{1, 1}, {2, 2}}, 3);  // x + 2y = 3
    const uint32_t e2 = s.equation("e2", {{2, 1}, {4, 2}}, 6);  // dependent on e1
    const uint32_t e3 = s.equation("e3", {{1, 1}, {-1, 2}}, 0); // x - y = 0
    const uint32_t never = s.table.add(ins(OPC_BOOLEAN_ACCESS, boolean(false)));
    const uint32_t e4 = s.equation("e4", {{1, 1}}, 7, never); // condition false
    const uint32_t e5 = s.equation("e5", {{0, 1}}, 5);        // 0 x = 5
    const uint32_t e6 = s.equation("e6", {{0, 1}}, 0);        // 0 x = 0
    // The condition of e4 is false, so two equations remain for two unknowns: x + 2y = 3 and x = y
    // give x = y = 1.
    const uint32_t good = s.system("good", {e1, e3, e4});
    // Square, but e2 is twice e1, so the fault appears only while solving.
    const uint32_t singular = s.system("singular", {e1, e2});
    // One equation for the two unknowns x and y.
    const uint32_t wide = s.system("wide", {e1});
    // e4 is dropped by its condition and e6 says 0 = 0, so nothing is left to solve and that
    // counts as success.
    const uint32_t empty = s.system("empty", {e4, e6});
    // With a zero coefficient no unknown remains, and 0 = 5 cannot hold.
    const uint32_t uncoherent = s.system("uncoherent", {e5});
    s.ready();

    struct Case {
        uint32_t system;
        bool ok;
        const char* key;
    } cases[] = {
        {singular, false, msg::TLM_system_error},
        {wide, false, msg::TLM_not_square_matrix},
        {empty, true, ""},
        {uncoherent, false, msg::TLM_uncoherent_equation},
    };
    for (const Case& c : cases) {
        const uint32_t errors = l0_error_count();
        EXPECT_EQ(s.values.solve_system(c.system), c.ok) << c.system;
        EXPECT_EQ(l0_error_count(), errors + (c.ok ? 0 : 1)) << c.system;
        if (!c.ok) {
            EXPECT_STREQ(l0_last_key(), c.key);
        }
        // The exact comparison is meant: x must still be the starting value, whether the system
        // failed or had nothing to solve.
        EXPECT_EQ(s.x(), -1.0); // nothing stored
    }
    EXPECT_TRUE(s.values.solve_system(good));
    EXPECT_NEAR(s.x(), 1.0, 1e-12);
    EXPECT_NEAR(s.y(), 1.0, 1e-12);
    // There are only five systems, so the number 99 is refused.
    EXPECT_FALSE(s.values.solve_system(99));
}

TEST(Affectations, ListsApplyInOrderAndToTheEnd)
{
    Systems s;
    // x + y = 1 alone is not square, so solving this system fails.
    const uint32_t bad = s.system("bad", {s.equation("e", {{1, 1}, {1, 2}}, 1)});
    s.affectations.push_back({AFFECTATION_ASSIGNMENT, {}, 1, 1, s.constant(1.0)});
    s.affectations.push_back(
        {AFFECTATION_ASSIGNMENT, {}, 1, 2, s.table.add(ins(OPC_REAL_PLUS, attr(1, 1), real(1.0)))});
    // For this kind the last field is the number of a system, not of an expression.
    s.affectations.push_back({AFFECTATION_SOLVE_SYSTEM, {}, 0, 0, bad});
    s.affectations.push_back({9, {}, 1, 1, s.constant(5.0)});
    s.ready();

    EXPECT_TRUE(TLM_AFFECTATION_TAB::apply_list({}, s.affectations, s.values));
    EXPECT_TRUE(TLM_AFFECTATION_TAB::apply_list({1, 2}, s.affectations, s.values));
    EXPECT_EQ(s.x(), 1.0);
    EXPECT_EQ(s.y(), 2.0); // sees x stored by the first
    // Clears the 2 stored before, so that finding 2 again proves that affectation 2 has run.
    s.values.set_real(s.objects[0].attributes[1].place, 0.0);
    // One failing affectation makes the result false but does not stop the list.
    EXPECT_FALSE(TLM_AFFECTATION_TAB::apply_list({3, 2}, s.affectations, s.values));
    EXPECT_EQ(s.y(), 2.0); // applied after the failed resolution
    EXPECT_FALSE(TLM_AFFECTATION_TAB::apply_list({4}, s.affectations, s.values)); // unknown kind
    // The unknown kind stored nothing, otherwise x would be 5.
    EXPECT_EQ(s.x(), 1.0);
    EXPECT_TRUE(affectation_list_contains({3, 2}, 2));
    EXPECT_FALSE(affectation_list_contains({3, 2}, 1));

    // A copy taken now equals the current values, so the comparison finds no modified attribute.
    ATTR_VALUES before(s.values);
    s.values.trace_modifications(before);
    EXPECT_STREQ(l0_last_key(), msg::TLM_no_modified_attr);
    TLM_AFFECTATION_TAB::apply_list({1}, s.affectations, before);
    // Now x is 4 here and 1 in the copy, so a change is reported.
    s.values.set_real(s.objects[0].attributes[0].place, 4.0);
    s.values.trace_modifications(before);
    EXPECT_STREQ(l0_last_key(), msg::TLM_free_info);
}
