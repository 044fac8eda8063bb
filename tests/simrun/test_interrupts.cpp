// The signal handlers in this process: presses counted, the fifth making an
// end pending, a second end while one is pending ending at once (in a
// child); the logging commands' flag syntax.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "simrun/context/runtime_context.h"
#include "simrun/control/interrupts.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"
#include "tests/simrun/message_capture.h"
#include "tests/simrun/program_runner.h"

TEST(InterruptHandlers, FifthPendingPressMakesAnEndPending)
{
    installSignalHandlers();
    for (int i = 0; i < 4; ++i)
        raise(SIGINT);
    EXPECT_TRUE(interruptRequested());
    EXPECT_FALSE(terminationRequested());
    raise(SIGINT);
    EXPECT_TRUE(terminationRequested());
    installSignalHandlers(); // forget it: this process goes on testing
    EXPECT_FALSE(terminationRequested());
    EXPECT_FALSE(interruptRequested());
}

TEST(InterruptHandlers, SecondTerminationWhileAnEndIsPendingEndsAtOnce)
{
    ProgramRunner folder;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.dir().c_str()) != 0)
            _exit(126);
        installSignalHandlers();
        raise(SIGTERM); // pending: the main flow would end in order
        raise(SIGTERM); // ends here
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(folder.file("failure"), "Failed\n\n");
    EXPECT_EQ(folder.file("status"), "Failed\n\n");
}

TEST(InterruptHandlers, NoPromptWithoutAPressOrWithoutConsoleInterrupts)
{
    MessageCapture cap; // a fresh context: console interrupts are off
    installSignalHandlers();
    const int32_t fromModel = -1, none = 0;
    getRuntimeContext()->consoleInterrupts = 1;
    EXPECT_EQ(pollInterruptPrompt(&fromModel, &none, nullptr, nullptr), 0);
    getRuntimeContext()->consoleInterrupts = 0;
    raise(SIGINT);
    EXPECT_EQ(interruptPrompt(&fromModel, &none, nullptr, nullptr), 0);
    EXPECT_EQ(cap.messages(), "");
    installSignalHandlers();
}

TEST(LogFlag, ValuesOfALoggingCommand)
{
    struct Case {
        const char* text;
        int32_t before, after, result;
        const char* printed;
    } cases[] = {
        {"event true", 0, 2, 0, "Label =  true\n"},    {"e=1", 0, 2, 0, "Label =  true\n"},
        {"event   false", 3, 1, 0, "Label = false\n"}, {"e 0", 2, 0, 0, "Label = false\n"},
        {"event reset", 2, 2, 1, "Label was reset\n"}, {"event", 2, 2, 0, "Label =  true\n"},
        {"event maybe", 0, 0, 0, "Label = false\n"},
    };
    for (const Case& c : cases) {
        MessageCapture cap;
        int32_t word = c.before;
        EXPECT_EQ(setLogFlag(c.text, &word, 2, "Label"), c.result) << c.text;
        EXPECT_EQ(word, c.after) << c.text;
        EXPECT_EQ(cap.messages(), c.printed) << c.text;
    }
}
