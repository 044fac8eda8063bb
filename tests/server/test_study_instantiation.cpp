// The instantiation of a study: initial values and their loop, the
// configurations by kind, the OD algorithms with the objects they set aside
// and their loop-back limit, the group selection, the reset, and the
// evaluation of one expression on an object.
#include <gtest/gtest.h>

#include <string>

#include "level1/kb/held_elements.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/parse/expression_text.h"
#include "level1/study/tlm0_configuration.h"
#include "support/messages/message_catalogue.h"
#include "tests/server/study_texts.h"

namespace {

using server_test::StudyTexts;

const char* const constants_base = "CLASS holder ;\n"
                                   " CONSTANT x DOMAIN INTEGER DEFAULT 2 ;\n"
                                   " CONSTANT y DOMAIN INTEGER DEFAULT x + 1 ;\n"
                                   " ATTRIBUTE v DOMAIN INTEGER DEFAULT y * 2 ;\n"
                                   " ATTRIBUTE w DOMAIN INTEGER DEFAULT 0 ;\n";
class StudyInstantiation : public StudyTexts {};

TEST_F(StudyInstantiation, ConstantsAreResolvedInPassesWhenAsked)
{
    read_study(constants_base, "OBJECT o IS_A holder ;\n");
    prepare(INST_OPTION_HELD | INST_OPTION_RULES | INST_OPTION_RESOLVE_CONSTANTS);
    ASSERT_TRUE(study.select_group(0));
    EXPECT_TRUE(study.instantiate()) << messages();
    EXPECT_EQ(value_of("o", "x"), "2");
    EXPECT_EQ(value_of("o", "y"), "3");
    EXPECT_EQ(object("o")->state, OBJECT_INSTANTIATED);
    EXPECT_EQ(messages(), "");
}

// Attributes that wait for one without value: the passes stop when one
// makes no progress, and what is left is reported as a loop, unless a flag
// variable of the kind being resolved exists (its value comes from elsewhere).
class PendingValues : public StudyTexts {
protected:
    void SetUp() override
    {
        StudyTexts::SetUp();
        read_study("CLASS holder ;\n"
                   " ATTRIBUTE a DOMAIN INTEGER ;\n"
                   " ATTRIBUTE b DOMAIN INTEGER DEFAULT a + 1 ;\n"
                   " ATTRIBUTE c DOMAIN INTEGER DEFAULT a + 2 ;\n",
                   "OBJECT o IS_A holder ;\n");
    }
    std::string loop_message()
    {
        const std::string m = messages();
        const size_t at = m.find("Loop within the computation of constants initial values :\n");
        return at == std::string::npos ? "" : m.substr(at + 58);
    }
};

TEST_F(PendingValues, WhatStaysPendingIsReportedAsALoop)
{
    prepare();
    EXPECT_FALSE(study.compute_initial_values(true, false, true));
    EXPECT_EQ(loop_message(), "[ b OF o,\n  c OF o ]\n");
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
    keyword_catalogue.language = LANGUAGE_FRENCH;
    EXPECT_FALSE(study.compute_initial_values(true, false, true));
    EXPECT_EQ(loop_message(), "[ b DE o,\n  c DE o ]\n");
}

TEST_F(PendingValues, AFlagVariableOfTheKindBeingResolvedSilencesTheLoop)
{
    TLM0_CONFIGURATION flag;
    flag.name = id("storm");
    flag.kind = CONFIG_KIND_FLAG;
    ASSERT_EQ(study.add_configuration(flag), 0u);
    ASSERT_EQ(study.declare_configuration_variables(id("o")), 0u) << messages();
    prepare();
    // The flag variable is a constant: it silences the constants' passes only.
    EXPECT_FALSE(study.compute_initial_values(true, true, true));
    EXPECT_EQ(loop_message(), "");
    EXPECT_FALSE(study.compute_initial_values(true, false, true));
    EXPECT_EQ(loop_message(), "[ b OF o,\n  c OF o ]\n");
}

TEST_F(StudyInstantiation, AStudyWithoutObjectsIsRefusedAndNothingIsInstantiated)
{
    read_study("STEPS_ORDER first CONDITION 1 < 2 ;\nCLASS holder ;\n", "");
    study.instantiation_options = INST_OPTION_HELD | INST_OPTION_RULES;
    EXPECT_FALSE(study.instantiate());
    EXPECT_NE(messages().find("No object in the model. You must define one object at least."),
              std::string::npos);
    EXPECT_EQ(study.stages.element(1)->condition.resolved, 0u);
}

// The first base configuration alone is applied, then the overloads in
// order; without a base the instantiation goes on after an information.
TEST_F(StudyInstantiation, BaseAndOverloadConfigurations)
{
    read_study(constants_base, "OBJECT o IS_A holder ;\n");
    ASSERT_TRUE(read<TLM0_CONFIG_PARSER>("CONFIGURATION b1 VALUES w OF o = 1 ;\n"
                                         "CONFIGURATION b2 VALUES w OF o = 9 ;\n"
                                         "CONFIGURATION over VALUES v OF o = 5 ;\n",
                                         "c.cfg"))
        << messages();
    study.configurations.element(2)->kind = CONFIG_KIND_BASE;
    prepare();
    EXPECT_TRUE(study.instantiate()) << messages();
    EXPECT_EQ(value_of("o", "w"), "1");
    EXPECT_EQ(value_of("o", "v"), "5");
    EXPECT_EQ(messages(), "");

    study.reset();
    ASSERT_TRUE(read<TLM0_CONFIG_PARSER>("CONFIGURATION over VALUES w OF o = 4 ;\n", "d.cfg")) << messages();
    study.configurations.element(1)->kind = CONFIG_KIND_OVERLOAD;
    prepare();
    EXPECT_TRUE(study.instantiate()) << messages();
    EXPECT_NE(messages().find("You must define the basis profile."), std::string::npos);
    EXPECT_EQ(value_of("o", "w"), "4");
}

// A flag configuration becomes an interaction rule of the tree stage when
// the instantiated study stays in place, else a value conditioned by its
// flag.
class FlagConfiguration : public StudyTexts {
protected:
    void instantiate(bool kept)
    {
        read_study(constants_base, "OBJECT o IS_A holder ;\nOBJECT tree IS_A holder ;\n");
        study.declare_tree_stage(nullptr);
        ASSERT_TRUE(read<TLM0_CONFIG_PARSER>("CONFIGURATION storm VALUES w OF o = 7 ;\n", "c.cfg"))
            << messages();
        study.configurations.element(1)->kind = CONFIG_KIND_FLAG;
        ASSERT_EQ(study.declare_configuration_variables(id("tree")), 0u) << messages();
        prepare(INST_OPTION_HELD | INST_OPTION_RULES | INST_OPTION_RESOLVE_CONSTANTS |
                (kept ? INST_OPTION_KEPT : 0u));
        ASSERT_TRUE(study.select_group(0));
        EXPECT_TRUE(study.instantiate()) << messages();
        // A flag configuration stops the resolution of constants.
        EXPECT_EQ(study.instantiation_options & INST_OPTION_RESOLVE_CONSTANTS, 0u);
    }
};

TEST_F(FlagConfiguration, OnTheTreeStageItIsAnInteractionRule)
{
    instantiate(true);
    EXPECT_EQ(value_of("o", "w"), "0");
    EXPECT_NE(object("tree")->inst_interaction_rules.find(id("storm")), nullptr);
}

TEST_F(FlagConfiguration, WithoutTheTreeStageItConditionsTheValue)
{
    instantiate(false);
    EXPECT_NE(value_of("o", "w").find("storm"), std::string::npos) << value_of("o", "w");
    EXPECT_EQ(object("tree")->inst_interaction_rules.find(id("storm")), nullptr);
}

TEST_F(StudyInstantiation, GroupSelection)
{
    read_study("GROUP_NAMES g1 ; g2 ;\nCLASS holder ;\n", "OBJECT o IS_A holder ;\n");
    const auto selected = [&] {
        std::string out;
        for (const char* g : {"", "g1", "g2"})
            out += study.selected_groups.find(*g != '\0' ? id(g) : 0u) ? (*g != '\0' ? g : "0") : "";
        return out;
    };
    struct CASE {
        int32_t group;
        bool result;
        const char* selected;
    };
    const CASE cases[] = {
        {static_cast<int32_t>(id("g2")), true, "g2"},
        {static_cast<int32_t>(id("undeclared")), false, "g2"},
        {0, true, "0g2"},
        {-2, true, ""},
        {-1, true, "0g1g2"},
        {-1, true, "0g1g2"}, // nothing twice
        {-7, true, ""},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(study.select_group(c.group), c.result) << c.group;
        EXPECT_EQ(selected(), c.selected) << c.group;
    }
    EXPECT_EQ(study.selected_groups.nb_cur(), 0u);
}

TEST_F(StudyInstantiation, ResetReturnsTheStudyToTheVerifiedState)
{
    read_study(constants_base, "OBJECT o IS_A holder ;\nOBJECT added IS_A holder ;\n");
    ASSERT_TRUE(read<TLM0_CONFIG_PARSER>("CONFIGURATION b VALUES w OF o = 1 ;\n", "c.cfg")) << messages();
    prepare(INST_OPTION_HELD | INST_OPTION_RULES | INST_OPTION_RESOLVE_CONSTANTS);
    object("added")->set_kind(OBJECT_ADDED_FOR_INSTANTIATION);
    study.select_group(0);
    study.tree_object = id("o");
    study.simulation_mode = 1;
    study.output_form = OUTPUT_SECTIONED;
    const uint32_t marked = study.expressions.nb_cur();
    ASSERT_TRUE(study.instantiate()) << messages();
    EXPECT_GT(study.expressions.nb_cur(), marked);

    study.reset();
    EXPECT_EQ(object("added"), nullptr);
    EXPECT_EQ(object("o")->state, OBJECT_CONTROLLED);
    EXPECT_EQ(study.expressions.nb_cur(), marked);
    EXPECT_EQ(study.expressions.mark(), 0u);
    EXPECT_EQ(study.configurations.nb_cur(), 0u);
    EXPECT_EQ(study.selected_groups.nb_cur(), 0u);
    EXPECT_EQ(study.instantiation_options, 0u);
    EXPECT_EQ(study.tree_object, 0u);
    EXPECT_EQ(study.simulation_mode, 0u);
    EXPECT_EQ(study.output_form, OUTPUT_SECTIONED); // left as it is
    EXPECT_EQ(study.status(), STATUS_KB_VERIFIED);
}

TEST_F(StudyInstantiation, ExpressionEvaluatedOnAnObject)
{
    read_study(constants_base, "OBJECT o IS_A holder ;\n");
    prepare(INST_OPTION_HELD | INST_OPTION_RESOLVE_CONSTANTS);
    ASSERT_TRUE(study.instantiate()) << messages();
    const auto parsed = [&](const char* text) {
        return parse_expression_node(study.expressions, text, &study.names, TEXT_TERM).index();
    };
    const std::optional<std::string> value = study.evaluate_expression(parsed("y * 10 + x"), object("o"));
    ASSERT_TRUE(value.has_value()) << messages();
    EXPECT_EQ(*value, "32");
    // A verification that fails gives no value and leaves no context behind.
    EXPECT_FALSE(study.evaluate_expression(parsed("nowhere + 1"), object("o")).has_value());
    EXPECT_NE(messages(), "");
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

} // namespace

namespace {

// Parts chained by down and up; the block-building algorithm puts each
// chain into one block of its own.
const char* const parts_base = "CLASS part ;\n"
                               " INTERFACE down KIND part ;\n"
                               " INTERFACE up KIND part ;\n"
                               " INTERFACE in_block KIND block CARDINAL 0 TO INFINITY ;\n"
                               "CLASS block ;\n"
                               " INTERFACE parts KIND part CARDINAL 0 TO INFINITY ROLE REFERENCE ;\n"
                               " INTERFACE next KIND block ;\n";

class OdAlgorithms : public StudyTexts {
protected:
    // The base with the algorithm (its loop algorithm: `loop`, or none),
    // verified, then the study's objects.
    void read_with_algorithm(const char* loop, const std::string& objects)
    {
        ASSERT_TRUE(read<TLM1_PARSER>(parts_base, "kb.tk")) << messages();
        ASSERT_EQ(study.add_algorithm(ALGORITHME_OD(
                      FILE_READ_ELT(), id("blocks"), loop != nullptr ? id(loop) : 0, id("block"), 0,
                      id("parts"), id("next"), id("next"), id("down"), id("up"), id("in_block"), 0, 0)),
                  0u);
        ASSERT_TRUE(study.verify_study()) << messages();
        ASSERT_TRUE(read<TLM0_PARSER>(objects, "study.tk")) << messages();
        prepare();
    }
    std::string names_in(const char* object_name, const char* content)
    {
        const TLM0_INTERFACE* c = object(object_name)->interfaces.find(id(content));
        std::string out;
        for (uint32_t i = 1; c != nullptr && i <= c->objects().nb_cur(); ++i)
            out += std::string(out.empty() ? "" : ",") + study.names.text(*c->objects().element(i));
        return out;
    }
};

const char* const chained_parts = "OBJECT a IS_A part ;\n INTERFACE down = b ;\n"
                                  "OBJECT b IS_A part ;\n INTERFACE up = a ;\n";

// A block of the study that the algorithm builds again keeps its place:
// it takes the contents of the new block and replaces it in every
// interface; one not built again goes.
TEST_F(OdAlgorithms, ObjectsSetAsideAreMatchedAgainstWhatTheAlgorithmBuilds)
{
    read_with_algorithm(nullptr, std::string(chained_parts) +
                                     "OBJECT kept IS_A block ;\n INTERFACE parts = b a ;\n"
                                     "OBJECT gone IS_A block ;\n INTERFACE parts = b ;\n");
    ASSERT_EQ(object("kept")->kind(), 2);
    EXPECT_EQ(study.run_od_algorithms(), 0u) << messages();
    EXPECT_EQ(object("BO_a"), nullptr);
    EXPECT_EQ(object("gone"), nullptr);
    ASSERT_NE(object("kept"), nullptr);
    EXPECT_EQ(object("kept")->kind(), OBJECT_MATCHED);
    EXPECT_EQ(names_in("a", "in_block"), "kept");
    EXPECT_EQ(names_in("b", "in_block"), "kept");

    // A second run removes nothing it matched again.
    EXPECT_EQ(study.run_od_algorithms(), 0u) << messages();
    ASSERT_NE(object("kept"), nullptr);
    EXPECT_EQ(names_in("a", "in_block"), "kept");
}

// An algorithm that loops on itself and builds objects every time stops
// after 30 loop-backs; the objects set aside are put back.
TEST_F(OdAlgorithms, LoopBacksAreLimited)
{
    read_with_algorithm("blocks",
                        std::string(chained_parts) + "OBJECT other IS_A block ;\n INTERFACE parts = a ;\n");
    EXPECT_NE(study.run_od_algorithms(), 0u);
    const std::string m = messages();
    EXPECT_NE(m.find("Too many loops done before deduced objects stabilization."), std::string::npos) << m;
    EXPECT_EQ(object("other")->kind(), OBJECT_OF_ALGORITHM);
    // One block per execution: the first and its 30 loop-backs.
    uint32_t blocks = 0;
    for_each_held(study.objects, [&](const TLM1_OBJECT& o) { blocks += o.type_name == id("block") ? 1 : 0; });
    EXPECT_EQ(blocks, 1u + 31u);
}

} // namespace
