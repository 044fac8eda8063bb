// The treatments through the built tlmp: the write requests and their
// statuses, RUN_TREATMENT with its configurations, event tree, macro files,
// groups and flags, the study file, and the batch steps -w and -W.
#include "tests/server/tlmp_runner.h"

#include "tests/server/level0_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each test fills a folder with input files, runs the built program there on a request file or on
// batch arguments, and judges it by its output, its exit code and the files it leaves. Request
// tests hand their body to answer, which puts the loads in front and cuts their answers off again,
// so that a test sees the replies to its own requests. The requests of one body run in one
// session, so a later treatment would show what an earlier one left behind. Generated text is
// searched for fragments, read with value_in, and in several tests given to the level-0 parser or
// loaded again by a second runner.
const std::string fixture = TLM_TEST_DATA "/kb/";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Matches do not overlap, since the search goes on behind the last one: "aa" in "aaaa" is found at
// 0 and 2 and counts 2. The part must not be empty, or the position would stand still and the loop
// would not end.
size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A folder holding the cooling plant's knowledge base and study.  The
// level-0 text of the pump's reliability data is a macro call that only a
// macro file defines: without its data the text is plain level 0.
struct Plant : TlmpRunner {
    // The data is cut from the copy in the folder, so the fixture itself keeps it. Pass false when
    // the generated level-0 text goes to the level-0 parser without a header that defines the
    // macro call.
    explicit Plant(bool reliability_data = true)
    {
        for (const char* name : {"cooling.tk", "cooling.bdc", "cooling_study.tk"})
            write(name, test_common::slurp(fixture + name));
        if (!reliability_data) {
            std::string base = file("cooling.tk");
            // This must match the fixture to the letter, the leading blank included.
            const std::string data =
                " RELIABILITY_DATA GROUP mechanical MODEL_GLM GAMMA 0.0 LAMBDA 0.001 MU 0.1";
            // If the fixture no longer holds this text, find gives npos and erase throws
            // std::out_of_range, so a changed fixture stops the test here rather than running it
            // with the data still in place.
            base.erase(base.find(data), data.size());
            write("cooling.tk", base);
        }
    }
    // The answers document of the requests after the loads of the base and
    // the study, on standard output.
    std::string answers(const std::string& body, bool with_study = true)
    {
        // The loads stand before the body because the requests that follow depend on the status
        // they set. The answer method skips one ANSWER for each load, so a load added here must be
        // counted there too.
        std::string loads = "<LOAD_BDC_TK><FILE_TK>cooling.tk</FILE_TK></LOAD_BDC_TK>\n";
        if (with_study)
            loads += "<LOAD_BDF_TK><FILE>cooling_study.tk</FILE></LOAD_BDF_TK>\n";
        write("req.xml", requests(loads + body));
        const int code = run({"-testxml", "req.xml", "-answer", "_"});
        // Either code passes, so a test that cares whether its own requests succeeded must look at
        // the returned text.
        EXPECT_TRUE(code == 0 || code == 1) << code; // 1: a request failed, as some here mean to
        return out();
    }
    // The answer of the request: the ANSWER elements after those of the loads.
    std::string answer(const std::string& request, bool with_study = true)
    {
        const std::string all = answers(request, with_study);
        // This finds the first load's ANSWER and the loop then steps once for each load. With the
        // study it goes from the first through the second to the third, which is the first answer
        // to the body.
        size_t at = all.find("\t<ANSWER");
        for (int loads = with_study ? 2 : 1; loads > 0 && at != std::string::npos; --loads)
            at = all.find("\t<ANSWER", at + 1);
        // With fewer answers than expected the whole document is returned, so the failure message
        // of the calling test still shows what the program said.
        return at == std::string::npos ? all : all.substr(at);
    }
};

