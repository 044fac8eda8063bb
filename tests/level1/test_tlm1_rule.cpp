// Rules: the parts set once, generated names, merges, copies and the rule
// tables, group selection, XML and level-1 text.
#include "level1/kb/tlm1_rule.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/kb/fiab_data.h"
#include "tests/level1/rule_test_fixture.h"

namespace {

using kbtest::KbItems;

// Shared base of the rule tests. The name counter belongs to the class and not to a rule, so it is
// reset on both sides of a test: before, so that numbering starts at 1, and after, so that nothing
// carries over to later tests. TearDown() undoes SetUp() in reverse order.
class Rules : public KbItems {
protected:
    void SetUp() override
    {
        KbItems::SetUp();
        TLM1_RULE::reset_unique_names();
    }
    void TearDown() override
    {
        TLM1_RULE::reset_unique_names();
        KbItems::TearDown();
    }

    // Builds a transition at a fixed position. A law of 0 means that none is set; otherwise the
    // law code also picks the parameter expression, so law 1 takes expr(1), which the XML shows as
    // 1001.
    TLM1_TRANSITION transition(const char* name, TRANSITION_KIND kind, uint32_t law = 0)
    {
        TLM1_TRANSITION t({sym("f.tk"), 9}, sym(name), kind);
        if (law != 0)
            t.set_law(law, expr(static_cast<int32_t>(law)), names);
        return t;
    }

    // A part given once is silent; given again it is reported (the message in
    // the current language), counted once, and the second value is kept.
    template <class SET, class GET> void expect_set_once(SET set, GET get, const char* message)
    {
        // Pending messages must be empty at the start, or an earlier report could be taken for one
        // made here.
        EXPECT_EQ(take_messages(), "");
        set(expr(1));
        EXPECT_EQ(take_messages(), "") << message;
        EXPECT_EQ(new_errors(), 0u) << message;
        set(expr(2));
        const std::string messages = take_messages();
        EXPECT_NE(messages.find(message), std::string::npos) << messages;
        EXPECT_EQ(new_errors(), 1u) << message;
        // The getter is a callable and not a value, so it reads the rule after the second call and
        // sees the replacement.
        EXPECT_EQ(get(), expr(2)) << message;
    }
};

TEST_F(Rules, ConstructedEmpty)
{
    TLM1_INTER_RULE rule({sym("f.tk"), 12}, sym("R"));
    EXPECT_EQ(rule.file, sym("f.tk"));
    EXPECT_EQ(rule.line, 12u);
    EXPECT_EQ(rule.name(), sym("R"));
    EXPECT_EQ(rule.groups().nb_cur(), 0u);
    EXPECT_EQ(rule.groups().size_of_block(), 4u);
    EXPECT_EQ(rule.condition(), 0u);
    // One comparison covers several fields by adding them up: they are expected to be 0, and one
    // nonzero field would show in the sum.
    EXPECT_EQ(rule.error_count + rule.owner + rule.origin + rule.label, 0u);
    EXPECT_EQ(rule.then_part() + rule.else_part() + rule.given() + rule.stages().nb(), 0u);
    TLM1_OCCUR_RULE occur({}, sym("O"));
    EXPECT_EQ(occur.transitions().nb_cur(), 0u);
    EXPECT_EQ(occur.transitions().size_of_block(), 10u);
    // A plain group-and-condition head names nothing.
    EXPECT_EQ(TLM1_GROUP_COND().name(), 0u);
    // Read through a reference to its base, the rule must still give its own name, where a plain
    // head gives 0.
    const TLM1_GROUP_COND& head = rule;
    EXPECT_EQ(head.name(), sym("R"));
}

TEST_F(Rules, PartsGivenTwiceAreReportedAndReplaced)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool fr = language == LANGUAGE_FRENCH;
        // A new rule for each language, so the four duplicated parts leave an error count of
        // exactly 4 in both passes.
        TLM1_INTER_RULE r({}, sym("R"));
        expect_set_once([&](uint32_t n) { r.set_given(n, names); }, [&] { return r.given(); },
                        fr ? "Duplication du SOIT dans R." : "GIVEN duplication in R.");
        expect_set_once([&](uint32_t n) { r.set_then(n, names); }, [&] { return r.then_part(); },
                        fr ? "Duplication du ALORS dans R." : "THEN duplication in R.");
        expect_set_once([&](uint32_t n) { r.set_else(n, names); }, [&] { return r.else_part(); },
                        fr ? "Duplication du SINON dans R." : "ELSE duplication in R.");
        expect_set_once([&](uint32_t n) { r.set_condition(n, names); }, [&] { return r.condition(); },
                        fr ? "Duplication de la condition dans R." : "Condition duplication in R.");
        EXPECT_EQ(r.error_count, 4u);
    }
}

