// The driver: option parsing, usage and examples, option errors, the log,
// the status files, -c and the exit codes, run on the built program.
#include <gtest/gtest.h>

#include <csignal>

#include "simrun/control/interrupts.h"
#include "simrun/driver/driver.h"
#include "tests/simrun/program_runner.h"

namespace {

// Tests the command-line driver on three levels: the option parser called directly, the built
// program started by ProgramRunner, and the driver called inside the test process to watch its
// signal handlers. For the built program the tests compare the exit code, the console text, the
// log and the status files. The two texts here are what a run leaves in its status files: the
// first goes with exit code 0, the second with 2. A new ProgramRunner is made for each run, so
// files of an earlier run cannot be mistaken for new ones.
const std::string kFinished = "Finished\n\n";
const std::string kFailed = "Failed\n\n";

// Takes the arguments by value because argv needs writable characters. The pointers lead into
// args, so nothing may be inserted once they are collected, and they are valid until the function
// returns.
DriverOptions parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "mevrun");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // argv ends with a null pointer that the count passed below does not include.
    argv.push_back(nullptr);
    return parseDriverOptions(static_cast<int>(args.size()), argv.data());
}

} // namespace

TEST(DriverOptions, ClustersValuesAndFileNames)
{
    DriverOptions o = parse({"-dv", "defaults.txt", "in.txt", "out.txt"});
    EXPECT_EQ(o.defaultInputFlag, 1);
    EXPECT_EQ(o.defaultInput, "defaults.txt");
    EXPECT_EQ(o.verify, 0); // letters after a value option are not examined
    EXPECT_EQ(o.files, (std::vector<std::string>{"in.txt", "out.txt"}));

    o = parse({"-ss"});
    // The letters are counted, not the different actions, so the same action given twice is an
    // error too.
    EXPECT_EQ(o.actionLetters, 2);
    EXPECT_EQ(o.error, oeSeveralActions);

    // A lone "-" is passed over without an error and without ending the options. The first file
    // name does end them, so "-v" lands among the files.
    o = parse({"-", "-w", "-nolog", "-b", "x", "-v"});
    EXPECT_EQ(o.logFile, "-nolog"); // a value is taken whatever it begins with
    EXPECT_EQ(o.binary, 1);
    EXPECT_EQ(o.verify, 0); // scanning stops at the first file name
    EXPECT_EQ(o.files, (std::vector<std::string>{"x", "-v"}));

    o = parse({"-Mf"});
    EXPECT_EQ(o.multi, 1);
    EXPECT_EQ(o.quiet, 1);
    // The error does not undo the letters: multi and quiet are both set.
    EXPECT_EQ(o.error, oeMissingF);

    o = parse({"-3"});
    // A digit option is reported as a -d without its value; the program prints the same for "-2"
    // below.
    EXPECT_EQ(o.error, oeMissingD);
    o = parse({"-hs"});
    EXPECT_EQ(o.action, actUsage); // help wins over the other action
    EXPECT_EQ(o.error, oeSeveralActions);
    o = parse({"-wq"});
    EXPECT_EQ(o.error, oeIllegal); // -w missing, then the cluster goes on with q
    EXPECT_EQ(o.lastLetter, 'q');
}

TEST(DriverProgram, UsageAndExamplesEndSuccessfully)
{
    ProgramRunner r;
    EXPECT_EQ(r.run({"-h"}), 0);
    EXPECT_EQ(r.out(), "mevrun started\n" + usageText(ProgramRunner::defaultProgram().c_str()));
    const std::string log = r.file("qxlog.txt");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. It
    // stops where the generation time begins, which changes from run to run.
    EXPECT_EQ(log.rfind("Log-file of program " + ProgramRunner::defaultProgram() + "\n(generated: ", 0), 0u);
    EXPECT_NE(log.find(")\n\nmevrun started\n  Usage: "), std::string::npos);
    EXPECT_EQ(r.file("success"), kFinished);
    EXPECT_EQ(r.file("status"), kFinished);
    EXPECT_FALSE(r.exists("failure"));

    ProgramRunner e;
    EXPECT_EQ(e.run({"-e"}), 0);
    EXPECT_EQ(e.out(), std::string("mevrun started\n") + kExamplesText);
    EXPECT_EQ(e.err(), "");
}

