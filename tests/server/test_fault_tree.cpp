// The fault-tree generation through the built tlmp and the generator built
// beside it: the argument vector the generator receives, the parameter
// document it reads (the request's parameters with the study as TREE), the
// working files, and each way the generation fails with the files it leaves.
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"
#include "tests/server/fixture_session.h"
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_common::slurp;

const std::string tree_generated = "Fault tree successfully generated";
const std::string level0_generated = "TALMEK0 file successfully generated";
const std::string generation_failed =
    "Error during the fault tree generation. See the file 'errors.txt' for more informations.";
const std::string verified_status = "BDC status : BDC_VERIFIED";

// The parameters of the generator, with a test switch when one is given.
std::string parameters(const std::string& test = "")
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<HALVEK_PARAMETERS DEPTH=\"3\" TOP=\"dry\">\n"
           "  <OPTION NAME=\"cut\">2</OPTION>\n" +
           (test.empty() ? "" : "  <HALVEK_TEST>" + test + "</HALVEK_TEST>\n") + "</HALVEK_PARAMETERS>\n";
}

class FaultTree : public server_test::FixtureSession {
protected:
    // The tree request into the file, with the header macro file of the
    // fixture (the level-0 text of the pumps' reliability data calls its
    // macro) unless the other arguments name one, and a STATUS after it.
    std::string tree_request(const std::string& file, const std::string& extra = "") const
    {
        const std::string macro =
            has(extra, "FILE_MACRO") ? "" : "<FILE_MACRO>kb/cooling_macros.h</FILE_MACRO>";
        return "<RUN_TREATMENT><TREATMENT>GENERER_ARBRE</TREATMENT><FILE>" + file +
               "</FILE><FILE_TREE_OPTIONS>params.xml</FILE_TREE_OPTIONS>" + macro + extra +
               "</RUN_TREATMENT>\n<STATUS/>\n";
    }
    // Serves the requests on the knowledge base and its study, the messages
    // in the language of the options.
    std::string serve_tree(const std::string& body, std::vector<std::string> language = {})
    {
        language.insert(language.end(), {"kb/cooling.tk", "-bdf", "kb/cooling_study.tk"});
        return serve(body, language);
    }
};

// The names of the children of an element, in order.
std::vector<std::string> child_names(const XML_NODE& node)
{
    std::vector<std::string> names;
    for (uint32_t i = 1; i <= node.nb_children(); ++i)
        names.push_back(node.child(i)->name());
    return names;
}

