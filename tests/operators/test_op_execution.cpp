// Execution of actions on a small verified base, as the rules of a running
// algorithm execute them for one object: stop codes, writes of texts holding
// percent signs, lists of actions, assignments, creation of objects,
// destruction (of others, of the object itself, during a walk), naming,
// changes of interface contents, transfers, loops over sets, the solving of
// an equation system and the trace of each action, in both languages.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "level1/check/kb_verify.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/object_instantiation.h"
#include "level1/io/algorithm_xml.h"
#include "level1/kb/od_names.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/parse/expression_text.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

// Parts linked downstream (a -> b, c; b -> c), a valve among them, with
// temporary attributes (what the rules of an algorithm may read); a class
// whose new objects fail their control (a content of exactly one object);
// plain objects, one of them named as the naming action would name b.
const char* const base = "CLASS part ;\n"
                         "  ATTRIBUTE n DOMAIN INTEGER ROLE TEMPORARY DEFAULT 1 ;\n"
                         "  ATTRIBUTE x DOMAIN REAL ROLE TEMPORARY DEFAULT 1.5 ;\n"
                         "  ATTRIBUTE y DOMAIN REAL ROLE TEMPORARY ;\n"
                         "  INTERFACE next KIND part CARDINAL 0 TO INFINITY ;\n"
                         "  INTERFACE one KIND part CARDINAL 0 TO 1 ;\n"
                         "CLASS valve KIND_OF part ;\n"
                         "CLASS strict ;\n"
                         "  INTERFACE must KIND part CARDINAL 1 TO 1 ;\n"
                         "CLASS plain ;\n"
                         "  ATTRIBUTE m DOMAIN INTEGER DEFAULT 0 ;\n"
                         "SYSTEM_OBJECT a IS_A part ;\n"
                         "  INTERFACE next = b c ;\n"
                         "  INTERFACE one = b ;\n"
                         "SYSTEM_OBJECT b IS_A part ;\n"
                         "  INTERFACE next = c ;\n"
                         "  INTERFACE one = a ;\n"
                         "SYSTEM_OBJECT c IS_A valve ;\n"
                         "SYSTEM_OBJECT OD_taken IS_A plain ;\n"
                         "SYSTEM_OBJECT z IS_A plain ;\n";

// The algorithm: it builds parts, valves and strict objects, solves s1 (x = 2.5
// for every part) and, on entry into a part, sets its n to 7.  A second
// algorithm has no system, and on entry into a part transfers to its one
// object (a and b to each other).
const char* const algorithms[] = {
    "<ALGORITHME_OD><NOM_ALGO>build</NOM_ALGO><TYPE_OD>part</TYPE_OD><TYPE_OD>valve</TYPE_OD>"
    "<TYPE_OD>strict</TYPE_OD><NOM_SYSTEME>s1</NOM_SYSTEME>"
    "<REGLES_TYPE><NOM_TYPE>part</NOM_TYPE>"
    "<EQUATIONS><EQUATION><NOM_EQUATION>e</NOM_EQUATION><NOM_SYSTEME>s1</NOM_SYSTEME>"
    "<FORMULE>? x = 2.5</FORMULE></EQUATION></EQUATIONS>"
    "<ENTREE><REGLE><NOM_REGLE>entry</NOM_REGLE><ALORS>n &lt;-- 7</ALORS></REGLE></ENTREE>"
    "</REGLES_TYPE></ALGORITHME_OD>",
    "<ALGORITHME_OD><NOM_ALGO>bare</NOM_ALGO><TYPE_OD>part</TYPE_OD>"
    "<REGLES_TYPE><NOM_TYPE>part</NOM_TYPE>"
    "<ENTREE><REGLE><NOM_REGLE>pass</NOM_REGLE><ALORS>FOR_ALL x A one DO TRANSFER_TO "
    "x</ALORS></REGLE></ENTREE>"
    "</REGLES_TYPE></ALGORITHME_OD>",
};

// What one execution gave.
struct RUN {
    int32_t result = 0;
    std::string messages;
};

