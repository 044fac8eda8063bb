// Reading configurations into a loaded study: the XML form with each of its
// elements and refusals, and the configuration text form.
#include "server/study/config_reader.h"

#include "operators/operator_classes.h"
#include "tests/server/loaded_study.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using test_common::spit;

// Writes small configuration documents to disk, has them read into the study that the base fixture
// loads, then inspects the recorded configurations and the reported messages. Most tests go
// through read(), which adds the root element, and then through count() and configuration(), which
// look at the same global study. Whatever one read adds therefore stays visible to the next until
// fresh_study() is called. The last tests bypass read() to cover unloadable files, stream input
// and the text form.
class ConfigReader : public server_test::LoadedStudy {
protected:
    // Reads the configurations document (root element around the body).
    static bool read(const std::string& body)
    {
        spit("c.xml", "<CONFIGURATIONS>\n" + body + "</CONFIGURATIONS>\n");
        return read_xml_configuration("c.xml");
    }
    static uint32_t count() { return study().configurations.nb_cur(); }
    // Elements are numbered from 1, and the result is dereferenced without a null check. Tests
    // assert count() first, so that a failed read ends the test instead of reading through a
    // missing element.
    static const TLM0_CONFIGURATION& configuration(uint32_t i) { return *study().configurations.element(i); }
};

TEST_F(ConfigReader, EveryPartOfAConfigurationIsRecorded)
{
    // Covers each element once, in one configuration that must be accepted. The line notes in the
    // text matter: the positions checked below are those of the opening tags, so inserting a line
    // here means updating them.
    const bool ok = read("<CONFIGURATION>\n" // line 2
                         " <NAME>winter</NAME><TYPE>SURCHARGE</TYPE>\n"
                         " <LABEL>cold season</LABEL>\n"
                         " <AFFECTATION><OBJECT>p1</OBJECT><VARIABLE>working</VARIABLE>\n" // line 5
                         "  <VALUE>FALSE</VALUE></AFFECTATION>\n"
                         " <AFFECTATION><VARIABLE>mission_time</VARIABLE><VALUE>2.0 * 3.0</VALUE>"
                         "</AFFECTATION>\n"
                         " <MANUAL_RULE>restart</MANUAL_RULE>\n"
                         " <AFFECT_FIAB><OBJECT>p1</OBJECT><FAILURE>stuck</FAILURE>\n" // line 9
                         "  <DEFAULT_MODEL>GLM</DEFAULT_MODEL>\n"
                         "  <FIAB_MODELS>\n"
                         "   <GLM><LAMBDA>0.002</LAMBDA><GAMMA></GAMMA><MU>0.5</MU></GLM>\n" // line 12
                         "  </FIAB_MODELS>\n"
                         "  <REPLACE_FAILURE>stuck(p2)</REPLACE_FAILURE>\n"
                         "  <IGNORED>x</IGNORED>\n"
                         " </AFFECT_FIAB>\n"
                         "</CONFIGURATION>\n");
    // The streamed messages() runs only when the expectation fails. On success the log is still
    // untouched for the next check, which needs it empty; that check also shows that the unknown
    // IGNORED tag inside AFFECT_FIAB passes silently, whereas an unknown tag directly under
    // CONFIGURATION is refused.
    EXPECT_TRUE(ok) << messages();
    EXPECT_EQ(messages(), "");
    ASSERT_EQ(count(), 1u);
    const TLM0_CONFIGURATION& got = configuration(1);
    EXPECT_STREQ(text(got.name), "winter");
    EXPECT_STREQ(text(got.label), "cold season");
    EXPECT_STREQ(text(got.file), "c.xml");
    EXPECT_EQ(got.line, 2u);
    EXPECT_EQ(got.kind, CONFIG_KIND_OVERLOAD);

    ASSERT_EQ(got.assignments.nb_cur(), 2u);
    const TLM0_CONFIG_AFFECTATION& first = *got.assignments.element(1);
    EXPECT_STREQ(text(first.target.object), "p1");
    EXPECT_STREQ(text(first.target.variable), "working");
    EXPECT_STREQ(text(first.file), "c.xml");
    EXPECT_EQ(first.line, 5u);
    // The word FALSE must give the expression table's own false node, so comparing the index is
    // enough and no text has to be compared.
    EXPECT_EQ(first.source_value, study().expressions.false_node().index());
    const TLM0_CONFIG_AFFECTATION& second = *got.assignments.element(2);
    EXPECT_EQ(second.target.object, 0u); // no OBJECT: the system object
    EXPECT_NE(second.source_value, 0u);
    // Reading records the expression 2.0 * 3.0 as source_value and leaves resolution at 0.
    EXPECT_EQ(second.resolution, 0u);

    ASSERT_EQ(got.manual_rules.nb_cur(), 1u);
    EXPECT_STREQ(text(*got.manual_rules.element(1)), "restart");

    ASSERT_EQ(got.fiab_assignments.nb_cur(), 1u);
    const TLM0_CONFIG_FIAB& fiab = *got.fiab_assignments.element(1);
    EXPECT_STREQ(text(fiab.target.object), "p1");
    EXPECT_STREQ(text(fiab.target.variable), "stuck");
    // GLM has the number 2 both here, as the default model, and below, as the kind of the model
    // use.
    EXPECT_EQ(fiab.default_model, 2);
    ASSERT_EQ(fiab.model_uses.nb_cur(), 1u);
    const TLM_FIAB_MODEL_USE& use = *fiab.model_uses.element(1);
    EXPECT_EQ(use.kind, 2);
    EXPECT_EQ(use.position.line, 12u);
    // The slot depends on the parameter's name and not on its place in the document: LAMBDA comes
    // first in the text but goes to slot 2, while slot 1 belongs to GAMMA. A slot left at 0 means
    // that no expression was given.
    EXPECT_NE(use.parameters[2], 0u); // LAMBDA
    EXPECT_NE(use.parameters[3], 0u); // MU
    EXPECT_EQ(use.parameters[1], 0u); // an empty GAMMA is skipped
    // p2 exists and has the failure: the replaced failure keeps its object name.
    const TLM1_EXPRESSION replaced = study().expressions.node(fiab.replaced_failure);
    // In the expression stuck(p2), the second operand is the object access and its key holds the
    // object's name. It is plain p2 here, without the tree prefix that the test on trees expects.
    EXPECT_STREQ(text(replaced.operand2().key().w1), "p2");
}

