// SIGTERM and SIGINT sent to the built tlmp serving the file dialog: one
// lets the document being served finish and its answer go out, then tlmp
// traces the signal and ends; a second ends it at once, with the
// preprocessor it waits for.  The preprocessor is held by a knowledge base
// that is a pipe, which gives its text only when the test writes it.
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void fast_parameters(TlmpRunner& r)
{
    r.write("params.xml", "<INIT_PARAMETERS><TEMPO>2</TEMPO></INIT_PARAMETERS>");
}

// The children of the process (by their parent in /proc).
std::vector<pid_t> children_of(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return children;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent &&
            state != 'Z')
            children.push_back(pid);
    }
    closedir(proc);
    return children;
}

// True while the process runs (a zombie has ended).
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Starts tlmp on the file dialog and drops a document whose load waits on
// the pipe kb.tk; returns the preprocessor's process id once it waits.
pid_t start_held_load(TlmpRunner& r)
{
    fast_parameters(r);
    EXPECT_EQ(mkfifo(r.path("kb.tk").c_str(), 0644), 0);
    r.start({"-config", "params.xml", "-lang", "english"});
    r.drop("request.xml",
           requests("<LOAD_BDC_TK><FILE_TK>kb.tk</FILE_TK></LOAD_BDC_TK>\n<VERSION_PROCESS/>\n"));
    for (int i = 0; i < 4000; ++i) {
        const std::vector<pid_t> children = children_of(r.pid());
        if (!children.empty())
            return children.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

TEST(TlmpSignals, AStopSignalLetsTheDocumentFinishAndItsAnswerGoOut)
{
    TlmpRunner r;
    const pid_t preprocessor = start_held_load(r);
    ASSERT_GT(preprocessor, 0);
    ASSERT_EQ(kill(r.pid(), SIGTERM), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(running(preprocessor)); // the document goes on
    {
        std::ofstream pipe(r.path("kb.tk"));
        pipe << test_common::slurp(TLM_TEST_DATA "/kb/cooling.tk");
    }
    EXPECT_EQ(r.finish(), 128 + SIGTERM);
    const std::string answer = r.file("result.xml");
    EXPECT_TRUE(has(answer, "<BDC_LANGUAGE>en</BDC_LANGUAGE>")) << answer;
    EXPECT_TRUE(has(answer, "1.0.0.0")) << answer;
    EXPECT_FALSE(r.exists("temp_xv.txt"));
    EXPECT_FALSE(r.exists("request.xml"));
    EXPECT_FALSE(r.exists("tmpgcc.txt"));
    EXPECT_TRUE(has(r.file("process.log"), "Signal 15 received : end of the process"))
        << r.file("process.log");
}

TEST(TlmpSignals, ASecondSignalEndsAtOnceWithThePreprocessor)
{
    TlmpRunner r;
    const pid_t preprocessor = start_held_load(r);
    ASSERT_GT(preprocessor, 0);
    ASSERT_EQ(kill(r.pid(), SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(kill(r.pid(), SIGINT), 0);
    EXPECT_EQ(r.finish(), -1); // ended by the signal
    for (int i = 0; i < 400 && running(preprocessor); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(running(preprocessor));
    EXPECT_FALSE(r.exists("result.xml"));
}

// Waiting for a document, tlmp ends at once in order.
TEST(TlmpSignals, AStopSignalWhileWaitingEndsInOrder)
{
    for (const int signal_number : {SIGTERM, SIGINT}) {
        TlmpRunner r;
        fast_parameters(r);
        r.start({"-config", "params.xml", "-lang", "english"});
        ASSERT_TRUE(r.wait_for("process.log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(kill(r.pid(), signal_number), 0);
        EXPECT_EQ(r.finish(), 128 + signal_number);
        // The trace texts are French before any knowledge base is read.
        EXPECT_TRUE(
            has(r.file("process.log"), "Signal " + std::to_string(signal_number) + " recu : fin du process"))
            << r.file("process.log");
        EXPECT_FALSE(r.exists("temp_xv.txt"));
        EXPECT_FALSE(r.exists("result.xml"));
    }
}

} // namespace
