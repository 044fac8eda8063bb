// Running programs (exit codes, redirection, time-outs that kill a child
// and its children, the search of the program file) and the preprocessor
// (constants and includes, failures, a file preprocessed onto itself).
#include "support/runner/program_runner.h"
#include "support/system/sysutil.h"

#include "support/messages/message_catalogue.h"

#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs small shell scripts and the preprocessor as real child processes, then checks the codes,
// files and messages they leave behind. Each test gets a fresh folder through RunnerTest, which
// makes it the current folder and points TMPDIR at it, so relative names in the tests and in the
// child scripts meet in the same place. PrecompileTest reuses that fixture as it is, while
// RunnerMessages adds a message catalogue writing into a string. The last argument of run_program
// and of run rules the wait: zero returns at once and leaves the process with the runner, a
// positive value limits the wait.
std::string read_file(const std::string& name) { return test_common::slurp(name); }
void write_file(const std::string& name, const std::string& text) { test_common::spit(name, text); }

bool exists(const std::string& name)
{
    // Any failure of stat counts as absence, so a file in a folder that cannot be reached also
    // gives false.
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

// True while the process exists and is not a zombie.
bool alive(pid_t pid)
{
    // The entry under /proc disappears once the process has been reaped, so a failed read means
    // that it is gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    // The command name stands in parentheses and may itself hold blanks or parentheses, so the
    // last one is the anchor. In "123 (sh) S 1" it is at index 7 and the state letter at index 9.
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

class RunnerTest : public ::testing::Test {
protected:
    // The members are constructed before SetUp runs, so tmpdir_ already exists when TMPDIR is
    // changed here.
    void SetUp() override
    {
        // The private temporary folder goes inside the test's folder.
        setenv("TMPDIR", folder_.c_str(), 1);
    }
    // The order of the members matters: here_ and folder_ are initialised from dir_, so it must be
    // declared first. Destruction runs backwards, which ends the saved variables first, then
    // here_, and dir_ last.
    test_common::TempDir dir_{"tlm_runner_"};
    test_common::CurrentFolder here_{dir_.path()};
    const std::string folder_ = dir_.path();
    // Restored when the test ends, whatever it changed.
    test_common::SavedVariable path_{"PATH"};
    test_common::SavedVariable tmpdir_{"TMPDIR"};
};

} // namespace

TEST(SplitArguments, QuotesAndBackslashesGroupWords)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"two words\" x", {"two words", "x"}},
        {"-o \"out file.txt\"", {"-o", "out file.txt"}},
        {"a\\\"b", {"a\"b"}},
        {"-I .\\", {"-I", ".\\"}},
        {"\"\"", {""}},
        {"x;rm -rf /", {"x;rm", "-rf", "/"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_arguments(c.text), c.words) << c.text;
}

TEST_F(RunnerTest, ExitCodesAndSignals)
{
    struct Case {
        const char* script;
        // Death by a signal is reported as 128 plus its number, the shell convention; SIGTERM is
        // 15 on Linux, so 143 is expected.
        int32_t expected;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + SIGTERM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_program(nullptr, "/bin/sh", std::vector<std::string>{"-c", c.script}, nullptr, -2),
                  c.expected)
            << c.script;
}

TEST_F(RunnerTest, OutputAndErrorGoToTheLinkedFile)
{
    // The earlier text is longer than the new output, so without truncation its tail would remain
    // after the second line.
    write_file("errors.txt", "old content that must go\n");
    // Both streams must share one file position. If the file were opened separately for each, both
    // would start at offset zero and the second line would overwrite the first.
    int32_t r = run_program(nullptr, "/bin/sh", "-c \"echo to-out; echo to-err >&2\"", "errors.txt", -2);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file("errors.txt"), "to-out\nto-err\n");
}

TEST_F(RunnerTest, ArgumentsReachTheProgramUnchangedAndNoShellSeesThem)
{
    // A file name with blanks and shell characters is one argument.
    std::string odd = "a b;$(touch pwned)`x`.txt";
    // The word "sh" becomes $0 and is not printed. printf repeats its format for each remaining
    // argument, so the odd name and the empty word each end in a bar, which gives the name
    // followed by two bars.
    int32_t r =
        run_program(nullptr, "/bin/sh", std::vector<std::string>{"-c", "printf '%s|' \"$@\"", "sh", odd, ""},
                    "out.txt", -1);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file("out.txt"), odd + "||");
    // A shell expanding the name would have run the touch and left this file in the current
    // folder.
    EXPECT_FALSE(exists("pwned"));
}