TEST(DriverProgram, OptionErrors)
{
    const std::string usage = usageText(ProgramRunner::defaultProgram().c_str());
    const std::string heading = "\n... Error message from mevrun\n";
    struct Case {
        std::vector<std::string> args;
        // An option error does not always fail the run: with -h or -e among the options the text
        // asked for is printed and the code stays 0.
        int code;
        std::string error; // the error text, empty when none
        // True where -e is the action, so the examples replace the usage text on the console.
        bool examples;
    } cases[] = {
        {{"-s", "-t"}, 2, "only ONE of the action options \"ehilst\" is allowed.\n", false},
        {{"-h", "-s"}, 0, "only ONE of the action options \"ehilst\" is allowed.\n", false},
        {{"-e", "-q"}, 0, "mevrun: illegal option \"q\".\n", true},
        {{"-x"}, 2, "mevrun: illegal option \"x\".\n", false},
        {{"-w"}, 2, "mevrun: argument for option -w is missing.\n", false},
        {{"-d"}, 2, "mevrun: argument for option -d is missing.\n", false},
        {{"-2"}, 2, "mevrun: argument for option -d is missing.\n", false},
        {{"-c"}, 2, "mevrun: argument for option -c is missing.\n", false},
        {{"-u"}, 2, "mevrun: argument for option -u is missing.\n", false},
        {{"-f"}, 2, "", false},
    };
    for (const Case& c : cases) {
        ProgramRunner r;
        EXPECT_EQ(r.run(c.args), c.code) << c.args[0];
        // The case "-f" has no error text: the run still fails with 2 and prints the usage, but
        // the error stream stays empty.
        EXPECT_EQ(r.err(), c.error.empty() ? "" : heading + c.error + "\n") << c.args[0];
        EXPECT_EQ(r.out(), "mevrun started\n" + (c.examples ? std::string(kExamplesText) : usage))
            << c.args[0];
        EXPECT_EQ(r.file("status"), c.code == 0 ? kFinished : kFailed) << c.args[0];
        EXPECT_EQ(r.exists("failure"), c.code != 0) << c.args[0];
        const std::string log = r.file("qxlog.txt");
        // The error must follow the start line directly in the log. For "-f" this looks for the
        // start line alone.
        EXPECT_NE(log.find("mevrun started\n" + (c.error.empty() ? "" : heading + c.error + "\n")),
                  std::string::npos)
            << c.args[0];
    }
}

TEST(DriverProgram, NologKeepsMessagesOnTheConsole)
{
    ProgramRunner r;
    // As the value of -w, "nolog" is a keyword: it creates neither the default log nor a file of
    // that name.
    EXPECT_EQ(r.run({"-w", "nolog", "-h"}), 0);
    EXPECT_FALSE(r.exists("qxlog.txt"));
    EXPECT_FALSE(r.exists("nolog"));
    EXPECT_EQ(r.out().rfind("mevrun started\n  Usage: ", 0), 0u);

    ProgramRunner w;
    EXPECT_EQ(w.run({"-w", "my.log", "-e"}), 0);
    EXPECT_TRUE(w.exists("my.log"));
    EXPECT_FALSE(w.exists("qxlog.txt"));
}

TEST(DriverProgram, FailedRunWritesFailureAndRunsTheCommandLast)
{
    ProgramRunner r;
    // The command records what it finds when it runs. seen.txt can hold the final status and the
    // name "failure" only if both files were written before the command started.
    EXPECT_EQ(r.run({"-c", "cat status > seen.txt; ls failure >> seen.txt", "missing.txt"}), 2);
    EXPECT_EQ(r.file("seen.txt"), kFailed + "failure\n");
    EXPECT_EQ(r.file("failure"), kFailed);
    EXPECT_FALSE(r.exists("success"));
    const std::string log = r.file("qxlog.txt");
    EXPECT_NE(log.find("mevrun started\n... \"missing.txt\" loading (mevrun input file)\n\n... "
                       "Error message from mevrun\nNot possible to open file \"missing.txt\""),
              std::string::npos);

    ProgramRunner h;
    EXPECT_EQ(h.run({"-h", "-c", "cat success > seen.txt"}), 0);
    EXPECT_EQ(h.file("seen.txt"), kFinished);
}