// The extra elements are put in as they stand, without escaping, after FILE. The closing line
// break lets calls be joined with + into one body that runs in a single session.
std::string treatment(const std::string& word, const std::string& file, const std::string& more = "")
{
    return "<RUN_TREATMENT><TREATMENT>" + word + "</TREATMENT><FILE>" + file + "</FILE>" + more +
           "</RUN_TREATMENT>\n";
}

// The study gives p2 the value FALSE for working, so TRUE in a generated text shows that this
// configuration was applied.
const std::string xml_configuration = "<CONFIGURATIONS><CONFIGURATION><NAME>repaired</NAME><TYPE>BASE</TYPE>"
                                      "<AFFECTATION><OBJECT>p2</OBJECT><VARIABLE>working</VARIABLE>"
                                      "<VALUE>TRUE</VALUE></AFFECTATION></CONFIGURATION></CONFIGURATIONS>\n";
// This one sets p1 and leaves p2 alone, so a result tells it apart from the XML configuration:
// here p1 is FALSE and p2 keeps the study's FALSE.
const std::string text_configuration = "CONFIGURATION hot\nVALUES working OF p1 = FALSE ;\n";
// The tree's name reaches the generated text as part of an object name, __ARBRE__loss, which the
// tests look for.
const std::string event_tree = "<TREE><NAME>loss</NAME>\n"
                               " <GATE><NAME>top</NAME><TYPE>OU</TYPE><DAUGHTERS>\n"
                               "  <TEST><EXPR>working(p1)</EXPR><NEGATED>VRAI</NEGATED></TEST>\n"
                               "  <TEST><EXPR>working(p2)</EXPR><NEGATED>VRAI</NEGATED></TEST>\n"
                               " </DAUGHTERS></GATE>\n"
                               "</TREE>\n";

// The text of the attribute's value in the object's block of a level-0 or
// object text ("" when absent).
std::string value_in(const std::string& text, const std::string& object, const std::string& attribute)
{
    // The blank after the name keeps p1 from matching an object called p10.
    const size_t start = text.find("OBJECT " + object + " ");
    if (start == std::string::npos)
        return "";
    // The block ends at the next object, so an attribute that this object lacks is not picked up
    // from a later one. The last object's block runs to the end of the text.
    const size_t end = text.find("\nOBJECT ", start + 1);
    const std::string block = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The attribute's name must fill the rest of its line: the line break in the pattern keeps a
    // longer name with the same beginning from matching.
    const size_t name = block.find("\t  " + attribute + "\n");
    if (name == std::string::npos)
        return "";
    // The value lies between "= " and the next semicolon. In "= FALSE;" the semicolon is 7
    // characters after the equals sign, so 7 - 2 = 5 characters are taken. Without a semicolon the
    // length becomes huge and substr stops at the end of the block.
    const size_t equals = block.find("= ", name);
    return equals == std::string::npos ? "" : block.substr(equals + 2, block.find(';', equals) - equals - 2);
}

TEST(TreatmentRequests, WriteRequestsCheckTheStatusFirstAndNeedAFile)
{
    Plant p;
    // Before any load: the status error alone, no request error.
    p.write("req.xml", requests("<WRITE_BDC><FILE>kb.xml</FILE></WRITE_BDC>\n<WRITE_BDF/>\n"));
    EXPECT_EQ(p.run({"-testxml", "req.xml", "-answer", "_"}), 1);
    // The second request has no FILE either, yet it too gets a status error: the status is looked
    // at before the arguments.
    EXPECT_EQ(count_of(p.out(), "STATUS ERROR"), 2u) << p.out();
    EXPECT_FALSE(has(p.out(), "requete")) << p.out();
    EXPECT_FALSE(p.exists("kb.xml"));

    // With base and study loaded the status is right, so each of the four now fails on its FILE.
    // All four are answered, which shows that a failed request does not end the session.
    const std::string missing = p.answer("<WRITE_BDC/><WRITE_BDC_TK/><WRITE_BDF/><WRITE_BDF_TK/>");
    EXPECT_EQ(count_of(missing, "Node 'FILE' not found."), 4u) << missing;
    EXPECT_EQ(count_of(missing, "Error in reading the request"), 4u) << missing;

    // The folder "no" does not exist and the program is expected not to create it, so opening the
    // file fails after the arguments have been accepted.
    const std::string nowhere = p.answer("<WRITE_BDC><FILE>no/kb.xml</FILE></WRITE_BDC>"
                                         "<WRITE_BDF_TK><FILE>no/study.tk</FILE></WRITE_BDF_TK>");
    EXPECT_TRUE(has(nowhere, "The file no/kb.xml can't be created.")) << nowhere;
    EXPECT_TRUE(has(nowhere, "The file no/study.tk can't be created.")) << nowhere;
    EXPECT_FALSE(has(nowhere, "successfully generated")) << nowhere;
}

