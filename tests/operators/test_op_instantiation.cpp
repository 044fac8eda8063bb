// Instantiation of expressions for the objects of a small verified base:
// accesses to variables and the current object, computations, contexts and
// assignments, interface accesses, cardinals and inclusions, failure tests,
// replaced failures, quantifiers over sets (with K out of N and filters),
// unknowns and their term list, list reduction, and expansions over many
// objects, which instantiate, reduce and print without native recursion
// along their chains.  Each result is printed in both languages.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "level1/check/kb_verify.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/parse/expression_text.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

#include "tests/level1/kb_text_fixture.h"

namespace {

// What one instantiation gave.
struct OUTCOME {
    uint32_t node = 0; // the instantiated node
    uint32_t errors = 0;
    std::string french;  // the instantiated node printed
    std::string english; // the same, English keywords
    std::string messages;
};

class Instantiation : public kbtest::KnowledgeBaseText {
protected:
    void SetUp() override
    {
        KnowledgeBaseText::SetUp();
        set_language(LANGUAGE_ENGLISH);
        ASSERT_TRUE(load(base)) << messages();
        ASSERT_TRUE(verify_knowledge_base(kb)) << messages();
        messages();
    }

    // The base: parts with integer, real and boolean attributes, two failures
    // and interfaces to other parts; a part whose second failure is replaced
    // by the first; plain objects without failures.
    static constexpr const char* base = "CLASS part ;\n"
                                        "  ATTRIBUTE n DOMAIN INTEGER DEFAULT 1 ;\n"
                                        "  ATTRIBUTE x DOMAIN REAL DEFAULT 1.5 ;\n"
                                        "  ATTRIBUTE on DOMAIN BOOLEAN DEFAULT TRUE ;\n"
                                        "  FAILURE f1 ;\n"
                                        "  FAILURE f2 ;\n"
                                        "  INTERFACE next KIND part CARDINAL 0 TO INFINITY ;\n"
                                        "  INTERFACE one KIND part CARDINAL 1 TO 1 ;\n"
                                        "CLASS plain ;\n"
                                        "  ATTRIBUTE n DOMAIN INTEGER DEFAULT 2 ;\n"
                                        "SYSTEM_OBJECT a IS_A part ;\n"
                                        "  INTERFACE next = b c ;\n"
                                        "  INTERFACE one = b ;\n"
                                        "SYSTEM_OBJECT b IS_A part ;\n"
                                        "  INTERFACE next = c ;\n"
                                        "  INTERFACE one = c ;\n"
                                        "SYSTEM_OBJECT c IS_A part ;\n"
                                        "  INTERFACE one = a ;\n"
                                        "SYSTEM_OBJECT z IS_A plain ;\n"
                                        "CLASS spare ;\n"
                                        "  FAILURE f1 ;\n"
                                        "  FAILURE f2 RELIABILITY_DATA MODEL_REPLACED REPLACES f1 ;\n"
                                        "  FAILURE f3 RELIABILITY_DATA MODEL_REPLACED REPLACES f2 ;\n"
                                        "SYSTEM_OBJECT s IS_A spare ;\n";

    // The text verified in the type (which must succeed), then instantiated
    // for the object; printed in both languages.
    OUTCOME instantiate(const char* type_name, const char* object_name, const std::string& text,
                        TEXT_MODE mode = TEXT_TERM)
    {
        OUTCOME o;
        const uint32_t verified = verify_text(type_name, text, mode);
        if (verified == 0)
            return o;
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.current_object = object(object_name);
        o = instantiate_node(env, verified);
        EXPECT_EQ(env.level, 0u) << text;
        EXPECT_EQ(env.binding_count(), 0u) << text;
        EXPECT_EQ(env.current_object, object(object_name)) << text;
        EXPECT_EQ(env.defining_access, 0u) << text;
        return o;
    }

    uint32_t verify_text(const char* type_name, const std::string& text, TEXT_MODE mode = TEXT_TERM)
    {
        const TLM1_EXPRESSION source = parse_expression_node(kb.expressions, text.c_str(), &kb.names, mode);
        EXPECT_TRUE(source) << text << "\n" << messages();
        if (!source)
            return 0;
        TLM1_VERIF_ENVIRONNEMENT venv(kb);
        venv.current_type = type(type_name);
        TLM1_EXPRESSION verified = source;
        const uint32_t errors = source.verify(venv, verified);
        EXPECT_EQ(errors, 0u) << text << "\n" << messages();
        messages();
        return errors == 0 ? verified.index() : 0;
    }

