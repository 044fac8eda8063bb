// The verification of a whole knowledge base: the passes in their order and
// the first failure stopping them, the state word before and after, the
// coherence warnings that never fail a base, and the reliability-model sets
// dropped one by one while the current set stays current.
#include <gtest/gtest.h>

#include <string>

#include "level1/check/kb_verify.h"
#include "level1/kb/tlm1_model.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

class KnowledgeBaseVerification : public kbtest::KnowledgeBaseText {
protected:
    void SetUp() override
    {
        KnowledgeBaseText::SetUp();
        set_language(LANGUAGE_ENGLISH);
    }

    // Loads the text (which must be accepted) and drops the parse's messages.
    void load_base(const std::string& base)
    {
        ASSERT_TRUE(load(base)) << messages();
        messages();
    }

    // The names of the reliability-model sets in list order, the current one starred.
    std::string sets()
    {
        std::string s;
        for (uint32_t i = 1; i <= kb.fiab_model_sets.nb_cur(); ++i) {
            const TLM1_FIAB_MODEL_SET* set = kb.fiab_model_sets.element(i);
            s += (s.empty() ? "" : " ") + std::string(text(set->name)) +
                 (set == kb.current_fiab_model_set() ? "*" : "");
        }
        return s;
    }
};

const char* const sound_base = "CLASS component ;\n"
                               " ATTRIBUTE working DOMAIN BOOLEAN DEFAULT TRUE ;\n"
                               "CLASS pump KIND_OF component ;\n"
                               " INTERFACE feeds KIND component ;\n"
                               "SYSTEM_OBJECT plant IS_A component ;\n";