class ActionExecution : public kbtest::KnowledgeBaseText {
protected:
    void SetUp() override
    {
        KnowledgeBaseText::SetUp();
        set_language(LANGUAGE_ENGLISH);
        ASSERT_TRUE(load(base)) << messages();
        for (const char* element : algorithms)
            add_algorithm(element);
        ASSERT_TRUE(verify_knowledge_base(kb)) << messages();
        // The variables instantiated for the study, as before its algorithms run.
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        const TLM_HNAME_TAB no_groups;
        kb.objects.for_each_live([&](const TLM1_OBJECT& o) {
            EXPECT_EQ(instantiate(env, *kb.objects.find(o.name), 1, no_groups), 0u) << text(o.name);
        });
        messages();
        reset_od_object_counter();
    }

    void add_algorithm(const char* element)
    {
        XML_PARSER parser(&main_catalogue);
        std::istringstream in(element);
        ASSERT_TRUE(parser.parse_stream(in, true)) << element;
        ALGORITHME_OD algorithm;
        ASSERT_TRUE(read_xml(*parser.root(), algorithm, kb.names, kb.types, kb.expressions)) << messages();
        ASSERT_EQ(kb.add_algorithm(algorithm), 0u);
    }

    // The action text verified for the algorithm "build" in the object's type
    // (or in `verified_in`), which must succeed, then executed with the object
    // current under the algorithm `run_for`, as a rule of it would.
    RUN run(const char* self, const std::string& text, const char* run_for = "build",
            const char* verified_in = nullptr)
    {
        RUN r;
        TLM1_OBJECT* me = object(self);
        EXPECT_NE(me, nullptr) << self;
        const TLM1_EXPRESSION source =
            parse_expression_node(kb.expressions, text.c_str(), &kb.names, TEXT_ACTION_KEYWORDS);
        EXPECT_TRUE(source) << text << "\n" << messages();
        if (me == nullptr || !source)
            return r;
        TLM1_VERIF_ENVIRONNEMENT venv(kb);
        const uint32_t type_name = verified_in != nullptr ? id(verified_in) : me->type_name;
        venv.current_type = kb.types.find(type_name);
        venv.set_current_algorithm(id("build"));
        venv.open_scope(type_name, 0);
        TLM1_EXPRESSION verified = source;
        const uint32_t errors = source.verify(venv, verified);
        EXPECT_EQ(errors, 0u) << text << "\n" << messages();
        messages();
        if (errors != 0)
            return r;

        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.set_current_algorithm(id(run_for));
        env.open_scope(me->type_name, me->name);
        env.current_object = me;
        const uint32_t level = env.level;
        const uint32_t bindings = env.binding_count();
        r.result = verified.execute(env);
        r.messages = messages();
        EXPECT_EQ(env.level, level) << text;
        EXPECT_EQ(env.binding_count(), bindings) << text;
        EXPECT_EQ(main_catalogue.context_depth(), 0u) << text;
        return r;
    }

    // The names of a content, joined by blanks.
    std::string contents(const char* owner, const char* interface)
    {
        const TLM1_OBJECT* o = object(owner);
        const TLM0_INTERFACE* c = o != nullptr ? o->interfaces.find(id(interface)) : nullptr;
        if (c == nullptr)
            return "(none)";
        std::string s;
        for (uint32_t i = 1; i <= c->objects().nb_cur(); ++i)
            s += (i > 1 ? " " : "") + std::string(text(*c->objects().element(i)));
        return s;
    }
    // The names of the live objects of the table, in storage order.
    std::string live_objects()
    {
        std::string s;
        kb.objects.for_each_live(
            [&](const TLM1_OBJECT& o) { s += (s.empty() ? "" : " ") + std::string(text(o.name)); });
        return s;
    }
    // The instantiated value of a variable, printed; "(none)" without one.
    std::string value_of(const char* owner, const char* name)
    {
        const TLM1_VARIABLE* v = variable(object(owner), name);
        if (v == nullptr || v->value.resolved == 0)
            return "(none)";
        const ZSTRING z =
            TLM1_EXPRESSION_TAB::expression_text(kb.expressions.node(v->value.resolved), &kb.names);
        return z.text() != nullptr ? z.text() : "";
    }
};