TEST_F(ConfigReader, KindsAndTheTrueKeywordOfEitherLanguage)
{
    // The OTHER element between two configurations is passed over without failing the read, so
    // four configurations are expected from five elements. The flag configuration gives the true
    // value once in French and once in English within the same document.
    EXPECT_TRUE(read("<CONFIGURATION><NAME>a</NAME><TYPE>PROFIL</TYPE></CONFIGURATION>\n"
                     "<OTHER/>\n"
                     "<CONFIGURATION><NAME>b</NAME><TYPE>BASE</TYPE></CONFIGURATION>\n"
                     "<CONFIGURATION><NAME>c</NAME><TYPE>VARIANTE</TYPE></CONFIGURATION>\n"
                     "<CONFIGURATION><NAME>d</NAME><TYPE>DRAPEAU</TYPE>\n"
                     " <AFFECTATION><OBJECT>p2</OBJECT><VARIABLE>working</VARIABLE><VALUE>VRAI</VALUE>"
                     "</AFFECTATION>\n"
                     " <AFFECTATION><OBJECT>p1</OBJECT><VARIABLE>working</VARIABLE><VALUE>TRUE</VALUE>"
                     "</AFFECTATION>\n"
                     "</CONFIGURATION>\n"))
        << messages();
    ASSERT_EQ(count(), 4u);
    const uint8_t kinds[] = {CONFIG_KIND_PROFILE, CONFIG_KIND_BASE, CONFIG_KIND_VARIANT, CONFIG_KIND_FLAG};
    // Configurations keep the document's order; element i, counted from 1, matches kinds[i - 1].
    for (uint32_t i = 1; i <= 4; ++i)
        EXPECT_EQ(configuration(i).kind, kinds[i - 1]) << i;
    const TLM0_CONFIGURATION& flag = configuration(4);
    ASSERT_EQ(flag.assignments.nb_cur(), 2u);
    for (uint32_t i = 1; i <= 2; ++i)
        EXPECT_EQ(flag.assignments.element(i)->source_value, study().expressions.true_node().index());
}