// Each base stops at the pass that fails: the types keep the state that the
// passes before gave them, and no later pass advances them.
TEST_F(KnowledgeBaseVerification, TheFirstPassThatFailsStopsTheOthers)
{
    struct CASE {
        const char* name;
        const char* base;
        bool verified;
        const char* type_states;
        const char* message; // a part of the messages
    };
    const CASE cases[] = {
        {"sound", sound_base, true, "component:7 pump:7", ""},
        // Inheritance fails: no type reaches the interface control (state 4).
        {"missing parent", "CLASS a ;\nCLASS b KIND_OF nowhere ;\nCLASS c KIND_OF a ;\n", false,
         "a:3 b:0 c:3", "nowhere"},
        {"loop of parents", "CLASS a KIND_OF b ;\nCLASS b KIND_OF a ;\nCLASS c ;\n", false, "a:6 b:6 c:3",
         "loop"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TLM1_MODEL base;
        ASSERT_TRUE(load_into(base, c.base)) << messages();
        messages();
        EXPECT_EQ(verify_knowledge_base(base), c.verified);
        const std::string out = messages();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(base.state, c.verified ? MODEL_VERIFIED : MODEL_VERIFICATION_FAILED);
        std::string states;
        for (uint32_t i = 1; i <= base.types.nb_cur(); ++i) {
            const TLM1_TYPE* t = base.types.element(i);
            states += (states.empty() ? "" : " ") + std::string(base.names.text(t->name)) + ":" +
                      std::to_string(t->state);
        }
        EXPECT_EQ(states, c.type_states);
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
    }
}

// A base that failed and is verified again unchanged fails again: the types
// and objects the first verification left failed are not checked again (their
// messages are not repeated) but fail the passes that pass over them.
TEST_F(KnowledgeBaseVerification, AFailedBaseVerifiedAgainFailsAgain)
{
    struct CASE {
        const char* name;
        const char* base;
    };
    const CASE cases[] = {
        {"type control", "CLASS a ;\n ATTRIBUTE x ;\nCLASS b ;\n"},
        {"missing parent", "CLASS a ;\nCLASS b KIND_OF nowhere ;\n"},
        {"loop of parents", "CLASS a KIND_OF b ;\nCLASS b KIND_OF a ;\nCLASS c ;\n"},
        {"object of no type", "CLASS a ;\nSYSTEM_OBJECT lost IS_A nowhere ;\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TLM1_MODEL base;
        ASSERT_TRUE(load_into(base, c.base)) << messages();
        messages();
        EXPECT_FALSE(verify_knowledge_base(base));
        EXPECT_NE(count_of(messages(), "Error   :"), 0u);
        for (int again = 0; again < 2; ++again) {
            EXPECT_FALSE(verify_knowledge_base(base));
            EXPECT_EQ(base.state, MODEL_VERIFICATION_FAILED);
            EXPECT_EQ(count_of(messages(), "Error   :"), 0u);
        }
    }
}

TEST_F(KnowledgeBaseVerification, ABaseWithoutTypesFailsItsCoherenceAlone)
{
    load_base("GROUP_NAMES g ;\n");
    EXPECT_FALSE(verify_knowledge_base(kb));
    EXPECT_EQ(kb.state, MODEL_VERIFICATION_FAILED);
    EXPECT_EQ(messages(), "During the control of the model coherence,\n"
                          "Error   : No class in the model. You must define one class at least.\n"
                          "During the control of the model coherence,\n"
                          "Warning : The group g is defined and not used !\n");
    // Nothing after the coherence ran: a second call fails again the same way.
    EXPECT_FALSE(verify_knowledge_base(kb));
    EXPECT_EQ(count_of(messages(), "No class in the model"), 1u);
}

// Systems, groups and stages declared and never named by a rule are warned
// of, each once, and the base is verified all the same; the stage of trees
// and the stages of reliability-model sets are never warned of.
TEST_F(KnowledgeBaseVerification, UnusedDeclarationsAreWarnedOfAndNeverFailTheBase)
{
    struct CASE {
        const char* declarations;
        const char* rule; // names some of them
        const char* warned;
        const char* not_warned;
    };
    const CASE cases[] = {
        {"SYSTEM_NAMES s1 ; s2 ;\n", "",
         "Warning : The system s1 is defined and not used !\n"
         "During the control of the model coherence,\n"
         "Warning : The system s2 is defined and not used !\n",
         ""},
        {"GROUP_NAMES g1 ; g2 ;\n", " INTERACTION r GROUP g2 IF TRUE THEN a <-- 1 ;\n",
         "Warning : The group g1 is defined and not used !\n", "g2"},
        {"STEPS_ORDER first ; second ;\n", " INTERACTION r STEP second IF TRUE THEN a <-- 1 ;\n",
         "Warning : The step first is defined and not used !\n", "second"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.declarations);
        TLM1_MODEL base;
        base.set_root_type("root");
        ASSERT_TRUE(load_into(base, std::string(c.declarations) +
                                        "CLASS t ;\n ATTRIBUTE a DOMAIN INTEGER ;\n" + c.rule))
            << messages();
        base.add_fiab_model_set(base.names.intern("models"));
        TLM_NAME_LIST set_stage(TLM_STAGE::NAME_BLOCK);
        set_stage.add(base.names.intern("set_stage"));
        EXPECT_EQ(base.add_set_stage(FILE_READ_ELT(), set_stage, 1), 0u);
        messages();
        EXPECT_TRUE(verify_knowledge_base(base));
        EXPECT_EQ(base.state, MODEL_VERIFIED);
        const std::string out = messages();
        EXPECT_NE(out.find(c.warned), std::string::npos) << out;
        if (*c.not_warned != '\0') {
            EXPECT_EQ(out.find(std::string(c.not_warned) + " is defined"), std::string::npos) << out;
        }
        EXPECT_EQ(out.find("__ARBRE__"), std::string::npos) << out;
        EXPECT_EQ(out.find("set_stage"), std::string::npos) << out;
    }
}

TEST_F(KnowledgeBaseVerification, AGraphicFilterOnAMissingTypeFailsTheCoherence)
{
    load_base("CLASS t ;\n");
    GR_FILTER filter(FILE_READ_ELT(id("kb.xml"), 4), id("valves"));
    filter.type_names.add(id("valve"));
    ASSERT_EQ(kb.add_gr_filter(filter), 0u);
    EXPECT_FALSE(verify_knowledge_base(kb));
    EXPECT_EQ(kb.state, MODEL_VERIFICATION_FAILED);
    EXPECT_NE(messages().find("valve"), std::string::npos);
    // The passes after the coherence did not run.
    EXPECT_EQ(type("t")->state, TYPE_DECLARED);
}

// The state word before a verification decides whether the passes run; what
// a verified base runs again is only the sets and the objects.
TEST_F(KnowledgeBaseVerification, TheStateWordDecidesWhetherThePassesRun)
{
    load_base("GROUP_NAMES idle ;\nCLASS t ;\n");
    ASSERT_EQ(kb.state, MODEL_MODIFIED);
    EXPECT_TRUE(verify_knowledge_base(kb));
    EXPECT_EQ(kb.state, MODEL_VERIFIED);
    EXPECT_EQ(count_of(messages(), "idle"), 1u);
    EXPECT_EQ(type("t")->state, TYPE_CONTROLLED);

    // Verified and unchanged: the coherence (and its warning) is not run again.
    EXPECT_TRUE(verify_knowledge_base(kb));
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(kb.state, MODEL_VERIFIED);

    // Changed since: the passes run again, over the new type too.
    ASSERT_EQ(kb.add_type(TLM1_TYPE(FILE_READ_ELT(id("kb.tk"), 9), id("u"))), 0u);
    ASSERT_EQ(kb.state, MODEL_MODIFIED);
    EXPECT_TRUE(verify_knowledge_base(kb));
    EXPECT_EQ(count_of(messages(), "idle"), 1u);
    EXPECT_EQ(type("u")->state, TYPE_CONTROLLED);
    EXPECT_EQ(kb.state, MODEL_VERIFIED);

    // A base whose companion document failed (state -1) is verified again.
    kb.state = MODEL_VERIFICATION_FAILED;
    EXPECT_TRUE(verify_knowledge_base(kb));
    EXPECT_EQ(count_of(messages(), "idle"), 1u);
    EXPECT_EQ(kb.state, MODEL_VERIFIED);
}

TEST_F(KnowledgeBaseVerification, SoundSetsAreAllKeptAndTheCurrentOneStays)
{
    load_base("CLASS t ;\n");
    kb.add_fiab_model_set(id("first"));
    kb.add_fiab_model_set(id("second"));
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    EXPECT_TRUE(verify_fiab_model_sets(kb, env));
    EXPECT_EQ(sets(), "first second*");
    EXPECT_EQ(messages(), "");
}

// Dropping a set keeps the others in their order, and the current set stays
// current wherever the dropped one stood; dropping the current one leaves none.
TEST_F(KnowledgeBaseVerification, ADroppedSetTakesOnlyItselfAway)
{
    struct CASE {
        uint32_t position;
        const char* left;
    };
    const CASE cases[] = {{1, "b c*"}, {2, "a c*"}, {3, "a b"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.position);
        while (kb.fiab_model_sets.nb_cur() != 0)
            kb.drop_fiab_model_set(1);
        for (const char* name : {"a", "b", "c"})
            kb.add_fiab_model_set(id(name));
        kb.drop_fiab_model_set(c.position);
        EXPECT_EQ(sets(), c.left);
        // Whatever stays current still takes the set's own items.
        TLM_NAME_LIST stage(TLM_STAGE::NAME_BLOCK);
        stage.add(id("late"));
        kb.add_set_stage(FILE_READ_ELT(), stage, 1);
        const TLM1_FIAB_MODEL_SET* current = kb.current_fiab_model_set();
        if (current != nullptr) {
            EXPECT_NE(current->stages.find(id("late")), nullptr);
        }
        messages();
    }
    // The companion reader's drop removes the current set only.
    kb.add_fiab_model_set(id("d"));
    kb.drop_current_fiab_model_set();
    EXPECT_EQ(sets(), "a b");
    kb.drop_current_fiab_model_set();
    EXPECT_EQ(sets(), "a b");
}

} // namespace