// What the four requests write reads back: the text base and the object
// text of the study load again in a new session.
TEST(TreatmentRequests, WrittenBasesAndStudiesReadBack)
{
    Plant p;
    const std::string said = p.answer("<WRITE_BDC><FILE>kb.xml</FILE></WRITE_BDC>"
                                      "<WRITE_BDC_TK><FILE>kb.tk</FILE></WRITE_BDC_TK>"
                                      "<WRITE_BDF><FILE>study.xml</FILE></WRITE_BDF>"
                                      "<WRITE_BDF_TK><FILE>study.tk</FILE></WRITE_BDF_TK>");
    // The XML and the text form share one message for each kind of file, hence two for the base
    // and two for the study.
    EXPECT_EQ(count_of(said, "Knowledge file successfully generated"), 2u) << said;
    EXPECT_EQ(count_of(said, "Study file successfully generated"), 2u) << said;
    EXPECT_TRUE(has(p.file("kb.xml"), "<BDC>\n\t<DESCRIPTION>Cooling plant</DESCRIPTION>"))
        << p.file("kb.xml");
    const std::string study_xml = p.file("study.xml");
    EXPECT_TRUE(has(study_xml, "<BDF>\n\t<OBJECT>")) << study_xml;
    EXPECT_TRUE(has(study_xml, "<NAME>p2</NAME>\n\t\t<CLASS>pump</CLASS>")) << study_xml;
    EXPECT_EQ(value_in(p.file("study.tk"), "p2", "working"), "FALSE") << p.file("study.tk");

    // The second runner receives only the two written text files, so the load cannot fall back on
    // the fixture's base or study.
    TlmpRunner again;
    again.write("kb.tk", p.file("kb.tk"));
    again.write("study.tk", p.file("study.tk"));
    again.write("req.xml", requests("<LOAD_BDC_TK><FILE_TK>kb.tk</FILE_TK></LOAD_BDC_TK>"
                                    "<LOAD_BDF_TK><FILE>study.tk</FILE></LOAD_BDF_TK><STATUS/>"));
    EXPECT_EQ(again.run({"-testxml", "req.xml", "-answer", "_"}), 0);
    EXPECT_TRUE(has(again.out(), "Study successfully loaded and verified : 'study.tk'")) << again.out();
    EXPECT_FALSE(has(again.out(), "Error")) << again.out();
}