// The setters return the number of reports they made, 0 or 1, and not whether a value was stored:
// the second condition returns 1 and is stored all the same.
TEST_F(Rules, ConditionAndGroupsReturnTheReportOnly)
{
    TLM1_OCCUR_RULE r({}, sym("R"));
    EXPECT_EQ(r.set_condition(expr(1), names), 0u);
    EXPECT_EQ(r.set_condition(expr(2), names), 1u);
    EXPECT_EQ(r.set_groups(list({}), names), 0u);
    EXPECT_EQ(r.set_groups(list({"g1"}), names), 0u); // the list was empty
    EXPECT_EQ(r.set_groups(list({"g2", "g3"}), names), 1u);
    EXPECT_NE(take_messages().find("Duplication des groupes dans R."), std::string::npos);
    // The second list takes the place of the first and is not added to it, so g1 is gone.
    EXPECT_EQ(list_text(r.groups()), "g2 g3");
    // One report for the condition and one for the groups. The empty list and the first real one
    // add nothing to the count.
    EXPECT_EQ(r.error_count, 2u);
    // An unnamed rule prints the empty text.
    TLM1_INTER_RULE unnamed;
    unnamed.set_then(expr(1), names);
    unnamed.set_then(expr(2), names);
    EXPECT_NE(take_messages().find("Duplication du ALORS dans ."), std::string::npos);
}

// Stages are gathered one call at a time, so a second stage is normal and only a repeated name is
// reported. Unlike the other parts, the repeated value replaces nothing: the list stays s1, s2 in
// the order first given.
TEST_F(Rules, StageNamedTwiceIsListedOnce)
{
    TLM1_INTER_RULE r({}, sym("R"));
    EXPECT_EQ(r.set_stage(sym("s1"), names), 0u);
    EXPECT_EQ(r.set_stage(sym("s2"), names), 0u);
    EXPECT_EQ(r.set_stage(sym("s1"), names), 1u);
    EXPECT_NE(take_messages().find("Duplication de l'etape dans R."), std::string::npos);
    ASSERT_EQ(r.stages().nb(), 2u);
    EXPECT_EQ(r.stages().item(1), sym("s1"));
    EXPECT_EQ(r.stages().item(2), sym("s2"));
}

// A repeated transition is reported but still appended: T, U, T makes three entries, and a search
// by name returns the first match, the plain T at position 1. The later failure T can be reached
// only by its position.
TEST_F(Rules, TransitionNameUsedTwiceKeepsBoth)
{
    TLM1_OCCUR_RULE r({}, sym("R"));
    EXPECT_EQ(r.add_transition(transition("T", TRANSITION_PLAIN, 1), names), 0u);
    EXPECT_EQ(r.add_transition(transition("U", TRANSITION_PLAIN, 1), names), 0u);
    EXPECT_EQ(r.add_transition(transition("T", TRANSITION_FAILURE, 2), names), 1u);
    EXPECT_NE(take_messages().find("Duplication de la transiton T dans R."), std::string::npos);
    ASSERT_EQ(r.transitions().nb_cur(), 3u);
    EXPECT_EQ(r.find_transition(sym("T")), r.transitions().element(1));
    EXPECT_EQ(r.find_transition(sym("U")), r.transitions().element(2));
    EXPECT_EQ(r.find_transition(sym("V")), nullptr);
    set_language(LANGUAGE_ENGLISH);
    r.add_transition(transition("U", TRANSITION_PLAIN), names);
    EXPECT_NE(take_messages().find("Transition duplication U in R."), std::string::npos);
}