// ---------------------------------------------------------------- stops and writes

TEST_F(ActionExecution, StopCodes)
{
    struct CASE {
        uint32_t language;
        const char* text;
        int32_t result;
        const char* message; // "" for none
    };
    const CASE cases[] = {
        {LANGUAGE_ENGLISH, "STOP", -1, ""},
        {LANGUAGE_ENGLISH, "STOP_ALGO", -2, ""},
        {LANGUAGE_ENGLISH, "STOP_ALGOS", -3, ""},
        {LANGUAGE_ENGLISH, "STOP(0)", -1, ""},
        {LANGUAGE_ENGLISH, "STOP(-2)", -3, ""},
        {LANGUAGE_ENGLISH, "STOP(n)", -2, ""}, // the object's value
        {LANGUAGE_ENGLISH, "STOP(TRUE)", -2, ""},
        {LANGUAGE_ENGLISH, "STOP(7)", -8, "Error   : Fatal error during execution\n"},
        {LANGUAGE_ENGLISH, "STOP(-7)", -8, "Error   : Fatal error during execution\n"},
        // The most negative code has no opposite: the largest error stop.
        {LANGUAGE_ENGLISH, "STOP(-2147483647 - 1)", INT32_MIN, "Error   : Fatal error during execution\n"},
        {LANGUAGE_ENGLISH, "STOP_ERROR \"100%% of %d\" (n)", -4, "100% of 1\n"},
        {LANGUAGE_ENGLISH, "STOP(\"halt %s\" ('%d'))", -4, "halt %d\n"},
        {LANGUAGE_FRENCH, "ARRET", -1, ""},
        {LANGUAGE_FRENCH, "ARRET_ALGO", -2, ""},
        {LANGUAGE_FRENCH, "ARRET_ALGOS", -3, ""},
        {LANGUAGE_FRENCH, "ARRET(12)", -13,
         "Erreur  : Erreur fatale \xE0 l'ex\xE9"
         "cution\n"},
        {LANGUAGE_FRENCH, "ARRET_ERREUR \"%s a %d%%\" ('pompe', 50)", -4, "pompe a 50%\n"},
    };
    for (const CASE& c : cases) {
        set_language(c.language);
        const uint32_t errors = main_catalogue.error_count;
        const RUN r = run("a", c.text);
        EXPECT_EQ(r.result, c.result) << c.text;
        EXPECT_EQ(r.messages, c.message) << c.text;
        EXPECT_EQ(main_catalogue.error_count - errors, *c.message != '\0' ? 1u : 0u) << c.text;
    }
}

TEST_F(ActionExecution, WritesGoOutAsTheyStand)
{
    struct CASE {
        uint32_t language;
        const char* text;
        const char* message;
    };
    const CASE cases[] = {
        {LANGUAGE_ENGLISH, "WRITE \"n=%d, x=%4.2f: 100%%\" (n, x)", "n=1, x=1.50: 100%\n"},
        {LANGUAGE_ENGLISH, "WRITE \"%s then %s\" ('%s%d%n', 'a')", "%s%d%n then a\n"},
        {LANGUAGE_FRENCH, "ECRIRE \"objet %s\" (MOI_MEME)", "objet a\n"},
    };
    for (const CASE& c : cases) {
        set_language(c.language);
        const uint32_t errors = main_catalogue.error_count;
        const RUN r = run("a", c.text);
        EXPECT_EQ(r.result, 0) << c.text;
        EXPECT_EQ(r.messages, c.message) << c.text;
        EXPECT_EQ(main_catalogue.error_count, errors) << c.text;
    }
}

// ---------------------------------------------------------------- lists and assignments