TEST_F(RunnerTest, InputFileFeedsTheProgram)
{
    write_file("in.txt", "line from file\n");
    PROGRAM_RUNNER runner("/bin/sh");
    // The flag chooses the side: false links the input, true the output. The two sides are
    // independent, so both can be linked at once.
    ASSERT_TRUE(runner.link_file("in.txt", false));
    ASSERT_TRUE(runner.link_file("out.txt", true));
    EXPECT_EQ(runner.run(nullptr, "-c \"read x; echo got $x\"", -1), 0);
    EXPECT_TRUE(runner.unlink_file(true));
    // Unlinking again is harmless: the second call also reports success.
    EXPECT_TRUE(runner.unlink_file(true));
    EXPECT_EQ(read_file("out.txt"), "got line from file\n");
}

TEST_F(RunnerTest, LinkingTwiceFails)
{
    PROGRAM_RUNNER runner("/bin/sh");
    EXPECT_TRUE(runner.link_file("out.txt", true));
    EXPECT_FALSE(runner.link_file("other.txt", true));
    // The refusal has to come before the second file is opened for writing, otherwise an empty
    // other.txt would be left behind.
    EXPECT_FALSE(exists("other.txt"));
}

TEST_F(RunnerTest, TimeOutKillsTheChildAndItsChildren)
{
    // The shell records the number of its background sleep and then sleeps itself. Killing the
    // shell alone would leave that background process running for the rest of its 30 seconds.
    int32_t r = run_program(nullptr, "/bin/sh",
                            std::vector<std::string>{"-c", "sleep 30 & echo $! > grandchild.pid; sleep 30"},
                            nullptr, 300);
    EXPECT_EQ(r, -2);
    pid_t grandchild = std::atoi(read_file("grandchild.pid").c_str());
    // atoi gives 0 for an empty or unreadable number, and checking process 0 would pass without
    // proving anything.
    ASSERT_GT(grandchild, 0);
    // The grandchild is not a child of this test, so it cannot be waited for. Its end is polled
    // instead, for at most 100 steps of 10 ms, about one second.
    for (int i = 0; i < 100 && alive(grandchild); ++i)
        usleep(10000);
    EXPECT_FALSE(alive(grandchild));
}

TEST_F(RunnerTest, ProgramEndingWithinItsTimeOutGivesItsCode)
{
    EXPECT_EQ(run_program(nullptr, "/bin/sh", "-c \"exit 4\"", nullptr, 5000), 4);
}

TEST_F(RunnerTest, NoWaitKeepsTheProcess)
{
    PROGRAM_RUNNER runner("/bin/sh");
    // Without waiting, the result 0 only says that the program was started; its own code 7 is
    // collected later by waitpid.
    EXPECT_EQ(runner.run(nullptr, "-c \"exit 7\"", 0), 0);
    pid_t pid = runner.take_process();
    ASSERT_GT(pid, 0);
    // Taking the process hands it over to the caller, who must then reap it. The runner no longer
    // has one, so a second call gives -1.
    EXPECT_EQ(runner.take_process(), -1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 7);

    PROGRAM_RUNNER sleeper("/bin/sh");
    EXPECT_EQ(sleeper.run(nullptr, "-c \"sleep 30\"", 0), 0);
    // The number is copied beforehand because the check after terminate still needs it.
    pid_t kept = sleeper.process;
    // terminate answers with a pointer, and null means success.
    EXPECT_EQ(sleeper.terminate(), nullptr);
    EXPECT_FALSE(alive(kept));
}

