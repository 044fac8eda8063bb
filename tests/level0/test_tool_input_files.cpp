// The level-0 developer programs on input files they cannot use: a folder in
// the place of every input file, a file whose read fails, and outputs that a
// full disk refuses.  Each program ends with its own failure code and a
// message, never by a signal, and leaves no partial output behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/runner/program_runner.h"
#include "tests/common/full_disk.h"
#include "tests/common/temp_dir.h"

namespace {

std::string tool(const char* name) { return std::string(TLM_BINARY_DIR) + "/tools/" + name; }
std::string data(const char* name) { return std::string(TLM_TEST_DATA) + "/level0/" + name; }

struct Outcome {
    int32_t code;
    std::string output; // standard output and error together
};

class ToolInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"tlm0_compile", "rir_dump", "tlm_session", "tlm_tokens"})
            if (::access(tool(name).c_str(), X_OK) != 0)
                GTEST_SKIP() << name << " is not built";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        std::ofstream(dir.file("script.txt")) << "language en\ngroups\nstart\nlist\n";
    }

    Outcome run(const char* name, const std::vector<std::string>& arguments)
    {
        const std::string output = dir.file("output.txt");
        const int32_t code = run_program(nullptr, tool(name).c_str(), arguments, output.c_str(), 60000);
        return {code, test_common::slurp(output)};
    }

    // A compiled rules file of the pump study.
    std::string rules()
    {
        const std::string file = dir.file("pump.rir");
        EXPECT_EQ(run("tlm0_compile", {data("pump_en.tk"), file}).code, 0);
        return file;
    }

    test_common::TempDir dir{"tlm_tools_"};
    const std::string folder = dir.file("folder");
};

} // namespace

TEST_F(ToolInputs, FolderInThePlaceOfEachInputFile)
{
    const std::string good_rules = rules();
    const std::string script = dir.file("script.txt");
    struct Case {
        const char* tool;
        std::vector<std::string> arguments;
        int32_t code;
        const char* says;
    } cases[] = {
        {"tlm0_compile", {folder}, 1, "impossible"},
        {"tlm0_compile", {data("pump_en.tk"), folder}, 1, "can't be open"},
        {"rir_dump", {folder}, 1, "cannot open"},
        {"tlm_session", {folder, script}, 1, "Erreur lors du chargement du fichier RIR"},
        {"tlm_session", {good_rules, folder}, 2, "cannot open"},
        {"tlm_tokens", {folder}, 1, "cannot open"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.tool, c.arguments);
        EXPECT_EQ(r.code, c.code) << c.tool << " " << c.arguments.back() << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.tool << "\n" << r.output;
    }
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode)); // an output folder is left as it was
}

// /proc/self/mem is a regular file whose first bytes cannot be read (EIO).
TEST_F(ToolInputs, ReadErrorIsReportedNotThrown)
{
    const Outcome r = run("rir_dump", {"/proc/self/mem"});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("the header is cut short"), std::string::npos) << r.output;
}

TEST_F(ToolInputs, CompilingOntoAFullDiskFailsAndLeavesNoFile)
{
    Outcome r = run("tlm0_compile", {data("pump_en.tk"), "/dev/full"});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("The file /dev/full can't be created."), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("->"), std::string::npos) << r.output; // no line of a written file
    struct stat st;
    EXPECT_TRUE(test_common::full_device_intact());

    // The session's print onto the full device answers false.
    const std::string script = dir.file("print.txt");
    std::ofstream(script) << "language en\nprint /dev/full\n";
    r = run("tlm_session", {rules(), script});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("The file /dev/full can't be created."), std::string::npos) << r.output;

    test_common::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const std::string file = disk.file("pump.rir");
    r = run("tlm0_compile", {data("pump_en.tk"), file});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("The file " + file + " can't be created."), std::string::npos) << r.output;
    EXPECT_NE(::lstat(file.c_str(), &st), 0);
}