TEST(DriverProgram, TooManyFileNames)
{
    ProgramRunner r;
    EXPECT_EQ(r.run({"a", "b", "c"}), 2);
    // This message goes to standard output, without the heading that option errors get on the
    // error stream.
    EXPECT_EQ(r.out(), "mevrun started\nmevrun: more than two file names given\n\n" +
                           usageText(ProgramRunner::defaultProgram().c_str()));
    EXPECT_EQ(r.file("status"), kFailed);
}

TEST(DriverProgram, StaleResultFilesAreRemovedButNotTheInput)
{
    ProgramRunner r;
    for (const char* f : {"qxres.txt", "qxres.mat", "qxlin.txt", "qxshare.txt", "out.txt"})
        r.write(f, "old");
    // The input holds just "old", so the run fails, yet stale results are gone by then. qxres.mat
    // carries the name of a result file but survives as the input, and qxlin.txt survives because
    // it belongs to the action -l.
    EXPECT_EQ(r.run({"-s", "qxres.mat", "out.txt"}), 2);
    EXPECT_TRUE(r.exists("qxres.mat"));
    EXPECT_FALSE(r.exists("qxres.txt"));
    EXPECT_FALSE(r.exists("qxshare.txt"));
    EXPECT_FALSE(r.exists("out.txt"));
    EXPECT_TRUE(r.exists("qxlin.txt"));

    ProgramRunner l;
    for (const char* f : {"qxres.txt", "qxlin.txt", "qxlin.mat"})
        l.write(f, "old");
    // One name serves as input and output. Keeping the input wins over clearing the output.
    EXPECT_EQ(l.run({"-l", "qxlin.txt", "qxlin.txt"}), 2);
    EXPECT_TRUE(l.exists("qxlin.txt")); // the input, also named as output
    EXPECT_FALSE(l.exists("qxlin.mat"));
    EXPECT_TRUE(l.exists("qxres.txt"));
}

TEST(DriverProgram, PrefixPrecedesLogLines)
{
    ProgramRunner r;
    EXPECT_EQ(r.run({"-p"}), 2);
    // The start line has no prefix; the lines after it do, the empty one included.
    EXPECT_NE(r.file("qxlog.txt")
                  .find("mevrun started\nmevrun | ... \"qxin.txt\" loading (mevrun "
                        "input file)\nmevrun | \nmevrun | ... Error message"),
              std::string::npos);
}

TEST(DriverSignals, HandlersOnlySetFlags)
{
    ProgramRunner folder; // a fresh working folder for the in-process run
    const std::filesystem::path old = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    std::filesystem::current_path(folder.dir());
    std::string a0 = "mevrun", a1 = "-w", a2 = "nolog", a3 = "-e";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    testing::internal::CaptureStdout();
    // Must precede the signals: the handlers of this run stay installed, and with the default
    // action raise(SIGINT) would end the test process.
    EXPECT_EQ(simulatorDriver(4, argv), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(terminationRequested());
    // raise returns after the handler has run, so the flag can be read at once.
    raise(SIGINT);
    EXPECT_TRUE(interruptRequested());
    EXPECT_FALSE(terminationRequested());
    clearInterruptRequest();
    raise(SIGTERM); // the process goes on: the main flow ends the run
    EXPECT_TRUE(terminationRequested());
    installSignalHandlers(); // forget the pending end: this process goes on testing
    std::filesystem::current_path(old);
}

TEST(DriverProgram, InputFileOfTheModelOfThisBuild)
{
    // The model of this build defines no variables: the block holds the dummy
    // state and its derivative.
    ProgramRunner r;
    ASSERT_EQ(r.run({"-i"}), 0) << r.err();
    // The sizes are two rows and nine characters, the length of "_derdummy".
    EXPECT_NE(r.file("qxin.txt").find("char initialName(2,9)\n_dummy\n_derdummy\n"), std::string::npos);
}
