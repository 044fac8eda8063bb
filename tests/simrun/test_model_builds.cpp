// The two builds of mevrun with the model of this build, mevrun and
// mevrun_talmek, which differ only in the package of the model's external
// function: each starts tlmp on the request file of funcin.mat (here a
// stand-in that records its arguments), leaves the outcome of a function
// call and exits with 0; an error raised inside the external function names
// the function in the build's own package.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/simrun/program_runner.h"

namespace {

std::string funcin(const std::string& xml, const std::string& folder)
{
    return "#1\nchar xml_file(1," + std::to_string(xml.size()) + ")\n" + xml + "\nchar tlmp_path(1," +
           std::to_string(folder.size()) + ")\n" + folder + "\n";
}

TEST(ModelBuilds, StartTlmpAndNameTheirOwnPackageInAnError)
{
    // The model ends the process from inside the run, with its memory still
    // allocated: leaks are not what this test looks at.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    struct Build {
        const char* program;
        const char* function; // as the error report names it
    } builds[] = {
        {TLM_BINARY_DIR "/simrun/mevrun", "TALMEK_for_Verdal.tlmpCall"},
        {TLM_BINARY_DIR "/simrun/mevrun_talmek", "TALMEK.tlmpCall"},
    };
    for (const Build& b : builds) {
        ProgramRunner run(b.program);
        const std::string tools = run.path("tools");
        ASSERT_EQ(mkdir(tools.c_str(), 0755), 0);
        run.write("tools/tlmp", "#!/bin/sh\necho \"$@\" > started.txt\n");
        ASSERT_EQ(chmod((tools + "/tlmp").c_str(), 0755), 0);
        run.write("request.xml", "<REQUESTS><STATUS/><STOP_PROCESS/></REQUESTS>\n");
        run.write("funcin.mat", funcin("request.xml", tools));
        ASSERT_EQ(run.run({"-i"}), 0) << b.program << "\n" << run.err();
        EXPECT_EQ(run.run({}), 0) << b.program << "\n" << run.out() << run.err();
        for (int i = 0; i < 250 && !run.exists("started.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(run.file("started.txt"), "-testxml request.xml\n") << b.program;
        EXPECT_NE(run.out().find("tlmp_path=" + tools + "\nxml=request.xml\n"), std::string::npos)
            << run.out();
        EXPECT_TRUE(run.exists("funcout.mat")) << b.program;
        EXPECT_EQ(run.file("funcout.mat"), "") << b.program; // a matrix file without variables
        EXPECT_EQ(run.file("status").rfind("Finished\n", 0), 0u) << run.file("status");
        EXPECT_TRUE(run.exists("success")) << b.program;
        EXPECT_FALSE(run.exists("failure")) << b.program;

        // A tool folder that is not one: the external function raises the
        // error, the model does not start, nothing of a function call's
        // outcome is written.
        ProgramRunner bad(b.program);
        const std::string missing = bad.path("missing");
        bad.write("funcin.mat", funcin("request.xml", missing));
        ASSERT_EQ(bad.run({"-i"}), 0) << b.program;
        EXPECT_EQ(bad.run({}), 2) << b.program;
        const std::string report = bad.out() + bad.err();
        EXPECT_NE(report.find("tlmp_path \"" + missing + "\" is not a folder\nThe stack of functions is:\n" +
                              b.function + "\n"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("Error: Failed to start model."), std::string::npos) << report;
        EXPECT_FALSE(bad.exists("funcout.mat")) << b.program;
        EXPECT_FALSE(bad.exists("success")) << b.program;
        EXPECT_TRUE(bad.exists("failure")) << b.program;
    }
    unsetenv("ASAN_OPTIONS");
}

} // namespace
