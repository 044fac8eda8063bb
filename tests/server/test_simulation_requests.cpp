// The mode and simulation requests served by the built tlmp over the
// cooling-plant fixture: the arguments and status checks of START_MODE,
// END_MODE and the simulation requests, the EVAL mode with its evaluations,
// the SIMU mode started by both routes and stepped through, and the starts
// that fail.
#include "level0/engine/tlm_model.h"
#include "level0/parse/parse_param.h"
#include "level0/parse/tlm0_parser.h"
#include "tests/server/answer_tree.h"
#include "tests/server/fixture_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using server_test::FixtureSession;
using server_test::tree;

class SimulationRequests : public FixtureSession {};

std::string request_error(const char* tag)
{
    return error(std::string("Error in reading the request '") + tag + "'.", "Error   : ");
}
std::string missing(const char* argument, const char* tag)
{
    return error(std::string("Node '") + argument + "' not found.", "Error   : ") + request_error(tag);
}

const char* const simulation_tags[] = {
    "LIST_TRANSITIONS", "FIRE_TRANSITION", "CHOOSE_TRANSITION", "BACKTRACK",       "BACKTRACK_ALL",
    "SHOW_STATE",       "SHOW_OBJECT",     "SHOW_MODIF_VAR",    "SHOW_USED_RULES", "PRINT_TLM0_MODEL",
};

// Where each request checks the status against its arguments, before any
// knowledge base is loaded and in a verified session without a mode.
TEST_F(SimulationRequests, ArgumentsAndStatusChecks)
{
    const std::string unknown_mode = error("Error on mode requested : simu ", "Error   : ");
    const std::string start = "<START_MODE><MODE>SIMU</MODE><NB_RULE_TURNS>x</NB_RULE_TURNS></START_MODE>\n";
    std::string body = "<START_MODE/>\n"
                       "<START_MODE><MODE>simu</MODE></START_MODE>\n"
                       "<END_MODE/>\n"
                       "<END_MODE><MODE>simu</MODE></END_MODE>\n"
                       "<END_MODE><MODE>EVAL</MODE></END_MODE>\n"
                       "<END_MODE><MODE>SIMU</MODE></END_MODE>\n";
    for (const char* tag : simulation_tags)
        body +=
            std::string("<") + tag + "><OBJECT>p1</OBJECT><TRANSITION>breaks</TRANSITION></" + tag + ">\n";

    const auto answers = [&](const std::string& knowledge_base) {
        const std::string mode_refused = status_error("NO_MODE", knowledge_base, true);
        std::vector<std::string> all = {missing("MODE", "START_MODE"),
                                        unknown_mode,
                                        missing("MODE", "END_MODE"),
                                        unknown_mode,
                                        mode_refused,
                                        mode_refused};
        all.insert(all.end(), std::size(simulation_tags), mode_refused);
        return all;
    };
    std::vector<std::string> before_load = answers("BDC_NOT_LOADED");
    before_load.push_back(status_error("NO_MODE", "BDC_NOT_LOADED"));
    EXPECT_EQ(serve(body + start), answers_document(before_load));
    EXPECT_EQ(serve_loaded(body), answers_document(answers("BDC_VERIFIED")));
}

const std::string start_simu = "<START_MODE><MODE>SIMU</MODE><FILE_MACRO>kb/cooling_models.tk</FILE_MACRO>"
                               "</START_MODE>\n";
const std::string start_simu_text =
    "<START_MODE><MODE>SIMU</MODE><FILE_MACRO>kb/cooling_macros.h</FILE_MACRO>"
    "</START_MODE>\n";
const std::string simu_started =
    info("Info    : Study successfully instanciated") + info("Info    : SIMU mode successfully started") +
    info("Info    : Simulator sucessfully started") + info("Info    : Mapping completed");
const std::string done = info("Info    : Action completed");