TEST_F(RunnerTest, KeptProgramsLeaveNoZombie)
{
    // True once the process is gone altogether (reaped, not a zombie).
    auto gone = [](pid_t pid) {
        for (int i = 0; i < 300; ++i) {
            // Signal 0 delivers nothing and only tests whether the process exists. A zombie still
            // exists for kill, so ESRCH proves that it has been reaped.
            if (kill(pid, 0) != 0 && errno == ESRCH)
                return true;
            usleep(10000);
        }
        return false;
    };
    pid_t replaced, outlived;
    {
        PROGRAM_RUNNER runner("/bin/sh");
        EXPECT_EQ(runner.run(nullptr, "-c \"exit 0\"", 0), 0);
        replaced = runner.process;
        // A second run on the same runner replaces a process that was never taken. This one
        // outlives the block, so the runner is destroyed while it may still be sleeping, and both
        // must be reaped without any wait by the test.
        EXPECT_EQ(runner.run(nullptr, "-c \"sleep 0.2\"", 0), 0);
        outlived = runner.process;
        EXPECT_NE(replaced, outlived);
    }
    EXPECT_TRUE(gone(replaced));
    EXPECT_TRUE(gone(outlived));
}

TEST_F(RunnerTest, ProgramFileIsFoundAsGivenOrAlongThePath)
{
    // The two scripts share a name but end with 5 and 6, so the exit code tells which one was
    // found.
    write_file("tool.sh", "#!/bin/sh\nexit 5\n");
    chmod("tool.sh", 0755);
    mkdir("bin", 0755);
    write_file("bin/tool.sh", "#!/bin/sh\nexit 6\n");
    chmod("bin/tool.sh", 0755);

    // Texts beginning with a dot or a slash are taken as they stand.
    EXPECT_EQ(run_program(nullptr, "./tool.sh", "", nullptr, -1), 5);
    EXPECT_EQ(run_program(nullptr, (folder_ + "/tool.sh").c_str(), "", nullptr, -1), 5);
    // Anything else: the program folder, then the PATH entries (';' or ':').
    setenv("PATH", ("/no/such/folder;" + folder_ + "/bin/").c_str(), 1);
    // The current folder also holds a tool.sh, which would give 5; the result 6 shows that a bare
    // name is not looked up there first. The slash ending the PATH entry does no harm.
    EXPECT_EQ(run_program(nullptr, "tool.sh", "", nullptr, -1), 6);
    setenv("PATH", ("/no/such/folder:" + folder_ + "/bin").c_str(), 1);
    EXPECT_EQ(run_program(nullptr, "tool.sh", "", nullptr, -1), 6);
    // A drive-letter form is taken as it stands too, and does not exist here.
    EXPECT_EQ(run_program(nullptr, "C:tool.sh", "", nullptr, -1), -1);
    // An empty PATH does not stand for the current folder: tool.sh is there, yet the program is
    // not found.
    setenv("PATH", "", 1);
    EXPECT_EQ(run_program(nullptr, "tool.sh", "", nullptr, -1), -1);
}

TEST_F(RunnerTest, WorkingFolderOfTheProgram)
{
    mkdir("work", 0755);
    PROGRAM_RUNNER runner("/bin/sh");
    // Only the child changes folder. Its relative marker lands in work, while the test goes on
    // seeing it as work/marker.
    runner.set_working_folder((folder_ + "/work").c_str());
    EXPECT_EQ(runner.run(nullptr, "-c \"echo here > marker\"", -1), 0);
    EXPECT_TRUE(exists("work/marker"));
}

class PrecompileTest : public RunnerTest {};

TEST_F(PrecompileTest, ConstantsAndIncludesAreExpanded)
{
    ASSERT_STRNE(preprocessor_path(), "");
    write_file("defs.h", "#define GREETING hello\n");
    // GREETING comes from the header and N from the option. GNU preprocessors usually predefine
    // linux and unix as 1 on Linux, so these words survive only if those definitions are switched
    // off.
    write_file("base.tk", "#include \"defs.h\"\nvalue GREETING N linux unix\n");
    ASSERT_TRUE(precompile_file(nullptr, "base.tk", "tmpgcc.txt", "-DN=3 -P"));
    std::string out = read_file("tmpgcc.txt");
    EXPECT_NE(out.find("value hello 3 linux unix"), std::string::npos) << out;
    // The message file is removed after a success. Its name is appended directly, so temp_folder
    // must end with a slash.
    EXPECT_FALSE(exists(std::string(temp_folder()) + "cpp_out.tmp"));
}

