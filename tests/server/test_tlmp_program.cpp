// The built tlmp in batch mode: the command line, the answers on standard
// output, in result.xml and appended for a list, the settings attributes,
// the trace, and documents that cannot be read.
#include "tests/server/digit_pattern.h"
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

namespace {

const std::string version_and_stop = requests("  <VERSION_PROCESS/>\n  <STOP_PROCESS/>\n");
const std::string stop_answer = info("Fin du process.exe");

std::string usage_start(const std::string& program)
{
    return "Serveur de traitement TALMEK, version 1.0.0.0\nSyntaxe : " + program +
           " [options] [fichier BdC]\n";
}

// The trace lines without their time of day.
std::vector<std::string> trace_lines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = log.substr(start, end - start);
        EXPECT_TRUE(server_test::matches_digits(line.substr(0, 9), "##:##:##\t")) << line;
        lines.push_back(line.substr(9));
    }
    return lines;
}

TEST(TlmpProgram, OptionErrorsPrintTheUsageAndNothingElseRuns)
{
    struct CASE {
        std::vector<std::string> args;
        std::string first_line; // before the usage; "" for none
    };
    const CASE cases[] = {
        {{"-h"}, ""},
        {{"-?"}, ""},
        {{"-config"}, "Erreur sur le 1eme parametre : -config.\n"},
        {{"a.tk", "b.tk"}, "Erreur sur le 2eme parametre : b.tk.\n"},
        {{"-testxml", "r.xml", "-answer"}, "Erreur sur le 3eme parametre : -answer.\n"},
        {{"-wq"}, ""},
        {{"-wH"}, ""}, // the output file is missing
        {{"-Wk"}, ""},
        // An unknown letter ends no letters: the output file asked for
        // before it is still taken, so the knowledge base is no second one.
        {{"-wHq", "out.txt", "kb.tk"}, ""},
        {{"-WkI", "out.tk", "kb.tk"}, ""},
    };
    for (const CASE& c : cases) {
        TlmpRunner r;
        r.write("result.xml", "old");
        EXPECT_EQ(r.run(c.args), 0);
        EXPECT_EQ(r.out().rfind(c.first_line + usage_start(TlmpRunner::program()), 0), 0u) << r.out();
        EXPECT_NE(r.out().find("  -help"), std::string::npos);
        EXPECT_FALSE(r.exists("process.log")) << c.args[0];
        EXPECT_EQ(r.file("result.xml"), "old"); // no parameter reading, no start-up removal
    }
}

TEST(TlmpProgram, BatchAnswersGoToStandardOutputOrResultXml)
{
    TlmpRunner console;
    console.write("req.xml", version_and_stop);
    EXPECT_EQ(console.run({"-testxml", "req.xml", "-answer", "_"}), 0);
    EXPECT_EQ(console.out(), answers_document({info("1.0.0.0"), stop_answer}));
    EXPECT_EQ(console.err(), "");
    EXPECT_FALSE(console.exists("result.xml"));

    TlmpRunner file;
    file.write("req.xml", version_and_stop);
    file.write("request.xml", "unrelated");
    file.write("sem_in.txt", "");
    EXPECT_EQ(file.run({"-testxml", "req.xml"}), 0);
    EXPECT_EQ(file.out(), "");
    EXPECT_EQ(file.file("result.xml"), answers_document({info("1.0.0.0"), stop_answer}));
    EXPECT_FALSE(file.exists("temp_xv.txt"));
    EXPECT_FALSE(file.exists("request.xml")); // removed after the document
    EXPECT_FALSE(file.exists("sem_in.txt"));
    EXPECT_TRUE(file.exists("req.xml"));

    TlmpRunner elsewhere;
    elsewhere.write("req.xml", version_and_stop);
    std::filesystem::create_directory(elsewhere.path("out"));
    EXPECT_EQ(elsewhere.run({"-testxml", "req.xml", "-answer", elsewhere.path("out/answer.xml")}), 0);
    EXPECT_EQ(elsewhere.file("out/answer.xml"), answers_document({info("1.0.0.0"), stop_answer}));
}