// The transitions of the fixture's first state: p1 may break, p2 be repaired.
const std::string first_transitions =
    tree("STATE_TYPE=EXP_N") +
    "\t\t<RULE>\n\t\t\t<OBJECT>p1</OBJECT>\n\t\t\t<NAME>xx1</NAME>\n\t\t\t<OCC_TYPE>EXP</OCC_TYPE>\n"
    "\t\t\t<LIST_TRANSITIONS>\n\t\t\t\t<TRANSITION LAW_VALUE=\"0.001\" "
    "TRANS_TYPE=\"FAILURE\">breaks</TRANSITION>\n"
    "\t\t\t</LIST_TRANSITIONS>\n\t\t</RULE>\n"
    "\t\t<RULE>\n\t\t\t<OBJECT>p2</OBJECT>\n\t\t\t<NAME>xx2</NAME>\n\t\t\t<OCC_TYPE>EXP</OCC_TYPE>\n"
    "\t\t\t<LIST_TRANSITIONS>\n\t\t\t\t<TRANSITION LAW_VALUE=\"0.1\" "
    "TRANS_TYPE=\"REPAIR\">fixed</TRANSITION>\n"
    "\t\t\t</LIST_TRANSITIONS>\n\t\t</RULE>\n" +
    done;

std::string values(const std::string& object, const std::string& variables)
{
    return "OBJECT(NAME=" + object + "," + variables + ")";
}
std::string value(const std::string& name, const std::string& text)
{
    return "VARIABLE(NAME=" + name + ",VALUE=" + text + ")";
}
const std::string p1_first =
    values("p1", value("working", "TRUE") + "," + value("rate", "0.001") + "," + value("stuck", "FALSE"));

// The compiled route: the study is compiled straight into the rules file,
// then stepped through: transitions listed, chosen and fired, states shown,
// the study's variables read from the running simulation, steps undone, the
// model printed, the mode ended.
TEST_F(SimulationRequests, SimuSessionOnCompiledRules)
{
    const std::string out = serve_loaded(
        start_simu +
        "<STATUS/>\n<LIST_TRANSITIONS/>\n<SHOW_OBJECT><OBJECT>p1</OBJECT></SHOW_OBJECT>\n"
        "<FIRE_TRANSITION><OBJECT>p1</OBJECT><TRANSITION>fixed</TRANSITION></FIRE_TRANSITION>\n"
        "<CHOOSE_TRANSITION><OBJECT>p1</OBJECT><TRANSITION>breaks</TRANSITION></CHOOSE_TRANSITION>\n"
        "<FIRE_TRANSITION><OBJECT>p1</OBJECT><TRANSITION>breaks</TRANSITION></FIRE_TRANSITION>\n"
        "<SHOW_MODIF_VAR/>\n<SHOW_USED_RULES/>\n"
        "<EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT><EXPR>NOT working</EXPR></EVALUATE_EXPR_TLM1>\n"
        "<SHOW_STATE/>\n<BACKTRACK/>\n<SHOW_OBJECT><OBJECT>p1</OBJECT></SHOW_OBJECT>\n<BACKTRACK/>\n"
        "<FIRE_TRANSITION/>\n<SHOW_MODIF_VAR/>\n<BACKTRACK_ALL/>\n<SHOW_MODIF_VAR/>\n"
        "<PRINT_TLM0_MODEL><OBJECT>model.tk</OBJECT></PRINT_TLM0_MODEL>\n<PRINT_TLM0_MODEL/>\n"
        "<LIST_OBJECTS><CLASS>tank</CLASS></LIST_OBJECTS>\n"
        "<START_MODE><MODE>EVAL</MODE></START_MODE>\n<END_MODE><MODE>EVAL</MODE></END_MODE>\n");
    const std::string p1_broken = values("p1", value("working", "FALSE"));
    const std::string basin_first = values(
        "basin", value("working", "TRUE") + "," + value("level", "'full'") + "," + value("dry", "FALSE"));
    const std::string state_after =
        "LIST_VARIABLES(" + values("GLOBAL_TYPE_OBJ", value("mission_time", "8760")) + "," +
        values("plant", value("working", "TRUE")) + "," +
        values("p1",
               value("working", "FALSE") + "," + value("rate", "0.001") + "," + value("stuck", "FALSE")) +
        "," +
        values("p2",
               value("working", "FALSE") + "," + value("rate", "0.001") + "," + value("stuck", "FALSE")) +
        "," + basin_first + ")";
    const std::string nothing_modified = info("Info    : No attribute is modified.") + done;
    const std::string refused = status_error("SIMU", "BDC_VERIFIED");
    EXPECT_EQ(out, answers_document({
                       simu_started,
                       status_answer("SIMU"),
                       first_transitions,
                       tree("LIST_VARIABLES(" + p1_first + ")") + done,
                       // A failed action says why, once: it is not also completed.
                       error("The transition 'fixed' can't be applied in this state.", "Error   : "),
                       done,
                       done + done,
                       tree("LIST_VARIABLES(" + p1_broken + ")") + done,
                       tree("LIST_RULES") + done,
                       tree("EVALUATE_EXPR_TLM1(EXPR_VALUE=TRUE)"),
                       tree(state_after) + done,
                       done,
                       tree("LIST_VARIABLES(" + p1_first + ")") + done,
                       error("Already at the beginning of the sequence.", "Error   : "),
                       done + done, // the state's chosen transition, chosen before the backtrack
                       tree("LIST_VARIABLES(" + p1_broken + ")") + done,
                       done,
                       nothing_modified,
                       "",
                       error("Can't open file null", "Error   : "),
                       tree("LIST_OBJECTS(CLASS(NAME=tank,OBJECT=basin))"),
                       refused,
                       refused,
                   }))
        << out;
    EXPECT_TRUE(has(tlmp_.file("model.tk"), "OBJET p1;\nATTRIBUT working DOMAINE BOOLEAN =TRUE;"))
        << tlmp_.file("model.tk");
    // The mode still runs when the document ends: its rules file is there,
    // and no level-0 text was written.
    EXPECT_TRUE(tlmp_.exists("tmptlm0.rir"));
    EXPECT_FALSE(tlmp_.exists("tmptlm0.tk"));

    EXPECT_EQ(serve_loaded(start_simu + "<END_MODE><MODE>SIMU</MODE></END_MODE>\n<STATUS/>\n"
                                        "<LIST_TRANSITIONS/>\n"),
              answers_document({simu_started, info("Info    : 'SIMU' mode sucessfully stopped"),
                                status_answer("NO_MODE"), status_error("NO_MODE", "BDC_VERIFIED", true)}));
    EXPECT_FALSE(tlmp_.exists("tmptlm0.rir"));
}

