// mevrun -l and -m/-M linked with the test models: the linearisation file in
// both forms (read back through the matrix-file library and as MATLAB
// version 4), the multi-simulation tables with their numbered result files,
// and the shared-memory description.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "simrun/linearize/linearize.h"
#include "simrun/matfile/amatrix.h"
#include "tests/simrun/program_runner.h"
#include "tests/simrun_models/model_files.h"

namespace {

// Returns the runner as a temporary, so the fixtures can build their run member directly from it.
// The model is not chosen here but named in each call of run.
ProgramRunner runner() { return ProgramRunner(TLM_BINARY_DIR "/tests/mevrun_testmodel"); }

// The three matrices of a linearisation file, read through the library.
struct Linearisation {
    // Starts at a value no file holds, so a check for 0 states proves that the number was really
    // read.
    int32_t nx = -1;
    std::vector<std::string> names;
    int32_t rows = 0, columns = 0;
    // Column by column: element (i, j) of the file's matrix is at index j * rows + i.
    std::vector<double> abcd;
};

// Asks the library for all three matrices in one call. On failure it returns false and leaves *out
// at its defaults; the matrices are released on both paths. Names and values are appended, so the
// caller passes a fresh Linearisation, as the loop over both forms does by declaring it inside.
bool readLinearisation(const std::string& path, Linearisation* out)
{
    amatrix nx, names, abcd;
    amatInit(&nx);
    amatInit(&names);
    amatInit(&abcd);
    nx.name = strdup("nx");
    names.name = strdup("xuyName");
    abcd.name = strdup("ABCD");
    amatItem items[] = {{&nx, 1, 0, 0, 0, 0, 0}, {&names, 0, 0, 0, 0, 0, 0}, {&abcd, 0, 0, 0, 0, 0, 0}};
    const bool ok = amatReadFile(path.c_str(), "AlinearSystem", "1.0", items, 3) == 0;
    if (ok) {
        out->nx = static_cast<int32_t>(amatValueAt(nx, 0, 0));
        for (int32_t i = 0; i < names.nrow; ++i) {
            // Trailing blanks go, so that a name padded to the width of its neighbours, such as "u
            // " beside "x1", compares equal to the plain "u". The test for empty comes first
            // because back() needs at least one character.
            std::string n = static_cast<char**>(names.data)[i];
            while (!n.empty() && n.back() == ' ')
                n.pop_back();
            out->names.push_back(n);
        }
        out->rows = abcd.nrow;
        out->columns = abcd.ncol;
        // The column loop is the outer one, which gives the order of kDecayAbcd: with three rows,
        // element (2, 0), the gain from x1 to y, lands at index 2.
        for (int32_t j = 0; j < abcd.ncol; ++j)
            for (int32_t i = 0; i < abcd.nrow; ++i)
                out->abcd.push_back(amatValueAt(abcd, i, j));
    }
    amatFree(&nx);
    amatFree(&names);
    amatFree(&abcd);
    return ok;
}

// x' = -k x (k = 0.5) for two states, y = gain x1 + u (gain = 2): A = -k I,
// B = 0, C = (gain 0), D = 1; column-major [A B; C D].
const double kDecayAbcd[9] = {-0.5, 0, 2, 0, -0.5, 0, 0, 0, 1};

// Each test gets its own runner, so files left by one do not reach the next. A test calls prepare
// first, then runs with -l, then reads the file back.
class Linearize : public ::testing::Test {
protected:
    Linearize() : run(runner()) {}
    void prepare(const char* model, const char* lform)
    {
        // The -i run has to come before setValue, which changes a setting of the prepared input.
        // The assertion leaves prepare alone, and the calling test goes on to its own checks.
        ASSERT_EQ(run.run({"-i"}, model), 0);
        setValue(run, "lform", lform);
    }
    ProgramRunner run;
};

} // namespace