// Rules and transitions are written as verified: the conversions that the
// verification inserted (an integer compared with or assigned to a real)
// print as their blank, in the text and in the XML; the text reads back to
// the same base, which writes the same text again.
TEST(TreatmentRequests, RulesAreWrittenAsVerifiedAndReadBack)
{
    // The attribute is REAL while the rules use the integers 10, 2, 1 and 0, so each of them needs
    // a conversion. The default 0.5 is real already.
    const std::string base = "GROUP_NAMES hydraulic ;\nSTEPS_ORDER first ;\nCLASS tank ;\n"
                             "  ATTRIBUTE volume DOMAIN REAL DEFAULT 0.5 ;\n"
                             "  INTERACTION fills STEP first GROUP hydraulic\n"
                             "    IF volume < 10 THEN volume <-- 2 ELSE volume <-- volume + 1 ;\n"
                             "  OCCURRENCE GROUP hydraulic IF volume > 1\n"
                             "    MAY_OCCUR FAULT leaks DIST EXP ( 0.5 ) INDUCING volume <-- 0 ;\n";
    // Each call works in a runner of its own and returns the text and the XML it wrote. The XML is
    // there only if first_request asks for it; the second call below passes nothing and uses the
    // text alone.
    const auto written = [](const std::string& text, const char* first_request) {
        TlmpRunner r;
        r.write("kb.tk", text);
        r.write("req.xml", requests(std::string("<LOAD_BDC_TK><FILE_TK>kb.tk</FILE_TK></LOAD_BDC_TK>") +
                                    first_request + "<WRITE_BDC_TK><FILE>out.tk</FILE></WRITE_BDC_TK>"));
        EXPECT_EQ(r.run({"-testxml", "req.xml", "-answer", "_"}), 0) << r.out();
        EXPECT_FALSE(has(r.out(), "Error")) << r.out();
        return std::make_pair(r.file("out.tk"), r.file("out.xml"));
    };
    const auto [text, xml] = written(base, "<WRITE_BDC><FILE>out.xml</FILE></WRITE_BDC>");
    // The double blanks matter: one belongs to the operator and the other is what the conversion
    // prints.
    for (const char* part : {"IF volume <  10\n", "THEN volume <--  2\n", "ELSE volume <-- (volume +  1);\n",
                             "IF volume >  1\n", "INDUCING volume <--  0;\n"})
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    for (const char* part : {"<CONDITION>volume &lt;  10</CONDITION>", "<THEN>volume &lt;--  2</THEN>",
                             "<INDUCING>volume &lt;--  0</INDUCING>"})
        EXPECT_TRUE(has(xml, part)) << part << "\n" << xml;
    // Writing must reach a fixed point after one round. If the blanks were read as something more,
    // or conversions piled up, the second text would differ from the first.
    EXPECT_EQ(written(text, "").first, text);
}

TEST(TreatmentRequests, RunTreatmentArguments)
{
    // A request paired with the messages its answer must hold. The list must be complete, because
    // its length is also compared with the number of LABEL elements.
    struct CASE {
        const char* request;
        std::vector<std::string> said; // in order
    };
    const std::string error = "Error in reading the request 'RUN_TREATMENT'.";
    // In the failing argument cases the general error follows the particular message, if there is
    // one. The treatment words are matched with their case, so generer_tlm0 is refused. The empty
    // FILE is the odd one out: the argument counts as present, and the failure comes only when the
    // file is created.
    const CASE cases[] = {
        {"<RUN_TREATMENT><FILE>a.tk</FILE></RUN_TREATMENT>", {"Node 'TREATMENT' not found.", error}},
        {"<RUN_TREATMENT><TREATMENT>GENERER_TLM0</TREATMENT></RUN_TREATMENT>",
         {"Node 'FILE' not found.", error}},
        // A word outside the five has no message of its own.
        {"<RUN_TREATMENT><TREATMENT>GENERATE_BDF</TREATMENT><FILE>a.tk</FILE></RUN_TREATMENT>", {error}},
        {"<RUN_TREATMENT><TREATMENT>generer_tlm0</TREATMENT><FILE>a.tk</FILE></RUN_TREATMENT>", {error}},
        {"<RUN_TREATMENT><TREATMENT>GENERER_ARBRE</TREATMENT><FILE>a.tk</FILE></RUN_TREATMENT>",
         {"Node 'FILE_TREE_OPTIONS' not found.", error}},
        {"<RUN_TREATMENT><TREATMENT>GENERATE_TREE</TREATMENT><FILE>a.tk</FILE></RUN_TREATMENT>",
         {"Node 'FILE_TREE_OPTIONS' not found.", error}},
        // An empty FILE reads as an empty name, which cannot be created.
        {"<RUN_TREATMENT><TREATMENT>GENERER_TLM0</TREATMENT><FILE/></RUN_TREATMENT>",
         {"The file  can't be created."}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.request);
        // A new Plant for each case keeps a file left by one from spoiling the check on a.tk in
        // the next.
        Plant p;
        const std::string said = p.answer(c.request);
        size_t at = 0;
        for (const std::string& part : c.said) {
            // Each search starts where the last part was found, which enforces the order. Two
            // equal parts in a row would match at the same place, so the parts of a case must
            // differ.
            at = said.find(part, at);
            // ASSERT leaves the whole test here, since npos is no position to search on from; the
            // cases after this one are then not run.
            ASSERT_NE(at, std::string::npos) << part << "\n" << said;
        }
        // An extra message fails the case as well: a request without TREATMENT must give exactly 2
        // labels, an unknown word exactly 1.
        EXPECT_EQ(count_of(said, "<LABEL>"), c.said.size()) << said;
        EXPECT_FALSE(p.exists("a.tk"));
    }

    // Before the study is verified: the status error only.
    Plant early;
    // The request is empty, so its arguments would fail too; the status error has to come before
    // they matter.
    early.write("req.xml", requests("<RUN_TREATMENT/>"));
    EXPECT_EQ(early.run({"-testxml", "req.xml", "-answer", "_"}), 1);
    EXPECT_TRUE(has(early.out(), "STATUS ERROR")) << early.out();
    EXPECT_FALSE(has(early.out(), "requete")) << early.out();
}

