// The level-0 emission of instantiated rules: the records of both rule kinds
// and of transitions written to a rules file and read back by the level-0
// loader, with their group sets and their stages; a stage the tables do not
// hold and a part that does not compile are reported and leave no record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level1/inst/rule_instantiation.h"
#include "level1/text/display_text.h"
#include "support/messages/message_names.h"
#include "tests/common/temp_dir.h"
#include "tests/level1/level0_tables.h"
#include "tests/level1/rule_inst_fixture.h"

namespace {

using kbtest::count_of;

const char* const base =
    "GROUP_NAMES g ; h ;\n"
    "STEPS_ORDER first ; second ;\n"
    "CLASS c ;\n"
    " ATTRIBUTE a DOMAIN INTEGER ;\n"
    " FAILURE fa ;\n"
    " FAILURE fb ;\n"
    " INTERACTION plain GROUP g STEP second first IF a = 1 THEN a <-- 2 ELSE a <-- 3 ;\n"
    " INTERACTION anywhere GROUP g h IF a > 4 THEN a <-- 0 ;\n"
    " INTERACTION folded GROUP h STEP first IF 1 = 2 THEN a <-- 5 ;\n"
    " OCCURRENCE wears GROUP g IF a < 3 MAY_OCCUR REPAIR mend REPAIRS fb DIST INS ( 0.25 )"
    " INDUCING a <-- 1 OR_ELSE FAULT fa DIST INS ( 0.5 )"
    " OR_ELSE TRANSITION rest INDUCING a <-- 7 ;\n"
    "SYSTEM_OBJECT x IS_A c ;\n";

class RuleEmission : public kbtest::RuleInstantiation {
protected:
    void SetUp() override
    {
        RuleInstantiation::SetUp();
        ASSERT_TRUE(verify_base(base)) << messages();
        messages();
        TLM0_INST_ENVIRONNEMENT& e = enter("x", true);
        TLM1_OBJECT& o = *object("x");
        for (const char* rule : {"plain", "anywhere", "folded"})
            ASSERT_EQ(instantiate(e, inter_rule("x", rule), o.inst_interaction_rules), 0u) << messages();
        TLM1_OCCUR_RULE copy(occur_rule("x", "wears"));
        ASSERT_EQ(instantiate(e, copy), 0u) << messages();
        o.inst_occurrence_rules.add(copy);
        ASSERT_EQ(messages(), "");

        level0.prepare(id(display_word(msg::INST_group_without_name_keyword)),
                       id(display_word(msg::INST_group_all_keyword)),
                       {id("first"), id("second"), id(display_word(msg::INST_default_stage_keyword))});
        e.level0_tables = &level0.tables();
        e.level0_object = level0.add_object(id("x"), id("c"), {{id("a"), 2}, {id("fa"), 1}, {id("fb"), 1}});
    }

    // Emits the instantiated rules of x; the errors.
    uint32_t emit()
    {
        TLM1_OBJECT& o = *object("x");
        uint32_t errors = 0;
        for (uint32_t i = 1; i <= o.inst_interaction_rules.nb_cur(); ++i)
            errors += emit_level0(*env, *o.inst_interaction_rules.element(i));
        for (uint32_t i = 1; i <= o.inst_occurrence_rules.nb_cur(); ++i)
            errors += emit_level0(*env, *o.inst_occurrence_rules.element(i));
        return errors;
    }

    kbtest::LEVEL0_TABLES level0{&kb.names};
    test_common::TempDir dir;
};

TEST_F(RuleEmission, TheRecordsOfBothKindsReadBackThroughTheLoader)
{
    ASSERT_EQ(emit(), 0u);
    EXPECT_EQ(messages(), "");
    // The model as the level-0 engine prints it after the load.
    EXPECT_EQ(level0.read_back(dir.file("rules.rir")),
              "ORDRE_DES_ETAPES\n\tfirst\n\tsecond\n\tdefault_step\n"
              "NOM_DES_GROUPES\n\tg;\n\th;\n\n"
              "OBJET x;\n"
              "ATTRIBUT a DOMAINE ENTIER;\nATTRIBUT fa DOMAINE BOOLEEN;\nATTRIBUT fb DOMAINE BOOLEEN;\n"
              // The rule whose condition folded to false is not there; a
              // rule is in its groups and in the group of all rules, and in
              // its stages or the default stage.
              "INTERACTION\n"
              "\tplain\n\tETAPE first\n\tETAPE second\n\tGROUPE ALL g\n"
              "\tSI a(x) = 1\n\tALORS a(x)<--2\n\tSINON a(x)<--3;\n"
              "\tanywhere\n\tETAPE default_step\n\tGROUPE ALL g h\n"
              "\tSI a(x) > 4\n\tALORS a(x)<--0;\n"
              // The failure and the repair add their tests to the condition;
              // the failure comes last; the last probability completes the others.
              "OCCURRENCE\n"
              "\twears\n\tGROUPE ALL g\n"
              "\tSI (fa(x) = FAUX) ET ((fb(x) = VRAI) ET (a(x) < 3))\n"
              "\tIL_PEUT_SE_PRODUIRE\n"
              "\tREPARATION mend LOI INS(0.25)\n\t\tPROVOQUE fb(x)<--FAUX,a(x)<--1\n"
              "\tOU_BIEN TRANSITION rest LOI INS(0.25)\n\t\tPROVOQUE a(x)<--7\n"
              "\tOU_BIEN DEFAILLANCE fa LOI INS(0.5)\n\t\tPROVOQUE fa(x)<--VRAI;\n");
}

TEST_F(RuleEmission, WhatTheTablesDoNotHoldIsReportedAndLeavesNoRecord)
{
    // Stages the tables do not hold, the default stage among them: each is
    // reported, and no stage lists a rule under the number 0.
    level0.drop_stage(id("second"));
    level0.drop_stage(id("default_step"));
    EXPECT_EQ(emit(), 2u);
    std::string out = messages();
    EXPECT_EQ(count_of(out, "The step second is not defined in STEPS_ORDER."), 1u) << out;
    EXPECT_EQ(count_of(out, "The step default_step is not defined in STEPS_ORDER."), 1u) << out;
    EXPECT_EQ(level0.stage_rules(), (std::vector<std::vector<uint32_t>>{{1}}));

    // An attribute the tables do not hold: the parts that use it do not
    // compile, and no record of those rules is written.
    level0.clear_rules();
    level0.drop_attribute(id("x"), id("a"));
    EXPECT_NE(emit(), 0u);
    out = messages();
    EXPECT_NE(count_of(out, "a(x)"), 0u) << out;
    EXPECT_EQ(level0.inter_rule_count(), 0u);
    EXPECT_EQ(level0.occur_rule_count(), 0u);
    EXPECT_EQ(level0.stage_rules(), (std::vector<std::vector<uint32_t>>{{}}));
}

} // namespace
