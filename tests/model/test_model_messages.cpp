// Model messages, the error report with its function stack, and the trap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/arrays/array_buffers.h"
#include "model/messages/model_messages.h"
#include "tests/model/model_test_support.h"

namespace {

// Uses the messages and the trap directly, without a frame around them. The trap state is replaced
// before each test, so the time starts at 0, the stack is empty and no terminate code is set.
// lines() returns everything captured so far in the test, not just the latest output.
struct ModelMessagesTest : ::testing::Test {
    MessageCapture capture;
    void SetUp() override { modelTrapState() = ModelTrapState{}; }
    std::vector<std::string> lines() { return splitLines(capture.messages()); }
};

// modelError does not return: control leaves both scopes and comes back from runInModelTrap with
// 1, so afterError stays false. The stack is printed from the innermost function outwards, B
// before A, and is empty once the trap has returned.
TEST_F(ModelMessagesTest, ErrorReportsOnceWithNestedStackAndUnwinds)
{
    // The report takes its time from the trap state, so it has to be set before the error.
    modelTrapState().time = 0.5;
    bool afterError = false;
    int32_t rc = runInModelTrap([&] {
        ModelFunctionScope a("A");
        {
            ModelFunctionScope b("B");
            modelError("x");
        }
        afterError = true;
    });
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(afterError);
    EXPECT_EQ(modelTrapState().terminateCode, tcError);
    EXPECT_EQ(modelTrapState().top, nullptr);
    EXPECT_EQ(lines(), (std::vector<std::string>{"The following error was detected at time: 0.5", "x",
                                                 "The stack of functions is:", "B", "A"}));
    // A second error prints no stack lines.
    EXPECT_EQ(runInModelTrap([] { modelError("y"); }), 1);
    // Five lines came from the first error; the second adds its heading and its text, which makes
    // seven.
    EXPECT_EQ(lines().size(), 7u);
    EXPECT_EQ(lines().back(), "y");
}

// The quiet bit changes only what is printed. The failed assertion still ends the trapped code
// with 1 and still leaves an empty stack.
TEST_F(ModelMessagesTest, QuietBitSilencesButStillUnwindsAndEmptiesStack)
{
    getModelInfoRecord()[miDiagnosticFlags - 1] = mdQuiet;
    int32_t rc = runInModelTrap([] {
        ModelFunctionScope a("A");
        modelAssert(0, "cond", "message");
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(modelTrapState().top, nullptr);
    // The condition text is a plain message; the report itself is silent.
    EXPECT_EQ(lines(), (std::vector<std::string>{"cond"}));
}

// A true condition prints nothing. For a false one the last argument of modelAssertAt decides:
// level 1 reports and goes on, so the trap returns 0, while level 2 ends the trapped code and
// gives 1.
TEST_F(ModelMessagesTest, AssertionsAndWarnings)
{
    int32_t rc = runInModelTrap([] {
        modelAssert(1, "never", "printed");
        ModelFunctionScope a("A");
        modelAssertAt(0, "c1", "warned", 1); // a warning: execution continues
        // The warning emptied the stack; the scope restores its saved link on return.
    });
    EXPECT_EQ(rc, 0);
    // A was the outermost scope, so the link it saved and puts back is null.
    EXPECT_EQ(modelTrapState().top, nullptr);
    EXPECT_EQ(lines(), (std::vector<std::string>{"c1", "The following was detected at time: 0", "warned",
                                                 "The stack of functions is:", "A"}));
    EXPECT_EQ(runInModelTrap([] { modelAssertAt(0, "c2", "fatal", 2); }), 1);
}

// Six calls must give six lines, one for each formatter.
TEST_F(ModelMessagesTest, FormattedLines)
{
    modelMessageReal("t =", 1e20);
    modelMessageInteger("n =", -42);
    modelMessageElement("A", 2, 3, 0.25);
    // The temporary vector lives until the end of the full expression, so its data pointer is
    // valid throughout the call.
    modelMessageVector("v", std::vector<double>{1, 2.5}.data(), 2);
    // A null pointer is accepted when the count is 0 and prints as empty braces.
    modelMessageVector("e", nullptr, 0);
    EXPECT_EQ(modelShowReal(std::string(300, 'L').c_str(), 1.0), 0);
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], "t = 1E+20"); // 16 significant digits, trailing zeros dropped
    EXPECT_EQ(l[1], "n = -42");
    EXPECT_EQ(l[2], "  A[2, 3] = 0.25");
    EXPECT_EQ(l[3], "v = {1, 2.5}");
    EXPECT_EQ(l[4], "e = {}");
    EXPECT_EQ(l[5], std::string(160, 'L') + " 1"); // label cut to 160 characters
}

// Each value prints as six characters, so 400 values with 399 two-character separators take 3198
// characters and cannot fit in one line of at most 998. Joining the captured lines must give the
// vector back without a gap.
TEST_F(ModelMessagesTest, LongVectorWrapsWithoutLosingValues)
{
    std::vector<double> values(400);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 1000.5 + static_cast<double>(i);
    modelMessageVector(std::string(150, 'n').c_str(), values.data(), 400);
    std::vector<std::string> l = lines();
    ASSERT_GT(l.size(), 1u);
    std::string joined;
    for (const std::string& s : l) {
        EXPECT_LE(s.size(), 998u);
        joined += s;
    }
    // The name of 150 characters is cut to 100; with the four characters of " = {" that makes the
    // 104 compared here.
    EXPECT_EQ(joined.substr(0, 104), std::string(100, 'n') + " = {");
    EXPECT_NE(joined.find("1000.5, 1001.5"), std::string::npos);
    EXPECT_EQ(joined.substr(joined.size() - 7), "1399.5}");
    // Every value is there once: count the separators.
    size_t commas = 0;
    for (char ch : joined)
        commas += ch == ',';
    // The name holds no comma, so only separators are counted: 400 values need 399.
    EXPECT_EQ(commas, 399u);
}

TEST_F(ModelMessagesTest, MatrixInRowsColumnMajorWithLeadingDimension)
{
    // 2 x 2 matrix stored with leading dimension 3: (1 3; 2 4).
    double values[] = {1, 2, 99, 3, 4, 99};
    // Element (i, j), counted from 0, lies at values[i + 3 * j], so the first row is values[0] and
    // values[3], that is 1 and 3. The two 99s fill the unused third row and must not show up.
    modelMessageMatrix("M", values, 2, 2, 3);
    EXPECT_EQ(lines(), (std::vector<std::string>{"M = {", "", "{1, 3}, ", "{2, 4}", "", "};"}));
}

// The second modelTerminate is ignored, message and code alike. modelTerminateCode behaves
// differently: it replaces the -999 already set with -998. Both return to the caller here, as no
// trap is active.
TEST_F(ModelMessagesTest, TerminateOnlyOnceAndQuietTerminate)
{
    modelTerminate("done");
    modelTerminate("again");
    EXPECT_EQ(modelTrapState().terminateCode, -999);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Simulation successfully terminated", "done"}));
    modelTerminateCode();
    EXPECT_EQ(modelTrapState().terminateCode, -998);
}

// The frame is a local variable without a scope object to unlink it, so the reset must take it off
// the stack before this function returns.
TEST_F(ModelMessagesTest, ResetRuntimeEmptiesStack)
{
    ModelFunctionFrame outer{"outer", nullptr};
    modelTrapState().top = &outer;
    modelResetRuntime();
    EXPECT_EQ(modelTrapState().top, nullptr);
}

// Without runInModelTrap there is nowhere to unwind to, so the process ends. EXPECT_DEATH runs the
// call in a child process and looks for the text in its error output.
TEST(ModelMessagesDeath, ErrorOutsideAnyEvaluationIsAFault)
{
    EXPECT_DEATH(modelError("nowhere"), "outside a model evaluation");
}

} // namespace
