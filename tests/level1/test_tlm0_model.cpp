// The study model's configuration table: kinds given on addition, names met
// twice, descriptions.
#include "level1/study/tlm0_model.h"

#include "tests/level1/study_fixture.h"

namespace {

using studytest::count_of;

class StudyModel : public studytest::StudyTexts {};

TEST_F(StudyModel, ConfigurationsWithoutKindBecomeBaseThenOverloadsAndGivenKindsStay)
{
    EXPECT_EQ(study.configurations.nb_cur(), 0u);
    EXPECT_EQ(study.instantiation_options, 0u);
    EXPECT_EQ(study.output_form, 0u);
    EXPECT_EQ(study.selected_groups.nb_cur(), 0u);
    EXPECT_EQ(study.types.nb_cur(), 0u);

    TLM0_CONFIGURATION variant(0, 0, study_sym("v"));
    variant.kind = CONFIG_KIND_VARIANT;
    EXPECT_EQ(study.add_configuration(TLM0_CONFIGURATION(0, 1, study_sym("a"))), 0u);
    EXPECT_EQ(study.add_configuration(TLM0_CONFIGURATION(0, 2, 0)), 0u);
    EXPECT_EQ(study.add_configuration(variant), 0u);
    EXPECT_EQ(study.add_configuration(TLM0_CONFIGURATION(0, 3, 0)), 0u); // an unnamed one is never a repeat
    ASSERT_EQ(study.configurations.nb_cur(), 4u);
    EXPECT_EQ(study.configurations.element(1)->kind, CONFIG_KIND_BASE);
    EXPECT_EQ(study.configurations.element(2)->kind, CONFIG_KIND_OVERLOAD);
    EXPECT_EQ(study.configurations.element(3)->kind, CONFIG_KIND_VARIANT);
    EXPECT_EQ(study.configurations.element(4)->kind, CONFIG_KIND_OVERLOAD);
    EXPECT_STREQ(configuration_kind_name(study.configurations.element(1)->kind), "BASE");
    EXPECT_STREQ(configuration_kind_name(CONFIG_KIND_FLAG), "DRAPEAU");
    EXPECT_STREQ(configuration_kind_name(9), "UNKNOWN");
    EXPECT_EQ(messages(), "");
}

TEST_F(StudyModel, NameMetTwiceIsReportedAndAddedAllTheSameWhileFindGivesTheFirst)
{
    TLM0_CONFIGURATION first(study_sym("a.cfg"), 3, study_sym("c1"));
    first.add_assignment(0, study_sym("v"), FILE_READ_ELT(first.file, 4), 7);
    EXPECT_EQ(study.add_configuration(first), 0u);
    EXPECT_EQ(study.add_configuration(TLM0_CONFIGURATION(study_sym("a.cfg"), 9, study_sym("c1"))), 1u);
    EXPECT_EQ(count_of(messages(), "The configuration c1 has already been defined."), 1u);

    ASSERT_EQ(study.configurations.nb_cur(), 2u);
    EXPECT_EQ(study.configurations.element(2)->kind, CONFIG_KIND_OVERLOAD);
    TLM0_CONFIGURATION* found = study.find_configuration(study_sym("c1"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->line, 3u);
    ASSERT_EQ(found->assignments.nb_cur(), 1u); // its lists were copied
    EXPECT_EQ(found->assignments.element(1)->source_value, 7u);
    EXPECT_EQ(found->assignments.element(1)->line, 4u);
    EXPECT_EQ(study.find_configuration(study_sym("c2")), nullptr);
}

TEST_F(StudyModel, SecondDescriptionShowsBothTextsAndKeepsTheFirst)
{
    TLM0_CONFIGURATION c(0, 1, study_sym("c"));
    EXPECT_EQ(c.set_description(study_sym("first text"), study.names), 0u);
    EXPECT_EQ(c.set_description(study_sym("added text"), study.names), 1u);
    EXPECT_EQ(c.label, study_sym("first text"));
    const std::string m = messages();
    EXPECT_NE(m.find("DESCRIPTION has already been defined for the configuration."), std::string::npos) << m;
    EXPECT_NE(m.find("\tDescription : first text.\n\tAdded description : added text."), std::string::npos)
        << m;
}

} // namespace