TEST_F(FaultTree, TheGeneratorGetsItsArgumentsAndTheStudyAndTheSessionIsResetAfter)
{
    struct CASE {
        std::vector<std::string> language; // tlmp's options
        std::string message_word;
    };
    // The keywords of the base are English whatever the messages are.
    for (const CASE& c : {CASE{{"-lang", "english"}, "english"}, CASE{{"-lang", "french"}, "fran\347ais"}}) {
        SCOPED_TRACE(c.message_word);
        tlmp_.write("params.xml", parameters());
        // A FILE that looks like an option stays the one output file.
        const std::string out = serve_tree(tree_request("-o tree.txt"), c.language);
        if (c.message_word == "english") {
            EXPECT_TRUE(has(out, level0_generated)) << out;
            EXPECT_TRUE(has(out, tree_generated)) << out;
            EXPECT_TRUE(has(out, verified_status)) << out;
        }
        EXPECT_FALSE(has(out, "<ERROR>")) << out;

        const std::string tree = tlmp_.file("-o tree.txt");
        const std::string arguments = "FAULT_TREE\n"
                                      "argument 1: tmptlm0.rir\n"
                                      "argument 2: tmptalme.xml\n"
                                      "argument 3: -lang\n"
                                      "argument 4: " +
                                      c.message_word +
                                      "\n"
                                      "argument 5: -Tlm0lang\n"
                                      "argument 6: english\n"
                                      "argument 7: -o\n"
                                      "argument 8: ";
        EXPECT_EQ(tree.substr(0, arguments.size()), arguments);
        // The generator writes a temporary beside the tree, of the tree's
        // extension, which takes the tree's name once it is there.
        const std::string written =
            tree.substr(arguments.size(), tree.find('\n', arguments.size()) - arguments.size());
        EXPECT_EQ(written.rfind(".-o tree.", 0), 0u) << written;
        EXPECT_EQ(written.size(), std::string(".-o tree.XXXXXX.txt").size()) << written;
        EXPECT_EQ(written.substr(written.size() - 4), ".txt") << written;
        EXPECT_FALSE(has(tree, "rules objects: 0\n")) << tree;
        EXPECT_TRUE(has(tree, "study objects: 2\n")) << tree; // the objects with failures

        // The parameters as the request gave them, the study as last child.
        XML_PARSER parser(&main_catalogue);
        ASSERT_TRUE(parser.load(tlmp_.path("tmptalme.xml").c_str()));
        const XML_NODE& root = *parser.root();
        EXPECT_STREQ(root.name(), "HALVEK_PARAMETERS");
        EXPECT_STREQ(root.attribute_text("DEPTH"), "3");
        EXPECT_STREQ(root.attribute_text("TOP"), "dry");
        ASSERT_EQ(child_names(root), (std::vector<std::string>{"OPTION", "TREE"}));
        EXPECT_STREQ(root.child(1)->attribute_text("NAME"), "cut");
        EXPECT_STREQ(root.child(1)->value(true), "2");
        std::set<std::string> objects;
        const XML_NODE& study = *root.child(2);
        for (uint32_t i = 1; i <= study.nb_children(); ++i)
            if (study.child(i)->has_name("OBJECT"))
                objects.insert(study.child(i)->child_text("NAME"));
        EXPECT_EQ(objects, (std::set<std::string>{"p1", "p2"}));
        EXPECT_EQ(slurp(tlmp_.path("tmptalme.xml")).rfind("<HALVEK_PARAMETERS", 0), 0u); // no declaration

        // The working files stay; the generator's messages went with success.
        EXPECT_EQ(files(), (std::set<std::string>{"-o tree.txt", "kb", "params.xml", "process.log", "req.xml",
                                                  "tmptalme.xml", "tmptlm0.rir", "tmptlm0.tk"}));
        fs::remove(tlmp_.path("-o tree.txt"));
    }
}

TEST_F(FaultTree, EveryFailureOfTheGeneratorKeepsItsMessages)
{
    struct CASE {
        const char* test;
        const char* errors; // what the generator said
    };
    const CASE cases[] = {
        {"EXIT", "halvek: failing as asked\nhalvek: no fault tree written\n"},
        {"NO_OUTPUT", ""},
        {"EMPTY_OUTPUT", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.test);
        tlmp_.write("params.xml", parameters(c.test));
        tlmp_.write("tree.txt", "the tree of an earlier run"); // kept: no new tree is there
        tlmp_.write("errors.txt", "old messages");
        const std::string out = serve_tree(tree_request("tree.txt"));
        EXPECT_TRUE(has(out, generation_failed)) << out;
        EXPECT_FALSE(has(out, tree_generated)) << out;
        EXPECT_TRUE(has(out, verified_status)) << out;
        EXPECT_EQ(tlmp_.exists("errors.txt") ? tlmp_.file("errors.txt") : "(none)", c.errors);
        EXPECT_EQ(tlmp_.file("tree.txt"), "the tree of an earlier run");
        // Nothing of the generator's output is left beside it.
        EXPECT_EQ(files(), (std::set<std::string>{"errors.txt", "kb", "params.xml", "process.log", "req.xml",
                                                  "tmptalme.xml", "tmptlm0.rir", "tmptlm0.tk", "tree.txt"}));
    }
}

