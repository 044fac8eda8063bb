// The instantiation environment: value records kept in step with the
// bindings, scopes closed by object, the odometer over the bindings of a
// level (filters, re-collection), renamed and destroyed candidates, and the
// reduction of expressions and deferred expressions with and without folding.
#include "level1/check/tlm0_inst_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level1/kb/deferred_expression.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

#include "tests/level1/kb_writer_fixture.h"

namespace {

using kbtest::KnowledgeBaseWriters;

// Fixture for the tests below. bind puts a name with its candidates, filter and source into an
// environment, combinations runs the enumeration to its end and spells out what it gave, and the
// node helpers build expressions whose outcome is known beforehand: a value, no value, or a node
// that stays itself.
class InstEnvironment : public KnowledgeBaseWriters {
protected:
    // One name bound at the current level: its candidates, its filter and
    // the node that collects its candidates again (0 = none).
    struct BINDING {
        const char* name;
        std::vector<const char*> candidates;
        // Index of an expression node that decides whether a candidate is kept; 0 means no filter,
        // so each candidate passes.
        uint32_t condition = 0;
        uint32_t source = 0;
    };

    // Declares the name at the level that is open now, so next_level has to come first. The index
    // from declare_name serves both the binding and its value record, which works only while the
    // two tables stay parallel. The position is not set here: no candidate is current until the
    // enumeration or next_value moves onto one.
    void bind(TLM0_INST_ENVIRONNEMENT& env, const BINDING& b)
    {
        const uint32_t i = env.declare_name(id(b.name));
        env.bindings.element(i)->condition = b.condition;
        TLM0_VALUE_RECORD& record = *env.values.element(i);
        record.source = b.source;
        for (const char* c : b.candidates)
            record.candidates.add(id(c));
    }

    // Every combination that next_combination gives, as "A X|A Y|...".
    std::string combinations(TLM0_INST_ENVIRONNEMENT& env, const std::vector<BINDING>& level)
    {
        std::string out;
        // The guard is tested before the call, so an enumeration that never ends stops after 100
        // combinations and shows up as a failed comparison instead of a hang.
        for (int guard = 0; guard < 100 && env.next_combination() != 0; ++guard) {
            if (!out.empty())
                out += '|';
            // Only the names of the level are read, the values come from the environment. Callers
            // may therefore pass empty candidate lists, and may name bindings of outer levels too.
            for (size_t k = 0; k < level.size(); ++k)
                out.append(k != 0 ? " " : "").append(kb.names.text(env.bound_value(id(level[k].name))));
        }
        return out;
    }

    std::string candidates(const TLM0_VALUE_RECORD& record)
    {
        std::string out;
        // Elements are numbered from 1 and nb_cur is the last valid index, hence the inclusive
        // bound. A record without candidates gives an empty string.
        for (uint32_t k = 1; k <= record.candidates.nb_cur(); ++k)
            out.append(k != 1 ? " " : "").append(kb.names.text(*record.candidates.element(k)));
        return out;
    }