TEST_F(ConfigReader, ARootWithoutConfigurationsReadsNothing)
{
    EXPECT_TRUE(read("<NOTE>nothing here</NOTE>\n"));
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(messages(), "");
}

TEST_F(ConfigReader, AReplacedFailureOfAnObjectOnlyATreeHasTakesTheTreeName)
{
    // The two cases differ in what is missing. For top(gates) there is no object gates at all; for
    // leak(p1) the object p1 exists but has no failure leak. Both are accepted as references to a
    // tree that may be read later, and both get the prefixed object name.
    ASSERT_TRUE(read("<CONFIGURATION><NAME>t</NAME><TYPE>BASE</TYPE>\n"
                     " <AFFECT_FIAB><OBJECT>p1</OBJECT><FAILURE>stuck</FAILURE>\n"
                     "  <REPLACE_FAILURE>top(gates)</REPLACE_FAILURE></AFFECT_FIAB>\n"
                     " <AFFECT_FIAB><OBJECT>p2</OBJECT><FAILURE>stuck</FAILURE>\n"
                     "  <REPLACE_FAILURE>leak(p1)</REPLACE_FAILURE></AFFECT_FIAB>\n"
                     "</CONFIGURATION>\n"))
        << messages();
    const TLM0_CONFIGURATION& got = configuration(1);
    ASSERT_EQ(got.fiab_assignments.nb_cur(), 2u);
    // Neither the object gates nor the failure leak of p1 exists.
    const char* expected[] = {"__ARBRE__gates", "__ARBRE__p1"};
    const char* failures[] = {"top", "leak"};
    for (uint32_t i = 1; i <= 2; ++i) {
        const TLM1_EXPRESSION replaced =
            study().expressions.node(got.fiab_assignments.element(i)->replaced_failure);
        // Nothing can be resolved yet, so the expression stays a name access over an object
        // access. For the first case the outer node holds top and its second operand holds
        // __ARBRE__gates.
        EXPECT_EQ(replaced.key().op, unresolved_name_access_id);
        EXPECT_STREQ(text(replaced.key().w1), failures[i - 1]);
        EXPECT_EQ(replaced.operand2().key().op, unresolved_object_access_id);
        EXPECT_STREQ(text(replaced.operand2().key().w1), expected[i - 1]);
    }
}

