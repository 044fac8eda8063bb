// Configuration texts read into a study: configurations with their
// descriptions and configured values, names met twice, erroneous entries,
// knowledge-base declarations beside them.
#include "level1/study/config_parser.h"

#include "tests/level1/study_fixture.h"

namespace {

using studytest::count_of;

// Writes short configuration texts to files, has TLM0_CONFIG_PARSER read them into a model, then
// checks the returned success, the messages and the configurations stored. Cases that need just
// one text go through load_configuration and the fixture's study; those that look at the parser
// itself, or need a separate model, build both by hand. Configured values are compared through
// values_of, which flattens a configuration into one string, so that order, target, expression and
// line are checked together. Configurations and values are numbered from 1.
class ConfigTexts : public studytest::StudyTexts {
protected:
    bool load_configuration(const std::string& text) { return load<TLM0_CONFIG_PARSER>(text, "c.cfg"); }

    // "object.variable=value@line " for each configured value of a configuration of a study.
    static std::string values_of(const TLM0_MODEL& model, const TLM0_CONFIGURATION& c)
    {
        std::string out;
        for (uint32_t i = 1; i <= c.assignments.nb_cur(); ++i) {
            const TLM0_CONFIG_AFFECTATION& a = *c.assignments.element(i);
            EXPECT_STREQ(model.names.text(a.file), model.names.text(c.file));
            // Reading stores the source expression alone; both resolution fields must still be
            // zero at this point.
            EXPECT_EQ(a.resolution, 0u);
            EXPECT_EQ(a.resolved_value, 0u);
            out += std::string(model.names.text(a.target.object)) + "." +
                   model.names.text(a.target.variable) + "=" +
                   expression_source_text(model.expressions, a.source_value, model.names) + "@" +
                   std::to_string(a.line) + " ";
        }
        return out;
    }
    std::string values_of(const TLM0_CONFIGURATION& c) const { return values_of(study, c); }
};

TEST_F(ConfigTexts, ValuesInTheirThreeFormsInBothLanguages)
{
    // The two texts differ only in VALEURS/VALUES and DE/OF and keep the same line breaks, so one
    // set of expected values and line numbers serves both.
    for (const char* text : {
             "CONFIGURATION c1\n"
             "DESCRIPTION \"the first\" ;\n"
             "VALEURS v = 1 ;\n"
             "  x DE o = 2 ;\n"
             "  y ( p ) = 3 + 4 ;\n",
             "CONFIGURATION c1\n"
             "DESCRIPTION \"the first\" ;\n"
             "VALUES v = 1 ;\n"
             "  x OF o = 2 ;\n"
             "  y ( p ) = 3 + 4 ;\n",
         }) {
        undetermined_keywords();
        // A new model for each text: in a shared one the second c1 would be a name met twice and
        // the scan would fail.
        TLM0_MODEL fresh;
        TLM0_CONFIG_PARSER parser(&fresh);
        EXPECT_TRUE(parser.scan_file(write_file("c.cfg", text).c_str())) << text << messages();
        EXPECT_EQ(messages(), "");
        ASSERT_EQ(fresh.configurations.nb_cur(), 1u);
        const TLM0_CONFIGURATION& got = *fresh.configurations.element(1);
        EXPECT_STREQ(fresh.names.text(got.name), "c1");
        EXPECT_STREQ(fresh.names.text(got.label), "the first");
        EXPECT_EQ(got.line, 1u);
        EXPECT_EQ(got.kind, CONFIG_KIND_BASE);
        // Both "x DE o" and "y ( p )" end up as object.variable, and 3 + 4 stays an expression
        // instead of becoming 7.
        EXPECT_EQ(values_of(fresh, got), ".v=1@3 o.x=2@4 p.y=3 + 4@5 ");
        EXPECT_EQ(parser.current_configuration(), nullptr);
    }
}

TEST_F(ConfigTexts, UnnamedConfigurationsAndKindsByOrder)
{
    // Two configurations without a name do not count as a name met twice. The third has neither
    // values nor a closing semicolon and is ended by the end of the file.
    EXPECT_TRUE(load_configuration("CONFIGURATION VALEURS v = 1 ;\n"
                                   "CONFIGURATION VALEURS w = 2 ;\n"
                                   "CONFIGURATION c3\n"))
        << messages();
    ASSERT_EQ(study.configurations.nb_cur(), 3u);
    EXPECT_EQ(study.configurations.element(1)->name, 0u);
    EXPECT_EQ(study.configurations.element(1)->kind, CONFIG_KIND_BASE);
    EXPECT_EQ(values_of(*study.configurations.element(2)), ".w=2@2 ");
    // The kind follows from the position: the first configuration read is the base, the second an
    // overload.
    EXPECT_EQ(study.configurations.element(2)->kind, CONFIG_KIND_OVERLOAD);
    EXPECT_EQ(study.configurations.element(3)->assignments.nb_cur(), 0u);
}

TEST_F(ConfigTexts, NameMetTwiceIsReportedAtTheEndOfTheSecondUnderItsContextAndFails)
{
    EXPECT_FALSE(load_configuration("CONFIGURATION c1 VALEURS v = 1 ;\n"
                                    "CONFIGURATION c1\n"
                                    "VALEURS w = 2 ;\n"));
    const std::string m = messages();
    EXPECT_EQ(count_of(m, "The configuration c1 has already been defined."), 1u) << m;
    EXPECT_NE(m.find("c.cfg(2) : In the configuration c1,"), std::string::npos) << m;
    EXPECT_EQ(m.find("In the definition of configuration values,"), std::string::npos) << m;
    ASSERT_EQ(study.configurations.nb_cur(), 2u);
    // The duplicate is stored all the same, but a search by name still gives the first one.
    EXPECT_EQ(study.find_configuration(study_sym("c1")), study.configurations.element(1));
    EXPECT_EQ(values_of(*study.configurations.element(2)), ".w=2@3 ");
}

TEST_F(ConfigTexts, SecondDescriptionIsReportedAndTheFirstKept)
{
    // The error costs the load its success, not the configuration, which stays in the study with
    // its first label.
    EXPECT_FALSE(load_configuration("CONFIGURATION c DESCRIPTION \"one\" ; DESCRIPTION \"two\" ;\n"));
    const std::string m = messages();
    EXPECT_NE(m.find("\tDescription : one.\n\tAdded description : two."), std::string::npos) << m;
    EXPECT_NE(m.find("In the configuration c,"), std::string::npos) << m;
    ASSERT_EQ(study.configurations.nb_cur(), 1u);
    EXPECT_STREQ(study_text(study.configurations.element(1)->label), "one");
}

TEST_F(ConfigTexts, ErroneousEntryIsRefusedUnderTheValuesContextAndTheOthersKept)
{
    // The first entry has no variable before its equals sign. Reading resumes at the next entry
    // and goes on into configuration d.
    EXPECT_FALSE(load_configuration("CONFIGURATION c VALEURS\n"
                                    "  = 3 ;\n"
                                    "  w = 2 ;\n"
                                    "  u DE o = 5 ;\n"
                                    "CONFIGURATION d VALEURS t = 1 ;\n"));
    const std::string m = messages();
    EXPECT_NE(m.find("c.cfg(1) : In the definition of configuration values,"), std::string::npos) << m;
    EXPECT_NE(m.find("Error   :  is prohibited in the model "), std::string::npos) << m; // no construct word
    ASSERT_EQ(study.configurations.nb_cur(), 2u);
    EXPECT_EQ(values_of(*study.configurations.element(1)), ".w=2@3 o.u=5@4 ");
    EXPECT_EQ(values_of(*study.configurations.element(2)), ".t=1@5 ");
}

TEST_F(ConfigTexts, ParseAbandonedInsideAConfigurationAddsNothingAndTheParserReadsOn)
{
    undetermined_keywords();
    TLM0_CONFIG_PARSER parser(&study);
    // DESCRIPTION without its text stops the parse after v = 1 was accepted, so a configuration
    // already partly filled must be dropped whole.
    EXPECT_FALSE(
        parser.scan_file(write_file("bad.cfg", "CONFIGURATION c VALEURS v = 1 ;\nDESCRIPTION ;\n").c_str()));
    EXPECT_NE(messages().find("bad.cfg(2)"), std::string::npos);
    EXPECT_EQ(study.configurations.nb_cur(), 0u);
    // The same parser object is used again on purpose: anything left over from c would show up
    // among the values of d.
    EXPECT_TRUE(parser.scan_file(write_file("good.cfg", "CONFIGURATION d VALEURS w = 2 ;\n").c_str()))
        << messages();
    ASSERT_EQ(study.configurations.nb_cur(), 1u);
    EXPECT_EQ(values_of(*study.configurations.element(1)), ".w=2@1 ");
    EXPECT_EQ(parser.current_configuration(), nullptr);
}

TEST_F(ConfigTexts, KnowledgeBaseDeclarationsBesideConfigurations)
{
    // The name a is declared as an attribute of T and also configured for object o; o is declared
    // nowhere in this text, and the load still succeeds.
    EXPECT_TRUE(load_configuration("DESCRIPTION_BDC \"base\" ;\n"
                                   "TYPE T ; ATTRIBUT a PAR_DEFAUT 1 ;\n"
                                   "CONFIGURATION c VALEURS a DE o = 2 ;\n"))
        << messages();
    EXPECT_STREQ(study_text(study.description), "base");
    const TLM1_TYPE* type = study.types.find(study_sym("T"));
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->variables.find(study_sym("a")), nullptr);
    ASSERT_EQ(study.configurations.nb_cur(), 1u);
    EXPECT_EQ(study.configurations.element(1)->label,
              0u); // the base's description is not the configuration's
}

TEST_F(ConfigTexts, MissingFileOrDirectoryFailsWithoutParsing)
{
    // A directory exists but cannot be read as a text, so it must give the same message as an
    // absent file.
    for (const std::string& path : {(folder_ / "absent.cfg").string(), folder_.string()}) {
        TLM0_CONFIG_PARSER parser(&study);
        EXPECT_FALSE(parser.scan_file(path.c_str()));
        EXPECT_NE(messages().find("Can't open file " + path), std::string::npos) << path;
    }
    EXPECT_EQ(study.configurations.nb_cur(), 0u);
}

} // namespace