TEST_F(Linearize, DecayModelInTextAndBinaryForms)
{
    // The order of the forms matters: the check after the loop reads qxlin.mat, which a text-form
    // run would remove as stale. Both passes share one folder, and prepare sets the form anew in
    // each.
    for (const char* lform : {"0", "1"}) {
        prepare("decay", lform);
        const std::string file = lform[0] == '0' ? "qxlin.txt" : "qxlin.mat";
        ASSERT_EQ(run.run({"-l"}, "decay"), 0) << run.err();
        EXPECT_NE(run.out().find(
                      "... linearize\n    (relative precision = 1.00e-04, relative stepsize=1.00e-06)\n"),
                  std::string::npos);
        EXPECT_NE(run.out().find("... \"" + file + "\" creating (result of linearization)\n"),
                  std::string::npos);
        Linearisation l;
        ASSERT_TRUE(readLinearisation(run.path(file), &l)) << globalMessageBuffer;
        EXPECT_EQ(l.nx, 2);
        // States come first, then inputs, then outputs. Two states, one input and one output give
        // four names but a 3 x 3 matrix: a row for each state derivative and output, a column for
        // each state and input.
        EXPECT_EQ(l.names, (std::vector<std::string>{"x1", "x2", "u", "y"}));
        ASSERT_EQ(l.rows, 3);
        ASSERT_EQ(l.columns, 3);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(l.abcd[k], kDecayAbcd[k], 1e-6) << k;
        EXPECT_EQ(run.file("success"), "Finished\n\n");
    }
    // The binary form is plain MATLAB version 4.
    std::map<std::string, Matrix> m;
    // This reader takes the content of the file, whereas readLinearisation takes its path.
    ASSERT_TRUE(readMatlab4(run.file("qxlin.mat"), &m));
    ASSERT_EQ(m["ABCD"].rows, 3);
    // Row 2 is y and column 0 is x1, so this is the gain in C. A reader that swapped rows and
    // columns would find 0 here.
    EXPECT_NEAR(m["ABCD"].at(2, 0), 2.0, 1e-6);
    EXPECT_EQ(m["nx"].values, std::vector<double>{2});
}

// A model without real states must report nx = 0 and must not list a placeholder among the names.
TEST_F(Linearize, DummyStateIsLeftOut)
{
    prepare("nostates", "0");
    ASSERT_EQ(run.run({"-l"}, "nostates"), 0) << run.err();
    Linearisation l;
    ASSERT_TRUE(readLinearisation(run.path("qxlin.txt"), &l)) << globalMessageBuffer;
    EXPECT_EQ(l.nx, 0);
    EXPECT_EQ(l.names, std::vector<std::string>{"y"});
    // The product is compared because a matrix with one output row and no columns is empty
    // although one of its dimensions is not 0.
    EXPECT_EQ(l.rows * l.columns, 0);
}

// With neither inputs nor outputs, ABCD is A alone. The values are in column order, so {-1, 0, 2,
// -3} stands for the rows (-1 2) and (0 -3).
TEST_F(Linearize, ModelJacobianWithoutInputsAndOutputs)
{
    prepare("jacobian", "0");
    ASSERT_EQ(run.run({"-l"}, "jacobian"), 0) << run.err();
    EXPECT_NE(run.out().find("... used analytic Jacobian\n"), std::string::npos) << run.out();
    Linearisation l;
    ASSERT_TRUE(readLinearisation(run.path("qxlin.txt"), &l)) << globalMessageBuffer;
    // The model's matrix exactly, where differences would round.
    EXPECT_EQ(l.abcd, (std::vector<double>{-1, 0, 2, -3}));
}

// The names after -l are the input file and the result file. The old qxlin.mat must go even though
// this run writes text under another name, so that no outdated result stays beside the new one.
TEST_F(Linearize, GivenOutputFileAndStaleFileRemoved)
{
    prepare("decay", "0");
    run.write("qxlin.mat", "stale");
    ASSERT_EQ(run.run({"-l", "qxin.txt", "lin.txt"}, "decay"), 0) << run.err();
    EXPECT_FALSE(run.exists("qxlin.mat"));
    Linearisation l;
    EXPECT_TRUE(readLinearisation(run.path("lin.txt"), &l)) << globalMessageBuffer;
}

// The expected step is 1e-6 * (|value| + 0.001 * nominal) for a central difference and a tenth of
// that for a one-sided one, negative when it goes backward. For value 5 and nominal 10 this is
// 1e-6 * (5 + 0.01); at the maximum 1 with nominal 1 it is -1e-7 * 1.001. A range that is absent,
// too narrow or does not contain the value does not limit the step.
TEST(LinearStep, CentralOrOneSidedAtTheEndsOfARange)
{
    struct Case {
        double minimum, maximum, nominal, value;
        bool central;
        double step;
    } cases[] = {
        {0, 0, 0, 2.0, true, 1e-6 * 2.001},        // no range
        {0, 1, 1, 0.0, false, 1e-7 * 0.001},       // at the minimum: forward
        {0, 1, 1, 1.0, false, -1e-7 * 1.001},      // at the maximum: backward
        {0, 1, 1, 0.5, true, 1e-6 * 0.501},        // inside
        {0, 1e-12, 1, 0.0, true, 1e-6 * 0.001},    // range narrower than a step
        {-1, 1, 10, 5.0, true, 1e-6 * (5 + 0.01)}, // outside the range
        {0, 1, 0, 0.0, false, 1e-7 * 0.001},       // nominal 0 scales by 1
    };
    for (const Case& c : cases) {
        const LinearStep s = linearStep(c.minimum, c.maximum, c.nominal, c.value, 1e-6);
        EXPECT_EQ(s.central, c.central) << c.value << " in " << c.minimum << ".." << c.maximum;
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.value << " in " << c.minimum << ".." << c.maximum;
    }
}