TEST_F(ActionExecution, AListEndsAtItsFirstStopOrFailure)
{
    EXPECT_EQ(run("a", "STOP_ALGO , n <-- 5").result, -2);
    EXPECT_EQ(value_of("a", "n"), "1");
    EXPECT_EQ(run("a", "n <-- 5 , STOP , n <-- 6").result, -1);
    EXPECT_EQ(value_of("a", "n"), "5");
    // A failure: the write after it does not run.
    const RUN failed = run("b", "DESTROY c , DESTROY c , WRITE \"after\" ()");
    EXPECT_EQ(failed.result, 1);
    EXPECT_EQ(failed.messages, "Error   : The object c is not defined in model\n");
}

TEST_F(ActionExecution, AssignmentsInstantiateTheirVariable)
{
    TLM1_VARIABLE* n = variable(object("a"), "n");
    ASSERT_NE(n, nullptr);
    n->flags |= VARIABLE_CONFIGURED;
    EXPECT_EQ(run("a", "n <-- n + 2").result, 0);
    EXPECT_EQ(value_of("a", "n"), "3");
    EXPECT_EQ(n->state, VARIABLE_INSTANTIATED);
    EXPECT_EQ(n->flags, VARIABLE_STUDY_VALUE);

    // Another object's variable, read again with the value just given.
    EXPECT_EQ(run("a", "x OF b <-- x + 1 , n OF c <-- n * 10").result, 0);
    EXPECT_EQ(value_of("b", "x"), "2.5");
    EXPECT_EQ(value_of("c", "n"), "30");
    EXPECT_EQ(value_of("a", "x"), "1.5");

    // A value that is not known: the partly reduced expression, instantiated all the same.
    EXPECT_EQ(run("b", "x <-- y * 2.0").result, 0);
    EXPECT_EQ(value_of("b", "x"), "y OF b * 2");
    EXPECT_EQ(variable(object("b"), "x")->state, VARIABLE_INSTANTIATED);

    // Run for an object that lacks the variable: nothing is assigned.
    const RUN missing = run("z", "n <-- 4", "build", "part");
    EXPECT_EQ(missing.result, 1);
    EXPECT_NE(missing.messages.find("n"), std::string::npos) << missing.messages;
    EXPECT_EQ(variable(object("z"), "n"), nullptr);
}

// ---------------------------------------------------------------- creation

TEST_F(ActionExecution, CreatedObjectsAreBuiltControlledAndBound)
{
    const RUN r = run("a", "BUILD k AN OBJECT OF_CLASS part DO (n OF k <-- 4 , ADD k IN next OF MYSELF)");
    EXPECT_EQ(r.result, 0) << r.messages;
    const TLM1_OBJECT* built = object("OD_1");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->kind(), OBJECT_CREATED_BY_ACTION);
    EXPECT_EQ(built->type_name, id("part"));
    EXPECT_EQ(built->state, OBJECT_CONTROLLED);
    EXPECT_EQ(built->file, id("build"));
    EXPECT_EQ(built->line, 0u);
    EXPECT_EQ(value_of("OD_1", "n"), "4");
    EXPECT_EQ(contents("OD_1", "next"), ""); // built from its type
    EXPECT_EQ(contents("a", "next"), "b c OD_1");

    // One per binding of a loop; a name that exists already is passed over.
    TLM1_OBJECT taken(FILE_READ_ELT(id("kb.tk"), 1), id("OD_3"), id("plain"), false);
    kb.objects.add(taken);
    EXPECT_EQ(run("a", "FOR_ALL x A next DO BUILD k AN OBJECT OF_CLASS valve DO ADD k IN next OF x").result,
              0);
    EXPECT_EQ(contents("b", "next"), "c OD_2");
    EXPECT_EQ(contents("c", "next"), "OD_4");
    EXPECT_EQ(contents("OD_1", "next"), "OD_5");
    EXPECT_EQ(object("OD_4")->type_name, id("valve"));
}