TEST_F(PrecompileTest, LineMarkersNameTheSourceWithoutDashP)
{
    write_file("base.tk", "x\n");
    ASSERT_TRUE(precompile_file(nullptr, "base.tk", "out.txt", ""));
    std::string out = read_file("out.txt");
    EXPECT_NE(out.find("\"base.tk\""), std::string::npos) << out;
    EXPECT_NE(out.find("\nx\n"), std::string::npos) << out;
}

TEST_F(PrecompileTest, FileOntoItselfIsReplaced)
{
    write_file("conf.tk", "#define K 42\nk = K\n");
    // The source has to be read completely before it is replaced, so the result is built in
    // another file first.
    ASSERT_TRUE(precompile_file(nullptr, "conf.tk", "conf.tk", "-P"));
    std::string out = read_file("conf.tk");
    EXPECT_NE(out.find("k = 42"), std::string::npos) << out;
    EXPECT_EQ(out.find("#define"), std::string::npos) << out;
}

TEST_F(PrecompileTest, EmptySourceGivesEmptyResult)
{
    write_file("empty.tk", "");
    write_file("dest.txt", "previous");
    // A source of zero length is valid and empties the destination, unlike a source with text that
    // preprocesses to nothing.
    ASSERT_TRUE(precompile_file(nullptr, "empty.tk", "dest.txt", "-P"));
    EXPECT_EQ(read_file("dest.txt"), "");
}

TEST_F(PrecompileTest, FailuresLeaveTheMessagesAndTheDestination)
{
    // A non-empty source whose preprocessed text is empty fails.
    write_file("only_directives.tk", "#define A 1\n");
    write_file("dest.txt", "kept");
    EXPECT_FALSE(precompile_file(nullptr, "only_directives.tk", "dest.txt", "-P"));
    EXPECT_EQ(read_file("dest.txt"), "kept");

    write_file("broken.tk", "#include \"missing.h\"\n");
    EXPECT_FALSE(precompile_file(nullptr, "broken.tk", "dest.txt", "-P"));
    EXPECT_EQ(read_file("dest.txt"), "kept");
    std::string messages = read_file(std::string(temp_folder()) + "cpp_out.tmp");
    EXPECT_NE(messages.find("missing.h"), std::string::npos) << messages;

    // A missing source fails without running anything.
    EXPECT_FALSE(precompile_file(nullptr, "absent.tk", "dest.txt", ""));
    EXPECT_EQ(read_file("dest.txt"), "kept");
}

TEST_F(PrecompileTest, StaleResultOfAnEarlierRunIsNotTaken)
{
    // cpp.tmp is the intermediate file that becomes the destination. Text left in it would pass
    // for a fresh result if a failed run did not discard it.
    write_file(std::string(temp_folder()) + "cpp.tmp", "stale text\n");
    write_file("broken.tk", "#error stop here\n");
    EXPECT_FALSE(precompile_file(nullptr, "broken.tk", "dest.txt", "-P"));
    EXPECT_FALSE(exists("dest.txt"));
    EXPECT_NE(read_file(std::string(temp_folder()) + "cpp.tmp"), "stale text\n");
}

TEST_F(PrecompileTest, ProtectedDestinationIsNotReplaced)
{
    write_file("src.tk", "text\n");
    write_file("dest.txt", "protected");
    // A rename needs write permission on the folder, not on the file it replaces, so a plain
    // rename would overwrite this file in spite of its mode.
    chmod("dest.txt", 0444);
    EXPECT_FALSE(precompile_file(nullptr, "src.tk", "dest.txt", "-P"));
    EXPECT_EQ(read_file("dest.txt"), "protected");
}

TEST_F(PrecompileTest, DestinationInAnotherFolderGetsTheText)
{
    // The result moves out of the private temporary folder.
    mkdir("deep", 0755);
    write_file("src.tk", "#define V 9\nv V\n");
    ASSERT_TRUE(precompile_file(nullptr, "src.tk", "deep/result.txt", "-P"));
    EXPECT_NE(read_file("deep/result.txt").find("v 9"), std::string::npos);
}