// The text route: the level-0 text, with the macro header included, is
// written, parsed and compiled; the same simulation runs on it.
TEST_F(SimulationRequests, SimuSessionOnLevel0Text)
{
    EXPECT_EQ(serve_loaded(start_simu_text + "<LIST_TRANSITIONS/>\n"),
              answers_document({simu_started, first_transitions}));
    EXPECT_TRUE(has(tlmp_.file("tmptlm0.tk"), "OBJECT p1 IS_A pump;")) << tlmp_.file("tmptlm0.tk");
    EXPECT_TRUE(tlmp_.exists("tmptlm0.rir"));
    EXPECT_EQ(serve_loaded(start_simu_text + "<END_MODE><MODE>SIMU</MODE></END_MODE>\n"),
              answers_document({simu_started, info("Info    : 'SIMU' mode sucessfully stopped")}));
    EXPECT_FALSE(tlmp_.exists("tmptlm0.tk"));
    EXPECT_FALSE(tlmp_.exists("tmptlm0.rir"));
}

// Starts that fail leave the session verified without a mode and no working
// file; NB_RULE_TURNS is a limit only when it is a positive number.
TEST_F(SimulationRequests, FailedStartsAndTheLimitOfRuleTurns)
{
    // A tank without a working pump runs dry in the first stage: its rule
    // needs a second turn to find the stage stable.
    tlmp_.write("kb/dry_study.tk",
                test_common::slurp(tlmp_.path("kb/cooling_study.tk")) + "  ATTRIBUTE working = FALSE ;\n");
    const std::string cannot = error("Mode can't be changed.", "Error   : ");
    struct CASE {
        const char* name;
        std::string arguments;
        bool started;
        std::string part; // of the answer
    };
    const CASE cases[] = {
        {"one turn", "<NB_RULE_TURNS>1</NB_RULE_TURNS>", false,
         error("Stage first is not stable after 1 turns.", "Error   : ") +
             info("Info    : Start mode unsuccessfully done")},
        {"no number", "<NB_RULE_TURNS>x</NB_RULE_TURNS>", true, "Mapping completed"},
        {"negative", "<NB_RULE_TURNS>-3</NB_RULE_TURNS>", true, "Mapping completed"},
        {"zero", "<NB_RULE_TURNS>0</NB_RULE_TURNS>", true, "Mapping completed"},
        {"absent", "", true, "Mapping completed"},
        {"two turns", "<NB_RULE_TURNS>2 turns</NB_RULE_TURNS>", true, "Mapping completed"},
        {"an undeclared group", "<LIST_GROUPS><GROUP>TOUT</GROUP></LIST_GROUPS>", false,
         error("The group TOUT is not defined in GROUP_NAMES.", "Error   : ") + cannot},
        {"a configuration that cannot be read", "<FILE_CONFIG_TK>kb/none.tk</FILE_CONFIG_TK>", false, cannot},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out =
            serve("<START_MODE><MODE>SIMU</MODE><FILE_MACRO>kb/cooling_models.tk</FILE_MACRO>" + c.arguments +
                      "</START_MODE>\n<STATUS/>\n",
                  {"kb/cooling.tk", "-bdf", "kb/dry_study.tk"});
        EXPECT_TRUE(has(out, c.part)) << out;
        EXPECT_TRUE(has(out, status_answer(c.started ? "SIMU" : "NO_MODE"))) << out;
        EXPECT_EQ(tlmp_.exists("tmptlm0.rir"), c.started);
        EXPECT_FALSE(tlmp_.exists("tmptlm0.tk"));
    }
    // The text route that cannot parse its level-0 text: without the macro
    // header the reliability-model calls stay in it.
    const std::string out = serve_loaded("<START_MODE><MODE>SIMU</MODE></START_MODE>\n<STATUS/>\n");
    EXPECT_TRUE(has(out, "Error on 'MODEL_GLM'. parse error.")) << out;
    EXPECT_TRUE(has(out, cannot + "\t</ANSWER>\n\t<ANSWER>\n" + status_answer("NO_MODE"))) << out;
    EXPECT_FALSE(tlmp_.exists("tmptlm0.tk"));
    EXPECT_FALSE(tlmp_.exists("tmptlm0.rir"));
}