TEST(ShareFile, WrittenAndReadBack)
{
    ProgramRunner dir = runner();
    const char* pnames[] = {"k", "n", "flag"};
    const char* rnames[] = {"x1", "y"};
    const double values[] = {0.5, 3, 1};
    const std::string path = dir.path("qxshare.txt");
    // The three ones count the kinds of parameters, and their sum is the length of pnames and
    // values; the 2 is the length of rnames. All values are passed as doubles, the integer and the
    // flag too.
    ASSERT_EQ(shareFileWrite(path.c_str(), 1, 1, 1, 2, 42, pnames, rnames, values, "Generated by Mevrun"), 0);
    const std::string text = dir.file("qxshare.txt");
    EXPECT_NE(text.find("UqxShare\n1.0\n"), std::string::npos);
    EXPECT_NE(text.find("#    Dimensions of vectors"), std::string::npos);
    EXPECT_NE(text.find("key of shared memory"), std::string::npos);
    UqxShare share;
    ASSERT_EQ(shareFileRead(path.c_str(), &share), 0) << globalMessageBuffer;
    EXPECT_EQ(share.ndp + share.nip + share.nlp, 3);
    EXPECT_EQ(share.nres, 2);
    EXPECT_EQ(share.memkey, 42);
    EXPECT_STREQ(share.parameterNames[2], "flag");
    EXPECT_STREQ(share.resultNames[1], "y");
    EXPECT_EQ(share.parameterValues[1], 3.0);
    // Released before the same variable is used for the refused read below, which is expected to
    // leave nothing to free.
    shareFree(&share);

    // Counts that disagree with the names are refused, and nothing is kept.
    std::string bad = text;
    const size_t at = bad.find("int dim(5,1)\n");
    ASSERT_NE(at, std::string::npos);
    // The header searched for is 13 characters long, so the search for " 1" starts on the line
    // after it and hits the first count. Changed to 2, the counts add up to 2 + 1 + 1 = 4 while
    // three names are still listed, hence the 4 in the message.
    bad.replace(bad.find(" 1", at + 13), 2, " 2");
    dir.write("bad.txt", bad);
    EXPECT_EQ(shareFileRead(dir.path("bad.txt").c_str(), &share), 1);
    EXPECT_NE(std::string(globalMessageBuffer).find("does not correspond to the required dimension = 4"),
              std::string::npos)
        << globalMessageBuffer;
    EXPECT_EQ(share.parameterNames, nullptr);
    EXPECT_EQ(shareFileRead(dir.path("missing.txt").c_str(), &share), 1);
}