// GENERER_TLM0 with each kind of input, and the level-0 text it writes read
// back by the level-0 parser and compiler.
TEST(TreatmentRequests, LevelZeroTextUnderConfigurationsTreesGroupsAndFlags)
{
    // Without the reliability data the texts hold no macro call, which the level-0 parser at the
    // end of the test could not read.
    Plant p(false);
    p.write("config.xml", xml_configuration);
    p.write("hot.cfg", text_configuration);
    p.write("tree.xml", event_tree);
    const std::string rules = "<INST_RULE>VRAI</INST_RULE>";
    // Five treatments share one session and the last is meant to fail. Each must start from the
    // study's own values, not from the configuration or tree of the one before.
    const std::string said = p.answer(
        treatment("GENERER_TLM0", "xml.l0", "<FILE_CONFIG>config.xml</FILE_CONFIG>" + rules) +
        // The configuration text wins over the XML configuration.
        treatment("GENERATE_TLM0", "text.l0",
                  "<FILE_CONFIG>config.xml</FILE_CONFIG><FILE_CONFIG_TK>hot.cfg</FILE_CONFIG_TK>") +
        treatment("GENERER_TLM0", "tree.l0", "<FILE_EIRM>tree.xml</FILE_EIRM>" + rules) +
        treatment("GENERER_TLM0", "mechanical.l0",
                  "<LIST_GROUPS><GROUP>mechanical</GROUP></LIST_GROUPS><RESOLVE_CONST>TRUE</RESOLVE_CONST>" +
                      rules) +
        treatment("GENERER_TLM0", "undeclared.l0",
                  "<LIST_GROUPS><GROUP>SANS_NOM</GROUP><GROUP>electric</GROUP><GROUP>hydraulic</GROUP></"
                  "LIST_GROUPS>" +
                      rules));
    // Four of the five succeed; the one with the group electric does not.
    EXPECT_EQ(count_of(said, "TALMEK0 file successfully generated"), 4u) << said;
    // One unknown name fails the whole treatment, even though it stands between two names that are
    // accepted.
    EXPECT_EQ(count_of(said, "The group electric is not defined in GROUP_NAMES."), 1u) << said;
    EXPECT_TRUE(has(said, "The configuration 'hot.cfg' successfully loaded.")) << said;

    const std::string xml = p.file("xml.l0");
    EXPECT_EQ(value_in(xml, "p2", "working"), "TRUE") << xml;
    EXPECT_TRUE(has(xml, "MAY_OCCUR")) << xml;
    EXPECT_TRUE(has(xml, "THEN level OF basin <-- 'dry'")) << xml;
    const std::string text = p.file("text.l0");
    EXPECT_EQ(value_in(text, "p1", "working"), "FALSE") << text;
    // FALSE is the study's own value. It would be TRUE if the XML configuration had been applied
    // as well, or if the one of the treatment before were still in force.
    EXPECT_EQ(value_in(text, "p2", "working"), "FALSE") << text;
    EXPECT_FALSE(has(text, "MAY_OCCUR")) << text; // no INST_RULE: no rule
    EXPECT_FALSE(has(text, "INTERACTION")) << text;
    // The tree's object comes after every object of the study.
    const std::string tree = p.file("tree.l0");
    EXPECT_GT(tree.find("OBJECT __ARBRE__loss IS_A TALMEK;"), tree.find("OBJECT basin")) << tree;
    const std::string mechanical = p.file("mechanical.l0");
    EXPECT_TRUE(has(mechanical, "GROUP mechanical\n\t\tIF working OF p1")) << mechanical;
    // Constants resolved only when asked.
    EXPECT_TRUE(has(mechanical, "DIST EXP (0.001)")) << mechanical;
    EXPECT_TRUE(has(xml, "DIST EXP (rate OF p1)")) << xml;
    // The rule empties belongs to the hydraulic group, so a list that holds only mechanical must
    // leave it out.
    EXPECT_FALSE(has(mechanical, "empties")) << mechanical;
    EXPECT_FALSE(p.exists("undeclared.l0")); // a failed treatment leaves no file

    // All four texts must pass the level-0 parser and compiler, the one without rules included.
    // Each compiles into a file named after it, so that no result overwrites another.
    for (const char* name : {"xml.l0", "text.l0", "tree.l0", "mechanical.l0"})
        EXPECT_EQ(server_test::parse_and_compile(p.path(name), p.path(std::string(name) + ".rir")), "")
            << name;
}