// Each refusal: its message, the configurations added and the result false.
TEST_F(ConfigReader, RefusalsAreReportedAndFailTheRead)
{
    struct CASE {
        const char* body;
        const char* message;
        uint32_t added;
    };
    // The last number shows how far a refused read gets. An error in the name or type adds
    // nothing, while a later error leaves the configuration in the study: 1 + as a value still
    // counts 1. Reading also stops at a refused configuration: after SOMETIMES the valid b is not
    // added, giving 0, and after COLOUR the count is 1 and not 2.
    const CASE cases[] = {
        {"<CONFIGURATION><TYPE>BASE</TYPE></CONFIGURATION>\n", "Line 2 : The configuration has no name", 0},
        {"<CONFIGURATION><NAME>a</NAME></CONFIGURATION>\n", "Line 2 : The configuration has no type", 0},
        {"<CONFIGURATION><NAME>a b</NAME><TYPE>BASE</TYPE></CONFIGURATION>\n", "a b", 0},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>SOMETIMES</TYPE></CONFIGURATION>\n"
         "<CONFIGURATION><NAME>b</NAME><TYPE>BASE</TYPE></CONFIGURATION>\n",
         "Line 2 : Unknown configuration type : SOMETIMES", 0},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE><COLOUR>red</COLOUR></CONFIGURATION>\n"
         "<CONFIGURATION><NAME>b</NAME><TYPE>BASE</TYPE></CONFIGURATION>\n",
         "Line 2 : COLOUR tag is not allowed", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECTATION><OBJECT>p1</OBJECT><VARIABLE>working</VARIABLE><VALUE>1 +</VALUE></AFFECTATION>\n"
         "</CONFIGURATION>\n",
         "Line 3 : Impossible to create TALMEK1 assign expression : 1 +", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<MANUAL_RULE>r</MANUAL_RULE><MANUAL_RULE>r</MANUAL_RULE></CONFIGURATION>\n",
         "Manual rule r is already called in the configuration", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECT_FIAB><FAILURE>stuck</FAILURE></AFFECT_FIAB></CONFIGURATION>\n",
         "Line 3 : Object name must be defined", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECT_FIAB><OBJECT>p1</OBJECT></AFFECT_FIAB></CONFIGURATION>\n",
         "Line 3 : Failure name must be defined", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECT_FIAB><OBJECT>p1</OBJECT><FAILURE>stuck</FAILURE>\n"
         "<DEFAULT_MODEL>SOMETHING</DEFAULT_MODEL></AFFECT_FIAB></CONFIGURATION>\n",
         "Line 4 : Unknown reliability model : SOMETHING", 1},
        // A parameter where a model is expected: its children are not read.
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECT_FIAB><OBJECT>p1</OBJECT><FAILURE>stuck</FAILURE>\n"
         "<FIAB_MODELS><LAMBDA><NOT_A_PARAMETER>1</NOT_A_PARAMETER></LAMBDA></FIAB_MODELS>"
         "</AFFECT_FIAB></CONFIGURATION>\n",
         "Line 4 : Unknown reliability model : LAMBDA\n", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECT_FIAB><OBJECT>p1</OBJECT><FAILURE>stuck</FAILURE>\n"
         "<FIAB_MODELS><GLM><SPEED>1</SPEED></GLM></FIAB_MODELS></AFFECT_FIAB></CONFIGURATION>\n",
         "Line 4 : Unknown reliability parameter : SPEED", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECT_FIAB><OBJECT>p1</OBJECT><FAILURE>stuck</FAILURE>\n"
         "<FIAB_MODELS><GLM><LAMBDA>* 2</LAMBDA></GLM></FIAB_MODELS></AFFECT_FIAB></CONFIGURATION>\n",
         "Line 4 : The value of the parameter LAMBDA is not a correct expression : * 2", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECT_FIAB><OBJECT>p1</OBJECT><FAILURE>stuck</FAILURE>\n"
         "<REPLACE_FAILURE>((</REPLACE_FAILURE></AFFECT_FIAB></CONFIGURATION>\n",
         "Line 4 : Impossible to create TALMEK1 replace expression : ((", 1},
        {"<CONFIGURATION><NAME>a</NAME><TYPE>BASE</TYPE>\n"
         "<AFFECT_FIAB><OBJECT>p1</OBJECT><FAILURE>stuck</FAILURE>\n"
         "<REPLACE_FAILURE>stuck(p2)</REPLACE_FAILURE><REPLACE_FAILURE>stuck(p1)</REPLACE_FAILURE>"
         "</AFFECT_FIAB></CONFIGURATION>\n",
         "", 1},
    };
    for (const CASE& c : cases) {
        // Refused configurations can stay in the study, so without a fresh one the counts would
        // add up from case to case.
        fresh_study();
        EXPECT_FALSE(read(c.body)) << c.body;
        // Kept in a variable because messages() empties the log as it returns it; a second call
        // would find nothing to compare.
        const std::string said = messages();
        EXPECT_TRUE(has(said, c.message)) << c.body << said;
        EXPECT_TRUE(has(said, "While loading configurations file")) << said;
        EXPECT_EQ(count(), c.added) << c.body;
    }
}