TEST_F(ActionExecution, AFailedCreationLeavesItsObject)
{
    set_language(LANGUAGE_FRENCH);
    const RUN r = run("a", "CONSTRUIRE k UN OBJET DE_TYPE strict FAIRE ECRIRE \"jamais\" ()");
    EXPECT_EQ(r.result, 1) << r.messages;
    EXPECT_EQ(count_of(r.messages, "Erreur  :"), 1u) << r.messages;
    EXPECT_EQ(r.messages.find("jamais"), std::string::npos) << r.messages;
    const TLM1_OBJECT* built = object("OD_1");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->kind(), OBJECT_CREATED_BY_ACTION);
    EXPECT_EQ(built->state, OBJECT_WITH_ERRORS);
}

// ---------------------------------------------------------------- destruction

TEST_F(ActionExecution, ADestroyedObjectLeavesEveryContentAndEveryLookup)
{
    const TLM1_OBJECT* c = object("c");
    EXPECT_EQ(run("b", "DESTROY c").result, 0);
    EXPECT_EQ(object("c"), nullptr);
    EXPECT_EQ(contents("a", "next"), "b");
    EXPECT_EQ(contents("b", "next"), "");
    EXPECT_EQ(live_objects(), "a b OD_taken z");
    // Still held where it was, until the algorithm ends.
    EXPECT_TRUE(c->destroyed());
    EXPECT_EQ(c->name, id("c"));
    EXPECT_EQ(kb.objects.remove_destroyed(), 1u);
    EXPECT_EQ(live_objects(), "a b z OD_taken"); // the last object took its place

    set_language(LANGUAGE_FRENCH);
    const RUN again = run("b", "DETRUIRE MOI_MEME , ECRIRE \"%s\" (MOI_MEME)");
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(again.messages, "b\n"); // the object running the rules stays readable
    EXPECT_EQ(object("b"), nullptr);
    EXPECT_EQ(contents("a", "next"), "");
}

TEST_F(ActionExecution, DestructionDuringAWalk)
{
    // Every binding of the loop destroyed as the loop goes.
    EXPECT_EQ(run("a", "FOR_ALL x A next DO DESTROY x").result, 0);
    EXPECT_EQ(live_objects(), "a OD_taken z");
    EXPECT_EQ(contents("a", "next"), "");
    EXPECT_EQ(kb.objects.remove_destroyed(), 2u);
    EXPECT_EQ(live_objects(), "a OD_taken z");
}

// A later binding of a walk names an object destroyed meanwhile: it reads as
// an object that is not defined, and the loop stops there.
TEST_F(ActionExecution, ABindingToADestroyedObjectReadsAsNoObject)
{
    const RUN r = run("a", "FOR_ALL x A next DO (TRANSFER_TO x , DESTROY c)");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.messages, "Error   : The object c is not defined in model\n");
    EXPECT_EQ(value_of("b", "n"), "7"); // b's entry rules ran
    EXPECT_EQ(value_of("c", "n"), "(none)");

    // A typed set collected after a destruction passes the destroyed object by.
    const RUN walk = run("a", "DESTROY b , FOR_ALL x AN OBJECT OF_CLASS part DO WRITE \"%s\" (x)");
    EXPECT_EQ(walk.result, 0);
    EXPECT_EQ(walk.messages, "a\n");
}

// ---------------------------------------------------------------- naming

TEST_F(ActionExecution, NamingFollowsTheNameEverywhere)
{
    const TLM1_OBJECT* b = object("b");
    EXPECT_EQ(run("a", "NAME b \"P\" ()").result, 0);
    EXPECT_EQ(object("b"), nullptr);
    EXPECT_EQ(object("OD_P"), b);
    EXPECT_EQ(contents("a", "next"), "OD_P c");
    EXPECT_EQ(contents("OD_P", "next"), "c");

    // The bindings follow the object they name.
    EXPECT_EQ(run("a", "FOR_ALL x A next DO (NAME x \"%s\" (x) , n OF x <-- 9 , WRITE \"%s\" (x))").messages,
              "OD_OD_P\nOD_c\n");
    EXPECT_EQ(value_of("OD_OD_P", "n"), "9");
    EXPECT_EQ(value_of("OD_c", "n"), "9");
    EXPECT_EQ(contents("a", "next"), "OD_OD_P OD_c");
}