// A header macro file is included and the text passed through the
// preprocessor; a source one (the .tk beside the name, without workbench)
// is read into its reliability-model set.
TEST(TreatmentRequests, MacroFiles)
{
    // The reliability data stays in this base, so the header text has calls of MODEL_GLM to
    // expand.
    Plant p;
    // The first macro turns back into the plain keyword. The second becomes a comment, which
    // leaves a visible trace to count while the level-0 parser passes over it.
    p.write("header.h",
            "#define STEPS_ORDER_MACRO STEPS_ORDER\n"
            "#define MODEL_GLM(on, failure, gamma, lambda, mu, groups) (* reliability model *)\n");
    p.write("source.tk", "#if LANGUAGE == 2\nRELIABILITY_MMODEL MODEL_GLM ;\n"
                         "  ATTRIBUTE glm_rate DOMAIN REAL DEFAULT LAMBDA * 2.0 ;\n#endif\n");
    // The request names this empty header, while the model's text stands in source.tk.
    p.write("source.h", "");
    const std::string said = p.answer(
        treatment("GENERER_TLM0", "header.l0",
                  "<FILE_MACRO>" + p.path("header.h") + "</FILE_MACRO><INST_RULE>VRAI</INST_RULE>") +
        treatment("GENERER_TLM0", "source.l0", "<FILE_MACRO>" + p.path("source.h") + "</FILE_MACRO>"));
    EXPECT_EQ(count_of(said, "TALMEK0 file successfully generated"), 2u) << said;
    const std::string header = p.file("header.l0");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the expanded keyword.
    EXPECT_EQ(header.rfind("STEPS_ORDER\n", 0), 0u) << header;
    EXPECT_FALSE(has(header, "#include")) << header;
    // Each expanded MODEL_GLM call leaves one such comment, and the text holds two calls.
    EXPECT_EQ(count_of(header, "(* reliability model *)"), 2u) << header;
    EXPECT_EQ(server_test::parse_and_compile(p.path("header.l0"), p.path("header.rir")), "");
    EXPECT_EQ(p.file("source.l0").rfind("STEPS_ORDER\n", 0), 0u) << p.file("source.l0");
}

