// The level-0 developer programs, run as built: help and usage on their
// command line, the commands of tlm_session, and the processor's ISO-8859-1
// texts printed on the console as UTF-8 (as they are when MMI_SIMU is set).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/common/program_runner.h"

namespace {

using test_common::slurp;
using test_common::spit;

struct RUN {
    int status = -1;
    std::string out;
    std::string err;
};

class Level0Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"tlm0_compile", "tlm_session", "rir_dump", "tlm_tokens"})
            if (::access(path(tool).c_str(), X_OK) != 0)
                GTEST_SKIP() << tool << " is not built";
    }

    static std::string path(const std::string& tool)
    {
        return std::string(TLM_BINARY_DIR) + "/tools/" + tool;
    }

    // Runs a tool with its arguments in the test folder, the standard input
    // read from `input`; MMI_SIMU set for the tool alone when asked.
    RUN run(const std::string& tool, const std::vector<std::string>& args, const std::string& input = "",
            bool mmi_simu = false)
    {
        spit(dir.file("stdin"), input);
        runner.executable = path(tool);
        runner.set_input("stdin");
        RUN r;
        r.status =
            runner.run(args, {{"MMI_SIMU", mmi_simu ? std::optional<std::string>("1") : std::nullopt}});
        r.out = runner.out();
        r.err = runner.err();
        return r;
    }

    test_common::ProgramRunner runner{"", "tlm_test_"};
    const test_common::TempDir& dir = runner.folder();
};

// A study whose object, attribute value and rule have names of ISO-8859-1
// bytes (bar identifiers and apostrophe texts).
const std::string iso_study = "STEPS_ORDER e ;\n"
                              "CLASS t ;\n"
                              "OBJECT |pompe \xE9lectrique| IS_A t ;\n"
                              "  ATTRIBUTE\n"
                              "    state DOMAIN 'marche' 'arr\xEAt' = 'marche' ;\n";

