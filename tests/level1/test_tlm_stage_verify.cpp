// The control of stage-order entries: bases read as level-1 text, each entry
// controlled in a verification environment of the base, with the messages in
// both languages, the error count, the verified condition and the state.
#include <gtest/gtest.h>

#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm_stage_verify.h"
#include "level1/kb/tlm_stage.h"
#include "support/keywords/keywords.h"

#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

// Loads a base from level-1 text, controls one stage entry and checks the error count, the
// messages and what the entry keeps. base() must run first, since stage() and control() both work
// on the loaded kb. messages() empties what it returns, so each call shows only what came since
// the one before.
class StageControl : public kbtest::KnowledgeBaseText {
protected:
    void base(const std::string& text)
    {
        ASSERT_TRUE(load(text)) << messages();
        ASSERT_EQ(messages(), "");
    }
    TLM_STAGE& stage(const char* name)
    {
        TLM_STAGE* s = kb.stages.find(id(name));
        EXPECT_NE(s, nullptr) << name;
        // A missing name must still yield a reference, so the test goes on with dummy_ instead of
        // dereferencing null.
        return s != nullptr ? *s : dummy_;
    }
    uint32_t control(const char* name)
    {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        // The :: is needed because this member hides the free function of the same name. The
        // environment is new on each call; the entry in kb is what lasts between calls.
        return ::control(env, stage(name));
    }
    TLM_STAGE dummy_;
};

TEST_F(StageControl, AnEntryWithoutConditionIsControlledSilently)
{
    base("ORDRE_DES_ETAPES e1 ; e2 , e3 LIBELLE \"deux\" ;\nTYPE T ;\n");
    for (const char* name : {"e1", "e3"}) {
        EXPECT_EQ(control(name), 0u) << name;
        EXPECT_EQ(stage(name).state, STAGE_CONTROLLED);
        EXPECT_EQ(stage(name).condition, DEFERRED_EXPRESSION{});
    }
    EXPECT_EQ(messages(), "");
}

TEST_F(StageControl, ABooleanConditionIsVerifiedIntoItsVerifiedStage)
{
    base("ORDRE_DES_ETAPES e1 CONDITION 1 < 2 ;\nTYPE T ;\n");
    EXPECT_EQ(control("e1"), 0u);
    EXPECT_EQ(messages(), "");
    EXPECT_NE(stage("e1").condition.verified, 0u);
    EXPECT_EQ(stage("e1").condition.resolved, 0u);
}

struct NON_BOOLEAN {
    uint32_t language;
    const char* text;
    const char* context;
    const char* message;
};

const NON_BOOLEAN non_boolean_rows[] = {
    {LANGUAGE_FRENCH, "ORDRE_DES_ETAPES e1 ;\n e2 , e3 CONDITION 1 + 2 ;\nTYPE T ;\n",
     "Lors de la verification de l'etape e2,",
     "L'expression CONDITION de e2 n'est pas booleenne. Domaine obtenu : ENTIER."},
    {LANGUAGE_ENGLISH, "STEPS_ORDER e1 ;\n e2 , e3 CONDITION 1 + 2 ;\nCLASS T ;\n",
     "During the control of the step e2,",
     "The expression CONDITION of e2 is not boolean. Resulted domain : INTEGER."},
};

class NonBooleanCondition : public StageControl, public ::testing::WithParamInterface<NON_BOOLEAN> {};

TEST_P(NonBooleanCondition, IsReportedUnderTheStage)
{
    const NON_BOOLEAN& r = GetParam();
    set_language(r.language);
    base(r.text);
    EXPECT_EQ(control("e3"), 1u);
    const std::string out = messages();
    EXPECT_EQ(out.find(std::string("kb.tk(2) : ") + r.context), 0u) << out;
    EXPECT_EQ(count_of(out, r.message), 1u) << out;
    // The state tells that the control was done, not that it succeeded; the error shows in
    // error_count.
    EXPECT_EQ(stage("e2").state, STAGE_CONTROLLED);
    EXPECT_EQ(stage("e2").error_count, 1u);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NonBooleanCondition, ::testing::ValuesIn(non_boolean_rows));

TEST_F(StageControl, ASecondControlDoesNothing)
{
    base("ORDRE_DES_ETAPES e1 CONDITION 3 ;\nTYPE T ;\n");
    EXPECT_EQ(control("e1"), 1u);
    EXPECT_NE(messages(), "");
    EXPECT_EQ(control("e1"), 0u);
    EXPECT_EQ(messages(), "");
    // The entry's count is 0 after the second call, so the 1 of the first control is known from
    // its return value.
    EXPECT_EQ(stage("e1").error_count, 0u);
}

} // namespace
