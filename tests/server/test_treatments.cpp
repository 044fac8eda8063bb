// The treatments in process, on the cooling plant's base and study: the two
// routes to a rules file, the macro files and their reliability-model sets,
// the group selection, a failed emission, and a standalone treatment that
// leaves the study as it found it.
#include "server/study/treatments.h"

#include "support/sysutil.h"
#include "support/xml_node.h"
#include "tests/server/level0_check.h"
#include "tests/server/loaded_study.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using server_test::parse_and_compile;
using server_test::simulated;
using test_common::slurp;
using test_common::spit;

class Treatments : public server_test::LoadedStudy {
protected:
    // A standalone treatment into the text file with every flag set.
    static TREATMENT_INPUTS text_treatment(const char* file)
    {
        TREATMENT_INPUTS inputs;
        inputs.text_file = file;
        inputs.resolve_constants = inputs.resolve_attributes = inputs.instantiate_rules = true;
        inputs.standalone = true;
        return inputs;
    }
    // The files of the private temporary folder that begin with the prefix.
    static std::vector<std::string> temporary_files(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(temp_folder()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }
};

// With a header macro file the stage order and the pump's reliability data
// are written in their macro forms, which the header defines (the data here
// as nothing); the direct route emits no model for the data either, since
// the header brings no reliability-model set.
TEST_F(Treatments, TheTextRouteAndTheDirectCompileGiveTheSameSimulation)
{
    spit(
        "models.h",
        "#define STEPS_ORDER_MACRO STEPS_ORDER\n#define MODEL_GLM(on, failure, gamma, lambda, mu, groups)\n");
    TREATMENT_INPUTS text = text_treatment("study.l0");
    text.macro_file = "models.h";
    text.standalone = false;
    ASSERT_TRUE(generate_tlm0(text)) << messages();
    study().reset();
    TREATMENT_INPUTS direct = text;
    direct.text_file = nullptr;
    direct.rules_file = "direct.rir";
    ASSERT_TRUE(generate_tlm0(direct)) << messages();
    study().reset();
    EXPECT_FALSE(fs::exists("study.l0.rir"));
    ASSERT_EQ(parse_and_compile("study.l0", "text.rir"), "") << slurp("study.l0");

    const std::string from_text = simulated("text.rir");
    EXPECT_TRUE(has(from_text, "p1")) << from_text;
    EXPECT_TRUE(has(from_text, "breaks")) << from_text;
    EXPECT_TRUE(has(from_text, "fixed")) << from_text;
    EXPECT_EQ(simulated("direct.rir"), from_text);
}

} // namespace
