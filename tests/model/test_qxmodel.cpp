// The model of this build: its block definition, its string store, and its
// first evaluation, which starts tlmp and ends the process.  The evaluation
// runs in a child process (it ends the process) in a fresh folder, with a
// stand-in tlmp of the test that records its arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "model/arrays/array_buffers.h"
#include "model/frame/model_frame.h"
#include "model/messages/model_messages.h"
#include "tests/model/model_test_support.h"

namespace {

TEST(QxModel, BlockDefinition)
{
    MessageCapture capture;
    modelTrapState() = ModelTrapState{};
    int32_t info[3] = {}, sig[8], dim[20], iuser[15], ierr = 0;
    double duser[5];
    for (int32_t& v : sig)
        v = -1;
    for (int32_t& v : dim)
        v = -1;
    for (int32_t& v : iuser)
        v = -1;
    for (double& v : duser)
        v = -1;
    sig[3] = 0; // cleared by the block set-up before the call
    const int32_t one = 1, two = 2, three = 3, four = 4;
    modelDefineBlock(&one, info, sig, dim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, duser, iuser,
                     nullptr, &ierr);
    EXPECT_EQ(info[0], 0);
    modelDefineBlock(&two, info, sig, dim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, duser, iuser,
                     nullptr, &ierr);
    EXPECT_EQ((std::vector<int32_t>(sig, sig + 8)), (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    // DIM(1) = 1, DIM(9) = DIM(1) + DIM(3) + 4, DIM(13) = the number of states (0),
    // so that the block set-up registers its "_dummy" state; DIM(17..20) untouched.
    EXPECT_EQ((std::vector<int32_t>(dim, dim + 20)),
              (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1}));
    modelDefineBlock(&three, info, sig, dim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, duser,
                     iuser, nullptr, &ierr);
    EXPECT_EQ((std::vector<int32_t>(iuser, iuser + 4)), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(iuser[9], 0);
    EXPECT_EQ(iuser[4], -1);
    EXPECT_EQ((std::vector<double>(duser, duser + 5)), (std::vector<double>{0, 1, -1, 0, -1}));
    EXPECT_EQ(ierr, 0);
    modelTrapState().terminateCode = -999; // a pending terminate request reaches the caller
    modelDefineBlock(&four, info, sig, dim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, duser,
                     iuser, nullptr, &ierr);
    EXPECT_EQ(ierr, -999);
    modelTrapState().terminateCode = 0;

    int32_t d[11];
    modelDimensions(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10]);
    for (int32_t v : d)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(resetModelMemory(), 0);
}

TEST(QxModel, StringStore)
{
    MessageCapture capture;
    std::string text(600, 's');
    EXPECT_EQ(setStringVariable(text.c_str(), 0), 499);
    EXPECT_EQ(std::string(getStringVariable(0)), std::string(499, 's'));
    EXPECT_EQ(setStringVariable("short", 0), 5);
    EXPECT_STREQ(getStringVariable(0), "short");
    EXPECT_EQ(setStringVariable("x", 1), 0);
    EXPECT_STREQ(getStringVariable(0), "short");
    EXPECT_STREQ(getStringVariable(3), "");
    const int32_t dims[] = {2};
    const char* texts[] = {"a", "b"};
    setStringArray(1, dims, texts, 0);
    EXPECT_STREQ(getStringVariable(0), "short");
    const int32_t one[] = {1}, huge[] = {1 << 21, 1 << 21, 1 << 21, 3};
    setStringArray(1, one, texts, 0);
    EXPECT_STREQ(getStringVariable(0), "a");
    setStringArray(4, huge, texts, 0); // sizes of a damaged record: counted, not overflowed
    EXPECT_STREQ(getStringVariable(0), "a");
    EXPECT_EQ(splitLines(capture.messages()),
              (std::vector<std::string>{"Truncated string variable to", std::string(499, 's'),
                                        "Internal error in String handling.",
                                        "Internal error in String array handling."}));
}

// A fresh folder with a funcin.mat naming the request file and the folder of
// a stand-in tlmp that writes its arguments, one a line, into args.txt.
class FirstEvaluation : public ::testing::Test {
protected:
    TempFolder work;
    std::string tools;

    void SetUp() override
    {
        // A long tool folder (over 300 characters): the whole of it is used.
        tools = work.path(std::string(150, 'a')) + "/" + std::string(150, 'b');
        std::filesystem::create_directories(tools);
        writeStandIn(tools + "/tlmp");
    }
    static void writeStandIn(const std::string& program)
    {
        std::ofstream(program) << "#!/bin/sh\n"
                                  "out=\"$(dirname \"$0\")/args.txt\"\n"
                                  "printf '%s\\n' \"$0\" \"$@\" > \"$out.tmp\"\n"
                                  "mv \"$out.tmp\" \"$out\"\n";
        chmod(program.c_str(), 0755);
    }
    void writeFuncin(const std::string& xml, const std::string& folder)
    {
        MessageCapture capture;
        const std::string path = work.path("funcin.mat");
        ASSERT_EQ(runInModelTrap([&] {
                      writeNamedArrays(path.c_str(), 2, "xml_file", 4, 0, xml.c_str(), "tlmp_path", 4, 0,
                                       folder.c_str());
                  }),
                  0);
    }

    // Runs the model's first evaluation (request 0) in a child process in the
    // work folder; returns its exit status and leaves its output in out.txt.
    int runChild()
    {
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            if (chdir(work.dir().c_str()) != 0)
                _exit(120);
            FILE* out = std::freopen("out.txt", "w", stdout);
            if (out == nullptr)
                _exit(121);
            initRuntimeState();
            getRuntimeContext()->messageStream = stdout;
            getRuntimeContext()->errorStream = stdout;
            int32_t request = mrStart, call[3] = {}, ierr = 0;
            int32_t info[miWordCount] = {};
            double time = 0, duser[4] = {};
            modelEntry(&request, call, &time, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, duser, info, nullptr, &ierr);
            std::fflush(stdout);
            _exit(ierr == 1 ? 41 : 42); // the evaluation returned: it failed (41) or lost its way
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The stand-in's record of its arguments, once it has run (it is not
    // waited for).
    std::vector<std::string> standInArguments()
    {
        const std::string record = tools + "/args.txt";
        for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void expectNothingWritten()
    {
        EXPECT_FALSE(work.exists("funcout.mat"));
        EXPECT_FALSE(work.exists("status"));
        EXPECT_FALSE(work.exists("success"));
    }
};

TEST_F(FirstEvaluation, StartsTlmpWritesTheResultFilesAndExitsZero)
{
    writeFuncin("req.xml", tools);
    ASSERT_EQ(runChild(), 0);
    EXPECT_EQ(standInArguments(), (std::vector<std::string>{tools + "/tlmp", "-testxml", "req.xml"}));
    EXPECT_EQ(work.read("out.txt"), "tlmp_path=" + tools + "\nxml=req.xml\n");
    ASSERT_TRUE(work.exists("funcout.mat"));
    EXPECT_EQ(work.read("funcout.mat"), ""); // a matrix file without variables
    EXPECT_EQ(work.read("status"), "Finished\n");
    ASSERT_TRUE(work.exists("success"));
    EXPECT_EQ(work.read("success"), "");
}

TEST_F(FirstEvaluation, FailuresStartNothingAndWriteNothing)
{
    const std::string file = work.path("plain-file");
    std::ofstream(file) << "x";
    const std::string noProgram = work.path("empty-folder");
    std::filesystem::create_directories(noProgram);
    struct Case {
        std::string folder;
        const char* message;
        bool inCall; // raised inside tlmpCall
    } cases[] = {
        {work.path("missing"), "is not a folder", true},
        {file, "is not a folder", true},
        {noProgram, "tlmp could not be started", true},
        // An empty text is a matrix without elements: no text to read.
        {"", "scalar requires exactly one element", false},
    };
    for (const Case& c : cases) {
        writeFuncin("req.xml", c.folder);
        EXPECT_EQ(runChild(), 41) << c.folder;
        const std::string out = work.read("out.txt");
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find("The stack of functions is:\nTALMEK_for_Verdal.tlmpCall\n") != std::string::npos,
                  c.inCall)
            << out;
        expectNothingWritten();
    }
    std::filesystem::remove(work.path("funcin.mat"));
    EXPECT_EQ(runChild(), 41);
    EXPECT_NE(work.read("out.txt").find("Not possible to open file \"funcin.mat\""), std::string::npos);
    expectNothingWritten();
    EXPECT_FALSE(std::filesystem::exists(tools + "/args.txt"));
}

} // namespace