// A standalone treatment resets the study: the same treatment again writes
// the same bytes, values computed from the base's constants included.
TEST(TreatmentRequests, TheSameTreatmentTwiceWritesTheSameBytes)
{
    Plant p(false);
    std::string base = p.file("cooling.tk");
    const std::string rate = "  CONSTANT rate DOMAIN REAL DEFAULT PUMP_RATE ;\n";
    // The new attribute goes directly behind the constant it is computed from. The line searched
    // for must stand in the fixture exactly as written above.
    base.insert(base.find(rate) + rate.size(), "  ATTRIBUTE spare DOMAIN REAL DEFAULT rate * 2.0 ;\n");
    p.write("cooling.tk", base);
    p.write("config.xml", xml_configuration);
    p.write("tree.xml", event_tree);
    // Configuration, tree, rules and both resolve flags are all used at once, so that whatever any
    // of them changes in the study must be undone before the second run.
    const std::string inputs =
        "<FILE_CONFIG>config.xml</FILE_CONFIG><FILE_EIRM>tree.xml</FILE_EIRM><INST_RULE>VRAI</INST_RULE>"
        "<RESOLVE_CONST>VRAI</RESOLVE_CONST><RESOLVE_ATTR>VRAI</RESOLVE_ATTR>";
    const std::string said = p.answer(treatment("GENERER_TLM0", "first.l0", inputs) +
                                      treatment("GENERER_TLM0", "second.l0", inputs) + "<STATUS/>");
    EXPECT_EQ(count_of(said, "TALMEK0 file successfully generated"), 2u) << said;
    // STATUS is asked after both treatments, so this is the state the last one leaves.
    EXPECT_TRUE(has(said, "Mode Status : NO_MODE")) << said;
    const std::string first = p.file("first.l0");
    // The rate is 0.001 and the default is rate * 2.0, hence 0.002: the expression is computed,
    // not copied as text.
    EXPECT_EQ(value_in(first, "p1", "spare"), "0.002") << first;
    EXPECT_EQ(value_in(first, "p2", "working"), "TRUE") << first;
    EXPECT_EQ(p.file("second.l0"), first);
}

TEST(TreatmentRequests, StudyFileUnderAConfiguration)
{
    Plant p;
    p.write("config.xml", xml_configuration);
    const std::string said = p.answer(
        treatment("GENERER_BDF", "generated.tk", "<FILE_CONFIG>config.xml</FILE_CONFIG>") + "<STATUS/>");
    EXPECT_TRUE(has(said, "Study file successfully generated")) << said;
    // GENERER_BDF is expected to give this message besides the one for the study file.
    EXPECT_TRUE(has(said, "TALMEK0 file successfully generated")) << said;
    EXPECT_TRUE(has(said, "Mode Status : NO_MODE")) << said; // reset afterwards
    const std::string study = p.file("generated.tk");
    EXPECT_EQ(value_in(study, "p2", "working"), "TRUE") << study;
    // A study file carries the objects and their values; the order of steps and the rules stay
    // with the knowledge base.
    EXPECT_FALSE(has(study, "STEPS_ORDER")) << study;
    EXPECT_FALSE(has(study, "MAY_OCCUR")) << study;

    // The generated file is loaded over the original base without cooling_study.tk, so it has to
    // stand on its own as a study.
    TlmpRunner again;
    for (const char* name : {"cooling.tk", "cooling.bdc"})
        again.write(name, test_common::slurp(fixture + name));
    again.write("generated.tk", study);
    again.write("req.xml", requests("<LOAD_BDC_TK><FILE_TK>cooling.tk</FILE_TK></LOAD_BDC_TK>"
                                    "<LOAD_BDF_TK><FILE>generated.tk</FILE></LOAD_BDF_TK>"));
    EXPECT_EQ(again.run({"-testxml", "req.xml", "-answer", "_"}), 0);
    EXPECT_TRUE(has(again.out(), "Study successfully loaded and verified")) << again.out();
}