    // The comparison of two objects, whose value is known without instantiation.
    uint32_t same(const char* a, const char* b)
    {
        return kb.expressions
            .make_binary(&qop_object_equal, kb.expressions.make_leaf(&qop_object_access, id(a)),
                         kb.expressions.make_leaf(&qop_object_access, id(b)))
            .index();
    }
    // A node whose value instantiation cannot give: a variable of no object.
    uint32_t unknown() { return kb.expressions.find_variable_access(id("etat"), 0); }
    // A node that instantiates into itself and has no value: a parameter of a reliability model.
    uint32_t parameter() { return kb.expressions.make_leaf(&qop_param_access, 1).index(); }
};

TEST_F(InstEnvironment, CombinationsOfTheNamesOfOneLevel)
{
    const uint32_t t = kb.expressions.true_node().index();
    const uint32_t f = kb.expressions.false_node().index();
    // Used as a source, this constant collects no candidates, so a re-collection that really takes
    // place is visible as an emptied list.
    const uint32_t collector = kb.expressions.make_integer_constant(7).index();
    struct CASE {
        const char* what;
        std::vector<BINDING> level;
        const char* expected;
    };
    // The last case sets the limit of re-collection: x has a source that would collect nothing,
    // yet both its candidates are used, because no earlier name of the level advances before it.
    const CASE cases[] = {
        {"two names, the last varying fastest", {{"x", {"A", "B"}}, {"y", {"X", "Y"}}}, "A X|A Y|B X|B Y"},
        {"three names", {{"x", {"A", "B"}}, {"y", {"X"}}, {"z", {"P", "Q"}}}, "A X P|A X Q|B X P|B X Q"},
        {"one name", {{"x", {"A", "B", "C"}}}, "A|B|C"},
        {"a name without candidates", {{"x", {"A", "B"}}, {"y", {}}}, ""},
        {"the first without candidates", {{"x", {}}, {"y", {"X"}}}, ""},
        {"a filter that holds", {{"x", {"A", "B"}, t}, {"y", {"X"}, t}}, "A X|B X"},
        {"a filter false for every candidate", {{"x", {"A", "B"}}, {"y", {"X", "Y"}, f}}, ""},
        {"filters computed for each candidate",
         {{"x", {"A", "B"}, same("p1", "p1")}, {"y", {"X"}}},
         "A X|B X"},
        {"a computed filter that fails", {{"x", {"A"}}, {"y", {"X", "Y"}, same("p1", "p2")}}, ""},
        // The later name's candidates are collected again each time the
        // earlier one advances: a source that collects none ends the
        // enumeration after the first candidate of the earlier name, and on
        // the first call too, before any candidate of its own is taken.
        {"a source collecting nothing", {{"x", {"A", "B"}}, {"y", {"X", "Y"}, 0, collector}}, ""},
        {"a first name with a source",
         {{"x", {"A", "B"}, 0, collector}, {"y", {"X", "Y"}}},
         "A X|A Y|B X|B Y"},
    };
    // Each case has its own environment, so no position or binding carries over to the next.
    for (const CASE& c : cases) {
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.next_level();
        for (const BINDING& b : c.level)
            bind(env, b);
        EXPECT_EQ(combinations(env, c.level), c.expected) << c.what;
        EXPECT_EQ(env.next_combination(), 0u) << c.what << ": exhausted stays exhausted";
        // Once the enumeration has run out, its position must be back at 0, also for levels that
        // gave no combination at all.
        EXPECT_EQ(env.enumeration_position, 0u) << c.what;
        // A filter that is false rejects its candidate silently; only a filter without value is
        // reported, as a later test shows.
        EXPECT_EQ(messages(), "") << c.what;
    }
}

TEST_F(InstEnvironment, ReCollectionEmptiesTheLaterCandidates)
{
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    env.next_level();
    // x is put on A without next_combination, so the candidates that y receives next are not
    // collected again before their first use.
    bind(env, {"x", {"A", "B"}});
    // Positioned by hand: the later name has its candidates already.
    env.next_value(1);
    bind(env, {"y", {"X", "Y"}, 0, kb.expressions.make_integer_constant(7).index()});
    // With x on A, y gives X then Y. When y runs out, x moves to B and the source of y is run
    // again, which leaves y empty, so B yields no combination.
    EXPECT_EQ(combinations(env, {{"x", {}}, {"y", {}}}), "A X|A Y");
    EXPECT_EQ(env.values.element(2)->candidates.nb_cur(), 0u); // the source collected none
    // Position 3 is one past the two candidates A and B: x was tried on B as well before the
    // enumeration ended.
    EXPECT_EQ(env.values.element(1)->position, 3u);            // the first name ran out
}

TEST_F(InstEnvironment, OnlyTheTopLevelAdvances)
{
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    env.next_level();
    bind(env, {"outer", {"O1", "O2"}});
    // Sets outer on O1 before the inner level opens; the inner enumeration has to leave it there.
    env.next_combination();
    env.next_level();
    bind(env, {"x", {"A", "B"}});
    bind(env, {"y", {"X"}});
    EXPECT_EQ(combinations(env, {{"outer", {}}, {"x", {}}, {"y", {}}}), "O1 A X|O1 B X");
    // Drops x and y with their records but keeps the position of outer, so the next call goes on
    // from O1 to O2 and does not start again.
    env.pop_to_level(1);
    EXPECT_EQ(env.values.nb_cur(), 1u);
    EXPECT_EQ(kb.names.text(env.bound_value(id("outer"))), std::string("O1"));
    EXPECT_EQ(env.next_combination(), 2u);
    EXPECT_EQ(kb.names.text(env.bound_value(id("outer"))), std::string("O2"));

    // Without any level or binding, both the enumeration and the lookup of a name answer 0.
    TLM0_INST_ENVIRONNEMENT empty(kb, false);
    EXPECT_EQ(empty.next_combination(), 0u);
    EXPECT_EQ(empty.bound_value(id("outer")), 0u);
}

TEST_F(InstEnvironment, AFilterWithoutValueIsReportedForEachCandidate)
{
    for (const uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        // The language is set before the enumeration, since the expected text depends on the one
        // in force when the message is made.
        set_language(language);
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.next_level();
        bind(env, {"x", {"A", "B", "C"}, unknown()});
        // A filter that cannot be valued rejects its candidate, so none of the three is kept and
        // the result is 0.
        EXPECT_EQ(env.next_combination(), 0u);
        const std::string reported = messages();
        const char* text = language == LANGUAGE_FRENCH ? "Expression impossible a evaluer : etat."
                                                       : "Impossible to valuate the expression : etat.";
        // Three reports for A, B and C: the enumeration goes on to the next candidate after a
        // failure instead of stopping at the first.
        EXPECT_EQ(l1test::count_of(reported, text), 3u) << reported;
    }
}

TEST_F(InstEnvironment, ScopesAreClosedByTheirObject)
{
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    env.next_level();
    bind(env, {"kept", {"K"}});
    const uint32_t before = env.level;
    // Opens a level and binds pompe in it, with p1 as sole candidate and already current, so the
    // object can be read without a call to next_combination.
    const TLM1_BINDING* scope = env.open_scope(id("pompe"), id("p1"));
    EXPECT_EQ(scope->value, id("pompe"));
    EXPECT_EQ(candidates(*env.current_values()), "p1");
    EXPECT_EQ(env.current_values()->position, 1u);
    bind(env, {"x", {"A"}});
    env.open_scope(id("pompe"), id("p2"));
    bind(env, {"y", {"B"}});
    EXPECT_EQ(env.values.nb_cur(), env.binding_count());

    // A scope of no open object: nothing changes, the level neither.
    env.close_scope(id("p3"));
    // The five are kept, pompe for p1, x, pompe for p2 and y. Each open_scope raised the level by
    // one.
    EXPECT_EQ(env.binding_count(), 5u);
    EXPECT_EQ(env.level, before + 2);

    // The scope of p1, under the later scope of p2 that was left open.
    env.close_scope(id("p1"));
    // Closing an outer scope takes the ones opened above it along: level, bindings and records all
    // return to what they were before p1.
    EXPECT_EQ(env.level, before);
    EXPECT_EQ(env.binding_count(), 1u);
    EXPECT_EQ(env.values.nb_cur(), 1u);
    EXPECT_EQ(env.find_binding(id("x")), nullptr);
}

TEST_F(InstEnvironment, ValuesFollowBindingsCutByAGuard)
{
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    env.next_level();
    bind(env, {"x", {"A"}});
    env.next_combination();
    {
        // When the block ends, the guard cuts the bindings back to x alone. It is given the
        // environment only, so the value records have to be brought in step by the environment
        // itself.
        TLM1_ENVIRONMENT_GUARD guard(env);
        env.open_scope(id("pompe"), id("p1"));
        bind(env, {"y", {"B"}});
    }
    EXPECT_EQ(env.binding_count(), 1u);
    bind(env, {"z", {"C", "D"}});
    // z takes index 2, which pompe held inside the block. A record left over from there would
    // still list p1 and stand at position 1; the list C D and position 0 show that it starts
    // fresh.
    EXPECT_EQ(candidates(*env.current_values()), "C D");
    EXPECT_EQ(env.current_values()->position, 0u);
    EXPECT_EQ(env.next_combination(), 1u);
    EXPECT_EQ(kb.names.text(env.bound_value(id("z"))), std::string("C"));
    // z varies fastest, so x stays on the A chosen before the guard.
    EXPECT_EQ(kb.names.text(env.bound_value(id("x"))), std::string("A"));
    EXPECT_EQ(env.bound_value(id("y")), 0u);
}

TEST_F(InstEnvironment, RenamedAndDestroyedCandidates)
{
    struct CASE {
        const char* what;
        uint32_t position;
        const char* old_name;
        const char* new_name; // null: destroyed
        const char* expected;
        const char* current; // "" when none
    };
    // A position follows its candidate when the list shrinks. With C current at 3, removing A
    // gives B C and position 2, still C. When the current one is removed, the position steps back:
    // B at 2 goes, A at 1 becomes current, and the next step reaches C without skipping it.
    const CASE cases[] = {
        {"removed before the current one", 3, "A", nullptr, "B C", "C"},
        {"the current one removed", 2, "B", nullptr, "A C", "A"},
        {"removed after the current one", 1, "C", nullptr, "A B", "A"},
        {"removed before any position", 0, "A", nullptr, "B C", ""},
        {"renamed in place", 2, "B", "Z", "A Z C", "Z"},
        {"not a candidate", 2, "Q", nullptr, "A B C", "B"},
    };
    for (const CASE& c : cases) {
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.next_level();
        bind(env, {"x", {"A", "B", "C"}});
        env.next_level();
        bind(env, {"y", {"D", "B"}});
        env.values.element(1)->position = c.position;
        env.values.element(2)->position = 2;
        // A new name of 0 stands for destruction: the candidate is removed instead of replaced.
        // The call covers the records of both levels, not just the top one.
        env.replace_in_values(id(c.old_name), c.new_name != nullptr ? id(c.new_name) : 0);
        EXPECT_EQ(candidates(*env.values.element(1)), c.expected) << c.what;
        EXPECT_EQ(kb.names.text(env.values.element(1)->current()), std::string(c.current)) << c.what;
    }

    // Every record follows, and enumeration goes on from the kept candidate.
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    env.next_level();
    bind(env, {"x", {"A", "B", "C"}});
    env.next_level();
    bind(env, {"y", {"B", "D"}});
    env.values.element(1)->position = 2;
    env.replace_in_values(id("B"), 0);
    EXPECT_EQ(candidates(*env.values.element(2)), "D");
    // Removing B moved x from position 2 back to 1, so this step lands on 2, which is now C.
    EXPECT_EQ(env.next_value(1), 2u);
    EXPECT_EQ(kb.names.text(env.bound_value(id("x"))), std::string("C"));
}

TEST_F(InstEnvironment, ConstantsAreFoldedOnlyWhenAsked)
{
    const uint32_t comparison = same("p1", "p1");
    const uint32_t true_literal = kb.expressions.true_node().index();
    // instantiate_expression must leave the message context as deep as it found it, with or
    // without a value; the depth is compared after both calls.
    const uint32_t depth = main_catalogue.context_depth();
    for (const bool fold : {false, true}) {
        TLM0_INST_ENVIRONNEMENT env(kb, fold);
        EXPECT_EQ(env.reduce, fold ? 1 : 0);
        // The node is passed by reference and may be replaced, so each round works on a copy of
        // the comparison.
        uint32_t node = comparison;
        EXPECT_EQ(env.instantiate_expression("pompe", at(4), node, msg::INST_op_name_condition), 0u);
        EXPECT_EQ(node, fold ? true_literal : comparison) << fold;
        uint32_t open = unknown();
        env.instantiate_expression("pompe", FILE_READ_ELT(), open, msg::INST_op_name_condition);
        // The second call to unknown() must find the node already made for the same access,
        // otherwise the indices could not be compared.
        EXPECT_EQ(open, unknown()) << "an expression without value stays";
        EXPECT_EQ(main_catalogue.context_depth(), depth);
    }
}

TEST_F(InstEnvironment, DeferredExpressionStages)
{
    const uint32_t comparison = same("p1", "p1");
    const uint32_t true_literal = kb.expressions.true_node().index();

    TLM1_VERIF_ENVIRONNEMENT verif(kb);
    DEFERRED_EXPRESSION e;
    e.read = comparison;
    EXPECT_EQ(verify_deferred(verif, e, "pompe", at(4), msg::INST_op_name_condition, 0, 1), 0u);
    const uint32_t verified = e.verified;
    EXPECT_NE(verified, 0u);
    EXPECT_EQ(e.read, comparison);
    EXPECT_EQ(verif.result_domain, DOMAIN_BOOLEAN);
    // These three are set to values that make the effect of check_deferred visible: the numerator
    // must survive, while constancy and result_domain must be written anew. Clearing verified
    // forces it to be derived again from read.
    verif.numerator = 0;
    verif.constancy = 0;
    verif.result_domain = 3;
    e.verified = 0;
    EXPECT_EQ(check_deferred(verif, e), 0u);
    EXPECT_EQ(e.verified, verified) << "the same source verifies to the same node";
    EXPECT_EQ(verif.numerator, 0); // kept
    EXPECT_EQ(verif.constancy, 2);
    EXPECT_EQ(verif.result_domain, DOMAIN_BOOLEAN);

    struct CASE {
        const char* what;
        bool fold;
        uint32_t resolved_before;
        uint32_t expected;
    };
    // A node already in resolved takes precedence over the verified one. In the last case verified
    // compares p1 with p1 and would fold to true, but resolved compares p1 with p2, so the result
    // is false.
    const CASE cases[] = {
        {"not folded", false, 0, comparison},
        {"folded", true, 0, true_literal},
        {"already resolved, not folded", false, parameter(), parameter()},
        {"already resolved, folded", true, same("p1", "p2"), kb.expressions.false_node().index()},
    };
    for (const CASE& c : cases) {
        TLM0_INST_ENVIRONNEMENT env(kb, c.fold);
        DEFERRED_EXPRESSION by_instantiation{comparison, comparison, c.resolved_before};
        EXPECT_EQ(instantiate_deferred(env, by_instantiation, "pompe", at(4), msg::INST_op_name_condition),
                  0u);
        EXPECT_EQ(by_instantiation.resolved, c.expected) << c.what;
        // A second object is needed because the first call has already changed resolved; both
        // routes must end on the same node from the same start.
        DEFERRED_EXPRESSION by_resolution{comparison, comparison, c.resolved_before};
        EXPECT_EQ(resolve_deferred_expression(by_resolution, env), 0u);
        EXPECT_EQ(by_resolution.resolved, c.expected) << c.what;
    }

    TLM1_ENVIRONNEMENT env(kb.environment_tables());
    DEFERRED_EXPRESSION known{comparison, comparison, comparison};
    // The result tells whether resolved could be replaced by a literal. A parameter has no value,
    // so it gives false and stays as it is, and an expression with no nodes gives false and keeps
    // 0.
    EXPECT_TRUE(fold_deferred(env, known));
    EXPECT_EQ(known.resolved, true_literal);
    DEFERRED_EXPRESSION open{comparison, comparison, parameter()};
    EXPECT_FALSE(fold_deferred(env, open));
    EXPECT_EQ(open.resolved, parameter());
    DEFERRED_EXPRESSION none;
    EXPECT_FALSE(fold_deferred(env, none));
    EXPECT_EQ(none.resolved, 0u);
    EXPECT_EQ(messages(), "");
}

} // namespace