TEST_F(Rules, GeneratedNamesFollowTheCounterAndItsReset)
{
    // Both kinds of rule draw on one counter, so an interaction rule, an unnamed one and an
    // occurrence rule get 1, 2 and 3. The form is the old name, "_xx" and the number; without an
    // old name the underscore is left out too.
    TLM1_INTER_RULE r({}, sym("R"));
    TLM1_INTER_RULE unnamed;
    TLM1_OCCUR_RULE o({}, sym("O"));
    r.make_unique_name(names);
    unnamed.make_unique_name(names);
    o.make_unique_name(names);
    EXPECT_STREQ(text(r.name()), "R_xx1");
    EXPECT_STREQ(text(unnamed.name()), "xx2");
    EXPECT_STREQ(text(o.name()), "O_xx3");
    // Renaming is not idempotent: a second call extends the name already generated, so R_xx1
    // becomes R_xx1_xx4. Code that calls it twice changes the name under which the rule is found.
    r.make_unique_name(names); // from its current name
    EXPECT_STREQ(text(r.name()), "R_xx1_xx4");

    TLM1_RULE::reset_unique_names();
    TLM1_INTER_RULE again({}, sym("R"));
    again.make_unique_name(names);
    EXPECT_STREQ(text(again.name()), "R_xx1");
    EXPECT_EQ(again.name(), names.find("R_xx1")); // the same symbol as before

    // A long name is not cut, so that two long names cannot collide.
    const std::string long_name(600, 'n');
    TLM1_INTER_RULE a({}, sym((long_name + "a").c_str()));
    TLM1_INTER_RULE b({}, sym((long_name + "b").c_str()));
    a.make_unique_name(names);
    b.make_unique_name(names);
    // The rule named again took number 1 after the reset, which leaves 2 and 3 for these two.
    EXPECT_EQ(text(a.name()), long_name + "a_xx2");
    EXPECT_EQ(text(b.name()), long_name + "b_xx3");
}

TEST_F(Rules, InteractionMergeTakesWhatTheOtherDefines)
{
    TLM1_INTER_RULE base({sym("a.tk"), 1}, sym("R"));
    base.set_condition(expr(1), names);
    base.set_groups(list({"g1"}), names);
    base.set_then(expr(2), names);
    base.set_else(expr(3), names);
    base.set_given(expr(4), names);
    base.set_stage(sym("s1"), names);
    base.set_label(sym("old"), names);

    TLM1_INTER_RULE empty({sym("b.tk"), 2}, sym("R"));
    // Merging works on a copy, so base still holds its first values for the second half of the
    // test.
    TLM1_INTER_RULE kept(base);
    // A part that the other rule lacks leaves the existing one in place, which covers the label
    // and the lists as well as the expressions. The position does not follow this rule.
    kept.merge(empty);
    EXPECT_EQ(kept.condition(), expr(1));
    EXPECT_EQ(list_text(kept.groups()), "g1");
    EXPECT_EQ(kept.then_part(), expr(2));
    EXPECT_EQ(kept.else_part(), expr(3));
    EXPECT_EQ(kept.given(), expr(4));
    EXPECT_EQ(kept.stages().nb(), 1u);
    EXPECT_EQ(kept.label, sym("old"));
    EXPECT_EQ(kept.file, sym("b.tk")); // the position is always the other's
    EXPECT_EQ(kept.line, 2u);

    TLM1_INTER_RULE full({sym("c.tk"), 3}, sym("R"));
    full.set_condition(expr(5), names);
    full.set_groups(list({"g2", "g3"}), names);
    full.set_then(expr(6), names);
    full.set_else(expr(7), names);
    full.set_given(expr(8), names);
    full.set_stage(sym("s2"), names);
    full.set_stage(sym("s3"), names);
    full.set_label(sym("new"), names);
    full.origin = sym("T");
    TLM1_INTER_RULE replaced(base);
    // A part that the other rule defines replaces the old one, and lists are replaced whole: the
    // stages become s2 and s3 with s1 gone, so there are two and not three.
    replaced.merge(full);
    EXPECT_EQ(replaced.condition(), expr(5));
    EXPECT_EQ(list_text(replaced.groups()), "g2 g3");
    EXPECT_EQ(replaced.then_part(), expr(6));
    EXPECT_EQ(replaced.else_part(), expr(7));
    EXPECT_EQ(replaced.given(), expr(8));
    ASSERT_EQ(replaced.stages().nb(), 2u);
    EXPECT_EQ(replaced.stages().item(2), sym("s3"));
    EXPECT_EQ(replaced.label, sym("new"));
    EXPECT_EQ(replaced.origin, sym("T"));
    EXPECT_EQ(replaced.line, 3u);
}