// EVAL: the study stays instantiated for the evaluations, no level-0 file is
// written, and the mode ends only as EVAL.
TEST_F(SimulationRequests, EvalModeEvaluatesExpressions)
{
    const std::string refused = status_error("EVAL", "BDC_VERIFIED");
    const std::string out = serve_loaded(
        "<START_MODE><MODE>EVAL</MODE><USE_COMPILED_RULES>TRUE</USE_COMPILED_RULES></START_MODE>\n<STATUS/>\n"
        "<EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT><EXPR>rate * 2.0</EXPR></EVALUATE_EXPR_TLM1>\n"
        "<EVALUATE_EXPR_TLM1><OBJECT>basin</OBJECT><EXPR>level</EXPR></EVALUATE_EXPR_TLM1>\n"
        "<EVALUATE_EXPR_TLM1><OBJECT>p2</OBJECT><EXPR>NOT working AND mission_time &gt; 1.0</EXPR>"
        "</EVALUATE_EXPR_TLM1>\n"
        "<EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT><EXPR>1 +</EXPR></EVALUATE_EXPR_TLM1>\n"
        "<EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT><EXPR>level</EXPR></EVALUATE_EXPR_TLM1>\n"
        "<EVALUATE_EXPR_TLM1><OBJECT>p9</OBJECT><EXPR>1</EXPR></EVALUATE_EXPR_TLM1>\n"
        "<START_MODE><MODE>SIMU</MODE></START_MODE>\n<END_MODE><MODE>SIMU</MODE></END_MODE>\n"
        "<LIST_TRANSITIONS/>\n<LIST_STAGES/>\n<END_MODE><MODE>EVAL</MODE></END_MODE>\n<STATUS/>\n"
        "<EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT><EXPR>rate</EXPR></EVALUATE_EXPR_TLM1>\n");
    EXPECT_TRUE(has(out, "Error on ''. parse error.")) << out;
    const size_t parse_error = out.find("\t\t<ERROR>", out.find("<EXPR_VALUE>TRUE</EXPR_VALUE>"));
    const std::string without_parse_error =
        out.substr(0, parse_error) + out.substr(out.find("\t\t</ERROR>\n", parse_error) + 11);
    EXPECT_EQ(
        without_parse_error,
        answers_document(
            {info("Info    : Study successfully instanciated") +
                 info("Info    : EVAL mode successfully started"),
             status_answer("EVAL"), tree("EVALUATE_EXPR_TLM1(EXPR_VALUE=0.002)"),
             tree("EVALUATE_EXPR_TLM1(EXPR_VALUE='full')"), tree("EVALUATE_EXPR_TLM1(EXPR_VALUE=TRUE)"),
             tree("EVALUATE_EXPR_TLM1(EXPR_VALUE=1 +)"),
             error("The element level can't be accessed.", "Error   : ") +
                 "\t\t<EVALUATE_EXPR_TLM1>\n\t\t\t<EXPR_VALUE></EXPR_VALUE>\n\t\t</EVALUATE_EXPR_TLM1>\n",
             error("The object 'p9' is not defined.", "Error   : "), refused, refused, refused,
             tree("LIST_STAGES(STAGE=__ARBRE__,STAGE=first)"),
             info("Info    : 'EVAL' mode sucessfully stopped"), status_answer("NO_MODE"),
             status_error("NO_MODE", "BDC_VERIFIED", true)}))
        << out;
    EXPECT_EQ(files(), (std::set<std::string>{"kb", "process.log", "req.xml"}));
}