    OUTCOME instantiate_node(TLM0_INST_ENVIRONNEMENT& env, uint32_t node)
    {
        OUTCOME o;
        const uint32_t depth = main_catalogue.context_depth();
        o.errors = env.reduce_node(node);
        o.node = node;
        EXPECT_EQ(main_catalogue.context_depth(), depth);
        o.messages = messages();
        o.french = printed(node, LANGUAGE_FRENCH);
        o.english = printed(node, LANGUAGE_ENGLISH);
        return o;
    }

    // One text instantiated for an object, with the node printed in both languages.
    struct PRINTED {
        const char* object;
        const char* text;
        const char* french;
        const char* english;
        TEXT_MODE mode = TEXT_TERM;
    };
    void expect_printed(const char* type_name, std::initializer_list<PRINTED> cases)
    {
        for (const PRINTED& c : cases) {
            const OUTCOME o = instantiate(type_name, c.object, c.text, c.mode);
            EXPECT_EQ(o.errors, 0u) << c.text << "\n" << o.messages;
            EXPECT_EQ(o.french, c.french) << c.text;
            EXPECT_EQ(o.english, c.english) << c.text;
        }
    }

    std::string printed(uint32_t node, uint32_t language)
    {
        set_language(language);
        const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(kb.expressions.node(node), &kb.names);
        set_language(LANGUAGE_ENGLISH);
        return node == 0 ? std::string("(none)") : std::string(text.text() != nullptr ? text.text() : "");
    }
};

TEST_F(Instantiation, AccessesNameTheObjectThatHoldsTheVariable)
{
    expect_printed("part", {
                               {"a", "n", "n DE a", "n OF a"},
                               {"a", "n + 1", "n DE a + 1", "n OF a + 1"},
                               // The conversion of n to a real prints as a blank.
                               {"a", "x * 2.0 + n", "(x DE a * 2) +  n DE a", "(x OF a * 2) +  n OF a"},
                               {"a", "NOT on OR f1", "(NON on DE a) OU f1 DE a", "(NOT on OF a) OR f1 OF a"},
                               {"a", "n(b) + n", "n DE b + n DE a", "n OF b + n OF a"},
                           });
}

// A context instantiates its expression for the object it designates and
// disappears; the target of an assignment stays a target.
TEST_F(Instantiation, ContextsAndAssignments)
{
    expect_printed("part", {
                               {"a", "b :: n + 1", "n DE b + 1", "n OF b + 1"},
                               {"a", "one :: (n + n(c))", "n DE b + n DE c", "n OF b + n OF c"},
                               {"a", "n <-- b :: n", "n DE a <-- n DE b", "n OF a <-- n OF b", TEXT_ACTION},
                               {"a", "n <-- 1 , on <-- FALSE", "n DE a <-- 1,\non DE a <-- FAUX",
                                "n OF a <-- 1,\non OF a <-- FALSE", TEXT_ACTION},
                           });
}

// A variable that the object does not hold is reported twice and leaves the
// node as it was; an access that names its object never reaches the current
// reliability model.
TEST_F(Instantiation, AVariableTheObjectDoesNotHold)
{
    const OUTCOME o = instantiate("part", "z", "x + 1.0");
    EXPECT_EQ(o.errors, 2u);
    EXPECT_NE(o.messages.find("The access to global variables in the expression 'x' is not allowed."),
              std::string::npos)
        << o.messages;
    EXPECT_NE(o.messages.find("The expression x is not a variable access."), std::string::npos) << o.messages;
}

// The contents an interface access reaches must hold one object; CARDINAL
// counts them and INCLUDED_IN looks among them.  Contents that do not exist
// are reported, and the node is left as it was.
TEST_F(Instantiation, InterfaceAccessesCardinalsAndInclusions)
{
    struct CASE {
        const char* object;
        const char* text;
        uint32_t errors;
        const char* french; // or the message
        const char* english;
    };
    const CASE cases[] = {
        {"a", "n(one)", 0, "n DE b", "n OF b"},
        {"b", "n(one)", 0, "n DE c", "n OF c"},
        {"a", "CARDINAL(next)", 0, "2", "2"},
        {"b", "CARDINAL(next) + 1", 0, "1 + 1", "1 + 1"},
        {"c", "CARDINAL(next)", 0, "0", "0"},
        {"a", "c INCLUDED_IN next", 0, "VRAI", "TRUE"},
        {"b", "a INCLUDED_IN next", 0, "FAUX", "FALSE"},
        {"a", "z INCLUDED_IN part", 0, "FAUX", "FALSE"},
        {"a", "b INCLUDED_IN part", 0, "VRAI", "TRUE"},
    };
    for (const CASE& c : cases) {
        const OUTCOME o = instantiate("part", c.object, c.text);
        EXPECT_EQ(o.errors, c.errors) << c.text << "\n" << o.messages;
        if (c.errors == 0) {
            EXPECT_EQ(o.french, c.french) << c.text;
            EXPECT_EQ(o.english, c.english) << c.text;
        } else {
            EXPECT_NE(o.messages.find(c.english), std::string::npos) << c.text << "\n" << o.messages;
        }
    }
    // Made by hand: verification refuses an access through a multiple interface.
    const TLM1_EXPRESSION next = kb.expressions.make_access(&qop_interface_access, id("next"), 0);
    for (const char* owner : {"a", "z"}) {
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.current_object = object(owner);
        const OUTCOME o = instantiate_node(env, next.index());
        EXPECT_EQ(o.errors, 1u) << owner;
        EXPECT_EQ(o.english, "next") << owner << ": left as it was";
        EXPECT_NE(o.messages.find(
                      *owner == 'a'
                          ? "The cardinality 2 of the interface next is too big. Required cardinality : 1."
                          : "The interface next is not defined."),
                  std::string::npos)
            << o.messages;
    }
    // Inclusion of an object that does not exist.
    {
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.current_object = object("a");
        const TLM1_EXPRESSION included = kb.expressions.make_binary(
            &qop_included_in, kb.expressions.make_leaf(&qop_object_access, id("nobody")),
            kb.expressions.make_access(&qop_interface_access, id("next"), 0));
        const OUTCOME o = instantiate_node(env, included.index());
        EXPECT_EQ(o.errors, 1u);
        EXPECT_EQ(o.node, included.index());
        EXPECT_EQ(o.messages, "Error   : The object nobody is not defined in model\n");
    }
    const TLM1_EXPRESSION cardinal = kb.expressions.make_unary(
        &qop_cardinal,
        kb.expressions.make_access(&qop_interface_access, id("next"),
                                   kb.expressions.make_leaf(&qop_object_access, id("nobody")).index()));
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    env.current_object = object("a");
    const OUTCOME o = instantiate_node(env, cardinal.index());
    EXPECT_EQ(o.errors, 1u);
    EXPECT_NE(o.messages.find("nobody"), std::string::npos) << o.messages;
}

// The object of an access through contents emptied after the verification
// cannot be given: the instantiation of the expression is abandoned with one
// error, and the environment is as it was -- binding levels, current object,
// message contexts -- also from inside a quantifier and a context.
TEST_F(Instantiation, AnAbandonedAccessEndsTheExpressionWithAnError)
{
    TLM0_INTERFACE* one = object("b")->interfaces.find(id("one"));
    one->remove_objects(TLM_NAME_LIST(one->objects()));
    for (const char* text :
         {"n(one(b))", "SUM FOR_ALL y A next OF_TERMS n(one(y))", "c :: (a :: n(one(b)))"}) {
        const OUTCOME o = instantiate("part", "a", text);
        EXPECT_EQ(o.errors, 1u) << text;
        EXPECT_EQ(o.messages, "Error   : Unsuitable quantity of objects in the interface one.\n\tRequired : "
                              "1.\n\tResult : 0\n")
            << text;
    }
}

// Quantifiers expand over the objects of their set, the first object
// leftmost; an empty set gives the quantifier's empty value.
TEST_F(Instantiation, QuantifiersExpandOverTheirSets)
{
    expect_printed(
        "part",
        {
            {"a", "SUM FOR_ALL y A OBJECT OF_CLASS part OF_TERMS n(y)", "(n DE a + n DE b) + n DE c",
             "(n OF a + n OF b) + n OF c"},
            {"a", "SUM FOR_ALL y A next OF_TERMS (n(y) * 2)", "(n DE b * 2) + (n DE c * 2)",
             "(n OF b * 2) + (n OF c * 2)"},
            {"c", "SUM FOR_ALL y A next OF_TERMS n(y)", "0", "0"},
            {"c", "PRODUCT FOR_ALL y A next OF_TERMS x(y)", "1", "1"},
            {"a", "PRODUCT FOR_ALL y A next OF_TERMS x(y)", "x DE b * x DE c", "x OF b * x OF c"},
            {"b", "MAXIMUM FOR_ALL y A next OF_TERMS n(y)", "n DE c", "n OF c"},
            {"a", "MAXIMUM FOR_ALL y A next OF_TERMS n(y)", "MAX(n DE b, n DE c)", "MAX(n OF b, n OF c)"},
            {"a", "MINIMUM FOR_ALL y A next OF_TERMS x(y)", "MIN(x DE b, x DE c)", "MIN(x OF b, x OF c)"},
            {"c", "IT_EXISTS y A next SUCH_THAT on(y)", "FAUX", "FALSE"},
            {"c", "FOR_ANY y A next WE_HAVE on(y)", "VRAI", "TRUE"},
            {"a", "IT_EXISTS y A next SUCH_THAT on(y)", "on DE b OU on DE c", "on OF b OR on OF c"},
            {"a", "FOR_ANY y A next WE_HAVE n(y) > n", "(n DE b > n DE a) ET (n DE c > n DE a)",
             "(n OF b > n OF a) AND (n OF c > n OF a)"},
            {"a", "IT_EXISTS AT_LEAST 2 y INCLUDED_IN next SUCH_THAT on(y)",
             "(AU_MOINS 2 PARMI (on DE b, on DE c))", "(AT_LEAST 2 WITHIN (on OF b, on OF c))"},
            // A filter keeps the objects for which it holds.
            {"a", "SUM FOR_ALL y A OBJECT OF_CLASS part VERIFYING CARDINAL(next(y)) > 0 OF_TERMS n(y)",
             "n DE a + n DE b", "n OF a + n OF b"},
            // Two names: every pair, the last name varying fastest.
            {"a", "SUM FOR_ALL y A next OF_TERMS SUM FOR_ALL w A next(y) OF_TERMS n(w)", "n DE c + 0",
             "n OF c + 0"},
        });
}

// FAILURE(o) joins (f = TRUE) over the failures of o by OR, WORKING(o)
// joins (f = FALSE) by AND, the last failure leftmost; an object without
// failures gives the literal.
TEST_F(Instantiation, FailureTestsExpandOverTheFailuresOfTheObject)
{
    expect_printed("part", {
                               {"a", "FAILURE", "(f2 DE a = VRAI) OU (f1 DE a = VRAI)",
                                "(f2 OF a = TRUE) OR (f1 OF a = TRUE)"},
                               {"a", "WORKING(b)", "(f2 DE b = FAUX) ET (f1 DE b = FAUX)",
                                "(f2 OF b = FALSE) AND (f1 OF b = FALSE)"},
                               {"a", "WORKING(z)", "VRAI", "TRUE"},
                               {"a", "FAILURE(z)", "FAUX", "FALSE"},
                           });
}

// A failure replaced in its reliability data stands for its replacement,
// except as the target of an assignment; a replacement that meets another
// replaced failure is refused.
TEST_F(Instantiation, ReplacedFailures)
{
    // The verified replacements, as the verification of the reliability data keeps them.
    TLM1_OBJECT* spare = object("s");
    for (const auto& [failure, replaced] : {std::pair{"f2", "f1"}, std::pair{"f3", "f2"}}) {
        TLM1_VARIABLE* v = spare->variables.find(id(failure));
        ASSERT_NE(v, nullptr);
        ASSERT_NE(v->instantiated_fiab_data(), nullptr) << failure;
        v->instantiated_fiab_data()->replaced_failure = verify_text("spare", replaced);
    }
    struct CASE {
        const char* text;
        TEXT_MODE mode;
        uint32_t errors;
        const char* english; // the node, or the message
    };
    const CASE cases[] = {
        {"f2", TEXT_TERM, 0, "f1 OF s"},
        {"f2(s) OR f1", TEXT_TERM, 0, "f1 OF s OR f1 OF s"},
        {"f2 <-- f2", TEXT_ACTION, 0, "f2 OF s <-- f1 OF s"},
        {"f3", TEXT_TERM, 1,
         "Error   : Impossible to replace the failure f2(s) which already replaces f3(s).\n"},
    };
    for (const CASE& c : cases) {
        const OUTCOME o = instantiate("spare", "s", c.text, c.mode);
        EXPECT_EQ(o.errors, c.errors) << c.text << "\n" << o.messages;
        EXPECT_EQ(c.errors == 0 ? o.english : o.messages, c.english) << c.text;
    }
    // The French text of the refusal.
    set_language(LANGUAGE_FRENCH);
    uint32_t node = verify_text("spare", "f3");
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    env.current_object = object("s");
    EXPECT_EQ(env.reduce_node(node), 1u);
    EXPECT_NE(messages().find("La panne f2(s) ne peut \xEAtre remplac\xE9"
                              "e car elle remplace d\xE9j\xE0 f3(s)."),
              std::string::npos);
}

// The unknowns of an equation enter the term list once each, in the order of
// their first instantiation, after the entries already there.
TEST_F(Instantiation, UnknownsEnterTheTermListOnce)
{
    const uint32_t equation = verify_text("part", "?x + 2.0 * ?x(b) = ?x + n", TEXT_FORMULA);
    ASSERT_NE(equation, 0u);
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    env.current_object = object("a");
    env.terms.add(TLM1_LINEAR_TERM{}); // the constant term
    const OUTCOME o = instantiate_node(env, equation);
    EXPECT_EQ(o.errors, 0u) << o.messages;
    ASSERT_EQ(env.terms.nb_cur(), 3u);
    EXPECT_EQ(env.terms.element(1)->unknown, 0u);
    EXPECT_EQ(printed(env.terms.element(2)->unknown, LANGUAGE_ENGLISH), "? x OF a");
    EXPECT_EQ(printed(env.terms.element(3)->unknown, LANGUAGE_ENGLISH), "? x OF b");
    EXPECT_EQ(env.defining_access, 0u);
    // An unknown that does not instantiate is reported under its context and
    // enters nothing; the other one enters.
    TLM0_INST_ENVIRONNEMENT elsewhere(kb, false);
    elsewhere.current_object = object("z");
    const OUTCOME failed = instantiate_node(elsewhere, equation);
    EXPECT_NE(failed.errors, 0u);
    EXPECT_NE(
        failed.messages.find("During the instanciation of the unknown ? x,\nError   : The access to global "
                             "variables in the expression 'x' is not allowed."),
        std::string::npos)
        << failed.messages;
    ASSERT_EQ(elsewhere.terms.nb_cur(), 1u);
    EXPECT_EQ(printed(elsewhere.terms.element(1)->unknown, LANGUAGE_ENGLISH), "? x OF b");
}

// The items of a list are reduced from the last to the first; the rebuilt
// list nests to the right.
TEST_F(Instantiation, ListReduction)
{
    TLM1_EXPRESSION_TAB& t = kb.expressions;
    const auto i = [&](int32_t v) { return t.make_integer_constant(v); };
    const TLM1_EXPRESSION sum = t.make_binary(&qop_integer_plus, i(1), i(1));
    const TLM1_EXPRESSION n = t.node(t.find_variable_access(id("n"), id("a")));
    const TLM1_EXPRESSION known =
        t.make_binary(&qop_free_separation, t.make_binary(&qop_free_separation, i(4), sum), i(6));
    const TLM1_EXPRESSION open =
        t.make_binary(&qop_free_separation, t.make_binary(&qop_free_separation, n, sum), i(6));
    TLM0_INST_ENVIRONNEMENT env(kb, true);
    TLM1_EXPRESSION out;
    EXPECT_TRUE(qop_free_separation.reduce_list(env, known, out));
    EXPECT_EQ(out,
              t.make_binary(&qop_free_separation, i(4), t.make_binary(&qop_free_separation, i(2), i(6))));
    EXPECT_FALSE(qop_free_separation.reduce_list(env, open, out));
    EXPECT_EQ(out, t.make_binary(&qop_free_separation, n, t.make_binary(&qop_free_separation, i(2), i(6))));
    EXPECT_EQ(messages(), "");
}

// Nesting that is not a chain of one operator is refused past a limit,
// with a message; a nesting within it instantiates.
TEST_F(Instantiation, NestingBeyondTheLimitIsRefused)
{
    TLM1_EXPRESSION_TAB& t = kb.expressions;
    TLM1_EXPRESSION nested = t.make_integer_constant(1);
    for (int k = 0; k < 1500; ++k) {
        nested = t.make_unary(&qop_integer_unary_minus, nested);
        if (k == 500) {
            TLM0_INST_ENVIRONNEMENT env(kb, false);
            uint32_t node = nested.index();
            EXPECT_EQ(env.reduce_node(node), 0u);
            EXPECT_EQ(node, nested.index());
        }
    }
    TLM0_INST_ENVIRONNEMENT env(kb, false);
    uint32_t node = nested.index();
    EXPECT_EQ(env.reduce_node(node), 1u);
    EXPECT_EQ(messages(),
              "Error   : The expression is nested more than 1000 levels deep: it cannot be instantiated.\n");
    set_language(LANGUAGE_FRENCH);
    env.reduce_node(node = nested.index());
    EXPECT_EQ(messages(), "Erreur  : L'expression est imbriqu\xE9"
                          "e sur plus de 1000 niveaux : elle ne peut pas \xEAtre instanci\xE9"
                          "e.\n");
}

// A quantifier over 100 000 objects builds chains 100 000 deep: they
// instantiate, fold to their value and print without native recursion along
// them.  The objects are added after the verification and hold nothing.
TEST_F(Instantiation, QuantifiersOverAHundredThousandObjects)
{
    constexpr int count = 100000;
    for (int k = 1; k <= count; ++k)
        kb.objects.add(TLM1_OBJECT(id(("g" + std::to_string(k)).c_str()), id("plain"), true));
    const int plain = count + 1; // and z
    {
        const uint32_t sum =
            verify_text("part", "SUM FOR_ALL y A OBJECT OF_CLASS plain OF_TERMS CARDINAL(next)");
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.current_object = object("a");
        const OUTCOME o = instantiate_node(env, sum);
        EXPECT_EQ(o.errors, 0u) << o.messages.substr(0, 500);
        // ((2 + 2) + 2) ... + 2, the first object leftmost.
        std::string expected = std::string(plain - 2, '(') + "2 + 2";
        for (int k = 2; k < plain; ++k)
            expected += ") + 2";
        EXPECT_TRUE(o.english == expected) << o.english.substr(0, 100);
        EXPECT_TRUE(o.french == expected);
        uint32_t folded = o.node;
        EXPECT_TRUE(kb.expressions.node(o.node).constant_value(env, folded));
        EXPECT_EQ(kb.expressions.key_at(folded), integer_key(2 * plain));
    }
    {
        const uint32_t any = verify_text("part", "FOR_ANY y A OBJECT OF_CLASS plain WE_HAVE y <> a");
        TLM0_INST_ENVIRONNEMENT env(kb, true);
        env.current_object = object("a");
        uint32_t node = any;
        EXPECT_EQ(env.instantiate_expression("a", FILE_READ_ELT(), node, msg::INST_op_no_name), 0u);
        EXPECT_EQ(node, kb.expressions.true_node().index());
    }
    EXPECT_EQ(messages(), "");
}

// A GIVEN part enumerates every combination of its names, each later set
// collected again from the objects bound before it; a filter applies to the
// name it follows, also when later names come after it.
TEST_F(Instantiation, GivenPartsEnumerateTheirCombinations)
{
    struct CASE {
        const char* text;
        const char* combinations;
    };
    const CASE cases[] = {
        {"GIVEN y A OBJECT OF_CLASS part AND w A next(y)", "a b|a c|b c|"},
        {"GIVEN y A next AND w A OBJECT OF_CLASS plain", "b z|c z|"},
        {"GIVEN y A OBJECT OF_CLASS part AND w A next(y) VERIFYING w <> c , GIVEN v A next(w)", "a b c|"},
        // Each filter stays with its own name when the later sets are collected again.
        {"GIVEN y A OBJECT OF_CLASS part AND w A next(y) VERIFYING w <> c , GIVEN v A OBJECT OF_CLASS part "
         "VERIFYING v = a",
         "a b a|"},
        {"GIVEN y A next VERIFYING y = z", ""},
    };
    for (const CASE& c : cases) {
        const uint32_t given = verify_text("part", c.text);
        ASSERT_NE(given, 0u) << c.text;
        TLM0_INST_ENVIRONNEMENT env(kb, false);
        env.current_object = object("a");
        env.next_level();
        uint32_t at_least = 0;
        kb.expressions.node(given).enumerate(env, at_least);
        EXPECT_EQ(env.product_flag, 0u) << c.text;
        std::string found;
        for (uint32_t guard = 0; guard < 100 && env.next_combination() != 0; ++guard) {
            for (const char* name : {"y", "w", "v"})
                if (const uint32_t value = env.bound_value(id(name)))
                    found += (found.empty() || found.back() == '|' ? "" : " ") + std::string(text(value));
            found += '|';
        }
        EXPECT_EQ(found, c.combinations) << c.text;
        EXPECT_EQ(messages(), "") << c.text;
    }
}

} // namespace