// The transitions are taken as one list and not matched by name. An empty list leaves T1 alone,
// while T2 and T3 together push it out.
TEST_F(Rules, OccurrenceMergeReplacesTheTransitionsWhenTheOtherHasSome)
{
    TLM1_OCCUR_RULE base({}, sym("R"));
    base.add_transition(transition("T1", TRANSITION_PLAIN, 2), names);
    TLM1_OCCUR_RULE none({}, sym("R"));
    TLM1_OCCUR_RULE kept(base);
    kept.merge(none);
    ASSERT_EQ(kept.transitions().nb_cur(), 1u);
    EXPECT_EQ(kept.transitions().element(1)->name_id(), sym("T1"));

    TLM1_OCCUR_RULE other({}, sym("R"));
    other.add_transition(transition("T2", TRANSITION_PLAIN, 1), names);
    other.add_transition(transition("T3", TRANSITION_PLAIN, 1), names);
    kept.merge(other);
    ASSERT_EQ(kept.transitions().nb_cur(), 2u);
    EXPECT_EQ(kept.transitions().element(1)->name_id(), sym("T2"));
    EXPECT_EQ(kept.transitions().element(2)->name_id(), sym("T3"));
}

// Each copy is changed after it is made, and so is its source; a list shared between two rules
// would show the change on both sides. The counts differ on purpose: r ends with s1 and s3, copy
// with s1 and s2, and assigned with s1 alone, because it was filled before s3 was added.
TEST_F(Rules, CopiesAndAssignmentsOwnTheirLists)
{
    TLM1_INTER_RULE r({}, sym("R"));
    r.set_groups(list({"g1"}), names);
    r.set_stage(sym("s1"), names);
    TLM1_INTER_RULE copy(r);
    copy.groups().add(sym("g2"));
    copy.set_stage(sym("s2"), names);
    TLM1_INTER_RULE assigned;
    assigned = r;
    r.set_stage(sym("s3"), names);
    EXPECT_EQ(list_text(copy.groups()), "g1 g2");
    EXPECT_EQ(list_text(r.groups()), "g1");
    EXPECT_EQ(copy.stages().nb(), 2u);
    EXPECT_EQ(assigned.stages().nb(), 1u);
    EXPECT_EQ(r.stages().nb(), 2u);

    // A merge takes the other's lists; later changes on either side stay there.
    TLM1_INTER_RULE merged({}, sym("R"));
    // The merge takes g1 and the stages s1 and s3 from r, and heir then copies them. After that
    // each of the three is changed in its own way.
    merged.merge(r);
    TLM1_INTER_RULE heir(merged);
    r.groups().add(sym("g4"));
    merged.set_stage(sym("s4"), names);
    TLM_HNAME_TAB none_selected;
    // With nothing selected, the call returns false and empties the list it was given. Only heir
    // may lose its group; merged, from which it was copied, must still have g1.
    EXPECT_FALSE(select_rule_groups(heir.groups(), none_selected));
    EXPECT_EQ(list_text(r.groups()), "g1 g4");
    EXPECT_EQ(list_text(merged.groups()), "g1");
    EXPECT_EQ(list_text(heir.groups()), "");
    EXPECT_EQ(r.stages().nb(), 2u);
    // The merged rule has s1, s3 and its own s4, while heir was copied before s4 and keeps two.
    EXPECT_EQ(merged.stages().nb(), 3u);
    EXPECT_EQ(heir.stages().nb(), 2u);

    TLM1_OCCUR_RULE o({}, sym("O"));
    o.add_transition(transition("T", TRANSITION_REPAIR), names);
    TLM1_OCCUR_RULE ocopy(o);
    // This goes one level deeper than the lists themselves: the repaired names sit inside a
    // transition, so copying the rule must also copy what each transition holds.
    ocopy.transitions().element(1)->set_repaired(list({"F"}), names);
    ocopy.add_transition(transition("U", TRANSITION_PLAIN), names);
    EXPECT_EQ(o.transitions().nb_cur(), 1u);
    EXPECT_EQ(o.transitions().element(1)->repaired().nb_cur(), 0u);
}