// The RPG_ reports, in English, on a catalogue of the test's own.
class RunnerMessages : public RunnerTest {
protected:
    void SetUp() override
    {
        // The base version must still run, because it points TMPDIR at the test's folder. Language
        // 2 then selects the English texts and 1 the French ones.
        RunnerTest::SetUp();
        display.language = 2;
    }
    // Hands over the reports collected since the last call and empties the stream, so each check
    // sees only its own messages.
    std::string take()
    {
        std::string s = out.str();
        out.str("");
        return s;
    }
    // The catalogue keeps pointers to display and out, so both are declared before it and outlive
    // it.
    DISPLAY_CATALOGUE display;
    std::ostringstream out;
    MESSAGE_CATALOGUE cat{&display, nullptr, &out};
};

TEST_F(RunnerMessages, FailuresReportUnderTheRunningContext)
{
    // The drive-letter form is not found, so the start itself fails. The two blanks after -x show
    // that the report repeats the argument text as given, not rebuilt from split words.
    EXPECT_EQ(run_program(&cat, "C:tool.exe", "-x  \"a b\"", nullptr, -2), -1);
    std::string text = take();
    EXPECT_NE(text.find("While running C:tool.exe"), std::string::npos) << text;
    EXPECT_NE(
        text.find("Commande line : \"C:tool.exe\" -x  \"a b\"\nSystem error : No such file or directory"),
        std::string::npos)
        << text;
    // The context opened for the run must be closed on failure too, or later messages would appear
    // under the wrong program.
    EXPECT_EQ(cat.context_depth(), 0u);
    EXPECT_EQ(cat.error_count, 1u);

    EXPECT_EQ(run_program(&cat, "/bin/sh", "-c \"sleep 30\"", nullptr, 200), -2);
    text = take();
    EXPECT_NE(text.find("While running /bin/sh"), std::string::npos) << text;
    EXPECT_NE(text.find("Waiting too long : process is killed"), std::string::npos) << text;
    EXPECT_EQ(cat.context_depth(), 0u);

    // An exit code is no failure of the runner: nothing is reported.
    EXPECT_EQ(run_program(&cat, "/bin/sh", "-c \"exit 2\"", nullptr, -2), 2);
    EXPECT_EQ(take(), "");
    // Still two: one for the program not found and one for the time-out.
    EXPECT_EQ(cat.error_count, 2u);
}

TEST_F(RunnerMessages, LinkingErrors)
{
    PROGRAM_RUNNER runner("/bin/sh", &cat);
    ASSERT_TRUE(runner.link_file("out.txt", true));
    EXPECT_FALSE(runner.link_file("out.txt", true));
    EXPECT_NE(take().find("outfile already linked"), std::string::npos);
    display.language = 1;
    // The output side is already linked, but the input side is free, and out.txt exists because
    // linking it as output created it.
    ASSERT_TRUE(runner.link_file("out.txt", false));
    EXPECT_FALSE(runner.link_file("other.txt", false));
    // The accented letters are single Latin-1 bytes, so the comparison would fail against UTF-8
    // text.
    EXPECT_NE(take().find("Fichier in d\xE9j\xE0 li\xE9"), std::string::npos);
    display.language = 2;
    // A missing input file, after the attempts (about four seconds).
    PROGRAM_RUNNER other("/bin/sh", &cat);
    EXPECT_FALSE(other.link_file("missing.txt", false));
    EXPECT_NE(take().find("Error while creating file missing.txt : No such file or directory"),
              std::string::npos);
}

TEST_F(RunnerMessages, PrecompilingErrorsNameTheFiles)
{
    std::string folder = temp_folder();
    write_file("broken.tk", "#error stop here\n");
    EXPECT_FALSE(precompile_file(&cat, "broken.tk", "dest.txt", "-P"));
    std::string text = take();
    EXPECT_NE(text.find("Precompiler error ; more details in " + folder + "cpp_out.tmp"), std::string::npos)
        << text;
    EXPECT_NE(read_file(folder + "cpp_out.tmp").find("stop here"), std::string::npos);

    write_file("good.tk", "text\n");
    write_file("dest.txt", "protected");
    chmod("dest.txt", 0444);
    EXPECT_FALSE(precompile_file(&cat, "good.tk", "dest.txt", "-P"));
    text = take();
    // The report names the intermediate file as well as the destination: preprocessing succeeded
    // here and only the final replacement failed.
    EXPECT_NE(text.find("Error while renaming file " + folder + "cpp.tmp in dest.txt"), std::string::npos)
        << text;
    EXPECT_EQ(cat.context_depth(), 0u);
}