TEST(TlmpProgram, RequestsAfterStopOrAnUnknownTagGetNoAnswer)
{
    TlmpRunner r;
    r.write("req.xml", requests("<VERSION_PROCESS/><NOT_A_REQUEST/><VERSION_PROCESS/>"));
    r.write("stop.xml", requests("<CMT>note</CMT><STOP_PROCESS/><VERSION_PROCESS/>"));
    r.write("empty.xml", requests(""));
    r.write("list.txt", "req.xml\r\nstop.xml\r\nempty.xml\r\n");
    EXPECT_EQ(r.run({"-testsxml", "list.txt"}), 0);
    // Each document appended; the line end after the last name gives one
    // more, empty, name, reported once as no file.
    const std::string cannot_read = error("Le fichier '' n'existe pas.");
    EXPECT_EQ(r.file("result.xml"),
              answers_document({info("1.0.0.0"), error("Tag ouvrant inconnu : 'NOT_A_REQUEST'")}) +
                  answers_document({stop_answer}) +
                  "<?xml version= \"1.0\" encoding=\"ISO-8859-1\" ?>\n<ANSWERS/>\n" +
                  answers_document({cannot_read}));
    const std::vector<std::string> trace = trace_lines(r.file("process.log"));
    EXPECT_EQ(trace.front(), "Nouvelle session avec le serveur de traitement version : 1.0.0.0");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "\tDebut de la requete : CMT"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Lecture du fichier de requetes : "), 1);
}

TEST(TlmpProgram, DocumentsThatCannotBeReadGetOneErrorAnswer)
{
    struct CASE {
        std::string text;
        std::string answer;
    };
    const CASE cases[] = {
        {"<ANSWERS><ANSWER/></ANSWERS>", error("Tag ouvrant inconnu : 'ANSWERS'")},
        {"<REQUESTS><VERSION_PROCESS>", ""}, // the reader's own message first
        {"", ""},
    };
    for (const CASE& c : cases) {
        TlmpRunner r;
        r.write("req.xml", c.text);
        EXPECT_EQ(r.run({"-testxml", "req.xml", "-answer", "_"}), 0);
        if (!c.answer.empty()) {
            EXPECT_EQ(r.out(), answers_document({c.answer}));
        } else {
            const std::string& out = r.out();
            EXPECT_NE(
                out.find(error("Erreur a la lecture du fichier 'req.xml'") + "\t</ANSWER>\n</ANSWERS>\n"),
                std::string::npos)
                << out;
            EXPECT_EQ(out.find("<ANSWER>"), out.rfind("<ANSWER>")) << out;
        }
    }
}

TEST(TlmpProgram, SettingsAttributesPidAndNumberedCopies)
{
    TlmpRunner r;
    r.write("req.xml", requests("<VERSION_PROCESS TEMPO=\"250\" MESSAGE=\"3\"/>"
                                "<VERSION_PROCESS MESSAGE=\"3\"/>"
                                "<VERSION_PROCESS TEMPO=\"-5\"/>"
                                "<VERSION_PROCESS DEBUG=\"5\"/>"
                                "<STOP_PROCESS/>"));
    EXPECT_EQ(r.run({"-testxml", "req.xml", "-answer", "_"}), 0);
    // The second request's level hides its own information and later ones
    // (the version and the end stay); the level-3 error still shows.
    const std::string expected = answers_document(
        {info("Info    : La temporisation est modifiee avec succes") + info("1.0.0.0"), info("1.0.0.0"),
         error("Parametre de temporisation errone") + info("1.0.0.0"), info("1.0.0.0"), stop_answer});
    EXPECT_EQ(r.out(), expected);
    // DEBUG 5 on a request copies this same document; its PID follows the
    // level in force when the document began.
    EXPECT_EQ(r.file("result0.xml"), expected);
    EXPECT_FALSE(r.exists("result1.xml"));

    TlmpRunner debug;
    debug.write("req.xml", version_and_stop);
    debug.write("list.txt", "req.xml\nreq.xml");
    EXPECT_EQ(debug.run({"-testsxml", "list.txt", "-debug", "5"}), 0);
    const std::string copy0 = debug.file("result0.xml");
    const size_t open = copy0.find("<PID>"), close = copy0.find("</PID>");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << copy0;
    const std::string pid = copy0.substr(open + 5, close - open - 5);
    ASSERT_TRUE(server_test::matches_digits(pid, "*")) << copy0;
    EXPECT_EQ(copy0, answers_document({info("1.0.0.0"), stop_answer}, pid));
    EXPECT_EQ(debug.file("result1.xml"), copy0);
    EXPECT_EQ(debug.file("result.xml"), copy0 + copy0);
    // With a debug level the timings are on; without a parameter file they are off.
    EXPECT_NE(debug.err().find("Le niveau de debogage est modifie avec succes"), std::string::npos);
}