TEST_F(Rules, TablesFindRulesByName)
{
    TLM1_INTER_RULE_TAB inter;
    EXPECT_EQ(inter.nb_buckets(), 37u);
    for (const char* n : {"A", "B", "C"}) {
        TLM1_INTER_RULE r({}, sym(n));
        r.set_stage(sym("s"), names);
        // The table keeps its own copy of the rule, stage included: r is gone at the end of the
        // loop body, and the rules are still read from the table later.
        inter.add(r);
    }
    ASSERT_NE(inter.find(sym("B")), nullptr);
    EXPECT_EQ(inter.find(sym("B"))->name(), sym("B"));
    EXPECT_EQ(inter.find(sym("D")), nullptr);
    TLM1_INTER_RULE_TAB copy(inter);
    copy.find(sym("B"))->set_stage(sym("t"), names);
    EXPECT_EQ(inter.find(sym("B"))->stages().nb(), 1u);
    EXPECT_EQ(copy.find(sym("B"))->stages().nb(), 2u);
    // Release works on an index, so the rule found by name is first turned into its index.
    // Afterwards the other names must still be found, which would fail if removing an entry broke
    // the search for its neighbours.
    inter.release(inter.find_index(inter.find(sym("A"))));
    EXPECT_EQ(inter.find(sym("A")), nullptr);
    EXPECT_NE(inter.find(sym("C")), nullptr);

    TLM1_OCCUR_RULE_TAB occur;
    TLM1_OCCUR_RULE o({}, sym("O"));
    o.add_transition(transition("T", TRANSITION_PLAIN), names);
    occur.add(o);
    ASSERT_NE(occur.find(sym("O")), nullptr);
    EXPECT_EQ(occur.find(sym("O"))->transitions().nb_cur(), 1u);
    EXPECT_EQ(occur.find(sym("A")), nullptr); // a name of the other table
}

TEST_F(Rules, GroupSelection)
{
    TLM_HNAME_TAB with_none;
    // The name 0 in the selection stands for rules without groups. Such a rule passes with it and
    // fails without it, as the first two cases show; for a rule that has groups, the 0 admits
    // nothing.
    with_none.add(0);
    with_none.add(sym("b"));
    TLM_HNAME_TAB bd;
    bd.add(sym("b"));
    bd.add(sym("d"));
    const struct {
        std::initializer_list<const char*> groups;
        const TLM_HNAME_TAB* selected;
        bool kept;
        const char* left;
    } cases[] = {
        {{}, &with_none, true, ""},
        {{}, &bd, false, ""},
        {{"a", "b", "c", "d"}, &bd, true, "d b"}, // the last group fills each hole
        {{"b", "d"}, &bd, true, "b d"},
        {{"a", "c"}, &bd, false, ""},
        {{"a", "b"}, &with_none, true, "b"},
    };
    for (const auto& c : cases) {
        // The selection edits the list in place, so a list is built for each case, and the failure
        // texts rebuild it from the case to show the input and not what is left. In the third case
        // a is dropped and d moves into its place, giving d b c; then c, now last, is dropped,
        // which leaves "d b".
        TLM_NAME_LIST groups = list(c.groups);
        EXPECT_EQ(select_rule_groups(groups, *c.selected), c.kept) << list_text(list(c.groups));
        EXPECT_EQ(list_text(groups), c.left) << list_text(list(c.groups));
    }
}