TEST_F(Level0Tools, HelpAndUsageErrors)
{
    const std::string study = dir.file("s.tk");
    spit(study, iso_study);
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"tlm0_compile", {}, 2},
        {"tlm0_compile", {"-x", "s.tk"}, 2},
        {"tlm0_compile", {"-f"}, 2},
        {"tlm0_compile", {"-f", "256", "s.tk"}, 2},
        {"tlm0_compile", {"-f", "1x", "s.tk"}, 2},
        {"tlm0_compile", {"a.tk", "b.rir", "c"}, 2},
        {"tlm_session", {}, 2},
        {"tlm_session", {"-v", "s.rir"}, 2},
        {"tlm_session", {"s.rir", "script", "more"}, 2},
        {"rir_dump", {}, 2},
        {"rir_dump", {"a.rir", "b.rir"}, 2},
        {"rir_dump", {"--dump", "a.rir"}, 2},
        {"tlm_tokens", {}, 2},
        {"tlm_tokens", {"-t"}, 2},
        {"tlm_tokens", {"-q", "s.tk"}, 2},
        {"tlm_tokens", {"s.tk", "-t", "x"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " with " + std::to_string(c.args.size()) + " arguments");
        const RUN r = run(c.tool, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind(std::string("usage: ") + c.tool + " ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    for (const char* tool : {"tlm0_compile", "tlm_session", "rir_dump", "tlm_tokens"})
        for (const char* help : {"-h", "--help"}) {
            SCOPED_TRACE(std::string(tool) + " " + help);
            const RUN r = run(tool, {help});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out.rfind(std::string("usage: ") + tool + " ", 0), 0u) << r.out;
            EXPECT_NE(r.out.find("exit code"), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "");
        }
    // The session's usage lists its commands too.
    EXPECT_NE(run("tlm_session", {"--help"}).out.find("fire [OBJECT TRANSITION]"), std::string::npos);
}

TEST_F(Level0Tools, SessionAnswersHelpWithItsCommands)
{
    spit(dir.file("s.tk"), iso_study);
    ASSERT_EQ(run("tlm0_compile", {"s.tk"}).status, 0);
    const RUN r = run("tlm_session", {"s.rir"}, "help\nlanguage en\nstop\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* line :
         {"  language fr|en ", "  choose OBJECT TRANSITION [RULE] ", "  print FILE ", "  stop ", "  help "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("REQUEST=\"help\""), std::string::npos) << r.out; // not a command of the session
    EXPECT_NE(r.out.find("0 command(s) failed"), std::string::npos) << r.out;

    // An unknown command fails and points at the list.
    const RUN unknown = run("tlm_session", {"s.rir"}, "hlep\n");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("unknown command 'hlep' (help lists the commands)"), std::string::npos)
        << unknown.err;
}

TEST_F(Level0Tools, ConsoleTextIsUtf8UnlessTheWorkbenchReadsIt)
{
    spit(dir.file("s.tk"), iso_study);
    ASSERT_EQ(run("tlm0_compile", {"s.tk"}).status, 0);
    const std::string rir_before = slurp(dir.file("s.rir"));
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        std::string input;
        std::string latin1; // what the processor holds
        std::string utf8;   // what the console shows
    } cases[] = {
        {"tlm_tokens", {"-0", "s.tk"}, "", "[pompe \xE9lectrique]", "[pompe \xC3\xA9lectrique]"},
        {"tlm_tokens", {"-0", "s.tk"}, "", "[arr\xEAt]", "[arr\xC3\xAAt]"},
        {"rir_dump", {"s.rir"}, "", "object pompe \xE9lectrique (t)", "object pompe \xC3\xA9lectrique (t)"},
        // A French message of the session: "Le mod\xE8le n'est pas complet".
        {"tlm_session", {"s.rir"}, "language fr\nlist\n", "mod\xE8le", "mod\xC3\xA8le"},
        {"tlm_session", {"s.rir"}, "groups\nstart\nshow\n", "pompe \xE9lectrique", "pompe \xC3\xA9lectrique"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.utf8);
        const RUN console = run(c.tool, c.args, c.input);
        EXPECT_NE(console.out.find(c.utf8), std::string::npos) << console.out;
        EXPECT_EQ(console.out.find(c.latin1), std::string::npos) << console.out;
        const RUN workbench = run(c.tool, c.args, c.input, true);
        EXPECT_NE(workbench.out.find(c.latin1), std::string::npos) << workbench.out;
        EXPECT_EQ(workbench.out.find(c.utf8), std::string::npos) << workbench.out;
    }

    // Messages on the error stream are console text as well; files keep
    // their ISO-8859-1 bytes.
    spit(dir.file("bad.tk"), "ORDRE_DES_ETAPES e ;\nOBJET o EST_UN t \xA7 ;\n");
    const RUN bad = run("tlm0_compile", {"bad.tk"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("'\xC2\xA7'"), std::string::npos) << bad.err;
    const RUN printed = run("tlm_session", {"s.rir"}, "print model.tk\n");
    EXPECT_EQ(printed.status, 0) << printed.out;
    EXPECT_NE(slurp(dir.file("model.tk")).find("pompe \xE9lectrique"), std::string::npos);
    EXPECT_EQ(slurp(dir.file("s.rir")), rir_before);
}

// An unknown name in a rule is reported at its own line, in an occurrence
// rule's condition and law parameter as in an interaction rule's condition.
TEST_F(Level0Tools, AnUnknownNameInARuleIsReportedAtItsLine)
{
    spit(dir.file("rules.tk"), "STEPS_ORDER propagation ;\n"      // 1
                               "CLASS Pump ;\n"                   // 2
                               "OBJECT pump IS_A Pump ;\n"        // 3
                               "  ATTRIBUTE\n"                    // 4
                               "    up DOMAIN BOOLEAN = TRUE ;\n" // 5
                               "  OCCURRENCE\n"                   // 6
                               "    breaks\n"                     // 7
                               "      IF ghost1\n"                // 8
                               "      MAY_OCCUR\n"                // 9
                               "        FAULT broken\n"           // 10
                               "          DIST EXP(ghost2) INDUCING up <-- FALSE ;\n"
                               "  INTERACTION\n"                         // 12
                               "    stop STEP propagation\n"             // 13
                               "      IF ghost3 THEN up <-- FALSE ;\n"); // 14
    const RUN r = run("tlm0_compile", {"rules.tk"});
    EXPECT_EQ(r.status, 1);
    for (const char* line : {"Line 8 : the attribute or the constant ghost1(pump) is unknown.",
                             "Line 11 : the attribute or the constant ghost2(pump) is unknown.",
                             "Line 14 : the attribute or the constant ghost3(pump) is unknown."})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("Line 0"), std::string::npos) << r.err;
}

} // namespace
