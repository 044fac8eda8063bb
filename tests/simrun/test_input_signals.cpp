// The input signals: an input file that cannot be opened (every input zero,
// the list of the inputs bounded by the message size), a file that defines
// only some of the inputs, and the "Index" abscissa.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "simrun/integration/input_signals.h"
#include "tests/common/temp_dir.h"
#include "tests/simrun/message_capture.h"

namespace {

class InputSignalsTest : public ::testing::Test {
protected:
    void TearDown() override { freeInputSignals(); }
    std::string path(const char* name) const { return dir_.file(name); }
    void write(const char* name, const std::string& text) const { test_common::spit(path(name), text); }
    // A trajectory of two signals over `abscissa`: a at 10 t, b at -t.
    void writeTrajectory(const char* name, const char* abscissa) const
    {
        write(name, std::string("#1\nchar Aclass(3,11)\nAtrajectory\n1.1\n\n\n"
                                "char name(3,5)\n") +
                        abscissa +
                        "\na\nb\n\nchar description(3,4)\ntime\nda\ndb\n\n"
                        "int dataInfo(3,4)\n0 1 0 -1\n1 2 0 0\n1 3 0 0\n\n"
                        "double data_1(2,3)\n0 0 0\n1 10 -1\n");
    }
    test_common::TempDir dir_{"inputsignals"};
};

TEST_F(InputSignalsTest, UnopenableFileMakesEveryInputZero)
{
    MessageCapture cap;
    char a[] = "a", b[] = "b";
    char* names[] = {a, b};
    int32_t status = 1, index = 1;
    EXPECT_EQ(readInputSignals(path("none.txt").c_str(), 0, &status, 1, &index, names, 2), 0);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(inputsAreZero());
    EXPECT_NE(cap.errors().find("The following model input signals are assumed to be zero "
                                "during\nsimulation, since file \"" +
                                path("none.txt") +
                                "\" could not be opened\n(No such file or directory):\n   a\n"
                                "   b\n"),
              std::string::npos)
        << cap.errors();
    double u[2] = {7, 7};
    evaluateInputs(0.5, u);
    EXPECT_EQ(u[0], 0);
    EXPECT_EQ(u[1], 0);

    // Without a place for the status or the index flag nothing is read.
    EXPECT_EQ(readInputSignals(nullptr, 0, nullptr, 1, &index, names, 2), 1);
    EXPECT_EQ(readInputSignals(nullptr, 0, &status, 1, nullptr, names, 2), 1);
}

// The list stops at the first name that would take the message past the
// runtime's message size; a shorter name after it is not listed either.
TEST_F(InputSignalsTest, ListOfZeroInputsStopsAtTheMessageSize)
{
    MessageCapture cap;
    std::vector<std::string> text(8);
    std::vector<char*> names;
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = i + 1 < text.size() ? std::string(300, static_cast<char>('a' + i)) : "short";
        names.push_back(text[i].data());
    }
    int32_t status = 0, index = 0;
    readInputSignals(path("none.txt").c_str(), 0, &status, 1, &index, names.data(),
                     static_cast<int32_t>(names.size()));
    const std::string errors = cap.errors();
    const size_t head = errors.find("The following model input signals");
    ASSERT_NE(head, std::string::npos) << errors;
    const std::string message = errors.substr(head);
    EXPECT_NE(message.find("   " + text[3] + "\n"), std::string::npos);
    EXPECT_EQ(message.find(text[4]), std::string::npos);
    EXPECT_EQ(message.find("   short\n"), std::string::npos) << message;
    EXPECT_LT(message.size(), 1500u);
}

TEST_F(InputSignalsTest, NamesTheFileDoesNotDefineAreZero)
{
    MessageCapture cap;
    writeTrajectory("qxu.txt", "Time");
    char b[] = "b", c[] = "c", a[] = "a";
    char* names[] = {b, c, a};
    int32_t status = 1, index = 1;
    readInputSignals(path("qxu.txt").c_str(), 0, &status, 1, &index, names, 3);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(inputsAreZero());
    EXPECT_NE(cap.errors().find("The following model input signals are not defined by the "
                                "trajectory on\nfile \"" +
                                path("qxu.txt") + "\" and are assumed to be zero during simulation:\n   c\n"),
              std::string::npos)
        << cap.errors();
    double u[3] = {7, 7, 7};
    evaluateInputs(0.5, u);
    EXPECT_DOUBLE_EQ(u[0], -0.5);
    EXPECT_EQ(u[1], 0);
    EXPECT_DOUBLE_EQ(u[2], 5);

    writeTrajectory("index.txt", "Index");
    readInputSignals(path("index.txt").c_str(), 0, &status, 0, &index, names, 3);
    EXPECT_EQ(index, 1);
}

} // namespace