TEST_F(Rules, InteractionXml)
{
    // Expressions are written as 1000 plus their number, so the values 1001 to 1004 tell which
    // part ended up under which name.
    TLM1_INTER_RULE r({}, sym("R"));
    r.set_label(sym("lab"), names);
    r.set_groups(list({"g1", "g2"}), names);
    r.set_condition(expr(1), names);
    r.set_given(expr(2), names);
    r.set_then(expr(3), names);
    r.set_else(expr(4), names);
    r.set_stage(sym("s1"), names);
    r.set_stage(sym("s2"), names);
    r.set_stage(sym("s3"), names);
    XML_NODE parent("TYPE", nullptr);
    r.write_xml(&parent, names, expressions);
    ASSERT_EQ(parent.nb_children(), 1u);
    const XML_NODE* node = parent.child(1);
    EXPECT_STREQ(node->name(), "INTERACTION");
    // Each stage goes right after NAME: the list comes out reversed.
    EXPECT_EQ(
        children_of(node),
        "NAME=R STAGE=s3 STAGE=s2 STAGE=s1 LABEL=lab GROUP CONDITION=1001 GIVEN=1002 THEN=1003 ELSE=1004");
    // The groups share one GROUP node with a NAME for each, in the order given, unlike the stages,
    // which are separate children of the rule.
    EXPECT_EQ(children_of(node->find_child("GROUP")), "NAME=g1 NAME=g2");

    TLM1_INTER_RULE bare({}, sym("B"));
    bare.write_xml(&parent, names, expressions);
    // A part that was not set leaves no child at all, not an empty one, so a bare rule comes down
    // to its name.
    EXPECT_EQ(children_of(parent.child(2)), "NAME=B");
}

TEST_F(Rules, OccurrenceXml)
{
    TLM1_OCCUR_RULE r({}, sym("R"));
    r.set_condition(expr(1), names);
    r.add_transition(transition("T1", TRANSITION_PLAIN, 1), names);
    r.add_transition(transition("F", TRANSITION_FAILURE, 1), names);
    XML_NODE parent("TYPE", nullptr);
    r.write_xml(&parent, names, expressions);
    const XML_NODE* node = parent.child(1);
    EXPECT_STREQ(node->name(), "OCCURRENCE");
    // Each transition becomes its own ALTERNATIVE after the name and the condition, so T1 is the
    // third child and F the fourth, which is read next.
    EXPECT_EQ(children_of(node), "NAME=R CONDITION=1001 ALTERNATIVE ALTERNATIVE");
    EXPECT_EQ(children_of(node->child(4)), "NAME=F DIST=INS PARAMETER=1001 TYPE=DEFAILLANCE");
}

TEST_F(Rules, InteractionText)
{
    TLM1_INTER_RULE r({}, sym("R"));
    // The label holds the two characters that would break a quoted text: each quote is doubled,
    // and the newline becomes a space so that the label stays on one line.
    r.set_label(sym("a \"b\"\n#include \"c\""), names);
    r.set_groups(list({"g1", "g2"}), names);
    r.set_stage(sym("s1"), names);
    r.set_stage(sym("s2"), names);
    r.set_given(expr(1), names);
    r.set_condition(expr(2), names);
    r.set_then(expr(3), names);
    r.set_else(expr(4), names);
    std::ostringstream fr;
    r.write_text(fr, names, expressions, false);
    EXPECT_EQ(fr.str(),
              "\t  R\n\t\tLIBELLE \"a \"\"b\"\" #include \"\"c\"\"\"\n\t\tGROUPE g1 g2\n\t\tETAPE s1 s2"
              "\n\t\tSOIT 1001\n\t\tSI 1002\n\t\tALORS 1003\n\t\tSINON 1004;\n");

    set_language(LANGUAGE_ENGLISH);
    TLM1_INTER_RULE t({}, sym("T"));
    t.set_then(expr(1), names);
    std::ostringstream en;
    // The last argument decides what happens to a rule without stages: false writes the step
    // default_step, true leaves the step line out. A rule that names its stages, like R above,
    // shows them and no default.
    t.write_text(en, names, expressions, false);
    EXPECT_EQ(en.str(), "\t  T\n\t\tSTEP default_step\n\t\tTHEN 1001;\n");
    std::ostringstream skipped;
    t.write_text(skipped, names, expressions, true);
    EXPECT_EQ(skipped.str(), "\t  T\n\t\tTHEN 1001;\n");

    // Without THEN, a rule is written only with both a condition and an ELSE part.
    TLM1_INTER_RULE e({}, sym("E"));
    e.set_else(expr(1), names);
    std::ostringstream nothing;
    e.write_text(nothing, names, expressions, false);
    // Nothing at all is written, not even the name, so the caller gets no empty rule in its
    // output.
    EXPECT_EQ(nothing.str(), "");
    e.set_condition(expr(2), names);
    std::ostringstream written;
    e.write_text(written, names, expressions, true);
    EXPECT_EQ(written.str(), "\t  E\n\t\tIF 1002\n\t\tELSE 1001;\n");
}

