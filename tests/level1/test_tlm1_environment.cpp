// The environments: scopes and bindings, the lookups of variables and names
// with their resolution modes, the algorithm's built types, the loop in the
// evaluation chain, the guard that restores an abandoned verification, and
// the entry point that verifies one expression under its context.
#include "level1/check/tlm1_environment.h"

#include <gtest/gtest.h>

#include <string>

#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"

#include "tests/level1/kb_writer_fixture.h"

namespace {

using kbtest::KnowledgeBaseWriters;

// Tests of the environment that a verification or an evaluation carries along: a stack of bindings
// by level, the current type, object and algorithm, and the chain of variables under evaluation.
// Lookups start from what is current, so each test sets those fields before it asks for a name.
// Scopes and evaluations are opened and closed in pairs, and the last tests check that the state
// is put back both after an exception and after a normal call. Most of them work on the small base
// built by the fixture.
class Environment : public KnowledgeBaseWriters {};

TEST_F(Environment, ScopesAndBindings)
{
    TLM1_ENVIRONNEMENT env(kb.environment_tables());
    env.next_level();
    env.declare_name(id("x"));
    const uint32_t before = env.level;
    // The scope is itself an entry on the binding stack, with name 0 and the type as its value.
    // The stack then holds x, the scope entry, the inner x and y, which is why the inner x is
    // element 3.
    const TLM1_BINDING* scope = env.open_scope(id("pompe"), id("p1"));
    EXPECT_EQ(scope->name, 0u);
    EXPECT_EQ(scope->value, id("pompe"));
    EXPECT_EQ(env.level, before + 1);
    env.next_level();
    env.declare_name(id("x"));
    env.declare_name(id("y"));
    EXPECT_EQ(env.find_binding(id("x")), env.bindings.element(3)); // the innermost of the two
    EXPECT_EQ(env.top_binding()->name, id("y"));
    // Closing drops y, the inner x and the scope entry together and returns to the level from
    // before the opening. The outer x is the one binding left.
    env.close_scope(id("p1"));
    EXPECT_EQ(env.level, before);
    EXPECT_EQ(env.binding_count(), 1u);
    EXPECT_EQ(env.find_binding(id("y")), nullptr);

    // Without a scope entry, closing changes nothing (the next level stays counted from here).
    env.close_scope(id("p1"));
    EXPECT_EQ(env.level, before);
    EXPECT_EQ(env.binding_count(), 1u);
    env.next_level();
    EXPECT_EQ(env.level, before + 1);

    // The outer x was declared after next_level, so it lies above level zero and goes too, leaving
    // no top binding.
    env.pop_to_level(0);
    EXPECT_EQ(env.binding_count(), 0u);
    EXPECT_TRUE(env.at_level_zero());
    EXPECT_EQ(env.top_binding(), nullptr);
}

TEST_F(Environment, CopyStartsFreshOnTheSameTables)
{
    build_small_base();
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    // The source is given a scope, a current type and two settings, so that the copy can show
    // which of them it takes. Level, bindings and current type start afresh, while the tables, the
    // result domain and the rule flag are carried over.
    env.open_scope(id("pompe"), id("p1"));
    env.current_type = kb.types.find(id("pompe"));
    env.result_domain = 3;
    env.in_occurrence_rule = 1;
    const TLM1_VERIF_ENVIRONNEMENT copy(env);
    EXPECT_EQ(copy.level, 0u);
    EXPECT_EQ(copy.binding_count(), 0u);
    EXPECT_EQ(copy.current_type, nullptr);
    EXPECT_EQ(copy.type_table, &kb.types);
    EXPECT_EQ(copy.visualisation_set, &kb.visualisation_set);
    EXPECT_EQ(copy.result_domain, 3u);
    EXPECT_EQ(copy.in_occurrence_rule, 1);
}

TEST_F(Environment, VariablesAreLookedUpInTheFirstHolderOnly)
{
    build_small_base();
    TLM1_ENVIRONNEMENT env(kb.environment_tables());
    TLM1_OBJECT* object = kb.objects.find(id("p2"));
    // v is declared on the object p2 and not on the type composant, so the result shows which of
    // the two holders was searched.
    object->declare_variable(variable("v", VARIABLE_ATTRIBUTE, 1, "p2"), kb.names);
    EXPECT_EQ(env.find_variable(id("v")), nullptr); // no holder
    env.set_current_object(object);
    EXPECT_NE(env.find_variable(id("v")), nullptr);
    // From here a current type is set as well as a current object, and the type takes precedence.
    env.current_type = kb.types.find(id("composant"));
    EXPECT_EQ(env.find_variable(id("v")), nullptr); // the type lacks it: the object is not searched
    EXPECT_NE(env.find_variable(id("etat")), nullptr);
}

TEST_F(Environment, ResolvingAnIdentifier)
{
    build_small_base();
    kb.define_precomp_cst("MODE", "rapide", PRECOMP_SYMBOLIC);
    kb.define_precomp_cst("N", "3", PRECOMP_INTEGER);
    // The global object is found by its name, which is a word of the message catalogue. Taking it
    // from there keeps the test in step with the displayed language.
    TLM1_OBJECT global(at(1), id(display_word(msg::INST_GLOBAL_OBJ_keyword)), id("GLOBAL"), true);
    global.declare_variable(variable("g", VARIABLE_CONSTANT, 1, "GLOBAL_TYPE_OBJ"), kb.names);
    kb.add_object(global);
    TLM1_ENVIRONNEMENT env(kb.environment_tables());
    env.next_level();
    env.declare_name(id("bound"));
    env.current_type = kb.types.find(id("composant"));

    // A kind of -1 means not found, and the result pointer must then be null. A scope of -1 does
    // not mean the same: the bound name and the constants are found and still have no scope.
    struct CASE {
        const char* name;
        IDENTIFIER_LOOKUP mode;
        bool qualified;
        int32_t kind;
        int32_t scope;
    };
    // The same names are tried in different modes. etat and g resolve as names but not in object
    // mode, and MODE is lost as soon as it is qualified.
    const CASE cases[] = {
        {"bound", LOOKUP_NAME, false, 1, -1},    {"amont", LOOKUP_NAME, false, 2, 2},
        {"etat", LOOKUP_NAME, false, 3, 2},      {"etat", LOOKUP_OBJECT, false, -1, -1},
        {"g", LOOKUP_NAME, false, 3, 0},         {"g", LOOKUP_OBJECT, false, -1, -1},
        {"p1", LOOKUP_NAME, false, 4, 2},        {"pompe", LOOKUP_NAME, false, 5, 2},
        {"MODE", LOOKUP_CONSTANT, false, 6, -1}, {"MODE", LOOKUP_CONSTANT, true, -1, -1},
        {"N", LOOKUP_CONSTANT, false, 6, -1},    {"nothing", LOOKUP_NAME, false, -1, -1},
    };
    for (const CASE& c : cases) {
        // Starts at 99, a value no case expects, so a call that left the scope unwritten would
        // fail the comparison.
        int32_t scope = 99;
        const void* result = nullptr;
        EXPECT_EQ(env.resolve_identifier(id(c.name), scope, c.qualified, result, c.mode), c.kind)
            << c.name << " mode " << c.mode;
        EXPECT_EQ(scope, c.scope) << c.name << " mode " << c.mode;
        EXPECT_EQ(result != nullptr, c.kind != -1) << c.name;
    }
    // The global object's variable, with no current item.
    env.current_type = nullptr;
    int32_t scope = 99;
    const void* result = nullptr;
    EXPECT_EQ(env.resolve_identifier(id("g"), scope, false, result, LOOKUP_NAME), 3);
    EXPECT_EQ(scope, 0);
    // The result must be the variable inside the stored object. The local `global` only supplies
    // the name to find it by.
    EXPECT_EQ(result, kb.objects.find(global.name)->variables.find(id("g")));
}

TEST_F(Environment, AlgorithmTypes)
{
    build_small_base();
    TLM1_TYPE sub(at(30), id("petite_pompe"));
    sub.add_parent(id("pompe"));
    kb.add_type(sub);
    // The descendant is entered by hand, because the check on composant below depends on this
    // list.
    kb.types.find(id("composant"))->descendants.add(id("pompe"));
    ALGORITHME_OD algorithm(at(20), id("blocs"));
    algorithm.built_types.add(id("pompe"));
    kb.add_algorithm(algorithm);
    TLM1_ENVIRONNEMENT env(kb.environment_tables());
    const MESSAGE_NAME key = msg::SCAN_no_current_fiab_model_set;    // a registered key of one name
    // A return of 1 means the check failed. With true the type has to be built by the current
    // algorithm, so having no algorithm fails; with false it must not be built, so having none
    // passes.
    EXPECT_EQ(env.check_algorithm_type(key, id("pompe"), true), 1u); // no current algorithm
    EXPECT_EQ(env.check_algorithm_type(key, id("pompe"), false), 0u);
    env.set_current_algorithm(id("blocs"));
    ASSERT_NE(env.current_algorithm, nullptr);
    EXPECT_EQ(env.check_algorithm_type(key, id("pompe"), true), 0u);
    EXPECT_EQ(env.check_algorithm_type(key, id("p1"), true), 0u); // an object stands for its type
    // composant fails both ways: it is not in the built types itself, but its descendant pompe is.
    EXPECT_EQ(env.check_algorithm_type(key, id("composant"), true), 1u);
    EXPECT_EQ(env.check_algorithm_type(key, id("composant"), false), 1u); // builds a descendant
    EXPECT_EQ(env.check_algorithm_type(key, id("pompe"), false), 1u);
    // petite_pompe is a child of the built type and passes with false, so the search goes down
    // from the type asked about and not up to its parents.
    EXPECT_EQ(env.check_algorithm_type(key, id("petite_pompe"), false), 0u);
    EXPECT_EQ(env.check_algorithm_type(key, id("unknown"), false), 0u); // compared by name only
    messages();
    // A name that matches no algorithm resets the current one to null instead of keeping blocs.
    env.set_current_algorithm(id("none"));
    EXPECT_EQ(env.current_algorithm, nullptr);
}

TEST_F(Environment, LoopInTheEvaluationChain)
{
    TLM1_ENVIRONNEMENT env(kb.environment_tables());
    TLM1_VARIABLE p = variable("P", VARIABLE_ATTRIBUTE, 1, "t");
    TLM1_VARIABLE q = variable("Q", VARIABLE_ATTRIBUTE, 1, "t");
    TLM1_VARIABLE r = variable("R", VARIABLE_ATTRIBUTE, 1, "t");
    // Entering returns the depth reached, counted from 1, which leaves 0 free to report a loop.
    EXPECT_EQ(env.enter_evaluation(&p), 1u);
    EXPECT_EQ(env.enter_evaluation(&q), 2u);
    EXPECT_EQ(env.enter_evaluation(&r), 3u);
    EXPECT_EQ(env.enter_evaluation(&q), 0u);
    const std::string reported = messages();
    // The message starts at the first Q and leaves out P, which leads to the loop but is not part
    // of it.
    EXPECT_NE(reported.find("Boucle dans l'evaluation des variables suivantes : Q <- R <- Q"),
              std::string::npos)
        << reported;
    EXPECT_EQ(kbtest::count_of(reported, "Boucle"), 1u);
    // The refused Q was not pushed: the chain still holds P, Q and R. A leave is therefore owed
    // only for an entry that returned non-zero; here it takes off R and returns 2.
    EXPECT_EQ(env.evaluation_chain.nb_cur(), 3u);
    EXPECT_EQ(env.leave_evaluation(), 2u);
}

TEST_F(Environment, GuardRestoresWhatWasSetOnTheWayDown)
{
    build_small_base();
    TLM1_ENVIRONNEMENT env(kb.environment_tables());
    // Declared before the guard exists, so it has to survive. The guard goes back to the state it
    // found, not to an empty environment.
    env.declare_name(id("kept"));
    TLM1_VARIABLE v = variable("v", VARIABLE_ATTRIBUTE, 1, "t");
    try {
        // Lives inside the try block, so its destructor has run by the time the handler is
        // reached. Nothing below closes the scope or leaves the evaluation, which leaves that work
        // to the guard.
        TLM1_ENVIRONMENT_GUARD guard(env);
        env.open_scope(id("pompe"), id("p1"));
        env.declare_name(id("inner"));
        env.current_type = kb.types.find(id("pompe"));
        env.set_current_object(kb.objects.find(id("p1")));
        env.reduce = env.variable_values = env.defining_access = 1;
        env.enter_evaluation(&v);
        throw TLM1_OBJECT_ABANDONED();
    } catch (const TLM1_OBJECT_ABANDONED&) {
    }
    EXPECT_EQ(env.level, 0u);
    EXPECT_EQ(env.binding_count(), 1u);
    EXPECT_EQ(env.current_type, nullptr);
    EXPECT_EQ(env.current_object, nullptr);
    EXPECT_EQ(env.reduce + env.variable_values + env.defining_access, 0);
    EXPECT_EQ(env.evaluation_chain.nb_cur(), 0u);
}

TEST_F(Environment, VerifyingAnExpressionLeavesNoContextBehind)
{
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    // Both fields start at 0 so that the 1 and 2 checked below can only come from the call.
    env.numerator = 0;
    env.constancy = 0;
    const uint32_t literal = kb.expressions.make_integer_constant(4).index();
    // A separate variable is passed, so the check against literal shows whether the call put
    // another expression in its place.
    uint32_t node = literal;
    // The depth is taken just before the call and compared after it, so a message context opened
    // and not closed again would show.
    const uint32_t depth = main_catalogue.context_depth();
    env.verify_expression("t", at(3), node, msg::INST_op_name_condition, 0, 1);
    EXPECT_EQ(env.numerator, 1);
    EXPECT_EQ(env.constancy, 2);
    EXPECT_EQ(node, literal);
    EXPECT_EQ(main_catalogue.context_depth(), depth);
}

} // namespace
