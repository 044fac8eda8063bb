// The treatments in process, on the cooling plant's base and study: the two
// routes to a rules file, the macro files and their reliability-model sets,
// the group selection, a failed emission, and a standalone treatment that
// leaves the study as it found it.
#include "server/study/treatments.h"

#include "support/system/sysutil.h"
#include "support/xml/xml_node.h"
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
using server_test::loaded_model;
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

// A reliability model for the pump's failure, read only when the keywords
// are English: the preprocessor is told the keyword language.
const char* const glm_models = "#if LANGUAGE == 2\n"
                               "RELIABILITY_MMODEL MODEL_GLM ;\n"
                               "  OCCURRENCE IF NOT NM MAY_OCCUR FAULT glm_fault DIST EXP ( LAMBDA )\n"
                               "    INDUCING NM <-- TRUE ;\n"
                               "#endif\n";

// Both routes to a rules file, the level-0 text compiled by the level-0
// parser and the direct compile, load into one model: the same objects and
// attributes (the tank's enumerated level with its values), the same
// transitions and the same values.  With a source macro file the pump's
// failure brings its reliability model's transition; with a header the
// stage order and the data are written in their macro forms, which the
// header defines (the data as nothing), and the direct route emits no
// model for the data either, since a header brings no reliability-model set.
TEST_F(Treatments, TheTextRouteAndTheDirectCompileGiveTheSameModel)
{
    // The model counts the failures of its failure in an attribute of its own.
    spit("models.tk", "RELIABILITY_MMODEL MODEL_GLM ;\n"
                      "  ATTRIBUTE failures_NM DOMAIN INTEGER DEFAULT 0 ;\n"
                      "  OCCURRENCE IF NOT NM MAY_OCCUR FAULT glm_fault DIST EXP ( LAMBDA )\n"
                      "    INDUCING NM <-- TRUE, failures_NM <-- failures_NM + 1 ;\n");
    spit(
        "models.h",
        "#define STEPS_ORDER_MACRO STEPS_ORDER\n#define MODEL_GLM(on, failure, gamma, lambda, mu, groups)\n");
    for (const bool source : {false, true}) {
        SCOPED_TRACE(source ? "source macro file" : "header");
        TREATMENT_INPUTS text = text_treatment("study.l0");
        text.macro_file = source ? "models.tk" : "models.h";
        text.macro_is_source = source;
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

        const std::string from_text = loaded_model("text.rir");
        EXPECT_TRUE(has(from_text, "level DOMAINE  'full' 'low' 'dry' =")) << from_text;
        EXPECT_TRUE(has(from_text, ">breaks</TRANSITION>")) << from_text;
        EXPECT_EQ(has(from_text, ">glm_faultstuck</TRANSITION>"), source) << from_text;
        EXPECT_EQ(has(from_text, "<NAME>failures_stuck</NAME>"), source) << from_text;
        EXPECT_TRUE(has(from_text, "<NAME>basin</NAME>")) << from_text;
        EXPECT_EQ(loaded_model("direct.rir"), from_text);
    }
}

TEST_F(Treatments, ASourceMacroFileIsReadOnceAndAFailedOneAgain)
{
    TREATMENT_INPUTS direct = text_treatment(nullptr);
    direct.rules_file = "macro.rir";
    direct.macro_is_source = true;
    const auto run = [&](const char* macro) {
        direct.macro_file = macro;
        const bool ok = generate_tlm0(direct);
        return std::string(ok ? "ok" : "failed") + " " + std::to_string(study().fiab_model_sets.nb_cur()) +
               " " + (ok && has(simulated("macro.rir"), "glm_faultstuck") ? "model" : "none");
    };
    const uint32_t sets = study().fiab_model_sets.nb_cur();
    spit("models.tk", glm_models);
    EXPECT_EQ(run("models.tk"), "ok " + std::to_string(sets + 1) + " model") << messages();
    EXPECT_TRUE(temporary_files("xv_").empty());
    // Read once: the file is not preprocessed or parsed again.
    spit("models.tk", "this is no reliability model");
    EXPECT_EQ(run("models.tk"), "ok " + std::to_string(sets + 1) + " model") << messages();
    messages();

    // A file that does not parse takes its set away again; mended, it is read.
    spit("broken.tk", "RELIABILITY_MMODEL MODEL_GLM ;\n  OCCURRENCE IF ;\n");
    fs::remove("macro.rir");
    EXPECT_EQ(run("broken.tk"), "failed " + std::to_string(sets + 1) + " none");
    EXPECT_TRUE(has(messages(), "Error")) << messages();
    EXPECT_TRUE(temporary_files("xv_").empty());
    EXPECT_FALSE(fs::exists("macro.rir"));
    spit("broken.tk", glm_models);
    EXPECT_EQ(run("broken.tk"), "ok " + std::to_string(sets + 2) + " model") << messages();
    messages();

    // A file that cannot be preprocessed: it does not exist.
    EXPECT_EQ(run("missing.tk"), "failed " + std::to_string(sets + 2) + " none");
    EXPECT_EQ(messages(), "Error   : The file 'missing.tk' doesn't exist.\n");
    // A name under 4 characters is no macro file.
    EXPECT_EQ(run("m.t"), "ok " + std::to_string(sets + 2) + " none") << messages();
}