// A sum over many objects, a chain of additions as deep as there are
// objects: the simulation started by both routes, and the level-0 text of
// GENERER_TLM0 compiled and loaded, give the summed attribute its value.
// (The level-0 side takes such sums to a hundred thousand terms in its own
// tests; the benchmark bench_deep_sum runs this study at that size.)
TEST_F(SimulationRequests, ASumOverManyObjectsByBothRoutes)
{
    const int objects = 12000;
    std::string study = "OBJECT total IS_A counter ;\n";
    int64_t sum = 0;
    for (int i = 1; i <= objects; ++i) {
        study += "OBJECT u" + std::to_string(i) + " IS_A unit ;\n  ATTRIBUTE k = " + std::to_string(i % 997) +
                 " ;\n";
        sum += i % 997;
    }
    tlmp_.write("kb/sum.tk", "CLASS unit ;\n ATTRIBUTE k DOMAIN INTEGER DEFAULT 1 ;\n"
                             "CLASS counter ;\n ATTRIBUTE n DOMAIN INTEGER DEFAULT "
                             "SUM FOR_ALL u A OBJECT OF_CLASS unit OF_TERMS k(u) ;\n");
    tlmp_.write("kb/sum_study.tk", study);
    tlmp_.write("kb/sum_models.tk", "(* no reliability model *)\n");
    const std::string show = "<SHOW_OBJECT><OBJECT>total</OBJECT></SHOW_OBJECT>\n";
    const std::string end = "<END_MODE><MODE>SIMU</MODE></END_MODE>\n";
    const std::string value = "<VALUE>" + std::to_string(sum) + "</VALUE>";
    const std::string out = serve(
        "<START_MODE><MODE>SIMU</MODE><FILE_MACRO>kb/sum_models.tk</FILE_MACRO></START_MODE>\n" + show + end +
            "<START_MODE><MODE>SIMU</MODE><FILE_MACRO>kb/cooling_macros.h</FILE_MACRO></START_MODE>\n" +
            show + end +
            "<RUN_TREATMENT><TREATMENT>GENERER_TLM0</TREATMENT><FILE>sum.l0</FILE></RUN_TREATMENT>\n",
        {"kb/sum.tk", "-bdf", "kb/sum_study.tk"});
    EXPECT_FALSE(has(out, "<ERROR>")) << out.substr(0, 3000);
    const size_t first = out.find(value);
    ASSERT_NE(first, std::string::npos) << out.substr(0, 3000);
    EXPECT_NE(out.find(value, first + 1), std::string::npos) << out.substr(0, 3000);

    PARSE_PARAM context(0);
    ASSERT_TRUE(parse_tlm0_file(context, tlmp_.path("sum.l0").c_str()));
    const std::string rules = tlmp_.path("sum.rir");
    ASSERT_TRUE(compile_tlm0_model(context, rules.c_str()));
    TLM_RUNTIME_MODEL model;
    ASSERT_TRUE(tlm_load_rules_file(model, rules.c_str())) << model.load_failure();
    model.layout_values();
    ASSERT_TRUE(model.initialise(true));
    TLM_OBJECT* total = model.find_object("total");
    ASSERT_NE(total, nullptr);
    TLM_VALUE v;
    model.initial_values.attribute_value(v, total->attributes[0]);
    EXPECT_EQ(v.integer, sum);
}

} // namespace