TEST_F(ActionExecution, NamesThatCannotBeGiven)
{
    struct CASE {
        uint32_t language;
        const char* text;
        const char* message;
    };
    const CASE cases[] = {
        {LANGUAGE_ENGLISH, "NAME b \"taken\" ()", "Error   : The object taken is already defined in model\n"},
        {LANGUAGE_FRENCH, "NOMMER b \"%s\" ('taken')", "Erreur  : Objet taken deja defini dans le modele\n"},
    };
    for (const CASE& c : cases) {
        set_language(c.language);
        const RUN r = run("a", c.text);
        EXPECT_EQ(r.result, 1) << c.text;
        EXPECT_EQ(r.messages, c.message) << c.text;
        EXPECT_NE(object("b"), nullptr) << c.text;
    }
    set_language(LANGUAGE_ENGLISH);
    // A text that makes no identifier, or a keyword.
    for (const char* text : {"NAME b \"a b\" ()", "NAME b \"x;y\" ()"}) {
        const RUN r = run("a", text);
        EXPECT_EQ(r.result, 1) << text;
        EXPECT_EQ(count_of(r.messages, "Error"), 1u) << text << "\n" << r.messages;
        EXPECT_NE(object("b"), nullptr) << text;
        EXPECT_EQ(contents("a", "next"), "b c") << text;
    }
}

// ---------------------------------------------------------------- contents and transfers

TEST_F(ActionExecution, InterfaceContents)
{
    struct CASE {
        const char* self;
        const char* text;
        int32_t result;
        const char* owner;
        const char* interface;
        const char* contents;
        const char* message;
    };
    const CASE cases[] = {
        {"a", "ADD a IN one OF c", 0, "c", "one", "a", ""},
        {"a", "ADD MYSELF IN next OF b", 0, "b", "next", "c a", ""},
        {"a", "ADD b IN next", 1, "a", "next", "b c",
         "Error   : The object 'b' has already been defined in the interface next\n"},
        {"a", "SUPPRESS b IN next", 0, "a", "next", "c", ""},
        {"a", "SUPPRESS a IN next OF b", 0, "b", "next", "c", ""}, // not there: nothing changes
        // Verified in a part, run for an object without the contents.
        {"z", "ADD b IN next", 1, "z", "next", "(none)", "Error   : The interface next is not defined.\n"},
        {"z", "SUPPRESS b IN next", 1, "z", "next", "(none)",
         "Error   : The interface next is not defined.\n"},
        // An object destroyed in the same list.
        {"a", "DESTROY c , ADD c IN next OF b", 1, "b", "next", "",
         "Error   : The object c is not defined in model\n"},
    };
    for (const CASE& c : cases) {
        const RUN r = run(c.self, c.text, "build", "part");
        EXPECT_EQ(r.result, c.result) << c.text;
        EXPECT_EQ(r.messages, c.message) << c.text;
        EXPECT_EQ(contents(c.owner, c.interface), c.contents) << c.text;
    }
}

TEST_F(ActionExecution, TransferRunsTheEntryRulesOfTheObject)
{
    EXPECT_EQ(run("a", "TRANSFER_TO b").result, 0);
    EXPECT_EQ(value_of("b", "n"), "7");
    EXPECT_EQ(value_of("a", "n"), "1");
    EXPECT_EQ(run("a", "FOR_ALL x A next DO TRANSFER_TO x").result, 0);
    EXPECT_EQ(value_of("c", "n"), "7");
}

// Objects whose rules transfer to each other: the transfers nest until they
// are refused, and the error ends every rule on the way back.
TEST_F(ActionExecution, TransfersInALoopAreRefusedAtTheirDepthLimit)
{
    const RUN r = run("a", "TRANSFER_TO b", "bare");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(count_of(r.messages, "Error   :"), 1u);
    EXPECT_EQ(
        count_of(r.messages, "Error   : Transfers are nested more than 1000 levels deep: the transfer to "),
        1u);
    // Nothing is left nested: a transfer runs again.
    EXPECT_EQ(run("a", "TRANSFER_TO b").result, 0);
    EXPECT_EQ(value_of("b", "n"), "7");
}