// A rules file that cannot be written completely fails the treatment and is
// removed; so is a level-0 text that cannot be written.
TEST_F(Treatments, AFailedEmissionFailsTheTreatmentAndLeavesNoRulesFile)
{
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto saved_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small{256, saved.rlim_max};
    struct OUTCOME {
        bool ok;
        std::string said;
    };
    const auto limited = [&](TREATMENT_INPUTS inputs) {
        setrlimit(RLIMIT_FSIZE, &small);
        const bool ok = generate_tlm0(inputs);
        setrlimit(RLIMIT_FSIZE, &saved);
        return OUTCOME{ok, messages()};
    };
    TREATMENT_INPUTS direct = text_treatment(nullptr);
    direct.rules_file = "tmptlm0.rir";
    const OUTCOME compiled = limited(direct);
    EXPECT_FALSE(compiled.ok);
    EXPECT_TRUE(has(compiled.said, "Error   : Study instanciation failed\n")) << compiled.said;
    EXPECT_FALSE(has(compiled.said, "successfully")) << compiled.said;
    EXPECT_FALSE(fs::exists("tmptlm0.rir"));

    const OUTCOME text = limited(text_treatment("study.l0"));
    EXPECT_FALSE(text.ok);
    EXPECT_EQ(text.said, "Error   : The file study.l0 can't be created.\n");
    signal(SIGXFSZ, saved_handler);
    EXPECT_EQ(study().status(), STATUS_KB_VERIFIED);

    // Unlimited, the same treatment succeeds.
    EXPECT_TRUE(generate_tlm0(direct)) << messages();
    EXPECT_GT(fs::file_size("tmptlm0.rir"), 256u);
}

// After a standalone treatment the study is the verified knowledge base
// again: a second treatment writes the same bytes, and the configuration
// and the tree's object are gone.
TEST_F(Treatments, AStandaloneTreatmentLeavesTheStudyAsItFoundIt)
{
    spit("config.xml", "<C><CONFIGURATION><NAME>repaired</NAME><TYPE>BASE</TYPE>"
                       "<AFFECTATION><OBJECT>p2</OBJECT><VARIABLE>working</VARIABLE>"
                       "<VALUE>TRUE</VALUE></AFFECTATION></CONFIGURATION></C>\n");
    spit("tree.xml", "<TREE><NAME>loss</NAME><GATE><NAME>top</NAME><TYPE>OU</TYPE><DAUGHTERS>"
                     "<TEST><EXPR>working(p1)</EXPR><NEGATED>VRAI</NEGATED></TEST>"
                     "<TEST><EXPR>working(p2)</EXPR><NEGATED>VRAI</NEGATED></TEST>"
                     "</DAUGHTERS></GATE></TREE>\n");
    TREATMENT_INPUTS inputs = text_treatment("first.l0");
    inputs.config_is_xml = true;
    inputs.config_file = "config.xml";
    inputs.event_tree_file = "tree.xml";
    ASSERT_TRUE(generate_tlm0(inputs)) << messages();
    EXPECT_EQ(study().status(), STATUS_KB_VERIFIED);
    EXPECT_EQ(study().configurations.nb_cur(), 0u);
    EXPECT_EQ(study().objects.find(study().names.find("__ARBRE__loss")), nullptr);
    inputs.text_file = "second.l0";
    ASSERT_TRUE(generate_tlm0(inputs)) << messages();
    EXPECT_EQ(slurp("second.l0"), slurp("first.l0"));
    EXPECT_TRUE(has(slurp("first.l0"), "OBJECT __ARBRE__loss")) << slurp("first.l0");
}

// Without a configuration or a tree the study's own values are written; the
// group list and the rule flag decide which rules are instantiated.
TEST_F(Treatments, GroupSelection)
{
    struct CASE {
        std::vector<const char*> groups;
        bool rules;
        bool ok;
        const char* present; // rule names in the text
    };
    const CASE cases[] = {
        {{}, true, true, "xx1 xx2 empties"},
        {{}, false, true, ""},
        {{"mechanical"}, true, true, "xx1 xx2"},
        {{"mechanical"}, false, true, ""},
        {{"SANS_NOM"}, true, true, ""},
        {{"hydraulic", "SANS_NOM"}, true, true, "empties"},
        {{"hydraulic", "nowhere", "mechanical"}, true, false, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.groups.size()) + (c.rules ? " rules" : ""));
        BLOCTAB<ZSTRING> groups(10);
        for (const char* g : c.groups)
            groups.add(ZSTRING(g));
        std::filesystem::remove("groups.l0");
        TREATMENT_INPUTS inputs = text_treatment("groups.l0");
        inputs.instantiate_rules = c.rules;
        inputs.groups = &groups;
        EXPECT_EQ(generate_tlm0(inputs), c.ok);
        const std::string said = messages();
        const std::string text = slurp("groups.l0");
        std::string present;
        for (const char* rule : {"xx1", "xx2", "empties"})
            if (has(text, std::string("\t  ") + rule + "\n"))
                present += (present.empty() ? "" : " ") + std::string(rule);
        EXPECT_EQ(present, c.present) << text;
        if (!c.ok) {
            EXPECT_EQ(said, "Error   : The group nowhere is not defined in GROUP_NAMES.\n");
            EXPECT_FALSE(std::filesystem::exists("groups.l0")); // no empty file left
        }
    }
}

} // namespace
