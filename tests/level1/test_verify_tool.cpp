// The verification tool loads a base (text, then its companion document),
// verifies it, prints the outcome with the state word and writes the base
// back as level-1 text and as XML; its exit code says whether all of it went
// well.
#include <gtest/gtest.h>

#include <string>

#include "tests/simrun/program_runner.h"

namespace {

const std::string tool = TLM_BINARY_DIR "/tools/tlm1_verify";

const char* const sound_base = "CLASS component ;\n"
                               " ATTRIBUTE working DOMAIN BOOLEAN DEFAULT TRUE ;\n"
                               "CLASS pump KIND_OF component ;\n"
                               "SYSTEM_OBJECT plant IS_A pump ;\n";

TEST(VerifyTool, LoadsVerifiesAndWritesBothForms)
{
    struct CASE {
        const char* name;
        const char* base;
        const char* companion; // written as comp.xml when not null
        int exit_code;
        const char* outcome;
        const char* message; // a part of the error stream
    };
    const CASE cases[] = {
        {"sound", sound_base, nullptr, 0, "verified, state 2\n", ""},
        {"with its companion", sound_base, "<BDC></BDC>\n", 0, "verified, state 2\n", ""},
        {"failed inheritance", "CLASS a KIND_OF nowhere ;\n", nullptr, 1, "not verified, state -1\n",
         "nowhere"},
        // The verification runs after a companion that failed: the base
        // verifies, the load does not.
        {"broken companion", sound_base, "<BDC><unclosed></BDC>\n", 1, "verified, state 2\n", ""},
        {"refused text", "CLASS ;\n", nullptr, 1, "load failed, state 0\n", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRunner runner(tool);
        runner.write("plant.tk", c.base);
        std::vector<std::string> args = {"-e", "-t", "out.tk", "-o", "out.xml"};
        if (c.companion != nullptr) {
            runner.write("comp.xml", c.companion);
            args.insert(args.end(), {"-x", "comp.xml"});
        }
        args.push_back("plant.tk");
        EXPECT_EQ(runner.run(args), c.exit_code) << runner.err();
        EXPECT_EQ(runner.out(), c.outcome);
        EXPECT_NE(runner.err().find(c.message), std::string::npos) << runner.err();
        if (c.exit_code == 0) {
            EXPECT_NE(runner.file("out.tk").find("CLASS pump"), std::string::npos) << runner.file("out.tk");
            EXPECT_NE(runner.file("out.xml").find("<BDC_LANGUAGE>en</BDC_LANGUAGE>"), std::string::npos)
                << runner.file("out.xml");
        }
    }
}

TEST(VerifyTool, WritesToTheStandardOutputAndRefusesBadUsage)
{
    ProgramRunner runner(tool);
    runner.write("plant.tk", sound_base);
    ASSERT_EQ(runner.run({"-e", "plant.tk"}), 0) << runner.err();
    const std::string out = runner.out();
    const size_t text = out.find("CLASS pump");
    const size_t xml = out.find("<BDC");
    EXPECT_EQ(out.rfind("verified, state 2\n", 0), 0u) << out;
    EXPECT_NE(text, std::string::npos);
    EXPECT_NE(xml, std::string::npos);
    EXPECT_LT(text, xml);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"-x"}, {"-t", "a", "-t", "b", "plant.tk"}, {"-q", "plant.tk"}}) {
        EXPECT_EQ(runner.run(args), 2);
        EXPECT_NE(runner.err().find("usage"), std::string::npos);
    }
    EXPECT_EQ(runner.run({"-e", "missing.tk"}), 1);
}

} // namespace