TEST_F(Rules, OccurrenceText)
{
    TLM1_OCCUR_RULE r({}, sym("R"));
    r.set_groups(list({"g"}), names);
    r.set_condition(expr(1), names);
    r.add_transition(transition("T1", TRANSITION_PLAIN), names);
    r.add_transition(transition("F", TRANSITION_FAILURE), names);
    std::ostringstream fr;
    r.write_text(fr, names, expressions);
    // The keyword that opens the transitions comes once, before the first; each further one is
    // introduced by OU_BIEN. The semicolon ends the rule as a whole, after its last transition.
    EXPECT_EQ(fr.str(), "\t  R\n\t\tGROUPE g\n\t\tSI 1001\n\t\tIL_PEUT_SE_PRODUIRE\n\t\t  TRANSITION T1"
                        "\n\t\tOU_BIEN\n\t\t  DEFAILLANCE F;\n");

    set_language(LANGUAGE_ENGLISH);
    TLM1_OCCUR_RULE empty({}, sym("E"));
    std::ostringstream en;
    empty.write_text(en, names, expressions);
    // An occurrence rule without any part is still written with its name, where an interaction
    // rule without THEN or ELSE gives no text.
    EXPECT_EQ(en.str(), "\t  E;\n");
}

TEST_F(Rules, NamesOfAReliabilityModelAreWrittenForTheFailure)
{
    TLM1_INTER_RULE inter({}, sym("R_NM"));
    inter.set_then(expr(1), names);
    TLM1_OCCUR_RULE occur({}, sym("O"));
    occur.add_transition(transition("T_NM", TRANSITION_FAILURE), names);
    // Writes both rules into one string each time it is called, so the same rules can be compared
    // before and after the global values change.
    auto texts = [&] {
        std::ostringstream os;
        inter.write_text(os, names, expressions, true);
        occur.write_text(os, names, expressions);
        return os.str();
    };
    // Outside the emission of a failure's model the names stand as they are.
    EXPECT_EQ(texts(),
              "\t  R_NM\n\t\tALORS 1001;\n\t  O\n\t\tIL_PEUT_SE_PRODUIRE\n\t\t  DEFAILLANCE T_NM;\n");
    // For failure P1, "NM" becomes P1, and a name without it gets P1 appended.
    fiab_param_values.set(FIAB_WORD_MODEL_NAME, sym("P1"));
    // The text is taken while the model name is set, because writing reads the global values at
    // that moment. They are put back before the comparison, so the later checks and other tests
    // run without a model name.
    const std::string expanded = texts();
    fiab_param_values = FIAB_PARAM_VALUES();
    EXPECT_EQ(expanded,
              "\t  R_P1\n\t\tALORS 1001;\n\t  OP1\n\t\tIL_PEUT_SE_PRODUIRE\n\t\t  DEFAILLANCE T_P1;\n");
    // The rules keep their own names.
    EXPECT_EQ(names.text(inter.name_id()), std::string("R_NM"));
}

} // namespace