TEST_F(PrecompileTest, LevelZeroTreatmentSequence)
{
    // The language constant into a new temporary file, then that file in
    // place without line markers.
    write_file("study.tk", "#if LANGUAGE == 2\nenglish\n#else\nfrench\n#endif\n");
    std::string destination = temp_file_name("xv_");
    ASSERT_FALSE(destination.empty());
    // Without -P the result keeps its line markers, which the next pass has to accept as input.
    ASSERT_TRUE(precompile_file(nullptr, "study.tk", destination.c_str(), "-DLANGUAGE=2"));
    std::string first = read_file(destination);
    EXPECT_NE(first.find("english"), std::string::npos) << first;
    EXPECT_NE(first.find("# "), std::string::npos) << first;
    // The second pass reads the markers as directives and, with -P, writes none. Source and
    // destination are the same file, as the result simply replaces its input.
    ASSERT_TRUE(precompile_file(nullptr, destination.c_str(), destination.c_str(), "-P"));
    std::string second = read_file(destination);
    EXPECT_NE(second.find("english"), std::string::npos) << second;
    EXPECT_EQ(second.find("# "), std::string::npos) << second;
    EXPECT_EQ(second.find("french"), std::string::npos) << second;
}

TEST_F(PrecompileTest, OptionWordsCannotBecomeFurtherOptions)
{
    // A constant value that tries to name another output file stays the
    // value of its constant.
    write_file("base.tk", "v = VALUE\n");
    // Each element is one finished word. If they were joined into a text and split again, the
    // quote after x would close the word and -o stolen.txt would become an option of its own.
    std::vector<std::string> options = {"-P", "-D", "VALUE=x\" -o stolen.txt \"y"};
    ASSERT_TRUE(precompile_file(nullptr, "base.tk", "out.txt", options));
    EXPECT_FALSE(exists("stolen.txt"));
    EXPECT_NE(read_file("out.txt").find("v = x\" -o stolen.txt \"y"), std::string::npos)
        << read_file("out.txt");
}

TEST_F(PrecompileTest, VanishedTemporaryFolderIsMadeAgain)
{
    // Asking for the folder first makes sure that there is one to delete.
    std::string folder = temp_folder();
    std::string cmd = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    write_file("base.tk", "#define W 1\nw W\n");
    ASSERT_TRUE(precompile_file(nullptr, "base.tk", "out.txt", "-P"));
    EXPECT_NE(read_file("out.txt").find("w 1"), std::string::npos);
    EXPECT_NE(std::string(temp_folder()), "");
}

TEST_F(RunnerTest, GeneratorRunAsTheServerStartsIt)
{
    // A stand-in generator in a folder of its own, started by absolute path
    // with the server's argument text; its output goes to errors.txt.
    mkdir("prog", 0755);
    // The script prints each argument in brackets on its own line, which makes the word boundaries
    // visible in errors.txt.
    write_file("prog/generator.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\nexit 0\n");
    chmod("prog/generator.sh", 0755);
    std::string program = folder_ + "/prog/generator.sh";
    // The literal is cut after \xE7 because a hexadecimal escape takes every hex digit that
    // follows, and the a of "ais" would be read as one. The quoted names must arrive as single
    // words without their quotes.
    int32_t r = run_program(nullptr, program.c_str(),
                            "tmptlm0.rir \"tmptalme.xml\" -lang english -Tlm0lang fran\xE7"
                            "ais -o \"my tree.xml\"",
                            "errors.txt", -2);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_file("errors.txt"),
              "[tmptlm0.rir]\n[tmptalme.xml]\n[-lang]\n[english]\n[-Tlm0lang]\n[fran\xE7"
              "ais]\n[-o]\n[my tree.xml]\n");
    unlink("errors.txt");
}
