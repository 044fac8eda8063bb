// mevrun with the model of this build: given an input file and funcin.mat it
// starts tlmp on the request file (here a stand-in that records its
// arguments) during the initial value calculation and exits with 0.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/simrun/program_runner.h"

namespace {

TEST(ThisBuildsModel, StartsTlmpOnTheRequestFileAndExitsWithZero)
{
    // The model ends the process from inside the run, with its memory still
    // allocated: leaks are not what this test looks at.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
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
    EXPECT_EQ(run.run({}), 0) << run.file("qxlog.txt");
    for (int i = 0; i < 50 && !run.exists("started.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(run.file("started.txt"), "-testxml req.xml\n");
    EXPECT_TRUE(run.exists("funcout.mat"));
    EXPECT_EQ(run.file("status").rfind("Finished", 0), 0u);
    unsetenv("ASAN_OPTIONS");
}

} // namespace