namespace {

// The decay model is prepared once per test with a stop time of 1, so x1 ends near exp(-k) and
// each row's k can be recognised in its result. The tests write the tables themselves before they
// run.
class MultiSimulation : public ::testing::Test {
protected:
    MultiSimulation() : run(runner()) {}
    void SetUp() override
    {
        ASSERT_EQ(run.run({"-i"}, "decay"), 0);
        setValue(run, "StopTime", "1");
        setValue(run, "lform", "0");
    }
    // The output table's lines.
    std::vector<std::string> table(const std::string& name = "multOut.csv")
    {
        // A last line without a line end still counts, while a final line end adds no empty line.
        // The size is therefore the header plus one for each row written.
        std::vector<std::string> lines;
        std::string text = run.file(name), line;
        for (char ch : text) {
            if (ch == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(ch);
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }
    // Skips n semicolons, counting fields from 0; stod then stops at the next one. The line needs
    // at least n separators, since a failed find plus 1 wraps to 0 and starts again at the first
    // field. Meant for rows of numbers: a quoted name may itself contain a semicolon.
    static double field(const std::string& line, int n)
    {
        size_t from = 0;
        for (int i = 0; i < n; ++i)
            from = line.find(';', from) + 1;
        return std::stod(line.substr(from));
    }
    ProgramRunner run;
};

} // namespace

TEST_F(MultiSimulation, OneRunPerRowWithNumberedResultFiles)
{
    // Numbers are read across line ends; a '\r' belongs to the line end.
    run.write("multIn.csv", "\"k\" , nosuch\r\n0.5 7\r\n1.0\n8\n");
    // Semicolon, comma and tab all separate names, but the semicolon inside the quotes belongs to
    // the name. That name matches no output, yet its column stays in the table, so terminal is
    // field 2 and gain field 3.
    run.write("multOutHeader.csv", "x1;\"y; value\",terminal\tgain\r\n");
    ASSERT_EQ(run.run({"-m"}, "decay"), 0) << run.err();
    EXPECT_NE(run.out().find("Files opened\n"), std::string::npos);
    EXPECT_NE(run.out().find("Ignoring unknown parameter for multi-simulation\n"), std::string::npos);
    EXPECT_NE(run.out().find("Ignoring unknown output for multi-simulation\n"), std::string::npos);
    EXPECT_EQ(run.out().find("Integration started"), std::string::npos) << "no banner in a multi-simulation";
    const std::vector<std::string> lines = table();
    ASSERT_EQ(lines.size(), 3u) << run.file("multOut.csv");
    EXPECT_EQ(lines[0], "x1;\"y; value\";terminal;gain");
    // Two input names mean that the numbers are taken in pairs: 0.5 and 7 for the first run, 1.0
    // and 8 for the second. The second pair spans two lines, and 7 and 8 go to the unknown name.
    EXPECT_NEAR(field(lines[1], 0), std::exp(-0.5), 1e-3);
    EXPECT_NEAR(field(lines[2], 0), std::exp(-1.0), 1e-3);
    EXPECT_EQ(field(lines[1], 2), 1.0);
    EXPECT_EQ(field(lines[2], 3), 2.0);
    EXPECT_TRUE(run.exists("qxres1.txt"));
    EXPECT_TRUE(run.exists("qxres2.txt"));
    EXPECT_FALSE(run.exists("qxres3.txt"));
    EXPECT_EQ(run.file("success"), "Finished\n\n");
}

TEST_F(MultiSimulation, LinearizationRowsAndQuietOutput)
{
    // The row begins with the number of the result file, so 3 leads to qxlin3.txt, and 0.25 is the
    // value of k, seen below as -0.25 in the first element of A.
    run.write("lin.csv", "linearize: k\n3 0.25\n");
    run.write("head.csv", "terminal\n");
    // The input table comes as an open descriptor ("#n"), inherited by the program.
    const int fd = open(run.path("lin.csv").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const int rc =
        run.run({"-M", "-1", "#" + std::to_string(fd), "-2", "head.csv", "-3", "out.csv"}, "decay");
    // The descriptor must stay open until the program has run, since the child inherits it. It is
    // closed before the exit code is asserted, so a failure does not leave it open.
    close(fd);
    ASSERT_EQ(rc, 0) << run.err();
    // With -M standard output goes to the null device once the input is read.
    EXPECT_EQ(run.out(), "mevrun_testmodel started\n... \"qxin.txt\" loading (mevrun input file)\n");
    EXPECT_EQ(table("out.csv"), (std::vector<std::string>{"terminal", "1"}));
    Linearisation l;
    ASSERT_TRUE(readLinearisation(run.path("qxlin3.txt"), &l)) << globalMessageBuffer;
    ASSERT_EQ(l.abcd.size(), 9u);
    EXPECT_NEAR(l.abcd[0], -0.25, 1e-6);
}

// An empty first line names no parameters, so the numbers below it do not count as rows: one run
// is made with the prepared values, giving a header and one result line.
TEST_F(MultiSimulation, EmptyTableGivesOneRun)
{
    run.write("multIn.csv", "\n1\n2\n");
    run.write("multOutHeader.csv", "x1\n");
    ASSERT_EQ(run.run({"-m"}, "decay"), 0) << run.err();
    EXPECT_EQ(table().size(), 2u) << run.file("multOut.csv");
    EXPECT_TRUE(run.exists("qxres1.txt"));
    EXPECT_FALSE(run.exists("qxres2.txt"));
}

// A table that cannot be opened fails the multi-simulation with a message
// naming it; the output table is opened last, so that a missing input or
// header leaves an earlier result as it was.
TEST_F(MultiSimulation, TableThatCannotBeOpenedFailsTheRun)
{
    const std::string earlier = "x1\n0.5\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* missing; // removed before the run
        const char* named;   // in the message
        bool outputKept;
    } cases[] = {
        {"input", {"-m"}, "multIn.csv", "multIn.csv", true},
        {"header", {"-m"}, "multOutHeader.csv", "multOutHeader.csv", true},
        {"input descriptor", {"-m", "-1", "#987"}, nullptr, "#987", true},
        {"output", {"-m", "-3", "out"}, nullptr, "out", false},
    };
    // Every pass writes the tables again, because the case before may have removed one, and
    // restores the earlier result that the run must not touch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run.write("multIn.csv", "k\n0.5\n");
        run.write("multOutHeader.csv", "x1\n");
        run.write("multOut.csv", earlier);
        std::filesystem::remove_all(run.path("out"));
        std::filesystem::create_directory(run.path("out")); // not a file that opens for writing
        if (c.missing != nullptr)
            std::filesystem::remove(run.path(c.missing));
        EXPECT_EQ(run.run(c.args, "decay"), 2) << run.out();
        EXPECT_NE(
            run.err().find(std::string("Multi-simulation file \"") + c.named + "\" cannot be opened.\n"),
            std::string::npos)
            << run.err();
        EXPECT_EQ(run.out().find("Files opened"), std::string::npos);
        EXPECT_EQ(run.file("failure"), "Failed\n\n");
        EXPECT_EQ(run.file("status"), "Failed\n\n");
        if (c.outputKept) {
            EXPECT_EQ(run.file("multOut.csv"), earlier);
        }
        // No case may get as far as a simulation; a result file from one would also show up in the
        // cases after it, as they share the folder.
        EXPECT_FALSE(run.exists("qxres1.txt"));
    }
}

// The exit code is 1 here, unlike the 2 of a table that cannot be opened or of a failed run.
TEST_F(MultiSimulation, TooLongNameEndsWithExitCodeOne)
{
    run.write("multIn.csv", std::string(2000, 'a') + "\n1\n");
    run.write("multOutHeader.csv", "x1\n");
    EXPECT_EQ(run.run({"-m"}, "decay"), 1);
    EXPECT_NE(run.err().find("Too long variable name for multi-simulation"), std::string::npos) << run.err();
}

// The terminal column decides what a failure means. With it, the failure is recorded in the table,
// the remaining rows run and the program ends with 0; without it, the program stops at the failed
// row and ends with 2.
TEST_F(MultiSimulation, FailedRunGoesOnOnlyWithATerminalColumn)
{
    // k = NaN makes the integration fail.
    run.write("multIn.csv", "k\n0.5\nnan\n1\n");
    run.write("multOutHeader.csv", "x1;terminal\n");
    ASSERT_EQ(run.run({"-m"}, "decay"), 0) << run.err();
    const std::vector<std::string> lines = table();
    ASSERT_EQ(lines.size(), 4u) << run.file("multOut.csv");
    EXPECT_EQ(lines[2], "0;0") << "a failed run writes zeros and 0 in its terminal column";
    EXPECT_NEAR(field(lines[3], 0), std::exp(-1.0), 1e-3);
    EXPECT_EQ(run.file("success"), "Finished\n\n");

    // The input table with its nan row is still in place, so the header is the sole difference
    // from the run above.
    run.write("multOutHeader.csv", "x1\n");
    EXPECT_EQ(run.run({"-m"}, "decay"), 2);
    // The two lines are the header and the result for k = 0.5; the failed run leaves no row.
    EXPECT_EQ(table().size(), 2u) << "the run after the failed one does not start";
    EXPECT_EQ(run.file("failure"), "Failed\n\n");
}

// An ordinary run without options writes the description too, with the model's own parameters and
// results in place of the made-up ones of the ShareFile test.
TEST_F(MultiSimulation, SharedMemoryDescriptionWrittenWhenAsked)
{
    setValue(run, "lshare", "1");
    ASSERT_EQ(run.run({}, "decay"), 0) << run.err();
    EXPECT_NE(run.out().find("... \"qxshare.txt\" creating (shared memory info-file)\n"), std::string::npos);
    UqxShare share;
    ASSERT_EQ(shareFileRead(run.path("qxshare.txt").c_str(), &share), 0) << globalMessageBuffer;
    ASSERT_EQ(share.ndp, 2);
    EXPECT_STREQ(share.parameterNames[0], "k");
    EXPECT_EQ(share.parameterValues[0], 0.5);
    EXPECT_EQ(share.nres, 4); // x1, x2, u, y
    shareFree(&share);
    // Without lshare the stale description is removed and none is written.
    setValue(run, "lshare", "0");
    // Runs in the same folder, where the description from the first run still lies, so its absence
    // afterwards proves the removal.
    ASSERT_EQ(run.run({}, "decay"), 0);
    EXPECT_FALSE(run.exists("qxshare.txt"));
}