TEST_F(ConfigReader, AFileThatDoesNotLoadFails)
{
    EXPECT_FALSE(read_xml_configuration("missing.xml"));
    EXPECT_NE(messages(), "");
    // Well-formed as far as it goes but never closed. The count below covers this file and the
    // missing one: neither may leave a partial configuration.
    spit("bad.xml", "<CONFIGURATIONS><CONFIGURATION>");
    EXPECT_FALSE(read_xml_configuration("bad.xml"));
    EXPECT_EQ(count(), 0u);
    // An empty or null file name means that there is nothing to read, which is a success, unlike a
    // name whose file cannot be opened.
    EXPECT_TRUE(read_xml_configuration(""));
    EXPECT_TRUE(read_xml_configuration(nullptr));
}

TEST_F(ConfigReader, ADocumentReadFromAStreamGivesWhatItsFileGives)
{
    // The first configuration is valid and the second has a name starting with a digit. The
    // comparison thus covers a recorded configuration as well as an error message, in a read whose
    // result is false.
    const std::string document = "<CONFIGURATIONS><CONFIGURATION><NAME>winter</NAME><TYPE>SURCHARGE</TYPE>"
                                 "<MANUAL_RULE>restart</MANUAL_RULE></CONFIGURATION>"
                                 "<CONFIGURATION><NAME>1bad</NAME><TYPE>SURCHARGE</TYPE></CONFIGURATION>"
                                 "</CONFIGURATIONS>";
    spit("c.xml", document);
    EXPECT_FALSE(read_xml_configuration("c.xml"));
    // Taken before fresh_study(), together with the number of rules below, since both describe the
    // study that the file was read into.
    const std::string from_file = messages();
    ASSERT_EQ(count(), 1u); // the second one, badly named, is refused
    const uint32_t rules = configuration(1).manual_rules.nb_cur();

    fresh_study();
    std::istringstream stream(document);
    EXPECT_FALSE(XML_CONFIG_PARSER(&main_catalogue, &study()).read(stream));
    ASSERT_EQ(count(), 1u); // the second one, badly named, is refused
    EXPECT_STREQ(text(configuration(1).name), "winter");
    EXPECT_EQ(configuration(1).manual_rules.nb_cur(), rules);
    // A stream has no file name, so the configuration's file is empty where the file read gave
    // c.xml.
    EXPECT_STREQ(text(configuration(1).file), "");
    std::string said = messages(), expected = from_file;
    // The file name is the one accepted difference between the two logs. Each occurrence of c.xml,
    // five characters, is erased from both texts before they are compared.
    for (std::string* s : {&said, &expected})
        for (size_t at; (at = s->find("c.xml")) != std::string::npos;)
            s->erase(at, 5);
    EXPECT_EQ(said, expected);

    fresh_study();
    std::istringstream cut("<CONFIGURATIONS><CONFIGURATION>");
    EXPECT_FALSE(XML_CONFIG_PARSER(&main_catalogue, &study()).read(cut));
    EXPECT_EQ(count(), 0u);
}

TEST_F(ConfigReader, ConfigurationText)
{
    spit("c.cfg", "CONFIGURATION hot\nDESCRIPTION \"summer\" ;\nVALUES working OF p1 = FALSE ;\n");
    EXPECT_TRUE(read_text_configuration("c.cfg"));
    EXPECT_EQ(messages(), "Info    : The configuration 'c.cfg' successfully loaded.\n");
    ASSERT_EQ(count(), 1u);
    EXPECT_STREQ(text(configuration(1).name), "hot");
    EXPECT_EQ(configuration(1).assignments.nb_cur(), 1u);
    // The depth must be back to 0 after a successful read and, further down, after a syntax error
    // too. A context left behind would still be there for whatever is reported next.
    EXPECT_EQ(main_catalogue.context_depth(), 0u);

    spit("bad.cfg", "CONFIGURATION cold\nVALUES working OF = ;\n");
    EXPECT_FALSE(read_text_configuration("bad.cfg"));
    // Meaningful only because the earlier messages() call emptied the log; otherwise the success
    // message of c.cfg would still be found here.
    EXPECT_FALSE(has(messages(), "successfully"));
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
    EXPECT_TRUE(read_text_configuration(""));
}

} // namespace
