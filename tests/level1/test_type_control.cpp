// The controls of types after inheritance: the order of the states they
// advance, errors counted before keeping a type failed, and the verification
// environment given back as it was found; failing members all reported, in
// order, under the context of the type.
#include <gtest/gtest.h>

#include <string>

#include "level1/check/type_control.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

class TypeControl : public kbtest::KnowledgeBaseText {
protected:
    // Each step of the verification over the types in the state it takes, in table order.
    template <class STEP> void over_types(uint32_t state, STEP step)
    {
        for (uint32_t i = 1; i <= kb.types.nb_cur(); ++i)
            if (kb.types.element(i)->state == state)
                step(*kb.types.element(i));
    }
};

TEST_F(TypeControl, StatesAdvanceThroughTheControlsInOrder)
{
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    ASSERT_TRUE(load("SYSTEM_NAMES s1 ;\n"
                     "CLASS empty ;\n"
                     "CLASS full ;\n"
                     " ATTRIBUTE a DOMAIN INTEGER ; x DOMAIN REAL ;\n"
                     " INTERFACE i KIND empty ;\n"
                     " EQUATION q EQUATION_SYSTEM s1 FORMULA ?x = 1.0 ;\n"
                     " INTERACTION r IF TRUE THEN a <-- 1 ;\n"
                     " OCCURRENCE o MAY_OCCUR TRANSITION t DIST EXP ( 1 ) INDUCING a <-- 2 ;\n"
                     "CLASS heir KIND_OF full ;\n"
                     "CLASS lost KIND_OF nowhere ;\n"))
        << messages();
    over_types(TYPE_DECLARED, [&](TLM1_TYPE& t) { t.resolve_parents(kb.types, kb.names); });
    over_types(TYPE_PARENTS_RESOLVED,
               [&](TLM1_TYPE& t) { t.inherit_members(kb.types, kb.names, kb.domains); });
    EXPECT_EQ(type_states(), "empty:3 full:3 heir:3 lost:0");
    messages();

    TLM1_VERIF_ENVIRONNEMENT env(kb);
    over_types(TYPE_MEMBERS_INHERITED, [&](TLM1_TYPE& t) { EXPECT_EQ(control_interfaces(env, t), 0u); });
    EXPECT_EQ(type_states(), "empty:4 full:4 heir:4 lost:0");
    over_types(TYPE_INTERFACES_CONTROLLED, [&](TLM1_TYPE& t) { EXPECT_EQ(control(env, t), 0u); });
    EXPECT_EQ(type_states(), "empty:7 full:7 heir:7 lost:0");
    EXPECT_EQ(messages(), "");
}

TEST_F(TypeControl, EarlierErrorsKeepTheTypeFailedAndTheEnvironmentIsGivenBack)
{
    set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
    // A description given twice is counted on the type while it is read.
    EXPECT_FALSE(load("CLASS twice ;\n DESCRIPTION \"one\" ;\n DESCRIPTION \"two\" ;\nCLASS sound ;\n"));
    messages();
    TLM1_TYPE& twice = *type("twice");
    TLM1_TYPE& sound = *type("sound");
    ASSERT_NE(twice.error_count, 0u);
    // The passes keep the count: the type ends each of them in state 0.
    EXPECT_NE(twice.resolve_parents(kb.types, kb.names), 0u);
    EXPECT_EQ(twice.state, TYPE_FAILED);

    TLM1_VERIF_ENVIRONNEMENT env(kb);
    env.declare_name(id("outer")); // something the controls must leave as it is
    const uint32_t level = env.level;
    const uint32_t bindings = env.binding_count();
    for (TLM1_TYPE* t : {&twice, &sound}) {
        SCOPED_TRACE(text(t->name));
        t->state = TYPE_MEMBERS_INHERITED;
        control_interfaces(env, *t);
        EXPECT_EQ(t->state, t == &twice ? TYPE_FAILED : TYPE_INTERFACES_CONTROLLED);
        t->state = TYPE_INTERFACES_CONTROLLED;
        EXPECT_EQ(control(env, *t) != 0, t == &twice);
        EXPECT_EQ(t->state, t == &twice ? TYPE_FAILED : TYPE_CONTROLLED);
        EXPECT_EQ(env.current_type, nullptr);
        EXPECT_EQ(env.level, level);
        EXPECT_EQ(env.binding_count(), bindings);
        EXPECT_EQ(env.top_binding()->name, id("outer"));
    }
    EXPECT_EQ(messages(), "");
}

TEST_F(TypeControl, EveryFailingMemberIsReportedInOrderUnderTheTypeContext)
{
    for (uint32_t language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
        set_languages(LANGUAGE_ENGLISH, language);
        kb.types.clear();
        ASSERT_TRUE(load("CLASS drawn ;\n")) << messages();
        TLM1_TYPE& drawn = *type("drawn");
        for (const char* name : {"first", "second"}) {
            GR_VARIANT v(FILE_READ_ELT(id("kb.xml"), 4), id(name));
            v.visualisation = id(name); // no visualisation is declared
            drawn.add_gr_variant(v, kb.names);
        }
        drawn.state = TYPE_INTERFACES_CONTROLLED;
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        EXPECT_NE(control(env, drawn), 0u);
        EXPECT_EQ(drawn.state, TYPE_FAILED);
        EXPECT_EQ(env.current_type, nullptr);
        const std::string out = messages();
        const bool english = language == LANGUAGE_ENGLISH;
        EXPECT_EQ(count_of(out, english ? "kb.tk(1) : During the control of the class drawn,\n"
                                        : "kb.tk(1) : Lors de la verification du type drawn,\n"),
                  2u)
            << out;
        const size_t first = out.find(english ? "The visualization 'first'" : "La visualisation 'first'");
        const size_t second = out.find(english ? "The visualization 'second'" : "La visualisation 'second'");
        ASSERT_NE(first, std::string::npos) << out;
        ASSERT_NE(second, std::string::npos) << out;
        EXPECT_LT(first, second);
    }
}

} // namespace
