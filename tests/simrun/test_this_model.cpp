// mevrun with the model of this build: given an input file and funcin.mat it
// starts tlmp on the request file (here a stand-in that records its
// arguments) during the initial value calculation and exits with 0.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/simrun/program_runner.h"

namespace {

// The model ends the program at its first evaluation, in the initial
// values: no integrator runs, so any method the host's input file names will
// do (DEABM, the default of an ODE model, among them).
TEST(ThisBuildsModel, StartsTlmpOnTheRequestFileAndExitsWithZero)
{
    // The model ends the process from inside the run, with its memory still
    // allocated: leaks are not what this test looks at.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    for (const char* algorithm : {"", "8", "5", "10"}) {
        ProgramRunner run;
        const std::string tools = run.path("tools");
        ASSERT_EQ(mkdir(tools.c_str(), 0755), 0);
        run.write("tools/tlmp", "#!/bin/sh\necho \"$@\" > started.txt\n");
        ASSERT_EQ(chmod((tools + "/tlmp").c_str(), 0755), 0);
        run.write("req.xml", "<REQUESTS/>\n");
        run.write("funcin.mat", "#1\nchar xml_file(1,7)\nreq.xml\nchar tlmp_path(1," +
                                    std::to_string(tools.size()) + ")\n" + tools + "\n");
        ASSERT_EQ(run.run({"-i"}), 0);
        ASSERT_TRUE(run.exists("qxin.txt"));
        if (algorithm[0] != '\0') {
            std::string in = run.file("qxin.txt");
            const std::string line = "       1                  # Algorithm";
            const size_t at = in.find(line);
            ASSERT_NE(at, std::string::npos) << in;
            in.replace(at, 8, std::string(8 - std::strlen(algorithm), ' ') + algorithm);
            run.write("qxin.txt", in);
        }
        EXPECT_EQ(run.run({}), 0) << algorithm << "\n" << run.file("qxlog.txt");
        for (int i = 0; i < 50 && !run.exists("started.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(run.file("started.txt"), "-testxml req.xml\n") << algorithm;
        EXPECT_TRUE(run.exists("funcout.mat"));
        EXPECT_EQ(run.file("status").rfind("Finished", 0), 0u);
        EXPECT_TRUE(run.exists("success"));
        EXPECT_FALSE(run.exists("failure"));
    }
    unsetenv("ASAN_OPTIONS");
}

} // namespace