TEST_F(FaultTree, FailuresBeforeTheGeneratorRunsIt)
{
    struct CASE {
        const char* name;
        std::string parameters; // "" for no parameter file
        std::string extra;      // more arguments of the request
        std::string said;
        bool parameters_written;
    };
    const CASE cases[] = {
        {"no parameter file", "", "", "Error in reading the fault tree parameters file.", false},
        {"empty parameter file", " ", "", "Error in reading the fault tree parameters file.", false},
        {"group not declared", parameters(), "<LIST_GROUPS><GROUP>pipes</GROUP></LIST_GROUPS>",
         "The group pipes is not defined in GROUP_NAMES.", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(tlmp_.path("params.xml"));
        fs::remove(tlmp_.path("tmptalme.xml"));
        if (!c.parameters.empty())
            tlmp_.write("params.xml", c.parameters);
        const std::string out = serve_tree(tree_request("tree.txt", c.extra));
        EXPECT_TRUE(has(out, c.said)) << out;
        EXPECT_FALSE(has(out, generation_failed)) << out;
        EXPECT_FALSE(has(out, "Error in reading the request")) << out;
        EXPECT_TRUE(has(out, verified_status)) << out;
        EXPECT_FALSE(tlmp_.exists("tree.txt"));
        EXPECT_FALSE(tlmp_.exists("errors.txt"));
        ASSERT_EQ(tlmp_.exists("tmptalme.xml"), c.parameters_written);
        if (c.parameters_written) { // the study of the failed treatment is there all the same
            EXPECT_TRUE(has(tlmp_.file("tmptalme.xml"), "\t<TREE>")) << tlmp_.file("tmptalme.xml");
        }
    }

    // The parameter document cannot be written: a folder holds its name.
    tlmp_.write("params.xml", parameters());
    fs::remove(tlmp_.path("tmptalme.xml"));
    fs::create_directory(tlmp_.path("tmptalme.xml"));
    const std::string out = serve_tree(tree_request("tree.txt"));
    EXPECT_TRUE(has(out, "Error in writing the fault tree parameters file.")) << out;
    EXPECT_FALSE(tlmp_.exists("tmptlm0.rir"));
    EXPECT_FALSE(tlmp_.exists("tree.txt"));
}

TEST_F(FaultTree, AGeneratorThatCannotStartLeavesNoMessagesFile)
{
    // A tlmp of its own folder, without the generator beside it.
    tlmp_.executable = tlmp_.path("tlmp");
    fs::copy_file(TlmpRunner::program(), tlmp_.executable);
    tlmp_.write("params.xml", parameters());
    tlmp_.write("req.xml", requests(tree_request("tree.txt")));
    EXPECT_EQ(tlmp_.run({"-lang", "english", "kb/cooling.tk", "-testxml", "req.xml", "-answer", "_"}), 1);
    EXPECT_TRUE(has(tlmp_.out(), "halvek")) << tlmp_.out(); // the runner names what it could not start
    EXPECT_FALSE(has(tlmp_.out(), generation_failed)) << tlmp_.out();
    EXPECT_FALSE(tlmp_.exists("errors.txt"));
    EXPECT_FALSE(tlmp_.exists("tree.txt"));
}

TEST_F(FaultTree, ASourceMacroFileMakesTheTreatmentWriteTheRulesFile)
{
    tlmp_.write("params.xml", parameters());
    const std::string out =
        serve_tree(tree_request("tree.txt", "<FILE_MACRO>kb/cooling_models.tk</FILE_MACRO>"));
    EXPECT_TRUE(has(out, tree_generated)) << out;
    EXPECT_FALSE(has(out, level0_generated)) << out;
    EXPECT_TRUE(tlmp_.exists("tmptlm0.rir"));
    EXPECT_FALSE(tlmp_.exists("tmptlm0.tk"));
}

TEST(FaultTreeGenerator, RefusesEveryOtherCommandLine)
{
    const std::string french = "fran\347ais";
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"tmptlm0.rir", "tmptalme.xml", "-lang", "english", "-Tlm0lang", "english", "-o"},
        {"tmptlm0.rir", "tmptalme.xml", "-lang", "english", "-Tlm0lang", "english", "-o", ""},
        {"tmptlm0.rir", "tmptalme.xml", "-lang", "english", "-Tlm0lang", "english", "-o", "t", "u"},
        {"tmptlm0.rir", "\"tmptalme.xml\"", "-lang", "english", "-Tlm0lang", "english", "-o", "t"},
        {"tmptlm0.rir", "tmptalme.xml", "-lang", "fran\303\247ais", "-Tlm0lang", "english", "-o",
         "t"}, // UTF-8
        {"tmptlm0.rir", "tmptalme.xml", "-lang", french, "-Tlm0lang", "French", "-o", "t"},
        {"tmptlm0.rir", "tmptalme.xml", "-Tlm0lang", "english", "-lang", "english", "-o", "t"},
    };
    for (const std::vector<std::string>& args : refused) {
        TlmpRunner generator;
        generator.executable = fs::path(TlmpRunner::program()).parent_path() / "halvek";
        EXPECT_EQ(generator.run(args), 2) << args.size();
        EXPECT_NE(generator.err().find("wrong command line"), std::string::npos) << generator.err();
        EXPECT_FALSE(generator.exists("t"));
    }
}

} // namespace
