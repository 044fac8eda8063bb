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
        int exit_code;          // 0 for the usage asked for, 2 for a usage error
    };
    const CASE cases[] = {
        {{"-h"}, "", 0},
        {{"-?"}, "", 0},
        {{"--help"}, "", 0},
        {{"-help"}, "", 0},
        {{"-config"}, "Erreur sur le 1eme parametre : -config.\n", 2},
        {{"a.tk", "b.tk"}, "Erreur sur le 2eme parametre : b.tk.\n", 2},
        {{"-testxml", "r.xml", "-answer"}, "Erreur sur le 3eme parametre : -answer.\n", 2},
        {{"-wq"}, "", 2},
        {{"-wH"}, "", 2}, // the output file is missing
        {{"-Wk"}, "", 2},
        // An unknown letter ends no letters: the output file asked for
        // before it is still taken, so the knowledge base is no second one.
        {{"-wHq", "out.txt", "kb.tk"}, "", 2},
        {{"-WkI", "out.tk", "kb.tk"}, "", 2},
    };
    for (const CASE& c : cases) {
        TlmpRunner r;
        r.write("result.xml", "old");
        EXPECT_EQ(r.run(c.args), c.exit_code) << c.args[0];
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
    EXPECT_EQ(r.run({"-testsxml", "list.txt"}), 1); // an unknown request, a file not read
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

TEST(TlmpProgram, DevicesAreRefusedAsRequestsFilesAndAsTheList)
{
    // A device named in the list gets one error answer and fails the run;
    // the files after it are still served.
    TlmpRunner listed;
    listed.write("req.xml", version_and_stop);
    listed.write("list.txt", "/dev/zero\n/dev/urandom\nreq.xml");
    EXPECT_EQ(listed.run({"-testsxml", "list.txt"}), 1);
    const auto refused = [](const std::string& device) {
        return answers_document(
            {error("Le fichier '" + device + "' est un p\xe9riph\xe9rique, pas un document.")});
    };
    EXPECT_EQ(listed.file("result.xml"), refused("/dev/zero") + refused("/dev/urandom") +
                                             answers_document({info("1.0.0.0"), stop_answer}));

    TlmpRunner named;
    EXPECT_EQ(named.run({"-testxml", "/dev/zero", "-answer", "_"}), 1);
    EXPECT_EQ(named.out(), refused("/dev/zero"));

    // A device as the list itself is not read at all.
    TlmpRunner list;
    EXPECT_EQ(list.run({"-testsxml", "/dev/zero"}), 1);
    EXPECT_FALSE(list.exists("result.xml"));
    const std::string trace = list.file("process.log");
    EXPECT_NE(trace.find("/dev/zero"), std::string::npos) << trace;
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
        EXPECT_EQ(r.run({"-testxml", "req.xml", "-answer", "_"}), 1);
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
    EXPECT_EQ(r.run({"-testxml", "req.xml", "-answer", "_"}), 1); // the period -5 is refused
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
    // The message level 7 is refused: the run fails.
    EXPECT_EQ(r.run({"-config", "params.xml", "-testxml", r.path("req.xml"), "-p", r.path("other")}), 1);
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
    EXPECT_EQ(bad.run({"-config", "params.xml", "-testxml", "req.xml"}), 1);
    EXPECT_FALSE(bad.exists("result.xml"));
    EXPECT_FALSE(bad.exists("process.log"));
}

TEST(TlmpProgram, BatchStepsAndInteractiveRefusals)
{
    TlmpRunner print;
    EXPECT_EQ(print.run({"-wx"}), 2);
    EXPECT_EQ(print.out(), "Le parametre -w est incompatible avec une utilisation interactive.\n");

    TlmpRunner kb;
    kb.write("kb.tk", "");
    EXPECT_EQ(kb.run({"-WI3", "out.tk", "kb.tk", "-cpu"}), 1); // the treatment fails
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

namespace {

// A knowledge base or study that fails to load ends the batch: nothing is
// treated or written on what part of it was read, its messages come once,
// and the run fails.
TEST(TlmpProgram, AFailedLoadEndsTheBatchAndTheRunFails)
{
    const std::string cooling = test_common::slurp(TLM_TEST_DATA "/kb/cooling.tk");
    const std::string study = test_common::slurp(TLM_TEST_DATA "/kb/cooling_study.tk");
    struct CASE {
        const char* what;
        std::string base;  // "" for no file at all
        std::string study; // "" for no -bdf
        std::string message;
    };
    const CASE cases[] = {
        {"syntax error", "CLASS pump ;\n  ATTRIBUTE working DOMAIN BOOLEAN DEFAULT ;\n", "",
         "Error during the loading of the knowledge base kb.tk."},
        {"verification error", "CLASS pump KIND_OF nowhere ;\n", "",
         "Error during the control of the knowledge base."},
        {"missing base", "", "", ""},
        {"study failing its control", cooling, "OBJECT p1 IS_A pump ;\n  ATTRIBUTE working = TRUE ;\n",
         "Too few objects in the interface feeds."},
    };
    for (const CASE& c : cases) {
        TlmpRunner r;
        if (!c.base.empty())
            r.write("kb.tk", c.base);
        std::vector<std::string> args = {"-lang", "english", "-WI5", "out.l0", "kb.tk"};
        if (!c.study.empty()) {
            r.write("study.tk", c.study);
            args.insert(args.end(), {"-bdf", "study.tk"});
        }
        EXPECT_EQ(r.run(args), 1) << c.what << r.out() << r.err();
        EXPECT_FALSE(r.exists("out.l0")) << c.what;
        const std::string console = r.out() + r.err();
        EXPECT_EQ(console.find("instanciated"), std::string::npos) << c.what << console;
        // Each message once.
        size_t times = 0;
        for (size_t at = console.find(c.message); !c.message.empty() && at != std::string::npos;
             at = console.find(c.message, at + 1))
            ++times;
        EXPECT_EQ(times, c.message.empty() ? 0u : 1u) << c.what << console;
    }

    // The same base and study, sound, treated: the run succeeds.
    TlmpRunner sound;
    sound.write("kb.tk", cooling);
    sound.write("study.tk", study);
    EXPECT_EQ(sound.run({"-lang", "english", "-WI5", "out.l0", "kb.tk", "-bdf", "study.tk"}), 0)
        << sound.err();
    EXPECT_NE(sound.file("out.l0").find("p1"), std::string::npos);
    EXPECT_NE(sound.err().find("Study successfully instanciated"), std::string::npos) << sound.err();
}

// The usage lists every option of the command line and the exit codes.
TEST(TlmpProgram, UsageListsEveryOption)
{
    TlmpRunner r;
    EXPECT_EQ(r.run({"-h"}), 0);
    for (const char* option :
         {"-sp", "-sb", "-lang", "-config", "-debug", "-p ", "-rir", "-k, -K", "-cpu", "-wait", "-D ", "-bdf",
          "-testxml", "-testsxml", "-answer", "-w ", "-WiN", "-help", "Code de sortie : 0 succes, 1 echec"})
        EXPECT_NE(r.out().find(option), std::string::npos) << option;
}

} // namespace

namespace {

// An error stop of an OD algorithm fails the treatment and says, after its
// own message, that the algorithm stopped it; a plain stop is no failure.
TEST(TlmpProgram, AnAlgorithmsErrorStopEndsTheTreatmentAndSaysSo)
{
    struct CASE {
        const char* action;
        const char* own_message; // "" for none
        bool stops;
    };
    const CASE cases[] = {
        {"STOP(7)", "Error   : Fatal error during execution", true},
        {"STOP_ERROR \"no %s\" (MYSELF)", "no i1", true},
        {"STOP(-3)", "Error   : Fatal error during execution", true},
        {"STOP_ALGO", "", false},
        {"STOP(1)", "", false},
    };
    const std::string stopped = "Error   : The algorithm rules stopped the treatment.";
    for (const CASE& c : cases) {
        TlmpRunner r;
        r.write("kb.tk", "CLASS item ;\n  ATTRIBUTE n DOMAIN INTEGER DEFAULT 0 ;\nCLASS made ;\n");
        r.write("kb.bdc", std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<KB><LISTE_ALGO>"
                                      "<ALGORITHME_OD><NOM_ALGO>rules</NOM_ALGO><TYPE_OD>made</TYPE_OD>"
                                      "<REGLES_TYPE><NOM_TYPE>item</NOM_TYPE><DEPART><REGLE>"
                                      "<NOM_REGLE>r1</NOM_REGLE><ALORS>") +
                              c.action +
                              "</ALORS></REGLE></DEPART></REGLES_TYPE></ALGORITHME_OD>"
                              "</LISTE_ALGO></KB>\n");
        r.write("study.tk", "OBJECT i1 IS_A item ;\n  ATTRIBUTE n = 1 ;\n");
        EXPECT_EQ(r.run({"-lang", "english", "-WI5", "out.l0", "kb.tk", "-bdf", "study.tk"}), c.stops ? 1 : 0)
            << c.action << r.err();
        const std::string& console = r.err();
        if (c.stops) {
            const size_t own = console.find(c.own_message);
            ASSERT_NE(own, std::string::npos) << c.action << console;
            // The last word of the treatment, once.
            EXPECT_EQ(console.find(stopped), console.rfind(stopped)) << c.action << console;
            EXPECT_GT(console.find(stopped), own) << c.action << console;
            EXPECT_TRUE(console.size() >= stopped.size() + 1 &&
                        console.compare(console.size() - stopped.size() - 1, stopped.size(), stopped) == 0)
                << c.action << console;
            EXPECT_EQ(console.find("instanciated"), std::string::npos) << c.action << console;
        } else {
            EXPECT_EQ(console.find("stopped the treatment"), std::string::npos) << c.action << console;
            EXPECT_NE(console.find("Study successfully instanciated"), std::string::npos)
                << c.action << console;
        }
    }
}

} // namespace