TEST(TlmpProgram, TraceAndParameterFile)
{
    TlmpRunner r;
    std::filesystem::create_directories(r.path("logs"));
    std::filesystem::create_directories(r.path("results"));
    r.write("results/result.xml", "left by the workbench");
    r.write("params.xml", "<REQUESTS><INIT_PARAMETERS><DIR_RESULT>results</DIR_RESULT><DIR_LOG>logs</DIR_LOG>"
                          "<LANGUAGE>english</LANGUAGE><TEMPO>20</TEMPO></INIT_PARAMETERS></REQUESTS>");
    r.write("req.xml", requests("<VERSION_PROCESS MESSAGE=\"7\"/><STOP_PROCESS/>"));
    EXPECT_EQ(r.run({"-config", "params.xml", "-testxml", r.path("req.xml"), "-p", r.path("other")}), 0);
    // DIR_LOG overrides -p; the start-up removal is on the console and in the trace.
    EXPECT_EQ(r.out(), "Fichier \"result.xml\" supprime avec succes\n");
    EXPECT_FALSE(r.exists("other/process.log"));
    const std::vector<std::string> trace = trace_lines(r.file("logs/process.log"));
    const std::vector<std::string> expected = {
        "Fichier \"result.xml\" supprime avec succes",
        "Nouvelle session avec le serveur de traitement version : 1.0.0.0",
        "Lecture du fichier de requetes : " + r.path("req.xml"),
        "Traitement d'un nouveau fichier de requetes",
        "\tDebut de la requete : VERSION_PROCESS",
        "\tFin de la requete VERSION_PROCESS, temps Cpu : ",
        "\tDebut de la requete : STOP_PROCESS",
    };
    ASSERT_GE(trace.size(), expected.size() + 2);
    std::vector<std::string> start(trace.begin(), trace.begin() + 7);
    // Without DEBUG in the parameter file the timings stay on: real times.
    EXPECT_TRUE(server_test::ends_matching(start[5], "Cpu : 00:00:00s:*ms")) << start[5];
    start[5].resize(expected[5].size());
    EXPECT_EQ(start, expected);
    // Answers in the result directory, in the language of the parameter file.
    EXPECT_EQ(
        r.file("results/result.xml"),
        answers_document({error("Error in message printing level parameter", "Error   : ") + info("1.0.0.0"),
                          info("End of process.exe")}));
    // The settings of the parameter file were reported on the error stream,
    // the period before the language.
    EXPECT_EQ(r.err(), "\tInfo    : La temporisation est modifiee avec succes\n"
                       "\tInfo    : Current language successfully set\n");

    TlmpRunner bad;
    bad.write("params.xml", "<PARAMETERS/>");
    bad.write("req.xml", version_and_stop);
    EXPECT_EQ(bad.run({"-config", "params.xml", "-testxml", "req.xml"}), 0);
    EXPECT_FALSE(bad.exists("result.xml"));
    EXPECT_FALSE(bad.exists("process.log"));
}

TEST(TlmpProgram, BatchStepsAndInteractiveRefusals)
{
    TlmpRunner print;
    EXPECT_EQ(print.run({"-wx"}), 0);
    EXPECT_EQ(print.out(), "Le parametre -w est incompatible avec une utilisation interactive.\n");

    TlmpRunner kb;
    kb.write("kb.tk", "");
    EXPECT_EQ(kb.run({"-WI3", "out.tk", "kb.tk", "-cpu"}), 0);
    const std::vector<std::string> trace = trace_lines(kb.file("process.log"));
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1], "Chargement de la BdC : kb.tk");
    EXPECT_TRUE(server_test::matches_digits(kb.out(), "Temps cpu 00:00:00:###\n")) << kb.out();
    // The treatment ran on the empty base: its file is created, and stays
    // empty as the instantiation finds no object.
    EXPECT_NE(kb.err().find("Erreur a l'instanciation de l'etude"), std::string::npos) << kb.err();
    EXPECT_EQ(kb.file("out.tk"), "");

    // A file beside the current folder whose path merely begins with the
    // folder's text keeps its full path.
    TlmpRunner beside;
    const std::string sibling = beside.dir() + "ample";
    std::filesystem::create_directory(sibling);
    test_common::spit(sibling + "/kb.tk", "");
    EXPECT_EQ(beside.run({sibling + "/kb.tk"}), 0);
    std::filesystem::remove_all(sibling);
    EXPECT_EQ(trace_lines(beside.file("process.log")).at(1), "Chargement de la BdC : " + sibling + "/kb.tk");
}

} // namespace