TEST(TreatmentRequests, BatchPrintingLetters)
{
    // The letters of one run and the fragments its output must hold, in the order in which they
    // are printed.
    struct CASE {
        std::vector<std::string> args;
        std::vector<std::string> parts; // of the output, in order
    };
    const std::string xml = "<?xml version= \"1.0\" encoding=\"ISO-8859-1\" ?>\n<BDC>";
    const std::string hierarchy = "\t|\t|-pump";
    const std::string inherited = "working (*cooling.tk(22) inherited from : component*)";
    const std::string plain = "CLASS pump KIND_OF component;\n";
    const std::string schema = "xsi:noNamespaceSchemaLocation";
    // The order of the letters does not decide the order of the output: -wsihx must print the XML
    // first, then the hierarchy, the inherited listing and the schema.
    const CASE cases[] = {
        {{"-wx"}, {xml}},   {{"-wh"}, {hierarchy}}, {{"-wi"}, {inherited}},
        {{"-wf"}, {plain}}, {{"-ws"}, {schema}},    {{"-wsihx"}, {xml, hierarchy, inherited, schema}},
        {{"-wfx"}, {xml}}, // the plain text only when nothing else is asked for
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Plant p;
        std::vector<std::string> args = c.args;
        args.push_back("cooling.tk");
        EXPECT_EQ(p.run(args), 0);
        size_t at = 0;
        for (const std::string& part : c.parts) {
            at = p.out().find(part, at);
            ASSERT_NE(at, std::string::npos) << part << "\n" << p.out();
        }
        // With -wf alone the plain text is printed, as its own case shows; adding x must suppress
        // it.
        if (c.args[0] == "-wfx") {
            EXPECT_FALSE(has(p.out(), plain)) << p.out();
        }
        // The listing went to standard output, so no generated file is announced.
        EXPECT_FALSE(has(p.err(), "Knowledge file successfully generated")) << p.err();
    }

    // The capital W takes the output file's name as the next argument, ahead of the base. The
    // listing then goes to that file and the success message to the error stream.
    Plant file;
    EXPECT_EQ(file.run({"-wHe1", "tree.txt", "cooling.tk"}), 0);
    EXPECT_TRUE(has(file.file("tree.txt"), hierarchy)) << file.file("tree.txt");
    EXPECT_TRUE(has(file.err(), "Knowledge file successfully generated")) << file.err();
}

TEST(TreatmentRequests, BatchTreatment)
{
    Plant p(false);
    // The digit is a sum of flags, 1 + 4 = 5. The study is given after -bdf, and no request file
    // is involved.
    EXPECT_EQ(p.run({"-WI5", "plant.l0", "cooling.tk", "-bdf", "cooling_study.tk"}), 0);
    EXPECT_TRUE(has(p.err(), "Study successfully instanciated")) << p.err();
    const std::string text = p.file("plant.l0");
    EXPECT_TRUE(has(text, "DIST EXP (0.001)")) << text; // constants resolved (1), rules (4)
    EXPECT_EQ(server_test::parse_and_compile(p.path("plant.l0"), p.path("plant.rir")), "");

    // Here the letters carry no digit, and neither an output file nor a study is named; the base
    // alone must still be instantiated and end with code 0.
    Plant none;
    EXPECT_EQ(none.run({"-Wi", "cooling.tk"}), 0);
    EXPECT_TRUE(has(none.err(), "Study successfully instanciated")) << none.err();
}

} // namespace