// ---------------------------------------------------------------- loops

TEST_F(ActionExecution, LoopsRunForEachBindingUntilAnError)
{
    struct CASE {
        const char* self;
        const char* text;
        int32_t result;
        const char* messages;
    };
    const CASE cases[] = {
        {"c", "FOR_ALL x A next DO STOP_ERROR \"never\" ()", 0, ""},
        {"a", "FOR_ALL x A next DO WRITE \"%s\" (x)", 0, "b\nc\n"},
        // A stop without error goes on with the next binding and is the result.
        {"a", "FOR_ALL x A next DO (WRITE \"%s\" (x) , STOP)", -1, "b\nc\n"},
        {"a", "FOR_ALL x A next DO (WRITE \"%s\" (x) , STOP_ALGOS)", -3, "b\nc\n"},
        // An error stop ends the loop with the number of errors.
        {"a", "FOR_ALL x A next DO STOP_ERROR \"bad %s\" (x)", 1, "bad b\n"},
        {"a", "FOR_ALL x AN OBJECT OF_CLASS part VERIFYING x <> b DO WRITE \"%s\" (x)", 0, "a\nc\n"},
        // Nested loops: the inner set read for the outer binding, or for the current object.
        {"a", "FOR_ALL x AN OBJECT OF_CLASS valve DO FOR_ALL y A next DO WRITE \"%s %s\" (x, y)", 0,
         "c b\nc c\n"},
        {"a", "FOR_ALL x AN OBJECT OF_CLASS part DO FOR_ALL y A next OF x DO WRITE \"%s %s\" (x, y)", 0,
         "a b\na c\nb c\n"},
    };
    for (const CASE& c : cases) {
        const RUN r = run(c.self, c.text);
        EXPECT_EQ(r.result, c.result) << c.text;
        EXPECT_EQ(r.messages, c.messages) << c.text;
    }
    // The condition of a filtered set is tested for each candidate when the
    // binding advances, with the values the actions gave meanwhile.
    EXPECT_EQ(run("a", "FOR_ALL x A next VERIFYING n OF x = 1 DO (WRITE \"%s\" (x) , n OF c <-- 3)").messages,
              "b\n");
    EXPECT_EQ(run("a",
                  "n OF b <-- 2 , n OF c <-- 1 , FOR_ALL x AN OBJECT OF_CLASS part VERIFYING n OF x = 1 DO "
                  "WRITE \"%s\" (x)")
                  .messages,
              "a\nc\n");
}

// ---------------------------------------------------------------- systems and traces

TEST_F(ActionExecution, SolvingASystemOfTheAlgorithm)
{
    const RUN r = run("a", "SOLVE_SYSTEM(s1)");
    EXPECT_EQ(r.result, 0) << r.messages;
    for (const char* part : {"a", "b", "c"})
        EXPECT_EQ(value_of(part, "x"), "2.5") << part;
    EXPECT_EQ(kb.algorithms.find(id("build"))->find_equation_system(id("s1"))->rows.nb_cur(), 0u);

    // Run under an algorithm that has no such system.
    const RUN lacking = run("a", "SOLVE_SYSTEM(s1)", "bare");
    EXPECT_EQ(lacking.result, 1);
    EXPECT_EQ(lacking.messages, "Error   : The system s1 is not defined in the algorithme bare.\n");
}

TEST_F(ActionExecution, ActionsAreTracedFromLevelFour)
{
    ALGORITHME_OD* algorithm = kb.algorithms.find(id("build"));
    algorithm->trace_level = 3;
    EXPECT_EQ(run("a", "DESTROY c").messages, "");
    algorithm->trace_level = 4;
    EXPECT_EQ(run("a", "DESTROY b , WRITE \"done\" ()").messages,
              "During the execution of the operator ,,\n"
              "During the execution of the operator DESTROY,\n"
              "done\n");
    set_language(LANGUAGE_FRENCH);
    EXPECT_EQ(run("a", "ARRET").messages, "Lors de l'execution de l'operateur ARRET,\n");
}

} // namespace
